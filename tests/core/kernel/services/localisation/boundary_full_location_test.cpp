// The boundary of cube.mesh placed on a background surface without given germs: against a
// copy of itself every vertex lies on its face or ridge edge; against a copy scaled by 1.002
// every distance is the least brute-force distance to the background; itopo keeps surface
// vertices on their own reference; a reference no background face carries is set aside
// instead of being offered as a germ for ever; the update mode rechecks given seeds.
#include "core/kernel/services/localisation/boundary_full_location.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"
#include "cube_background.h"
#include "in_folder.h"
#include "point_distances.h"

namespace {

using dravik::test::Back;
using dravik::test::capture_stdout;
using dravik::test::Work;

using dravik::test::dot;
using dravik::test::segment_distance;
using dravik::test::triangle_distance;

// The arrays kr_findbkfullsrf / kr_findbkfullefr take, from the cube fixture.
struct Located {
  Work& w;
  Back& b;
  std::vector<int> base, pmark, tmark, fmark, stack, seed, facwp, inpoed, dummy;
  std::vector<double> dispw;
  int mark = 0, medge;
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, zero = 0;

  Located(Work& work, Back& back) : w(work), b(back) {
    const int np = w.m.npoin;
    base.assign(np, 0), pmark.assign(np, 0), stack.assign(np, 0), seed.assign(np, 0);
    facwp.assign(np, 0), dispw.assign(np, 0);
    tmark.assign(w.m.nelem, 0), fmark.assign(w.m.nface, 0), dummy.assign(16, 0);
    medge = 3 * w.m.nface;
    inpoed.assign(2 * medge, 0);
  }
  const double* x(int v) const { return w.m.coord[v - 1]; }
  const double* xb(int p) const { return b.bak.coorb[p - 1]; }

  std::string surface(int itopo) {
    std::string out;
    int ierro = -1;
    const int code = dravik::test::host_jump([&] {
      out = capture_stdout([&] {
        DravikBackMesh& k = b.bak;
        kr_findbkfullsrf(&itopo, &zero, &ndimn, &nnode, &nconi, &nconr, &w.m.npoin, &w.m.nelem,
                         &w.m.nface, &w.m.nboun, w.m.coord[0], w.m.bconi[0], w.m.bconr[0],
                         w.m.intmat[0], w.m.esuel[0], w.m.bface[0], w.m.lfasu, w.m.fsufa[0],
                         w.m.lpoib, base.data(), pmark.data(), tmark.data(), fmark.data(), &mark,
                         &k.npoib, &k.nboub, &zero, &k.nfacb, k.coorb[0], k.lpobb, k.bboni[0],
                         k.bbonr[0], dummy.data(), dummy.data(), k.bfacb[0], k.lfasb, k.fsufb[0],
                         k.rface[0], &k.mark, k.pmark, dummy.data(), k.fmark, stack.data(),
                         seed.data(), dispw.data(), facwp.data(), &medge, inpoed.data(),
                         dummy.data(), dummy.data(), &ierro);
      });
    });
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(ierro, 0) << out;
    return out;
  }

  // The working ridge edges (records of 4) from the record's edge hash, as the fixture lists
  // them: sides between two references.
  std::vector<int> ridges() const {
    std::vector<int> r;
    for (int f = 1; f <= w.k.nface; ++f)
      for (int j = 0; j < 3; ++j) {
        const int a = w.k.face(1 + j, f), c = w.k.face(1 + (j + 1) % 3, f);
        if (a > c) continue;
        // The other face of side (a, c).
        for (int g = 1; g <= w.k.nface; ++g) {
          if (g == f || w.k.lfasu[g - 1] == w.k.lfasu[f - 1]) continue;
          bool has_a = false, has_c = false;
          for (int i = 1; i <= 3; ++i) has_a |= w.k.face(i, g) == a, has_c |= w.k.face(i, g) == c;
          if (has_a && has_c) r.insert(r.end(), {a, c, 0, 0});
        }
      }
    return r;
  }

