#!/usr/bin/env bash
# scripts/wine-run.sh with a stand-in for Wine's loader (HALCYRA_WINE_LOADER) that behaves as Wine
# does: a start that fails before the program runs (the shared user data's address taken: the
# message, status 1) is made again and said so, the program's own failure is not; a prefix whose
# set-up fails says why with Wine's messages and is not marked ready; the set-up's programs do not
# hold the prefix's lock; a signal to the script reaches the program, and a Ctrl-C ends the script
# as well, so that its caller stops; a program that Wine's server kills after it ended (its Unix
# teardown too slow on a busy machine) keeps its own status, one killed before it ended does not.
# Under a clock that stands still, so that no row passes by waiting a fixed time: a program's own
# exit 1 is told as soon as Wine's messages are all read. Wine gets a UTF-8 locale from a caller
# whose locale sets none, and the caller's own when it is UTF-8.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-wine-run-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/bin"
cat >"$work/bin/wine64" <<'EOF'
#!/usr/bin/env bash
# Wine's loader as the script meets it; FAKE_* in the environment say how it behaves.
state="$FAKE_STATE"
case "${1:-}" in
  wineboot)
    [ -e /proc/self/fd/9 ] && echo held >"$state/lock-inherited"
    mkdir -p "$WINEPREFIX"
    echo "wine: created the configuration directory '$WINEPREFIX'"
    if [ -n "${FAKE_WINEBOOT_FAILS:-}" ]; then
      echo "0024:err:environ:run_wineboot failed to start wineboot c00000e5" >&2
      exit 1
    fi
    exit 0 ;;
  reg) exit 0 ;;
esac
starts=$(( $(cat "$state/starts" 2>/dev/null || echo 0) + 1 ))
echo "$starts" >"$state/starts"
if [ "$starts" -le "${FAKE_FAILED_STARTS:-0}" ]; then
  echo "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
  exit 1
fi
locale charmap >"$state/charmap" 2>/dev/null
[ -z "${FAKE_SHOW_LC_ALL:-}" ] || echo "LC_ALL=${LC_ALL:-}"
echo "program ran: $*"
[ -z "${FAKE_KILLED_AT_EXIT:-}" ] || exec "$FAKE_KILLED_AT_EXIT" "${FAKE_PROGRAM_STATUS:-0}"
[ -z "${FAKE_KILLED_BEFORE_EXIT:-}" ] || kill -KILL $$
if [ -n "${FAKE_RUN_UNTIL_SIGNAL:-}" ]; then
  # Wine takes SIGINT even where it was ignored (a background job's): a console program ends on it
  # as on a Ctrl-C, with status 0.
  exec python3 -c '
import signal, sys, time
def ended(what, status):
    open(sys.argv[1] + "/signal", "w").write(what + "\n")
    sys.exit(status)
signal.signal(signal.SIGTERM, lambda *_: ended("terminated", 143))
signal.signal(signal.SIGINT, lambda *_: ended("interrupted", 0))
open(sys.argv[1] + "/running", "w").write("running\n")
while True:
    time.sleep(0.05)' "$state"
fi
exit "${FAKE_PROGRAM_STATUS:-0}"
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
# Ends with the status it is given, then is killed while closing, as Wine's server does when the
# Unix side's teardown takes too long.
cat >"$work/killed-at-exit.c" <<'EOF'
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
static void KilledWhileClosing(void) {
  kill(getpid(), SIGKILL);
  pause();
}
int main(int argc, char** argv) {
  atexit(KilledWhileClosing);
  exit(argc > 1 ? atoi(argv[1]) : 0);
}
EOF
cc -o "$work/bin/killed-at-exit" "$work/killed-at-exit.c"
chmod +x "$work/bin/wine64" "$work/bin/wineserver"
mkdir "$work/stopped-clock"
printf '#!/bin/sh\n# Time never passes: whatever waits for it waits forever.\nexec tail -f /dev/null\n' \
  >"$work/stopped-clock/sleep"
chmod +x "$work/stopped-clock/sleep"

# One run of the script in a fresh prefix and state; what it printed in $out, its status in $status.
run() {  # case name, then VAR=value settings for the stand-in
  local name="$1"
  shift
  state="$work/$name"
  mkdir -p "$state"
  status=0
  out="$(env "$@" FAKE_STATE="$state" HALCYRA_WINE_LOADER="$work/bin/wine64" \
    HALCYRA_WINEPREFIX="$state/prefix" PATH="$work/stopped-clock:$PATH" \
    timeout -k 5 60 bash "$root/scripts/wine-run.sh" program.exe --flag 2>&1)" || status=$?
}
starts() { cat "$state/starts" 2>/dev/null || echo 0; }

run once FAKE_FAILED_STARTS=1
[ "$status" -eq 0 ] || fail "once: status $status: $out"
[ "$(starts)" -eq 2 ] || fail "once: $(starts) starts"
grep -q "failed to map the shared user data" <<<"$out" || fail "once: Wine's message is not shown: $out"
grep -q "wine-run.sh: Wine could not start program.exe, before it ran (attempt 1); starting it again" <<<"$out" ||
  fail "once: no word of the second start: $out"
