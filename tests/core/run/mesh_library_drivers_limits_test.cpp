// What the library drivers keep on the heap: a two-mesh run and a boundary localisation leave
// nothing behind.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "capture.h"
#include "command_options.h"
#include "core/background/boundary_localisation.h"
#include "core/run/library_drivers.h"
#include "heap_in_use.h"
#include "host_jump.h"
#include "library_record.h"
#include "run_folder.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::RunFolder;
using dravik::test::library::Record;

TEST_F(RunFolder, TwoMeshRunLocatesTheFrontAndKeepsNothing) {
  DravikParser par =
      dravik::test::command_options({"-in", "cube", "-back", "cube", "-met", "cube", "-imem", "1"});
  auto run = [&] {
    int code = -1;
    const std::string out = capture_stdout([&] { code = host_jump([&] { kro_main(&par); }); });
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("BACK MESH PREPROCESSING"), std::string::npos);
    EXPECT_NE(out.find(" ****** end of kro_mesh \n"), std::string::npos);
  };
  run();  // what the first run makes for good (work storage) does not count
  const std::size_t before = dravik::test::heap_in_use();
  run();
  const long grown = static_cast<long>(dravik::test::heap_in_use()) - static_cast<long>(before);
  // Four records of the cube left behind would be megabytes.
  if (dravik::test::kHeapMeasured) {
    EXPECT_LT(grown, 64 * 1024) << grown;
  }
  EXPECT_TRUE(files().count("dist.meshb") && files().count("dist.solb"));
  dravik_FreeParser(&par);
}

TEST_F(RunFolder, BoundaryLocalisationKeepsNoOctree) {
  Record back({"-in", "cube", "-imem", "1"});
  ASSERT_EQ(back.code, 0);
  int ierro = 5;
  auto call = [&] {
    int result = 0;
    capture_stdout([&] { result = kro_localizebdry(nullptr, &back.m, nullptr, nullptr, &ierro); });
    return result;
  };
  EXPECT_EQ(call(), 1);
  const std::size_t before = dravik::test::heap_in_use();
  EXPECT_EQ(call(), 1);
  const long grown = static_cast<long>(dravik::test::heap_in_use()) - static_cast<long>(before);
  if (dravik::test::kHeapMeasured) {
    EXPECT_LT(grown, 4096) << grown;
  }
  EXPECT_EQ(ierro, 5);
}

}  // namespace
