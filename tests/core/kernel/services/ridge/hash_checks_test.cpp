// Surface against the boundary-edge hash, and the symmetry of the face links, including the
// face cycles around non-manifold edges.
#include "core/kernel/services/ridge/hash_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/mesh/hash_ridges.h"
#include "surface_fixture.h"

namespace dravik::test {
namespace {

struct Result {
  int ierro;
  std::string out;
};

// The surface arrays and the record, as the checks take them.
struct Surf {
  lint* izor;
  int nnode, npoin, nface;
  int* lpoib;
  int *bface, *fsufa, *lfasu;
};
Surf of(LinkedMesh& d) {
  return {d.izor(),       d.nnode,          d.m.npoin,        d.m.nface,
          d.lpoib.data(), d.m.bface.data(), d.m.fsufa.data(), d.m.lfasu.data()};
}

Result one_face(const Surf& s, int f, int icall = 7, int ip = 3) {
  Result r{-1, ""};
  r.out = capture_stdout([&] {
    checkhashefr0(s.izor, &icall, &ip, &s.nnode, &f, &s.npoin, &s.nface, s.lpoib, s.bface, s.fsufa,
                  s.lfasu, &r.ierro);
  });
  return r;
}
Result every_face(const Surf& s) {
  Result r{0, ""};
  for (int f = 1; f <= s.nface; ++f) {
    Result one = one_face(s, f);
    r.ierro |= one.ierro;
    r.out += one.out;
  }
  return r;
}
using RangeCheck = void (*)(int64_t*, const int*, const int*, const int*, const int*, const int*,
                            const int*, const int*, const int*, int*);
Result range(RangeCheck fn, const Surf& s, int nfac0) {
  Result r{-1, ""};
  int icall = 1, ip = 0;
  r.out = capture_stdout([&] {
    fn(s.izor, &icall, &ip, &s.nnode, &nfac0, &s.nface, s.bface, s.fsufa, s.lfasu, &r.ierro);
  });
  return r;
}

// A face holding edge (a, b), and its local edge number.
std::pair<int, int> face_of_edge(LinkedMesh& d, int a, int b) {
  for (int f = 1; f <= d.m.nface; ++f)
    if (int k = d.edge_in(f, a, b)) return {f, k};
  return {0, 0};
}
void set_type(LinkedMesh& d, int a, int b, int typ) {
  int lo = std::min(a, b), hi = std::max(a, b), fnd = 0;
  glotyphashefr(d.izor(), &lo, &hi, &fnd, &typ);
  ASSERT_EQ(fnd, 1);
}
// An edge between two faces of one reference.
std::pair<int, int> plain_edge(LinkedMesh& d) {
  const int f = 1, a = d.m.face(1, f), b = d.m.face(2, f);
  EXPECT_EQ(d.type_of(a, b), 0);
  return {a, b};
}

TEST(HashChecks, SoundSurfacesPass) {
  for (const char* name : {"cube", "part.mesh"}) {
    KernelMesh km = make_cube(2);
    if (std::string(name) != "cube") {
      ASSERT_EQ(read_mesh(data_path(name), km), "");
    }
    LinkedMesh d(std::move(km));
    const Surf s = of(d);
    for (const Result& r : {every_face(s), range(checkhashefr, s, 1), range(checkhashefr2, s, 0)}) {
      EXPECT_EQ(r.ierro, 0) << name << "\n" << r.out;
      EXPECT_EQ(r.out, "");
    }
    // Borders between references must carry a line reference.
    Result r = range(checkrefefr2, s, 0);
    EXPECT_EQ(r.ierro, 1);
    EXPECT_NE(r.out.find("  ## ERROR: INVALID REFERENCE FOR EDGE \n"), std::string::npos);
    for (auto [a, b] : d.typed_edges()) {
      int ref = 5, fnd = 0;
      glosetrefefr(d.izor(), &a, &b, &fnd, &ref);
    }
    r = range(checkrefefr2, s, 0);
    EXPECT_EQ(r.ierro, 0) << r.out;
    EXPECT_EQ(r.out, "");
  }
}

// A broken surface, and per check (one face, from face 1, after face 0) what it must say;
// an empty list means the check passes.
struct Case {
  const char* what;
  std::function<int(LinkedMesh&)> corrupt;  // returns the face for checkhashefr0
  std::vector<std::string> one, all, after;
};

TEST(HashChecks, BrokenSurfacesAreReported) {
  const std::vector<Case> cases = {
      {"ridge edge missing from the hash",
       [](LinkedMesh& d) {
         auto [a, b] = *d.typed_edges().begin();
         int old[4], ierro = 0;
         gloremhashefr(d.izor(), &a, &b, old, &ierro);
         return face_of_edge(d, a, b).first;
       },
       {"  ## ERROR: ICALL", "  ## ERROR: CHECKHASHEFR: MISSING EDGE "},
       {"  ## ERROR: CHECKHASHEFR: MISSING EDGE ", "  face ", "  vois "},
       {"  ## ERROR: CHECKHASHEFR: MISSING EDGE "}},
      {"border between references typed 0",
       [](LinkedMesh& d) {
         auto [a, b] = *d.typed_edges().begin();
         set_type(d, a, b, 0);
         return face_of_edge(d, a, b).first;
       },
       {"  ## ERROR: MISSING A BOUNDARY EDGE \n", "  BETWEEN SURFACE ", " HAS THE WRONG TYPE "},
       {"  ## ERROR: MISSING A BOUNDARY EDGE \n", "  BETWEEN SURFACE "},
       {"  ## ERROR: MISSING A BOUNDARY EDGE \n", "  BETWEEN SURFACE "}},
      {"free edge typed 0",
       [](LinkedMesh& d) {
         auto [a, b] = plain_edge(d);
         for (int f = 1; f <= d.m.nface; ++f)
           if (int k = d.edge_in(f, a, b)) d.m.link(k, f) = 0;
         return 1;
       },
       {" !!!!! ridge  edge not detected  !!!!! ", " face ", "typ = "},
       {},
       {"  ## ERROR: MISSING A BOUNDARY EDGE \n"}},
      {"non-manifold type between two manifold neighbours",
       [](LinkedMesh& d) {
         auto [a, b] = plain_edge(d);
         set_type(d, a, b, 2);
         return 1;
       },
       {" !!!!! non manifold edge with non negative neigbors !!!!! "},
       {" !!!!! manifold edge with non null neigbors !!!!! "},
       {}},
      {"neighbour links back through another edge",
       [](LinkedMesh& d) {
         const int g = d.m.link(1, 1);
         int l = 1;
         while (d.m.link(l, g) != 1) ++l;
         std::swap(d.m.link(l, g), d.m.link(l % 3 + 1, g));
         return 1;
       },
       {"  ## ERROR: CHKVOI: A NEIG. FOUND BUT NOT IN RIGHT PLACE ",
        "  ## ERROR: CHKVOI: UN-SYMMETRIC DATA BASE FOR FACE"},
       {"  ## ERROR: CHKVOI: UN-SYMMETRIC DATA BASE FOR FACE"},
       {}},
      {"vertex without boundary record",
       [](LinkedMesh& d) {
         d.lpoib[d.m.face(2, 1) - 1] = 0;
         return 1;
       },
       {"  ## ERROR: CHECKHASHEFR: INVALID SURFACE POINT ", "  NO VALID BOUNDARY STRUCTURE "},
       {},
       {}},
      {"link to a deleted face",
       [](LinkedMesh& d) {
         d.m.face(1, d.m.link(3, 1)) = 0;
         return 1;
       },
       {"  ## ERROR: CHKVOI: INVALID POINTER TO FACE, POINTER TO A DELETED FACE "},
       {"  ## ERROR: CHKVOI: INVALID POINTER TO FACE, POINTER TO A DELETED FACE "},
       {}},
      {"link beyond the face count",
       [](LinkedMesh& d) {
         d.m.link(2, 1) = d.m.nface + 4;
         return 1;
       },
       {"  ## ERROR: CHKVOI: INVALID POINTER TO FACE, POINTER TO A DELETED FACE "},
       {"  ## ERROR: CHKVOI: INVALID POINTER TO FACE, POINTER TO A DELETED FACE "},
       {}},
  };
  for (const Case& c : cases) {
    LinkedMesh d(make_cube(2));
    const int f = c.corrupt(d);
    ASSERT_GE(f, 1) << c.what;
    const Surf s = of(d);
    const Result results[3] = {one_face(s, f), range(checkhashefr, s, 1),
                               range(checkhashefr2, s, 0)};
    const std::vector<std::string>* wants[3] = {&c.one, &c.all, &c.after};
    const char* names[3] = {"checkhashefr0", "checkhashefr", "checkhashefr2"};
    for (int i = 0; i < 3; ++i) {
      const Result& r = results[i];
      EXPECT_EQ(r.ierro, wants[i]->empty() ? 0 : 1) << c.what << ", " << names[i] << "\n" << r.out;
      for (const auto& w : *wants[i])
        EXPECT_NE(r.out.find(w), std::string::npos)
            << c.what << ", " << names[i] << ": no [" << w << "]\n"
            << r.out;
      if (wants[i]->empty()) {
        EXPECT_EQ(r.out, "") << c.what << ", " << names[i];
      }
    }
  }
}

TEST(HashChecks, CallerIsNamedAndFreeEdgeOnlyWithBorderLineWhenReferencesDiffer) {
  LinkedMesh d(make_cube(2));
  auto [a, b] = *d.typed_edges().begin();
  int old[4], ierro = 0;
  gloremhashefr(d.izor(), &a, &b, old, &ierro);
  const Result r = one_face(of(d), face_of_edge(d, a, b).first, 12, 345);
  EXPECT_EQ(occurrences(r.out, "  ## ERROR: ICALL           12  IP          345\n"), 1) << r.out;
  EXPECT_EQ(occurrences(r.out, "  ## ERROR: CHECKHASHEFR: MISSING EDGE "), 1);
  // A free edge typed 0 in checkhashefr2 has no surface line.
  LinkedMesh e(make_cube(2));
  auto [p, q] = plain_edge(e);
  for (int f = 1; f <= e.m.nface; ++f)
    if (int k = e.edge_in(f, p, q)) e.m.link(k, f) = 0;
  const Result r2 = range(checkhashefr2, of(e), 0);
  EXPECT_EQ(r2.out.find("BETWEEN SURFACE"), std::string::npos);
  EXPECT_EQ(occurrences(r2.out, "  ## ERROR: MISSING A BOUNDARY EDGE \n"),
            2);  // once from each side
}

TEST(HashChecks, RangesOfFaces) {
  // A border typed 0 seen from face f towards a higher face g: checkhashefr starts at nfac0
  // inclusive and leaves the edge to g's side only when g is the lower face.
  LinkedMesh d(make_cube(2));
  int f = 0, g = 0, a = 0, b = 0;
  for (int t = 1; t <= d.m.nface && f == 0; ++t)
    for (int k = 1; k <= 3; ++k) {
      const int n = d.m.link(k, t);
      if (n > t + 1 && d.m.lfasu[t - 1] != d.m.lfasu[n - 1]) {
        f = t, g = n;
        a = d.m.face(k % 3 + 1, t), b = d.m.face((k + 1) % 3 + 1, t);
        break;
      }
    }
  ASSERT_GT(f, 0);
  set_type(d, a, b, 0);
  const Surf s = of(d);
  EXPECT_EQ(range(checkhashefr, s, f).ierro, 1);
  EXPECT_EQ(range(checkhashefr, s, f + 1).ierro, 0);
  // checkhashefr2 starts after nfac0: nothing after the last face.
  EXPECT_EQ(range(checkhashefr2, s, g - 1).ierro, 1);
  EXPECT_EQ(range(checkhashefr2, s, s.nface).ierro, 0);
  EXPECT_EQ(range(checkhashefr, s, s.nface + 1).ierro, 0);
}

// Three triangles around the edge (1, 2), linked in a cycle of negated numbers; their other
// edges are free. The record's hash types (1, 2) as non-manifold and the free edges as ridges.
struct Fan : ::testing::Test {
  DravikMesh rec;
  int nnode = 4, npoin = 5, nface = 3;
  std::vector<int> bface = {1, 2, 3, 0, 2, 1, 4, 0, 1, 2, 5, 0};
  std::vector<int> fsufa = {0, 0, -2, 0, 0, 0, -3, 0, 0, 0, -1, 0};
  std::vector<int> lfasu = {1, 2, 3};
  std::vector<int> lpoib = {1, 2, 3, 4, 5};
  void SetUp() override {
    dravik_NullifyMesh(&rec);
    int size = 64, nbobj = 64, ierro = 0;
    gloinihashefr(&rec.imsh, &size, &nbobj);
    const int edges[7][3] = {{1, 2, 2}, {2, 3, 1}, {1, 3, 1}, {1, 4, 1},
                             {2, 4, 1}, {2, 5, 1}, {1, 5, 1}};
    for (const auto& e : edges) {
      int edge[4] = {e[0], e[1], e[2], 0};
      glovaddhashefr(&rec.imsh, edge, &ierro);
    }
  }
  void TearDown() override { dravik_FreeMesh(&rec); }
  Surf surf() {
    return {&rec.imsh, nnode, npoin, nface, lpoib.data(), bface.data(), fsufa.data(), lfasu.data()};
  }
  int& link(int k, int f) { return fsufa[4 * (f - 1) + k - 1]; }
  Result cycle(int f, int e) {
    Result r{0, ""};
    r.out = capture_stdout([&] {
      chkvoinme(&nnode, &nface, bface.data(), fsufa.data(), lfasu.data(), &f, &e, &r.ierro);
    });
    return r;
  }
};

TEST_F(Fan, SoundCyclePasses) {
  for (int f = 1; f <= 3; ++f) {
    const Result r = cycle(f, 3);
    EXPECT_EQ(r.ierro, 0);
    EXPECT_EQ(r.out, "");
  }
  const Surf s = surf();
  for (const Result& r : {every_face(s), range(checkhashefr, s, 1), range(checkhashefr2, s, 0)}) {
    EXPECT_EQ(r.ierro, 0) << r.out;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Fan, NonManifoldEdgeTypedAsRidgeOnlyCaughtAfterOperators) {
  int a = 1, b = 2, fnd = 0, typ = 1;
  glotyphashefr(&rec.imsh, &a, &b, &fnd, &typ);
  const Surf s = surf();
  EXPECT_EQ(every_face(s).ierro, 0);
  EXPECT_EQ(range(checkhashefr, s, 1).ierro, 0);
  const Result r = range(checkhashefr2, s, 0);
  EXPECT_EQ(r.ierro, 1);
  EXPECT_NE(r.out.find("  ## ERROR: MISSING A NON MANIFOLD EDGE \n"), std::string::npos);
  EXPECT_NE(r.out.find(" HAS THE WRONG TYPE            1\n"), std::string::npos) << r.out;
}

TEST_F(Fan, BrokenCyclesAreReported) {
  const char* topo = "  ## ERROR: CHKVOI: INVALID NON MANIFOLD EDGE TOPOLOGY \n";
  {  // one face of the cycle links positively: reported with that face and its neighbour
    link(3, 2) = 3;
    const Result r = cycle(1, 3);
    EXPECT_EQ(r.ierro, 1);
    EXPECT_EQ(occurrences(r.out, topo), 1);
    EXPECT_EQ(occurrences(r.out, "  Face = ["), 2) << r.out;
    link(3, 2) = -3;
  }
  {  // a cycle that never comes back to the first face ends
    link(3, 3) = -2;
    const Result r = cycle(1, 3);
    EXPECT_EQ(r.ierro, 1);
    EXPECT_EQ(occurrences(r.out, topo), 1);
    link(3, 3) = -1;
  }
  {                // a face of the cycle without the edge
    bface[4] = 3;  // face 2 becomes (3, 1, 4)
    const Result r = cycle(1, 3);
    EXPECT_EQ(r.ierro, 1);
    EXPECT_NE(r.out.find("  EDGE NOT FOUND IN NEIGH. \n"), std::string::npos);
    EXPECT_NE(r.out.find("    Face = ["), std::string::npos) << r.out;
    bface[4] = 2;
  }
  {  // asked on an edge that is not non-manifold
    const Result r = cycle(1, 1);
    EXPECT_EQ(r.ierro, 1);
    EXPECT_EQ(occurrences(r.out, topo), 1);
  }
  {  // the result is only ever raised
    int f = 1, e = 3, ierro = 1;
    capture_stdout([&] {
      chkvoinme(&nnode, &nface, bface.data(), fsufa.data(), lfasu.data(), &f, &e, &ierro);
    });
    EXPECT_EQ(ierro, 1);
  }
}

TEST(HashChecks, FrontEntriesBeyondTheFaces) {
  const int nface = 10, nefro = 4;
  const int lefro[4] = {3, 11, 10, 40};
  const std::string out = capture_stdout([&] { chkfro(&nface, &nefro, lefro); });
  EXPECT_EQ(occurrences(out, "  # INVALID FACE IN FRONT "), 2);
  EXPECT_NE(out.find("          40  nface           10\n"), std::string::npos) << out;
}

// Euclidean area of face f, and squared smallest height of tetrahedron ie.
double area(const KernelMesh& m, int f) {
  const double *a = m.xyz(m.face(1, f)), *b = m.xyz(m.face(2, f)), *c = m.xyz(m.face(3, f));
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}
double squared_height(const KernelMesh& m, int ie) {
  KernelMesh t;
  t.coord = m.coord;
  const int opp[4][3] = {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}};
  double h2 = 1e300;
  for (const auto& o : opp) {
    t.bface = {m.tet(o[0], ie), m.tet(o[1], ie), m.tet(o[2], ie), 0};
    const double h = tet_volume6(m, ie) / (2 * area(t, 1));
    h2 = std::min(h2, h * h);
  }
  return h2;
}

TEST(UpdateMeasures, NewEntitiesAgreeWithTheQualityRoutinesAndAreTagged) {
  KernelMesh m = make_cube(2, 1, 2, 0.5);
  const int ndimn = 3, nnode = 4, nnmet = 6, icrit = 1, itag = 9;
  const double htar2 = 1e-6;
  // A metric that varies from vertex to vertex.
  std::vector<double> met;
  for (int ip = 1; ip <= m.npoin; ++ip) {
    const double* x = m.xyz(ip);
    met.insert(met.end(), {4 + x[0], 0.3 * x[1], 2 + x[2], 0.1, 0, 9 - x[0]});
  }
  struct Row {
    int nele0, nfac0;
  };
  for (const Row r : {Row{10, 7}, Row{0, m.nface}, Row{m.nelem, 0}}) {
    const double sentinel = -5;
    std::vector<double> velem(m.nelem, sentinel), helem(m.nelem, sentinel),
        qelem(m.nelem, sentinel), aface(m.nface, sentinel), qface(m.nface, sentinel);
    std::vector<int> ltag(m.nface, -1);
    const int icall = 0, info = 0;
    updatevhq(&icall, &info, &ndimn, &nnode, &htar2, &m.npoin, &r.nele0, &r.nfac0, &m.nelem,
              &m.nface, m.coord.data(), met.data(), m.im(), velem.data(), helem.data(),
              qelem.data(), m.bf(), aface.data(), qface.data(), &itag, ltag.data());
    // The same without the tags.
    std::vector<double> velem2(m.nelem, sentinel), helem2(m.nelem, sentinel),
        qelem2(m.nelem, sentinel), aface2(m.nface, sentinel), qface2(m.nface, sentinel);
    updatevhq2(&ndimn, &nnode, &htar2, &m.npoin, &r.nele0, &r.nfac0, &m.nelem, &m.nface,
               m.coord.data(), met.data(), m.im(), velem2.data(), helem2.data(), qelem2.data(),
               m.bf(), aface2.data(), qface2.data());
    EXPECT_EQ(velem2, velem);
    EXPECT_EQ(qelem2, qelem);
    EXPECT_EQ(helem2, helem);
    EXPECT_EQ(aface2, aface);
    EXPECT_EQ(qface2, qface);
    // Against the quality routines over every entity, and against hand geometry.
    std::vector<double> vq(m.nelem), hq(m.nelem), qq(m.nelem), aq(m.nface), fq(m.nface);
    const int one = 1;
    int iroff = 0;
    qualtet(&ndimn, &nnode, &nnmet, &m.npoin, &m.nelem, &one, &m.nelem, m.im(), m.coord.data(),
            met.data(), vq.data(), qq.data(), hq.data(), &iroff, &icrit, &htar2);
    qualfa(&ndimn, &nnode, &nnmet, &m.npoin, &m.nface, &one, &m.nface, m.bf(), m.coord.data(),
           met.data(), aq.data(), fq.data(), &icrit);
    for (int ie = 1; ie <= m.nelem; ++ie) {
      if (ie <= r.nele0) {
        EXPECT_EQ(velem[ie - 1], sentinel);
        EXPECT_EQ(qelem[ie - 1], sentinel);
        continue;
      }
      EXPECT_NEAR(velem[ie - 1], tet_volume6(m, ie), 1e-14) << ie;
      EXPECT_NEAR(helem[ie - 1], squared_height(m, ie), 1e-14) << ie;
      EXPECT_EQ(qelem[ie - 1], qq[ie - 1]) << ie;
      EXPECT_GT(qelem[ie - 1], 0);
    }
    for (int f = 1; f <= m.nface; ++f) {
      if (f <= r.nfac0) {
        EXPECT_EQ(aface[f - 1], sentinel);
        EXPECT_EQ(ltag[f - 1], -1) << f;
        continue;
      }
      EXPECT_NEAR(aface[f - 1], area(m, f), 1e-14) << f;
      EXPECT_EQ(qface[f - 1], fq[f - 1]) << f;
      EXPECT_EQ(ltag[f - 1], itag) << f;
    }
  }
}

}  // namespace
}  // namespace dravik::test
