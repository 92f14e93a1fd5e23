// Hole-filling compaction of tetrahedra and faces, on meshes carved as a pass leaves them.
#include "core/kernel/services/meshdb/hole_filling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "carved_mesh.h"
#include "carved_runs.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::test::CarvedMesh;
using dravik::test::field;
using dravik::test::Outcome;
using dravik::test::run;
using dravik::test::Source;

// The caller's side of a call: front lists, work-space counters, free list, followed number.
struct Caller {
  std::vector<int> lefro, lefr1, lfree, conel;
  std::vector<int> memspa{5, 100, 6, 200, 500, 300, 400, 400};
  int icon = 0, nele00 = 0, nele0 = 0;
};

Outcome fill_tets(CarvedMesh& c, Caller& k) {
  auto& m = c.d.m;
  int nefro = static_cast<int>(k.lefro.size()), nefr1 = static_cast<int>(k.lefr1.size());
  int nfree = static_cast<int>(k.lfree.size());
  if (k.conel.empty()) k.conel.assign(1, 0);
  Outcome r = run([&] {
    cmprestetfast(c.d.izor(), &c.d.ndimn, &c.d.nnode, &m.npoin, &k.nele00, &k.nele0, &m.nelem,
                  &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), &c.mark, c.tmark.data(), c.coltet.data(),
                  c.base.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &nefro,
                  k.lefro.data(), &nefr1, k.lefr1.data(), &k.icon, k.conel.data(), &nfree,
                  k.lfree.data(), k.memspa.data());
  });
  EXPECT_EQ(nfree, 0);
  k.lefro.resize(nefro);
  k.lefr1.resize(nefr1);
  return r;
}

Outcome fill_faces(CarvedMesh& c, Caller& k) {
  auto& m = c.d.m;
  int nefro = static_cast<int>(k.lefro.size()), nfree = static_cast<int>(k.lfree.size());
  int nfac00 = 0, nfac0 = 0;
  Outcome r = run([&] {
    cmpresfacfast(c.d.izor(), &c.d.ndimn, &c.d.nnode, &m.npoin, &nfac00, &nfac0, &m.nelem, &m.nface,
                  m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
                  m.lfasu.data(), &c.mark, c.tmark.data(), c.fmark.data(), c.coltet.data(),
                  c.base.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
                  c.qface.data(), &nfree, k.lfree.data(), &nefro, k.lefro.data(), k.memspa.data());
  });
  k.lefro.resize(nefro);
  return r;
}

template <class Routine>
Outcome batch(CarvedMesh& c, Caller& k, Routine routine) {
  auto& m = c.d.m;
  int nefro = static_cast<int>(k.lefro.size()), nefr1 = static_cast<int>(k.lefr1.size());
  Outcome r = run([&] {
    routine(c.d.izor(), &c.d.ndimn, &c.d.nnode, &m.npoin, &k.nele00, &k.nele0, &m.nelem, &m.nface,
            m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
            m.lfasu.data(), &c.mark, c.tmark.data(), c.coltet.data(), c.base.data(), c.velem.data(),
            c.qelem.data(), c.helem.data(), &nefro, k.lefro.data(), &nefr1, k.lefr1.data(),
            k.memspa.data());
  });
  k.lefro.resize(nefro);
  k.lefr1.resize(nefr1);
  return r;
}

// Where each old tetrahedron or face went, read from the tags the fixture put in velem and
// aface (0: nowhere).
std::vector<int> new_tets(const CarvedMesh& c, int nold) {
  std::vector<int> to(nold + 1, 0);
  for (int k = 1; k <= c.d.m.nelem; ++k)
    if (c.d.m.intmat[4 * (k - 1)] > 0) to[static_cast<int>(c.velem[k - 1])] = k;
  return to;
}

std::vector<int> new_faces(const CarvedMesh& c, int nold) {
  std::vector<int> to(nold + 1, 0);
  for (int k = 1; k <= c.d.m.nface; ++k)
    if (c.d.m.bface[4 * (k - 1)] > 0) to[static_cast<int>(c.aface[k - 1])] = k;
  return to;
}

