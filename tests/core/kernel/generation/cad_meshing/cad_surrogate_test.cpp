// The cubic surrogate shaped by a CAD model, on cube.mesh laid on a unit box model: the box is
// flat, so every control point must sit where the flat net puts it (edge thirds, face
// centroids), whatever tangent or normal a wrong CAD entity would have given.
#include "core/kernel/generation/cad_meshing/cad_surrogate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/cad_model/model.h"
#include "core/input/mesh_input.h"
#include "core/mesh/options.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"
#include "mesh_on_model.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::data_path;
using dravik::test::host_jump;
using dravik::test::InFolder;
using dravik::test::KernelMesh;
using dravik::test::temp_dir;

// cube.mesh as the kernel arrays of a surrogate build, its references replaced by the faces of
// a unit box model read with it, its lines by the box's edges; points located on the model by
// inverse evaluation.
struct CubeOnBox {
  std::string dir = temp_dir();
  InFolder at{dir};
  DravikParser par{};
  DravikMesh msh{};
  int code = 0;
  KernelMesh m;
  int nboun = 0, nline = 0, mpoin = 0, medge = 0;
  std::vector<int> lpoib, bconi, bline, ledg1, lfasu;
  std::vector<double> bconr;
  std::vector<std::set<int>> refs;

  CubeOnBox() {
    code = dravik::test::read_mesh_on_model("cube", "box 0 0 0 1 1 1", par, msh);
    EXPECT_EQ(read_mesh(data_path("cube.mesh"), m), "");
    m.fsufa.assign(4 * m.nface, 0);
    brute_face_links(m);
    if (code == 0 && msh.ncadsrf == 6 && msh.ncadedg == 12) describe();
  }
  ~CubeOnBox() {
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
  }

  static bool inside(const double* box, const double* x) {
    for (int k = 0; k < 3; ++k)
      if (x[k] < box[k] - 1e-9 || x[k] > box[k + 3] + 1e-9) return false;
    return true;
  }
  // The CAD face holding the three points, the CAD edge holding the two: by bounding boxes.
  int cad_face(const double* a, const double* b, const double* c) const {
    for (int i = 0; i < msh.ncadsrf; ++i) {
      double box[6];
      EG_getBoundingBox(msh.cadsrf[i], box);
      if (inside(box, a) && inside(box, b) && inside(box, c)) return i + 1;
    }
    return 0;
  }
  int cad_edge(const double* a, const double* b) const {
    for (int i = 0; i < msh.ncadedg; ++i) {
      double box[6];
      EG_getBoundingBox(msh.cadedg[i], box);
      if (inside(box, a) && inside(box, b)) return i + 1;
    }
    return 0;
  }
  double edge_parameter(int c, const double* x) const {
    double t = 0, at[3];
    EG_invEvaluate(msh.cadedg[c - 1], x, &t, at);
    return t;
  }

  int bc(int k, int b) const { return bconi[6 * (b - 1) + k - 1]; }

