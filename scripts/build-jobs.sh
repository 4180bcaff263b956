#!/usr/bin/env bash
# Prints how many compile jobs a build may run: one per core, but no more
# than memory allows (the Boost.Beast translation units, and any unit under
# the sanitizers, take about 2 GiB each).
set -euo pipefail
jobs=$(nproc)
mem_jobs=$(awk '/MemAvailable/ { print int($2 / (2 * 1024 * 1024)) }' /proc/meminfo)
[ "${mem_jobs:-0}" -ge 1 ] || mem_jobs=1
[ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
echo "$jobs"
