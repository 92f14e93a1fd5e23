// The compactions on cube.mesh spread out: every point, tetrahedron and face moved to an even
// slot with a dead one before it, every number and every attached value rewritten to match.
// Compacted, the spread mesh must give back the cube's own arrays, each entity with its data.
#include "core/kernel/layers/forced_layer_closing/layer_compaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// The arrays the compactions read and write, 1-based, with per-entity values that tell the
// entities apart.
struct LayerDb {
  int npoin = 0, nboun = 0, nelem = 0, nface = 0, nconi = 6, nconr = 5, mark = 9, nfabo = 0;
  std::vector<double> coord, dispw, grapw, met, field, metfd, velem, qelem, aface, qface, bconr;
  std::vector<int> intmat, esuel, bface, fsufa, lfasu, lpoib, bconi, lpoin, pmark, lelem, lface,
      base, bfabo, colpoi, coltet, ledge;

  // Values of point p, tetrahedron e, face f of the compact mesh (the spread one carries the
  // same values at the moved slots).
  static double pv(int p, int k) { return 1000.0 * p + k; }
  static double ev(int e, int k) { return -1000.0 * e - k; }

  // The compact form of cube.mesh with its database and values.
  static LayerDb compact() {
    KernelMesh k;
    dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), k);
    dravik::test::build_with_hash(k);
    dravik::test::brute_face_links(k);
    LayerDb d;
    d.npoin = k.npoin, d.nelem = k.nelem, d.nface = k.nface;
    d.coord = k.coord, d.intmat = k.intmat, d.esuel = k.esuel, d.bface = k.bface;
    d.fsufa = k.fsufa, d.lfasu = k.lfasu;
    d.nboun = dravik::test::number_boundary_vertices(k, d.lpoib);
    d.bconi.assign(d.nconi * d.nboun, 0);
    d.bconr.assign(d.nconr * d.nboun, 0);
    for (int p = 1; p <= d.npoin; ++p)
      if (d.lpoib[p - 1] != 0) {
        const int ib = d.lpoib[p - 1];
        d.bconi[d.nconi * (ib - 1)] = p;
        d.bconi[d.nconi * (ib - 1) + 3] = 2;
        d.bconr[d.nconr * (ib - 1)] = pv(p, 9);
      }
    for (int p = 1; p <= d.npoin; ++p) {
      d.dispw.push_back(pv(p, 1));
      d.field.push_back(pv(p, 2));
      d.colpoi.push_back(p % 3);
      for (int k = 0; k < 3; ++k) d.grapw.push_back(pv(p, 10 + k));
      for (int k = 0; k < 6; ++k) d.met.push_back(pv(p, 20 + k)), d.metfd.push_back(pv(p, 30 + k));
    }
    for (int e = 1; e <= d.nelem; ++e) {
      d.velem.push_back(ev(e, 1));
      d.qelem.push_back(ev(e, 2));
      d.ledge.push_back(e % 2);
      d.coltet.push_back(e % 4);
    }
    for (int f = 1; f <= d.nface; ++f) {
      d.aface.push_back(ev(f, 3));
      d.qface.push_back(ev(f, 4));
    }
    // Two body faces: copies of the first two boundary faces.
    d.nfabo = 2;
    d.bfabo = {d.bface[0], d.bface[1], d.bface[2], 0, d.bface[4], d.bface[5], d.bface[6], 0};
    d.lpoin.resize(d.npoin);
    for (int p = 1; p <= d.npoin; ++p) d.lpoin[p - 1] = p;
    d.pmark.assign(d.npoin, 0);
    d.lelem.assign(d.nelem, 0);
    d.lface.assign(d.nface, 0);
    d.base.assign(d.npoin, 0);
    return d;
  }

  // Entity i of the compact mesh at slot 2i, a dead entity at 2i - 1.
  LayerDb spread() const {
    LayerDb s = *this;
    auto to = [](int i) { return 2 * i; };
    auto move = [&](auto& out, const auto& in, int n, int w, auto dead) {
      out.assign(2 * n * w, dead);
      for (int i = 1; i <= n; ++i)
        for (int k = 0; k < w; ++k) out[w * (to(i) - 1) + k] = in[w * (i - 1) + k];
    };
    s.npoin = 2 * npoin, s.nelem = 2 * nelem, s.nface = 2 * nface;
    move(s.coord, coord, npoin, 3, 0.5);
    move(s.dispw, dispw, npoin, 1, 0.5);
    move(s.field, field, npoin, 1, 0.5);
    move(s.grapw, grapw, npoin, 3, 0.5);
    move(s.met, met, npoin, 6, 0.5);
    move(s.metfd, metfd, npoin, 6, 0.5);
    move(s.colpoi, colpoi, npoin, 1, 7);
    move(s.lpoib, lpoib, npoin, 1, 0);
    s.lpoin.assign(s.npoin, 0);
    for (int p = 1; p <= npoin; ++p) s.lpoin[to(p) - 1] = to(p);
    s.pmark.assign(s.npoin, 3);
    move(s.intmat, intmat, nelem, 4, 0);
    move(s.esuel, esuel, nelem, 4, 0);
    for (int e = 1; e <= nelem; ++e)
      for (int j = 0; j < 4; ++j) {
        int& v = s.intmat[4 * (to(e) - 1) + j];
        v = to(v);
        int& n = s.esuel[4 * (to(e) - 1) + j];
        n = n > 0 ? to(n) : -to(-n);
      }
    move(s.velem, velem, nelem, 1, 0.5);
    move(s.qelem, qelem, nelem, 1, 0.5);
    move(s.ledge, ledge, nelem, 1, 7);
    move(s.coltet, coltet, nelem, 1, 7);
    s.lelem.assign(s.nelem, 0);
    move(s.bface, bface, nface, 4, 0);
    move(s.fsufa, fsufa, nface, 4, 0);
    for (int f = 1; f <= nface; ++f) {
      for (int j = 0; j < 3; ++j) {
        int& v = s.bface[4 * (to(f) - 1) + j];
        v = to(v);
        int& g = s.fsufa[4 * (to(f) - 1) + j];
        g = g > 0 ? to(g) : (g < 0 ? -to(-g) : 0);
      }
      int& owner = s.bface[4 * (to(f) - 1) + 3];
      owner = to(owner);
    }
    move(s.lfasu, lfasu, nface, 1, 0);
    move(s.aface, aface, nface, 1, 0.5);
    move(s.qface, qface, nface, 1, 0.5);
    s.lface.assign(s.nface, 0);
    s.base.assign(s.npoin, 0);
    for (int& v : s.bfabo)
      if (v > 0) v = to(v);
    // Boundary records: a dead one before each, the first on point 0.
    s.nboun = 2 * nboun;
    move(s.bconi, bconi, nboun, nconi, 0);
    move(s.bconr, bconr, nboun, nconr, 0.0);
    for (int ib = 1; ib <= nboun; ++ib) {
      s.bconi[nconi * (to(ib) - 1)] = to(bconi[nconi * (ib - 1)]);
      s.bconi[nconi * (to(ib) - 2)] = ib == 1 ? 0 : to(bconi[nconi * (ib - 1)]) - 1;
      s.lpoib[to(bconi[nconi * (ib - 1)]) - 1] = to(ib);
    }
    return s;
  }

  int run(bool fast, int* itet0, std::string* out) {
    int code = 0;
    const int three = 3, four = 4;
    *out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        if (fast) {
          bl_fastmsh4(&three, &four, &npoin, &nboun, &nelem, &nface, &nconi, &nconr, coord.data(),
                      intmat.data(), esuel.data(), bface.data(), fsufa.data(), lfasu.data(),
                      lpoib.data(), bconi.data(), bconr.data(), lpoin.data(), pmark.data(),
                      lelem.data(), lface.data(), &mark, base.data(), &nfabo, bfabo.data(),
                      dispw.data(), grapw.data(), met.data(), colpoi.data(), coltet.data(),
                      field.data(), metfd.data(), velem.data(), qelem.data(), aface.data(),
                      qface.data(), ledge.data(), itet0);
        } else {
          bl_cmpmsh4(&three, &four, &npoin, &nboun, &nelem, &nface, &nconi, &nconr, coord.data(),
                     intmat.data(), esuel.data(), bface.data(), fsufa.data(), lfasu.data(),
                     lpoib.data(), bconi.data(), bconr.data(), lpoin.data(), pmark.data(),
                     lelem.data(), lface.data(), &mark, base.data(), &nfabo, bfabo.data(),
                     dispw.data(), grapw.data(), met.data(), colpoi.data(), coltet.data(),
                     field.data(), metfd.data(), velem.data(), qelem.data(), aface.data(),
                     qface.data(), ledge.data());
        }
      });
    });
    return code;
  }
};

