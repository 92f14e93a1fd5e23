#include "core/layer_kit_run/kit_exchange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/mesh/mesh_record.h"

namespace {

template <class T>
T* rows(int n) {
  return static_cast<T*>(calloc(static_cast<size_t>(n), sizeof(T)));
}

// Four boundary triangles (the second deleted, the fourth flagged by its fourth entries) and
// three tetrahedra (the second deleted), capacities a little above the counts.
struct SmallMesh {
  DravikMesh m;
  SmallMesh() {
    memset(&m, 0, sizeof m);
    m.mpoin = 6, m.mboun = 6, m.mface = 5, m.melem = 4;
    m.npoin = 5, m.nboun = 4, m.nface = 4, m.nelem = 3, m.nsurf = 8;
    m.coord = rows<kro_double3>(m.mpoin);
    for (int v = 0; v < m.npoin; ++v)
      for (int d = 0; d < 3; ++d) m.coord[v][d] = 10 * v + d;
    m.bface = rows<kro_int4>(m.mface);
    m.fsufa = rows<kro_int4>(m.mface);
    m.lfasu = rows<int>(m.mface);
    const int faces[4][4] = {{1, 2, 3, -1}, {0, 2, 4, -2}, {1, 3, 4, -1}, {2, 3, 4, 1}};
    const int refs[4] = {5, 6, 7, 5};
    for (int f = 0; f < 4; ++f) {
      memcpy(m.bface[f], faces[f], sizeof(kro_int4));
      m.lfasu[f] = refs[f];
    }
    m.fsufa[3][3] = 2;
    m.fsufa[2][3] = 0;
    m.intmat = rows<kro_int4>(m.melem);
    m.coltet = rows<int>(m.melem);
    const int tets[3][4] = {{1, 2, 3, 4}, {-1, 2, 3, 5}, {1, 2, 3, 5}};
    for (int e = 0; e < 3; ++e) {
      memcpy(m.intmat[e], tets[e], sizeof(kro_int4));
      m.coltet[e] = e + 1;
    }
    m.colpoi = rows<int>(m.mpoin);
  }
  ~SmallMesh() {
    for (void* p : {(void*)m.coord, (void*)m.bface, (void*)m.fsufa, (void*)m.lfasu,
                    (void*)m.intmat, (void*)m.coltet, (void*)m.colpoi, (void*)m.esuel,
                    (void*)m.quael, (void*)m.colqua, (void*)m.priel, (void*)m.pyrel,
                    (void*)m.hexel, (void*)m.colpri, (void*)m.colpyr, (void*)m.colhex})
      free(p);
  }
};

struct Options {
  DravikParser par{};
  KroBlmOptions opt{};
  std::vector<int> walls{5, 7, 99, 0}, syms{7};
  Options(int nsurf) {
    par.NbrBlSurf = static_cast<int>(walls.size());
    par.BlSurfId = walls.data();
    par.NbrBlSym = 1;
    par.BlSymId = syms.data();
    dravik_allockroblmoptions(&opt);
    dravik_setBLSurf(nsurf, &par, &opt);
  }
  ~Options() { dravik_freeBloomOptions(&opt); }
};

TEST(KitExchange, SurfaceFlagsMarkWallsAndSymmetriesSkippingUnknownIds) {
  Options o(8);
  // 5 a wall, 7 a wall and a symmetry (the symmetry wins), 99 and 0 outside 1..8.
  EXPECT_EQ(std::vector<int>(o.opt.blsurf + 1, o.opt.blsurf + 9),
            (std::vector<int>{1, 1, 1, 1, -1, 1, 2, 1}));
}

TEST(KitExchange, CopyTurnsTrianglesAndDropsDeletedElements) {
  struct Case {
    int compress;
    std::vector<std::array<int, 3>> tfr;
    std::vector<int> ref, flag;
  } cases[] = {
      // Deleted triangle kept (flag 0); the fourth flagged 0 by its fourth entries.
      {0, {{1, 3, 2}, {0, 4, 2}, {1, 4, 3}, {2, 4, 3}}, {5, 6, 7, 5}, {-1, 0, 2, 0}},
      {1, {{1, 3, 2}, {1, 4, 3}, {2, 4, 3}}, {5, 7, 5}, {-1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compress);
    SmallMesh s;
    Options o(s.m.nsurf);
    KroBloom k;
    dravik_iniKroBlm(&k, &s.m);
    EXPECT_EQ(k.nblis, -1);
    EXPECT_EQ(k.ibl, -1);
    dravik_setarraysforbloom(c.compress, &k, &o.opt, &s.m);
    ASSERT_EQ(k.nface, static_cast<int>(c.tfr.size()));
    for (int f = 1; f <= k.nface; ++f) {
      EXPECT_EQ((std::array<int, 3>{k.Tfr[f][0], k.Tfr[f][1], k.Tfr[f][2]}), c.tfr[f - 1]) << f;
      EXPECT_EQ(k.TfrRef[f], c.ref[f - 1]) << f;
      EXPECT_EQ(k.ibcibf[f], c.flag[f - 1]) << f;
    }
    ASSERT_EQ(k.nelem, 2);
    EXPECT_EQ(k.Tet[2][0], 1);
    EXPECT_EQ(k.Tet[2][3], 5);
    EXPECT_EQ(k.TetRef[1], 1);
    EXPECT_EQ(k.TetRef[2], 3);
    EXPECT_EQ(k.npoin, 5);
    EXPECT_EQ(k.Crd[5][2], 42.0);
    dravik::detail::free_kit_exchange(&k, nullptr, 0);
  }
}

TEST(KitExchange, CopyBackGrowsTheRecordAndClearsColoursPastTheBoundary) {
  SmallMesh s;
  for (int v = 0; v < s.m.npoin; ++v) s.m.colpoi[v] = 9;
  // A merged mesh with more vertices, faces and elements than the record holds.
  KroBloom k{};
  k.npoin = 8, k.nface = 6, k.nelem = 5;
  k.Crd = rows<kro_double3>(k.npoin + 1);
  for (int v = 1; v <= k.npoin; ++v) k.Crd[v][0] = v;
  k.Tfr = rows<kro_int3>(k.nface + 1);
  for (int f = 1; f <= k.nface; ++f) k.Tfr[f][0] = f, k.Tfr[f][1] = f + 1, k.Tfr[f][2] = f + 2;
  s.m.nequa = 1, s.m.nepri = 2, s.m.nboun = 3;
  k.Qfr = rows<kro_int4>(2);
  k.Qfr[1][3] = 7;
  k.TfrRef = rows<int>(k.nface + 2);
  for (int i = 1; i <= k.nface + 1; ++i) k.TfrRef[i] = 100 + i;
  k.Tet = rows<kro_int4>(k.nelem + 1);
  k.Tet[5][0] = 8;
  k.Pri = rows<kro_int6>(3);
  k.Pri[2][5] = 6;
  k.TetRef = rows<int>(k.nelem + 3);
  for (int i = 1; i <= k.nelem + 2; ++i) k.TetRef[i] = 200 + i;
  dravik_updateDravikMeshfromKroBlm(&k, &s.m);
  EXPECT_EQ(s.m.mpoin, 8);
  EXPECT_EQ(s.m.npoin, 8);
  EXPECT_EQ(s.m.coord[7][0], 8.0);
  EXPECT_EQ(std::vector<int>(s.m.colpoi, s.m.colpoi + 8), (std::vector<int>{9, 9, 9, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.m.mface, 6);
  EXPECT_EQ(s.m.nface, 6);
  EXPECT_EQ((std::vector<int>{s.m.bface[5][0], s.m.bface[5][1], s.m.bface[5][2]}),
            (std::vector<int>{6, 8, 7}));
  EXPECT_EQ(s.m.lfasu[5], 106);
  EXPECT_EQ(s.m.colqua[0], 107);
  EXPECT_EQ(s.m.quael[0][3], 7);
  EXPECT_EQ(s.m.nelem, 5);
  EXPECT_EQ(s.m.intmat[4][0], 8);
  EXPECT_EQ(s.m.coltet[4], 205);
  EXPECT_EQ(s.m.priel[1][5], 6);
  EXPECT_EQ((std::vector<int>{s.m.colpri[0], s.m.colpri[1]}), (std::vector<int>{206, 207}));
  dravik::detail::free_kit_exchange(&k, nullptr, 0);
}

}  // namespace
