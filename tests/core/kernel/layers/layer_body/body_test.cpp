// The body of a boundary layer on the cube: faces, links, edges and their kinds, one
// direction per point, symmetry planes, and the fatal ends of the builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/normal_faces.h"
#include "host_jump.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// cube.mesh with its database, the layer records sized by the driver's rule, and the
// builders' calls with everything passed by address.
struct CubeBody {
  KernelMesh m;
  DravikMesh* rec = nullptr;
  int64_t* zor = nullptr;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 6, mpoin, mboun, mface, melem, medge, nboun;
  int nedge = 0, nsurf = 6, ndomn = 1, nfabo = 0, nlayer = 3, ilayer = 1;
  int mldat = 9, mplay, mlnor, nlcob = 6, nplay = 0, nlnor = 0;
  std::vector<int> bconi, blref, tagvol{0, 0}, bfabo, fsubo, lfabo, esubo, bfnor, inpoed, ledge,
      lpoib, base, fbase, pmark, tmark, fmark, colpoi, coltet, colfac, bldat, lopen, lclose, bllnk,
      blprv, blnxt, blcob, ledg1, ledg2, ledg3, iopt;
  std::vector<double> bconr, rfabo, vedge, blnor, blsiz, blfac, bldno, dopt;
  double sizlay[3] = {0.01, 0.02, 0.04};
  int mark = 1, nopt = 400;

  CubeBody() {
    const std::string err = dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m);
    EXPECT_EQ(err, "");
    dravik::test::build_with_hash(m);
    dravik::test::brute_face_links(m);
    nboun = dravik::test::number_boundary_vertices(m, lpoib);
    mpoin = m.npoin;
    mboun = nboun;
    mface = m.nface;
    melem = m.nelem;
    medge = 3 * m.nface;
    mplay = mboun;
    mlnor = 3 * mboun;
    bconi.assign(nconi * mboun, 0);
    bconr.assign(nconr * mboun, 0.0);
    blref.assign(nsurf, 1);
    bfabo.assign(4 * mface, -9);
    fsubo.assign(4 * mface, -9);
    lfabo.assign(mface, 0);
    esubo.assign(4 * mface, 0);
    bfnor.assign(3 * mface, 0);
    rfabo.assign(3 * mface, 0.0);
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, -1);
    vedge.assign(medge, 0.0);
    base.assign(mpoin, 0);
    fbase.assign(mboun, 0);
    pmark.assign(mpoin, 0);
    tmark.assign(melem, 0);
    fmark.assign(mface, 0);
    colpoi.assign(mpoin, 1);
    coltet.assign(melem, 1);
    colfac.assign(mface, 0);
    bldat.assign(mldat * mplay, -3);
    lopen.assign(mplay, -3);
    lclose.assign(mplay, -3);
    // Links left over from a previous call, which the preparation must clear.
    bllnk.assign(mpoin, 5);
    blprv.assign(mpoin, 6);
    blnxt.assign(mpoin, 7);
    bldno.assign(3 * mpoin, 0.5);
    blcob.assign(nlcob * mlnor, -3);
    blnor.assign(3 * mlnor, 0.0);
    blsiz.assign(mlnor, 0.0);
    blfac.assign(mlnor, 0.0);
    ledg1.assign(mface, 0);
    ledg2.assign(mface, 0);
    ledg3.assign(mface, 0);
    iopt.assign(nopt, 0);
    // The counts and the multi-normal note read below are printed from verbosity 3 on.
    iopt[DRAVIK_IOPT_VERBOSITY - 1] = 3;
    dopt.assign(nopt, 0.0);
    rec = new DravikMesh();
    dravik_NullifyMesh(rec);
    zor = &rec->imsh;
  }
  ~CubeBody() {
    dravik_FreeMesh(rec);
    delete rec;
  }

#define CUBE_ARGS                                                                             \
  &ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &mface, &melem, &medge, &m.npoin, &nboun,   \
      &m.nface, &m.nelem, &nedge, m.coord.data(), bconi.data(), bconr.data(), m.im(), m.ev(), \
      m.bf(), m.fs(), m.lfasu.data(), &nsurf, blref.data()
