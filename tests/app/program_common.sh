# Shared by the end-to-end tests of HALCYRA.exe (sourced after live_audio_common.sh): a work
# folder, the program started until its main window shows, and the program's own settings file in
# the Wine prefix, saved first and put back at exit. The caller sets root, exe, probe and wine_run.

prefix="${HALCYRA_WINEPREFIX:-$root/build/wineprefix}"
program_pids=()
settings_backup=""

program_begin() {  # name
  work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-$1.XXXXXX")"
  trap program_cleanup EXIT
}

program_cleanup() {
  live_audio_resume_server
  for pid in "${program_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  live_audio_cleanup
  if [ -n "$settings_backup" ]; then
    if [ -f "$settings_backup" ]; then cp "$settings_backup" "$settings"; else rm -f "$settings"; fi
  fi
  rm -rf "$work"
}

fail() { echo "FAIL: $*"; exit 1; }

# A Windows path of the prefix as a path of this machine.
unix_path() {
  local path="${1%$'\r'}"
  path="${path//\\//}"
  case "$path" in C:/*) printf '%s/drive_c/%s' "$prefix" "${path#C:/}" ;; Z:/*) printf '/%s' "${path#Z:/}" ;; esac
}

# Starts the program in the background (program_pid; started_ms when it was started) and waits
# up to a minute for its main window.
start_program() {  # output file, then the program's arguments
  local out="$1"; shift
  started_ms="$(date +%s%3N)"
  "$wine_run" "$exe" "$@" >"$out" 2>&1 &
  program_pid=$!
  program_pids+=("$program_pid")
  "$wine_run" "$probe" wait-window 60 || { cat "$out"; fail "no main window"; }
}

# The program's own settings file: settings names it; it is saved now and put back at exit.
program_use_own_settings() {
  local local_appdata
  local_appdata="$("$wine_run" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | head -1)"
  settings="$(unix_path "$local_appdata")/Halcyra/settings.ini"
  settings_backup="$work/settings.backup"
  if [ -f "$settings" ]; then cp "$settings" "$settings_backup"; fi
}

# What the program promises when its audio device stops answering: a device call answers or is
# let go within 3 s, and the fade-out before a stream's stop waits at most 1 s. Wine adds up to
# 2 s to hide a window when no window manager runs. A press therefore answers within press_limit_ms,
# and the program ends within close_limit_ms of WM_CLOSE.
device_limit_ms=3000
fade_limit_ms=1000
wine_hide_ms=2000
press_limit_ms=$((fade_limit_ms + device_limit_ms + wine_hide_ms))
close_limit_ms=$press_limit_ms
# A UI thread that waits on the device answers after the device's limit at the earliest. One that
# does not answers a message within milliseconds, even on a loaded machine, and ends a dialog
# within Wine's 2 s.
frozen_ms=2500
# For what a loaded machine may take long to do, not for a promise of the program's.
start_limit_s=60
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
close_program_within_limit() {
  "$wine_run" "$probe" close "$close_limit_ms" || fail "WM_CLOSE did not end the program in time with code 0"
  { wait "$program_pid" || true; } 2>/dev/null
}

# Fails unless the program's settings file holds the line given.
settings_hold() {  # line
  grep -qxF "$1" <<<"$(iconv -f UTF-16 -t UTF-8 "$settings" | tr -d '\r')" || fail "the settings lack $1"
}