int signed_to(const std::vector<int>& to, int x) { return x < 0 ? -to[-x] : x > 0 ? to[x] : 0; }

// "" when the tetrahedra are the old live ones with their data, and every neighbour, owner and
// second tetrahedron names their new slots; faces are to be where `fto` says.
std::string check_tets(const CarvedMesh& c, const CarvedMesh::Before& b,
                       const std::vector<int>& fto) {
  const auto& m = c.d.m;
  const auto& o = b.m;
  const std::vector<int> to = new_tets(c, o.nelem);
  std::string out;
  std::vector<int> tags;
  for (int k = 1; k <= m.nelem; ++k) {
    if (m.intmat[4 * (k - 1)] <= 0) continue;
    const int ie = static_cast<int>(c.velem[k - 1]);
    tags.push_back(ie);
    if (c.qelem[k - 1] != ie + 0.5 || c.helem[k - 1] != ie + 0.25 ||
        c.coltet[k - 1] != b.coltet[ie - 1])
      out += "tetrahedron " + std::to_string(k) + " lost the data of " + std::to_string(ie) + "\n";
    for (int j = 0; j < 4; ++j) {
      if (m.intmat[4 * (k - 1) + j] != o.intmat[4 * (ie - 1) + j])
        out += "tetrahedron " + std::to_string(k) + " lost its vertices\n";
      const int was = o.esuel[4 * (ie - 1) + j];
      if (m.esuel[4 * (k - 1) + j] != (was < 0 ? -fto[-was] : to[was]))
        out += "esuel(" + std::to_string(j + 1) + ", " + std::to_string(k) + ") not followed\n";
    }
  }
  std::sort(tags.begin(), tags.end());
  if (tags != b.live_tets) out += "the live tetrahedra are not the old live ones\n";
  for (int f : b.live_faces) {
    const int k = fto[f];
    if (k == 0) continue;
    if (m.bface[4 * (k - 1) + 3] != to[o.bface[4 * (f - 1) + 3]] ||
        m.fsufa[4 * (k - 1) + 3] != to[o.fsufa[4 * (f - 1) + 3]])
      out += "tetrahedra of face " + std::to_string(k) + " not followed\n";
  }
  return out;
}

// "" when esuel and the face owners are those a fresh build finds from the live tetrahedra and
// faces, and checktopo passes. Neither needs to be compact.
std::string check_rebuilt(CarvedMesh& c) {
  auto& m = c.d.m;
  dravik::test::KernelMesh fresh;
  fresh.npoin = m.npoin;
  fresh.coord.assign(m.coord.begin(), m.coord.begin() + 3 * m.npoin);
  std::vector<int> tets, faces;  // fresh entity k is entity tets[k - 1], faces[k - 1]
  for (int ie = 1; ie <= m.nelem; ++ie) {
    if (m.tet(1, ie) <= 0) continue;
    tets.push_back(ie);
    fresh.intmat.insert(fresh.intmat.end(), m.intmat.begin() + 4 * (ie - 1),
                        m.intmat.begin() + 4 * ie);
  }
  for (int f = 1; f <= m.nface; ++f) {
    if (m.face(1, f) <= 0) continue;
    faces.push_back(f);
    fresh.bface.insert(fresh.bface.end(), m.bface.begin() + 4 * (f - 1), m.bface.begin() + 4 * f);
    fresh.lfasu.push_back(m.lfasu[f - 1]);
  }
  fresh.nelem = static_cast<int>(tets.size());
  fresh.nface = static_cast<int>(faces.size());
  fresh.reset_links();
  dravik::test::build_with_hash(fresh);
  auto back = [&](int v) { return v < 0 ? -faces[-v - 1] : v > 0 ? tets[v - 1] : 0; };
  std::string out;
  for (int k = 1; k <= fresh.nelem; ++k)
    for (int j = 1; j <= 4; ++j)
      if (m.vois(j, tets[k - 1]) != back(fresh.vois(j, k)))
        out += "esuel(" + std::to_string(j) + ", " + std::to_string(tets[k - 1]) +
               ") not as rebuilt\n";
  for (int k = 1; k <= fresh.nface; ++k)
    if (back(fresh.face(4, k)) != m.face(4, faces[k - 1]))
      out += "owner of face " + std::to_string(faces[k - 1]) + " not as rebuilt\n";
  int ierro = -1;
  const std::string said = dravik::test::capture_stdout([&] {
    checktopo(c.d.izor(), &c.d.ndimn, &c.d.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
              c.d.lpoib.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), m.intmat.data(),
              m.esuel.data(), &ierro);
  });
  if (ierro != 0) out += "checktopo fails:\n" + said;
  return out;
}

