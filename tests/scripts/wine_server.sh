#!/usr/bin/env bash
# Keeps one wineserver up for the tests' shared Wine prefix (the one HALCYRA_WINEPREFIX names, as
# ctest gives it: build/win64/wineprefix, never run.sh's) from before the first Windows test to
# after the last: ctest's fixture setup and cleanup.
#   wine_server.sh start   makes the prefix when it is new, ends a server left from an earlier run
#                          (its desktop may be on a display gone since), starts one that stays
#                          until the end, or until the process that ran start (ctest) has ended
#   wine_server.sh end     ends it, with anything of the prefix still running
# Debian's wineserver ends the moment its last program does (-p0), so without this the server ends
# and starts again between two tests, and a program that starts just then can meet the ending
# server; every new server also runs the prefix's start-up programs again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
: "${HALCYRA_WINEPREFIX:?the prefix of the tests, as ctest gives it}"
export WINEPREFIX="$HALCYRA_WINEPREFIX"
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server="$(command -v wineserver)"
log="$WINEPREFIX.server.log"
watch="$WINEPREFIX.server-watch.pid"

# A process's start time: with its id, it names the process for good.
started_at() {  # pid
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  # shellcheck disable=SC2086 # the fields after the command's name
  set -- $stat
  echo "${20}"
}

end_watch() {
  local pid started
  read -r pid started 2>/dev/null <"$watch" || return 0
  # Only while that process is still the watcher: the file outlives one that was killed.
  if [ -n "$started" ] && [ "$(started_at "$pid")" = "$started" ]; then
    kill -- "-$pid" 2>/dev/null || true  # it leads a session of its own, with its sleep
  fi
  rm -f "$watch"
}

case "${1:-}" in
  start)
    end_watch
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    # Makes the prefix on first use; the server its set-up started ends by itself.
    "$root/scripts/wine-run.sh" --version
    "$server" -w
    # Its output goes to a file: ctest waits until every holder of the test's output has closed it.
    "$server" -p </dev/null >"$log" 2>&1 || { cat "$log"; echo "wineserver did not start" >&2; exit 1; }
    # ctest runs no fixture cleanup when it is interrupted (Ctrl-C), and the server with the prefix's
    # services would run on for good: a watcher, in a session of its own so that the same Ctrl-C
    # does not end it, ends them once the ctest that started them has gone.
    owner_started="$(started_at "$PPID")" || owner_started=gone
    export -f started_at
    setsid bash -c 'echo "$$ $(started_at $$)" >"$4"
      while started="$(started_at "$1")" && [ "$started" = "$2" ]; do sleep 1; done
      "$3" -k' wine-server-watch "$PPID" "$owner_started" "$server" "$watch" </dev/null >/dev/null 2>&1 &
    for _ in $(seq 100); do [ -s "$watch" ] && break; sleep 0.05; done
    # The first program starts the prefix's own (services, the desktop), which then run as long as
    # the server; started by a test, they would hold its output open, and ctest would wait for them.
    "$root/scripts/wine-run.sh" cmd /c exit </dev/null >>"$log" 2>&1 ||
      { cat "$log"; echo "no program could start in $WINEPREFIX" >&2; exit 1; }
    echo "wineserver of $WINEPREFIX runs until the tests end"
    ;;
  end)
    end_watch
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
