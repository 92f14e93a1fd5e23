#!/bin/sh
# Builds and runs every test: a normal build, then an ASan+UBSan build
# and the thread-pool tests under TSan (skip them with DRAVIK_SANITIZE=0, DRAVIK_TSAN=0).
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
JOBS=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest -j "$JOBS" --output-on-failure --timeout 600)
if [ "${DRAVIK_SANITIZE:-1}" != "0" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$JOBS"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:allow_user_segv_handler=1 \
     UBSAN_OPTIONS=print_stacktrace=1 ctest -j "$JOBS" --output-on-failure --timeout 900)
fi
if [ "${DRAVIK_TSAN:-1}" != "0" ]; then
  # The thread pool is the one threaded library: run its tests under ThreadSanitizer too.
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_TSAN=ON >/dev/null
  cmake --build build-tsan -j "$JOBS" --target test_kovala
  TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/kovala/test_kovala
fi
