#!/bin/sh
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# runInItsOwnFolder.sh [FOLDER...] -- COMMAND [ARGUMENT...]
# Runs one test with TMPDIR and HOME in a fresh folder of its own (removed afterwards), and fails
# it when it left something anywhere else: a new entry at the top of /, of each FOLDER (the source
# and build folders) or of its working directory. Its exit status is the test's otherwise, so
# skips (77) stay skips. Only new names count, and the shared /tmp is not looked at, so other
# programs on the machine writing there change nothing.
set -u
watched="/
."
while [ $# -gt 0 ] && [ "$1" != "--" ]; do watched="$watched
$1"; shift; done
[ $# -gt 1 ] || { echo "usage: $0 [FOLDER...] -- COMMAND [ARGUMENT...]" >&2; exit 2; }
shift

own=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-run-XXXXXX") || exit 1
# Readable by all, so that a test may run a child as another user in its temporary folder.
chmod 755 "$own"
mkdir "$own/tmp" "$own/home"

# One line per entry: the folder, a tab, the name (names with a line break count as two).
tops() {
  printf '%s\n' "$watched" | while IFS= read -r folder; do
    ls -A1 "$folder" 2>/dev/null | awk -v folder="$folder" '{ print folder "\t" $0 }'
  done | LC_ALL=C sort
}
tops >"$own/before"

env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  TMPDIR="$own/tmp" HOME="$own/home" PELMORA_TEST_FOLDER="$own" "$@"
status=$?

tops >"$own/after"
left=$(LC_ALL=C comm -13 "$own/before" "$own/after")
chmod -R u+rwX "$own" 2>/dev/null
rm -rf "$own"
if [ -n "$left" ]; then
  echo "FAIL: the test left these outside its own temporary folder (folder, name):" >&2
  printf '%s\n' "$left" >&2
  exit 1
fi
exit "$status"