  std::string lines(int itopo, int update) {
    const std::vector<int> edges = ridges();
    const int nedge = static_cast<int>(edges.size() / 4);
    std::vector<int> ledge(nedge, 0);
    std::string out;
    int ierro = -1;
    const int code = dravik::test::host_jump([&] {
      out = capture_stdout([&] {
        DravikBackMesh& k = b.bak;
        kr_findbkfullefr(&itopo, &zero, &update, &ndimn, &nnode, &nconi, &nconr, &w.m.npoin,
                         &w.m.nelem, &w.m.nface, &nedge, &w.m.nboun, w.m.coord[0], w.m.bconi[0],
                         w.m.bconr[0], w.m.intmat[0], w.m.esuel[0], w.m.bface[0], w.m.lfasu,
                         w.m.fsufa[0], edges.data(), ledge.data(), ledge.data(), w.m.lpoib,
                         base.data(), pmark.data(), tmark.data(), fmark.data(), &mark, &k.npoib,
                         &zero, &k.nfacb, &k.nedgb, &k.nboub, k.coorb[0], k.lpobb, k.bboni[0],
                         k.bbonr[0], dummy.data(), dummy.data(), k.bfacb[0], k.lfasb, k.fsufb[0],
                         k.rface[0], k.inpoeb[0], k.ledgb, &k.mark, k.pmark, dummy.data(), k.fmark,
                         k.emark, stack.data(), seed.data(), dispw.data(), &ierro);
      });
    });
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(ierro, 0) << out;
    return out;
  }

  double least_face_distance(int v) const {
    double d = 1e30;
    for (int f = 0; f < b.bak.nfacb; ++f) {
      const int* t = b.bak.bfacb[f];
      d = std::min(d, triangle_distance(x(v), xb(t[0]), xb(t[1]), xb(t[2])));
    }
    return d;
  }
  double face_distance(int v, int f) const {
    const int* t = b.bak.bfacb[f - 1];
    return triangle_distance(x(v), xb(t[0]), xb(t[1]), xb(t[2]));
  }
  double edge_distance(int v, int e) const {
    const int* s = b.bak.inpoeb[e - 1];
    return segment_distance(x(v), xb(s[0]), xb(s[1]));
  }
  double least_edge_distance(int v) const {
    double d = 1e30;
    for (int e = 1; e <= b.bak.nedgb; ++e) d = std::min(d, edge_distance(v, e));
    return d;
  }
};

int count_before(const std::string& out, const std::string& label) {
  const auto at = out.find(label);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << label << " in\n" << out;
    return -1;
  }
  return std::stoi(out.substr(out.rfind('\n', at) + 1));
}

void read_background(Work& w, Back& b, const std::string& file = "") {
  if (!file.empty()) b.file(file);
  int code = 0;
  const std::string out = capture_stdout(
      [&] { code = dravik::test::host_jump([&] { dravik_ReadBackMsh(&b.par, &b.bak, &w.m); }); });
  ASSERT_EQ(code, 0) << out;
}

std::string scaled_cube(const Work& w) {
  return dravik::test::write_surface(
      dravik::test::temp_dir() + "/scaled-full.meshb", w.k,
      [](const double* x, double* y) {
        for (int a = 0; a < 3; ++a) y[a] = 0.5 + 1.002 * (x[a] - 0.5);
      },
      [](int r) { return r; }, true);
}

TEST(FindBkFullSrf, CopiedBackgroundHoldsEveryVertex) {
  Work w;
  Back b;
  read_background(w, b);
  Located r(w, b);
  const std::string out = r.surface(0);
  EXPECT_EQ(count_before(out, " points on the surface "), 129) << out;
  EXPECT_EQ(count_before(out, " surface points outside "), 0) << out;
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int v = w.m.bconi[ib][0];
    SCOPED_TRACE("vertex " + std::to_string(v));
    const int f = r.seed[v - 1];
    ASSERT_GE(f, 1);
    ASSERT_LE(f, b.bak.nfacb);
    EXPECT_EQ(r.facwp[v - 1], f);
    EXPECT_LE(r.dispw[v - 1], 1e-10);
    EXPECT_LE(r.face_distance(v, f), 1e-12);
  }
}

TEST(FindBkFullSrf, ScaledBackgroundGivesTheLeastDistance) {
  Work w;
  Back b;
  read_background(w, b, scaled_cube(w));
  Located r(w, b);
  const std::string out = r.surface(0);
  EXPECT_EQ(count_before(out, " surface points outside "), 129) << out;
  const auto at = out.find("maximal distance for surface point / domain  ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NEAR(std::strtod(out.c_str() + at + 45, nullptr), 1e-3, 1e-9);
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int v = w.m.bconi[ib][0];
    SCOPED_TRACE("vertex " + std::to_string(v));
    const double least = r.least_face_distance(v);
    EXPECT_NEAR(least, 1e-3, 1e-9);
    EXPECT_NEAR(r.dispw[v - 1], least, 1e-9);
    EXPECT_NEAR(r.face_distance(v, r.seed[v - 1]), least, 1e-9);
  }
}

