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
#     would share that dead device and never play. So the program does what it promises for a
#     call that stays stuck: the first press says once that the device stopped answering, the
#     second, without waiting on the device, once that audio comes back when HALCYRA is started
#     again, and OK says nothing more; WM_CLOSE ends the process, and the settings hold the
#     buffer size of OK.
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

# What the program promises when its audio device stops answering: a device call answers or is
# let go within 3 s, and the fade-out before a stream's stop waits at most 1 s. Wine adds up to
# 2 s to hide a window when no window manager runs, and a quit takes at most 3 s without a device
# in the way (as program_test.sh holds it). A press therefore answers within press_limit_ms, and
# the program ends within close_limit_ms of WM_CLOSE.
device_limit_ms=3000
fade_limit_ms=1000
wine_hide_ms=2000
quit_limit_ms=3000
press_limit_ms=$((fade_limit_ms + device_limit_ms + wine_hide_ms))
close_limit_ms=$((fade_limit_ms + device_limit_ms + quit_limit_ms))
# A UI thread that waits on the device answers after the device's limit at the earliest. One that
# does not answers a message within milliseconds, even on a loaded machine, and ends a dialog
# within Wine's 2 s.
frozen_ms=2500
stopped_text="stopped answering"
restart_text="started again"
# Resource identifiers of the Preferences dialog and the entries of its buffer-size list.
preferences_command=40006
buffer_combo=40012
buffer_1024=7
buffer_4096=9
apply_button=40024
ok_button=1

stopped_boxes=0
restart_boxes=0
# Clicks a button of the Preferences dialog and watches the program for the seconds given: counts
# the boxes it showed (pressed_out holds what was seen) and, unless the press may wait on the
# device, fails when the program's first answer to it (a box, or the dialog's end) came only after
# the device's limit, or without one, when its main window did not answer a message for frozen_ms.
press_and_watch() {  # button seconds what [may-wait]
  local out answered slowest
  out="$("$wine_run" "$probe" press-and-watch "$1" "$2" | tr -d '\r')" || { echo "$out"; fail "$3: no dialog"; }
  echo "$out"
  stopped_boxes=$((stopped_boxes + $(grep -c "^box after .*$stopped_text" <<<"$out" || true)))
  restart_boxes=$((restart_boxes + $(grep -c "^box after .*$restart_text" <<<"$out" || true)))
  pressed_out="$out"
  [ "${4:-}" != "may-wait" ] || return 0
  answered="$(sed -n 's/^answered after \([0-9]*\) ms$/\1/p' <<<"$out")"
  slowest="$(sed -n 's/^no answer; slowest to answer a message: \([0-9]*\) ms$/\1/p' <<<"$out")"
  if [ -n "$answered" ]; then
    [ "$answered" -lt "$device_limit_ms" ] || fail "$3: the program answered after $answered ms"
  else
    [ "$slowest" -lt "$frozen_ms" ] || fail "$3: the program did not answer a message for $slowest ms"
  fi
}

# The first box the last press showed came within the milliseconds given; fails without one.
first_box_within() {  # milliseconds what
  local at
  at="$(sed -n 's/^box after \([0-9]*\) ms.*/\1/p' <<<"$pressed_out" | head -1)"
  [ -n "$at" ] || fail "$2: no box"
  [ "$at" -le "$1" ] || fail "$2: told after $at ms"
}

# Opens the Preferences dialog and waits for it.
open_preferences() {
  "$wine_run" "$probe" command "$preferences_command"
  "$wine_run" "$probe" wait-preferences "$start_limit_s" || {
    "$wine_run" "$probe" answer-box 1 || true
    fail "no Preferences dialog"
  }
}

# WM_CLOSE ends the program within close_limit_ms with exit code 0, as the probe reads it: when a
# thread is still waiting inside Wine's PulseAudio driver, Wine's own loader process ends by
# SIGSEGV after the program has ended.
close_program() {
  "$wine_run" "$probe" close "$close_limit_ms" || fail "WM_CLOSE did not end the program in time with code 0"
  { wait "$program_pid" || true; } 2>/dev/null
}

# Fails unless the program's settings file holds the line given.
settings_hold() {  # line
  grep -qxF "$1" <<<"$(iconv -f UTF-16 -t UTF-8 "$settings" | tr -d '\r')" || fail "the settings lack $1"
}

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
close_program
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
close_program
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
close_program
live_audio_resume_server

echo "== the server is killed and a new one started"
stopped_boxes=0
restart_boxes=0
start_playing "$work/restart.out"
live_audio_restart_server
open_preferences
"$wine_run" "$probe" preferences-select "$buffer_combo" "$buffer_1024" || fail "no buffer size list"
press_and_watch "$apply_button" $((press_limit_ms / 1000 + 1)) "Apply with buffer 1024" may-wait
first_box_within "$press_limit_ms" "Apply with buffer 1024"
[ "$stopped_boxes" -eq 1 ] || fail "Apply did not say once that the device stopped answering"
"$wine_run" "$probe" preferences-select "$buffer_combo" "$buffer_4096" || fail "no buffer size list"
press_and_watch "$apply_button" 4 "Apply with buffer $buffer_frames"
[ "$restart_boxes" -eq 1 ] || fail "Apply again did not say once that audio comes back with the next start"
press_and_watch "$ok_button" 4 "OK"
grep -q "^dialog ended" <<<"$pressed_out" || fail "OK did not end the Preferences dialog"
[ "$stopped_boxes" -eq 1 ] || fail "\"stopped answering\" was told $stopped_boxes times"
[ "$restart_boxes" -eq 1 ] || fail "the restart notice was told $restart_boxes times"
echo "audio is off until the next start, as told once"
close_program
settings_hold "buffer=$buffer_frames"
echo "all runs ended"
