// A layer of two prisms glued under a one-cell box: the box [0,1]^2 x [1,2] meets the layer
// through its two bottom faces, the wall is the square z = 0. Neighbours, owners, surface links
// and boundary numbers are checked against brute-force face matching over the live entities.
#include "core/kernel/layers/layer_prisms/sublayer_insertion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/hash_faces.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

using Tri = std::array<int, 3>;

Tri sorted3(int a, int b, int c) {
  Tri t = {a, b, c};
  std::sort(t.begin(), t.end());
  return t;
}

struct SubLayer {
  KernelMesh m;
  int nopt = 1, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6, mpoin = 0, melem = 20;
  int mface = 40, mboun = 40, nboun = 0, nsurf = 20, irefnew = 0, mark = 1, nfabo = 0;
  int nfold = 0, mldat = 9, nlcob = 6, mplay = 4, mlnor = 4, mfaco = 1, mpris = 2, nplay = 4;
  int nlnor = 4, nfaco = 0, npri0 = 0, npris = 0, nlayer = 1, ilayer = 1, medge = 1, mesup = 1;
  int nele0 = 0, nfac0 = 0;
  std::vector<int> iopt = std::vector<int>(500, 0), blref, colfac, coltet, lfabo, bldat, blcob;
  std::vector<int> blpris, blprv, lpoib, lpoin, bconi, tmark, fmark, idum;
  std::vector<double> dopt = std::vector<double>(500, 0.0), bconr, rdum;
  std::map<int, int> record;  // wall point -> its layer-point record

  SubLayer() {
    m = make_box(1, 1, 1, 1, 1, 1);
    for (int p = 0; p < m.npoin; ++p) m.coord[3 * p + 2] += 1.0;
    topo::build_topology(m);
    nele0 = m.nelem;
    // Wall points under the bottom vertices, and their normal records.
    std::map<int, int> below;
    for (int v = 1; v <= m.npoin; ++v)
      if (m.xyz(v)[2] == 1.0) below[v] = 0;
    const int ntop = m.npoin;
    blprv.assign(ntop + 4, 0);
    bldat.assign(mldat * 4, 0);
    blcob.assign(nlcob * 4, 0);
    int ipl = 0;
    for (auto& [v, w] : below) {
      w = m.add_point(m.xyz(v)[0], m.xyz(v)[1], 0.0);
      ++ipl;
      record[w] = ipl;
      blprv[w - 1] = -ipl;
      blprv[v - 1] = w;
      bldat[mldat * (ipl - 1) + 0] = w;
      bldat[mldat * (ipl - 1) + 3] = ipl;
      blcob[nlcob * (ipl - 1) + 0] = 2;
      blcob[nlcob * (ipl - 1) + 1] = 10 + ipl;
      blcob[nlcob * (ipl - 1) + 2] = v;  // the vertex grown along the normal
    }
    mpoin = m.npoin;
    // Wall faces under the bottom faces (reference 5), same orientation (outward, -z); a
    // prism over each, its base turned towards the top.
    blref.assign(nsurf, 0);
    blref[5 - 1] = 1;
    colfac.assign(mface, 0);
    const int nbox = m.nface;
    for (int f = 1; f <= nbox; ++f) {
      if (m.lfasu[f - 1] != 5) continue;
      colfac[f - 1] = 2;
      lfabo.push_back(f);
      const int a = m.face(1, f), b = m.face(2, f), c = m.face(3, f);
      m.add_face(below[a], below[b], below[c], 5);
      colfac[m.nface - 1] = 1;
      blpris.insert(blpris.end(), {below[a], below[c], below[b], a, c, b});
      ++npris;
    }
    nfabo = static_cast<int>(lfabo.size());
    nfac0 = m.nface;
    m.intmat.resize(4 * melem, 0);
    m.esuel.resize(4 * melem, 0);
    m.bface.resize(4 * mface, 0);
    m.fsufa.resize(4 * mface, 0);
    m.lfasu.resize(mface, 0);
    coltet.assign(melem, 0);
    tmark.assign(melem, 9);
    fmark.assign(mface, 9);
    lpoib.assign(mpoin, 5);
    lpoin.assign(mpoin, 0);
    nboun = 8;
    bconi.assign(nconi * mboun, 7);
    bconr.assign(nconr * mboun, 0.0);
    idum.assign(4000, 0);
    rdum.assign(4000, 0.0);
  }

