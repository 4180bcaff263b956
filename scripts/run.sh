#!/usr/bin/env bash
# Sets up the machine, builds and runs the client on the embedded content.
# Extra arguments go to kiln-client (see kiln-client --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
dir=$(./scripts/build.sh default | tail -n 1)
exec "$dir/app/kiln-client" "$@"
