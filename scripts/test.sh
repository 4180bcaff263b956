#!/usr/bin/env bash
# Sets up the machine, builds and runs the tests: test.sh [default|asan|tsan]
# asan runs every test under ASan+UBSan; tsan runs the threaded suites.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-default}"
./scripts/setup.sh
dir=$(./scripts/build.sh "$mode" | tail -n 1)
jobs=$(nproc)
case "$mode" in
  tsan) ctest --test-dir "$dir" --output-on-failure -j "$jobs" -R 'Threaded' ;;
  *)    ctest --test-dir "$dir" --output-on-failure -j "$jobs" ;;
esac
