#!/usr/bin/env bash
# Builds the Windows deliverables and starts HALCYRA.exe under Wine: on the machine's display
# when there is one, otherwise on a virtual display (Xvfb). It first saves a screenshot of the
# main window into build/ and says where it is. Where no sound server answers, it starts the
# project's own PulseAudio with null sinks so that the program finds audio devices (not for
# --no-io, which opens none). On a virtual display the program runs for HALCYRA_RUN_SECONDS (5)
# and is then closed; on a real display it runs until it is quit, or closed by a Ctrl-C here (its
# Wine prefix ended when it has not closed 20 s later). Either way the script says how the program
# ended, as soon as it has, and ends with its exit status (130 for a clean close after a Ctrl-C).
# Nothing it started is left running: the sound server is stopped and the project's Wine prefix is
# shut down when the script ends, however it ends.
#   scripts/run.sh [HALCYRA.exe options, e.g. --no-io]
# HALCYRA_RUN_PREBUILT=1 skips installing and building (the test command has just built).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

display_answers() {
  [ -n "${DISPLAY:-}" ] || return 1
  python3 -c "import ctypes, sys; x = ctypes.cdll.LoadLibrary('libX11.so.6'); x.XOpenDisplay.restype = ctypes.c_void_p; sys.exit(0 if x.XOpenDisplay(None) else 1)" 2>/dev/null
}

# Ninja's "[done/total]" lines as one line rewritten on a terminal, elsewhere a line a tenth.
build_progress() {
  local terminal=""
  [ -t 1 ] && terminal=1
  awk -v terminal="$terminal" '
    match($0, /^\[[0-9]+\/[0-9]+\] /) {
      split(substr($0, 2, RLENGTH - 3), step, "/")
      if (terminal) printf "\r  %d of %d steps", step[1], step[2]
      else if (int(step[1] * 10 / step[2]) > tenths) {
        tenths = int(step[1] * 10 / step[2]); printf "  %d of %d steps\n", step[1], step[2]
      }
      fflush(); shown = 1
    }
    END { if (terminal && shown) printf "\n" }'
}

if [ -z "${HALCYRA_RUN_VIRTUAL_DISPLAY:-}" ]; then
  bash scripts/build-writable.sh scripts/run.sh
  if [ -z "${HALCYRA_RUN_PREBUILT:-}" ]; then
    bash scripts/deps.sh
    mkdir -p build
    cmake --preset win64 >build/win64.configure.log 2>&1 || { cat build/win64.configure.log; exit 1; }
    echo "Building HALCYRA.exe and HALCYRA.vst3 (build/win64.build.log)"
    # Only the deliverables and the probe this script uses, not the tests.
    cmake --build --preset win64 -j "$(nproc)" --target halcyra_program halcyra_vst3 app_program_probe 2>&1 |
      tee build/win64.build.log | build_progress || { tail -60 build/win64.build.log; exit 1; }
  fi
  if ! display_answers; then
    echo "No display: running on a virtual one."
    exec bash scripts/virtual-display.sh "-screen 0 1920x1200x24" \
      env HALCYRA_RUN_VIRTUAL_DISPLAY=1 bash "$0" "$@"
  fi
fi

app=build/win64/HALCYRA.exe
probe=build/win64/tests/app/app_program_probe.exe
screenshot=build/halcyra-screenshot.png
prefix="${HALCYRA_WINEPREFIX:-$root/build/wineprefix}"
export HALCYRA_WINEPREFIX="$prefix"
work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-run.XXXXXX")"
pulse_started=""

