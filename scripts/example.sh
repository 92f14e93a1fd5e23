#!/bin/sh
# Builds dravik and runs the main job on the bundled example: the unit cube of tests/data
# adapted to its anisotropic metric (sizes 0.1 across y and z, about 0.3 along x). The result,
# with the run's whole log, goes to build/example/.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The options of the test script's normal build, so that either script builds on what the
# other built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_TEST_BUILD=ON \
  -DDRAVIK_WERROR=ON >/dev/null
# Ninja builds on every core; CMAKE_BUILD_PARALLEL_LEVEL=n in the environment limits it to n jobs.
cmake --build build --target dravik
out=build/example
rm -rf "$out"
mkdir -p "$out"
cp tests/data/cube.mesh tests/data/cube.sol "$out"/
# -imem 1 sizes the mesh record for up to 100000 vertices; without it the record takes most of
# the machine's memory, which this small case does not need.
status=0
(cd "$out" && ../dravik -in cube -met cube -out cube.o -imem 1 >run.log 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 20 "$out/run.log"
  echo "dravik ended with status $status; whole log in $out/run.log"
  exit "$status"
fi
# The engine's own reports on the adapted mesh: edge lengths in the metric, element quality.
sed -n '/FINAL LENGTH/,/Min\. E-length/p' "$out/run.log"
sed -n '/FINAL QUALITY/,/^ *$/p' "$out/run.log"
echo "adapted mesh: $out/cube.o.mesh   metric: $out/cube.o.sol   log: $out/run.log"