  void run() {
    int* i = idum.data();
    double* r = rdum.data();
    inssublay(&nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr, &nnmet, &mpoin,
              &melem, &mface, &mboun, &m.npoin, &m.nelem, &m.nface, &nboun, m.coord.data(), m.im(),
              m.ev(), m.bf(), m.lfasu.data(), m.fs(), i, bconi.data(), bconr.data(), &nsurf, i,
              blref.data(), &irefnew, lpoib.data(), i, i, lpoin.data(), i, tmark.data(),
              fmark.data(), &mark, r, r, r, r, r, r, &nfabo, &nfold, i, i, lfabo.data(), i, i, r, i,
              r, r, r, &mldat, &nlcob, &mplay, &mlnor, &mfaco, &mpris, &nplay, &nlnor, &nfaco,
              &npri0, &npris, bldat.data(), r, blcob.data(), i, blpris.data(), i, blprv.data(), r,
              r, r, i, coltet.data(), colfac.data(), &nlayer, r, &ilayer, r, r, &medge, i, i, i, i,
              i, r, r, &mesup, i, i, r);
  }
  bool live_tet(int ie) const { return m.tet(1, ie) > 0; }
  bool live_face(int f) const { return m.face(1, f) > 0; }
  Tri tet_face(int ie, int j) const {
    static constexpr int opp[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
    return sorted3(m.tet(opp[j - 1][0], ie), m.tet(opp[j - 1][1], ie), m.tet(opp[j - 1][2], ie));
  }
  double six(int a, int b, int c, int d) const {
    const double *pa = m.xyz(a), *pb = m.xyz(b), *pc = m.xyz(c), *pd = m.xyz(d);
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) u[k] = pb[k] - pa[k], v[k] = pc[k] - pa[k], w[k] = pd[k] - pa[k];
    return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
           (u[0] * v[1] - u[1] * v[0]) * w[2];
  }
};

// Every face of every live tetrahedron names its one other live tetrahedron, or else the one
// live boundary face on it, which it owns and which points out of it.
void expect_conforming(const SubLayer& s) {
  const KernelMesh& m = s.m;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    if (!s.live_tet(ie)) continue;
    ASSERT_GT(s.six(m.tet(1, ie), m.tet(2, ie), m.tet(3, ie), m.tet(4, ie)), 1e-12) << ie;
    for (int j = 1; j <= 4; ++j) {
      const Tri key = s.tet_face(ie, j);
      std::vector<int> others, faces;
      for (int o = 1; o <= m.nelem; ++o)
        for (int k = 1; k <= 4 && o != ie && s.live_tet(o); ++k)
          if (s.tet_face(o, k) == key) others.push_back(o);
      for (int f = 1; f <= m.nface; ++f)
        if (s.live_face(f) && sorted3(m.face(1, f), m.face(2, f), m.face(3, f)) == key)
          faces.push_back(f);
      ASSERT_LE(others.size() + faces.size(), 1u) << "tet " << ie << " face " << j;
      if (others.size() == 1) {
        EXPECT_EQ(m.vois(j, ie), others[0]) << "tet " << ie << " face " << j;
      } else {
        ASSERT_EQ(faces.size(), 1u) << "tet " << ie << " face " << j;
        const int f = faces[0];
        EXPECT_EQ(m.vois(j, ie), -f);
        EXPECT_EQ(m.face(4, f), ie);
        EXPECT_LT(s.six(m.face(1, f), m.face(2, f), m.face(3, f), m.tet(j, ie)), 0.0) << f;
      }
    }
  }
}

