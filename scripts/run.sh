#!/usr/bin/env bash
# Builds Halvard and starts it on the project's own sample loudspeaker catalogue.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup-deps.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHALVARD_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

# The catalogue folder of the application data location; the sample catalogue goes
# there only when it holds no loudspeaker data files, so a user's files are never touched.
catalogue="${XDG_DATA_HOME:-$HOME/.local/share}/Orvale Audio/Halvard/Loudspeakers"
mkdir -p "$catalogue"
if [ -z "$(find "$catalogue" -iname '*.orv' -print -quit)" ]; then
    cp build/catalogue/*.orv "$catalogue/"
    echo "Installed the sample loudspeaker catalogue into $catalogue"
fi

# The licence document and the help page are the program's own files: installed on
# every run, so the about box and the help command always find the current ones.
appdata="${XDG_DATA_HOME:-$HOME/.local/share}/Orvale Audio/Halvard"
mkdir -p "$appdata/Help"
cp resources/EULA.pdf "$appdata/EULA.pdf"
cp resources/Help/* "$appdata/Help/"

if [ ! -x build/src/Halvard ]; then
    echo "Everything that exists is built; the Halvard application itself is not built yet."
    exit 0
fi
exec build/src/Halvard "$@"
