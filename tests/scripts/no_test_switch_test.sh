#!/usr/bin/env bash
# The shipped program and module hold no test switch: no "PLUGFW_TEST_" string stands in any of the
# files named, as ASCII or as UTF-16 (the wide strings a Windows program hands to
# GetEnvironmentVariableW). Each one found is named with its offset. The scan is first tried on a
# file that holds one in each form, so that a search that cannot find them fails rather than passes.
set -euo pipefail
export LC_ALL=C
ascii='PLUGFW_TEST_[A-Za-z0-9_]*'
wide='P\x00L\x00U\x00G\x00F\x00W\x00_\x00T\x00E\x00S\x00T\x00_\x00(?:[A-Za-z0-9_]\x00)*'

# Prints "offset: name" for each switch in the file; fails only when the file cannot be searched.
switches_in() {
  local status=0
  { grep -a -o -b -P "$ascii" "$1" || status=$?; } | sed 's/^/ASCII at /'
  [ "$status" -le 1 ] || return "$status"
  status=0
  { grep -a -o -b -P "$wide" "$1" || status=$?; } | tr -d '\000' | sed 's/^/UTF-16 at /'
  [ "$status" -le 1 ] || return "$status"
}

sample="$(mktemp "${TMPDIR:-/tmp}/halcyra-switch-sample.XXXXXX")"
trap 'rm -f "$sample"' EXIT
printf 'x\0PLUGFW_TEST_ONE\0x' >"$sample"
printf 'P\0L\0U\0G\0F\0W\0_\0T\0E\0S\0T\0_\0T\0W\0O\0\0\0' >>"$sample"
found="$(switches_in "$sample")"
if [ "$found" != $'ASCII at 2:PLUGFW_TEST_ONE\nUTF-16 at 19:PLUGFW_TEST_TWO' ]; then
  echo "FAIL: the scan does not find the switches of a sample file; it found: ${found:-nothing}"
  exit 1
fi

failures=0
for file in "$@"; do
  if [ ! -f "$file" ]; then
    echo "FAIL: $file is not there"
    failures=$((failures + 1))
    continue
  fi
  found="$(switches_in "$file")"
  if [ -n "$found" ]; then
    echo "FAIL: $file holds test switches:"
    echo "$found"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "no test switch in: $*"
[ "$failures" -eq 0 ]
