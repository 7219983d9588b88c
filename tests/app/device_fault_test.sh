#!/usr/bin/env bash
# HALCYRA.exe under Wine while a DirectSound call fails for a second as a tone plays, as when an
# audio interface is unplugged or its driver gives up: RtAudio then stops the stream by itself on
# its own thread. Under Wine the sound server's own faults never make these calls fail, so a
# dsound.dll of the tests' own (fault_dsound.cpp), beside a copy of the program and loaded with a
# native override for that program alone, makes the buffer's GetCurrentPosition answer "No driver"
# for 1 s. One run of the program meets three such stops:
#   - the output buffer's position fails: one box tells why audio stopped and that Apply starts it
#     again; Apply in Preferences with the settings unchanged plays again; OK ends the dialog;
#   - the capture buffer's position fails: one box again; OK with the settings unchanged plays
#     again;
#   - the output buffer's fails again: one box; WM_CLOSE ends the program in time with code 0.
# Standard error holds the library's message of each stop.
# A second run refuses every stream that opens: Apply with a new buffer size then tells that the
# devices could not be opened, and a WM_CLOSE posted while that box is up (as a task manager's End
# task does) ends the program with code 0 and leaves the settings file as it was.
# Each stop is judged once its second of failure is over.
#   device_fault_test.sh HALCYRA_EXE PROBE_EXE FAULT_DSOUND_DLL
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
probe="$2"
fault_dll="$3"
wine_run="$root/scripts/wine-run.sh"
export LP_NUM_THREADS=1

# shellcheck source=tests/app/live_audio_common.sh
source "$root/tests/app/live_audio_common.sh"
# shellcheck source=tests/app/program_common.sh
source "$root/tests/app/program_common.sh"
program_begin fault
# The tone outlasts the run's three stops.
tone_seconds=90

# The program's copy with the tests' dsound.dll beside it.
mkdir "$work/program"
cp "$1" "$work/program/HALCYRA.exe"
cp "$fault_dll" "$work/program/dsound.dll"
exe="$work/program/HALCYRA.exe"
trigger="$work/fault"

# What the user is told of a stop of that device ("output" or "input").
notice() { echo "Audio stopped: the audio $1 device reported \"No driver\". Press Apply in Preferences to start it again."; }
fault_ms=1000
# What the program promises at quit: the fade-out before a stream's stop waits at most 1 s, a
# device call answers or is let go within 3 s, and a quit takes at most 3 s besides.
close_limit_ms=7000
# For what a loaded machine may take long to do, not for a promise of the program's.
slow_s=10
# Resource identifiers of the Preferences dialog.
preferences_command=40006
apply_button=40024
ok_button=1
buffer_combo=40012
buffer_1024=7

# A fault the run goes on past, so that one run shows all a stop goes wrong in; each case ends
# with a failure when it met any.
problems=0
problem() { echo "FAIL: $*"; problems=$((problems + 1)); }
case_ends() {
  [ "$problems" -eq 0 ] && return 0
  echo "the program's output:"
  cat "$work/program.out"
  fail "$problems of the above"
}

# Asks the tests' dsound.dll for a fault and waits until it has taken the request.
take_fault() {  # write|read|open
  printf '%s' "$1" >"$trigger.new"
  mv "$trigger.new" "$trigger"
  for _ in $(seq $((slow_s * 20))); do
    [ -e "$trigger" ] || return 0
    sleep 0.05
  done
  fail "the tests' dsound.dll did not take the fault: it was not loaded, or the stream did not play"
}

# Makes the call fail for a second ("write": the output buffer's position, "read": the capture
# buffer's); fault_over_ms is when the failure is over at the latest.
fault() {  # write|read
  take_fault "$1"
  fault_over_ms=$(($(date +%s%3N) + fault_ms))
  echo "the $1 position failed"
}

# Waits until the second of failure is over.
fault_over() {
  local left=$((fault_over_ms + 100 - $(date +%s%3N)))
  [ "$left" -le 0 ] || sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
}

# The user is told once of the stop, naming the device and its reason: the box comes, and no
# other after it once the failure is over.
told_once() {  # what output|input
  local out expected
  expected="$(notice "$2")"
  if out="$("$wine_run" "$probe" answer-box "$slow_s" | tr -d '\r')"; then
    echo "$out"
    [ "$out" = "box: $expected" ] || problem "$1: the box does not say \"$expected\""
  else
    problem "$1: the user was not told ($out)"
  fi
  live_audio_silent_within "$slow_s" || fail "$1: the output never fell silent, so the stream did not stop"
  fault_over
  if out="$("$wine_run" "$probe" answer-box 1 | tr -d '\r')"; then problem "$1: told again: $out"; fi
}

