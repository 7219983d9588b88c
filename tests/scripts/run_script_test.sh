#!/usr/bin/env bash
# scripts/run.sh as on a fresh machine: no display, no sound server, a Wine prefix never used. It
# must start the program on a virtual display with a sound server of its own, save the screenshot
# of the editor and say where, end with exit code 0, and leave nothing it started running: no Wine
# server of its prefix, no sound server, no virtual display.
# And run.sh and the tests of the same tree leave each other's programs alone: while run.sh's
# program runs, the tests' fixture starts their Wine server (ending whatever ran in their prefix),
# and that server still runs after run.sh has shut its own prefix down.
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
# Both sides with one temporary folder, as on a machine: Wine keeps its servers' sockets there.
export TMPDIR="$work"
fixture() { HALCYRA_WINEPREFIX="$tests_prefix" bash "$tree/tests/scripts/wine_server.sh" "$1" >>"$work/fixture.log" 2>&1; }
run=""
cleanup() {
  # timeout passes the signal on to run.sh's whole process group.
  [ -z "$run" ] || { kill -TERM "$run" 2>/dev/null && wait "$run"; } || true
  fixture end || true
  # run.sh ends its prefix's server without waiting for it to have saved the prefix.
  WINEPREFIX="$tree/build/wineprefix" timeout 30 wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/tests/scripts" "$tree/build/win64/tests/app"
cp -R "$root/scripts" "$tree/"
cp "$root/tests/scripts/wine_server.sh" "$tree/tests/scripts/"
ln -s "$1" "$tree/build/win64/HALCYRA.exe"
ln -s "$2" "$tree/build/win64/tests/app/app_program_probe.exe"

# The tests' prefix lasts from one run of this test to the next, as the tree's own does.
mkdir -p "$(dirname "$tests_prefix")" "$(dirname "$1")/wineprefix-run-script-test"
ln -s "$(dirname "$1")/wineprefix-run-script-test" "$tests_prefix"
fixture start || { cat "$work/fixture.log"; fail "the tests' fixture did not start"; }
status=0
env -u DISPLAY -u PULSE_SERVER -u HALCYRA_WINEPREFIX HALCYRA_RUN_PREBUILT=1 HALCYRA_RUN_SECONDS=8 \
  timeout 300 bash "$tree/scripts/run.sh" --no-io >"$work/run.log" 2>&1 &
run=$!
for _ in $(seq 600); do
  grep -q "^HALCYRA.exe runs on the virtual display" "$work/run.log" && break
  kill -0 "$run" 2>/dev/null || break
  sleep 0.25
done
# run.sh's program: Wine shows it with its path as its command line.
program=""
for dir in /proc/[0-9]*; do
  if grep -qzxF "TMPDIR=$work" "$dir/environ" 2>/dev/null &&
    tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | grep -q '^[^ ]*HALCYRA\.exe '; then program="${dir#/proc/}"; fi
done
[ -n "$program" ] || { cat "$work/run.log"; fail "run.sh's program does not run"; }
fixture start || { cat "$work/fixture.log"; fail "the tests' fixture did not start a second time"; }
kill -0 "$program" 2>/dev/null || fail "the tests' fixture ended run.sh's program"
# The tests' Wine server, as ctest leaves it between two tests.
of_the_tests() { grep -qzxF "WINEPREFIX=$tests_prefix" "/proc/$1/environ" 2>/dev/null; }
tests_server=""
for dir in /proc/[0-9]*; do
  if of_the_tests "${dir#/proc/}" && grep -q '^wineserver' "$dir/comm" 2>/dev/null; then tests_server="${dir#/proc/}"; fi
done
[ -n "$tests_server" ] || fail "no Wine server of the tests' prefix runs"

wait "$run" || status=$?
run=""
grep -v -e MIDI -e ALSA -e '^$' "$work/run.log" || true
[ "$status" -eq 0 ] || fail "run.sh ended with $status"
for line in "No display: running on a virtual one." "No sound server answered" \
  "Screenshot of the main window: $tree/build/halcyra-screenshot.png" "HALCYRA.exe ended with exit code 0."; do
  grep -qF "$line" "$work/run.log" || fail "run.sh did not say: $line"
done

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
# A moment for processes already on their way out; a Wine server idling out on its own is too late.
left=""
for _ in $(seq 4); do
  left="$(leftovers)"
  [ -z "$left" ] && break
  sleep 0.25
done
[ -z "$left" ] || { ps -o pid,args -p "${left//$'\n'/,}" || true; fail "still running after run.sh ended"; }
kill -0 "$tests_server" 2>/dev/null || fail "run.sh's end took the tests' Wine server with it"

HALCYRA_WINEPREFIX="$tests_prefix" "$tree/scripts/wine-run.sh" "$2" check-screenshot \
  "Z:${tree//\//\\}\\build\\halcyra-screenshot.png" || fail "run.sh's screenshot does not show the editor"
fixture end || { cat "$work/fixture.log"; fail "the tests' fixture did not end"; }
