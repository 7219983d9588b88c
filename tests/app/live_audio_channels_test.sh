#!/usr/bin/env bash
# The channels chosen in the settings, end to end on real DirectSound devices under Wine: two
# tones of their own frequencies played into the input sink's left and right channels, the host
# run bypassed with the input pair 2/3 and the output pair 2/3, and the output sink's monitor
# recorded. The stream must capture only the input's second channel (so both halves of the
# effect hear its tone) and play only on the output's second channel (the first stays silent);
# the settings file must keep the pairs chosen.
#   live_audio_channels_test.sh RUN_EXE ANALYSE_EXE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
run_exe="$1"
analyse_exe="$2"
seconds=10
right_hz=720
pairs=("in1=2" "in2=3" "out1=2" "out2=3")

# shellcheck source=tests/app/live_audio_common.sh
source "$root/tests/app/live_audio_common.sh"
live_audio_begin channels
live_audio_play_tone "$right_hz"

live_audio_write_settings "$settings" "${pairs[@]}"
live_audio_start_recording "$work/channels.raw"
live_audio_run_host "$run_exe" "$seconds" bypass
live_audio_stop_recording
grep -qF "input pair from 2, output pair from 2" "$work/run.log" || { echo "the settings were not read"; exit 1; }
# Each device has two channels: the pair from its second keeps that one channel.
live_audio_check_stream 2..2 2..2
live_audio_check_settings "$settings" "${pairs[@]}"
"$root/scripts/wine-run.sh" "$analyse_exe" channels "$(windows_path "$work/channels.raw")" 0 "$right_hz" \
  "$tone_amplitude"
