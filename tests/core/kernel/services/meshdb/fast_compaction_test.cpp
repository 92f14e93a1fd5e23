// The stable compactions of the remeshing passes, run on meshes carved as a pass leaves them.
#include "core/kernel/services/meshdb/fast_compaction.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "carved_mesh.h"
#include "carved_runs.h"
#include "core/foundation/exit.h"

namespace {

using dravik::test::CarvedMesh;
using dravik::test::field;
using dravik::test::Outcome;
using dravik::test::run;
using dravik::test::run_cmpmsh4;
using dravik::test::Source;

Outcome fast3(CarvedMesh& c) {
  auto& m = c.d.m;
  return run([&] {
    fastmsh3(c.d.izor(), &c.d.ndimn, &c.d.nnode, &m.npoin, &c.d.nboun, &m.nelem, &m.nface,
             &c.d.nconi, &c.nconr, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
             m.fsufa.data(), m.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(),
             c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.base.data(),
             c.colpoi.data(), c.coltet.data(), c.met.data(), c.velem.data(), c.qelem.data(),
             c.helem.data(), c.aface.data(), c.qface.data(), c.gerbk.data());
  });
}

Outcome fast4(CarvedMesh& c, int& itet0, double* values = nullptr) {
  auto& m = c.d.m;
  return run([&] {
    fastmsh4(c.d.izor(), &c.d.ndimn, &c.d.nnode, &m.npoin, &c.d.nboun, &m.nelem, &m.nface,
             &c.d.nconi, &c.nconr, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
             m.fsufa.data(), m.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(),
             c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.base.data(),
             c.colpoi.data(), c.coltet.data(), values, c.met.data(), c.velem.data(), c.qelem.data(),
             c.helem.data(), c.aface.data(), c.qface.data(), c.ledge.data(), c.gerbk.data(),
             &itet0);
  });
}

// The work lists of the edge operators around a fastmsh5 call.
struct Lists {
  std::vector<int> edlon, edsho, lefro, lefr1;  // edge lists: two entries per edge
  std::vector<double> velon, vesho;
  std::vector<int> memspa{5, 100, 6, 200, 7, 300, 8, 400};
  int nelon() const { return static_cast<int>(edlon.size() / 2); }
  int nesho() const { return static_cast<int>(edsho.size() / 2); }
};

Outcome fast5(CarvedMesh& c, int imsh, Lists& l) {
  auto& m = c.d.m;
  int nelon = l.nelon(), nesho = l.nesho();
  int nefro = static_cast<int>(l.lefro.size()), nefr1 = static_cast<int>(l.lefr1.size());
  l.velon.assign(nelon + 1, 1.5);
  l.vesho.assign(nesho + 1, 0.5);
  const int mpoin = m.npoin, melem = m.nelem, mface = m.nface;
  Outcome r = run([&] {
    fastmsh5(c.d.izor(), &imsh, &c.d.ndimn, &c.d.nnode, &mpoin, &melem, &mface, &m.npoin,
             &c.d.nboun, &m.nelem, &m.nface, &c.d.nconi, &c.nconr, m.coord.data(), m.intmat.data(),
             m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), c.d.lpoib.data(),
             c.d.bconi.data(), c.bconr.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
             c.fmark.data(), &c.mark, c.base.data(), c.colpoi.data(), c.coltet.data(), c.met.data(),
             c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
             c.gerbk.data(), &nelon, l.edlon.data(), l.velon.data(), &nesho, l.edsho.data(),
             l.vesho.data(), &nefro, l.lefro.data(), &nefr1, l.lefr1.data(), l.memspa.data());
  });
  l.lefro.resize(nefro);
  l.lefr1.resize(nefr1);
  return r;
}

// Old-to-new maps from the survivors taken before compaction (0: gone).
std::vector<int> map_of(const std::vector<int>& kept, int n) {
  std::vector<int> map(n + 1, 0);
  for (size_t k = 0; k < kept.size(); ++k) map[kept[k]] = static_cast<int>(k + 1);
  return map;
}

