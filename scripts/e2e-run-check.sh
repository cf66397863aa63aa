#!/usr/bin/env bash
# The run command itself, on a virtual display: started with a temporary home and a
# small project file as its argument, on an existing build (the first argument), it
# must show the main window and still be running after a bounded time, with no error
# in its output or its log, and its window's views must be drawn. A screenshot of the
# screen is kept (second argument: the folder for it) and checked for the drawn views.
# Must run under xvfb-run (the test command does that).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: e2e-run-check.sh BUILD_FOLDER SCREENSHOT_FOLDER}" && pwd)
shots=${2:?usage: e2e-run-check.sh BUILD_FOLDER SCREENSHOT_FOLDER}
mkdir -p "$shots"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display; run under xvfb-run"; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out="$home/run.log"
project="$home/Small Venue.at"
cp "$here/tests/e2e/SmallVenue.at" "$project"

# On the virtual display, whatever platform the caller's tests use (the test command
# sets offscreen for its widget tests).
HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= HALVARD_BUILD_DIR="$build" QT_QPA_PLATFORM=xcb \
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
    bash "$here/scripts/run.sh" "$project" >"$out" 2>&1 &
pid=$!

fail() {
    echo "FAIL: $1"
    echo "--- output of the run command"
    cat "$out"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit 1
}

# Runs the check (a function) once a second while the application runs, at most the
# given number of times; succeeds as soon as the check does.
poll() {
    local times=$1 check=$2 what=$3
    for _ in $(seq 1 "$times"); do
        kill -0 "$pid" 2>/dev/null || fail "the application ended before $what"
        if "$check"; then
            return 0
        fi
        sleep 1
    done
    return 1
}

# The window of the opened project: its title names the project (bounded wait). The
# window list is read whole before it is searched: with pipefail, a grep -q that stops
# early would fail the pipe by the lister's broken pipe.
title="Small Venue - Halvard"
has_window() {
    local tree
    tree=$(xwininfo -root -tree 2>/dev/null) || true
    grep -qF "\"$title\"" <<<"$tree"
}
poll 120 has_window "its window appeared" || fail "no window titled \"$title\" within 120 s"

# Still running a while later.
sleep 10
kill -0 "$pid" 2>/dev/null || fail "the application ended within 10 s of showing its window"

# The window as drawn: the venue page's GL views fill most of it with a light ground and
# thin grid lines, while a view whose GL frame is missing shows black. In the window's
# part of the screenshot, at most 10 % of the pixels may be near black (grey level below
# 40) and at least 20 grey levels must be in use. On a busy machine the views' first
# frames may come late: the screenshot is taken again, once a second, until it shows
# them drawn (bounded).
screen="$home/screen.pnm"
drawn() {
    xwd -root -silent | xwdtopnm >"$screen" 2>/dev/null || fail "no screenshot"
    window_info=$(xwininfo -name "$title") || fail "the window \"$title\" is gone"
    read -r left top width height < <(awk -F: '
        /Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
        /Width/ {w = $2} /Height/ {h = $2}
        END {print x + 0, y + 0, w + 0, h + 0}' <<<"$window_info")
    read -r dark levels all < <(pnmcut -left "$left" -top "$top" -width "$width" -height "$height" "$screen" |
        ppmtopgm | pgmhist -machine | awk '
            {all += $2; if ($1 < 40) dark += $2; if ($2 > 0) levels++}
            END {print dark + 0, levels + 0, all + 0}')
    [ "$all" -gt 0 ] && [ $((dark * 10)) -le "$all" ] && [ "$levels" -ge 20 ]
}
poll 60 drawn "its views were drawn" || true
pnmtopng <"$screen" >"$shots/run-command.png" || fail "no screenshot"
[ "$all" -gt 0 ] || fail "the window's part of the screenshot is empty"
[ $((dark * 10)) -le "$all" ] ||
    fail "the window is $((dark * 100 / all)) % near black: its GL views were not drawn within 60 s (screenshot: $shots/run-command.png)"
[ "$levels" -ge 20 ] ||
    fail "the window shows only $levels grey levels: its views were not drawn within 60 s (screenshot: $shots/run-command.png)"

kill "$pid"
wait "$pid" 2>/dev/null || true

# No error in the output or in the application's log.
if grep -E "ERROR|AddressSanitizer|runtime error|Exception|could not" "$out"; then
    fail "errors in the output"
fi
logs="$home/.local/share/Orvale Audio/Halvard"
if [ -d "$logs" ] && grep -rE '\((E|F|C)\): |Exception' --include='*.log' "$logs"; then
    fail "errors in the log"
fi
echo "The run command started the application on \"$project\"; screenshot: $shots/run-command.png"