template <class T>
std::vector<T> head(const std::vector<T>& v, int n) {
  return std::vector<T>(v.begin(), v.begin() + n);
}

TEST(LayerCompaction, SpreadCubeComesBackEntityByEntity) {
  const LayerDb cube = LayerDb::compact();
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "bl_fastmsh4" : "bl_cmpmsh4");
    LayerDb s = cube.spread();
    int itet0 = 2 * 17;
    std::string out;
    ASSERT_EQ(s.run(fast, &itet0, &out), 0) << out;
    ASSERT_EQ(s.npoin, cube.npoin);
    ASSERT_EQ(s.nelem, cube.nelem);
    ASSERT_EQ(s.nface, cube.nface);
    ASSERT_EQ(s.nboun, cube.nboun);
    const int np = cube.npoin, ne = cube.nelem, nf = cube.nface, nb = cube.nboun;
    EXPECT_EQ(head(s.coord, 3 * np), cube.coord);
    EXPECT_EQ(head(s.dispw, np), cube.dispw);
    EXPECT_EQ(head(s.field, np), cube.field);
    EXPECT_EQ(head(s.grapw, 3 * np), cube.grapw);
    EXPECT_EQ(head(s.met, 6 * np), cube.met);
    EXPECT_EQ(head(s.metfd, 6 * np), cube.metfd);
    EXPECT_EQ(head(s.colpoi, np), cube.colpoi);
    EXPECT_EQ(head(s.intmat, 4 * ne), cube.intmat);
    EXPECT_EQ(head(s.esuel, 4 * ne), cube.esuel);
    EXPECT_EQ(head(s.velem, ne), cube.velem);
    EXPECT_EQ(head(s.qelem, ne), cube.qelem);
    EXPECT_EQ(head(s.ledge, ne), cube.ledge);
    EXPECT_EQ(head(s.coltet, ne), cube.coltet);
    EXPECT_EQ(head(s.bface, 4 * nf), cube.bface);
    for (int f = 0; f < nf; ++f)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(s.fsufa[4 * f + j], cube.fsufa[4 * f + j]);
    EXPECT_EQ(head(s.lfasu, nf), cube.lfasu);
    EXPECT_EQ(head(s.aface, nf), cube.aface);
    EXPECT_EQ(head(s.qface, nf), cube.qface);
    EXPECT_EQ(head(s.bconi, 6 * nb), cube.bconi);
    EXPECT_EQ(head(s.bconr, 5 * nb), cube.bconr);
    EXPECT_EQ(head(s.lpoib, np), cube.lpoib);
    EXPECT_EQ(head(s.lpoin, np), cube.lpoin);
    for (int v : s.lelem) EXPECT_EQ(v, 0);
    for (int v : s.lface) EXPECT_EQ(v, 0);
    EXPECT_EQ(s.mark, 1);
    // The record on point 0 is dropped with its message.
    EXPECT_NE(out.find(fast ? "  ## ERROR: CMPMSH: END-POINT DELETED"
                            : "  ## ERROR: BLCMPMSH: END-POINT DELETED"),
              std::string::npos);
    if (fast) {
      EXPECT_EQ(itet0, 17);
    } else {
      EXPECT_EQ(s.bfabo, cube.bfabo);
      for (int p = 1; p <= np; ++p) {
        const int e = s.base[p - 1];
        ASSERT_TRUE(e >= 1 && e <= ne) << p;
        bool holds = false;
        for (int j = 0; j < 4; ++j) holds = holds || s.intmat[4 * (e - 1) + j] == p;
        EXPECT_TRUE(holds) << p;
      }
      const std::string before = "   BL   npoi0 " +
                                 std::string(12 - std::to_string(2 * np).size(), ' ') +
                                 std::to_string(2 * np);
      EXPECT_NE(out.find(before), std::string::npos) << out;
      EXPECT_NE(out.find("  BL  Compressing data base"), std::string::npos);
    }
  }
}

