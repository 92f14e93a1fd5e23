// Interface faces around a point of the bottom of cube.mesh (its boundary the wall), checked
// against faces, shells and balls found by scanning the whole mesh.
#include "core/kernel/layers/layer_insertion_mono/interface_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

int count_of(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

struct Around : ::testing::Test {
  KernelMesh m;
  std::vector<int> blref, coltet, elsup, ilsup, itfac, itsup, itmrk, itlnk;
  std::vector<double> itnor, itdot, blnor;
  int ip = 0, nesup = 0, nitfa = 0, mesup = 1000, mitfa = 200, ilayer = 1;
  std::string out;

  void SetUp() override {
    ASSERT_TRUE(topo::read_mesh(data_path("cube.mesh").c_str(), m));
    int maxref = 1;
    for (int f = 1; f <= m.nface; ++f) maxref = std::max(maxref, m.lfasu[f - 1]);
    blref.assign(maxref, 1);
    coltet.assign(m.nelem, 0);
    // The bottom point with the most tetrahedra around it.
    size_t most = 0;
    for (int p = 1; p <= m.npoin; ++p) {
      const double* x = m.xyz(p);
      if (x[2] != 0 || x[0] <= 0 || x[0] >= 1 || x[1] <= 0 || x[1] >= 1) continue;
      const size_t n = ball(p).size();
      if (n > most) most = n, ip = p;
    }
    ASSERT_GT(ip, 0);
  }
  bool holds(int t, int p) const {
    for (int j = 1; j <= 4; ++j)
      if (m.tet(j, t) == p) return true;
    return false;
  }
  std::vector<int> ball(int p) const {
    std::vector<int> b;
    for (int t = 1; t <= m.nelem; ++t)
      if (holds(t, p)) b.push_back(t);
    return b;
  }
  std::vector<int> shell(int a, int b) const {
    std::vector<int> s;
    for (int t = 1; t <= m.nelem; ++t)
      if (holds(t, a) && holds(t, b)) s.push_back(t);
    return s;
  }
  void gather(const std::vector<int>& lmuln) {
    elsup.assign(mesup, 0);
    ilsup.assign(mesup, 0);
    itfac.assign(4 * mitfa, 0);
    itsup.assign(4 * mitfa, 0);
    itmrk.assign(mitfa, -1);
    itlnk.assign(mitfa, -1);
    itnor.assign(3 * mitfa, 0);
    itdot.assign(mitfa, 0);
    int ndimn = 3, nsurf = 0, nmuln = static_cast<int>(lmuln.size());
    int nlnor = static_cast<int>(blnor.size() / 3);
    int iebas = ball(ip).front();
    out = capture_stdout([&] {
      blinterface(&ilayer, &ndimn, &m.nnode, &m.npoin, &m.nelem, &m.nface, &nsurf, m.coord.data(),
                  m.bf(), m.fs(), m.lfasu.data(), blref.data(), m.im(), m.ev(), coltet.data(),
                  nullptr, nullptr, &m.mark, m.pmark.data(), m.fmark.data(), m.tmark.data(), &ip,
                  &iebas, &nmuln, lmuln.data(), &nlnor, blnor.data(), &mesup, &nesup, elsup.data(),
                  ilsup.data(), &mitfa, &nitfa, itfac.data(), itsup.data(), itmrk.data(),
                  itlnk.data(), itnor.data(), itdot.data());
    });
  }
  int sup(int e, int k) const { return itsup[4 * (k - 1) + e - 1]; }
  const int* face(int k) const { return &itfac[4 * (k - 1)]; }
};

TEST_F(Around, WallFacesAndTheirVisibility) {
  blnor = {0, 0, 1};
  gather({1});
  // Every boundary face at ip, and nothing else.
  std::multiset<int> want;
  for (int f = 1; f <= m.nface; ++f)
    if (m.face(1, f) == ip || m.face(2, f) == ip || m.face(3, f) == ip) want.insert(f);
  std::multiset<int> got;
  for (int k = 1; k <= nitfa; ++k) got.insert(-face(k)[3]);
  ASSERT_EQ(got, want);
  // Flat bottom: the face normals are exactly vertical, all of one sign.
  const double s = itnor[2];
  ASSERT_EQ(std::fabs(s), 1.0);
  for (int k = 1; k <= nitfa; ++k) ASSERT_EQ(itnor[3 * (k - 1) + 2], s);

  struct Case {
    const char* what;
    std::vector<double> dir;
    int link;
    double dot;
  };
  const double c = std::sqrt(0.99);
  for (const Case& k : {Case{"seen square on", {0, 0, s}, 1, 1.0},
                        Case{"cosine exactly 0.1", {c, 0, 0.1 * s}, 0, 0.1},
                        Case{"from behind", {0, 0, -s}, 0, 0.1}}) {
    SCOPED_TRACE(k.what);
    blnor = k.dir;
    gather({1});
    for (int f = 1; f <= nitfa; ++f) {
      EXPECT_EQ(itlnk[f - 1], k.link);
      EXPECT_EQ(itdot[f - 1], k.dot);
      EXPECT_EQ(itmrk[f - 1], 0);
    }
    EXPECT_EQ(count_of(out, "  ## WARNING: A FACE WITH NO VISIBILITY \n"), k.link == 0 ? nitfa : 0);
    EXPECT_EQ(count_of(out, "  => CHECK ! \n"), k.link == 0 ? nitfa : 0);
  }
  // The better of two normals wins.
  blnor = {c, 0, 0.1 * s, 0, 0, s};
  gather({1, 2});
  for (int f = 1; f <= nitfa; ++f) EXPECT_EQ(itlnk[f - 1], 2);
}

TEST_F(Around, ThreeFacesOnOneEdgeWarnOnce) {
  // Edge (ip, q) along the bottom; its shell from one wall face to the other.
  int q = 0;
  for (int f = 1; f <= m.nface && q == 0; ++f)
    for (int k = 1; k <= 3; ++k)
      if (m.face(k, f) == ip) q = m.face(k % 3 + 1, f);
  ASSERT_GT(q, 0);
  const std::vector<int> sh = shell(ip, q);
  ASSERT_GE(sh.size(), 3u);
  // Order the shell: start at a tetrahedron with a wall face on the edge.
  auto on_edge_face = [&](int t, int j) { return m.tet(j, t) != ip && m.tet(j, t) != q; };
  int t = 0;
  for (int s : sh)
    for (int j = 1; j <= 4; ++j)
      if (on_edge_face(s, j) && m.vois(j, s) < 0 && t == 0) t = s;
  ASSERT_GT(t, 0);
  std::vector<int> order{t};
  for (int prev = 0; order.size() < sh.size();) {
    int next = 0;
    for (int j = 1; j <= 4; ++j)
      if (on_edge_face(t, j) && m.vois(j, t) > 0 && m.vois(j, t) != prev) next = m.vois(j, t);
    ASSERT_GT(next, 0);
    prev = t, t = next;
    order.push_back(t);
  }
  // The first half an older layer: one face between it and the rest, and the two wall faces.
  ilayer = 2;
  for (size_t i = 0; i < order.size() / 2; ++i) coltet[order[i] - 1] = 1;
  blnor = {0, 0, 1};
  gather({1});
  std::vector<int> on_edge;  // faces holding the edge, in gathering order
  std::vector<int> edge_of;  // their local edge number
  for (int k = 1; k <= nitfa; ++k) {
    const int* f = face(k);
    for (int e = 1; e <= 3; ++e) {
      const int a = f[e % 3], b = f[(e + 1) % 3];
      if ((a == ip && b == q) || (a == q && b == ip)) on_edge.push_back(k), edge_of.push_back(e);
    }
  }
  ASSERT_EQ(on_edge.size(), 3u);
  // One warning per face beyond the second on any edge (other edges at ip may carry three).
  std::map<std::pair<int, int>, int> faces_on;
  for (int k = 1; k <= nitfa; ++k)
    for (int e = 0; e < 3; ++e) {
      const int a = face(k)[e], b = face(k)[(e + 1) % 3];
      ++faces_on[{std::min(a, b), std::max(a, b)}];
    }
  int extra = 0;
  for (const auto& [edge, n] : faces_on) extra += std::max(0, n - 2);
  EXPECT_EQ(count_of(out, "  ## WARNING : NOT MANIFOLD INTERFACE \n"), extra);
  EXPECT_EQ(sup(edge_of[0], on_edge[0]), on_edge[2]);
  EXPECT_EQ(sup(edge_of[1], on_edge[1]), on_edge[0]);
  EXPECT_EQ(sup(edge_of[2], on_edge[2]), on_edge[0]);
}

TEST_F(Around, CavityOfANormalFromItsFaces) {
  blnor = {0, 0, 1};
  gather({1});
  if (itlnk[0] == 0) {  // the bottom normal points the other way
    blnor = {0, 0, -1};
    gather({1});
  }
  ASSERT_EQ(itlnk[0], 1);
  // Owners of the faces and the shells of the edges shared by two of them.
  std::set<int> want;
  for (int k = 1; k <= nitfa; ++k) want.insert(m.face(4, -face(k)[3]));
  for (int k = 1; k <= nitfa; ++k)
    for (int e = 1; e <= 3; ++e)
      if (sup(e, k) > k) {
        const int* f = face(k);
        for (int s : shell(f[e % 3], f[(e + 1) % 3])) want.insert(s);
      }
  std::vector<int> base(m.npoin, 0);
  base[ip - 1] = ball(ip).back();
  for (int cap : {static_cast<int>(want.size()), static_cast<int>(want.size()) - 1}) {
    SCOPED_TRACE(cap);
    std::vector<int> cav(cap + 4, -7), il(cap + 4, 0);
    int ndimn = 3, inor = 1, n = -1, insert = -1;
    const std::string o = capture_stdout([&] {
      blassignface(&ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(), m.bf(), m.fs(),
                   m.lfasu.data(), m.im(), m.ev(), base.data(), &m.mark, m.pmark.data(),
                   m.fmark.data(), m.tmark.data(), &ip, &inor, blnor.data(), &nitfa, itfac.data(),
                   itsup.data(), itmrk.data(), itlnk.data(), itnor.data(), itdot.data(), &cap, &n,
                   cav.data(), il.data(), &insert);
    });
    EXPECT_LE(n, cap);
    EXPECT_EQ(cav[cap], -7);
    if (cap < static_cast<int>(want.size())) {
      EXPECT_EQ(insert, 0);
      EXPECT_NE(o.find("  ## ERROR: BLASSIGNFACE: INCREASE MESUP "), std::string::npos);
      continue;
    }
    EXPECT_EQ(insert, 1);
    EXPECT_EQ(n, static_cast<int>(want.size()));  // each tetrahedron once
    EXPECT_EQ(std::set<int>(cav.begin(), cav.begin() + n), want);
  }
}

TEST_F(Around, NewTetrahedraOnInterfaceFacesTakeTheLayerColour) {
  blnor = {0, 0, 1};
  gather({1});
  // Count the last twenty tetrahedra as new.
  const int nele0 = m.nelem - 20, nfac0 = m.nface;
  std::vector<int> base(m.npoin, 0), fbase(m.npoin, 0), colfac(m.nface, 5);
  std::set<int> want;
  for (int t = nele0 + 1; t <= m.nelem; ++t)
    for (int k = 1; k <= nitfa; ++k)
      if (holds(t, face(k)[0]) && holds(t, face(k)[1]) && holds(t, face(k)[2])) want.insert(t);
  for (int iblnd : {1, 0}) {
    SCOPED_TRACE(iblnd);
    std::vector<int> col(m.nelem, 0);
    int z = 0;
    updatebasemulti(&ilayer, &iblnd, &m.nnode, &m.npoin, &z, &nele0, &m.nelem, &nfac0, &m.nface,
                    &ip, &z, &nitfa, itfac.data(), itlnk.data(), nullptr, nullptr, nullptr,
                    m.lpoib.data(), base.data(), fbase.data(), m.im(), m.ev(), col.data(), m.bf(),
                    colfac.data(), &z, nullptr, &m.mark, m.pmark.data(), m.tmark.data(), &z, &z,
                    nullptr, nullptr);
    std::set<int> got;
    for (int t = 1; t <= m.nelem; ++t)
      if (col[t - 1] != 0) {
        EXPECT_EQ(col[t - 1], ilayer);
        got.insert(t);
      }
    EXPECT_EQ(got, iblnd != 0 ? std::set<int>{} : want);
    for (int t = nele0 + 1; t <= m.nelem; ++t)
      for (int j = 1; j <= 4; ++j) EXPECT_TRUE(holds(base[m.tet(j, t) - 1], m.tet(j, t)));
  }
}

TEST(Prtbase, PointAndItsTetrahedron) {
  const std::vector<int> intmat = {4, 5, 6, 7};
  const int nnode = 4, nelem = 1, ip = 5;
  for (int ie : {0, 1}) {
    const std::string o = capture_stdout([&] { prtbase(&nnode, &nelem, intmat.data(), &ie, &ip); });
    // List-directed: the record opens with a blank, and a blank sets each text apart.
    EXPECT_EQ(o, ie == 0 ? " point            5  base            0\n"
                         : " point            5  base            1 =           4           5"
                           "           6           7\n");
  }
}

}  // namespace
}  // namespace dravik::test
