#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [default|asan|tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-default}"
case "$mode" in
  default) dir=build;      sanitize="";        type=RelWithDebInfo ;;
  asan)    dir=build-asan; sanitize="address"; type=Debug ;;
  tsan)    dir=build-tsan; sanitize="thread";  type=Debug ;;
  *) echo "build.sh: unknown mode '$mode' (default, asan, tsan)" >&2; exit 2 ;;
esac
bench=ON
[ "$mode" = default ] || bench=OFF
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKILN_SANITIZE="$sanitize" -DKILN_BUILD_BENCH="$bench" >&2
# One compile job per core, but no more than memory allows (the Boost.Beast
# translation units take about 2 GiB each under the sanitizers).
jobs=$(nproc)
mem_jobs=$(awk '/MemAvailable/ { print int($2 / (2 * 1024 * 1024)) }' /proc/meminfo)
[ "${mem_jobs:-0}" -ge 1 ] || mem_jobs=1
[ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
cmake --build "$dir" -j "$jobs" >&2
echo "$dir"
