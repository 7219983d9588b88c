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
    rm -rf "$settings"  # a test may have put a folder in its place
    if [ -f "$settings_backup" ]; then cp "$settings_backup" "$settings"; fi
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

# For what a loaded machine may take long to do, not for a promise of the program's.
start_limit_s=60

# Starts the program in the background (program_pid; started_ms when it was started) and waits
# up to a minute for its main window.
start_program() {  # output file, then the program's arguments
  local out="$1"; shift
  started_ms="$(date +%s%3N)"
  "$wine_run" "$exe" "$@" >"$out" 2>&1 &
  program_pid=$!
  program_pids+=("$program_pid")
  "$wine_run" "$probe" wait-window "$start_limit_s" || { cat "$out"; fail "no main window"; }
}

# The program's own settings file: settings names it; it is saved now and put back at exit.
program_use_own_settings() {
  local local_appdata
  local_appdata="$("$wine_run" cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | head -1)"
  settings="$(unix_path "$local_appdata")/Halcyra/settings.ini"
  settings_backup="$work/settings.backup"
  if [ -f "$settings" ]; then cp "$settings" "$settings_backup"; fi
}