#define CUBE_BODY &nfabo, bfabo.data(), fsubo.data(), lfabo.data(), esubo.data()
#define CUBE_TAIL                                                                                  \
  rfabo.data(), inpoed.data(), ledge.data(), vedge.data(), lpoib.data(), base.data(),              \
      fbase.data(), &mark, pmark.data(), tmark.data(), fmark.data(), colpoi.data(), coltet.data(), \
      colfac.data(), &nlayer, sizlay, &ilayer, &mldat, &mplay, &mlnor, &nlcob, &nplay, &nlnor,     \
      bldat.data()
#define CUBE_LINKS \
  bllnk.data(), blprv.data(), blnxt.data(), blnor.data(), blsiz.data(), blfac.data(), blcob.data()

  void prep() {
    kr_blprep(zor, CUBE_ARGS, &ndomn, tagvol.data(), CUBE_BODY, bfnor.data(), CUBE_TAIL, CUBE_LINKS,
              bldno.data(), ledg1.data(), ledg2.data(), ledg3.data());
  }
  std::string body() {
    return dravik::test::capture_stdout([&] {
      kr_blbody(zor, &nopt, iopt.data(), dopt.data(), CUBE_ARGS, &ndomn, tagvol.data(), CUBE_BODY,
                bfnor.data(), CUBE_TAIL, lopen.data(), lclose.data(), CUBE_LINKS, bldno.data(),
                ledg1.data(), ledg2.data(), ledg3.data());
    });
  }
  void vol() {
    blbodyvol(CUBE_ARGS, CUBE_BODY, CUBE_TAIL, CUBE_LINKS, ledg1.data(), ledg2.data(),
              ledg3.data());
  }

  // Replaces the body by a flat fan of nf faces around a new vertex 1 (no mesh boundary point,
  // so no symmetry step), every array resized to it.
  void make_fan(int nf) {
    m.npoin = nf + 1;
    m.coord.assign(3, 0.0);
    for (int k = 0; k < nf; ++k)
      m.coord.insert(m.coord.end(), {std::cos(2 * M_PI * k / nf), std::sin(2 * M_PI * k / nf), 0});
    mpoin = m.npoin;
    mface = nf;
    medge = 3 * nf;
    mplay = mpoin;
    mlnor = 3 * mpoin;
    nfabo = nf;
    bfabo.assign(4 * nf, 0);
    fsubo.assign(4 * nf, 0);
    for (int k = 0; k < nf; ++k) {
      bf(1, k + 1) = 1;
      bf(2, k + 1) = 2 + k;
      bf(3, k + 1) = 2 + (k + 1) % nf;
      fs(2, k + 1) = 1 + (k + 1) % nf;
      fs(3, k + 1) = 1 + (k + nf - 1) % nf;
    }
    lfabo.assign(nf, 1);
    for (auto* v : {&esubo}) v->assign(4 * nf, 0);
    for (auto* v : {&bfnor}) v->assign(3 * nf, 0);
    rfabo.assign(3 * nf, 0.0);
    for (auto* v : {&fmark, &ledg1, &ledg2, &ledg3, &colfac}) v->assign(nf, 0);
    inpoed.assign(2 * medge, 0);
    ledge.assign(medge, 0);
    vedge.assign(medge, 0.0);
    for (auto* v : {&bllnk, &blprv, &blnxt, &pmark, &lpoib, &colpoi, &base}) v->assign(mpoin, 0);
    bldno.assign(3 * mpoin, 0.0);
    bldat.assign(mldat * mplay, 0);
    lopen.assign(mplay, 0);
    lclose.assign(mplay, 0);
    blcob.assign(nlcob * mlnor, 0);
    blnor.assign(3 * mlnor, 0.0);
    blsiz.assign(mlnor, 0.0);
    blfac.assign(mlnor, 0.0);
  }

  int& bf(int j, int i) { return bfabo[4 * (i - 1) + j - 1]; }
  int& fs(int j, int i) { return fsubo[4 * (i - 1) + j - 1]; }
  int& pt(int r, int ipl) { return bldat[mldat * (ipl - 1) + r - 1]; }
  int& cob(int r, int n) { return blcob[nlcob * (n - 1) + r - 1]; }
  const double* x(int p) const { return m.xyz(p); }
  // How many coordinates of p lie on the cube's faces (0 or 1).
  int on_sides(int p) const {
    int k = 0;
    for (int c = 0; c < 3; ++c) k += std::fabs(x(p)[c]) < 1e-12 || std::fabs(x(p)[c] - 1) < 1e-12;
    return k;
  }
  // The inward normal of the cube side that holds face i (computed from its centroid).
  std::vector<double> inward(int i) {
    std::vector<double> c(3, 0.0), n(3, 0.0);
    for (int j = 1; j <= 3; ++j)
      for (int k = 0; k < 3; ++k) c[k] += x(bf(j, i))[k] / 3;
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(c[k]) < 1e-12) n[k] = 1;
      if (std::fabs(c[k] - 1) < 1e-12) n[k] = -1;
    }
    return n;
  }
  // The direction a point should get: the normalised sum of the inward normals of the
  // distinct cube sides it lies on (corner, ridge or flat side).
  std::vector<double> expected(int p, bool skip_z0 = false) {
    std::vector<double> d(3, 0.0);
    double l = 0;
    for (int k = 0; k < 3; ++k) {
      if (skip_z0 && k == 2 && std::fabs(x(p)[2]) < 1e-12) continue;
      if (std::fabs(x(p)[k]) < 1e-12) d[k] = 1;
      if (std::fabs(x(p)[k] - 1) < 1e-12) d[k] = -1;
      l += d[k] * d[k];
    }
    for (double& v : d) v /= std::sqrt(l);
    return d;
  }
};

