#!/bin/sh
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# `make fuzz`: builds the libFuzzer targets with clang and the sanitizers in build-fuzz, makes
# their seeds, and runs the targets side by side for FUZZ_SECONDS each (default 120), each with
# FUZZ_JOBS processes (default 1). Corpora grow in build-fuzz/corpus between runs; inputs that
# found a fault land in build-fuzz/findings. Exits 1 when any target found one.
set -eu
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-120}
jobs=${FUZZ_JOBS:-1}
targets=${FUZZ_TARGETS:-"icnsReader pictureReader pngWriter"}

cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S . -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMORA_BUILD_FUZZERS=ON -DPELMORA_BUILD_APP=OFF -DPELMORA_BUILD_TESTS=OFF >/dev/null
fuzzTargets=""
for target in $targets; do fuzzTargets="$fuzzTargets fuzz_$target"; done
# shellcheck disable=SC2086 # one word per target
cmake --build "$build" -j "${JOBS:-8}" --target $fuzzTargets >/dev/null
rm -rf "$build/seeds"
fuzz/make-seeds.sh "$build/seeds" >/dev/null
# Scratch files of the picture fuzzer, on tmpfs where there is one; gone when the run ends.
scratch=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/pelmora-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export PELMORA_FUZZ_SCRATCH="$scratch"

run() {
    target=$1
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    # Fork mode keeps going past a slow input and shares one corpus between the processes.
    "$build/fuzz/fuzz_$target" -fork="$jobs" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
        -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "$build/seeds/$target" \
        >"$build/fuzz-$target.log" 2>&1
}

pids=""
for target in $targets; do
    run "$target" &
    pids="$pids $!:$target"
done
status=0
for entry in $pids; do
    pid=${entry%%:*}
    target=${entry#*:}
    if wait "$pid"; then outcome=clean; else outcome="FAULT (see $build/fuzz-$target.log)"; status=1; fi
    runs=$(grep -Eo '^#[0-9]+' "$build/fuzz-$target.log" | tail -n 1 | tr -d '#')
    echo "fuzz_$target: ${runs:-0} runs in ${seconds} s, $outcome"
done
exit $status
