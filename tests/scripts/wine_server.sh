#!/usr/bin/env bash
# Keeps one wineserver up for the tests' shared Wine prefix (build/wineprefix, or the one
# HALCYRA_WINEPREFIX names) from before the first Windows test to after the last: ctest's fixture
# setup and cleanup.
#   wine_server.sh start   makes the prefix when it is new, ends a server left from an earlier run
#                          (its desktop may be on a display gone since), starts one that stays
#   wine_server.sh end     ends it, with anything of the prefix still running
# Debian's wineserver ends the moment its last program does (-p0), so without this the server ends
# and starts again between two tests, and a program that starts just then can meet the ending
# server; every new server also runs the prefix's start-up programs again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export WINEPREFIX="${HALCYRA_WINEPREFIX:-$root/build/wineprefix}"
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server="$(command -v wineserver)"
log="$WINEPREFIX.server.log"

case "${1:-}" in
  start)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    # Makes the prefix on first use; the server its set-up started ends by itself.
    "$root/scripts/wine-run.sh" --version
    "$server" -w
    # Its output goes to a file: ctest waits until every holder of the test's output has closed it.
    "$server" -p </dev/null >"$log" 2>&1 || { cat "$log"; echo "wineserver did not start" >&2; exit 1; }
    # The first program starts the prefix's own (services, the desktop), which then run as long as
    # the server; started by a test, they would hold its output open, and ctest would wait for them.
    "$root/scripts/wine-run.sh" cmd /c exit </dev/null >>"$log" 2>&1 ||
      { cat "$log"; echo "no program could start in $WINEPREFIX" >&2; exit 1; }
    echo "wineserver of $WINEPREFIX runs until the tests end"
    ;;
  end)
    "$server" -k 2>/dev/null || true
    "$server" -w
    cat "$log" 2>/dev/null || true
    echo "wineserver of $WINEPREFIX ended"
    ;;
  *)
    echo "usage: $0 start|end" >&2
    exit 2
    ;;
esac
