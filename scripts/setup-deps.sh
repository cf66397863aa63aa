#!/usr/bin/env bash
# Installs what building Halvard needs on Debian 12 (run as root; clang and its runtime
# libraries compile the test command's sanitizer and fuzz builds, Ninja runs them, lld
# links) and unpacks JUCE's core module into .deps/ of the checkout. Does nothing that is
# already done. With Debian package names as arguments it installs those of them that
# are missing and nothing else (the run command so installs its display check's package
# before the rest).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

JUCE_DEB_VERSION="7.0.5+ds-1"
packages=(build-essential cmake pkg-config
          qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev
          xvfb xauth libgl1-mesa-dri libgl-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev locales
          x11-utils x11-apps netpbm
          clang libclang-rt-dev lld ninja-build)

if [ $# -gt 0 ]; then
    packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
updated=0
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    updated=1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ $# -eq 0 ] || exit 0

juce_dir="$here/.deps/juce-$JUCE_DEB_VERSION"
if [ ! -f "$juce_dir/usr/share/juce/modules/juce_core/juce_core.cpp" ]; then
    [ $updated -eq 1 ] || apt-get update -qq
    tmp=$(mktemp -d)
    (cd "$tmp" && apt-get download "juce-modules-source-data=$JUCE_DEB_VERSION" >/dev/null 2>&1) \
        || { echo "Could not download juce-modules-source-data $JUCE_DEB_VERSION" >&2; exit 1; }
    rm -rf "$juce_dir"
    mkdir -p "$juce_dir"
    dpkg -x "$tmp"/juce-modules-source-data_*.deb "$juce_dir"
    rm -rf "$tmp"
fi
echo "$juce_dir/usr/share/juce/modules"
