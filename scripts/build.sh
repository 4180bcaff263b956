#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [default|asan|tsan] [--apps]
# Prints the build folder on its last line.
#
# --apps builds only the three executables (kiln-client, kiln-pack,
# kiln-devserver) and the libraries they link, for the demo. A build folder
# made by it has the test and benchmark targets switched off, so their
# packages are not looked for; a folder configured before keeps its settings.
# Without --apps everything is built, tests included (test.sh, CI).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=default
apps=0
for arg in "$@"; do
  case "$arg" in
    default|asan|tsan) mode="$arg" ;;
    --apps) apps=1 ;;
    *) echo "build.sh: unknown argument '$arg' (default, asan, tsan, --apps)" >&2; exit 2 ;;
  esac
done
case "$mode" in
  default) dir=build;      sanitize="";        type=RelWithDebInfo ;;
  asan)    dir=build-asan; sanitize="address"; type=Debug ;;
  tsan)    dir=build-tsan; sanitize="thread";  type=Debug ;;
esac
options=(-DCMAKE_BUILD_TYPE="$type" -DKILN_SANITIZE="$sanitize")
targets=()
if [ "$apps" = 1 ]; then
  [ -f "$dir/CMakeCache.txt" ] || options+=(-DKILN_BUILD_TESTS=OFF -DKILN_BUILD_BENCH=OFF)
  targets=(--target kiln-client kiln-pack kiln-devserver)
else
  bench=ON
  [ "$mode" = default ] || bench=OFF
  options+=(-DKILN_BUILD_TESTS=ON -DKILN_BUILD_BENCH="$bench")
  # The TSan run takes only the Threaded suites: build just the layer test
  # executables that hold one (and what they link).
  if [ "$mode" = tsan ]; then
    for layer in $(sed -n 's/^kiln_layer_tests(\([a-z/]*\) .*/\1/p' tests/CMakeLists.txt); do
      if grep -rqs --include='*.cpp' 'Threaded' "tests/$layer"; then
        targets+=("${layer//\//_}_tests")
      fi
    done
    [ ${#targets[@]} -gt 0 ] && targets=(--target "${targets[@]}")
  fi
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" >&2
cmake --build "$dir" -j "$(./scripts/build-jobs.sh)" "${targets[@]}" >&2
echo "$dir"
