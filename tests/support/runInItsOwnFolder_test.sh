#!/bin/sh
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# runInItsOwnFolder_test.sh LAUNCHER: the launcher every test runs through fails a test that writes
# beside its own temporary folder (into a watched folder or its working directory), passes one
# that writes only below it, keeps a test's own exit status, and leaves nothing behind.
set -u
launcher=${1:?usage: runInItsOwnFolder_test.sh LAUNCHER}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/watched" "$scratch/work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS LABEL SCRIPT: runs the script through the launcher in the working folder.
expect() {
  wanted=$1 label=$2 script=$3
  (cd "$scratch/work" && "$launcher" "$scratch/watched" -- sh -c "$script" >"$scratch/out" 2>&1)
  got=$?
  [ "$got" = "$wanted" ] || fail "$label: exit $got, not $wanted: $(cat "$scratch/out")"
}

# Guarded, so that a launcher that lost TMPDIR or HOME makes nothing in /.
expect 0 "writes below its TMPDIR" '[ -n "${TMPDIR:-}" ] && [ -n "${HOME:-}" ] && mkdir "$TMPDIR/a" && touch "$TMPDIR/a/b" "$HOME/.c"'
expect 77 "a skip stays a skip" 'exit 77'
expect 3 "a failure stays itself" 'exit 3'
expect 1 "a file in a watched folder" "touch '$scratch/watched/left'"
grep -q "left" "$scratch/out" || fail "the message does not name what was left: $(cat "$scratch/out")"
expect 1 "a folder in the working directory" 'mkdir made-here'
expect 1 "the test failed and left a file" "touch '$scratch/watched/also'; exit 3"
rm -rf "$scratch/watched"/* "$scratch/work"/*
expect 0 "what was there before is no news" 'true'
expect 0 "its own folder is one of its own" '[ -d "$PELMORA_TEST_FOLDER" ] && case $TMPDIR in "$PELMORA_TEST_FOLDER"/*) ;; *) exit 5;; esac'
expect 0 "the folders are gone afterwards" "echo \"\$PELMORA_TEST_FOLDER\" >'$scratch/own'"
[ -e "$(cat "$scratch/own")" ] && fail "the test's own folder was left: $(cat "$scratch/own")"

[ "$failures" -eq 0 ] || exit 1
echo "the launcher catches what tests leave outside their own folders"
