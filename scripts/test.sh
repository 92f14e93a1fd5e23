#!/bin/sh
# Builds and runs every test: a normal build, then an ASan+UBSan build
# (skip the second with DRAVIK_SANITIZE=0).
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
