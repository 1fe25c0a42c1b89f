#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# clangTidy.sh SOURCE_DIR BUILD_DIR: clang-tidy with the project's .clang-tidy over engine/, cli/
# and app/, using the build's compile_commands.json. A file found clean is not checked again until
# it, any of our headers, the settings or the compile commands change. Exit 77 (skipped) without
# clang-tidy.
set -euo pipefail
source=$(cd "${1:?usage: clangTidy.sh SOURCE_DIR BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: clangTidy.sh SOURCE_DIR BUILD_DIR}" && pwd)
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "clang-tidy is not installed (scripts/install-deps.sh installs it): skipped"
  exit 77
fi

state="$build/lint/clang-tidy"
mkdir -p "$state"
"$source/tests/lint/lintFiles.sh" "$source" "$build" "$state/compile_commands.json.new"
if ! cmp -s "$state/compile_commands.json.new" "$state/compile_commands.json"; then
  mv "$state/compile_commands.json.new" "$state/compile_commands.json"
  rm -f "$state"/*.clean
fi
rm -f "$state/compile_commands.json.new"

# The newest of what every file depends on besides itself. Sorted whole, not cut short by head:
# a writer cut short dies of SIGPIPE, which pipefail would take for a failure.
newest=$(find "$source/.clang-tidy" "$source/engine" "$source/cli" "$source/app" \( -name '*.hpp' -o -name .clang-tidy \) \
  -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)

stale=()
while IFS= read -r file; do
  stamp="$state/$(echo "${file#"$source"/}" | tr / _).clean"
  if [ ! -e "$stamp" ] || [ "$file" -nt "$stamp" ] || [ "$newest" -nt "$stamp" ]; then stale+=("$file"); fi
done < <(python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1]))]' "$state/compile_commands.json")
[ ${#stale[@]} -eq 0 ] && { echo "clang-tidy: every file already clean"; exit 0; }

echo "clang-tidy: checking ${#stale[@]} files"
check() {  # check FILE: runs clang-tidy; on success marks the file clean
  local out
  if out=$("$tidy" -p "$state" --quiet "$1" 2>&1); then
    touch "$state/$(echo "${1#"$source"/}" | tr / _).clean"
  else
    printf '%s\n' "$out" | grep -v '^[0-9]* warnings\? generated\.$' >&2
    return 1
  fi
}
export -f check
export tidy source state
printf '%s\0' "${stale[@]}" | xargs -0 -P "$(nproc)" -n 1 bash -c 'check "$0"'
