#!/usr/bin/env bash
# scripts/run.sh as on a fresh machine: no display, no sound server, a Wine prefix never used.
# - With --no-io it starts the program on a virtual display without a sound server (the program
#   opens no device), saves the screenshot of the editor and says where, ends with exit code 0.
# - Where no display answers at all, the program ends at once, and run.sh says so as soon as it
#   has, not after the time it gives a window to appear.
# - With audio it starts a sound server of its own; when the program is killed while it runs,
#   run.sh says so by the signal's name at once, not after the time it meant to run it. Wine's
#   words about a missing MIDI sequencer are kept out where the machine has none.
# After each, nothing it started is left running: no Wine server of its prefix, no sound server,
# no virtual display.
#   run_script_test.sh PROBE_EXE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
probe="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-run-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The environment of each run: no display, no sound server, the test's own prefix and folder.
run_sh=(env -u DISPLAY -u PULSE_SERVER HALCYRA_RUN_PREBUILT=1 HALCYRA_WINEPREFIX="$work/prefix" TMPDIR="$work"
  bash "$root/scripts/run.sh")
show() { grep -v -e '^$' "$1" || true; }
said() { grep -qF "$2" "$1" || fail "$3: run.sh did not say: $2"; }
not_said() { if grep -qF "$2" "$1"; then fail "$3: run.sh said: $(grep -F "$2" "$1" | head -1)"; fi; }

# Everything run.sh started has its temporary folder on its command line (the sound server's
# socket, the virtual display's authority file) or works in it or in the prefix (the Wine server
# keeps its socket folder under the temporary folder, the Wine processes sit in the prefix).
leftovers() {
  local dir
  for dir in /proc/[0-9]*; do
    if tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -qF "$work/"; then echo "${dir#/proc/}"; continue; fi
    case "$(readlink "$dir/cwd" 2>/dev/null)" in "$work"/*) echo "${dir#/proc/}" ;; esac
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

run_with_no_io() {  # the case's name, then settings of the environment; sets log and status
  echo "== $1"
  log="$work/$1.log"
  status=0
  env "${@:2}" timeout 300 "${run_sh[@]}" --no-io >"$log" 2>&1 || status=$?
  show "$log"
}

run_with_no_io --no-io HALCYRA_RUN_SECONDS=1
[ "$status" -eq 0 ] || fail "--no-io: run.sh ended with $status"
for line in "No display: running on a virtual one." "Screenshot of the main window: $root/build/halcyra-screenshot.png" \
  "HALCYRA.exe ended with exit code 0."; do
  said "$log" "$line" --no-io
done
not_said "$log" "No sound server answered" --no-io
nothing_left --no-io
"$root/scripts/wine-run.sh" "$probe" check-screenshot "Z:${root//\//\\}\\build\\halcyra-screenshot.png" ||
  fail "run.sh's screenshot does not show the editor"

run_with_no_io "no display at all" HALCYRA_RUN_VIRTUAL_DISPLAY=1
[ "$status" -ne 0 ] || fail "no display: run.sh ended with 0"
said "$log" "HALCYRA.exe ended with exit code $status before its window showed." "no display"
nothing_left "no display"

echo "== with audio, the program killed while it runs"
status=0
HALCYRA_RUN_SECONDS=3600 timeout 300 "${run_sh[@]}" >"$work/killed.log" 2>&1 &
script=$!
program=""
for _ in $(seq 1200); do
  grep -qF "HALCYRA.exe runs on the virtual display" "$work/killed.log" && break
  kill -0 "$script" 2>/dev/null || break
  sleep 0.25
done
# The program's own Unix process: HALCYRA.exe in the test's prefix (its wrapper scripts name the
# prefix nowhere in their environment).
for dir in /proc/[0-9]*; do
  tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$work/prefix" || continue
  tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -qF "HALCYRA.exe" || continue
  program="${dir#/proc/}"
done
if [ -n "$program" ]; then
  kill -KILL "$program"
else
  fail "killed: no HALCYRA.exe running"
fi
wait "$script" || status=$?
show "$work/killed.log"
[ "$status" -eq 137 ] || fail "killed: run.sh ended with $status, not 137 (124: still running 300 s later)"
said "$work/killed.log" "No sound server answered" killed
said "$work/killed.log" "HALCYRA.exe was ended by the signal SIGKILL while it ran." killed
if [ ! -e /dev/snd/seq ]; then
  not_said "$work/killed.log" "snd_seq_hw_open" killed
  not_said "$work/killed.log" "MIDIMAP_drvOpen" killed
fi
nothing_left killed

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "PASS"
