#!/usr/bin/env bash
# Builds Halvard and starts it on the project's own sample loudspeaker catalogue.
# Arguments go to the application (for example a project file to open).
# HALVARD_BUILD_DIR names an existing build folder to start instead of building.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

# Without a display the application cannot start: say so before anything is built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to show Halvard on; start it under a virtual one: xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/run.sh" >&2
    exit 1
fi

build=${HALVARD_BUILD_DIR:-build}
if [ -z "${HALVARD_BUILD_DIR:-}" ]; then
    bash scripts/setup-deps.sh >/dev/null
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHALVARD_BUILD_TESTS=OFF >/dev/null
    # The application and the sample catalogue it starts on; not the benchmarks.
    cmake --build build -j "$(nproc)" --target Halvard sample_catalogue
fi

# The sample catalogue, the licence document and the help page into the per-user
# application data folder.
bash scripts/install-appdata.sh "$build"

if [ ! -x "$build/src/Halvard" ]; then
    echo "No Halvard application in $build/src: build it first (or leave HALVARD_BUILD_DIR unset)." >&2
    exit 1
fi
exec "$build/src/Halvard" "$@"