// Every vertex of a live tetrahedron has a base that holds it.
std::string check_bases(const CarvedMesh& c) {
  const auto& m = c.d.m;
  std::string out;
  for (int ie = 1; ie <= m.nelem; ++ie)
    for (int j = 0; j < 4; ++j) {
      const int ip = m.intmat[4 * (ie - 1) + j], t = c.base[ip - 1];
      if (t < 1 || t > m.nelem || std::count(&m.intmat[4 * (t - 1)], &m.intmat[4 * t], ip) != 1)
        out += "base(" + std::to_string(ip) + ") does not hold it\n";
    }
  return out;
}

std::vector<int> identity(int n) {
  std::vector<int> v(n + 1);
  for (int i = 0; i <= n; ++i) v[i] = i;
  return v;
}

std::vector<int> every_number(int n) {
  std::vector<int> v;
  for (int i = n; i >= 1; --i) v.push_back(i);
  return v;
}

const Source kCarved[] = {{"cube:4", 0.2, 1}, {"cube:5", 0.2, 7}, {"part.mesh", 0.2, 11}};
// Carvings whose cavities leave no non-manifold edge.
const Source kManifold[] = {{"cube:5", 0.05, 19}, {"sphere.mesh", 0.1, 27}};

TEST(Cmprestetfast, EveryFreeSlotFilledFromTheEnd) {
  for (const Source& s : kCarved) {
    SCOPED_TRACE(s.mesh);
    CarvedMesh c(s.mesh, s.fraction, s.seed);
    const auto b = c.before();
    const int nold = c.nelem();
    Caller k;
    k.lfree = c.free_tets;
    k.lefro = every_number(nold);
    k.lefr1 = {nold, 0, -3, nold + 5, b.live_tets.front()};
    k.icon = 1;
    for (int ie = 1; ie <= nold; ++ie) k.conel.push_back(7 * ie);
    const int nfree = static_cast<int>(k.lfree.size());
    const Outcome r = fill_tets(c, k);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(c.nelem(), static_cast<int>(b.live_tets.size()));
    EXPECT_EQ(check_tets(c, b, identity(b.m.nface)), "");
    EXPECT_EQ(check_rebuilt(c), "");
    EXPECT_EQ(check_bases(c), "");
    const std::vector<int> to = new_tets(c, nold);
    for (int t = 1; t <= c.nelem(); ++t) {
      EXPECT_EQ(k.conel[t - 1], 7 * static_cast<int>(c.velem[t - 1]));
      // The fixture leaves 4 in every stamp; a filled slot starts afresh.
      EXPECT_EQ(c.tmark[t - 1], to[t] == t ? 4 : 0) << t;
    }
    // Front lists: deleted entries gone, moved ones followed to their last slot, even those
    // that moved twice.
    std::vector<int> want;
    int twice = 0;
    for (int e = nold; e >= 1; --e)
      if (to[e] > 0) want.push_back(to[e]);
    for (int e = c.nelem() + 1; e <= nold; ++e) {
      if (to[e] == 0) continue;
      ASSERT_LT(c.d.m.tet(1, e), 0);
      twice += c.d.m.tet(1, -c.d.m.tet(1, e)) < 0;
    }
    EXPECT_EQ(k.lefro, want);
    std::vector<int> want1;
    for (int e : {nold, b.live_tets.front()})
      if (to[e] > 0) want1.push_back(to[e]);
    EXPECT_EQ(k.lefr1, want1);
    EXPECT_GT(twice, 0);
    EXPECT_EQ(k.memspa,
              (std::vector<int>{5, 100, 6, 200, std::max(0, 500 - nfree), 300, 400, 400}));
  }
}

