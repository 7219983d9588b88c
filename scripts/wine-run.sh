#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix (made on first use, under a lock
# so parallel tests do not race to create it). Wine's errors reach the output, its warnings and
# notes do not. A set-up step that fails says so with Wine's messages, and the prefix is not used.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${HALCYRA_WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG=-all,err+all
export WINEARCH=win64
# No Mono or Gecko installers: nothing here needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"
server="$(dirname "$wine")/wineserver"
[ -x "$server" ] || server="$(command -v wineserver)"
mkdir -p "$(dirname "$WINEPREFIX")"
setup_log="$WINEPREFIX.setup.log"

# One step of the prefix's set-up, its output kept in the set-up log.
setup_step() {  # what it does, then the command
  local what="$1"
  shift
  echo "== $what" >>"$setup_log"
  if ! "$@" >>"$setup_log" 2>&1; then
    echo "wine-run.sh: $what failed in $WINEPREFIX; Wine said:" >&2
    cat "$setup_log" >&2
    exit 1
  fi
}

if [ ! -f "$WINEPREFIX/.halcyra-ready" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.halcyra-ready" ]; then
      : >"$setup_log"
      setup_step "making the prefix" "$wine" wineboot --init
      setup_step "waiting for the set-up's wineserver to end" "$server" -w
      touch "$WINEPREFIX/.halcyra-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# The deliverables are Windows 10 programs; Wine's own default is an older system, on which
# the editor would pace its frames by a timer instead of the display.
if [ ! -f "$WINEPREFIX/.halcyra-win10" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.halcyra-win10" ]; then
      setup_step "reporting Windows 10" "$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f
      touch "$WINEPREFIX/.halcyra-win10"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
