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
cmake --build "$dir" -j "$(./scripts/build-jobs.sh)" >&2
echo "$dir"
