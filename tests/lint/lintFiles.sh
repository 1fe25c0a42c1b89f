#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# lintFiles.sh SOURCE_DIR BUILD_DIR OUT: writes OUT, the build's compile_commands.json cut down
# to our own code (engine/, cli/, app/; not tests or generated files), one entry per source file.
set -euo pipefail
source=${1:?usage: lintFiles.sh SOURCE_DIR BUILD_DIR OUT}
build=${2:?usage: lintFiles.sh SOURCE_DIR BUILD_DIR OUT}
out=${3:?usage: lintFiles.sh SOURCE_DIR BUILD_DIR OUT}
python3 - "$source" "$build/compile_commands.json" "$out" <<'PY'
import json, os, sys
root = os.path.realpath(sys.argv[1])
entries, seen = [], set()
for entry in json.load(open(sys.argv[2])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    relative = os.path.relpath(path, root)
    if relative.split(os.sep)[0] not in ("engine", "cli", "app") or path in seen:
        continue
    seen.add(path)
    entries.append(entry)
json.dump(entries, open(sys.argv[3], "w"), indent=1)
PY
