// The per-layer history of the kit-driven run and the imprint vertices it counts apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture.h"
#include "core/layer_kit_run/kit_run.h"

namespace {

TEST(BloomHistory, VerticesStillGrowingCountAsEndedByTheKitAtTheLastLayer) {
  KroBloom k{};
  kro_int2 v[3] = {{0, 0}, {2, 1}, {0, 3}}, i[3] = {};
  k.LayNbvEnd = v;
  k.LayNbiEnd = i;
  k.nblnodeb = 10;
  k.NBLiVer = 0;
  const std::string out =
      dravik::test::capture_stdout([&] { dravik_printBLHistoryHistogramm(2, &k); });
  EXPECT_EQ(out,
            "  -- BL progression statistics. Total number of BL vertices 10 (0 are imprinting)\n"
            "                        # ver ended (= remesher + BL inserter)\t   # imprint/symmetry "
            "ver ended (= remesher + BL inserter)\n"
            "     Layer   1 :         3 =          2 +         1 (30.00%)\t\t        0 =          "
            "0 +         0 (0.00%)\n"
            "     Layer   2 :         7 =          0 +         7 (70.00%)\t\t        0 =          "
            "0 +         0 (0.00%)\n"
            "\n");
}

TEST(BloomHistory, ImprintVerticesAreWallVerticesOnASymmetryFace) {
  // Wall faces (flag -1) 1-2-3 and 2-4-3; symmetry faces (2) 1-2-5 and 3-5-6; another face 4-6-7.
  KroBloom k{};
  k.mboun = 8;
  k.nface = 5;
  kro_int3 tfr[6] = {{0, 0, 0}, {1, 2, 3}, {2, 4, 3}, {1, 2, 5}, {3, 5, 6}, {4, 6, 7}};
  std::vector<int> flag = {0, -1, -1, 2, 2, 1}, ref = {0, 1, 1, 2, 2, 3};
  k.Tfr = tfr;
  k.ibcibf = flag.data();
  k.TfrRef = ref.data();
  KroBlmOptions opt{};
  std::vector<int> blsurf = {0, -1, 2, 1};
  opt.blsurf = blsurf.data();
  k.KroBlmOpt = &opt;
  dravik_setImprintBoundaryVertices(&k);
  EXPECT_EQ(k.NBLiVer, 3);
  EXPECT_EQ(std::vector<int>(k.VfrImp, k.VfrImp + 9), (std::vector<int>{0, 1, 1, 1, 0, 0, 0, 0, 0}));
  free(k.VfrImp);
}

}  // namespace
