#include "core/kernel/layers/layer_columns/layer_compaction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"
#include "cube_walls.h"
#include "host_jump.h"

namespace {

using dravik::test::BuiltCube;
using dravik::test::LayerWalls;
using dravik::test::numbers_on;

// The tetrahedra 1..last that chkvoi reports.
std::string chkvoi_of(LayerWalls& c, int last) {
  std::string bad;
  for (int t = 1; t <= last; ++t) {
    int ierro = 0;
    dravik::test::capture_stdout([&] {
      chkvoi("TEST", &c.ndimn, &c.nnode, &c.npoin, &c.nelem, &c.nface, c.coord.data(),
             c.intmat.data(), c.esuel.data(), c.bface.data(), c.fsufa.data(), c.lfasu.data(), &t,
             &ierro, 4);
    });
    if (ierro != 0) bad += " " + std::to_string(t);
  }
  return bad;
}

std::string compact(LayerWalls& c, int* code = nullptr) {
  std::int64_t izor = 0;
  const int iopt = 0;
  std::vector<double> blsim(1, 0.0), met(6 * c.mpoin, 0.0);
  std::vector<int> gerbk(c.mpoin, 0), lelem(c.melem, 0), lface(c.mface, 0);
  for (int ip = 1; ip <= c.mpoin; ++ip) met[6 * (ip - 1)] = ip, gerbk[ip - 1] = 3 * ip;
  int jumped = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    jumped = dravik::test::host_jump([&] {
      blcmpmsh4(&izor, &iopt, &c.ndimn, &c.nnode, &c.npoin, &c.nboun, &c.nelem, &c.nface, &c.nconi,
                &c.nconr, c.coord.data(), c.intmat.data(), c.esuel.data(), c.bface.data(),
                c.fsufa.data(), c.lfasu.data(), c.lpoib.data(), c.bconi.data(), c.bconr.data(),
                c.lpoin.data(), c.pmark.data(), lelem.data(), lface.data(), &c.mark,
                c.colpoi.data(), c.coltet.data(), c.colfac.data(), &c.mldat, &c.nplay, &c.nlcob,
                &c.nlnor, c.bldat.data(), blsim.data(), c.blcob.data(), c.blnxt.data(),
                c.blprv.data(), gerbk.data(), met.data());
    });
  });
  if (code != nullptr) *code = jumped;
  for (int ip = 1; ip <= c.npoin; ++ip) {
    // The metric and the germs follow their points.
    const int old = static_cast<int>(met[6 * (ip - 1)]);
    EXPECT_EQ(gerbk[ip - 1], 3 * old) << ip;
  }
  for (int ie = 1; ie <= c.nelem; ++ie) EXPECT_EQ(lelem[ie - 1], 0);
  for (int f = 1; f <= c.nface; ++f) EXPECT_EQ(lface[f - 1], 0);
  return out;
}

TEST(LayerCompaction, NothingDeletedLeavesTheMeshAsItWas) {
  BuiltCube c;
  const LayerWalls before = c;
  for (int& m : c.pmark) m = 7;
  c.mark = 9;
  const std::string out = compact(c);
  EXPECT_EQ(c.npoin, before.npoin);
  EXPECT_EQ(c.nelem, before.nelem);
  EXPECT_EQ(c.nface, before.nface);
  EXPECT_EQ(c.nboun, before.nboun);
  EXPECT_EQ(c.coord, before.coord);
  EXPECT_EQ(c.intmat, before.intmat);
  EXPECT_EQ(c.esuel, before.esuel);
  EXPECT_EQ(c.bface, before.bface);
  EXPECT_EQ(c.fsufa, before.fsufa);
  EXPECT_EQ(c.lfasu, before.lfasu);
  EXPECT_EQ(c.bconi, before.bconi);
  EXPECT_EQ(c.lpoib, before.lpoib);
  EXPECT_EQ(c.blnxt, before.blnxt);
  EXPECT_EQ(c.blprv, before.blprv);
  EXPECT_EQ(c.bldat, before.bldat);
  EXPECT_EQ(c.coltet, before.coltet);
  EXPECT_EQ(c.colfac, before.colfac);
  EXPECT_EQ(c.mark, 1);
  for (int ip = 1; ip <= c.npoin; ++ip) {
    EXPECT_EQ(c.pmark[ip - 1], 0);
    EXPECT_EQ(c.lpoin[ip - 1], ip);
  }
  EXPECT_NE(out.find("  Compressing data base"), std::string::npos) << out;
  EXPECT_EQ(numbers_on(out, "   npoi0 "), (std::vector<long>{270, before.nboun, 508, 1152}));
  EXPECT_EQ(numbers_on(out, "   npoin "), (std::vector<long>{270, before.nboun, 508, 1152}));
}