int run_code(const std::function<void()>& fn) { return dravik::test::host_jump(fn); }

TEST(LayerBody, WallBodyOfTheCube) {
  CubeBody c;
  c.prep();
  ASSERT_EQ(c.nfabo, 254);
  for (int i = 1; i <= c.nfabo; ++i) {
    const int f = -c.bf(4, i);
    ASSERT_GE(f, 1);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(c.bf(j, i), c.m.face(j, f)) << i;
    for (int j = 1; j <= 3; ++j) {
      const int g = c.fs(j, i);
      ASSERT_GE(g, 1) << "closed surface: no open body edge at face " << i;
      // Symmetric: g names i back across the edge with the same two vertices.
      const int a = c.bf(j % 3 + 1, i), b = c.bf((j + 1) % 3 + 1, i);
      int back = 0;
      for (int w = 1; w <= 3; ++w) {
        const int p = c.bf(w % 3 + 1, g), q = c.bf((w + 1) % 3 + 1, g);
        if ((p == a && q == b) || (p == b && q == a)) back = c.fs(w, g);
      }
      EXPECT_EQ(back, i) << i << " " << j;
    }
    EXPECT_EQ(c.fs(4, i), 0);
  }
  for (int p = 0; p < c.m.npoin; ++p) {
    EXPECT_EQ(c.bllnk[p] | c.blprv[p] | c.blnxt[p], 0) << p + 1;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.bldno[3 * p + k], 0.0);
  }
}

TEST(LayerBody, OnlyMarkedSurfacesMakeTheBodyAndTheirBorderIsOpen) {
  CubeBody c;
  c.blref = {1, 0, 0, 0, 0, 0};  // the side x = 0 alone
  c.prep();
  int want = 0;
  for (int f = 1; f <= c.m.nface; ++f) want += c.m.lfasu[f - 1] == 1;
  ASSERT_EQ(c.nfabo, want);
  int open = 0;
  for (int i = 1; i <= c.nfabo; ++i)
    for (int j = 1; j <= 3; ++j) open += c.fs(j, i) == 0;
  // The open edges are the segments of the side's border: four sides of the unit square.
  int border = 0;
  for (int i = 1; i <= c.nfabo; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int a = c.bf(j % 3 + 1, i), b = c.bf((j + 1) % 3 + 1, i);
      border += c.on_sides(a) >= 2 && c.on_sides(b) >= 2;
    }
  EXPECT_EQ(open, border);
  EXPECT_GT(open, 0);
}