TEST(SubLayerInsertion, GluesTheLayerUnderTheMesh) {
  SubLayer s;
  const std::string out = capture_stdout([&] { s.run(); });
  EXPECT_EQ(DravikGloHashTab, nullptr);
  const KernelMesh& m = s.m;
  ASSERT_EQ(m.nelem, s.nele0 + 6);
  double vol = 0;
  for (int ie = s.nele0 + 1; ie <= m.nelem; ++ie) {
    vol += s.six(m.tet(1, ie), m.tet(2, ie), m.tet(3, ie), m.tet(4, ie));
    EXPECT_EQ(s.coltet[ie - 1], 1);
    EXPECT_EQ(s.tmark[ie - 1], 0);
  }
  EXPECT_NEAR(vol, 6.0, 1e-12);  // six times the unit slab
  for (int ie = 1; ie <= s.nele0; ++ie) EXPECT_EQ(s.coltet[ie - 1], 0);
  expect_conforming(s);
  // The bottom of the box went inside; the layer's sides are new faces on the references of
  // their first vertex's normal.
  for (int f : s.lfabo) EXPECT_FALSE(s.live_face(f));
  ASSERT_EQ(m.nface, s.nfac0 + 8);
  for (int f = s.nfac0 + 1; f <= m.nface; ++f) {
    const int v = m.face(1, f);
    const int w = s.blprv[v - 1] < 0 ? v : s.blprv[v - 1];
    EXPECT_EQ(m.lfasu[f - 1], 10 + s.record.at(w)) << f;
    EXPECT_EQ(s.colfac[f - 1], 0);
    EXPECT_EQ(s.fmark[f - 1], 0);
  }
  // Surface links of the live faces, by brute force.
  KernelMesh want = m;
  for (int f = 1; f <= want.nface; ++f)
    if (want.face(1, f) > 0)
      for (int k = 1; k <= 3; ++k) want.link(k, f) = 0;
  brute_face_links(want);
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 1; k <= 3 && s.live_face(f); ++k)
      EXPECT_EQ(m.link(k, f), want.link(k, f)) << "face " << f << " edge " << k;
  // Boundary points numbered in order of first appearance on the live faces, all of kind 2.
  std::vector<int> number(m.npoin, 0);
  int nb = 0;
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 1; k <= 3 && s.live_face(f); ++k)
      if (number[m.face(k, f) - 1] == 0) number[m.face(k, f) - 1] = ++nb;
  EXPECT_EQ(s.nboun, nb);
  EXPECT_EQ(s.lpoib, number);
  for (int v = 1; v <= m.npoin; ++v) {
    EXPECT_EQ(s.lpoin[v - 1], v);
    EXPECT_EQ(s.bconi[s.nconi * (number[v - 1] - 1)], v);
    EXPECT_EQ(s.bconi[s.nconi * (number[v - 1] - 1) + 3], 2);
  }
  EXPECT_NE(out.find("           0  opened-on-volume  faces added (if neq 0 => opened BL)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("           8  lying-on-surface  faces added \n"), std::string::npos);
  EXPECT_NE(out.find(" nele0,nelem            6          12\n"), std::string::npos);
  EXPECT_NE(out.find(" nbou0,nboun            8          12\n"), std::string::npos);
}

TEST(SubLayerInsertion, FacesWithoutASurfaceNormalOpenOnTheVolume) {
  SubLayer s;
  for (int ipl = 1; ipl <= 4; ++ipl) s.blcob[s.nlcob * (ipl - 1)] = 0;
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { s.run(); }); });
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("           8  opened-on-volume  faces added"), std::string::npos) << out;
  size_t n = 0;
  for (size_t at = out.find(" open face is "); at != std::string::npos;
       at = out.find(" open face is ", at + 1))
    ++n;
  EXPECT_EQ(n, 8u);
  for (int f = s.nfac0 + 1; f <= s.m.nface; ++f) EXPECT_EQ(s.m.lfasu[f - 1], 0);
  expect_conforming(s);
}

