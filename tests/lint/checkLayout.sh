#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# The engine's stages include only downwards: batch/ may use reading/, pixels/, png/ and saving/;
# saving/ may use png/; pixels/ may use reading/; reading/ and png/ use only what engine/ itself
# shares. app/ and cli/ reach the engine through its door alone. Prints each include that breaks
# this and fails.
set -euo pipefail
root=${1:?usage: checkLayout.sh SOURCE_DIR}
cd "$root"

allowed() {  # allowed STAGE -> the folders a file of STAGE may include from
  case $1 in
    batch) echo "batch reading pixels png saving" ;;
    pixels) echo "pixels reading" ;;
    reading) echo "reading" ;;
    png) echo "png" ;;
    saving) echo "saving png" ;;
    door) echo "batch" ;;
    root) echo "" ;;
  esac
}

status=0
while IFS= read -r file; do
  rel=${file#engine/}
  case $rel in
    pelmora.cpp) stage=door ;;
    */*) stage=${rel%%/*} ;;
    *) stage=root ;;
  esac
  while IFS= read -r header; do
    folder=${header%%/*}
    [ "$folder" = "$header" ] && continue  # a root header: shared by every stage
    if ! grep -qw "$folder" <<<"$(allowed "$stage")"; then
      echo "$file includes $header: $stage/ may not use $folder/"
      status=1
    fi
  done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done < <(find engine -name '*.[ch]pp' | sort)

door_headers="pelmora.hpp batchObserver.hpp pelmoraError.hpp"
while IFS= read -r file; do
  while IFS= read -r header; do
    [ -e "engine/$header" ] || continue  # the program's own header, not the engine's
    if ! grep -qw "$header" <<<"$door_headers"; then
      echo "$file includes engine/$header: only the door ($door_headers) is for app/ and cli/"
      status=1
    fi
  done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done < <(find app cli -name '*.[ch]pp' | sort)
exit $status