TEST(LayerBody, ANonManifoldWallEdgeLinksToTheNextMarkedFace) {
  struct Case {
    std::vector<int> blref;  // references 1, 2, 3 of the three faces on the edge (1, 2)
    std::vector<int> want;   // the body face across that edge, per body face
  };
  for (const Case& k :
       {Case{{1, 1, 1}, {2, 3, 1}}, Case{{1, 0, 1}, {2, 1}}, Case{{1, 0, 0}, {0}}}) {
    CubeBody c;
    KernelMesh fan;
    fan.add_point(0, 0, 0);
    fan.add_point(0, 0, 1);
    fan.add_point(1, 0, 0.5);
    fan.add_point(-1, 0.5, 0.5);
    fan.add_point(-1, -0.5, 0.5);
    for (int a = 3; a <= 5; ++a) fan.add_face(1, 2, a, a - 2);
    fan.reset_links();
    dravik::test::brute_face_links(fan);
    c.m = fan;
    c.blref = {k.blref[0], k.blref[1], k.blref[2], 0, 0, 0};
    c.prep();
    ASSERT_EQ(c.nfabo, static_cast<int>(k.want.size()));
    for (int i = 1; i <= c.nfabo; ++i) {
      // The edge (1, 2) is edge 3 of every face (opposite vertex 3); the others are open.
      EXPECT_EQ(c.fs(3, i), k.want[i - 1]) << i;
      EXPECT_EQ(c.fs(1, i), 0);
      EXPECT_EQ(c.fs(2, i), 0);
    }
  }
}

TEST(LayerBody, NormalsEdgesAndRidgesOfTheCube) {
  CubeBody c;
  c.prep();
  const std::string text = c.body();
  EXPECT_NE(text.find("       129 vertex        254 triangles          0 neg. visibility point"
                      "        129 normals          0 multi-normals"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" ** internal: multi-normal deactivated in mulnor0 "), std::string::npos);
  EXPECT_EQ(c.nplay, 129);
  EXPECT_EQ(c.nlnor, 129);
  ASSERT_EQ(c.nedge, 381);
  int ridge = 0;
  for (int e = 1; e <= c.nedge; ++e) {
    const int a = c.inpoed[2 * e - 2], b = c.inpoed[2 * e - 1];
    // A segment of a cube edge has both ends on two sides and shares those two sides.
    bool on_edge = c.on_sides(a) >= 2 && c.on_sides(b) >= 2;
    if (on_edge) {
      int common = 0;
      for (int k = 0; k < 3; ++k) {
        const double xa = c.x(a)[k], xb = c.x(b)[k];
        common +=
            std::fabs(xa - xb) < 1e-12 && (std::fabs(xa) < 1e-12 || std::fabs(xa - 1) < 1e-12);
      }
      on_edge = common == 2;
    }
    EXPECT_EQ(c.ledge[e - 1], on_edge ? 5 : 0) << e;
    ridge += on_edge;
  }
  EXPECT_EQ(ridge, 48);
  for (int i = 1; i <= c.nfabo; ++i) {
    const std::vector<double> n = c.inward(i);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.rfabo[3 * (i - 1) + k], n[k], 1e-12) << i;
  }
  for (int ipl = 1; ipl <= c.nplay; ++ipl) {
    const int p = c.pt(1, ipl);
    EXPECT_EQ(c.bllnk[p - 1], ipl);
    const int sides = c.on_sides(p);
    EXPECT_EQ(c.lclose[ipl - 1], sides == 3 ? 3 : sides == 2 ? 2 : 0) << p;
    EXPECT_EQ(c.lopen[ipl - 1], 0);
    ASSERT_EQ(c.pt(3, ipl), 1);
    const int n = c.pt(4, ipl);
    EXPECT_EQ(c.cob(6, n), p);
    EXPECT_EQ(c.cob(1, n), 0);
    EXPECT_EQ(c.blsiz[n - 1], 0.01);
    EXPECT_EQ(c.blfac[n - 1], 1.0);
    const std::vector<double> d = c.expected(p);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.blnor[3 * (n - 1) + k], d[k], 1e-12) << p;
  }
}

