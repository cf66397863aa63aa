#!/usr/bin/env bash
# Configures a build folder (the first argument; the other arguments go to cmake) with
# the one toolchain of every build of the project, the test command's and the run
# command's alike: clang, and Ninja, which keeps every core busy across targets. A folder
# that another generator or compiler configured is laid afresh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: configure.sh BUILD_FOLDER [CMAKE_OPTIONS...]}
shift
cache="$dir/CMakeCache.txt"
if [ -f "$cache" ] && ! { grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" &&
                          grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$cache"; }; then
    rm -rf "$dir"
fi
cmake -G Ninja -S "$here" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
