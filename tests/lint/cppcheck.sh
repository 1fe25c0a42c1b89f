#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# cppcheck.sh SOURCE_DIR BUILD_DIR: cppcheck over engine/, cli/ and app/ with the build's compile
# commands; its build folder keeps results, so unchanged files are not analysed again. Exit 77
# (skipped) without cppcheck.
set -euo pipefail
source=$(cd "${1:?usage: cppcheck.sh SOURCE_DIR BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: cppcheck.sh SOURCE_DIR BUILD_DIR}" && pwd)
if ! command -v cppcheck >/dev/null; then
  echo "cppcheck is not installed (scripts/install-deps.sh installs it): skipped"
  exit 77
fi
state="$build/lint/cppcheck"
mkdir -p "$state/results"
"$source/tests/lint/lintFiles.sh" "$source" "$build" "$state/compile_commands.json"
# missingIncludeSystem: system headers are libraries' business, not ours to analyse.
cppcheck --project="$state/compile_commands.json" --cppcheck-build-dir="$state/results" \
  --enable=warning,performance,portability --inline-suppr --suppress=missingIncludeSystem \
  --error-exitcode=1 --quiet -j "$(nproc)"