TEST(LayerBody, SymmetryPlanesKeepTheDirectionsInside) {
  struct Case {
    std::vector<int> blref;
  };
  for (const Case& k : {Case{{1, 1, 1, 1, -1, 1}}, Case{{1, 1, -1, 1, -1, 1}}}) {
    CubeBody c;
    c.blref = k.blref;
    c.prep();
    c.body();
    ASSERT_GT(c.nlnor, 0);
    int seen = 0;
    for (int ipl = 1; ipl <= c.nplay; ++ipl) {
      const int p = c.pt(1, ipl);
      if (c.pt(3, ipl) != 1) continue;
      const int n = c.pt(4, ipl);
      const double* d = &c.blnor[3 * (n - 1)];
      const bool z0 = std::fabs(c.x(p)[2]) < 1e-12, y0 = std::fabs(c.x(p)[1]) < 1e-12;
      const bool y_sym = k.blref[2] == -1;
      if (z0) {
        EXPECT_NEAR(d[2], 0.0, 1e-12) << p;
      }
      if (y_sym && y0) {
        EXPECT_NEAR(d[1], 0.0, 1e-12) << p;
      }
      int planes = z0 + (y_sym && y0);
      EXPECT_EQ(c.cob(1, n), planes == 0 ? 0 : planes == 1 ? 2 : 1) << p;
      if (planes == 1) {
        EXPECT_EQ(c.cob(2, n), z0 ? 5 : 3) << p;
      }
      if (planes == 2) {
        // (0,0,0) and (1,0,0): along the x axis, inward from the one wall side it touches.
        EXPECT_TRUE(std::fabs(c.x(p)[0]) < 1e-12 || std::fabs(c.x(p)[0] - 1) < 1e-12);
        EXPECT_NEAR(std::fabs(d[0]), 1.0, 1e-12) << p;
        ++seen;
      }
    }
    if (k.blref[2] == -1) {
      EXPECT_EQ(seen, 2);
    }
  }
}

TEST(LayerBody, LaterLayerBodyFromTheLayerColours) {
  CubeBody c;
  // Layer 1: the tetrahedra touching the side x = 0; every other tetrahedron is free.
  for (int e = 1; e <= c.m.nelem; ++e) {
    bool touches = false;
    for (int j = 1; j <= 4; ++j) touches = touches || std::fabs(c.x(c.m.tet(j, e))[0]) < 1e-12;
    c.coltet[e - 1] = touches ? 1 : 0;
  }
  c.ilayer = 1;  // blbodyvol takes L itself
  c.vol();
  // Oracle: interior faces with colour 1 on one side and 0 on the other.
  int want = 0;
  for (int e = 1; e <= c.m.nelem; ++e)
    for (int k = 1; k <= 4; ++k) {
      const int v = c.m.vois(k, e);
      if (v > e && c.coltet[e - 1] + c.coltet[v - 1] == 1) ++want;
    }
  ASSERT_EQ(c.nfabo, want);
  int paired = 0;
  for (int i = 1; i <= c.nfabo; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int g = c.fs(j, i);
      if (g == 0) continue;
      ++paired;
      EXPECT_EQ(c.esubo[4 * (g - 1)] == c.esubo[4 * (i - 1) + j - 1] ||
                    c.esubo[4 * (g - 1) + 1] == c.esubo[4 * (i - 1) + j - 1] ||
                    c.esubo[4 * (g - 1) + 2] == c.esubo[4 * (i - 1) + j - 1],
                true);
    }
  EXPECT_EQ(c.nedge, paired / 2);
}

