#!/usr/bin/env bash
# A Ctrl-C in the middle of a test run of the Windows build leaves nothing of the run behind. A
# terminal's Ctrl-C sends SIGINT to its whole foreground process group, and ctest, interrupted,
# runs no fixture cleanup. Each case starts a run in a process group of its own, sends the group
# SIGINT, and then no process of the run may remain within 30 s (no Wine server or Wine program of
# its prefixes, no virtual display, no sound server), nor any of its temporary folders:
#   - a small run of the suite's own tests (two in the shared prefix, one of them with a sound
#     server of its own, and one on a display of its own), started as scripts/test.sh starts it, on
#     a virtual display, once their Wine programs run. It reads a copy of the build's test lists
#     whose Wine prefixes and reports are this test's own, so that it touches nothing of the run
#     around it;
#   - a test on a display of its own whose prefix's server runs but has had no program yet (Wine's
#     loader, a stand-in here, still starting): such a server would wait for one for good.
#   interrupted_run_test.sh BUILD_DIR
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-interrupted.XXXXXX")"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every process of a run carries its marker in its environment, Wine's and the daemons included.
marker=""
run_processes() {  # the run's processes, one "pid command line" a line
  local dir
  for dir in /proc/[0-9]*; do
    if grep -qzxF "$marker" "$dir/environ" 2>/dev/null; then
      printf '%s %s\n' "${dir#/proc/}" "$({ tr '\0' ' ' <"$dir/cmdline"; } 2>/dev/null | cut -c1-150)"
    fi
  done
}

end_the_run() {  # what a failed check left, so that this test leaves nothing either
  local pid
  [ -z "$marker" ] || for pid in $(run_processes | cut -d' ' -f1); do kill -KILL "$pid" 2>/dev/null || true; done
}
trap 'end_the_run; rm -rf "$work"' EXIT

# Starts a command as from a terminal (SIGINT not ignored, as it would be in a background job of
# this script) in a session of its own, with the case's marker and temporary folder; run is its id.
start_run() {  # case, then the command
  marker="HALCYRA_INTERRUPTED_RUN=$work/$1"
  mkdir -p "$work/$1/tmp"
  env -u HALCYRA_WINEPREFIX TMPDIR="$work/$1/tmp" "$marker" python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execvp(sys.argv[1], sys.argv[1:])' "${@:2}" >"$work/$1/run.log" 2>&1 </dev/null &
  run=$!
}

# SIGINT to the run's process group, then whatever of it is left after at most 30 s.
interrupt_and_judge() {  # case
  local left=""
  kill -INT -- "-$run"
  for _ in $(seq 30); do
    sleep 1
    left="$(run_processes)"
    [ -n "$left" ] || break
  done
  echo "== $1: the run's output"
  cat "$work/$1/run.log"
  [ -z "$left" ] || { echo "$left"; fail "$1: 30 s after the interrupt, these still run"; }
  # Wine keeps its server's socket folder, as after any run; nothing else may stay.
  left="$(find "$work/$1/tmp" -mindepth 1 -maxdepth 1 ! -name 'wine-*')"
  [ -z "$left" ] || { echo "$left"; fail "$1: temporary folders left"; }
  end_the_run
}

echo "== a display of its own, its server not used yet"
mkdir -p "$work/bin"
cat >"$work/bin/wine64" <<'EOF'
#!/usr/bin/env bash
# Wine's loader before it reaches the server: the prefix's set-up passes, a program waits, and a
# Ctrl-C ends it as Wine ends a console program (status 0); Wine takes SIGINT even where it was
# ignored (a background job's).
case "${1:-}" in
  wineboot) mkdir -p "$WINEPREFIX"; exit 0 ;;
  reg | --version) exit 0 ;;
esac
exec python3 -c '
import signal, sys, time
signal.signal(signal.SIGINT, lambda *_: sys.exit(0))
open(sys.argv[1], "w").close()
while True:
    time.sleep(0.05)' "$FAKE_STARTED"
EOF
chmod +x "$work/bin/wine64"
start_run own-display env HALCYRA_WINE_LOADER="$work/bin/wine64" FAKE_STARTED="$work/own-display/started" \
  HALCYRA_WINEPREFIX="$work/own-display/prefix" bash "$root/tests/scripts/on_own_display.sh" program.exe
for _ in $(seq 600); do
  [ -e "$work/own-display/started" ] && grep -q "^[0-9]* [^ ]*wineserver" <<<"$(run_processes)" && break
  sleep 0.1
done
if [ -e "$work/own-display/started" ]; then
  run_processes
  interrupt_and_judge own-display
else
  cat "$work/own-display/run.log"
  fail "own display: the stand-in program did not start"
  end_the_run
fi

echo "== a run of the suite's tests"
own_display_test=app_main_window_test
copy="$build/interrupted-run"
# The build's test lists with their prefixes and reports moved into the copy, the own display's
# prefix named there too, and RUN_SERIAL dropped so that the tests run side by side.
mkdir -p "$copy"
find "$copy" -name CTestTestfile.cmake -delete
rm -rf "$copy/Testing"
(cd "$build" && find . -name CTestTestfile.cmake) | while read -r list; do
  mkdir -p "$copy/$(dirname "$list")"
  sed -e "s|$build/wineprefix|$copy/wineprefix|g" -e "s|$build/test-reports|$copy/test-reports|g" \
    -e 's/RUN_SERIAL "TRUE"//' "$build/$list" >"$copy/$list"
done
list="$(grep -rl --include=CTestTestfile.cmake "add_test(\[=\[$own_display_test\]=\]" "$copy")"
echo "set_tests_properties($own_display_test PROPERTIES ENVIRONMENT HALCYRA_WINEPREFIX=$copy/wineprefix-own)" >>"$list"
start_run suite bash "$root/scripts/virtual-display.sh" "-screen 0 1600x1200x24" ctest --test-dir "$copy" -j 4 \
  -R "^(app_preferences_dialog_test|app_live_audio_test|$own_display_test)\$" --output-on-failure

# Once the test on its own display runs its program (Wine shows a program from the build with its
# path as its command line) while the sound server of the test with audio runs.
ready() {
  grep -q "^[0-9]* $build/[^ ]*$own_display_test\.exe" <<<"$running" && grep -q "^[0-9]* pulseaudio " <<<"$running"
}
running=""
for _ in $(seq 240); do
  running="$(run_processes)"
  ready && break
  kill -0 "$run" 2>/dev/null || break
  sleep 0.5
done
echo "$running"
if ! ready; then
  cat "$work/suite/run.log"
  fail "suite: the run's Wine programs and sound server did not run together"
  end_the_run
elif [ "$(grep -c "^[0-9]* [^ ]*wineserver" <<<"$running")" -lt 2 ]; then
  fail "suite: not both Wine servers ran, the shared one and the own display's"
  end_the_run
else
  interrupt_and_judge suite
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "PASS"
