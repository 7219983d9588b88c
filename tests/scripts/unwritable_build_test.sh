#!/usr/bin/env bash
# The scripts that write under build/ in a tree whose build/ (or a folder in it) this user cannot
# write to, as after a build by root: each says so once, plainly, naming the folder, and stops,
# with no shell errors. The test command still ends with its tally line.
# As root the scripts run as the user nobody; a normal user's own folders are made read-only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-unwritable-build-test.XXXXXX")"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A tree whose scripts are the project's own (linked, not copied).
chmod 755 "$work"
mkdir "$work/tree"
ln -s "$root/scripts" "$work/tree/scripts"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent)
  if ! "${as_user[@]}" test -r "$root/scripts/test.sh"; then
    echo "SKIP: the user nobody cannot read $root/scripts"
    exit 77
  fi
fi
unwritable() {  # a folder of the tree, made now
  mkdir -p "$work/tree/$1"
  [ "$(id -u)" -eq 0 ] || chmod a-w "$work/tree/$1"
}

check() {  # case, the folder named, the script and its arguments
  local name="$1" folder="$2" out status=0
  shift 2
  out="$(cd "$work/tree" && env -u DISPLAY HALCYRA_RUN_PREBUILT=1 timeout 120 "${as_user[@]}" bash "$@" 2>&1)" ||
    status=$?
  [ "$status" -ne 0 ] || fail "$name: ended with 0: $out"
  [ "$(grep -c "$work/tree/$folder belongs to .* cannot write to it" <<<"$out")" -eq 1 ] ||
    fail "$name: not said once that $folder cannot be written: $out"
  if grep -q -e "Permission denied" -e "line [0-9]*:" <<<"$out"; then fail "$name: shell errors: $out"; fi
  [ "$name" != test.sh ] || [ "$(tail -1 <<<"$out")" = "0 passed, 1 failed, 0 skipped" ] ||
    fail "test.sh: no tally at the end: $out"
}

unwritable build
check test.sh build scripts/test.sh
check run.sh build scripts/run.sh --no-io
check deps.sh build scripts/deps.sh
# build/ itself writable, one preset's folder not.
chmod -R u+w "$work/tree/build"
rm -rf "$work/tree/build"
mkdir "$work/tree/build"
[ "$(id -u)" -ne 0 ] || chown nobody "$work/tree/build"
unwritable build/win64
check "test.sh, build/win64" build/win64 scripts/test.sh

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "PASS"