TEST(Cmprestetfast, ShortAndOddFreeLists) {
  CarvedMesh probe("part.mesh", 0.2, 11);
  const int nold = probe.nelem();
  int last = nold;
  while (probe.d.m.tet(1, last) <= 0) --last;
  int before_last = last - 1;
  while (probe.d.m.tet(1, before_last) <= 0) --before_last;
  ASSERT_LT(last, nold);
  const int first_free = probe.free_tets.front();
  struct Case {
    const char* what;
    std::vector<int> lfree;
    int nelem;        // expected count
    std::string out;  // expected messages
  };
  const std::vector<Case> cases = {
      {"empty list: nothing, not even the front list", {}, nold, ""},
      {"slots beyond the last live one only lower the count", {last + 1, nold}, last, ""},
      {"a slot listed twice is filled once",
       {first_free, first_free},
       before_last,
       "  *** internal error replacing an existing tet " + field(first_free) + "\n"},
      {"zero and negative slots are passed over", {0, -4, first_free}, before_last, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    CarvedMesh c("part.mesh", 0.2, 11);
    const auto b = c.before();
    Caller k;
    k.lfree = t.lfree;
    k.lefro = {first_free, last};
    const Outcome r = fill_tets(c, k);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, t.out);
    EXPECT_EQ(c.nelem(), t.nelem);
    if (t.lfree.empty()) {
      EXPECT_EQ(k.lefro, (std::vector<int>{first_free, last}));
      continue;
    }
    EXPECT_EQ(check_tets(c, b, identity(b.m.nface)), "");
    EXPECT_EQ(k.lefro, (std::vector<int>{new_tets(c, nold)[last]}));
  }
}

// A face of the moving tetrahedron with no neighbour recorded on either side (0): the move
// passes over it without indexing with it.
TEST(Cmprestetfast, AZeroNeighbourIsPassedOver) {
  CarvedMesh c("cube:5", 0.2, 7);
  auto& m = c.d.m;
  int last = m.nelem;
  while (m.tet(1, last) <= 0) --last;
  int j = 1;
  while (m.vois(j, last) <= 0) ++j;
  const int nb = m.vois(j, last);
  for (int i = 1; i <= 4; ++i)
    if (m.vois(i, nb) == last) m.vois(i, nb) = 0;
  m.vois(j, last) = 0;
  const auto b = c.before();
  Caller k;
  k.lfree = c.free_tets;
  const Outcome r = fill_tets(c, k);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(c.nelem(), static_cast<int>(b.live_tets.size()));
  EXPECT_EQ(check_tets(c, b, identity(b.m.nface)), "");
  const std::vector<int> to = new_tets(c, b.m.nelem);
  EXPECT_EQ(m.vois(j, to[last]), 0);
}

TEST(Cmprestetfast, ANeighbourThatDoesNotNameTheMovedTetrahedronEndsTheRunAfterTheMoves) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face" : "tetrahedron");
    CarvedMesh c("cube:5", 0.2, 7);
    auto& m = c.d.m;
    int last = m.nelem;
    while (m.tet(1, last) <= 0) --last;
    int j = 1;
    while (face ? m.vois(j, last) >= 0 : m.vois(j, last) <= 0) ++j;
    const int x = m.vois(j, last);
    if (face) {
      m.face(4, -x) = 0;
      m.link(4, -x) = 0;
    } else {
      for (int i = 1; i <= 4; ++i)
        if (m.vois(i, x) == last) m.vois(i, x) = 0;
    }
    const auto b = c.before();
    Caller k;
    k.lfree = c.free_tets;
    const Outcome r = fill_tets(c, k);
    EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
    // Once for each move of that tetrahedron: it may move again from the slot it filled.
    const std::string line = face ? "  **** internal error : invalid data base surface \n"
                                  : "  **** internal error : invalid data base volume \n";
    EXPECT_GE(dravik::test::occurrences(r.out, line), 1);
    EXPECT_EQ(r.out.size(), line.size() * dravik::test::occurrences(r.out, line));
    EXPECT_EQ(c.nelem(), static_cast<int>(b.live_tets.size()));
  }
}

