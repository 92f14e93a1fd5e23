// Pairing of periodic surfaces: every face of both sides with its image, vertices with theirs,
// checked against the translation itself; uneven sides and a short work list end the run.
#include "core/kernel/surface/lines/periodic_faces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "lines_test_support.h"

namespace {

using namespace dravik::test::lines;

// Two surfaces: the unit square at z = 0 (surface 1) cut into four triangles about its centre,
// and its copy at z = dz (surface 2), optionally with one triangle cut in two.
struct TwoSurfaces {
  static constexpr int kNnode = 4;
  std::vector<double> coord, rface;
  std::vector<int> bface, fsufa, lfasu;
  int npoin = 0, nface = 0;
  TwoSurfaces(double dz, bool uneven) {
    for (int s = 0; s < 2; ++s) {
      const double z = s * dz;
      const int o = npoin;
      for (const P3& x : {P3{0, 0, z}, P3{1, 0, z}, P3{1, 1, z}, P3{0, 1, z}, P3{0.5, 0.5, z}})
        add_point(x);
      const int quads[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
      for (int k = 0; k < 4; ++k) {
        if (s == 1 && uneven && k == 0) {
          const int mid = add_point({0.5, 0, z});
          add_face(o + 1, mid, o + 5, 2);
          add_face(mid, o + 2, o + 5, 2);
          continue;
        }
        add_face(o + quads[k][0], o + quads[k][1], o + 5, s + 1);
      }
    }
    // Neighbours by brute force: the face across the edge opposite vertex m.
    fsufa.assign(kNnode * nface, 0);
    for (int f = 1; f <= nface; ++f)
      for (int m = 0; m < 3; ++m) {
        const int a = bface[kNnode * (f - 1) + (m + 1) % 3],
                  b = bface[kNnode * (f - 1) + (m + 2) % 3];
        for (int g = 1; g <= nface; ++g) {
          if (g == f) continue;
          int hits = 0;
          for (int k = 0; k < 3; ++k)
            hits += bface[kNnode * (g - 1) + k] == a || bface[kNnode * (g - 1) + k] == b;
          if (hits == 2) fsufa[kNnode * (f - 1) + m] = g;
        }
      }
  }
  int add_point(const P3& x) {
    coord.insert(coord.end(), x.begin(), x.end());
    return ++npoin;
  }
  void add_face(int a, int b, int c, int ref) {
    bface.insert(bface.end(), {a, b, c, 0});
    lfasu.push_back(ref);
    rface.insert(rface.end(), {0, 0, 1});
    ++nface;
  }
  P3 x(int ip) const { return {coord[3 * ip - 3], coord[3 * ip - 2], coord[3 * ip - 1]}; }
};

struct Pairing {
  int code = 0;
  std::vector<int> lfaps, lpoip;
  std::string out;
};

Pairing pair(TwoSurfaces& s, int mstack) {
  Pairing p;
  const int nd = 3, nn = TwoSurfaces::kNnode, nconi = 6, nconr = 5, nboun = 0, nsurf = 2;
  const int ni = 3, nr = 6, npsrf = 1;
  const int psrfi[3] = {1, 2, 1};
  const double psrfr[6] = {0, 0, 2, 0, 0, 0};
  std::vector<int> bsurf = {1, 0, 0, 0, 1, 0, 0, 0}, stack(mstack + 1), fmark(s.nface, 0);
  int mark = 0;
  p.lfaps.assign(s.nface, -1);
  p.lpoip.assign(s.npoin, -1);
  p.out = dravik::test::capture_stdout([&] {
    p.code = dravik::catch_exit([&] {
      kr_setpsfcdt(&nd, &nn, &nconi, &nconr, &s.npoin, &nboun, &s.nface, s.coord.data(), nullptr,
                   nullptr, nullptr, s.bface.data(), s.fsufa.data(), s.lfasu.data(), s.rface.data(),
                   &mark, fmark.data(), &nsurf, bsurf.data(), &ni, &nr, &npsrf, psrfi, psrfr,
                   p.lfaps.data(), p.lpoip.data(), &mstack, stack.data());
    });
  });
  return p;
}

TEST(Setpsfcdt, PairsEveryFaceOfBothSidesByTheTranslation) {
  TwoSurfaces s(2.0, false);
  const Pairing p = pair(s, 8);
  ASSERT_EQ(p.code, 0) << p.out;
  const P3 t{0, 0, 2};
  for (int f = 1; f <= s.nface; ++f) {
    const int g = p.lfaps[f - 1];
    ASSERT_GE(g, 1) << f;
    EXPECT_EQ(p.lfaps[g - 1], f);
    EXPECT_NE(s.lfasu[f - 1], s.lfasu[g - 1]);
    // The partner holds the translated vertices, and every vertex's partner is its image.
    const double sg = s.lfasu[f - 1] == 1 ? 1 : -1;
    for (int k = 0; k < 3; ++k) {
      const int v = s.bface[4 * (f - 1) + k], w = p.lpoip[v - 1];
      ASSERT_GE(w, 1) << v;
      const P3 xv = s.x(v), xw = s.x(w);
      EXPECT_LT(dist(xw, {xv[0], xv[1], xv[2] + sg * t[2]}), 1e-15);
      bool in_partner = false;
      for (int j = 0; j < 3; ++j) in_partner |= s.bface[4 * (g - 1) + j] == w;
      EXPECT_TRUE(in_partner);
    }
  }
}

TEST(Setpsfcdt, UnevenSidesAndAShortListEndTheRun) {
  TwoSurfaces uneven(2.0, true);
  const Pairing a = pair(uneven, 8);
  EXPECT_EQ(a.code, DRAVIK_EXIT_ERROR);
  EXPECT_NE(a.out.find("  DO NOT HAVE THE SAME NUMBER OF FACES "), std::string::npos);
  TwoSurfaces even(2.0, false);
  const Pairing b = pair(even, 2);
  EXPECT_EQ(b.code, DRAVIK_EXIT_BUFFER);
}

TEST(Persrf, WalksTheChainOfLinks) {
  // Three surfaces linked 1 -> 2 -> 3 -> 1 (condition s for surface s), conditions 7, 8, 9.
  const int psrfi[9] = {1, 2, 1, 2, 3, 1, 3, 1, 1};
  const int bsurf[12] = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0};
  const int nsurf = 3, npsrf = 3, ni = 3, one = 1, two = 2;
  struct Case {
    int mlist, nlist, ierro;
  };
  for (const Case c : {Case{8, 3, 0}, Case{3, 3, 1}}) {
    std::vector<int> list(8, 0);
    int nlist = -1, ierro = -1;
    persrf(&nsurf, &npsrf, &ni, bsurf, psrfi, &one, &c.mlist, &nlist, list.data(), &ierro);
    EXPECT_EQ(nlist, c.nlist);
    EXPECT_EQ(ierro, c.ierro);
    if (ierro == 0) {
      EXPECT_EQ(list, (std::vector<int>{7, 8, 9, 0, 0, 0, 0, 0}));
    }
  }
  std::vector<int> list(8, 0);
  int nlist = -1, ierro = -1;
  const int m8 = 8;
  persrfline(&nsurf, &npsrf, &ni, bsurf, psrfi, &one, &two, &m8, &nlist, list.data(), &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(nlist, 3);
  persrfline(&nsurf, &npsrf, &ni, bsurf, psrfi, &one, &one, &m8, &nlist, list.data(), &ierro);
  EXPECT_EQ(nlist, 3);
}

}  // namespace