// The records a fast variant keeps: every one whose vertex survives, in order.
std::vector<int> records_of_kept(const CarvedMesh& c, const CarvedMesh::Before& b,
                                 const std::vector<int>& vmap) {
  std::vector<int> out;
  for (int ib = 1; ib <= static_cast<int>(b.bconi.size()) / c.d.nconi; ++ib) {
    const int ip = b.bconi[c.d.nconi * (ib - 1)];
    if (ip >= 1 && ip <= b.m.npoin && vmap[ip] > 0) out.push_back(ib);
  }
  return out;
}

// "" when the records are exactly `want`, their vertices renumbered through vmap, with lpoib
// naming them back.
std::string check_records(const CarvedMesh& c, const CarvedMesh::Before& b,
                          const std::vector<int>& vmap, const std::vector<int>& want) {
  const int nc = c.d.nconi;
  if (c.d.nboun != static_cast<int>(want.size()))
    return "nboun " + std::to_string(c.d.nboun) + " <> " + std::to_string(want.size());
  std::string out;
  for (int k = 1; k <= c.d.nboun; ++k) {
    const int ib = want[k - 1];
    const int* now = &c.d.bconi[nc * (k - 1)];
    const int* was = &b.bconi[nc * (ib - 1)];
    if (now[0] != vmap[was[0]] || !std::equal(now + 1, now + nc, was + 1) ||
        c.bconr[c.nconr * (k - 1)] != 10.0 * ib)
      out += "record " + std::to_string(k) + " is not old record " + std::to_string(ib) + "\n";
    if (c.d.lpoib[now[0] - 1] != k) out += "lpoib does not name record " + std::to_string(k) + "\n";
  }
  for (int ip = 1; ip <= c.d.m.npoin; ++ip) {
    const int ib = c.d.lpoib[ip - 1];
    if (ib != 0 && (ib > c.d.nboun || c.d.bconi[nc * (ib - 1)] != ip))
      out += "lpoib(" + std::to_string(ip) + ") names no record of it\n";
  }
  return out;
}

int negative_links(const CarvedMesh& c) {
  int n = 0;
  for (int f = 1; f <= c.d.m.nface; ++f)
    if (c.d.m.bface[4 * (f - 1)] > 0)
      for (int j = 0; j < 3; ++j) n += c.d.m.fsufa[4 * (f - 1) + j] < 0;
  return n;
}

// Every non-manifold cycle of live faces closes: from face f across its edge j, the negated
// links lead through faces holding the same edge back to f.
std::string check_cycles(const CarvedMesh& c) {
  static constexpr int kEdge[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  const auto& m = c.d.m;
  auto vertex = [&](int k, int f) { return m.bface[4 * (f - 1) + k - 1]; };
  auto link = [&](int k, int f) { return m.fsufa[4 * (f - 1) + k - 1]; };
  std::string out;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      if (link(j, f) >= 0) continue;
      const int a = vertex(kEdge[j - 1][0], f), b = vertex(kEdge[j - 1][1], f);
      int g = f, k = j, steps = 0;
      do {
        g = -link(k, g);
        k = 0;
        if (g < 1 || g > m.nface || vertex(1, g) <= 0) break;
        for (int e = 1; e <= 3 && k == 0; ++e) {
          const int p = vertex(kEdge[e - 1][0], g), q = vertex(kEdge[e - 1][1], g);
          if (((p == a && q == b) || (p == b && q == a)) && link(e, g) < 0) k = e;
        }
      } while (k != 0 && g != f && ++steps <= m.nface);
      if (g != f) out += "cycle of face " + std::to_string(f) + " does not close\n";
    }
  return out;
}

// The records of a fast variant run on a mesh with tetrahedra.
std::string check_fast_records(const CarvedMesh& c, const CarvedMesh::Before& b) {
  const std::vector<int> vmap = map_of(b.kept, b.m.npoin);
  return check_records(c, b, vmap, records_of_kept(c, b, vmap));
}

