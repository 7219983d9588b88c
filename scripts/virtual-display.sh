#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb through xvfb-run -a) and ends with the
# command's status. xvfb-run removes the temporary folder of its X authority file only when it
# ends by itself, not when a Ctrl-C ends it; the file is kept in a folder of this script's instead,
# which goes however the run ends.
#   virtual-display.sh "XVFB ARGUMENTS" COMMAND [ARGUMENT...]
set -euo pipefail
folder="$(mktemp -d "${TMPDIR:-/tmp}/virtual-display.XXXXXX")"
trap 'rm -rf "$folder"' EXIT
status=0
xvfb-run -a -f "$folder/Xauthority" -s "$1" "${@:2}" || status=$?
exit "$status"
