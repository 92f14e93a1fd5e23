// Boundary-layer shapes of the metric: blending the unit metrics of layer tetrahedra, and the
// layer metrics built from wall faces.
#include "core/kernel/services/metric_algebra/layer_blending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

bool near_diag(const double* m, double a, double b, double c, double tol = 1e-9) {
  const double want[6] = {a, 0, 0, b, 0, c};
  const double scale = std::max({a, b, c});
  for (int k = 0; k < 6; ++k)
    if (std::fabs(m[k] - want[k]) > tol * scale) return false;
  return true;
}

// A regular tetrahedron of edge h in domain 1, every vertex metric `lambda` I.
struct LayerTet {
  std::vector<double> coord, met, tmp, vpoin;
  std::vector<int> tet = {1, 2, 3, 4}, coltet = {1};
  explicit LayerTet(double h, double lambda) {
    const double s3 = std::sqrt(3.0), s6 = std::sqrt(6.0);
    coord = {0, 0, 0, h, 0, 0, h / 2, h * s3 / 2, 0, h / 2, h * s3 / 6, h * s6 / 3};
    met.assign(24, 0.0);
    for (int p = 0; p < 4; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = lambda;
    tmp.assign(24, -1.0);
    vpoin.assign(4, -1.0);
  }
  std::string blend(std::vector<int> tagvol, int* ierro) {
    const int ndimn = 3, nnode = 4, nnmet = 6, np = 4, ne = 1, nd = static_cast<int>(tagvol.size());
    return capture_stdout([&] {
      kro_blendbltetmet(&ndimn, &nnode, &nnmet, &np, &ne, coord.data(), tet.data(), coltet.data(),
                        met.data(), tmp.data(), vpoin.data(), &nd, tagvol.data(), ierro);
    });
  }
};

TEST(LayerBlending, TaggedTetrahedraImposeTheirSizes) {
  LayerTet t(0.01, 1.0);
  int ierro = -1;
  EXPECT_EQ(t.blend({1}, &ierro), "           4  metric corrected in kro_blendbltetmet \n");
  EXPECT_EQ(ierro, 0);
  for (int p = 0; p < 4; ++p) EXPECT_TRUE(near_diag(&t.met[6 * p], 1e4, 1e4, 1e4)) << p;

  // Smaller sizes already asked for stay; the vertices are counted all the same.
  LayerTet fine(0.01, 1e6);
  EXPECT_EQ(fine.blend({1}, &ierro), "           4  metric corrected in kro_blendbltetmet \n");
  for (int p = 0; p < 4; ++p) EXPECT_TRUE(near_diag(&fine.met[6 * p], 1e6, 1e6, 1e6)) << p;
}

TEST(LayerBlending, NothingTaggedChangesNothing) {
  for (const std::vector<int>& tags : {std::vector<int>{0}, std::vector<int>{}, std::vector<int>{0, 1}}) {
    LayerTet t(0.01, 1.0);
    const std::vector<double> before = t.met;
    int ierro = -1;
    const std::string out = t.blend(tags, &ierro);
    EXPECT_EQ(t.met, before) << tags.size();
    // A domain 2 tagged but no tetrahedron in it: the line with no vertex.
    if (tags.size() == 2)
      EXPECT_EQ(out, "           0  metric corrected in kro_blendbltetmet \n");
    else
      EXPECT_EQ(out, "");
  }
}

// An equilateral wall triangle of side 0.5 in the plane z = z0 (vertices 1-3) and a vertex 4
// above its first vertex.
struct Wall {
  std::vector<double> coord;
  std::vector<int> face = {1, 2, 3, 1};
  std::vector<double> met = std::vector<double>(24, 0.0), fabom = std::vector<double>(6, 0.0),
                      rpoi1 = std::vector<double>(4, 0.0);
  Wall(double z0, double top) {
    const double s3 = std::sqrt(3.0);
    coord = {0, 0, z0, 0.5, 0, z0, 0.25, 0.25 * s3, z0, 0, 0, top};
  }
};

TEST(LayerMetric, LayerVertexFollowsTheStepFromTheVertexBelow) {
  // Vertex 1 lies 0.01 above vertex 4; the wall metric there has sizes 0.5.
  Wall w(0.01, 0.0);
  const std::vector<int> colpoi = {1, 0, 0, 0}, blprv = {4, 0, 0, 0}, ledg1 = {1, 0, 0, 0},
                         lfasu = {5};
  const int ndimn = 3, nnode = 4, nnmet = 6, np = 4, nface = 1, nfabo = 1, nsurf = 1, irefnew = 0;
  int ierro = -1;
  capture_stdout([&] {
    kr_iblsurfmet(&ndimn, &nnode, &nnmet, &np, &nface, &nfabo, w.coord.data(), w.face.data(),
                  lfasu.data(), w.face.data(), &nsurf, nullptr, colpoi.data(), blprv.data(),
                  ledg1.data(), &irefnew, w.met.data(), w.fabom.data(), w.rpoi1.data(), &ierro);
  });
  EXPECT_EQ(ierro, 0);
  const double across = 1.0 / (0.012 * 0.012);
  EXPECT_TRUE(near_diag(&w.met[0], 4, 4, across)) << w.met[0] << " " << w.met[5];
  EXPECT_TRUE(near_diag(&w.met[6], 4, 4, 4));

  // The faces of references up to irefnew do not count; a layer vertex with nothing below
  // ends the run.
  Wall none(0.01, 0.0);
  const int above = 5;
  capture_stdout([&] {
    kr_iblsurfmet(&ndimn, &nnode, &nnmet, &np, &nface, &nfabo, none.coord.data(), none.face.data(),
                  lfasu.data(), none.face.data(), &nsurf, nullptr, colpoi.data(), blprv.data(),
                  ledg1.data(), &above, none.met.data(), none.fabom.data(), none.rpoi1.data(),
                  &ierro);
  });
  EXPECT_TRUE(near_diag(&none.met[6], 4, 4, 4)) << "extent 0.5: lbdmin is 4 too";
  const std::vector<int> orphan = {0, 0, 0, 0};
  int code = 0;
  const std::string out = capture_stdout([&] {
    code = host_jump([&] {
      kr_iblsurfmet(&ndimn, &nnode, &nnmet, &np, &nface, &nfabo, w.coord.data(), w.face.data(),
                    lfasu.data(), w.face.data(), &nsurf, nullptr, colpoi.data(), orphan.data(),
                    ledg1.data(), &irefnew, w.met.data(), w.fabom.data(), w.rpoi1.data(), &ierro);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY);
  EXPECT_NE(out.find(" WRONG PREVIOUS POINT "), std::string::npos) << out;
}

TEST(LayerMetric, NearestWallFaceGivesTheTangentialSizes) {
  Wall w(0.0, 0.3);
  const std::vector<int> facpw = {1, 1, 1, 1};
  std::vector<double> grad = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const int ndimn = 3, nnode = 4, nnmet = 6, np = 4, nf = 1;
  const double blsiz = 0.01, blfac = 1.2, hmax = 1.0;
  double cutoff = 0.0;
  int ierro = -1;
  const std::string out = capture_stdout([&] {
    kr_iblmet(&ndimn, &nnode, &nnmet, &np, nullptr, &nf, &nf, nullptr, w.coord.data(), nullptr,
              w.face.data(), nullptr, w.face.data(), nullptr, nullptr, facpw.data(), w.met.data(),
              grad.data(), nullptr, w.fabom.data(), &blsiz, &blfac, &hmax, &cutoff,
              w.rpoi1.data(), nullptr, &ierro);
  });
  EXPECT_EQ(ierro, 0);
  EXPECT_DOUBLE_EQ(cutoff, 0.3);
  EXPECT_NE(out.find(" before getlogmet"), std::string::npos) << out;
  EXPECT_TRUE(near_diag(&w.met[18], 4, 4, 1e4)) << w.met[18] << " " << w.met[23];

  // A flat wall face has no metric: the run ends.
  Wall flat(0.0, 0.3);
  flat.coord[6] = 1.0;
  flat.coord[7] = 0.0;
  int code = 0;
  capture_stdout([&] {
    code = host_jump([&] {
      kr_iblmet(&ndimn, &nnode, &nnmet, &np, nullptr, &nf, &nf, nullptr, flat.coord.data(),
                nullptr, flat.face.data(), nullptr, flat.face.data(), nullptr, nullptr,
                facpw.data(), flat.met.data(), grad.data(), nullptr, flat.fabom.data(), &blsiz,
                &blfac, &hmax, &cutoff, flat.rpoi1.data(), nullptr, &ierro);
    });
  });
  EXPECT_EQ(code, DRAVIK_EXIT_METRIC);
}

TEST(LayerMetric, MeanOfTheWallFaceMetrics) {
  Wall w(0.0, 0.3);
  const std::vector<double> hnor = {0.1, 0.05, 0.1, 1};
  const int ndimn = 3, nnode = 4, nnmet = 6, np = 4, nf = 1;
  int ierro = -1;
  capture_stdout([&] {
    kr_iblsurfmet2(&ndimn, &nnode, &nnmet, &np, &nf, &nf, w.coord.data(), w.face.data(), nullptr,
                   w.face.data(), w.met.data(), w.fabom.data(), hnor.data(), w.rpoi1.data(),
                   &ierro);
  });
  EXPECT_EQ(ierro, 0);
  // The largest normal size of the face's vertices; extent 0.5 where no face reaches.
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(near_diag(&w.met[6 * p], 4, 4, 100)) << p;
  EXPECT_TRUE(near_diag(&w.met[18], 4, 4, 4));
}

}  // namespace
