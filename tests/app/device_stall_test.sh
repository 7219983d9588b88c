#!/usr/bin/env bash
# HALCYRA.exe under Wine while its sound server stops answering: the tests' own PulseAudio is
# stopped with SIGSTOP, as a user meets it when an audio interface is unplugged, a driver stalls or
# the sound service hangs, or killed and started anew on the same socket, as when the service
# crashes or is restarted. Each run waits until the program plays before it stops the server,
# judges only what the program controls, bounded by what it promises (see program_common.sh),
# and resumes the server afterwards:
#   - quit while it plays: WM_CLOSE ends the process with exit code 0;
#   - Preferences, another buffer size, Apply while it plays: the program says once that audio is
#     off; OK, the call the device stopped in still not returned, says at once and once that audio
#     comes back with the next start and ends the dialog; the buffer size chosen is saved, and
#     WM_CLOSE ends the process;
#   - a start while the server is stopped: the main window shows and says that audio is off, and
#     WM_CLOSE ends the process;
#   - the server killed and a new one started, then Apply with another buffer size, Apply with the
#     old one, and OK. Under Wine the call the device stopped in then never returns: DirectSound
#     waits for good on a play position of the dead server, and a new stream on the same device
#     would share that dead device and never play. The first press says at most once that the
#     device stopped answering; no later press waits on the device, and no box comes twice; the
#     run ends with the input playing again, or with one notice that audio comes back with the
#     next start; WM_CLOSE ends the process, and the settings hold the buffer size of OK.
# The times the program took are printed.
#   device_stall_test.sh HALCYRA_EXE PROBE_EXE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exe="$1"
probe="$2"
wine_run="$root/scripts/wine-run.sh"
export LP_NUM_THREADS=1

# shellcheck source=tests/app/live_audio_common.sh
source "$root/tests/app/live_audio_common.sh"
# shellcheck source=tests/app/program_common.sh
source "$root/tests/app/program_common.sh"
program_begin stall

start_playing() {  # output file
  live_audio_write_settings "$settings"
  start_program "$1"
  live_audio_sound_within "$start_limit_s" || { cat "$1"; fail "the program never played"; }
  echo "playing"
}

program_use_own_settings
live_audio_start_server
live_audio_play_tone

echo "== quit while the server is stopped"
start_playing "$work/quit.out"
live_audio_pause_server
close_program_within_limit
live_audio_resume_server

echo "== Apply, then OK, while the server is stopped"
start_playing "$work/apply.out"
open_preferences
"$wine_run" "$probe" preferences-select "$buffer_combo" "$buffer_1024" || fail "no buffer size list"
live_audio_pause_server
press_and_watch "$apply_button" $((press_limit_ms / 1000 + 1)) "Apply" may-wait
first_box_within "$press_limit_ms" "Apply"
[ "$stopped_boxes" -eq 1 ] || fail "Apply did not say once that the device stopped answering"
press_and_watch "$ok_button" 4 "OK"
grep -q "^dialog ended" <<<"$pressed_out" || fail "OK did not end the Preferences dialog"
[ "$restart_boxes" -eq 1 ] || fail "OK did not say once that audio comes back with the next start"
[ "$stopped_boxes" -eq 1 ] || fail "\"stopped answering\" was told again"
close_program_within_limit
settings_hold "buffer=1024"
live_audio_resume_server

echo "== start while the server is stopped"
live_audio_write_settings "$settings"
live_audio_pause_server
start_program "$work/start.out"
echo "main window after $(($(date +%s%3N) - started_ms)) ms"
out="$("$wine_run" "$probe" answer-box $(((device_limit_ms + wine_hide_ms) / 1000)))" || fail "no message box: $out"
echo "$out"
grep -q "$stopped_text" <<<"$out" || fail "the box does not say the device stopped answering"
close_program_within_limit
live_audio_resume_server

echo "== the server is killed and a new one started"
stopped_boxes=0
restart_boxes=0
start_playing "$work/restart.out"
live_audio_restart_server
open_preferences
"$wine_run" "$probe" preferences-select "$buffer_combo" "$buffer_1024" || fail "no buffer size list"
press_and_watch "$apply_button" $((press_limit_ms / 1000 + 1)) "Apply with buffer 1024" may-wait
if grep -q "^box after" <<<"$pressed_out"; then first_box_within "$press_limit_ms" "Apply with buffer 1024"; fi
"$wine_run" "$probe" preferences-select "$buffer_combo" "$buffer_4096" || fail "no buffer size list"
press_and_watch "$apply_button" 4 "Apply with buffer $buffer_frames"
press_and_watch "$ok_button" 4 "OK"
grep -q "^dialog ended" <<<"$pressed_out" || fail "OK did not end the Preferences dialog"
[ "$stopped_boxes" -le 1 ] || fail "\"stopped answering\" was told $stopped_boxes times"
if [ "$restart_boxes" -eq 1 ]; then
  echo "audio is off until the next start, as told once"
elif [ "$restart_boxes" -eq 0 ]; then
  live_audio_sound_within 10 || fail "no sound after OK, and no word of a restart"
  echo "playing again"
else
  fail "the restart notice was told $restart_boxes times"
fi
close_program_within_limit
settings_hold "buffer=$buffer_frames"
echo "all runs ended"
