#!/usr/bin/env bash
# Sets up the machine, builds the three executables (not the tests and
# benchmarks: scripts/test.sh builds those) and runs the embedded demo: the
# client against the dev server on the sample game, with a real hot update on
# the first run (scripts/demo.sh). Extra arguments go to kiln-client (see
# kiln-client --help); --fresh forgets the content downloaded by earlier runs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
dir=$(./scripts/build.sh default --apps | tail -n 1)
exec ./scripts/demo.sh "$dir" "$@"
