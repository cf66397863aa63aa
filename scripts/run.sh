#!/usr/bin/env bash
# Builds Halvard and starts it on the project's own sample loudspeaker catalogue.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup-deps.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHALVARD_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/src/Halvard ]; then
    echo "Everything that exists is built; the Halvard application itself is not built yet."
    exit 0
fi
exec build/src/Halvard "$@"