TEST(LayerBody, BorderPointsRecordTheirFacesForTheirNormal) {
  CubeBody c;
  c.blref = {1, 0, 0, 0, 0, 0};  // the side x = 0 meets unmarked sides along its border
  c.prep();
  c.body();
  int borders = 0;
  for (int ipl = 1; ipl <= c.nplay; ++ipl) {
    const int p = c.pt(1, ipl);
    ASSERT_EQ(c.pt(3, ipl), 1);
    int n = c.pt(4, ipl), mlist = 50, nlist = -1, ierro = -1;
    std::vector<int> list(50, 0);
    kr_hshgefa(c.zor, &n, &mlist, &nlist, list.data(), &ierro);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.blnor[3 * (n - 1) + k], k == 0 ? 1.0 : 0.0, 1e-12);
    // Brute force: the body faces holding p.
    // A point is on the border when one of its faces has an open edge, at the point or not.
    std::vector<int> want;
    bool open = false;
    for (int i = 1; i <= c.nfabo; ++i)
      if (c.bf(1, i) == p || c.bf(2, i) == p || c.bf(3, i) == p) {
        want.push_back(i);
        open = open || c.fs(1, i) == 0 || c.fs(2, i) == 0 || c.fs(3, i) == 0;
      }
    EXPECT_TRUE(open || c.on_sides(p) < 2) << p;
    std::sort(list.begin(), list.begin() + std::max(nlist, 0));
    list.resize(std::max(nlist, 0));
    if (open) {
      ++borders;
      EXPECT_EQ(list, want) << p;
    } else {
      EXPECT_EQ(nlist, 0) << p;
    }
  }
  EXPECT_GT(borders, 0);
}

TEST(LayerBody, LaterLayersFollowTheSegmentBelowUnlessNormalsAreUpdated) {
  for (int update : {0, 1}) {
    CubeBody c;
    c.prep();
    c.body();
    // Every body point grown from the interior vertex nearest the centre.
    const double mid[3] = {0.5, 0.5, 0.5};
    const int q = dravik::test::nearest_vertex(c.m, c.m.npoin, mid);
    ASSERT_EQ(c.on_sides(q), 0);
    for (int ipl = 1; ipl <= c.nplay; ++ipl) c.blprv[c.pt(1, ipl) - 1] = q;
    c.ilayer = 2;
    c.iopt[DRAVIK_IOPT_BL_UPDATE_NORMAL - 1] = update;
    c.body();
    ASSERT_EQ(c.nlnor, 129);
    for (int ipl = 1; ipl <= c.nplay; ++ipl) {
      const int p = c.pt(1, ipl), n = c.pt(4, ipl);
      std::vector<double> d = c.expected(p);
      if (update == 0) {
        double l = 0;
        for (int k = 0; k < 3; ++k) l += std::pow(c.x(p)[k] - c.x(q)[k], 2);
        for (int k = 0; k < 3; ++k) d[k] = (c.x(p)[k] - c.x(q)[k]) / std::sqrt(l);
      }
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.blnor[3 * (n - 1) + k], d[k], 1e-12) << p;
      EXPECT_EQ(c.blsiz[n - 1], 0.02);
    }
  }
}

