#include "core/input/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capture.h"

namespace {

TEST(Help, BannerThenUsageText) {
  const std::string banner = dravik::test::capture_stdout([] { dravik_welcome(); });
  const std::string help = dravik::test::capture_stdout([] { dravik_help(); });
  ASSERT_EQ(help.rfind(banner, 0), 0u) << "the banner comes first";
  const std::string usage = help.substr(banner.size());
  EXPECT_EQ(usage.rfind("\nusage : dravik -in file [options..]\n"
                        "\n** Required input \n"
                        " -in   file   : name of the input mesh file, format .mesh or .meshb \n"
                        "\n** Optional \n"
                        " -met  file         : name of the input metric field file,"
                        "                    format .sol  or .solb \n",
                        0),
            0u);
  for (const char* row : {
           " -itp  file         : name of the solution file to be interpolated on the final mesh, "
           "format .sol  or .solb \n",
           " -imem  int         : adjust allocated memory according to the maximal number of "
           "points\n                      mem 10  -> 100 000 points max., mem = 100 -> 10 000 000 "
           "point max.,  etc... \n",
           " -prepro            : preprocessing module \n      -surf 1       : use surface error "
           "estimate \n",
           " -empty             : adapt the surface and create no volume point: the volume keeps "
           "the input's interior points, fills with no new one and needs a size as any run\n\n** "
           "Boundary Layer mesh generation options : \n -bl-surf-ids          : germ "
           "surface ids\n",
           " -bl-no-optbllay       : skip BL interface optimization\n\n to adap only some "
           "subdomains : use \n -adap-domn-ids 1,2-10,150   to adap domains 1 2 to 10 and 150 \n",
       })
    EXPECT_NE(usage.find(row), std::string::npos) << row;
  const std::string tail = " -adap-line-ids 1,2-10,150   to adap lines 1 2 to 10 and 150 \n";
  EXPECT_EQ(usage.substr(usage.size() - tail.size()), tail);
}

TEST(MemoryEstimates, RecordForATetrahedronCount) {
  const double gib = 1073741824.0;
  const double one_unit = (100000000.0 + 6000.0) / gib;
  EXPECT_DOUBLE_EQ(dravik_memelem(0), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(-5), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(549999), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(550000), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(1100000), (200000000.0 + 6000.0) / gib);
  // 3904 units of tetrahedra do not fit 32-bit counts; the estimate itself must not wrap.
  EXPECT_DOUBLE_EQ(dravik_memelem(2147483647), (3904.0 * 100000000.0 + 6000.0) / gib);
}

TEST(MemoryEstimates, MeshOfGivenCounts) {
  const double gib = 1073741824.0;
  int np = 1, ne = 0, nf = 0, nb = 0;
  EXPECT_DOUBLE_EQ(dravik_getmem(&np, &ne, &nf, &nb), (240.0 + 40.0) / gib);
  np = 10, ne = 50, nf = 4, nb = 6;
  EXPECT_DOUBLE_EQ(dravik_getmem(&np, &ne, &nf, &nb),
                   (240.0 * 10 + 56.0 * 4 + 40.0 * 50 + 64.0 * 56) / gib);
  np = ne = nf = nb = 2000000000;
  EXPECT_DOUBLE_EQ(dravik_getmem(&np, &ne, &nf, &nb), 2000000000.0 * (240 + 56 + 40 + 128) / gib);
}

}  // namespace
