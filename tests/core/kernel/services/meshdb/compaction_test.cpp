// Full compaction of a mesh left with holes by a remeshing pass, and its earlier generations.
#include "core/kernel/services/meshdb/compaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "carved_mesh.h"
#include "carved_runs.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::test {
namespace {

int count_live(const std::vector<int>& a, int n) {
  int live = 0;
  for (int i = 0; i < n; ++i) live += a[4 * i] > 0;
  return live;
}

TEST(CarvedMesh, HolesAreClosedAndTheDatabaseIsSound) {
  CarvedMesh c("cube.mesh", 0.2, 3);
  const KernelMesh& m = c.d.m;
  EXPECT_EQ(static_cast<int>(c.free_tets.size()), 78);  // 20% of 390
  EXPECT_EQ(count_live(m.intmat, m.nelem), m.nelem - 78);
  EXPECT_EQ(count_live(m.bface, m.nface), m.nface - static_cast<int>(c.free_faces.size()));
  for (int ie : c.free_tets) EXPECT_LE(m.intmat[4 * (ie - 1)], 0);
  for (int f : c.free_faces) EXPECT_LE(m.bface[4 * (f - 1)], 0);
  int ierro = -1;
  const std::string out = capture_stdout([&] {
    checktopo(c.d.izor(), &c.d.ndimn, &c.d.nnode, &c.d.m.npoin, &c.d.m.nface, &c.d.m.nelem,
              m.coord.data(), c.d.lpoib.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(),
              m.intmat.data(), m.esuel.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0) << out;
  const CarvedMesh::Before b = c.before();
  EXPECT_GT(b.typed_dropped, 0);  // ridge edges on vertices the carving orphaned
  EXPECT_LT(b.kept.size(), static_cast<size_t>(m.npoin));
}

struct Carving {
  const char* source;
  double fraction;
  unsigned seed;
};

// About a fifth of the tetrahedra of real meshes deleted; after compaction the counts are the
// live entities, the topology check passes, esuel is what a fresh build finds, ridge edges
// keep type and reference and no edge names vertex 0.
TEST(Cmpmsh4, CarvedMeshesCompactToTheirLiveEntities) {
  const Carving cases[] = {{"cube.mesh", 0.2, 3},   {"cube.mesh", 0.2, 11}, {"part.mesh", 0.2, 5},
                           {"sphere.mesh", 0.2, 2}, {"cube:4", 0.25, 1},    {"part.mesh", 0.6, 9}};
  int dangling = 0;
  for (const Carving& k : cases) {
    CarvedMesh c(k.source, k.fraction, k.seed);
    const CarvedMesh::Before b = c.before();
    dangling += b.typed_dropped;
    const Outcome r = run_cmpmsh4(c);
    EXPECT_EQ(r.code, 0) << k.source << " " << k.seed << "\n" << r.out;
    EXPECT_EQ(r.out, "") << k.source << " " << k.seed;
    EXPECT_EQ(c.check(b), "") << k.source << " " << k.seed;
  }
  EXPECT_GT(dangling, 0);
}

int fsufa_negative(const KernelMesh& m) {
  int n = 0;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) n += m.bface[4 * (f - 1)] > 0 && m.fsufa[4 * (f - 1) + j - 1] < 0;
  return n;
}

TEST(Cmpmsh4, NonManifoldCyclesStayCycles) {
  // A deep carving leaves tetrahedra that touch along an edge only.
  CarvedMesh c("part.mesh", 0.6, 9);
  ASSERT_GT(fsufa_negative(c.d.m), 0);
  const CarvedMesh::Before b = c.before();
  EXPECT_EQ(run_cmpmsh4(c).code, 0);
  EXPECT_EQ(fsufa_negative(c.d.m), fsufa_negative(b.m));
  EXPECT_EQ(c.check(b), "");
}

TEST(Cmpmsh4, NothingDeletedComesBackAsItWas) {
  CarvedMesh c("cube:2", 0.0, 1);
  const CarvedMesh::Before b = c.before();
  const std::vector<int> bconi = c.d.bconi;
  const auto hash = c.hash_edges();
  EXPECT_EQ(run_cmpmsh4(c).code, 0);
  const KernelMesh& m = c.d.m;
  EXPECT_EQ(m.coord, b.m.coord);
  EXPECT_EQ(m.intmat, b.m.intmat);
  EXPECT_EQ(m.esuel, b.m.esuel);
  EXPECT_EQ(m.bface, b.m.bface);
  EXPECT_EQ(m.fsufa, b.m.fsufa);
  EXPECT_EQ(c.d.bconi, bconi);
  EXPECT_EQ(c.d.lpoib, b.lpoib);
  EXPECT_EQ(c.hash_edges(), hash);
  EXPECT_EQ(c.check(b), "");  // lpoin the identity, stamps 0, mark 1
}

TEST(Cmpmsh4, EmptyMeshIsNotTouched) {
  DravikMesh rec;
  dravik_NullifyMesh(&rec);
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  int npoin = 5, nboun = 2, nelem = 0, nface = 0, mark = 7;
  std::vector<int> iopt(nopt, 1), ints(64, -3), lpoin(8, -2);
  std::vector<double> reals(64, 0.5);
  int* i = ints.data();
  double* r = reals.data();
  const std::string out = capture_stdout([&] {
    cmpmsh4(&nopt, iopt.data(), &rec.imsh, &ndimn, &nnode, &npoin, &nboun, &nelem, &nface, &nconi,
            &nconr, r, i, i, i, i, i, i, i, r, lpoin.data(), i, i, i, &mark, i, i, i, r, r, r, r, r,
            r, i, i);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(npoin, 5);
  EXPECT_EQ(nboun, 2);
  EXPECT_EQ(mark, 7);
  EXPECT_EQ(lpoin, std::vector<int>(8, -2));
  EXPECT_EQ(ints, std::vector<int>(64, -3));
  dravik_FreeMesh(&rec);
}

// cube:2 has 27 vertices, the centre (14) the only interior one.
TEST(Cmpmsh4, SurfaceMeshKeepsTheVerticesAndOwnersOfItsFaces) {
  CarvedMesh c("cube:2", 0.0, 1);
  KernelMesh& m = c.d.m;
  const std::vector<int> bface = m.bface;
  m.nelem = 0;
  const Outcome r = run_cmpmsh4(c);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(m.npoin, 26);
  EXPECT_EQ(c.d.nboun, 26);
  EXPECT_EQ(m.nface, 48);
  bool same = true;
  for (size_t k = 0; k < bface.size(); ++k) {
    const int v = bface[k];
    same = same && m.bface[k] == (k % 4 == 3 ? v : v - (v > 14));
  }
  EXPECT_TRUE(same);
  EXPECT_EQ(m.xyz(14)[0], 1.0);  // old vertex 15: (2, 1, 1) / 2
}

TEST(Cmpmsh4, WithoutElementsTheRidgeEdgesKeepTheirEnds) {
  CarvedMesh c("cube:2", 0.0, 1);
  KernelMesh& m = c.d.m;
  m.nelem = m.nface = 0;
  const Outcome r = run_cmpmsh4(c);
  EXPECT_EQ(r.code, 0) << r.out;
  // The twelve sides of the cube, two edges each: 8 corners and 12 mid-side vertices.
  EXPECT_EQ(m.npoin, 20);
  EXPECT_EQ(c.d.nboun, 20);
  int typed = 0;
  for (const auto& e : c.hash_edges()) {
    if (e[2] == 0) continue;
    ++typed;
    EXPECT_TRUE(e[0] >= 1 && e[0] <= 20 && e[1] >= 1 && e[1] <= 20) << e[0] << " " << e[1];
  }
  EXPECT_EQ(typed, 24);
}

// A boundary record of a vertex that no live face holds: dropped, unless required.
TEST(Cmpmsh4, RecordOffTheSurfaceSurvivesOnlyWhenRequired) {
  for (const int kind : {2, 0, -1, -2}) {
    CarvedMesh c("cube:2", 0.0, 1);
    c.d.lpoib[13] = ++c.d.nboun;
    c.d.bconi.insert(c.d.bconi.end(), {14, 0, c.d.nboun, kind, 0, 0});
    c.bconr.insert(c.bconr.end(), 5, 1.0);
    const Outcome r = run_cmpmsh4(c);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(c.d.nboun, kind < 0 ? 27 : 26) << kind;
    EXPECT_EQ(c.d.lpoib[13], kind < 0 ? 27 : 0) << kind;
  }
}

TEST(Cmpmsh4, SecondRecordOfAVertexIsDropped) {
  CarvedMesh c("cube:2", 0.0, 1);
  const int ib = c.d.lpoib[0];
  c.d.bconi.insert(c.d.bconi.end(), {1, 0, ++c.d.nboun, 2, 0, 0});
  c.bconr.insert(c.bconr.end(), 5, 1.0);
  EXPECT_EQ(run_cmpmsh4(c).code, 0);
  EXPECT_EQ(c.d.nboun, 26);
  EXPECT_EQ(c.d.lpoib[0], ib);
  EXPECT_EQ(c.d.bconi[c.d.nconi * (ib - 1) + 2], ib);  // the first record, in its place
}

// Slots beyond the new counts are the next ones appended entities take: they come back
// unstamped, and no vertex there keeps a boundary record number.
TEST(Cmpmsh4, StampsAreRestartedOverTheOldCounts) {
  CarvedMesh c("cube.mesh", 0.2, 3);
  const CarvedMesh::Before b = c.before();
  ASSERT_EQ(run_cmpmsh4(c).code, 0);
  ASSERT_LT(c.d.m.npoin, b.m.npoin);
  ASSERT_LT(c.d.m.nelem, b.m.nelem);
  EXPECT_EQ(c.pmark, std::vector<int>(b.m.npoin, 0));
  EXPECT_EQ(c.tmark, std::vector<int>(b.m.nelem, 0));
  EXPECT_EQ(c.fmark, std::vector<int>(b.m.nface, 0));
  EXPECT_EQ(std::vector<int>(c.d.lpoib.begin() + c.d.m.npoin, c.d.lpoib.begin() + b.m.npoin),
            std::vector<int>(b.m.npoin - c.d.m.npoin, 0));
}

TEST(Cmpmsh4, RequiredVertexLeftWithoutElementIsReportedAndDropped) {
  CarvedMesh c("cube.mesh", 0.2, 3);
  CarvedMesh::Before b = c.before();
  int lost = 0;
  for (int ip = 1; ip <= c.d.m.npoin && lost == 0; ++ip)
    if (c.d.lpoib[ip - 1] > 0 && !std::binary_search(b.kept.begin(), b.kept.end(), ip)) lost = ip;
  ASSERT_GT(lost, 0);
  c.d.kind(lost) = -1;
  b = c.before();
  const Outcome r = run_cmpmsh4(c);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "  ## ERROR: A REQUIRED VERTICES IS REMOVED " + field(lost) + "\n");
  EXPECT_EQ(c.check(b), "");
}

TEST(Cmpmsh4, FacesLeftWithoutTetrahedraEndTheRunBeforeAnythingMoves) {
  CarvedMesh c("cube:1", 0.0, 1);
  KernelMesh& m = c.d.m;
  for (int ie = 1; ie <= m.nelem; ++ie) m.tet(1, ie) = 0;
  const KernelMesh was = m;
  const Outcome r = run_cmpmsh4(c);
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_EQ(occurrences(r.out, "  ## ERROR: CMPMSH4: INVALID POINT POINTER\n"), 36);
  EXPECT_NE(r.out.find(" FACE = ["), std::string::npos) << r.out;
  EXPECT_EQ(moved(m, was), "");
}

TEST(Cmpmsh4, BrokenDatabaseOnEntryEndsTheRun) {
  CarvedMesh c("cube.mesh", 0.2, 3);
  KernelMesh& m = c.d.m;
  const int f = c.before().live_faces[4];
  m.face(4, f) = m.face(4, f) == 1 ? 2 : 1;
  const int npoin = m.npoin, nelem = m.nelem;
  const Outcome r = run_cmpmsh4(c);
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(r.out.find("  ** internal error: please report : cmpmsh4: invalid topology (1) \n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(m.npoin, npoin);
  EXPECT_EQ(m.nelem, nelem);
}

TEST(Cmpmsh4, VerboseRunReportsTheCounts) {
  CarvedMesh c("cube:2", 0.25, 4);
  c.iopt[DRAVIK_IOPT_VERBOSITY - 1] = 1;
  const CarvedMesh::Before b = c.before();
  const Outcome r = run_cmpmsh4(c);
  EXPECT_EQ(r.code, 0);
  // 12 tetrahedra carved, 16 faces closing the holes, three vertices orphaned and the centre
  // exposed (a 27th record); check() below confirms these counts against the live entities.
  EXPECT_EQ(r.out,
            " \n"
            "  Compressing data base\n"
            "  Nbr BL-tets.            4\n"
            "   npoi0           27 nbou0         27 nfac0         64 nele0             48\n"
            "   npoin           24 nboun         24 nface         50 nelem             36\n");
  EXPECT_EQ(c.check(b), "");
}

// ---- earlier generations ----------------------------------------------------------------

enum class Gen { k1, k2, k3 };

// Per-vertex arrays that only cmpmsh3 carries.
struct Extra {
  std::vector<double> usrmet, dispw;
  std::vector<int> ledge;
  explicit Extra(int np) : usrmet(6 * np), dispw(np), ledge(np) {
    for (int ip = 1; ip <= np; ++ip) {
      usrmet[6 * (ip - 1) + 2] = -ip;
      dispw[ip - 1] = 0.5 * ip;
      ledge[ip - 1] = 7 * ip;
    }
  }
};

Outcome run_earlier(Gen g, CarvedMesh& c, Extra& x) {
  KernelMesh& m = c.d.m;
  int* nb = &c.d.nboun;
  return run([&] {
    switch (g) {
      case Gen::k1:
        cmpmsh(&c.d.ndimn, &c.d.nnode, &m.npoin, nb, &m.nelem, &m.nface, &c.d.nconi, &c.nconr,
               m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
               m.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), c.lpoin.data(),
               c.tmark.data(), c.fmark.data(), &c.mark, c.base.data());
        break;
      case Gen::k2:
        cmpmsh2(&c.d.ndimn, &c.d.nnode, &m.npoin, nb, &m.nelem, &m.nface, &c.d.nconi, &c.nconr,
                m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
                m.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), c.lpoin.data(),
                c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.base.data(), nullptr,
                c.met.data());
        break;
      case Gen::k3:
        cmpmsh3(&c.d.ndimn, &c.d.nnode, &m.npoin, nb, &m.nelem, &m.nface, &c.d.nconi, &c.nconr,
                m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
                m.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), c.colpoi.data(),
                c.coltet.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(),
                &c.mark, c.base.data(), nullptr, x.usrmet.data(), c.met.data(), x.dispw.data(),
                c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                x.ledge.data());
        break;
    }
  });
}

// The caller's marks: the vertices of the live tetrahedra, and `extra` (an isolated vertex).
void mark_kept(CarvedMesh& c, const std::vector<int>& kept, int extra) {
  std::fill(c.lpoin.begin(), c.lpoin.end(), 0);
  for (int ip : kept) c.lpoin[ip - 1] = ip;
  if (extra > 0) c.lpoin[extra - 1] = extra;
}

int first_orphan(const CarvedMesh& c, const std::vector<int>& kept) {
  for (int ip = 1; ip <= c.d.m.npoin; ++ip)
    if (!std::binary_search(kept.begin(), kept.end(), ip)) return ip;
  return 0;
}

TEST(EarlierCompactions, CallerKeepsAnIsolatedVertex) {
  for (const Gen g : {Gen::k1, Gen::k2, Gen::k3}) {
    const int gen = static_cast<int>(g) + 1;
    CarvedMesh c("cube.mesh", 0.2, 3);
    Extra x(c.d.m.npoin);
    CarvedMesh::Before b = c.before();
    const int orphan = first_orphan(c, b.kept);
    ASSERT_GT(orphan, 0);
    mark_kept(c, b.kept, orphan);
    b.kept.insert(std::lower_bound(b.kept.begin(), b.kept.end(), orphan), orphan);
    const Outcome r = run_earlier(g, c, x);
    ASSERT_EQ(r.code, 0) << gen << "\n" << r.out;
    EXPECT_NE(r.out.find(" \n  Compressing data base\n   npoi0 "), std::string::npos) << r.out;
    EXPECT_EQ(c.d.m.npoin, static_cast<int>(b.kept.size())) << gen;

    // Without an edge hash of their own, the hash is re-keyed here as a caller would.
    std::vector<int> map(b.m.npoin, 0);
    for (size_t k = 0; k < b.kept.size(); ++k) map[b.kept[k] - 1] = static_cast<int>(k + 1);
    for (auto e : b.hash)
      if (map[e[0] - 1] == 0 || map[e[1] - 1] == 0) {
        int old[4], ierro = 0;
        gloremhashefr(c.d.izor(), &e[0], &e[1], old, &ierro);
      }
    int ierro = 0;
    glocmphashefr(c.d.izor(), map.data(), &ierro);
    EXPECT_EQ(
        c.check(b, CarvedMesh::kSkipRecords | CarvedMesh::kSkipStamps | CarvedMesh::kSkipData), "")
        << gen;

    // Every record of a kept vertex stays: the isolated one too.
    std::vector<char> seen(b.m.npoin + 1, 0);
    int records = 0;
    for (size_t ib = 0; ib < b.bconi.size() / 6; ++ib) {
      const int ip = b.bconi[6 * ib];
      if (map[ip - 1] > 0 && !seen[ip]) ++records, seen[ip] = 1;
    }
    EXPECT_EQ(c.d.nboun, records) << gen;
    EXPECT_GT(c.d.lpoib[map[orphan - 1] - 1], 0) << gen;
    EXPECT_EQ(c.mark, 1);
    EXPECT_EQ(c.tmark, std::vector<int>(b.m.nelem, 0)) << gen;
    EXPECT_EQ(c.fmark, std::vector<int>(b.m.nface, 0)) << gen;
    if (g != Gen::k1) {
      EXPECT_EQ(c.pmark, std::vector<int>(b.m.npoin, 0)) << gen;
    }
    for (int k = 1; k <= c.d.m.npoin; ++k) {
      ASSERT_EQ(c.lpoin[k - 1], k);
      ASSERT_TRUE(g == Gen::k1 || c.pmark[k - 1] == 0) << k;
      const int ib = c.d.lpoib[k - 1];
      ASSERT_TRUE(ib == 0 || c.d.bconi[6 * (ib - 1)] == k) << k;
    }
    if (g == Gen::k3) {
      for (int k = 1; k <= c.d.m.npoin; ++k) {
        const int ip = b.kept[k - 1];
        ASSERT_EQ(x.ledge[k - 1], 7 * ip);
        ASSERT_EQ(x.dispw[k - 1], 0.5 * ip);
        ASSERT_EQ(x.usrmet[6 * (k - 1) + 2], -ip);
        ASSERT_EQ(c.colpoi[k - 1], ip);
      }
      for (int k = 1; k <= c.d.m.nelem; ++k) ASSERT_EQ(c.velem[k - 1], b.live_tets[k - 1]);
      for (int k = 1; k <= c.d.m.nface; ++k) ASSERT_EQ(c.aface[k - 1], b.live_faces[k - 1]);
    }
  }
}

TEST(EarlierCompactions, DroppingAVertexOfALiveElementEndsTheRun) {
  struct Case {
    Gen g;
    const char* tet_line;
    const char* face_line;
  } cases[] = {
      {Gen::k1, "  ## ERROR: CMPMSH: INVALID POINT \n", "  ## ERROR: CMPMSH: INVALID POINT \n"},
      {Gen::k2, "  ## ERROR: CMPMSH: INVALID POINT\n",
       "  ## ERROR: CMPMSH: INVALID POINT POINTER \n"},
      {Gen::k3, "  ## ERROR: CMPMSH3: INVALID POINT \n",
       "  ## ERROR: CMPMSH3: INVALID POINT POINTER \n"},
  };
  for (const Case& k : cases) {
    CarvedMesh c("cube.mesh", 0.2, 3);
    Extra x(c.d.m.npoin);
    const CarvedMesh::Before b = c.before();
    const int gone = c.d.m.bface[4 * (b.live_faces[0] - 1)];  // on tetrahedra and faces
    mark_kept(c, b.kept, 0);
    c.lpoin[gone - 1] = 0;
    int tets = 0, faces = 0;
    for (int ie : b.live_tets)
      tets += std::count(&b.m.intmat[4 * (ie - 1)], &b.m.intmat[4 * ie], gone);
    for (int f : b.live_faces)
      faces += std::count(&b.m.bface[4 * (f - 1)], &b.m.bface[4 * f - 1], gone);
    ASSERT_GT(tets * faces, 0);
    const Outcome r = run_earlier(k.g, c, x);
    EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
    if (k.g == Gen::k3) {
      EXPECT_EQ(occurrences(r.out, k.tet_line) + occurrences(r.out, k.face_line), 1) << r.out;
    } else if (k.g == Gen::k1) {
      EXPECT_EQ(occurrences(r.out, k.tet_line), tets + faces) << r.out;
    } else {
      EXPECT_EQ(occurrences(r.out, k.tet_line), tets) << r.out;
      EXPECT_EQ(occurrences(r.out, k.face_line), faces) << r.out;
    }
    EXPECT_EQ(r.out.find("Compressing"), std::string::npos);
    EXPECT_EQ(c.d.m.npoin, b.m.npoin);
    EXPECT_EQ(c.d.m.intmat, b.m.intmat);
  }
}

}  // namespace
}  // namespace dravik::test
