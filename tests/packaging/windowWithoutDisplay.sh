#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# The window without a display: it explains in one line, names the command line and exits 1
# (no Qt abort), both with no display set and with one where nobody answers; `make run`'s script
# shows the same explanation and ends without an error, so make prints no error line under it.
# Usage: windowWithoutDisplay.sh BUILD_DIR/pelmora SOURCE_DIR
set -uo pipefail
window=${1:?usage: windowWithoutDisplay.sh WINDOW SOURCE_DIR}
source_dir=${2:?usage: windowWithoutDisplay.sh WINDOW SOURCE_DIR}
cli="$(dirname "$window")/pelmora-cli"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0

# expect NAME WANTED_STATUS WANTED_FIRST_LINE COMMAND...: runs COMMAND under a time limit.
expect() {
  local name=$1 wanted_status=$2 wanted_line=$3 status
  shift 3
  timeout 20 "$@" >"$out" 2>&1
  status=$?
  if [ "$status" -ne "$wanted_status" ] || [ "$(head -1 "$out")" != "$wanted_line" ] ||
    ! grep -qF "$cli BASE WATERMARK OUTPUT" "$out"; then
    echo "FAIL: $name: exit $status (wanted $wanted_status), said:"
    cat "$out"
    failures=$((failures + 1))
  fi
}

no_display="pelmora: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)."
bare=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
expect "no display set" 1 "$no_display" "${bare[@]}" "$window"
expect "empty display" 1 "$no_display" "${bare[@]}" DISPLAY= "$window"
expect "nobody at the display" 1 "pelmora: cannot open the window: no display answers at DISPLAY=:4711." \
  "${bare[@]}" DISPLAY=:4711 "$window"
expect "make run's script" 0 "$no_display" "${bare[@]}" "$source_dir/scripts/run-window.sh" "$window"

[ "$failures" -eq 0 ]