cleanup() {
  [ -n "$pulse_started" ] && scripts/pulse-null.sh stop "$work/pulse" || true
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

no_io=""
for option in "$@"; do [ "$option" != --no-io ] || no_io=--no-io; done
if [ -z "$no_io" ] && ! pactl info >/dev/null 2>&1; then
  eval "export $(scripts/pulse-null.sh start "$work/pulse")"
  pulse_started=1
  echo "No sound server answered: started one with null sinks (play into \"Halcyra-Input-Sink\")."
fi

# Without a MIDI sequencer on the machine, Wine says so at every start with audio, twice: no news
# to anyone.
quiet_midi() {
  if [ -e /dev/snd/seq ]; then
    cat
  else
    grep --line-buffered -v -e 'snd_seq_hw_open) open /dev/snd/seq failed' \
      -e 'MIDIMAP_drvOpen No software synthesizer midi port found' || true
  fi
}

say_how_it_ended() {  # its status, then what to add
  if [ "$1" -gt 128 ] && signal="$(kill -l "$1" 2>/dev/null)"; then
    echo "HALCYRA.exe was ended by the signal SIG$signal$2."
  else
    echo "HALCYRA.exe ended with exit code $1$2."
  fi
}

# On a virtual display the program is watched while its window is awaited and while it runs: it
# may end at any time.
first_to_end=""
until_either_ends() {  # two of this script's own processes; sets first_to_end
  while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null; do sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then first_to_end="$2"; else first_to_end="$1"; fi
}
stop() {  # a process this script started, no longer wanted
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

rm -f "$screenshot"
status=0
scripts/wine-run.sh "$app" ${no_io:+"$no_io"} --screenshot "Z:${root//\//\\}\\${screenshot//\//\\}" 2> >(quiet_midi >&2) ||
  status=$?
if [ "$status" -eq 0 ]; then
  echo "Screenshot of the main window: $root/$screenshot"
else
  echo "The screenshot could not be taken (exit code $status)."
fi

# After a Ctrl-C, how long the program may take to close before its Wine prefix is ended, and the
# program with it: a program that hangs would otherwise keep the terminal for good.
close_bound_seconds=20

# Until the process ends, however many signals come meanwhile; sets status to how it ended.
wait_for() {  # a process this script started
  while kill -0 "$1" 2>/dev/null; do wait "$1" 2>/dev/null || true; done
  status=0
  wait "$1" 2>/dev/null || status=$?
}

# As its File menu would close it. Where it has no window to close yet, by a signal instead; not
# once the probe saw it end, as the signal would then reach its wrapper and hide the exit code.
# Sets exit_code_seen to the exit code Windows gave the program, when the probe saw it end.
exit_code_seen=""
ask_to_close() {  # the program's process
  local said
  said="$(scripts/wine-run.sh "$probe" close "$((close_bound_seconds * 1000))" 2>/dev/null | tr -d '\r')" || true
  exit_code_seen="$(sed -n 's/^ended .* with exit code \([0-9]*\)$/\1/p' <<<"$said")"
  case "$said" in
    ended* | still*) ;;
    *) kill -TERM "$1" 2>/dev/null || true ;;
  esac
}

if [ -z "${HALCYRA_RUN_VIRTUAL_DISPLAY:-}" ]; then
  echo "Starting $app on $DISPLAY; quit it from its File menu, or press Ctrl-C here."
  scripts/wine-run.sh "$app" "$@" 2> >(quiet_midi >&2) &
  program=$!
  # A windowed program under Wine ignores the Ctrl-C that reaches it: it is closed as its File menu
  # would close it, and when it does not close in time, its Wine prefix is ended.
  interrupted=""
  trap 'interrupted=1' INT TERM
  while [ -z "$interrupted" ] && kill -0 "$program" 2>/dev/null; do wait "$program" 2>/dev/null || true; done
  if [ -n "$interrupted" ] && kill -0 "$program" 2>/dev/null; then
    sleep "$close_bound_seconds" &
    timer=$!
    ask_to_close "$program"
    until_either_ends "$program" "$timer"
    if [ "$first_to_end" = "$timer" ]; then
      echo "HALCYRA.exe did not close within $close_bound_seconds s of the Ctrl-C: ending its Wine prefix."
      WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    else
      stop "$timer"
    fi
  fi
  wait_for "$program"
  if [ -z "$interrupted" ]; then
    say_how_it_ended "$status" ""
  elif [ "$status" -eq 0 ]; then
    echo "HALCYRA.exe was closed, as asked with Ctrl-C."
    exit 130
  else
    say_how_it_ended "$status" " after the Ctrl-C"
    # Wine's own teardown can die after the program ended (a thread of its sound driver left on a
    # sound server that stopped answering): the program's own ending tells whose fault it was.
    if [ "$status" -gt 128 ] && [ -n "$exit_code_seen" ]; then
      echo "HALCYRA.exe itself had ended with exit code $exit_code_seen; the signal came in Wine's teardown after it."
    fi
  fi
  exit "$status"
fi
seconds="${HALCYRA_RUN_SECONDS:-5}"
scripts/wine-run.sh "$app" "$@" 2> >(quiet_midi >&2) &
program=$!
scripts/wine-run.sh "$probe" wait-window 60 >/dev/null &
waiter=$!
when=""
until_either_ends "$program" "$waiter"
if [ "$first_to_end" = "$program" ]; then
  stop "$waiter"
  when=" before its window showed"
elif wait "$waiter"; then
  echo "HALCYRA.exe runs on the virtual display; closing it after $seconds s."
  sleep "$seconds" &
  timer=$!
  until_either_ends "$program" "$timer"
  if [ "$first_to_end" = "$program" ]; then
    stop "$timer"
    when=" while it ran"
  else
    scripts/wine-run.sh "$probe" close 10000 || true
  fi
else
  echo "No window of HALCYRA.exe showed within 60 s."
  exit 1
fi
status=0
wait "$program" || status=$?
say_how_it_ended "$status" "$when"
exit "$status"
