#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Opens Pelmora's window. Without a display the window itself says so and names the command line
# to use instead; that is the whole answer to `make run` there, so this ends without an error and
# make adds no error line of its own under the explanation. Usage: scripts/run-window.sh [BUILD/pelmora]
set -euo pipefail

window=${1:-build/pelmora}

if [ ! -x "$window" ]; then
  echo "pelmora: $window is not built yet; run 'make build' first." >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  "$window" || true
  exit 0
fi

exec "$window"
