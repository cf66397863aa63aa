#!/usr/bin/env bash
# Builds and runs every test: the whole project under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the engine's tests under ThreadSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup-deps.sh >/dev/null
jobs=$(nproc)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/support/tsan.supp}
export QT_QPA_PLATFORM=offscreen

# Line tables are all a sanitizer report needs (file and line of every frame); full debug
# information makes the build and its links markedly slower.
debug_info=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)

status=0
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHALVARD_SANITIZE=address "${debug_info[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs" -LE '^(gl|e2e)$') || status=1

echo "== OpenGL tests (same build) on an X server of their own"
(cd build-asan && xvfb-run -a -s '-screen 0 1280x1024x24' \
    ctest --output-on-failure -j "$jobs" -L '^gl$') || status=1

echo "== End to end (same build), on X servers of their own, with a temporary home holding the"
echo "   sample catalogue as the run command installs it: the application in process, then the run command"
e2e_home=$(mktemp -d)
shots="$here/build-asan/screenshots"
HOME="$e2e_home" XDG_DATA_HOME= bash scripts/install-appdata.sh build-asan >/dev/null
(cd build-asan && HOME="$e2e_home" XDG_DATA_HOME= XDG_CONFIG_HOME= HALVARD_SCREENSHOT_DIR="$shots" \
    xvfb-run -a -s '-screen 0 1920x1080x24' ctest --output-on-failure -L '^e2e$') || status=1
rm -rf "$e2e_home"
xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/e2e-run-check.sh build-asan "$shots" || status=1

echo "== ThreadSanitizer build: the engine, surfaces edited while engine threads read them, the SPL map pipeline"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DHALVARD_SANITIZE=thread "${debug_info[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target acoustics_tests data_tests App_tests
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L '^acoustics$') || status=1
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L '^data$' -R '^QuadNodeTest\.') || status=1
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L '^data$' -R '^(Field[A-Za-z]*Test|ThreadedTaskQueueTest)\.') || status=1
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L '^App$' -R '^(AudioEngineHandlerTest|HandlerPipelineTest|FieldPipelineTest)\.') || status=1

if [ $status -ne 0 ]; then
    echo "Some tests failed."
fi
exit $status