TEST(LayerCompaction, AnElementOnADepartingPointStopsBeforeAnythingMoves) {
  const LayerDb cube = LayerDb::compact();
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "bl_fastmsh4" : "bl_cmpmsh4");
    LayerDb s = cube.spread();
    // Point 2 (compact 1) merged into point 4 (compact 2): its tetrahedra still name it.
    const int merged = 2, into = 4;
    s.lpoin[merged - 1] = into;
    int named = 0;
    for (int e = 1; e <= s.nelem; ++e)
      for (int j = 0; j < 4; ++j) named += s.intmat[4 * (e - 1) + j] == merged;
    ASSERT_GT(named, 0);
    int itet0 = 2;
    std::string out;
    EXPECT_EQ(s.run(fast, &itet0, &out), DRAVIK_EXIT_TOPOLOGY);
    EXPECT_EQ(s.npoin, 2 * cube.npoin);
    EXPECT_EQ(s.nelem, 2 * cube.nelem);
    if (!fast) {
      EXPECT_NE(out.find("  ## ERROR: BLCMPMSH: INVALID POINT POINTER"), std::string::npos);
      EXPECT_NE(out.find("  THE UNDELETED POINTS ID GIVES TET = ["), std::string::npos);
      // Repaired in place: the tetrahedra name the point it was merged into.
      for (int e = 1; e <= s.nelem; ++e)
        for (int j = 0; j < 4; ++j) EXPECT_NE(s.intmat[4 * (e - 1) + j], merged);
    } else {
      EXPECT_NE(out.find("  ## ERROR: CMPMSH: COMPRESSION ERROR "), std::string::npos);
    }
  }
}

}  // namespace