TEST(Cmprestet0, BuildsTheFreeListOfTheBatchAndFillsItLikeCmprestetfast) {
  for (int half : {0, 1}) {
    SCOPED_TRACE(half ? "second half" : "whole mesh");
    CarvedMesh a("part.mesh", 0.2, 11), c("part.mesh", 0.2, 11);
    const int nele0 = half ? a.nelem() / 2 : 0;
    Caller ka, kc;
    ka.nele0 = kc.nele0 = nele0;
    for (int s : a.free_tets)
      if (s > nele0) ka.lfree.push_back(s);
    ka.lefro = kc.lefro = every_number(a.nelem());
    ASSERT_EQ(fill_tets(a, ka).code, 0);
    const Outcome r = batch(c, kc, cmprestet0);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(c.nelem(), a.nelem());
    EXPECT_EQ(c.d.m.intmat, a.d.m.intmat);
    EXPECT_EQ(c.d.m.esuel, a.d.m.esuel);
    EXPECT_EQ(c.d.m.bface, a.d.m.bface);
    EXPECT_EQ(c.velem, a.velem);
    EXPECT_EQ(kc.lefro, ka.lefro);
    EXPECT_EQ(kc.memspa, ka.memspa);
  }
}

TEST(Cmprestet, KeepsTheOrderOfTheBatchAndRenumbersWhatNamesIt) {
  CarvedMesh c("part.mesh", 0.2, 11);
  const auto b = c.before();
  const int nold = c.nelem(), nele0 = nold / 2;
  std::vector<int> batch_live;
  int ndel = 0;
  for (int ie = nele0 + 1; ie <= nold; ++ie)
    if (c.d.m.tet(1, ie) > 0)
      batch_live.push_back(ie);
    else
      ++ndel;
  int dead_in_batch = 0;
  for (int s : c.free_tets)
    if (s > nele0) dead_in_batch = s;
  std::vector<int> to = identity(nold);
  for (int ie = nele0 + 1; ie <= nold; ++ie) to[ie] = 0;
  for (size_t i = 0; i < batch_live.size(); ++i) to[batch_live[i]] = nele0 + 1 + int(i);
  struct Case {
    int nele00, want;
  } follows[] = {{batch_live.back(), to[batch_live.back()]}, {dead_in_batch, 0}, {3, 3}};
  for (const auto& f : follows) {
    CarvedMesh d("part.mesh", 0.2, 11);
    Caller k;
    k.nele0 = nele0;
    k.nele00 = f.nele00;
    k.lefro = every_number(nold);
    k.memspa[4] = 1000;
    const Outcome r = batch(d, k, cmprestet);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, " tet compression " + field(nold) + field(nele0 + int(batch_live.size())) +
                         "\n still free " + field(1000 - ndel) + "\n");
    EXPECT_EQ(k.nele00, f.want);
    EXPECT_EQ(d.nelem(), nele0 + static_cast<int>(batch_live.size()));
    for (int ie = 1; ie <= d.nelem(); ++ie) {
      if (d.d.m.tet(1, ie) > 0) {
        EXPECT_EQ(to[static_cast<int>(d.velem[ie - 1])], ie);
      }
    }
    EXPECT_EQ(check_tets(d, b, identity(b.m.nface)), "");
    std::vector<int> want;
    for (int e = nold; e >= 1; --e)
      if (b.m.intmat[4 * (e - 1)] > 0) want.push_back(to[e]);
    EXPECT_EQ(k.lefro, want);
    for (int ie = nele0 + 1; ie <= nold; ++ie) EXPECT_EQ(d.tmark[ie - 1], 0) << ie;
    for (int ie = nele0 + 1; ie <= d.nelem(); ++ie)
      for (int j = 1; j <= 4; ++j) {
        const int ip = d.d.m.tet(j, ie), t = d.base[ip - 1];
        EXPECT_TRUE(std::count(&d.d.m.intmat[4 * (t - 1)], &d.d.m.intmat[4 * t], ip) == 1);
      }
  }
}

