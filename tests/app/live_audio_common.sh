# Shared by the end-to-end audio tests (sourced): a sound server of the test's own with null
# sinks, a tone played into the input sink, the output sink's monitor recorded, and the UTF-16
# settings file that names the devices. The caller sets root; it then calls live_audio_begin, or
# sets work itself and calls live_audio_cleanup from its exit trap.

tone_hz=480
tone_amplitude=0.3
tone_seconds=40
# Deep device buffers ride out a loaded machine's scheduling better than the default's.
buffer_frames=4096
input_device="Monitor of Halcyra-Input-Sink"
output_device="Halcyra-Ausgabe-Äöü"
live_audio_pids=()

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A work folder and the sound server, both gone at exit; settings names the file in the folder.
live_audio_begin() {  # name
  work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-$1.XXXXXX")"
  trap 'live_audio_cleanup; rm -rf "$work"' EXIT
  live_audio_start_server
  settings="$work/settings/settings.ini"
}

live_audio_start_server() {
  eval "export $("$root/scripts/pulse-null.sh" start "$work/pulse")"
}

live_audio_cleanup() {
  for pid in "${live_audio_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$root/scripts/pulse-null.sh" stop "$work/pulse" || true
}

# tone_seconds of the tone, 48 kHz float32 stereo, played into the input sink from now on; with
# an argument, the right channel carries a tone of that frequency instead.
live_audio_play_tone() {  # [right_hz]
  python3 - "$work/tone.raw" "$tone_hz" "${1:-$tone_hz}" "$tone_amplitude" "$tone_seconds" <<'PY'
import array, math, sys
path, hz, right_hz, amplitude = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
rate, seconds = 48000, int(sys.argv[5])
samples = array.array('f')
for i in range(rate * seconds):
    samples.append(amplitude * math.sin(2 * math.pi * hz * i / rate))
    samples.append(amplitude * math.sin(2 * math.pi * right_hz * i / rate))
if sys.byteorder != 'little':
    samples.byteswap()
open(path, 'wb').write(samples.tobytes())
PY
  pacat --playback -d halcyra_in --format=float32le --rate=48000 --channels=2 "$work/tone.raw" &
  live_audio_pids+=($!)
}

live_audio_start_recording() {  # file
  pacat --record -d halcyra_out.monitor --format=float32le --rate=48000 --channels=2 >"$1" &
  live_audio_recorder=$!
  live_audio_pids+=("$live_audio_recorder")
}

live_audio_stop_recording() {
  sleep 0.3
  kill "$live_audio_recorder" 2>/dev/null || true
  wait "$live_audio_recorder" 2>/dev/null || true
}

# The settings file as the platform writes it (UTF-16 with its byte-order mark), naming the two
# devices, 48 kHz and buffer_frames, and any further lines given ("in1=2").
live_audio_write_settings() {  # path [line...]
  local path="$1" line; shift
  mkdir -p "$(dirname "$path")"
  {
    printf '[audio]\r\nsr=48000\r\nbuffer=%s\r\nindev=%s\r\noutdev=%s\r\n' "$buffer_frames" "$input_device" \
      "$output_device"
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$path"
}

# Fails unless the file is still UTF-16 and holds the devices and stream settings, and any further
# lines given.
live_audio_check_settings() {  # path [line...]
  local path="$1"; shift
  [ "$(head -c 2 "$path" | od -An -tx1 | tr -d ' ')" = "fffe" ] || { echo "settings.ini lost its BOM"; return 1; }
  local text line
  text="$(iconv -f UTF-16 -t UTF-8 "$path" | tr -d '\r')"
  for line in "indev=$input_device" "outdev=$output_device" "sr=48000" "buffer=$buffer_frames" "driver=0" "$@"; do
    grep -qxF "$line" <<<"$text" || { echo "settings.ini lacks '$line':"; echo "$text"; return 1; }
  done
}

# The server stops answering as a stalled sound service does (SIGSTOP), and answers again.
live_audio_server_pid() { cat "$work/pulse/runtime/pulse/pid" 2>/dev/null || true; }
live_audio_pause_server() {
  local pid
  pid="$(live_audio_server_pid)"
  [ -n "$pid" ] && kill -STOP "$pid"
}
live_audio_resume_server() {
  local pid
  pid="$(live_audio_server_pid)"
  [ -z "$pid" ] || kill -CONT "$pid" 2>/dev/null || true
}

# The server dies (SIGKILL, as a crashed or restarted sound service) and a new one starts on the
# same socket, with the same sinks; the tone is played into the new one.
live_audio_restart_server() {
  local pid
  pid="$(live_audio_server_pid)"
  [ -n "$pid" ] && kill -KILL "$pid"
  for _ in $(seq 50); do
    case "$(ps -o stat= -p "$pid" 2>/dev/null)" in "" | Z*) break ;; esac
    sleep 0.1
  done
  rm -f "$work/pulse/runtime/pulse/pid"  # a dead daemon's file stops a new one
  live_audio_start_server
  live_audio_play_tone
}

