#!/usr/bin/env bash
# Stored channels the devices do not have, end to end on real DirectSound devices under Wine: two
# tones of their own frequencies played into the input sink's left and right channels, the host
# run bypassed with the input pair 2/3 and the output pair 2/3 stored for the test server's
# stereo devices, and the output sink's monitor recorded. Each pair falls back to the device's
# first, the user is told once, the settings file then holds the pairs used, and the output
# carries both channels: the input's left tone on the left, its right tone on the right (a
# stream from the output's second channel alone would leave the left silent).
#   live_audio_channels_test.sh RUN_EXE ANALYSE_EXE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
run_exe="$1"
analyse_exe="$2"
seconds=10
right_hz=720
pairs=("in1=2" "in2=3" "out1=2" "out2=3")
used=("in1=1" "in2=2" "out1=1" "out2=2")

# shellcheck source=tests/app/live_audio_common.sh
source "$root/tests/app/live_audio_common.sh"
live_audio_begin channels
live_audio_play_tone "$right_hz"

live_audio_write_settings "$settings" "${pairs[@]}"
live_audio_start_recording "$work/channels.raw"
live_audio_run_host "$run_exe" "$seconds" bypass
live_audio_stop_recording
grep -qF "input pair from 2, output pair from 2" "$work/run.log" || { echo "the settings were not read"; exit 1; }
# Each device has two channels: the pair from its second falls back to the first pair.
live_audio_check_stream 1..2 1..2
[ "$(grep -c "channels 2 and 3 of the settings are not on" "$work/run.err")" -eq 2 ] ||
  { cat "$work/run.err"; echo "the user was not told once for each pair"; exit 1; }
live_audio_check_settings "$settings" "${used[@]}"
"$root/scripts/wine-run.sh" "$analyse_exe" channels "$(windows_path "$work/channels.raw")" "$tone_hz" "$right_hz" \
  "$tone_amplitude"