# Clicks a button of the Preferences dialog and watches for 3 s: no box may come, and OK must end
# the dialog.
press() {  # button what
  local out
  out="$("$wine_run" "$probe" press-and-watch "$1" 3 | tr -d '\r')" || { echo "$out"; fail "$2: no dialog"; }
  echo "$out"
  ! grep -q "^box after" <<<"$out" || problem "$2 showed a box"
  [ "$1" != "$ok_button" ] || grep -q "^dialog ended" <<<"$out" || fail "OK did not end the Preferences dialog"
}

open_preferences() {
  "$wine_run" "$probe" command "$preferences_command"
  "$wine_run" "$probe" wait-preferences "$start_limit_s" || fail "no Preferences dialog"
}

plays_again() {  # what
  if live_audio_sound_within "$slow_s"; then
    echo "playing again after $1"
  else
    problem "no sound after $1 with the settings unchanged"
  fi
}

program_use_own_settings
live_audio_start_server
live_audio_play_tone
live_audio_write_settings "$settings"
HALCYRA_DSOUND_FAULT="$(windows_path "$trigger")" WINEDLLOVERRIDES="dsound=n,b" start_program "$work/program.out"
live_audio_sound_within "$start_limit_s" || { cat "$work/program.out"; fail "the program never played"; }
echo "playing"

echo "== the output's position fails; Apply, then OK"
fault write
told_once "the output's fault" output
open_preferences
press "$apply_button" "Apply"
plays_again "Apply"
press "$ok_button" "OK"
case_ends

echo "== the capture's position fails; OK"
fault read
told_once "the capture's fault" input
open_preferences
press "$ok_button" "OK"
plays_again "OK"
case_ends

echo "== the output's position fails; quit"
fault write
told_once "the last fault" output
"$wine_run" "$probe" close "$close_limit_ms" || fail "WM_CLOSE did not end the program in time with code 0"
{ wait "$program_pid" || true; } 2>/dev/null
# Standard error keeps the library's own word of each stop.
for position in write read; do
  grep -F "errorCallback: RtApiDs::callbackEvent: error (No driver) getting current $position position!" \
    "$work/program.out" >/dev/null || problem "standard error does not hold the $position position's error"
done
case_ends

echo "== Apply cannot open the stream; a close while its box is up"
# A copy under a name of its own whose heap fills what is freed, so that anything used after it
# was freed faults instead of reading what was left there.
exe="$work/program/halcyra-freed-filled.exe"
cp "$work/program/HALCYRA.exe" "$exe"
freed_filled_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\halcyra-freed-filled.exe'
heap_free_check=0x20
"$wine_run" reg add "$freed_filled_key" /v GlobalFlag /t REG_DWORD /d "$heap_free_check" /f >/dev/null 2>&1 ||
  fail "the heap's fill of freed memory could not be asked for"
# Without Wine's debugger a fault ends the program at once, with the fault's code.
HALCYRA_DSOUND_FAULT="$(windows_path "$trigger")" WINEDLLOVERRIDES="dsound=n,b;winedbg.exe=d" \
  start_program "$work/program.out"
live_audio_sound_within "$start_limit_s" || { cat "$work/program.out"; fail "the program never played"; }
# As the start wrote it.
cp "$settings" "$work/settings.before"
take_fault open
echo "streams are refused"
open_preferences
"$wine_run" "$probe" preferences-select "$buffer_combo" "$buffer_1024" || fail "no buffer size list"
"$wine_run" "$probe" preferences-press "$apply_button" || fail "no Apply button"
# The box's text, read while it stands; the probe's close posts WM_CLOSE and waits for the end.
if out="$("$wine_run" "$probe" wait-box "$slow_s" | tr -d '\r')"; then
  echo "$out"
  [ "$out" = "box: The audio devices could not be opened with these settings" ] ||
    problem "Apply's failure is not told as expected"
else
  problem "Apply's failure was not told ($out)"
fi
# Judged by its exit code; the bound is only for a program that never ends.
if ! "$wine_run" "$probe" close $((slow_s * 3000)); then
  problem "WM_CLOSE while Apply's box was up did not end the program with code 0"
  kill "$program_pid" 2>/dev/null || true
fi
{ wait "$program_pid" || true; } 2>/dev/null
"$wine_run" reg delete "$freed_filled_key" /f >/dev/null 2>&1 || true
cmp -s "$settings" "$work/settings.before" || problem "the settings file changed"
case_ends