  void describe() {
    std::map<int, int> face_of_ref;
    for (int f = 1; f <= m.nface; ++f) {
      const int cf = cad_face(m.xyz(m.face(1, f)), m.xyz(m.face(2, f)), m.xyz(m.face(3, f)));
      EXPECT_GT(cf, 0);
      face_of_ref[m.lfasu[f - 1]] = cf;
    }
    lfasu.resize(m.nface);
    for (int f = 1; f <= m.nface; ++f) lfasu[f - 1] = face_of_ref[m.lfasu[f - 1]];
    refs.assign(m.npoin + 1, {});
    for (int f = 1; f <= m.nface; ++f)
      for (int j = 1; j <= 3; ++j) refs[m.face(j, f)].insert(lfasu[f - 1]);
    // Line edges: the face edges between two references, each with its CAD edge.
    std::map<std::pair<int, int>, std::set<int>> sides;
    for (int f = 1; f <= m.nface; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int a = m.face(j, f), b = m.face(j % 3 + 1, f);
        sides[{std::min(a, b), std::max(a, b)}].insert(lfasu[f - 1]);
      }
    for (const auto& [e, s] : sides) {
      if (s.size() < 2) continue;
      bline.insert(bline.end(), {e.first, e.second, 0, 0});
      ledg1.push_back(cad_edge(m.xyz(e.first), m.xyz(e.second)));
      EXPECT_GT(ledg1.back(), 0);
    }
    nline = static_cast<int>(ledg1.size());
    // Links through the points of lines; none at the corners.
    std::map<int, std::vector<int>> at;
    for (int e = 1; e <= nline; ++e)
      for (int j = 0; j < 2; ++j) at[bline[4 * (e - 1) + j]].push_back(e);
    for (int e = 1; e <= nline; ++e)
      for (int j = 0; j < 2; ++j) {
        const auto& es = at[bline[4 * (e - 1) + j]];
        if (es.size() == 2) bline[4 * (e - 1) + 2 + j] = es[0] == e ? es[1] : es[0];
      }
    // Boundary records: surface points with their (u, v) and outward normal, points of lines
    // with a CAD edge of theirs and its parameter there.
    lpoib.assign(m.npoin, 0);
    for (int p = 1; p <= m.npoin; ++p) {
      if (refs[p].empty()) continue;
      lpoib[p - 1] = ++nboun;
      const int kind = refs[p].size() == 1 ? 2 : refs[p].size() == 2 ? 1 : 0;
      double r[5] = {0, 0, 0, 0, 0};
      int cad = 0;
      if (kind == 2) {
        const int s = *refs[p].begin();
        double at3[3];
        EG_invEvaluate(msh.cadsrf[s - 1], m.xyz(p), r, at3);
        outward_normal(p, r + 2);
      } else {
        cad = ledg1[at[p][0] - 1];
        r[0] = edge_parameter(cad, m.xyz(p));
      }
      bconi.insert(bconi.end(), {p, 0, 0, kind, cad, 0});
      bconr.insert(bconr.end(), r, r + 5);
    }
    mpoin = m.npoin + 7 * m.nface + 2 * nline;
    medge = 3 * m.nface + nline + m.npoin;
  }
  // The unit cube's outward normal at a point inside one of its faces.
  void outward_normal(int p, double* n) const {
    for (int k = 0; k < 3; ++k) {
      const double x = m.xyz(p)[k];
      n[k] = x < 1e-12 ? -1 : x > 1 - 1e-12 ? 1 : 0;
    }
  }

  struct Net {
    int code = 0, ierro = -1, npoin = 0;
    std::vector<double> coord;
    std::vector<int> bfaho, bliho, bconi;
    std::vector<double> bconr;
    std::string out;
  };
  Net build(int64_t* izor, std::vector<int> lines_cad) {
    Net n;
    int ndimn = 3, nnode = 4, nnodh = 7, nnoeh = 2, nconi = 6, nconr = 5, mboun = nboun, mark = 0,
        mface = m.nface;
    n.npoin = m.npoin;
    n.coord = m.coord;
    n.coord.resize(3 * mpoin, 0);
    n.bconi = bconi;
    n.bconr = bconr;
    std::vector<int> lp = lpoib, pmark(mpoin, 0), fmark(m.nface, 0), emark(nline, 0);
    lp.resize(mpoin, 0);
    std::vector<int> inpoed(2 * medge), ledge(std::max(m.npoin, medge)), ledg2(m.npoin);
    std::vector<double> rface(3 * m.nface);
    n.bfaho.assign(7 * m.nface, 0);
    n.bliho.assign(2 * nline, 0);
    n.out = capture_stdout([&] {
      n.code = host_jump([&] {
        kr_egadscadp3(izor, &ndimn, &nnode, &nnodh, &nnoeh, &nconi, &nconr, &mpoin, &mboun, &mface,
                      &nline, &n.npoin, &nboun, &m.nface, &nline, n.coord.data(), lp.data(),
                      n.bconi.data(), n.bconr.data(), m.bface.data(), m.fsufa.data(), lfasu.data(),
                      rface.data(), n.bfaho.data(), bline.data(), n.bliho.data(), &mark,
                      pmark.data(), fmark.data(), emark.data(), &medge, inpoed.data(), ledge.data(),
                      lines_cad.data(), ledg2.data(), &n.ierro);
      });
    });
    return n;
  }
};

const double* at(const std::vector<double>& coord, int ip) { return &coord[3 * (ip - 1)]; }