// The variants do not carry ledge: what check() expects of it is put back by hand.
void restore_ledge(CarvedMesh& c, const CarvedMesh::Before& b) {
  for (int k = 1; k <= c.nelem(); ++k) c.ledge[k - 1] = 3 * b.live_tets[k - 1];
}

// Carved meshes with non-manifold edges, where cavities touch the boundary along an edge only,
// and (but the first) vertices and ridge edges that lose every tetrahedron.
const Source kSources[] = {
    {"cube:4", 0.2, 1}, {"cube:5", 0.2, 7}, {"cube.mesh", 0.2, 3}, {"part.mesh", 0.2, 11}};

constexpr unsigned kFastSkips = CarvedMesh::kSkipBase | CarvedMesh::kSkipRecords;

TEST(CarvedFixture, TheSourcesHoldWhatTheTestsNeed) {
  int dropped = 0;
  for (const Source& s : kSources) {
    CarvedMesh c(s.mesh, s.fraction, s.seed);
    const auto b = c.before();
    EXPECT_GT(negative_links(c), 0) << s.mesh;
    EXPECT_EQ(check_cycles(c), "") << s.mesh;
    dropped += b.typed_dropped > 0 && b.kept.size() < static_cast<size_t>(c.npoin());
  }
  EXPECT_EQ(dropped, 3);
}

TEST(FastMsh3, CarvedMeshesComeBackCompactWithEveryLinkRenumbered) {
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.mesh);
    CarvedMesh c(s.mesh, s.fraction, s.seed);
    const auto b = c.before();
    const std::vector<int> ledge = c.ledge;
    const Outcome r = fast3(c);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(c.ledge, ledge);
    restore_ledge(c, b);
    EXPECT_EQ(c.check(b, kFastSkips), "");
    EXPECT_EQ(check_fast_records(c, b), "");
    EXPECT_EQ(check_cycles(c), "");
  }
}

TEST(FastMsh4, CarvedMeshesComeBackCompactAndTheStartTetrahedronFollows) {
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.mesh);
    CarvedMesh probe(s.mesh, s.fraction, s.seed);
    const auto pb = probe.before();
    const int nelem0 = probe.nelem();
    const int live = pb.live_tets[pb.live_tets.size() / 2];
    const int dead = probe.free_tets.back();
    struct Case {
      int itet0, want;
    } cases[] = {{0, 0},
                 {live, static_cast<int>(pb.live_tets.size() / 2) + 1},
                 {dead, 0},
                 {nelem0 + 3, nelem0 + 3}};
    for (const Case& k : cases) {
      CarvedMesh c(s.mesh, s.fraction, s.seed);
      const auto b = c.before();
      int itet0 = k.itet0;
      const Outcome r = fast4(c, itet0);
      ASSERT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(itet0, k.want) << k.itet0;
      EXPECT_EQ(c.check(b, kFastSkips), "");
      EXPECT_EQ(check_fast_records(c, b), "");
      EXPECT_EQ(check_cycles(c), "");
    }
  }
}

// A vertex field moves with its vertex: each value is a function of the vertex's position.
TEST(FastMsh4, AVertexFieldFollowsItsVertex) {
  int renumbered = 0;
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.mesh);
    CarvedMesh c(s.mesh, 0.5, s.seed);
    auto& m = c.d.m;
    const auto at = [&](int ip) {
      const double* x = m.xyz(ip);
      return x[0] + 10.0 * x[1] + 100.0 * x[2];
    };
    const int npoin0 = m.npoin;
    std::vector<double> values(npoin0);
    for (int ip = 1; ip <= npoin0; ++ip) values[ip - 1] = at(ip);
    int itet0 = 0;
    const Outcome r = fast4(c, itet0, values.data());
    ASSERT_EQ(r.code, 0) << r.out;
    renumbered += m.npoin < npoin0;
    for (int ip = 1; ip <= m.npoin; ++ip) EXPECT_EQ(values[ip - 1], at(ip)) << ip;
  }
  EXPECT_GT(renumbered, 0) << "no source lost a vertex";
}

