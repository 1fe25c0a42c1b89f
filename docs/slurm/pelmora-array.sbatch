#!/bin/bash
# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# One Slurm job array that watermarks one shared folder on many nodes: array task K of N runs
# `pelmora-cli --shard K/N`, and the N tasks together write exactly the files one run writes.
# BASE, WATERMARK and OUTPUT must be on a file system every node sees at the same path (NFS,
# Lustre, CephFS, an object-store mount); OUTPUT must exist. Submit with the array 0..N-1:
#
#   PELMORA_BASE=/shared/photos PELMORA_WATERMARK=/shared/logo.png PELMORA_OUTPUT=/shared/marked \
#     sbatch --array=0-15 docs/slurm/pelmora-array.sbatch
#
# Optional: PELMORA_OPTIONS (more options for every task, e.g. "--format jpeg --skip-done"),
# PELMORA_REPORTS (a shared folder that gets each task's JSON report, shard-K.jsonl), PELMORA_CLI
# (the program, default pelmora-cli), PELMORA_SHARDS (N, when it is not the array's size). A task
# that fails can be run again alone, saying how many shards there are:
#
#   PELMORA_SHARDS=16 PELMORA_BASE=... sbatch --array=K docs/slurm/pelmora-array.sbatch
#
# with --skip-done it only makes what is missing. Each task uses the CPUs
# Slurm gives it (pelmora-cli follows its CPU affinity and cgroup quota).
#SBATCH --job-name=pelmora
#SBATCH --cpus-per-task=4
#SBATCH --output=pelmora-%A-%a.log
set -euo pipefail

: "${PELMORA_BASE:?set PELMORA_BASE to the shared folder of pictures}"
: "${PELMORA_WATERMARK:?set PELMORA_WATERMARK to the watermark file}"
: "${PELMORA_OUTPUT:?set PELMORA_OUTPUT to the existing shared output folder}"
: "${SLURM_ARRAY_TASK_ID:?submit as a job array: sbatch --array=0-N ...}"
shards=${PELMORA_SHARDS:-}
if [ -z "$shards" ]; then
  # The array is the whole set of shards only when it runs from 0 to N-1.
  if [ "${SLURM_ARRAY_TASK_MIN:-0}" != 0 ]; then
    echo "pelmora-array: the array must run from 0 to N-1 (--array=0-$((SLURM_ARRAY_TASK_COUNT - 1))), or set PELMORA_SHARDS=N" >&2
    exit 2
  fi
  shards=$SLURM_ARRAY_TASK_COUNT
fi

report=()
if [ -n "${PELMORA_REPORTS:-}" ]; then
  report=(--report "$PELMORA_REPORTS/shard-$SLURM_ARRAY_TASK_ID.jsonl")
fi
# PELMORA_OPTIONS is split into words on purpose (it holds options, not a path), never globbed.
set -f
# shellcheck disable=SC2086
exec "${PELMORA_CLI:-pelmora-cli}" --shard "$SLURM_ARRAY_TASK_ID/$shards" "${report[@]}" \
  ${PELMORA_OPTIONS:-} "$PELMORA_BASE" "$PELMORA_WATERMARK" "$PELMORA_OUTPUT"
