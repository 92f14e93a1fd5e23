#include "core/kernel/base/common/array_operations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"

namespace {

TEST(VectorRoutines, FillsCopiesGathersAndConstantOps) {
  int n = 4, c = 7;
  std::vector<int> a(5, -1);
  ifilvc(&n, a.data(), &c);
  EXPECT_EQ(a, (std::vector<int>{7, 7, 7, 7, -1}));
  int zero = 0, neg = -3;
  ifilvc(&zero, a.data(), &neg);
  EXPECT_EQ(a[0], 7);

  std::vector<int> b{5, -2, 9, 0};
  imaxcv(&n, a.data(), b.data(), &zero);
  EXPECT_EQ(a, (std::vector<int>{5, 0, 9, 0, -1}));
  imincv_s(&n, a.data(), b.data(), &zero);
  EXPECT_EQ(a, (std::vector<int>{0, -2, 0, 0, -1}));
  int three = 3;
  iadcv_s(&n, a.data(), b.data(), &three);
  EXPECT_EQ(a, (std::vector<int>{8, 1, 12, 3, -1}));
  int s = -1;
  iadv(&n, &s, b.data());
  EXPECT_EQ(s, 12);
  iadv(&zero, &s, b.data());
  EXPECT_EQ(s, 0);

  std::vector<int> k{4, 1, 1};
  std::vector<int> g(3);
  int na = 3;
  igather(&na, g.data(), k.data(), &n, b.data());
  EXPECT_EQ(g, (std::vector<int>{0, 5, 5}));

  std::vector<double> r{1.5, -2.0, 4.0}, q(3);
  std::vector<int> k3{3, 1, 1};
  double h = 0.5, sum = 0;
  rmucv(&na, q.data(), r.data(), &h);
  EXPECT_EQ(q, (std::vector<double>{0.75, -1.0, 2.0}));
  radcv(&na, q.data(), r.data(), &h);
  EXPECT_EQ(q, (std::vector<double>{2.0, -1.5, 4.5}));
  radv(&na, &sum, r.data());
  EXPECT_DOUBLE_EQ(sum, 3.5);
  rgather(&na, q.data(), k3.data(), &na, r.data());
  EXPECT_EQ(q, (std::vector<double>{4.0, 1.5, 1.5}));
}

TEST(VectorRoutines, ExtremaOfEmptyVectorAreTheLargestDoubles) {
  double lo = 0, hi = 0;
  int n = 0;
  rmimav(&n, &lo, &hi, nullptr);
  EXPECT_EQ(lo, 1.7976931348623157e308);
  EXPECT_EQ(hi, -1.7976931348623157e308);
  std::vector<double> v{3, -1, 8};
  n = 3;
  rmimav(&n, &lo, &hi, v.data());
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 8);
}

// The piecewise compression must equal one sweep for every comparison and piece count.
TEST(ListCompression, PiecesGiveTheSameListAsOneSweep) {
  const std::vector<int> v{0, 3, 0, 1, 5, 0, 0, 2, 9, 0, 4};
  const int na = static_cast<int>(v.size());
  struct Case {
    int ioptn, ic;
    std::vector<int> want;
  };
  const Case cases[] = {{-1, 0, {2, 4, 5, 8, 9, 11}},
                        {1, 0, {1, 3, 6, 7, 10}},
                        {2, 3, {5, 9, 11}},
                        {-2, 2, {1, 3, 4, 6, 7, 10}}};
  for (const auto& c : cases) {
    std::vector<int> got(na, -7);
    int ntra = -1, nprol = 9;
    icmpresp(&na, got.data(), v.data(), &c.ioptn, &c.ic, &ntra, &nprol);
    EXPECT_EQ(nprol, 1);
    got.resize(ntra);
    EXPECT_EQ(got, c.want) << "ioptn " << c.ioptn;
    for (int np : {1, 2, 3, 5, 11, 12, 512}) {
      // Component 2 of a two-row array holds the values.
      std::vector<int> two(2 * na, 77);
      for (int i = 0; i < na; ++i) two[2 * i + 1] = v[i];
      std::vector<int> out(na, -7);
      int nb = 2, ib = 2;
      icmpresmp(&na, out.data(), &nb, &ib, two.data(), &c.ioptn, &c.ic, &ntra, &np);
      out.resize(ntra);
      EXPECT_EQ(out, c.want) << "ioptn " << c.ioptn << " nprol " << np;
    }
  }
  // All equal: 1..na.
  std::vector<int> same(10, 4), out(10);
  int ten = 10, one = 1, four = 4, ntra = 0, nprol = 3;
  icmpresp(&ten, out.data(), same.data(), &one, &four, &ntra, &nprol);
  EXPECT_EQ(ntra, 10);
  EXPECT_EQ(out[9], 10);
  int empty = 0;
  icmpresp(&empty, out.data(), same.data(), &one, &four, &ntra, &nprol);
  EXPECT_EQ(ntra, 0);
}