// Lists of a few old element numbers: live and deleted ones, in a scattered order.
std::vector<int> sample(int n, int stride) {
  std::vector<int> out;
  for (int e = n; e >= 1; e -= stride) out.push_back(e);
  return out;
}

std::vector<int> as_pairs(const std::vector<int>& elements) {
  std::vector<int> out;
  for (size_t i = 0; i < elements.size(); ++i) out.insert(out.end(), {elements[i], 1000 + int(i)});
  return out;
}

TEST(FastMsh5, WorkListsFollowTheirElementsInBothModes) {
  for (const Source& s : kSources)
    for (int imsh : {0, 1}) {
      SCOPED_TRACE(std::string(s.mesh) + (imsh ? " surface" : " volume"));
      CarvedMesh c(s.mesh, s.fraction, s.seed);
      const auto b = c.before();
      const int n = imsh ? c.nface() : c.nelem();
      const std::vector<int> map =
          map_of(imsh ? b.live_faces : b.live_tets, imsh ? b.m.nface : b.m.nelem);
      Lists l;
      const std::vector<int> fro = sample(n, 3), fr1 = sample(n, 5);
      l.lefro = fro;
      l.lefr1 = fr1;
      l.edlon = as_pairs(sample(n, 4));
      l.edsho = as_pairs(sample(n, 7));
      const std::vector<int> edlon = l.edlon, edsho = l.edsho;
      const Outcome r = fast5(c, imsh, l);
      ASSERT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(r.out, "");
      restore_ledge(c, b);
      EXPECT_EQ(c.check(b, kFastSkips), "");
      EXPECT_EQ(check_fast_records(c, b), "");
      EXPECT_EQ(check_cycles(c), "");
      // Front lists lose their deleted elements first; edge lists keep theirs as 0.
      std::vector<int> want_fro, want_fr1;
      for (int e : fro)
        if (map[e] > 0) want_fro.push_back(map[e]);
      for (int e : fr1)
        if (map[e] > 0) want_fr1.push_back(map[e]);
      EXPECT_EQ(l.lefro, want_fro);
      EXPECT_EQ(l.lefr1, want_fr1);
      int zeros = 0;
      for (size_t i = 0; i < edlon.size(); i += 2) {
        EXPECT_EQ(l.edlon[i], map[edlon[i]]);
        EXPECT_EQ(l.edlon[i + 1], edlon[i + 1]);
        zeros += l.edlon[i] == 0;
      }
      for (size_t i = 0; i < edsho.size(); i += 2) {
        EXPECT_EQ(l.edsho[i], map[edsho[i]]);
        EXPECT_EQ(l.edsho[i + 1], edsho[i + 1]);
      }
      EXPECT_GT(zeros, 0);
      EXPECT_EQ(l.memspa, (std::vector<int>{0, 100, 0, 200, 0, 300, 0, 400}));
    }
}

// The first n entities (of `width` values) of two arrays agree.
template <class T>
bool same_prefix(const std::vector<T>& a, const std::vector<T>& b, int width, int n) {
  return std::equal(a.begin(), a.begin() + width * n, b.begin());
}

