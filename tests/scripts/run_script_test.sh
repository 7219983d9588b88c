#!/usr/bin/env bash
# scripts/run.sh as on a fresh machine: no display, no sound server, a Wine prefix never used.
# - With --no-io it starts the program on a virtual display without a sound server (the program
#   opens no device), saves the screenshot of the editor and says where, ends with exit code 0.
#   Meanwhile the tests' fixture starts their Wine server (ending whatever ran in their prefix):
#   run.sh's program runs on, and the tests' server still runs after run.sh has shut its own
#   prefix down.
# - Where no display answers at all, the program ends at once, and run.sh says so as soon as it
#   has, not after the time it gives a window to appear.
# - With audio it starts a sound server of its own; when the program is killed while it runs,
#   run.sh says so by the signal's name at once, not after the time it meant to run it. Wine's
#   words about a missing MIDI sequencer are kept out where the machine has none.
# - On the machine's display (the one the test runs on), a Ctrl-C closes the program, which under
#   Wine ignores the signal itself, and run.sh ends.
# - On the machine's display, with a stand-in for Wine and the program: after a Ctrl-C run.sh says
#   how the program ended when that was not a clean close, by its exit code or its signal (and,
#   for a signal after the program's own end, that end), and ends with that status; a program
#   that ignores the close has its Wine prefix ended 20 s later.
# After each, nothing it started is left running: no Wine server of its prefix, no sound server,
# no virtual display.
# It all happens in a copy of the tree (its scripts, the programs linked), so that neither side
# touches the tree's own prefixes or screenshot; the tests' prefix there is where ctest puts this
# test's (HALCYRA_WINEPREFIX).
#   run_script_test.sh HALCYRA_EXE PROBE_EXE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
: "${HALCYRA_WINEPREFIX:?the prefix of the tests, as ctest gives it}"
work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-run-test.XXXXXX")"
tree="$work/tree"
case "$HALCYRA_WINEPREFIX" in
  "$root"/*) tests_prefix="$tree/${HALCYRA_WINEPREFIX#"$root"/}" ;;
  *) echo "FAIL: the tests' prefix $HALCYRA_WINEPREFIX is not in the tree"; exit 1 ;;
esac
run_prefix="$tree/build/wineprefix"
# Both sides with one temporary folder, as on a machine: Wine keeps its servers' sockets there.
export TMPDIR="$work"
fixture() { HALCYRA_WINEPREFIX="$tests_prefix" bash "$tree/tests/scripts/wine_server.sh" "$1" >>"$work/fixture.log" 2>&1; }
run=""
cleanup() {
  # timeout passes the signal on to run.sh's whole process group.
  [ -z "$run" ] || { kill -TERM "$run" 2>/dev/null && wait "$run"; } || true
  fixture end || true
  # run.sh ends its prefix's server without waiting for it to have saved the prefix.
  WINEPREFIX="$run_prefix" timeout 30 wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
fatal() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/tests/scripts" "$tree/build/win64/tests/app"
cp -R "$root/scripts" "$tree/"
cp "$root/tests/scripts/wine_server.sh" "$tree/tests/scripts/"
ln -s "$1" "$tree/build/win64/HALCYRA.exe"
ln -s "$2" "$tree/build/win64/tests/app/app_program_probe.exe"

# The environment of each run: no display, no sound server, run.sh's own prefix in the copy.
run_sh=(env -u DISPLAY -u PULSE_SERVER -u HALCYRA_WINEPREFIX HALCYRA_RUN_PREBUILT=1 bash "$tree/scripts/run.sh")
show() { grep -v -e '^$' "$1" || true; }
said() { grep -qF "$2" "$1" || fail "$3: run.sh did not say: $2"; }
not_said() { if grep -qF "$2" "$1"; then fail "$3: run.sh said: $(grep -F "$2" "$1" | head -1)"; fi; }

# The tests' Wine server and programs, as ctest leaves them between two tests.
of_the_tests() { grep -qzxF "WINEPREFIX=$tests_prefix" "/proc/$1/environ" 2>/dev/null; }
# Everything run.sh started has its temporary folder on its command line (the sound server's
# socket, the virtual display's authority file) or works in it or in the prefix (the Wine server
# keeps its socket folder under the temporary folder, the Wine processes sit in the prefix); the
# tests' processes work in the tree too.
leftovers() {
  local dir pid
  for dir in /proc/[0-9]*; do
    pid="${dir#/proc/}"
    ! of_the_tests "$pid" || continue
    if tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -qF "$work/"; then echo "$pid"; continue; fi
    case "$(readlink "$dir/cwd" 2>/dev/null)" in "$work"/*) echo "$pid" ;; esac
  done
}
nothing_left() {  # what the run was
  # A moment for processes already on their way out; a Wine server idling out on its own is too late.
  local left=""
  for _ in $(seq 4); do
    left="$(leftovers)"
    [ -z "$left" ] && return 0
    sleep 0.25
  done
  ps -o pid,args -p "${left//$'\n'/,}" || true
  fail "$1: still running after run.sh ended"
}
# run.sh's program: Wine shows it with its path as its command line.
program_of_run_sh() {
  local dir
  for dir in /proc/[0-9]*; do
    grep -qzxF "WINEPREFIX=$run_prefix" "$dir/environ" 2>/dev/null || continue
    tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -q '^[^ ]*HALCYRA\.exe ' || continue
    echo "${dir#/proc/}"
  done
}
until_it_runs() {  # run.sh's log; waits until it says the program runs, or ends
  for _ in $(seq 1200); do
    grep -qF "HALCYRA.exe runs on the virtual display" "$1" && return 0
    kill -0 "$run" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

echo "== --no-io, beside the tests' fixture"
# The tests' prefix lasts from one run of this test to the next, as the tree's own does.
mkdir -p "$(dirname "$tests_prefix")" "$(dirname "$1")/wineprefix-run-script-test"
ln -s "$(dirname "$1")/wineprefix-run-script-test" "$tests_prefix"
fixture start || { cat "$work/fixture.log"; fatal "the tests' fixture did not start"; }
log="$work/no-io.log"
status=0
HALCYRA_RUN_SECONDS=8 timeout 300 "${run_sh[@]}" --no-io >"$log" 2>&1 &
run=$!
until_it_runs "$log" || true
program="$(program_of_run_sh | head -1)"
[ -n "$program" ] || { show "$log"; fatal "run.sh's program does not run"; }
fixture start || { cat "$work/fixture.log"; fatal "the tests' fixture did not start a second time"; }
kill -0 "$program" 2>/dev/null || fail "the tests' fixture ended run.sh's program"
tests_server=""
for dir in /proc/[0-9]*; do
  if of_the_tests "${dir#/proc/}" && grep -q '^wineserver' "$dir/comm" 2>/dev/null; then tests_server="${dir#/proc/}"; fi
done
[ -n "$tests_server" ] || fail "no Wine server of the tests' prefix runs"
wait "$run" || status=$?
run=""
show "$log"
[ "$status" -eq 0 ] || fail "--no-io: run.sh ended with $status"
for line in "No display: running on a virtual one." "Screenshot of the main window: $tree/build/halcyra-screenshot.png" \
  "HALCYRA.exe ended with exit code 0."; do
  said "$log" "$line" --no-io
done
not_said "$log" "No sound server answered" --no-io
nothing_left --no-io
[ -z "$tests_server" ] || kill -0 "$tests_server" 2>/dev/null || fail "run.sh's end took the tests' Wine server with it"
HALCYRA_WINEPREFIX="$tests_prefix" "$tree/scripts/wine-run.sh" "$2" check-screenshot \
  "Z:${tree//\//\\}\\build\\halcyra-screenshot.png" || fail "run.sh's screenshot does not show the editor"
fixture end || { cat "$work/fixture.log"; fail "the tests' fixture did not end"; }

echo "== no display at all"
log="$work/no-display.log"
status=0
HALCYRA_RUN_VIRTUAL_DISPLAY=1 timeout 300 "${run_sh[@]}" --no-io >"$log" 2>&1 || status=$?
show "$log"
[ "$status" -ne 0 ] || fail "no display: run.sh ended with 0"
said "$log" "HALCYRA.exe ended with exit code $status before its window showed." "no display"
nothing_left "no display"

echo "== with audio, the program killed while it runs"
log="$work/killed.log"
status=0
HALCYRA_RUN_SECONDS=3600 timeout 300 "${run_sh[@]}" >"$log" 2>&1 &
run=$!
until_it_runs "$log" || true
program="$(program_of_run_sh | head -1)"
if [ -n "$program" ]; then
  kill -KILL "$program"
else
  fail "killed: no HALCYRA.exe running"
fi
wait "$run" || status=$?
run=""
show "$log"
[ "$status" -eq 137 ] || fail "killed: run.sh ended with $status, not 137 (124: still running 300 s later)"
said "$log" "No sound server answered" killed
said "$log" "HALCYRA.exe was ended by the signal SIGKILL while it ran." killed
if [ ! -e /dev/snd/seq ]; then
  not_said "$log" "snd_seq_hw_open" killed
  not_said "$log" "MIDIMAP_drvOpen" killed
fi
nothing_left killed

# As a terminal's Ctrl-C reaches a script and all it runs: a process group of its own, SIGINT to it.
start_as_from_terminal() {  # log, then the environment's settings for run.sh
  local log="$1"
  shift
  env -u PULSE_SERVER -u HALCYRA_WINEPREFIX HALCYRA_RUN_PREBUILT=1 "$@" python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)  # a background job of this script ignores it
os.setsid()
os.execvp(sys.argv[1], sys.argv[1:])' bash "$tree/scripts/run.sh" --no-io >"$log" 2>&1 &
  run=$!
}
ctrl_c() {  # what the run was; waits for run.sh's end and sets status to it
  kill -INT -- "-$run" 2>/dev/null || true
  for _ in $(seq 240); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.25
  done
  if kill -0 "$run" 2>/dev/null; then
    fail "$1: run.sh still runs 60 s after the Ctrl-C"
    kill -TERM -- "-$run" 2>/dev/null || true
  fi
  status=0
  wait "$run" || status=$?
  run=""
}

echo "== on the machine's display, closed with Ctrl-C"
if [ -n "${DISPLAY:-}" ]; then
  log="$work/ctrl-c.log"
  start_as_from_terminal "$log"
  for _ in $(seq 1200); do
    grep -q "^Starting" "$log" && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.25
  done
  HALCYRA_WINEPREFIX="$run_prefix" "$tree/scripts/wine-run.sh" "$2" wait-window 60 >/dev/null ||
    fail "Ctrl-C: no window of HALCYRA.exe"
  ctrl_c Ctrl-C
  show "$log"
  [ "$status" -eq 130 ] || fail "Ctrl-C: run.sh ended with $status, not 130"
  said "$log" "HALCYRA.exe was closed, as asked with Ctrl-C." Ctrl-C
  nothing_left Ctrl-C
else
  echo "no display: nothing to run on"
fi

# Wine as run.sh meets it with a program that does not close cleanly when asked: the prefix's set-up
# passes; HALCYRA.exe runs, ignores Ctrl-C as a windowed Wine program does, and answers the close
# (WM_CLOSE, SIGUSR1 here) as STAND_IN_CLOSE says; the probe's close posts it and waits for the end,
# saying what the real probe says; the server's -k ends every program of the prefix by SIGKILL.
stand_in="$work/stand-in"
mkdir -p "$stand_in"
cat >"$stand_in/wine64" <<'WINE'
#!/usr/bin/env bash
case "${1:-}" in
  wineboot) mkdir -p "$WINEPREFIX"; exit 0 ;;
  reg) exit 0 ;;
  *HALCYRA.exe)
    for word; do [ "$word" != --screenshot ] || exit 0; done
    export HALCYRA_STAND_IN_OF="$WINEPREFIX"
    exec python3 -c '
import os, signal, sys, time
prefix, on_close = sys.argv[1], sys.argv[2]
def close(*_):
    if on_close == "ignore":
        return
    code = 0 if on_close == "segv" else int(on_close)
    open(os.path.join(prefix, "exit-code"), "w").write(str(code))
    if on_close == "segv":  # Wine dying in its own teardown after the program ended with 0
        signal.signal(signal.SIGSEGV, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGSEGV)
    os._exit(code)
signal.signal(signal.SIGINT, signal.SIG_IGN)
signal.signal(signal.SIGUSR1, close)
open(os.path.join(prefix, "program-pid"), "w").write(str(os.getpid()))
while True:
    time.sleep(0.05)' "$WINEPREFIX" "$STAND_IN_CLOSE" ;;
  *app_program_probe.exe)
    [ "${2:-}" = close ] || exit 1
    pid="$(cat "$WINEPREFIX/program-pid" 2>/dev/null)" && kill -USR1 "$pid" 2>/dev/null || exit 1
    for ((waited = 0; waited < $3; waited += 50)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then echo "still running $3 ms after WM_CLOSE"; exit 1; fi
    code="$(cat "$WINEPREFIX/exit-code")"
    echo "ended $waited ms after WM_CLOSE with exit code $code"
    [ "$code" -eq 0 ] ;;
esac
exit 1
WINE
cat >"$stand_in/wineserver" <<'SERVER'
#!/usr/bin/env bash
[ "${1:-}" = -k ] || exit 0
for dir in /proc/[0-9]*; do
  if grep -qzxF "HALCYRA_STAND_IN_OF=$WINEPREFIX" "$dir/environ" 2>/dev/null; then kill -KILL "${dir#/proc/}" 2>/dev/null || true; fi
done
SERVER
chmod +x "$stand_in/wine64" "$stand_in/wineserver"

# How the stand-in answers the close | run.sh's status | what run.sh says
rows=(
  "3|3|HALCYRA.exe ended with exit code 3 after the Ctrl-C."
  "segv|139|HALCYRA.exe was ended by the signal SIGSEGV after the Ctrl-C."
  "ignore|137|HALCYRA.exe did not close within 20 s of the Ctrl-C: ending its Wine prefix."
)
for row in "${rows[@]}"; do
  IFS='|' read -r on_close expected words <<<"$row"
  echo "== on the machine's display, Ctrl-C, a program that answers the close with: $on_close"
  if [ -z "${DISPLAY:-}" ]; then
    echo "no display: nothing to run on"
    break
  fi
  case_prefix="$work/stand-in-$on_close"
  log="$work/stand-in-$on_close.log"
  start_as_from_terminal "$log" HALCYRA_WINEPREFIX="$case_prefix" HALCYRA_WINE_LOADER="$stand_in/wine64" \
    PATH="$stand_in:$PATH" STAND_IN_CLOSE="$on_close"
  for _ in $(seq 600); do
    [ -e "$case_prefix/program-pid" ] && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  [ -e "$case_prefix/program-pid" ] || fail "$on_close: the stand-in program did not start"
  ctrl_c "$on_close"
  show "$log"
  [ "$status" -eq "$expected" ] || fail "$on_close: run.sh ended with $status, not $expected"
  said "$log" "$words" "$on_close"
  not_said "$log" "closed, as asked" "$on_close"
  [ "$on_close" != ignore ] || said "$log" "HALCYRA.exe was ended by the signal SIGKILL after the Ctrl-C." ignore
  [ "$on_close" != segv ] ||
    said "$log" "HALCYRA.exe itself had ended with exit code 0; the signal came in Wine's teardown after it." segv
  nothing_left "$on_close"
done

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "PASS"
