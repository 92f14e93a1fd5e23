#!/bin/sh
# Builds and runs every test. The normal build, as users build it, runs what needs the
# uninstrumented library (the host and its reference runs, pykro, installation, layering and
# export checks, and the unit-test programs whose address-space-limit tests cannot run under
# the sanitizers); the ASan+UBSan build runs every test, GoogleTest programs included; then the
# thread-pool tests under TSan. DRAVIK_SANITIZE=0 runs every test in the normal build instead;
# DRAVIK_TSAN=0 skips the TSan stage; DRAVIK_JOBS=n sets the number of jobs (default: nproc).
# Each stage prints its wall and CPU time (user + sys of everything it ran), and a table of all
# of them closes the run.
set -e
cd "$(dirname "$0")/.."
# DRAVIK_JOBS=n runs n jobs at a time instead of one per core.
JOBS=${DRAVIK_JOBS:-$(nproc)}
case "$JOBS" in
  '' | *[!0-9]* | 0)
    echo "DRAVIK_JOBS must be a positive whole number, not '$JOBS'" >&2
    exit 15
    ;;
esac

scripts/install-deps.sh
UNIT=OFF
[ "${DRAVIK_SANITIZE:-1}" != "0" ] || UNIT=ON

TIMES=$(mktemp)
SUMMARY=$(mktemp)
trap 'rm -f "$TIMES" "$SUMMARY"' EXIT
# CPU: seconds of user and sys time of the finished children of this shell so far. `times`
# runs here, not in a command substitution, whose shell has no children of ours.
child_cpu() {
  times >"$TIMES"
  CPU=$(awk 'function s(t) { split(t, a, "m"); return a[1] * 60 + a[2] }
             NR == 2 { sub(/s$/, "", $1); sub(/s$/, "", $2); print s($1), s($2) }' "$TIMES")
}
# stage <label> <command...>: runs the command and reports its times.
stage() {
  label=$1
  shift
  t0=$(date +%s.%N)
  child_cpu
  c0=$CPU
  "$@"
  child_cpu
  c1=$CPU
  t1=$(date +%s.%N)
  echo "$label $t0 $t1 $c0 $c1" | awk '{ printf "%-16s %7.1f s wall %8.1f s user %7.1f s sys\n",
    $1, $3 - $2, $6 - $4, $7 - $5 }' | tee -a "$SUMMARY"
}
run_ctest() {
  (cd "$1" && shift && ctest -j "$JOBS" --output-on-failure "$@")
}
START=$(date +%s.%N)

# The normal build compiles the code users get (the default build type's -O2; no debug
# information), warnings as errors.
stage configure cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRAVIK_TEST_BUILD=ON -DDRAVIK_WERROR=ON \
  -DDRAVIK_UNIT_TESTS=$UNIT -DDRAVIK_BENCH=OFF >/dev/null
stage build cmake --build build -j "$JOBS"
stage test run_ctest build --timeout 600
if [ "${DRAVIK_SANITIZE:-1}" != "0" ]; then
  stage asan-configure cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRAVIK_SANITIZE=ON -DDRAVIK_BENCH=OFF >/dev/null
  stage asan-build cmake --build build-asan -j "$JOBS"
  # Shorter allocation stacks and a smaller quarantine: the reports keep their frames and a
  # use after free is still caught, with less unwinding and fewer pages touched.
  export ASAN_OPTIONS=detect_leaks=1:allow_user_segv_handler=1:allocator_may_return_null=1:malloc_context_size=10:quarantine_size_mb=64
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1
  stage asan-test run_ctest build-asan --timeout 900
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi
if [ "${DRAVIK_TSAN:-1}" != "0" ]; then
  # The thread pool is the one threaded library: run its tests under ThreadSanitizer too.
  stage tsan-configure cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRAVIK_TSAN=ON -DDRAVIK_BENCH=OFF >/dev/null
  stage tsan-build cmake --build build-tsan -j "$JOBS" --target test_kovala
  stage tsan-test env TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/kovala/test_kovala
fi

echo "Stage times:"
cat "$SUMMARY"
END=$(date +%s.%N)
child_cpu
echo "$CPU" | awk -v t="$(echo "$START $END" | awk '{ print $2 - $1 }')" \
  '{ printf "%-16s %7.1f s wall %8.1f s user %7.1f s sys (%.1f CPU-minutes)\n", "total", t, $1, $2,
     ($1 + $2) / 60 }'