TEST(ListCompression, BadOptionOrPieceCountEndsTheRunNotTheProcess) {
  std::vector<int> v{1, 2}, out(2);
  int na = 2, ntra = 0, nprol = 1, ic = 0, bad = 3, one = 1;
  std::string text = dravik::test::capture_stdout([&] {
    EXPECT_EQ(
        dravik::catch_exit([&] { icmpresp(&na, out.data(), v.data(), &bad, &ic, &ntra, &nprol); }),
        DRAVIK_EXIT_ERROR);
  });
  EXPECT_NE(text.find(" error in icmpres_p: ioptn= "), std::string::npos);
  EXPECT_NE(text.find(" not available ==> stopped"), std::string::npos);
  int big = 513, nb = 1;
  text = dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit(
                  [&] { icmpresmp(&na, out.data(), &nb, &one, v.data(), &one, &ic, &ntra, &big); }),
              DRAVIK_EXIT_BUFFER);
  });
  EXPECT_NE(text.find(" please increase mprol"), std::string::npos);
  int zero = 0;
  dravik::test::capture_stdout([&] {
    EXPECT_EQ(dravik::catch_exit([&] {
                icmpresmp(&na, out.data(), &nb, &one, v.data(), &one, &ic, &ntra, &zero);
              }),
              DRAVIK_EXIT_ERROR);
  });
}

TEST(SurfaceSelection, CopiesLiveFacesOfSelectedSurfaces) {
  // Surfaces: 1 selected, 2 periodic-10 (skipped), 3 tag 0 (skipped).
  std::vector<int> bsurf{0, 0, 1, 0, 10, 0, 1, 0, 0, 0, 0, 0};
  std::vector<int> bface{1, 2, 3, 7, 2, 3, 4, 8, -1, 3, 4, 9, 4, 5, 6, 10, 5, 6, 7, 11};
  std::vector<int> lfasu{1, 2, 1, 3, 1};
  int nbfai = 4, mfabo = 5, nface = 5, nfabo = -1, nsurf = 3;
  std::vector<int> bfabo(20, 0), lface(5), lfabo(5);
  ovl_fifabo(&nbfai, &mfabo, &nface, &nfabo, bface.data(), lfasu.data(), bfabo.data(), lface.data(),
             lfabo.data(), &nsurf, bsurf.data());
  ASSERT_EQ(nfabo, 2);
  EXPECT_EQ(lfabo[0], 1);
  EXPECT_EQ(lfabo[1], 5);
  EXPECT_EQ(std::vector<int>(bfabo.begin(), bfabo.begin() + 8),
            (std::vector<int>{1, 2, 3, 7, 5, 6, 7, 11}));
}

TEST(MarkedPoints, OneMarkedVertexWritesOneFaceOnIt) {
  const std::string dir = dravik::test::temp_dir();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::vector<double> coord{0, 0, 0, 1.5, -2.25, 3};
  std::vector<int> none{0, 0}, mark{0, 1};
  int ndimn = 3, npoin = 2;
  std::string text =
      dravik::test::capture_stdout([&] { outmarkpts(&ndimn, &npoin, none.data(), coord.data()); });
  EXPECT_EQ(text, " no marked points ==> no output\n");
  EXPECT_NE(access("marked.points", F_OK), 0);
  text =
      dravik::test::capture_stdout([&] { outmarkpts(&ndimn, &npoin, mark.data(), coord.data()); });
  EXPECT_EQ(text, " writing marked points into file marked.points\n");
  std::ifstream in("marked.points");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(),
            " nface npoin (marked faces)\n"
            "       1       1\n"
            " bface\n"
            "         1         1         1         1\n"
            " coordinates of the points\n"
            "       1        1.5000000000       -2.2500000000        3.0000000000\n");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(BestDirection, TwoOrthogonalVectorsGiveTheirBisector) {
  std::vector<double> r{1, 0, 0, 0, 1, 0};
  int n = 2;
  double c, x, y, z;
  bestnoco(&n, r.data(), &c, &x, &y, &z);
  EXPECT_NEAR(c, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(y, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(z, 0, 1e-12);
}

// From a poor mean direction the climb improves the smallest cosine.
TEST(BestDirection, ClimbsAwayFromALopsidedMean) {
  std::vector<double> r{1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0};
  int n = 4;
  double c, x, y, z;
  bestnoco(&n, r.data(), &c, &x, &y, &z);
  const double mean = 1 / std::sqrt(10.0);  // cosine of the mean (3,1,0) with (0,1,0)
  EXPECT_GT(c, mean);
  EXPECT_LE(c, std::sqrt(0.5) + 1e-9);
  EXPECT_NEAR(x * x + y * y + z * z, 1, 1e-12);
}

}  // namespace