TEST(FindBkFullSrf, OwnReferenceAndAReferenceNoFaceCarries) {
  Work w;
  Back b;
  read_background(w, b);
  // A surface vertex whose reference the background lacks: never placed, and the call ends.
  int lost = 0, lost_row = 0;
  for (int ib = 0; ib < w.m.nboun && lost == 0; ++ib)
    if (w.m.bconi[ib][3] == 2) lost = w.m.bconi[ib][0], lost_row = ib;
  w.m.bconi[lost_row][4] = 99;
  Located r(w, b);
  const std::string out = r.surface(1);
  const std::string label = " ** internal : a connected point not treated !!! ";
  const auto at = out.find(label);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(std::stoi(out.substr(at + label.size())), lost) << out;
  EXPECT_EQ(r.seed[lost - 1], 0);
  EXPECT_EQ(count_before(out, " points on the surface "), 128) << out;
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int* row = w.m.bconi[ib];
    if (row[3] != 2 || row[0] == lost) continue;
    SCOPED_TRACE("vertex " + std::to_string(row[0]));
    ASSERT_GE(r.seed[row[0] - 1], 1);
    EXPECT_EQ(b.bak.lfasb[r.seed[row[0] - 1] - 1], row[4]);
  }
}

TEST(FindBkFullSrf, WrongReferenceIsReportedWithoutAFile) {
  Work w;
  Back b;
  read_background(w, b);
  int row = 0;
  while (w.m.bconi[row][3] != 2) ++row;
  w.m.bconi[row][4] = 99;
  const std::string dir = dravik::test::temp_dir() + "/findbk-nofile";
  std::filesystem::create_directories(dir);
  dravik::test::InFolder here(dir);
  Located r(w, b);
  const std::string out = r.surface(0);
  EXPECT_NE(out.find(" invalid topo ! "), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/germ.meshb"));
}

TEST(FindGermFullSrf, ReversedNormalTakesTheInverseFace) {
  Work w;
  Back b;
  read_background(w, b);
  int row = 0;
  while (w.m.bconi[row][3] != 2) ++row;
  const int v = w.m.bconi[row][0];
  for (int a = 2; a < 5; ++a) w.m.bconr[row][a] = -w.m.bconr[row][a];
  Located r(w, b);
  std::vector<int> lpger(w.m.npoin, 0);
  r.base.assign(w.m.npoin, 1);
  const double bb[6] = {-1, 2, -1, 2, -1, 2};
  const int itopo = 0, nbou0 = row + 1;
  int ipoin = -1, iboun = -1, ierro = -1;
  DravikBackMesh& k = b.bak;
  const std::string out = capture_stdout([&] {
    findgermfullsrf(&itopo, &r.ndimn, &r.nnode, &r.nconi, &r.nconr, &w.m.npoin, &nbou0, &w.m.nboun,
                    w.m.coord[0], w.m.bconi[0], w.m.bconr[0], w.m.lpoib, r.base.data(),
                    r.seed.data(), lpger.data(), r.dispw.data(), r.facwp.data(), bb, &k.npoib,
                    &k.nfacb, &r.zero, k.coorb[0], k.bfacb[0], k.fsufb[0], k.rface[0], k.lfasb,
                    r.dummy.data(), &k.mark, k.fmark, &ipoin, &iboun, &ierro);
  });
  EXPECT_EQ(ipoin, v);
  EXPECT_EQ(iboun, row + 1);
  EXPECT_NE(out.find("  ** warning : inverse distance lower that forward distance "),
            std::string::npos)
      << out;
  // The inverse face is the nearest face not facing the vertex normal: on a perpendicular
  // side, at the vertex's distance from that side.
  const int f = r.seed[v - 1];
  ASSERT_GE(f, 1);
  EXPECT_LE(dot(w.m.bconr[row] + 2, k.rface[f - 1]), 0);
  double least = 1e30;
  for (int g = 1; g <= k.nfacb; ++g)
    if (dot(w.m.bconr[row] + 2, k.rface[g - 1]) <= 0)
      least = std::min(least, r.face_distance(v, g));
  EXPECT_NEAR(r.dispw[v - 1], least, 1e-12);
}

TEST(FindBkFullEfr, LineVerticesOnTheirEdges) {
  struct Case {
    bool scaled;
    int outside;
    double dmax;
  };
  for (const Case c : {Case{false, 0, 0.0}, Case{true, 36, std::sqrt(2.0) * 1e-3}}) {
    SCOPED_TRACE(c.scaled ? "scaled" : "copy");
    Work w;
    Back b;
    read_background(w, b, c.scaled ? scaled_cube(w) : "");
    Located r(w, b);
    const std::string out = r.lines(0, 0);
    EXPECT_EQ(count_before(out, " points on line(s) "), 36 - c.outside) << out;
    EXPECT_EQ(count_before(out, " line points outside "), c.outside) << out;
    for (int ib = 0; ib < w.m.nboun; ++ib) {
      const int* row = w.m.bconi[ib];
      if (row[3] != 1) continue;
      const int v = row[0];
      SCOPED_TRACE("vertex " + std::to_string(v));
      const int e = r.seed[v - 1];
      ASSERT_GE(e, 1);
      ASSERT_LE(e, b.bak.nedgb);
      const double least = r.least_edge_distance(v);
      EXPECT_NEAR(least, c.dmax, 1e-9);
      EXPECT_NEAR(r.dispw[v - 1], least, 1e-9);
      EXPECT_NEAR(r.edge_distance(v, e), least, 1e-9);
    }
  }
}

TEST(FindBkFullEfr, UpdateRechecksGivenSeeds) {
  Work w;
  Back b;
  read_background(w, b);
  Located r(w, b);
  r.lines(0, 0);
  int row = 0;
  while (w.m.bconi[row][3] != 1) ++row;
  const int v = w.m.bconi[row][0];
  r.seed[v - 1] = b.bak.nedgb + 5;
  const std::string out = r.lines(0, 1);
  EXPECT_NE(out.find("  ## WARNING: KR_FINDBKFULLEFR: INVALID SEED ON UPDATE MODE ! "),
            std::string::npos)
      << out;
  ASSERT_GE(r.seed[v - 1], 1);
  ASSERT_LE(r.seed[v - 1], b.bak.nedgb);
  EXPECT_LE(r.edge_distance(v, r.seed[v - 1]), 1e-12);
  EXPECT_EQ(count_before(out, " points on line(s) "), 36) << out;
}

TEST(FindBkFullSrfSearch, TraceLocatesEveryVertexWithoutPausing) {
  Work w;
  Back b;
  read_background(w, b);
  Located r(w, b);
  // The lists, germs and box the caller prepares: surface edges, base from the faces.
  const int np = w.m.npoin, two = 2, three = 3, npoi1 = np + 1;
  std::vector<int> lhelp(np + 1), lhel2(np + 1), lhead(np + 1), lpger(np, 0);
  int nedge = 0, err = 0;
  getedge3_el(&r.ndimn, &r.nnode, &w.m.npoin, &w.m.nface, &r.zero, &r.medge, &nedge, w.m.bface[0],
              w.m.intmat[0], r.inpoed.data(), lhelp.data(), lhel2.data(), &err);
  ASSERT_EQ(err, 0);
  std::vector<int> lpsup(2 * nedge + 1);
  const int mpsup = static_cast<int>(lpsup.size());
  int npsup = 0;
  kr_psupoin(&two, &npoi1, &w.m.npoin, &nedge, &mpsup, &npsup, r.inpoed.data(), lhead.data(),
             lpsup.data(), lhelp.data(), &err);
  ASSERT_EQ(err, 0);
  setbasesurf(&r.nnode, &three, &w.m.npoin, &w.m.nface, w.m.bface[0], r.base.data());
  for (int p = 0; p < np; ++p) r.dispw[p] = w.m.lpoib[p] != 0 ? 1e30 : 0;
  const double bb[6] = {0, 1, 0, 1, 0, 1};
  const int itopo = 1;
  int ierro = -1;
  DravikBackMesh& k = b.bak;
  const std::string out = capture_stdout([&] {
    kr_findbkfullsrfsearch(
        &itopo, &r.zero, &r.ndimn, &r.nnode, &r.nconi, &r.nconr, &w.m.npoin, &w.m.nelem, &w.m.nface,
        &w.m.nboun, w.m.coord[0], w.m.bconi[0], w.m.bconr[0], w.m.lpoib, r.base.data(),
        r.pmark.data(), r.tmark.data(), r.fmark.data(), &r.mark, bb, &k.npoib, &k.nboub, &r.zero,
        &k.nfacb, k.coorb[0], k.lpobb, k.bboni[0], k.bbonr[0], r.dummy.data(), r.dummy.data(),
        k.bfacb[0], k.lfasb, k.fsufb[0], k.rface[0], &k.mark, k.pmark, r.dummy.data(), k.fmark,
        r.stack.data(), r.seed.data(), r.dispw.data(), r.facwp.data(), lpger.data(), &npoi1, &npsup,
        lhead.data(), lpsup.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0) << out;
  EXPECT_EQ(out.find("Press enter"), std::string::npos);
  EXPECT_NE(out.find(" surloc0 "), std::string::npos) << out;
  for (int ib = 0; ib < w.m.nboun; ++ib) {
    const int v = w.m.bconi[ib][0];
    SCOPED_TRACE("vertex " + std::to_string(v));
    ASSERT_GE(r.seed[v - 1], 1);
    EXPECT_LE(r.face_distance(v, r.seed[v - 1]), 1e-12);
    EXPECT_LE(r.dispw[v - 1], 1e-10);
  }
}

}  // namespace