TEST(Cmprestet, AnInconsistentMovedTetrahedronEndsTheRun) {
  CarvedMesh c("part.mesh", 0.2, 11);
  auto& m = c.d.m;
  const int nele0 = m.nelem / 2;
  int ie = m.nelem;
  while (m.tet(1, ie) <= 0) --ie;
  int j = 1;
  while (m.vois(j, ie) <= 0) ++j;
  m.vois(j, ie) = m.vois(j, ie) == 1 ? 2 : 1;
  Caller k;
  k.nele0 = nele0;
  const Outcome r = batch(c, k, cmprestet);
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(r.out.find("cmprestet"), std::string::npos) << r.out;
}

TEST(Cmpresfacfast, EveryFreeFaceFilledFromTheEnd) {
  for (const Source& s : kManifold) {
    SCOPED_TRACE(s.mesh);
    CarvedMesh c(s.mesh, s.fraction, s.seed);
    const auto b = c.before();
    const int nold = c.nface();
    Caller k;
    k.lfree = c.free_faces;
    k.lefro = every_number(nold);
    k.memspa[6] = 7;
    const auto hash = c.hash_edges();
    const Outcome r = fill_faces(c, k);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(c.nface(), static_cast<int>(b.live_faces.size()));
    const std::vector<int> fto = new_faces(c, nold);
    EXPECT_EQ(check_tets(c, b, fto), "");
    EXPECT_EQ(check_rebuilt(c), "");
    std::vector<int> tags, want;
    for (int f = 1; f <= c.nface(); ++f) {
      const int g = static_cast<int>(c.aface[f - 1]);
      tags.push_back(g);
      EXPECT_EQ(c.qface[f - 1], -0.5 * g);
      EXPECT_EQ(c.d.m.lfasu[f - 1], b.m.lfasu[g - 1]);
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(c.d.m.face(j, f), b.m.bface[4 * (g - 1) + j - 1]);
        EXPECT_EQ(c.d.m.link(j, f), signed_to(fto, b.m.fsufa[4 * (g - 1) + j - 1]));
        // Moved faces give their vertices a face base.
        if (g != f) {
          const int ip = c.d.m.face(j, f), h = c.base[ip - 1];
          EXPECT_TRUE(h >= 1 && h <= c.nface() &&
                      std::count(&c.d.m.bface[4 * (h - 1)], &c.d.m.bface[4 * h - 1], ip) == 1);
        }
      }
      EXPECT_EQ(c.fmark[f - 1], g == f ? 6 : 0);
    }
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, b.live_faces);
    for (int f = nold; f >= 1; --f)
      if (fto[f] > 0) want.push_back(fto[f]);
    EXPECT_EQ(k.lefro, want);
    EXPECT_EQ(k.memspa, (std::vector<int>{5, 100, 6, 200, 500, 300, 0, 400}));
    EXPECT_EQ(c.hash_edges(), hash);
  }
}

TEST(Cmpresfacfast, ANonManifoldEdgeOnAMovedFaceEndsTheRun) {
  CarvedMesh c("cube:5", 0.2, 7);
  Caller k;
  k.lfree = c.free_faces;
  const Outcome r = fill_faces(c, k);
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_EQ(r.out.substr(r.out.size() - 32), " compressing non manifold todo \n");
}

