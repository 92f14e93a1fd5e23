#!/bin/sh
# Builds and runs every test. The normal build runs what needs the uninstrumented library (the
# host, pykro, installation, layering and export checks, and the unit-test programs whose
# address-space-limit tests cannot run under the sanitizers); the ASan+UBSan build runs every
# test, GoogleTest programs included; then the thread-pool tests under TSan. DRAVIK_SANITIZE=0
# runs every test in the normal build instead; DRAVIK_TSAN=0 skips the TSan stage.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
JOBS=$(nproc)
UNIT=OFF
[ "${DRAVIK_SANITIZE:-1}" != "0" ] || UNIT=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_UNIT_TESTS=$UNIT -DDRAVIK_BENCH=OFF >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest -j "$JOBS" --output-on-failure --timeout 600)
if [ "${DRAVIK_SANITIZE:-1}" != "0" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_SANITIZE=ON -DDRAVIK_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$JOBS"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:allow_user_segv_handler=1:allocator_may_return_null=1 \
     LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest -j "$JOBS" --output-on-failure --timeout 900)
fi
if [ "${DRAVIK_TSAN:-1}" != "0" ]; then
  # The thread pool is the one threaded library: run its tests under ThreadSanitizer too.
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_TSAN=ON >/dev/null
  cmake --build build-tsan -j "$JOBS" --target test_kovala
  TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/kovala/test_kovala
fi
