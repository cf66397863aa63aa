#!/usr/bin/env bash
# Builds Halvard and starts it on the project's own sample loudspeaker catalogue.
# Arguments go to the application (for example a project file to open).
# HALVARD_BUILD_DIR names an existing build folder to start instead of building.
# The first build takes about ten minutes; later ones build only what changed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

virtual="start it under a virtual one: xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/run.sh"

# Halvard draws through X11 (Qt's xcb platform; on a Wayland desktop through its X server,
# Xwayland, which the desktop names in DISPLAY), or through Wayland when QT_QPA_PLATFORM
# asks for it. Without a display the application cannot start: say so before anything is
# built.
platform=${QT_QPA_PLATFORM:-xcb}
case $platform in
    wayland*) [ -n "${WAYLAND_DISPLAY:-}" ] || { echo "No Wayland display to show Halvard on (WAYLAND_DISPLAY is not set)." >&2; exit 1; } ;;
    xcb*) [ -n "${DISPLAY:-}" ] || { echo "No display to show Halvard on (DISPLAY is not set); $virtual" >&2; exit 1; } ;;
esac

# The display must also answer, not just be named: a DISPLAY that leads nowhere would
# otherwise fail only when the application starts, after the set-up and the build. The
# check comes before the set-up; the one package it needs, when missing, is installed
# alone first.
case $platform in
    wayland*)
        socket=$WAYLAND_DISPLAY
        [[ $socket == /* ]] || socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket"
        if [ ! -S "$socket" ]; then
            echo "The Wayland display $WAYLAND_DISPLAY does not answer (no socket $socket)." >&2
            exit 1
        fi
        ;;
    xcb*)
        if ! command -v xdpyinfo >/dev/null && [ -z "${HALVARD_BUILD_DIR:-}" ]; then
            bash scripts/setup-deps.sh x11-utils >/dev/null
        fi
        if ! command -v xdpyinfo >/dev/null; then
            echo "xdpyinfo (Debian package x11-utils) is missing: run bash scripts/setup-deps.sh" >&2
            exit 1
        fi
        if ! timeout 20 xdpyinfo >/dev/null 2>&1; then
            echo "The display $DISPLAY does not answer; $virtual" >&2
            exit 1
        fi
        ;;
esac

build=${HALVARD_BUILD_DIR:-build}
if [ -z "${HALVARD_BUILD_DIR:-}" ]; then
    bash scripts/setup-deps.sh >/dev/null
    # Built with the test command's toolchain (clang and Ninja); the application and the
    # sample catalogue it starts on, not the benchmarks.
    bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=Release -DHALVARD_BUILD_TESTS=OFF >/dev/null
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
