#!/usr/bin/env bash
# HALCYRA.exe under Wine while its sound server stops answering: the tests' own PulseAudio is
# stopped with SIGSTOP, as a user meets it when an audio interface is unplugged, a driver stalls or
# the sound service hangs. Each run judges only what the program controls, with bounds far above
# its own (a few seconds), and resumes the server afterwards:
#   - quit while it plays: WM_CLOSE ends the process with exit code 0;
#   - Preferences, another buffer size, Apply while it plays: the program says once that audio is
#     off, the window answers, OK saves the buffer size chosen, and WM_CLOSE ends the process;
#   - a start while the server is stopped: the main window shows and says the same, and WM_CLOSE
#     ends the process.
# The times the program took are printed.
#   device_stall_test.sh HALCYRA_EXE PROBE_EXE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exe="$1"
probe="$2"
wine_run="$root/scripts/wine-run.sh"
limit_s=60
limit_ms=$((limit_s * 1000))
stopped_text="stopped answering"
# Resource identifiers of the Preferences dialog.
buffer_combo=40012
buffer_1024=7
apply_button=40024
ok_button=1
export LP_NUM_THREADS=1

# shellcheck source=tests/app/live_audio_common.sh
source "$root/tests/app/live_audio_common.sh"
# shellcheck source=tests/app/program_common.sh
source "$root/tests/app/program_common.sh"
program_begin stall

now_ms() { date +%s%3N; }
waited_since() { echo "$(($(now_ms) - $1)) ms"; }
# The program's one message box says the device stopped answering; it is pressed away.
expect_stopped_box() {
  local out
  out="$("$wine_run" "$probe" answer-box "$limit_s")" || fail "no message box: $out"
  echo "$out"
  grep -q "$stopped_text" <<<"$out" || fail "the box does not say the device stopped answering"
}
# The exit code is the one the program gave Windows, as the probe reads it: Wine's loader process
# itself ends by SIGSEGV when it ends a thread still waiting inside its PulseAudio driver.
close_program() {
  "$wine_run" "$probe" close "$limit_ms" || fail "WM_CLOSE did not end the program with code 0"
  { wait "$program_pid" || true; } 2>/dev/null
}

program_use_own_settings
live_audio_start_server

echo "== quit while the server is stopped"
live_audio_write_settings "$settings"
start_program "$work/quit.out"
echo "main window after $(waited_since "$started_ms")"
sleep 2
live_audio_pause_server
close_program
live_audio_resume_server

echo "== Apply while the server is stopped"
live_audio_write_settings "$settings"
start_program "$work/apply.out"
echo "main window after $(waited_since "$started_ms")"
sleep 2
"$wine_run" "$probe" command 40006
"$wine_run" "$probe" preferences-select "$buffer_combo" "$buffer_1024" || fail "no Preferences dialog"
live_audio_pause_server
pressed_ms="$(now_ms)"
"$wine_run" "$probe" preferences-press "$apply_button"
expect_stopped_box
echo "Apply told after $(waited_since "$pressed_ms")"
"$wine_run" "$probe" answers "$limit_ms" || fail "the window does not answer"
pressed_ms="$(now_ms)"
"$wine_run" "$probe" preferences-press "$ok_button"
"$wine_run" "$probe" wait-no-preferences "$limit_s" || fail "OK did not end the Preferences dialog"
echo "OK ended the dialog after $(waited_since "$pressed_ms")"
close_program
grep -qxF "buffer=1024" <<<"$(iconv -f UTF-16 -t UTF-8 "$settings" | tr -d '\r')" ||
  fail "the buffer size chosen with OK was not saved"
live_audio_resume_server

echo "== start while the server is stopped"
live_audio_write_settings "$settings"
live_audio_pause_server
start_program "$work/start.out"
echo "main window after $(waited_since "$started_ms")"
expect_stopped_box
echo "told after $(waited_since "$started_ms") from the start"
close_program
live_audio_resume_server
echo "all runs ended"
