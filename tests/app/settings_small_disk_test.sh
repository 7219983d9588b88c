#!/usr/bin/env bash
# The settings file's tests that need a disk that fills up: app_settings_file_test's
# SettingsOnASmallDisk cases on a 12 KiB tmpfs mounted for the run. Mounting needs the
# privilege to do so; without it the test is skipped (exit 77), never passed by default.
#   settings_small_disk_test.sh TEST_EXE
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
test_exe="$1"
disk="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-small-disk.XXXXXX")"
if ! refused="$(mount -t tmpfs -o size=12k,mode=0777 tmpfs "$disk" 2>&1)"; then
  rmdir "$disk"
  echo "SKIP: mounting a 12 KiB file system needs privileges this run does not have (${refused%%$'\n'*})"
  exit 77
fi
cleanup() {
  umount "$disk" || true
  rmdir "$disk" || true
}
trap cleanup EXIT
mkdir "$disk/Halcyra"
# Wine sees the machine's root as drive Z:.
folder="Z:${disk//\//\\}\\Halcyra\\"
status=0
output="$(HALCYRA_SMALL_DISK_FOLDER="$folder" "$root/scripts/wine-run.sh" "$test_exe" \
  --gtest_filter='SettingsOnASmallDisk.*' 2>&1)" || status=$?
echo "$output"
[ "$status" -eq 0 ] || exit 1
# A run whose cases skipped themselves has not tested the small disk.
if grep -q "SKIPPED" <<<"$output" || ! grep -q "PASSED.*2 tests" <<<"$output"; then
  echo "FAIL: the small-disk cases did not run"
  exit 1
fi