// What the fast variants share with the full compaction on a carved mesh: the same survivors in
// the same order with the same links, records and edge hash. They differ in base (not rebuilt)
// and, for fastmsh3 and fastmsh5, in ledge (not carried).
TEST(FastVariants, MatchTheFullCompaction) {
  for (const Source& s : kSources)
    for (int variant : {3, 4, 5}) {
      SCOPED_TRACE(std::string(s.mesh) + " fastmsh" + std::to_string(variant));
      CarvedMesh a(s.mesh, s.fraction, s.seed), c(s.mesh, s.fraction, s.seed);
      int itet0 = 0;
      Lists l;
      const Outcome r = variant == 3 ? fast3(a) : variant == 4 ? fast4(a, itet0) : fast5(a, 0, l);
      ASSERT_EQ(r.code, 0) << r.out;
      ASSERT_EQ(run_cmpmsh4(c).code, 0);
      const auto &x = a.d.m, &y = c.d.m;
      ASSERT_EQ(x.npoin, y.npoin);
      ASSERT_EQ(x.nelem, y.nelem);
      ASSERT_EQ(x.nface, y.nface);
      ASSERT_EQ(a.nboun(), c.nboun());
      EXPECT_TRUE(same_prefix(x.coord, y.coord, 3, x.npoin));
      EXPECT_TRUE(same_prefix(a.met, c.met, 6, x.npoin));
      EXPECT_TRUE(same_prefix(x.intmat, y.intmat, 4, x.nelem));
      EXPECT_TRUE(same_prefix(x.esuel, y.esuel, 4, x.nelem));
      EXPECT_TRUE(same_prefix(a.velem, c.velem, 1, x.nelem));
      EXPECT_TRUE(same_prefix(a.coltet, c.coltet, 1, x.nelem));
      EXPECT_TRUE(same_prefix(x.bface, y.bface, 4, x.nface));
      EXPECT_TRUE(same_prefix(x.fsufa, y.fsufa, 4, x.nface));
      EXPECT_TRUE(same_prefix(a.aface, c.aface, 1, x.nface));
      EXPECT_TRUE(same_prefix(a.d.bconi, c.d.bconi, a.d.nconi, a.nboun()));
      EXPECT_TRUE(same_prefix(a.d.lpoib, c.d.lpoib, 1, x.npoin));
      EXPECT_TRUE(same_prefix(a.pmark, c.pmark, 1, x.npoin));
      EXPECT_EQ(a.hash_edges(), c.hash_edges());
      EXPECT_EQ(a.mark, c.mark);
      EXPECT_EQ(same_prefix(a.ledge, c.ledge, 1, x.nelem), variant == 4);
    }
}

// A surface without tetrahedra: the face vertices are kept, and no face has an owner left.
TEST(FastMsh3, ASurfaceKeepsTheVerticesOfItsFacesAndLosesItsOwners) {
  CarvedMesh c("cube:5", 0.2, 7);
  const auto b = c.before();
  auto& m = c.d.m;
  m.nelem = 0;
  std::vector<int> on_face(m.npoin + 1, 0);
  for (int f : b.live_faces)
    for (int j = 0; j < 3; ++j) on_face[m.bface[4 * (f - 1) + j]] = 1;
  std::vector<int> kept;
  for (int ip = 1; ip <= m.npoin; ++ip)
    if (on_face[ip]) kept.push_back(ip);
  const std::vector<int> vmap = map_of(kept, m.npoin), fmap = map_of(b.live_faces, m.nface);
  const Outcome r = fast3(c);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(m.nelem, 0);
  ASSERT_EQ(m.npoin, static_cast<int>(kept.size()));
  ASSERT_EQ(m.nface, static_cast<int>(b.live_faces.size()));
  for (int k = 1; k <= m.npoin; ++k) EXPECT_EQ(c.colpoi[k - 1], kept[k - 1]);
  for (int k = 1; k <= m.nface; ++k) {
    const int f = b.live_faces[k - 1];
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(m.face(j, k), vmap[b.m.bface[4 * (f - 1) + j - 1]]);
      const int g = b.m.fsufa[4 * (f - 1) + j - 1];
      EXPECT_EQ(m.link(j, k), g < 0 ? -fmap[-g] : fmap[g]);
    }
    EXPECT_EQ(m.face(4, k), 0);
    EXPECT_EQ(m.link(4, k), 0);
  }
  EXPECT_EQ(check_records(c, b, vmap, records_of_kept(c, b, vmap)), "");
}