// No mesh yet: a pyramid over two wall triangles (cut through vertex 1 as the pyramid is) and
// a lone tetrahedron record read from a negative sixth entry, far from the wall.
TEST(SubLayerInsertion, PyramidAndTetrahedronRecords) {
  SubLayer s;
  KernelMesh& m = s.m;
  m = KernelMesh();
  const double at[9][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1},
                           {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {5, 5, 6}};
  for (const auto& x : at) m.add_point(x[0], x[1], x[2]);
  m.add_face(1, 3, 2, 5);
  m.add_face(1, 4, 3, 5);
  s.nfac0 = m.nface;
  s.nele0 = 0;
  s.nfabo = 0;
  s.mpoin = m.npoin;
  m.intmat.assign(4 * s.melem, 0);
  m.esuel.assign(4 * s.melem, 0);
  m.bface.resize(4 * s.mface, 0);
  m.fsufa.assign(4 * s.mface, 0);
  m.lfasu.resize(s.mface, 0);
  s.colfac.assign(s.mface, 0);
  s.colfac[0] = s.colfac[1] = 1;
  s.blpris = {1, 2, 3, 4, 5, 0, 6, 7, 8, 9, 1, -1};
  s.npris = 2;
  s.blprv = {-1, -2, -3, -4, 1, 0, 0, 0, 0};
  s.record = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (int ipl = 1; ipl <= 4; ++ipl) s.bldat[s.mldat * (ipl - 1)] = ipl;
  s.lpoib.assign(m.npoin, 0);
  s.lpoin.assign(m.npoin, 0);
  s.nboun = 0;
  const std::string out = capture_stdout([&] { s.run(); });
  ASSERT_EQ(m.nelem, 3);
  EXPECT_EQ(m.nface, 2 + 4 + 4);
  expect_conforming(s);
  // The pyramid's halves found each other, and own one wall face each.
  int shared = 0;
  for (int j = 1; j <= 4; ++j) shared += m.vois(j, 1) == 2;
  EXPECT_EQ(shared, 1);
  EXPECT_GT(m.face(4, 1), 0);
  EXPECT_GT(m.face(4, 2), 0);
  EXPECT_NE(m.face(4, 1), m.face(4, 2));
  for (int f = s.nfac0 + 1; f <= m.nface; ++f) {
    const int v = m.face(1, f);
    const bool lone = m.face(4, f) == 3;
    const int w = v > 4 ? s.blprv[v - 1] : v;
    EXPECT_EQ(m.lfasu[f - 1], lone ? 0 : 10 + s.record.at(w)) << f;
  }
  EXPECT_NE(out.find("           4  opened-on-volume"), std::string::npos) << out;
  EXPECT_NE(out.find("           4  lying-on-surface"), std::string::npos) << out;
  EXPECT_EQ(s.nboun, 9);
}

TEST(SubLayerInsertion, CapacitiesEndTheRunAndReleaseTheTable) {
  struct Case {
    const char* what;
    int npris, melem, mface, mboun;
    const char* text;
  };
  const Case cases[] = {
      {"no record, no table", 0, 20, 40, 40,
       "  ## ERROR: KR_INSLAYER \n  CANNOT INITIALIZE HASH TAB \n"},
      {"tetrahedra", 2, 10, 40, 40, "  ## ERROR: INSSUBLAY: INCREASE MELEM           10\n"},
      {"faces", 2, 20, 16, 40, "  ## ERROR: INSSUBLAY: INCREASE MFACE           16\n"},
      {"boundary points", 2, 20, 40, 11, "  ## ERROR: INSSUBLAY: INCREASE MBOUN           11\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SubLayer s;
    s.npris = k.npris;
    s.melem = k.melem;
    s.mface = k.mface;
    s.mboun = k.mboun;
    int code = 0;
    const std::string out = capture_stdout([&] { code = host_jump([&] { s.run(); }); });
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find(k.text), std::string::npos) << out;
    EXPECT_EQ(DravikGloHashTab, nullptr);
  }
}

}  // namespace
}  // namespace dravik::test
