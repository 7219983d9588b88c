#!/usr/bin/env bash
# The shipped program and module hold no test switch: no string of the switches' prefixes, today's
# "HALCYRA_TEST_" and the older "PLUGFW_TEST_", stands in any of the files named, as ASCII or as
# UTF-16 (the wide strings a Windows program hands to GetEnvironmentVariableW). Each one found is
# named with its offset; a file that cannot be read fails. The scan is first tried on a file that
# holds each prefix in each form, and on one that cannot be read, so that a search that cannot find
# a switch, or reads nothing, fails rather than passes.
set -euo pipefail
export LC_ALL=C
prefixes=(HALCYRA_TEST_ PLUGFW_TEST_)

# The prefix's letters each followed by a zero byte, as a PCRE.
wide_pattern() {  # text
  local text="$1" pattern="" i
  for ((i = 0; i < ${#text}; i++)); do pattern+="${text:i:1}"'\x00'; done
  printf '%s' "$pattern"
}

# Prints "form at offset:name" for each match of the pattern; fails only when the file cannot be
# searched.
matches_in() {  # pattern, form, file
  local found
  # Zero bytes are gone before the text reaches the shell; pipefail keeps grep's own status.
  found="$(grep -a -o -b -P "$1" "$3" | tr -d '\000')" || [ "$?" -eq 1 ] || return 1
  [ -z "$found" ] || sed "s/^/$2 at /" <<<"$found"
}

# Prints each switch in the file; fails only when the file cannot be searched.
switches_in() {
  local prefix
  for prefix in "${prefixes[@]}"; do
    matches_in "${prefix}[A-Za-z0-9_]*" ASCII "$1" || return 1
    matches_in "$(wide_pattern "$prefix")(?:[A-Za-z0-9_]\\x00)*" UTF-16 "$1" || return 1
  done
}

sample="$(mktemp "${TMPDIR:-/tmp}/halcyra-switch-sample.XXXXXX")"
trap 'rm -f "$sample"' EXIT
printf 'x\0PLUGFW_TEST_ONE\0x' >"$sample"
printf 'P\0L\0U\0G\0F\0W\0_\0T\0E\0S\0T\0_\0T\0W\0O\0\0\0' >>"$sample"
printf 'HALCYRA_TEST_THREE\0' >>"$sample"
printf 'H\0A\0L\0C\0Y\0R\0A\0_\0T\0E\0S\0T\0_\0F\0O\0U\0R\0\0\0' >>"$sample"
found="$(switches_in "$sample")"
expected=$'ASCII at 51:HALCYRA_TEST_THREE\nUTF-16 at 70:HALCYRA_TEST_FOUR\nASCII at 2:PLUGFW_TEST_ONE\nUTF-16 at 19:PLUGFW_TEST_TWO'
if [ "$found" != "$expected" ]; then
  echo "FAIL: the scan does not find the switches of a sample file; it found: ${found:-nothing}"
  exit 1
fi

# A file that cannot be read is no clean file.
if switches_in /proc/self/mem >/dev/null 2>&1; then
  echo "FAIL: the scan passes a file it cannot read"
  exit 1
fi

failures=0
for file in "$@"; do
  if [ ! -f "$file" ]; then
    echo "FAIL: $file is not there"
    failures=$((failures + 1))
    continue
  fi
  if ! found="$(switches_in "$file")"; then
    echo "FAIL: $file could not be searched"
    failures=$((failures + 1))
  elif [ -n "$found" ]; then
    echo "FAIL: $file holds test switches:"
    echo "$found"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "no test switch in: $*"
[ "$failures" -eq 0 ]