// Every control point where the flat net puts it: line and face edges at their thirds, the
// interior point at the centroid.
void expect_flat_net(const CubeOnBox& c, const CubeOnBox::Net& n) {
  auto expect_at = [&](int ip, const double* a, const double* b, double wa, double wb,
                       const char* what) {
    ASSERT_GE(ip, c.m.npoin + 1) << what;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(at(n.coord, ip)[k], wa * a[k] + wb * b[k], 1e-12) << what << " point " << ip;
  };
  for (int e = 1; e <= c.nline; ++e) {
    const double *a = c.m.xyz(c.bline[4 * (e - 1)]), *b = c.m.xyz(c.bline[4 * (e - 1) + 1]);
    expect_at(n.bliho[2 * (e - 1)], a, b, 2.0 / 3, 1.0 / 3, "line");
    expect_at(n.bliho[2 * (e - 1) + 1], a, b, 1.0 / 3, 2.0 / 3, "line");
  }
  for (int f = 1; f <= c.m.nface; ++f) {
    const int* h = &n.bfaho[7 * (f - 1)];
    for (int k = 1; k <= 3; ++k) {
      const double *a = c.m.xyz(c.m.face(k, f)), *b = c.m.xyz(c.m.face(k % 3 + 1, f));
      expect_at(h[2 * k - 2], a, b, 2.0 / 3, 1.0 / 3, "face edge");
      expect_at(h[2 * k - 1], a, b, 1.0 / 3, 2.0 / 3, "face edge");
    }
    double g[3];
    for (int k = 0; k < 3; ++k)
      g[k] =
          (c.m.xyz(c.m.face(1, f))[k] + c.m.xyz(c.m.face(2, f))[k] + c.m.xyz(c.m.face(3, f))[k]) /
          3;
    expect_at(h[6], g, g, 0.5, 0.5, "interior");
  }
}

TEST(CadSurrogate, BoxModelGivesTheFlatNetAndTheEndParameters) {
  CubeOnBox c;
  ASSERT_EQ(c.code, 0);
  ASSERT_EQ(c.msh.ncadsrf, 6);
  ASSERT_EQ(c.nline, 48);
  const CubeOnBox::Net n = c.build(&c.msh.imsh, c.ledg1);
  ASSERT_EQ(n.code, 0) << n.out;
  ASSERT_EQ(n.ierro, 0) << n.out;
  // Two points per line edge and per other face edge, one per face: four per face on a closed
  // surface.
  EXPECT_EQ(n.npoin, c.m.npoin + 4 * c.m.nface);
  expect_flat_net(c, n);
  // The ends of every line: the CAD edge of the line and its parameter at that end.
  for (int b = 1; b <= c.nboun; ++b) {
    if (c.bc(4, b) != 0) continue;
    const int p = c.bc(1, b), cad = n.bconi[6 * (b - 1) + 4];
    ASSERT_GE(cad, 1);
    EXPECT_NEAR(n.bconr[5 * (b - 1)], c.edge_parameter(cad, c.m.xyz(p)), 1e-9) << "point " << p;
    double box[6];
    EG_getBoundingBox(c.msh.cadedg[cad - 1], box);
    EXPECT_TRUE(CubeOnBox::inside(box, c.m.xyz(p)));
  }
  EXPECT_NE(n.out.find(" number of edges "), std::string::npos) << n.out;
}

// A line whose CAD edge the model lacks takes the discrete tangents, not the last line's.
TEST(CadSurrogate, ALineWithoutItsCadEdgeFallsBackOnTheMesh) {
  CubeOnBox c;
  ASSERT_EQ(c.code, 0);
  ASSERT_EQ(c.nline, 48);
  std::vector<int> lines_cad = c.ledg1;
  for (int e = 1; e <= c.nline; ++e)
    if (lines_cad[e - 1] == c.ledg1[c.nline - 1]) lines_cad[e - 1] = 99;
  const CubeOnBox::Net n = c.build(&c.msh.imsh, lines_cad);
  ASSERT_EQ(n.ierro, 0) << n.out;
  expect_flat_net(c, n);
}

TEST(CadSurrogate, WithoutAModelTheNetIsFinite) {
  CubeOnBox c;
  ASSERT_EQ(c.code, 0);
  int64_t none = 0;
  const CubeOnBox::Net n = c.build(&none, c.ledg1);
  ASSERT_EQ(n.code, 0) << n.out;
  ASSERT_EQ(n.ierro, 0) << n.out;
  ASSERT_EQ(n.npoin, c.m.npoin + 4 * c.m.nface);
  for (int ip = c.m.npoin + 1; ip <= n.npoin; ++ip)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(at(n.coord, ip)[k])) << ip;
}

}  // namespace
