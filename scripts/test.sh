#!/usr/bin/env bash
# Builds and runs every test, each build with clang: the whole project under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the engine's tests under
# ThreadSanitizer, then the fuzz targets (built with the benchmarks) once over their seeds.
# Each stage prints its time.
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

# Every build is configured by scripts/configure.sh: clang and Ninja, as the run command's.
configure() {
    bash scripts/configure.sh "$@" >/dev/null
}

# A selection that matches no test is an error, not a pass.
ctest_run=(ctest --output-on-failure --no-tests=error)

status=0
stage_name=
stage_start=$SECONDS
run_start=$SECONDS
stage() {
    [ -z "$stage_name" ] || echo "-- $stage_name: $((SECONDS - stage_start)) s"
    stage_name=$1
    stage_start=$SECONDS
    [ -z "$stage_name" ] || echo "== $stage_name"
}

stage "AddressSanitizer + UndefinedBehaviorSanitizer build (no benchmarks: the tests never run them)"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DHALVARD_SANITIZE=address -DHALVARD_BUILD_BENCH=OFF \
    "${debug_info[@]}"
cmake --build build-asan -j "$jobs"
stage "AddressSanitizer + UndefinedBehaviorSanitizer tests"
(cd build-asan && "${ctest_run[@]}" -j "$jobs" -LE '^(gl|e2e)$') || status=1

stage "OpenGL tests (same build) on an X server of their own"
(cd build-asan && xvfb-run -a -s '-screen 0 1280x1024x24' \
    "${ctest_run[@]}" -j "$jobs" -L '^gl$') || status=1

# The temporary home holds the sample catalogue as the run command installs it.
stage "End to end (same build) on X servers of their own: the application in process, then the run command"
e2e_home=$(mktemp -d)
shots="$here/build-asan/screenshots"
HOME="$e2e_home" XDG_DATA_HOME= bash scripts/install-appdata.sh build-asan >/dev/null
(cd build-asan && HOME="$e2e_home" XDG_DATA_HOME= XDG_CONFIG_HOME= HALVARD_SCREENSHOT_DIR="$shots" \
    xvfb-run -a -s '-screen 0 1920x1080x24' "${ctest_run[@]}" -L '^e2e$') || status=1
rm -rf "$e2e_home"
xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/e2e-run-check.sh build-asan "$shots" || status=1

stage "ThreadSanitizer build: the engine, surfaces edited while engine threads read them, the SPL map pipeline"
configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DHALVARD_SANITIZE=thread -DHALVARD_BUILD_BENCH=OFF \
    "${debug_info[@]}"
cmake --build build-tsan -j "$jobs" --target acoustics_tests data_tests App_tests
# CTest names each test after its GoogleTest suite, so the selections below name suites,
# each by its whole name: a suite that is not there (renamed, say) fails the run instead
# of dropping out of it unseen.
stage "ThreadSanitizer tests"
(cd build-tsan && "${ctest_run[@]}" -j "$jobs" -L '^acoustics$') || status=1
bash scripts/run-suites.sh build-tsan data QuadNodeTest \
    FieldChunkTest FieldGeneratorTest FieldManagerTest FieldMessageTest ThreadedTaskQueueTest || status=1
bash scripts/run-suites.sh build-tsan App AudioEngineHandlerTest HandlerPipelineTest FieldPipelineTest || status=1

# The benchmarks, which no test runs, are compiled here, where the libraries they need
# are built anyway, so that one that no longer builds is noticed.
stage "Fuzz targets (AddressSanitizer + UndefinedBehaviorSanitizer), each run once over its seeds; the benchmarks built"
configure build-fuzz -DCMAKE_BUILD_TYPE=Debug \
    -DHALVARD_SANITIZE=address -DHALVARD_BUILD_FUZZERS=ON -DHALVARD_BUILD_TESTS=OFF "${debug_info[@]}"
cmake --build build-fuzz -j "$jobs" --target orvfuzz projectfuzz settingsfuzz \
    halvard_bench halvard_model_bench halvard_spl_bench
(cd build-fuzz && "${ctest_run[@]}" -j "$jobs" -L '^fuzz$') || status=1
stage ""
echo "-- whole run: $((SECONDS - run_start)) s"

if [ $status -ne 0 ]; then
    echo "Some tests failed."
fi
exit $status