TEST(Cmpresfacfast, ASlotListedTwiceEndsTheRunOnceTheFacesAreChecked) {
  const Source& s = kManifold[0];
  CarvedMesh c(s.mesh, s.fraction, s.seed);
  const int slot = c.free_faces.front();
  Caller k;
  k.lfree = {slot, slot};
  const Outcome r = fill_faces(c, k);
  EXPECT_EQ(r.code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_EQ(r.out, "  *** internal error replacing an existing tet " + field(slot) +
                       "\n  ## ERROR: CMPRESFACFAST : WRONG DATA BASE, PLEASE REPORT \n");
}

TEST(Cmpresfacfast, AnEmptyFreeListChangesNothing) {
  CarvedMesh c("cube:5", 0.2, 7);
  Caller k;
  k.lefro = {c.free_faces.front(), 1};
  const auto before = c.d.m.bface;
  const Outcome r = fill_faces(c, k);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(c.d.m.bface, before);
  EXPECT_EQ(k.lefro, (std::vector<int>{c.free_faces.front(), 1}));
}

// A pass that finds its face table full packs out every deleted face, listed or not, when that
// frees room enough; its lists keep naming their faces where they moved, deleted ones leave
// them. A packing that would free too little, or move a face of a non-manifold edge (whose cycle
// does not follow a move), leaves the mesh and the lists as they were and the run going.
TEST(PackDeletedFaces, PacksWhenItGainsEnoughAndMovesNoNonManifoldFace) {
  const struct Case {
    Source s;
    int more;  // the least gain asked for, beyond the deleted faces (<= 0: that many below)
    bool packs;
  } cases[] = {
      {kManifold[0], -5, true},
      {kManifold[1], 0, true},
      {kManifold[0], 1, false},
      {{"cube:5", 0.2, 7}, -5, false},  // a carving that leaves non-manifold edges
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.s.mesh) + " " + std::to_string(t.more));
    CarvedMesh c(t.s.mesh, t.s.fraction, t.s.seed);
    auto& m = c.d.m;
    const auto b = c.before();
    const int nold = c.nface(), ndeleted = nold - static_cast<int>(b.live_faces.size());
    ASSERT_GT(ndeleted, 5);
    std::vector<int> all = every_number(nold), live = b.live_faces;
    int nall = nold, nlive = static_cast<int>(live.size());
    std::vector<int> memspa{5, 100, 6, 200, 500, 300, 400, 400};
    const auto bface = m.bface;
    bool packed = !t.packs;
    const Outcome r = run([&] {
      packed = dravik::detail::pack_deleted_faces({.izor = c.d.izor(),
                                                   .nnode = c.d.nnode,
                                                   .nelem = &m.nelem,
                                                   .nface = &m.nface,
                                                   .esuel = m.esuel.data(),
                                                   .bface = m.bface.data(),
                                                   .fsufa = m.fsufa.data(),
                                                   .lfasu = m.lfasu.data(),
                                                   .fmark = c.fmark.data(),
                                                   .base = c.base.data(),
                                                   .aface = c.aface.data(),
                                                   .qface = c.qface.data(),
                                                   .memspa = memspa.data()},
                                                  ndeleted + t.more,
                                                  {{&nall, all.data()}, {&nlive, live.data()}});
    });
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(packed, t.packs);
    all.resize(nall);
    live.resize(nlive);
    if (!t.packs) {
      EXPECT_EQ(m.bface, bface);
      EXPECT_EQ(all, every_number(nold));
      EXPECT_EQ(live, b.live_faces);
      continue;
    }
    ASSERT_EQ(c.nface(), static_cast<int>(b.live_faces.size()));
    const std::vector<int> fto = new_faces(c, nold);
    EXPECT_EQ(check_tets(c, b, fto), "");
    EXPECT_EQ(check_rebuilt(c), "");
    std::vector<int> want_all, want_live;
    for (int f = nold; f >= 1; --f)
      if (fto[f] > 0) want_all.push_back(fto[f]);
    for (const int f : b.live_faces) want_live.push_back(fto[f]);
    EXPECT_EQ(all, want_all);
    EXPECT_EQ(live, want_live);
    EXPECT_EQ(memspa[6], 400 - ndeleted);  // the freed faces of the work-space counters
  }
}

TEST(WorkSpace, RstmemfacLowersTheFreedFacesNeverBelowZero) {
  struct Case {
    int freed, nedel, want;
  } cases[] = {{10, 3, 7}, {10, 10, 0}, {10, 12, 0}, {4, -2, 6}};
  for (const Case& c : cases) {
    std::vector<int> memspa{1, 2, 3, 4, 5, 6, c.freed, 8};
    rstmemfac(memspa.data(), &c.nedel);
    EXPECT_EQ(memspa, (std::vector<int>{1, 2, 3, 4, 5, 6, c.want, 8}));
  }
}

}  // namespace