// A record off every face, on a vertex still in the volume: the fast variants keep it.
TEST(FastMsh3, ARecordOffTheFacesStaysWithItsVertex) {
  CarvedMesh c("cube:4", 0.2, 1);
  auto& m = c.d.m;
  int ip = 0;
  for (int v = 1; v <= m.npoin && ip == 0; ++v)
    if (c.d.lpoib[v - 1] == 0) ip = v;
  ASSERT_GT(ip, 0);
  c.d.lpoib[ip - 1] = ++c.d.nboun;
  c.d.bconi.insert(c.d.bconi.end(), {ip, 0, c.d.nboun, 2, 1, 0});
  for (int k = 0; k < c.nconr; ++k) c.bconr.push_back(10.0 * c.d.nboun + k);
  const auto b = c.before();
  ASSERT_EQ(records_of_kept(c, b, map_of(b.kept, b.m.npoin)).size(), b.kept_records.size() + 1);
  const Outcome r = fast3(c);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(check_fast_records(c, b), "");
  EXPECT_EQ(c.d.bconi[c.d.nconi * (c.d.nboun - 1)], map_of(b.kept, b.m.npoin)[ip]);
}

// Two records naming one vertex: the first one stays and follows its vertex, the second goes,
// so that lpoib and bconi(1) stay inverse.
TEST(FastMsh3, ASecondRecordOfAVertexIsDropped) {
  CarvedMesh c("cube:5", 0.2, 7);
  const auto b0 = c.before();
  const std::vector<int> vmap = map_of(b0.kept, b0.m.npoin);
  int ip = 0;
  for (int v = 1; v <= c.npoin() && ip == 0; ++v)
    if (c.d.lpoib[v - 1] > 0 && vmap[v] > 0 && vmap[v] != v) ip = v;
  ASSERT_GT(ip, 0);
  const int first = c.d.lpoib[ip - 1];
  c.d.bconi.insert(c.d.bconi.end(), {ip, 0, ++c.d.nboun, 2, 0, 0});
  c.bconr.insert(c.bconr.end(), c.nconr, 1.0);
  const auto b = c.before();
  std::vector<int> want = records_of_kept(c, b, vmap);
  want.pop_back();
  const Outcome r = fast3(c);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(check_records(c, b, vmap, want), "");
  const int k = c.d.lpoib[vmap[ip] - 1];
  ASSERT_GT(k, 0);
  EXPECT_EQ(c.d.bconi[c.d.nconi * (k - 1) + 2], first);  // the first record, renumbered
}

// A live face naming a vertex beyond the mesh: no map holds it, so it stays and is reported.
TEST(FastMsh5, AVertexBeyondTheMeshIsReported) {
  CarvedMesh c("cube:4", 0.2, 1);
  const auto b = c.before();
  const int f = b.live_faces.front(), beyond = c.npoin() + 5;
  c.d.m.face(2, f) = beyond;
  Lists l;
  const Outcome r = fast5(c, 1, l);
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);  // the closing checks see the face
  EXPECT_NE(r.out.find("  ## ERROR: FASTMSH5: COMPRESSION ERROR \n  NEW VERTEX ID(" +
                       field(beyond) + " ) = " + field(0) + "  > " + field(c.npoin()) + "\n"),
            std::string::npos)
      << r.out;
}

// A neighbour link that does not name its tetrahedron back.
void break_symmetry(CarvedMesh& c) {
  auto& m = c.d.m;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    if (m.tet(1, ie) <= 0) continue;
    for (int j = 1; j <= 4; ++j)
      if (m.vois(j, ie) > 0) {
        for (int other = m.nelem; other >= 1; --other)
          if (m.tet(1, other) > 0 && other != ie && other != m.vois(j, ie)) {
            m.vois(j, ie) = other;
            return;
          }
      }
  }
}

