#!/usr/bin/env bash
# Runs test suites of one label of a build folder, each named by its whole name:
#   run-suites.sh BUILD_FOLDER LABEL SUITE...
# A named suite that the folder does not list under that label fails the run before any
# test starts, so that a renamed or removed suite cannot drop out of a selection unseen.
set -euo pipefail
usage="usage: run-suites.sh BUILD_FOLDER LABEL SUITE..."
build=${1:?$usage}
label=${2:?$usage}
shift 2
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
cd "$build"

listed=$(ctest -N -L "^$label\$")
missing=()
for suite in "$@"; do
    grep -qE "^ *Test +#[0-9]+: $suite\$" <<<"$listed" || missing+=("$suite")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "No test suite labelled $label in $build is named ${missing[*]}: name each suite as it is called now." >&2
    exit 1
fi
ctest --output-on-failure --no-tests=error -j "$(nproc)" -L "^$label\$" -R "^($(IFS='|'; echo "$*"))\$"