// Every column standing on a wall face around one wall vertex is deleted with its cap: that
// vertex's top is left to no tetrahedron. The expected mesh is renumbered here by brute force.
TEST(LayerCompaction, DeletedColumnsAreSqueezedOutAndEveryLinkFollows) {
  BuiltCube c;
  const int w = c.bface[0];  // a vertex of wall face 1
  std::vector<bool> column_gone(c.npris + 1, false), face_gone(c.nface + 1, false);
  for (int cap = c.nfac0 + 1; cap <= c.nface; ++cap) {
    const int f = c.link(4, cap);
    if (c.face(1, f) != w && c.face(2, f) != w && c.face(3, f) != w) continue;
    face_gone[cap] = true;
    const int t = c.face(4, f);
    column_gone[c.coltet[t - 1]] = true;
  }
  for (int e = 1; e <= c.nelem; ++e)
    if (c.coltet[e - 1] > 0 && column_gone[c.coltet[e - 1]]) c.intmat[4 * (e - 1)] = 0;
  for (int f = 1; f <= c.nface; ++f)
    if (face_gone[f]) c.bface[4 * (f - 1)] = 0;
  const LayerWalls old = c;

  std::vector<int> np(old.npoin + 1, 0), ne(old.nelem + 1, 0), nf(old.nface + 1, 0);
  std::vector<bool> used(old.npoin + 1, false);
  for (int e = 1; e <= old.nelem; ++e)
    if (old.tet(1, e) > 0)
      for (int j = 1; j <= 4; ++j) used[old.tet(j, e)] = true;
  int k = 0;
  for (int p = 1; p <= old.npoin; ++p) np[p] = used[p] ? ++k : 0;
  const int npoin = k;
  k = 0;
  for (int e = 1; e <= old.nelem; ++e) ne[e] = old.tet(1, e) > 0 ? ++k : 0;
  const int nelem = k;
  k = 0;
  for (int f = 1; f <= old.nface; ++f) nf[f] = old.face(1, f) > 0 ? ++k : 0;
  const int nface = k;
  ASSERT_EQ(npoin, old.npoin - 1);
  ASSERT_LT(nelem, old.nelem);
  ASSERT_LT(nface, old.nface);

  int code = -1;
  const std::string out = compact(c, &code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(c.npoin, npoin);
  EXPECT_EQ(c.nelem, nelem);
  EXPECT_EQ(c.nface, nface);
  EXPECT_EQ(c.nboun, old.nboun - 1);
  EXPECT_EQ(out.find("END-POINT DELETED"), std::string::npos);
  for (int p = 1; p <= old.npoin; ++p) {
    if (np[p] == 0) continue;
    const int q = np[p];
    for (int d = 0; d < 3; ++d) EXPECT_EQ(c.xyz(q)[d], old.xyz(p)[d]);
    EXPECT_EQ(c.blnxt[q - 1], old.blnxt[p - 1] == 0 ? 0 : np[old.blnxt[p - 1]]) << p;
    EXPECT_EQ(c.blprv[q - 1], old.blprv[p - 1] > 0 ? np[old.blprv[p - 1]] : old.blprv[p - 1]);
    EXPECT_EQ(c.colpoi[q - 1], old.colpoi[p - 1]);
    if (old.lpoib[p - 1] > 0) {
      ASSERT_GT(c.lpoib[q - 1], 0) << p;
      EXPECT_EQ(c.bconi[c.nconi * (c.lpoib[q - 1] - 1)], q);
      for (int r = 2; r <= c.nconi; ++r)
        EXPECT_EQ(c.bconi[c.nconi * (c.lpoib[q - 1] - 1) + r - 1],
                  old.bconi[old.nconi * (old.lpoib[p - 1] - 1) + r - 1]);
    }
  }
  EXPECT_EQ(c.blnxt[w - 1], 0);
  for (int ipl = 1; ipl <= c.nplay; ++ipl)
    EXPECT_EQ(c.bldat[4 * (ipl - 1)], np[old.bldat[4 * (ipl - 1)]]);
  for (int e = 1; e <= old.nelem; ++e) {
    if (ne[e] == 0) continue;
    const int t = ne[e];
    EXPECT_EQ(c.coltet[t - 1], old.coltet[e - 1]);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(c.tet(j, t), np[old.tet(j, e)]);
      const int n = old.nb(j, e);
      EXPECT_EQ(c.nb(j, t), n > 0 ? ne[n] : n < 0 ? -nf[-n] : 0) << e << " " << j;
    }
  }
  for (int f = 1; f <= old.nface; ++f) {
    if (nf[f] == 0) continue;
    const int g = nf[f];
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(c.face(j, g), np[old.face(j, f)]);
      const int l = old.link(j, f);
      EXPECT_EQ(c.link(j, g), l > 0 ? nf[l] : l);
    }
    EXPECT_EQ(c.face(4, g), old.face(4, f) > 0 ? ne[old.face(4, f)] : old.face(4, f));
    EXPECT_EQ(c.link(4, g), old.link(4, f));  // keeps the numbering of the build
    EXPECT_EQ(c.lfasu[g - 1], old.lfasu[f - 1]);
    EXPECT_EQ(c.colfac[g - 1], old.colfac[f - 1]);
  }
  EXPECT_EQ(chkvoi_of(c, c.nele0), "");
  EXPECT_EQ(numbers_on(out, "   npoin "), (std::vector<long>{npoin, c.nboun, nface, nelem}));
}

