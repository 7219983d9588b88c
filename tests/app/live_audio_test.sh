#!/usr/bin/env bash
# End-to-end audio through the standalone host on real DirectSound devices under Wine: a sound
# server of this test's own with two null sinks, a tone played into the input sink, the host run
# once with the effect and once bypassed while the output sink's monitor is recorded, then the
# recordings checked by the analyser. The settings file names the devices (the output one
# non-ASCII) as UTF-16 text; both runs must find them, and the file must stay UTF-16 with them.
#   live_audio_test.sh RUN_EXE ANALYSE_EXE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
run_exe="$1"
analyse_exe="$2"
seconds=10

# shellcheck source=tests/app/live_audio_common.sh
source "$root/tests/app/live_audio_common.sh"
live_audio_begin live
live_audio_write_settings "$settings"
live_audio_play_tone

run_host() {  # recording, then the runner's extra arguments
  local recording="$1"; shift
  live_audio_start_recording "$recording"
  live_audio_run_host "$run_exe" "$seconds" "$@"
  live_audio_stop_recording
  live_audio_check_stream 1..2 1..2
  live_audio_check_settings "$settings"
}

run_host "$work/effect.raw"
run_host "$work/bypass.raw" bypass
"$root/scripts/wine-run.sh" "$analyse_exe" "$(windows_path "$work/effect.raw")" "$(windows_path "$work/bypass.raw")" \
  "$tone_hz" "$tone_amplitude"