# Whether the output sink carries sound within the seconds given: the program's stream plays.
live_audio_sound_within() {  # seconds
  live_audio_watch_output sound "$1"
}

# Whether the output sink stays silent for half a second on end within the seconds given: the
# program's stream stopped (a playing one leaves no such gap but on a loaded machine, so this
# only tells that a stop may have come, never that none did).
live_audio_silent_within() {  # seconds
  live_audio_watch_output silence "$1"
}

live_audio_watch_output() {  # sound|silence seconds
  python3 - "$1" "$2" <<'PY'
import array, subprocess, sys, time
wanted, deadline = sys.argv[1], time.monotonic() + float(sys.argv[2])
recorder = subprocess.Popen(["pacat", "--record", "-d", "halcyra_out.monitor", "--format=float32le",
                             "--rate=48000", "--channels=2", "--latency-msec=50"], stdout=subprocess.PIPE)
silent_chunks = 0
try:
    while time.monotonic() < deadline:
        chunk = recorder.stdout.read(4800 * 8)  # 0.1 s
        if not chunk:
            break
        samples = array.array('f', chunk[: len(chunk) // 4 * 4])
        sounding = any(abs(x) > 0.01 for x in samples)
        if wanted == "sound" and sounding:
            sys.exit(0)
        silent_chunks = 0 if sounding else silent_chunks + 1
        if wanted == "silence" and silent_chunks >= 5:
            sys.exit(0)
finally:
    recorder.kill()
sys.exit(1)
PY
}

# live_audio_run.exe with the settings in $work/settings/, its output in $work/run.log. A run the
# device let down (the runner's exit code 3: the stream did not start, its callbacks did not carry
# it, or the device stopped answering at the close) is tried again, as a loaded machine can starve
# Wine's DirectSound and the sound server; a pass after that says so. So is one that said so and
# then died of a signal in Wine's teardown, which a thread left on a stalled sound server can
# bring about. Any other failure ends the test, and so does a device that lets all three runs down.
live_audio_run_host() {  # run_exe seconds [bypass]
  local run_exe="$1" seconds="$2" attempt status; shift 2
  for attempt in 1 2 3; do
    status=0
    timeout 120 "$root/scripts/wine-run.sh" "$run_exe" "$(windows_path "$work/settings/")" "$seconds" "$@" \
      >"$work/run.log" 2>"$work/run.err" || status=$?
    cat "$work/run.log"
    if [ "$status" -gt 128 ] && grep -q "^the device let the run down:" "$work/run.err"; then
      status=3
    fi
    [ "$status" -eq 3 ] || break
    cat "$work/run.err"
    echo "the audio device let the run down (attempt $attempt of 3)"
  done
  if [ "$status" -eq 124 ] && grep -q "^closing the stream" "$work/run.log"; then
    echo "closing the stream did not return"
  fi
  if [ "$status" -ne 0 ]; then cat "$work/run.err"; echo "host run failed ($status)"; exit 1; fi
  [ "$attempt" -eq 1 ] || echo "RETRIED: the device carried the run on attempt $attempt"
}

# Fails unless the runner opened the stream on the saved devices with the channels given
# (counted from 1, as "2..2").
live_audio_check_stream() {  # input_channels output_channels
  local opened
  opened="$(grep -F "stream opened: " "$work/run.log" || true)"
  [ -n "$opened" ] || { echo "no stream was opened"; exit 1; }
  case "$opened" in
    *"in \"$input_device\" channels $1, out \"$output_device\" channels $2, 48000 Hz, $buffer_frames frames"*) ;;
    *) echo "the stream was not opened on the saved devices and channels (in \"$input_device\" channels $1," \
         "out \"$output_device\" channels $2): $opened"; exit 1 ;;
  esac
}