TEST(LayerCompaction, BrokenDatabaseEndsTheRunAfterTheReport) {
  struct Case {
    const char* what;
    void (*spoil)(LayerWalls&);
    const char* message;
  };
  const Case cases[] = {
      {"a vertex beyond the count",
       [](LayerWalls& c) { c.intmat[4 * (c.nelem - 1) + 2] = c.npoin + 5; },
       "  ## ERROR: BLCMPMSH4: COMPRESSION ERROR "},
      {"a background tetrahedron that loses its neighbour",
       [](LayerWalls& c) { c.intmat[0] = 0, c.coltet[0] = 0; }, "BLCMPMSH4 OUT"},
  };
  for (const Case& k : cases) {
    BuiltCube c;
    k.spoil(c);
    int code = 0;
    const std::string out = compact(c, &code);
    EXPECT_EQ(code, 8) << k.what << out;
    EXPECT_NE(out.find(k.message), std::string::npos) << k.what;
    EXPECT_NE(out.find("  Compressing data base"), std::string::npos) << k.what;
  }
}

TEST(LayerCompaction, RecordOfVertexZeroIsDroppedWithItsWarning) {
  BuiltCube c;
  const int nb = c.nboun;
  c.bconi[c.nconi * (nb - 1)] = 0;
  const std::string out = compact(c);
  EXPECT_EQ(c.nboun, nb - 1);
  EXPECT_NE(out.find("  ## ERROR: BLCMPMSH4: END-POINT DELETED \n  => TOPLOGY MAY HAVE CAHGED ! "),
            std::string::npos)
      << out;
}

TEST(LivePoints, OnlyVerticesOfLiveTetrahedraAreMarked) {
  // Tetrahedron 2 is deleted: vertex 5 is its alone.
  const int ndimn = 3, nnode = 4, npoin = 6, nelem = 3, nface = 0;
  const int intmat[12] = {1, 2, 3, 4, 0, 2, 5, 4, 2, 3, 4, 6};
  std::vector<int> lpoin(npoin, 9);
  blsetlpoin(&ndimn, &nnode, &npoin, &nelem, &nface, intmat, nullptr, lpoin.data());
  EXPECT_EQ(lpoin, (std::vector<int>{1, 2, 3, 4, 0, 6}));
}

}  // namespace
