#!/usr/bin/env bash
# Says once, plainly, when build/ or anything directly in it cannot be written by this user (a
# tree built by root, run by a normal user), and fails: the scripts that write there stop on it.
#   build-writable.sh SCRIPT   SCRIPT: the script's name, which the message starts with
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
if [ ! -e "$build" ]; then
  mkdir "$build" 2>/dev/null && exit 0
  blocked="$root"
elif [ ! -w "$build" ]; then
  blocked="$build"
else
  blocked="$(find "$build" -mindepth 1 -maxdepth 1 ! -writable -print -quit)"
  [ -n "$blocked" ] || exit 0
fi
user="$(id -un)"
owner="$(stat -c %U "$blocked")"
echo "$1: $blocked belongs to $owner and $user cannot write to it." \
  "Run $1 as $owner, or give build/ to $user (sudo chown -R $user $build)." >&2
exit 1