TEST(FastMsh3, AnInconsistentDatabaseEndsTheRunBeforeAnythingMoves) {
  for (int what : {0, 1}) {
    SCOPED_TRACE(what == 0 ? "neighbours" : "faces");
    CarvedMesh c("cube:5", 0.2, 7);
    auto& m = c.d.m;
    if (what == 0) {
      break_symmetry(c);
    } else {
      // A copy of a live face that no tetrahedron names.
      const int f = c.before().live_faces.front();
      m.bface.insert(m.bface.end(), m.bface.begin() + 4 * (f - 1), m.bface.begin() + 4 * f);
      m.fsufa.insert(m.fsufa.end(), 4, 0);
      m.lfasu.push_back(m.lfasu[f - 1]);
      c.aface.push_back(0);
      c.qface.push_back(0);
      c.fmark.push_back(0);
      ++m.nface;
    }
    const dravik::test::KernelMesh before = m;
    const Outcome r = fast3(c);
    EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
    EXPECT_NE(r.out.find(what == 0 ? "FASTSH3 IN" : "## ERROR: CHKITFACE:"), std::string::npos)
        << r.out;
    EXPECT_EQ(dravik::test::moved(m, before), "");
  }
}

TEST(FastMsh4, AnInconsistentDatabaseIsReportedAndCompacted) {
  CarvedMesh c("cube:5", 0.2, 7);
  break_symmetry(c);
  const auto b = c.before();
  int itet0 = 0;
  const Outcome r = fast4(c, itet0);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("FASTSH4 IN"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FASTSH4 OUT"), std::string::npos) << r.out;
  EXPECT_EQ(c.nelem(), static_cast<int>(b.live_tets.size()));
}

// A face brought back whose vertex no tetrahedron holds any more.
TEST(FastMsh4, AFaceOnADroppedVertexIsReportedAndNamesVertexZero) {
  CarvedMesh c("cube:5", 0.2, 7);
  auto& m = c.d.m;
  const auto b0 = c.before();
  const std::vector<int> vmap = map_of(b0.kept, b0.m.npoin);
  int f = 0, slot = 0, ip = 0;
  for (int g : c.free_faces) {
    for (int j = 1; j <= 3 && f == 0; ++j) {
      const int v = std::abs(m.face(j, g));
      if (vmap[v] == 0) f = g, slot = j, ip = v;
    }
    if (f != 0) break;
  }
  ASSERT_GT(f, 0);
  m.face(1, f) = -m.face(1, f);
  const std::vector<int> face(m.bface.begin() + 4 * (f - 1), m.bface.begin() + 4 * f - 1);
  int itet0 = 0;
  const Outcome r = fast4(c, itet0);
  EXPECT_EQ(r.code, 0);
  const std::string want = "  ## ERROR: FASTMSH4: INVALID POINT POINTER\n FACE = [" +
                           field(face[0]) + field(face[1]) + field(face[2]) + " ]\n  POINTER " +
                           field(ip) + "  <> " + field(0) + "\n";
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
  // The face survives with vertex 0 in that slot, its other vertices renumbered.
  bool found = false;
  for (int g = 1; g <= m.nface && !found; ++g) {
    found = m.face(slot, g) == 0;
    for (int j = 1; j <= 3 && found; ++j)
      if (j != slot) found = m.face(j, g) == vmap[face[j - 1]];
  }
  EXPECT_TRUE(found);
}

// The closing check of fastmsh5 fails: the run ends with the topology code, without pausing
// and without reading standard input.
TEST(FastMsh5, ACorruptResultEndsTheRunWithoutWaitingForAKey) {
  CarvedMesh c("cube:5", 0.2, 7);
  break_symmetry(c);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x\n", 2), 2);
  close(fds[1]);
  const int saved = dup(0);
  dup2(fds[0], 0);
  Lists l;
  const Outcome r = fast5(c, 0, l);
  dup2(saved, 0);
  close(saved);
  char got[3] = {0, 0, 0};
  EXPECT_EQ(read(fds[0], got, 2), 2);
  close(fds[0]);
  EXPECT_STREQ(got, "x\n");
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(r.out.find("FASTMESH5"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Press enter"), std::string::npos) << r.out;
}

}  // namespace
