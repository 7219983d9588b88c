#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix (made on first use, under a lock
# so parallel tests do not race to create it). Wine's errors reach the output, its warnings and
# notes do not. A set-up step that fails says so with Wine's messages, and the prefix is not used.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${HALCYRA_WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG=-all,err+all
export WINEARCH=win64
# Wine maps file and device names through the Unix charset: under a locale that is not UTF-8 (the
# POSIX one a login without LANG gives) every name outside ASCII breaks, folders and sound devices
# alike.
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
# No Mono or Gecko installers: nothing here needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
wine="${HALCYRA_WINE_LOADER:-/usr/lib/wine/wine64}"  # another loader: for the script's own test
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"
server="$(dirname "$wine")/wineserver"
[ -x "$server" ] || server="$(command -v wineserver)"
mkdir -p "$(dirname "$WINEPREFIX")"
setup_log="$WINEPREFIX.setup.log"

# One step of the prefix's set-up, its output kept in the set-up log.
setup_step() {  # what it does, then the command
  local what="$1"
  shift
  echo "== $what" >>"$setup_log"
  # Not the lock's descriptor: the server and the prefix's own programs that a step starts would
  # hold the lock for as long as they run, and every later start would wait for them.
  if ! "$@" >>"$setup_log" 2>&1 9>&-; then
    echo "wine-run.sh: $what failed in $WINEPREFIX; Wine said:" >&2
    cat "$setup_log" >&2
    exit 1
  fi
}

if [ ! -f "$WINEPREFIX/.halcyra-ready" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.halcyra-ready" ]; then
      : >"$setup_log"
      setup_step "making the prefix" "$wine" wineboot --init
      setup_step "waiting for the set-up's wineserver to end" "$server" -w
      touch "$WINEPREFIX/.halcyra-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# The deliverables are Windows 10 programs; Wine's own default is an older system, on which
# the editor would pace its frames by a timer instead of the display.
if [ ! -f "$WINEPREFIX/.halcyra-win10" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.halcyra-win10" ]; then
      setup_step "reporting Windows 10" "$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f
      touch "$WINEPREFIX/.halcyra-win10"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Wine's server kills a program's Unix process that is still there half a second after its last
# Windows thread ended. On a busy machine the Unix side's teardown can outlast that, and the run
# would end "killed" whatever the program returned. A small library preloaded into Wine writes the
# status Wine exits with; a run killed after that keeps the program's own status.
exit_report_library="$root/build/wine-exit-report.so"
build_exit_report_library() {
  local source="$root/scripts/wine-exit-report.c" built
  [ "$exit_report_library" -nt "$source" ] && return 0
  mkdir -p "$(dirname "$exit_report_library")"
  (
    flock 9
    [ "$exit_report_library" -nt "$source" ] && exit 0
    built="$(mktemp "$exit_report_library.XXXXXX")"
    if cc -shared -fPIC -O2 -o "$built" "$source" -ldl 2>/dev/null; then
      chmod 755 "$built" && mv -f "$built" "$exit_report_library"
    else
      rm -f "$built"
      exit 1
    fi
  ) 9>"$exit_report_library.lock"
}
exit_report=""
if build_exit_report_library; then
  exit_report="$(mktemp "${TMPDIR:-/tmp}/wine-exit.XXXXXX" 2>/dev/null)" || exit_report=""
fi
status_wine_exited_with() {  # the program's pid; prints the status it reported, if it did
  [ -n "$exit_report" ] || return 1
  awk -v pid="$1" '$1 == pid && $2 ~ /^[0-9]+$/ { print $2; found = 1; exit } END { exit !found }' "$exit_report"
}

# Now and then Wine's start fails before the program runs: Wine finds the address of its shared
# user data taken, says so in an error message and ends with status 1, within a few hundredths of
# a second. Such a start is made again, twice at most; however else a start ends is the program's
# own. So Wine runs as a child, its messages passed on through tee, which keeps a copy, and the
# signals this script gets passed on to it.
messages="$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX" 2>/dev/null)" || messages=""  # a full disk: no second start
errors="$messages/errors"
child=""
signalled=""
trap '[ -z "$messages" ] || rm -rf "$messages"; [ -z "$exit_report" ] || rm -f "$exit_report"' EXIT
for signal in TERM INT HUP; do
  trap 'signalled='"$signal"'; [ -z "$child" ] || kill -'"$signal"' "$child" 2>/dev/null || true' "$signal"
done
[ -z "$messages" ] || mkfifo "$messages/pipe" || messages=""

start_wine() {
  if [ -n "$exit_report" ]; then
    : >"$exit_report"
    HALCYRA_WINE_EXIT_REPORT="$exit_report" LD_PRELOAD="$exit_report_library${LD_PRELOAD:+:$LD_PRELOAD}" \
      exec "$wine" "$@"
  fi
  exec "$wine" "$@"
}

# After a start that ended with status 1. Wine wrote its message, if any, before it ended: it is in
# the copy once tee has read the pipe to its end, at once unless Wine started its server or the
# prefix's services, which hold the pipe while they run (then two seconds at most).
failed_before_the_program_ran() {
  read -r -t 2 -u "$tee_ended" _ || true
  grep -q "failed to map the shared user data" "$errors"
}

for attempt in 1 2 3; do
  if [ -n "$messages" ]; then
    : >"$errors"
    # tee_ended reads end of file when tee has ended: tee holds its other end as descriptor 3. Both
    # ends of the pipe to tee are open before Wine starts: a signal then leaves no tee waiting.
    exec {tee_ended}< <(tee -a "$errors" <"$messages/pipe" 3>&1 >&2)
    exec {to_tee}>"$messages/pipe"
    start_wine "$@" <&0 2>&"$to_tee" {to_tee}>&- {tee_ended}<&- &
    exec {to_tee}>&-
  else
    start_wine "$@" <&0 &
  fi
  child=$!
  while :; do
    status=0
    # Without bash's own line for a killed program: its status tells the caller.
    wait "$child" 2>/dev/null || status=$?
    kill -0 "$child" 2>/dev/null || break  # else a signal ended the wait, not the program
  done
  if [ "$status" -eq 137 ] && [ -z "$signalled" ] && reported="$(status_wine_exited_with "$child")"; then
    echo "wine-run.sh: ${1:-the program} ended with status $reported; Wine's server killed it after that, while it was still closing" >&2
    status="$reported"
  fi
  child=""
  if [ "$status" -eq 1 ] && [ "$attempt" -lt 3 ] && [ -z "$signalled" ] && [ -n "$messages" ] &&
    failed_before_the_program_ran; then
    echo "wine-run.sh: Wine could not start ${1:-}, before it ran (attempt $attempt); starting it again" >&2
    exec {tee_ended}<&-
    continue
  fi
  if [ -n "$signalled" ]; then
    # This script ends by the signal too, so that a script that runs it stops as well (a Ctrl-C).
    trap - "$signalled"
    kill -"$signalled" $$
  fi
  exit "$status"
done