TEST(LayerBodyDeathTest, FatalEndsOfTheBuilders) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    std::function<void(CubeBody&)> call;
    int code;
  };
  const std::vector<Case> cases = {
      {"too few layer-point records",
       [](CubeBody& c) {
         c.prep();
         c.mplay = 100;
         c.body();
       },
       2},
      {"too few body edges",
       [](CubeBody& c) {
         c.prep();
         c.medge = 300;
         c.body();
       },
       2},
      {"too few normals",
       [](CubeBody& c) {
         c.prep();
         c.mlnor = 100;
         c.body();
       },
       2},
      {"open edges beyond medge",
       [](CubeBody& c) {
         c.blref = {1, 0, 0, 0, 0, 0};
         c.prep();
         int ends = 0;  // edge slots of the faces: interior edges count twice, open ones once
         int open = 0;
         for (int i = 1; i <= c.nfabo; ++i)
           for (int j = 1; j <= 3; ++j) {
             ++ends;
             open += c.fs(j, i) == 0;
           }
         c.medge = (ends - open) / 2 + open - 1;  // room for all but the last open edge
         c.body();
       },
       2},
      {"an interior edge without a record",
       [](CubeBody& c) {
         c.prep();
         c.body();
         c.esubo[0] = 0;
         int mldat = 9;
         blcad0(&c.ndimn, &c.nnode, &c.m.npoin, &c.nfabo, c.m.coord.data(), c.bfabo.data(),
                c.fsubo.data(), c.esubo.data(), c.rfabo.data(), &mldat, &c.nplay, c.bldat.data(),
                c.bllnk.data(), c.lopen.data(), c.lclose.data(), &c.nedge, c.inpoed.data(),
                c.ledge.data());
       },
       2},
      {"a face link not returned",
       [](CubeBody& c) {
         c.prep();
         c.fs(1, 1) = c.nfabo;
         c.body();
       },
       8},
      {"an invalid base face",
       [](CubeBody& c) {
         c.prep();
         c.fbase[0] = 0;
         c.body();
       },
       8},
      {"an empty layer below a later body",
       [](CubeBody& c) {
         c.ilayer = 4;
         c.vol();
       },
       8},
      {"later-layer edges beyond medge",
       [](CubeBody& c) {
         for (int e = 1; e <= c.m.nelem; ++e) c.coltet[e - 1] = e % 2;
         c.medge = 2;
         c.vol();
       },
       2},
  };
  for (const Case& k : cases)
    EXPECT_EXIT(
        {
          CubeBody c;
          const int code = run_code([&] { k.call(c); });
          std::_Exit(code);
        },
        testing::ExitedWithCode(k.code), "")
        << k.what;
}

TEST(LayerBody, AFanOf799FacesIsTheLargestBall) {
  CubeBody c;
  c.make_fan(799);
  const std::string text = c.body();
  EXPECT_NE(text.find("       800 vertex        799 triangles          0 neg. visibility point"),
            std::string::npos)
      << text.substr(0, 400);
  const int n = c.pt(4, 1);
  EXPECT_EQ(c.pt(1, 1), 1);
  EXPECT_NEAR(std::fabs(c.blnor[3 * (n - 1) + 2]), 1.0, 1e-12);
  EXPECT_EXIT(
      {
        CubeBody d;
        d.make_fan(800);
        std::_Exit(run_code([&] { d.body(); }));
      },
      testing::ExitedWithCode(2), "");
}

TEST(LayerBody, ANegativeLayerChangesNothing) {
  CubeBody c;
  c.ilayer = -2;
  const std::vector<int> bllnk = c.bllnk, bfabo = c.bfabo;
  const std::string text = dravik::test::capture_stdout([&] { c.prep(); });
  EXPECT_NE(text.find("  ## ERROR: KR_BLBODY0: INVALID LAYER NUMBER "), std::string::npos);
  EXPECT_EQ(c.bllnk, bllnk);
  EXPECT_EQ(c.bfabo, bfabo);
  EXPECT_EQ(c.bldno[0], 0.5);
  const std::string body = c.body();
  EXPECT_NE(body.find("  ## ERROR: KR_BLBODY: INVALID LAYER NUMBER "), std::string::npos);
  EXPECT_EQ(body.find(" vertex "), std::string::npos);
}

TEST(LayerBody, SegmentOfZeroLengthFailsThePointOnly) {
  CubeBody c;
  c.prep();
  c.body();
  // Layer 2 with one point sitting on the point below it, the others above theirs.
  const int p = c.pt(1, 1);
  c.blprv[p - 1] = p;
  c.ilayer = 2;
  const std::string text = c.body();
  EXPECT_NE(text.find("         1 neg. visibility point"), std::string::npos) << text;
  EXPECT_EQ(c.pt(3, 1), 0);
  for (double v : c.blnor) EXPECT_FALSE(std::isnan(v));
}

}  // namespace
