#!/usr/bin/env bash
# Installs what the application reads from its per-user data folder, for the user of
# $HOME (or $XDG_DATA_HOME): the sample loudspeaker catalogue from the build folder
# given as the first argument, only when the catalogue folder holds no loudspeaker data
# files (a user's files are never touched), and the licence document and the help page,
# always (they are the program's own files).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: install-appdata.sh BUILD_FOLDER}

appdata="${XDG_DATA_HOME:-$HOME/.local/share}/Orvale Audio/Halvard"
catalogue="$appdata/Loudspeakers"
mkdir -p "$catalogue"
if [ -z "$(find "$catalogue" -iname '*.orv' -print -quit)" ]; then
    cp "$build"/catalogue/*.orv "$catalogue/"
    echo "Installed the sample loudspeaker catalogue into $catalogue"
fi

mkdir -p "$appdata/Help"
cp "$here/resources/EULA.pdf" "$appdata/EULA.pdf"
cp "$here"/resources/Help/* "$appdata/Help/"
