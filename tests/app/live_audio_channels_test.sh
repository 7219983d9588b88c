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
seconds=6
right_hz=720
pairs=("in1=2" "in2=3" "out1=2" "out2=3")
used=("in1=1" "in2=2" "out1=1" "out2=2")

# shellcheck source=tests/app/live_audio_common.sh
source "$root/tests/app/live_audio_common.sh"
live_audio_begin channels
live_audio_play_tone "$right_hz"

# A loaded machine can make Wine's sound path drop out; a fault of the host fails every attempt.
attempts=3
for attempt in $(seq "$attempts"); do
  echo "== attempt $attempt of $attempts"
  live_audio_write_settings "$settings" "${pairs[@]}"
  live_audio_start_recording "$work/channels.raw"
  status=0
  timeout 120 "$root/scripts/wine-run.sh" "$run_exe" "$(windows_path "$work/settings/")" "$seconds" bypass \
    >"$work/run.log" 2>"$work/run.err" || status=$?
  live_audio_stop_recording
  cat "$work/run.log"
  if [ "$status" -ne 0 ]; then cat "$work/run.err"; echo "host run failed ($status)"; exit 1; fi
  grep -qF "input channels from 1, output channels from 1" "$work/run.log" ||
    { echo "the stream did not fall back to the devices' first channels"; exit 1; }
  [ "$(grep -c "channels 2 and 3 of the settings are not on" "$work/run.err")" -eq 2 ] ||
    { cat "$work/run.err"; echo "the user was not told once for each pair"; exit 1; }
  live_audio_check_settings "$settings" "${used[@]}"
  if "$root/scripts/wine-run.sh" "$analyse_exe" channels "$(windows_path "$work/channels.raw")" "$tone_hz" \
    "$right_hz" "$tone_amplitude"; then
    exit 0
  fi
done
exit 1
