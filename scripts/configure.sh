#!/usr/bin/env bash
# Configures a build folder (the first argument; the other arguments go to cmake) with
# the one toolchain of every build of the project, the test command's and the run
# command's alike: clang, and Ninja, which keeps every core busy across targets. A folder
# that another generator or compiler configured loses its CMake cache, CMakeCache.txt and
# CMakeFiles/, which CMake needs removed to change either; nothing else in the folder is
# touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: configure.sh BUILD_FOLDER [CMAKE_OPTIONS...]}
shift

# The C++ compiler this call takes: clang++, or the one that a CMAKE_CXX_COMPILER option
# among the arguments names (the last one, as cmake takes it), found on PATH as cmake
# finds it.
wanted=clang++
previous=
for arg in "$@"; do
    [ "$previous" != -D ] || arg=-D$arg
    case $arg in
        -DCMAKE_CXX_COMPILER=* | -DCMAKE_CXX_COMPILER:*=*) wanted=${arg#*=} ;;
    esac
    previous=$arg
done
on_path() { if [[ $1 == */* ]]; then echo "$1"; else command -v "$1" || echo "$1"; fi; }
wanted=$(on_path "$wanted")

# The compiler a cache names is the one wanted when it is the same file under any of its
# names (clang++ a link to clang++-15, say) and called as the same language (clang and
# clang++ are one file).
is_cxx_name() { [[ ${1##*/} == *++* ]]; }
same_compiler() {
    local cached
    cached=$(on_path "$1")
    [ "$cached" = "$wanted" ] && return 0
    [ -e "$cached" ] && [ -e "$wanted" ] || return 1
    [ "$(readlink -f "$cached")" = "$(readlink -f "$wanted")" ] || return 1
    if is_cxx_name "$cached"; then is_cxx_name "$wanted"; else ! is_cxx_name "$wanted"; fi
}

cache="$dir/CMakeCache.txt"
if [ -f "$cache" ]; then
    cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
    if ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" || ! same_compiler "${cached%%$'\n'*}"; then
        rm -rf "$cache" "$dir/CMakeFiles"
    fi
fi
cmake -G Ninja -S "$here" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