[ "$(grep -c "program ran: program.exe --flag" <<<"$out")" -eq 1 ] || fail "once: the program did not run once: $out"

run always FAKE_FAILED_STARTS=9
[ "$status" -eq 1 ] || fail "always: status $status"
[ "$(starts)" -eq 3 ] || fail "always: $(starts) starts, not three"

run own FAKE_PROGRAM_STATUS=1
[ "$status" -eq 1 ] || fail "own failure: status $status (124 or 137: still waiting a minute later): $out"
[ "$(starts)" -eq 1 ] || fail "own failure: started $(starts) times"
if grep -q "starting it again" <<<"$out"; then fail "own failure: started again: $out"; fi

for program_status in 0 3; do
  run "killed-at-exit-$program_status" FAKE_KILLED_AT_EXIT="$work/bin/killed-at-exit" FAKE_PROGRAM_STATUS="$program_status"
  [ "$status" -eq "$program_status" ] || fail "killed at exit: status $status, not the program's $program_status: $out"
  grep -q "wine-run.sh: program.exe ended with status $program_status; Wine's server killed it after that" <<<"$out" ||
    fail "killed at exit: no word of the kill: $out"
done
run killed-before-exit FAKE_KILLED_BEFORE_EXIT=1
[ "$status" -eq 137 ] || fail "killed before it ended: status $status"

# A login that gives no locale at all (POSIX), and one whose UTF-8 locale is kept.
no_locale=(-u LANG -u LC_ALL -u LANGUAGE)
for variable in $(compgen -e); do
  case "$variable" in LC_*) no_locale+=(-u "$variable") ;; esac
done
run posix-locale "${no_locale[@]}"
[ "$(cat "$state/charmap" 2>/dev/null)" = UTF-8 ] ||
  fail "POSIX locale: Wine ran with the charset '$(cat "$state/charmap" 2>/dev/null)', not UTF-8"
run utf8-locale "${no_locale[@]}" LC_CTYPE=C.UTF-8 FAKE_SHOW_LC_ALL=1
[ "$(cat "$state/charmap" 2>/dev/null)" = UTF-8 ] || fail "UTF-8 locale: Wine ran with $(cat "$state/charmap")"
grep -qx "LC_ALL=" <<<"$out" || fail "UTF-8 locale: the caller's locale was not kept: $out"

run setup FAKE_WINEBOOT_FAILS=1
[ "$status" -eq 1 ] || fail "set-up: status $status"
grep -q "wine-run.sh: making the prefix failed in $state/prefix; Wine said:" <<<"$out" || fail "set-up: no word: $out"
grep -q "failed to start wineboot c00000e5" <<<"$out" || fail "set-up: Wine's message is not shown: $out"
[ ! -e "$state/prefix/.halcyra-ready" ] || fail "set-up: the prefix is marked ready"
[ "$(starts)" -eq 0 ] || fail "set-up: the program started in a prefix that failed"
[ ! -e "$state/lock-inherited" ] || fail "set-up: the set-up's programs hold the prefix's lock"

# A signal to the script (a test's timeout, a caller's kill) ends the program.
state="$work/signal"
mkdir -p "$state"
FAKE_RUN_UNTIL_SIGNAL=1 FAKE_STATE="$state" HALCYRA_WINE_LOADER="$work/bin/wine64" \
  HALCYRA_WINEPREFIX="$state/prefix" bash "$root/scripts/wine-run.sh" program.exe >/dev/null 2>&1 &
script=$!
for _ in $(seq 100); do [ -e "$state/running" ] && break; sleep 0.05; done
kill -TERM "$script"
status=0
wait "$script" || status=$?
[ "$status" -eq 143 ] || fail "signal: status $status"
[ "$(cat "$state/signal" 2>/dev/null)" = terminated ] || fail "signal: the program did not get it"

# A Ctrl-C, SIGINT to the whole process group: the program ends on it, and so does the script, by
# the signal, so that a script that runs it stops as well.
state="$work/interrupt"
mkdir -p "$state"
FAKE_RUN_UNTIL_SIGNAL=1 FAKE_STATE="$state" HALCYRA_WINE_LOADER="$work/bin/wine64" HALCYRA_WINEPREFIX="$state/prefix" \
  python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)  # as from a terminal, not ignored as in a background job
os.setpgid(0, 0)
os.execvp(sys.argv[1], sys.argv[1:])' \
  bash -c 'bash "$1" program.exe >/dev/null 2>&1; echo went-on >"$FAKE_STATE/caller"' caller "$root/scripts/wine-run.sh" &
group=$!
for _ in $(seq 100); do [ -e "$state/running" ] && break; sleep 0.05; done
kill -INT -- "-$group"
status=0
wait "$group" || status=$?
[ "$(cat "$state/signal" 2>/dev/null)" = interrupted ] || fail "Ctrl-C: the program did not get it"
[ ! -e "$state/caller" ] || fail "Ctrl-C: the script that ran wine-run.sh went on"
[ "$status" -eq 130 ] || fail "Ctrl-C: the caller ended with status $status, not by the signal"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "PASS"
