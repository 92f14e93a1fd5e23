// Applying the size sources to the mesh, to its boundary and to single new points, on
// tests/data/cube.mesh (the unit cube; reference 5 is the face z = 0).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/metric/sources/sources.h"
#include "source_mesh.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::is_diag;
using dravik::test::SourceMesh;

const double kSqrtLog15 = std::sqrt(0.4054651081081644);
const char kRegions[] = "surface 5 h 0.1\nvolume boundingbox 0 0.25 0 0.25 0 0.25 h 0.05\n";

int vertex_at(const SourceMesh& m, double x, double y, double z) {
  for (int ip = 1; ip <= m.km.npoin; ++ip) {
    const double* p = m.xyz(ip);
    if (p[0] == x && p[1] == y && p[2] == z) return ip;
  }
  return 0;
}

TEST(ApplySources, WholeMeshFromSurfaceAndBoxSources) {
  SourceMesh m("cube.mesh");
  m.read_sources(kRegions);
  int ierro = -1;
  const std::string out = capture_stdout([&] { dravik_applymshsrc(m.izor(), &ierro); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(out, " number of correction(s) 145 \n");
  int in_box = 0, floor = 0;
  for (int ip = 1; ip <= m.km.npoin; ++ip) {
    const double* p = m.xyz(ip);
    if (p[0] <= 0.25 && p[1] <= 0.25 && p[2] <= 0.25) {
      ++in_box;
      EXPECT_TRUE(is_diag(m.met(ip), 400, 400, 400)) << ip;
    } else if (p[2] == 0.0) {
      ++floor;
      EXPECT_TRUE(is_diag(m.met(ip), 100, 100, 100)) << ip;
    }
  }
  EXPECT_EQ(in_box, 7);
  EXPECT_EQ(floor, 26);
  const double l = 1.2996463187522647;
  EXPECT_TRUE(is_diag(m.met(vertex_at(m, 1, 1, 1)), l, l, l, 1e-12));
}

TEST(ApplySources, BoundaryAndSinglePoints) {
  SourceMesh m("cube.mesh");
  m.read_sources(kRegions);
  int ierro = -1, ncor = -1;
  const std::string out = capture_stdout([&] { dravik_applysurfsrc(m.izor(), &ierro, &ncor); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(ncor, 30);
  EXPECT_EQ(out, "  end of dravik_applysurfsrc \n");

  const double corner[3] = {1, 1, 1}, bary[4] = {};
  double met[6] = {1, 0, 0, 1, 0, 1};
  const int none = 0;
  dravik_srcvolmet(m.izor(), corner, met, &none, bary);
  const double l = 1.2996463187522647;
  EXPECT_TRUE(is_diag(met, l, l, l, 1e-12));
  const double floor[3] = {0.5, 0.5, 0};
  for (const auto& [isurf, want] : {std::pair{5, 100.0}, {1, 1.0}}) {
    double s[6] = {1, 0, 0, 1, 0, 1};
    dravik_srcsrfmet(m.izor(), &isurf, floor, s);
    EXPECT_TRUE(is_diag(s, want, want, want)) << isurf;
  }
}

TEST(ApplySources, NoRecordOrNoSourcesChangesNothing) {
  SourceMesh m("cube.mesh");
  int ierro = -1;
  dravik_applymshsrc(m.izor(), &ierro);
  EXPECT_EQ(ierro, 1);
  int64_t zero = 0;
  dravik_applymshsrc(&zero, &ierro);
  EXPECT_EQ(ierro, 1);
  double met[6] = {1, 0, 0, 1, 0, 1};
  const double x[3] = {0, 0, 0};
  const int isurf = 5;
  dravik_srcsrfmet(m.izor(), &isurf, x, met);
  EXPECT_TRUE(is_diag(met, 1, 1, 1));
}

TEST(RegionSource, SizesGrowWithTheDistanceToTheRegion) {
  DravikSource s;
  dravik_inisource(&s);
  s.type = DRAVIK_SRC_VOLUME;
  s.h[0] = s.h[1] = s.h[2] = 0.1;
  const double bary[4] = {};
  double met[6];
  struct Case {
    int bbtyp;
    std::vector<double> bb;
    double x, y, z, dist;
  };
  const Case cases[] = {
      {1, {0, 1, 0, 1, 0, 1}, 0.5, 0.5, 1.0, 0.0},  // on the box: inside
      {1, {0, 1, 0, 1, 0, 1}, 2.0, 0.5, 0.5, 1.0},
      {1, {0, 1, 0, 1, 0, 1}, 2.0, 2.0, 0.5, std::sqrt(2.0)},
      {2, {1, 1, 1, 0.25, 0, 0}, 1.0, 1.0, 1.5, 0.0},  // on the sphere of radius 0.5
      {2, {1, 1, 1, 0.25, 0, 0}, 1.0, 1.0, 2.5, 1.0},  // one unit outside it
      {2, {1, 1, 1, 0.25, 0, 0}, 1.0, 1.0, -0.5, 1.0},
      {0, {0, 0, 0, 0, 0, 0}, 7.0, 7.0, 7.0, 0.0},
  };
  for (const Case& c : cases) {
    s.bbtyp = c.bbtyp;
    for (int k = 0; k < 6; ++k) s.bb[k] = c.bb[k];
    ASSERT_EQ(dravik_src2met(&s, c.x, c.y, c.z, 0, bary, met), 1);
    const double h = 0.1 + kSqrtLog15 * c.dist;
    EXPECT_TRUE(is_diag(met, 1 / (h * h), 1 / (h * h), 1 / (h * h), 1e-12))
        << c.bbtyp << " " << c.x << " " << c.z << ": " << met[0] << " vs " << 1 / (h * h);
  }
}

TEST(DistanceSource, InterpolationReadsTheBarycentricsWithoutChangingThem) {
  std::vector<double> dispw = {0, 1, 2, 4}, grapw = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  std::vector<int> tet = {1, 2, 3, 4};
  DravikSource s;
  dravik_inisource(&s);
  s.dispw = dispw.data();
  s.grapw = grapw.data();
  s.intbk = tet.data();
  s.nebak = 1;
  const double bary[4] = {2, -1, 1, 0};
  double d = -1, g[3];
  ASSERT_EQ(dravik_itpdist(&s, &d, g, 1, bary), 1);
  EXPECT_DOUBLE_EQ(d, 0.25 * 1 + 0.25 * 2);
  EXPECT_DOUBLE_EQ(g[0], 0.5);
  EXPECT_DOUBLE_EQ(g[1], 0.25);
  EXPECT_DOUBLE_EQ(g[2], 0.25);
  EXPECT_EQ(bary[0], 2.0);
  EXPECT_EQ(bary[1], -1.0);
  EXPECT_EQ(dravik_itpdist(&s, &d, g, 2, bary), 0) << "outside the background";
  EXPECT_EQ(dravik_itpdist(&s, &d, g, 0, bary), 0);
}

TEST(LibrarySource, MetricFunctionReachesEveryVertex) {
  SourceMesh m("cube.mesh");
  m.read_sources(std::string("library ") + DRAVIK_SIZE_LIBRARY + " fun funmet\n");
  int ierro = -1;
  const std::string out = capture_stdout([&] { dravik_applymshsrc(m.izor(), &ierro); });
  EXPECT_EQ(out, " number of correction(s) 141 \n");
  for (int ip = 1; ip <= m.km.npoin; ++ip) EXPECT_TRUE(is_diag(m.met(ip), 4, 9, 16)) << ip;

  SourceMesh missing("cube.mesh");
  std::string err;
  {
    const std::string dir = dravik::test::temp_dir();
    err = capture_stderr([&] { missing.read_sources("library " + dir + "/none.so fun funmet\n"); });
  }
  EXPECT_EQ(err.rfind("  ## ERROR: LIBRARY SOURCE : ", 0), 0u) << err;
  const std::string none = capture_stdout([&] { dravik_applymshsrc(missing.izor(), &ierro); });
  EXPECT_EQ(none, " number of correction(s) 0 \n");
  EXPECT_TRUE(is_diag(missing.met(1), 1, 1, 1));
}

TEST(DistanceSource, WallDistanceOnTheBackgroundDrivesTheMetric) {
  SourceMesh m("cube.mesh");
  m.background_is_itself();
  m.read_sources(std::string("library ") + DRAVIK_SIZE_LIBRARY + " distfun dstfun surface 5\n");
  const std::string out = capture_stdout([&] {
    dravik_updatesource(m.izor(), &m.msh.npobk, &m.msh.nelbk, m.msh.coobk[0], m.msh.intbk[0],
                        m.msh.esubk[0]);
  });
  EXPECT_NE(out.find(" dravik source : initialization distance source \n"), std::string::npos);
  EXPECT_NE(out.find(" dravik source : nfabo 42 \n"), std::string::npos) << out;
  const DravikSource& s = m.msh.src[0];
  ASSERT_NE(s.dispw, nullptr);
  EXPECT_EQ(s.nebak, m.km.nelem);
  for (int ip = 1; ip <= m.km.npoin; ++ip) {
    const double z = m.xyz(ip)[2];
    // Measured against the faces the front brought: never nearer than the wall itself.
    EXPECT_GE(s.dispw[ip - 1], z - 1e-12) << ip;
    if (z == 0.0) {
      EXPECT_EQ(s.dispw[ip - 1], 0.0) << ip;
    }
    EXPECT_LT(s.dispw[ip - 1], z + 0.5) << ip;
  }
  int ierro = -1;
  capture_stdout([&] { dravik_applymshsrc(m.izor(), &ierro); });
  const int wall = vertex_at(m, 0.5, 0, 0);
  ASSERT_GT(wall, 0);
  EXPECT_TRUE(is_diag(m.met(wall), 100, 100, 100, 1e-9));
  const int top = vertex_at(m, 1, 1, 1);
  ASSERT_GT(top, 0);
  const double h = 0.1 + 0.5 * s.dispw[top - 1];
  EXPECT_TRUE(is_diag(m.met(top), 1 / (h * h), 1 / (h * h), 1 / (h * h), 1e-9));

  SourceMesh far("cube.mesh");
  far.background_is_itself();
  far.read_sources(std::string("library ") + DRAVIK_SIZE_LIBRARY + " distfun dstfun surface 9\n");
  const std::string none = capture_stdout([&] {
    dravik_updatesource(far.izor(), &far.msh.npobk, &far.msh.nelbk, far.msh.coobk[0],
                        far.msh.intbk[0], far.msh.esubk[0]);
    dravik_applymshsrc(far.izor(), &ierro);
  });
  EXPECT_NE(none.find(" dravik source : nfabo 0 \n"), std::string::npos) << none;
  EXPECT_NE(none.find(" number of correction(s) 0 \n"), std::string::npos) << none;
  EXPECT_EQ(far.msh.src[0].dispw, nullptr);
}

}  // namespace

namespace {

// The vertex fields the layer sources fill, hung from a cube record.
struct LayerFields {
  std::vector<double> dispw, gradf, usrmet2, vpoin, vpoi1;
  explicit LayerFields(SourceMesh& m) {
    const size_t n = static_cast<size_t>(m.km.npoin);
    dispw.assign(n, 0);
    gradf.assign(3 * n, 0);
    usrmet2.assign(6 * n, 0);
    vpoin.assign(n, 0);
    vpoi1.assign(n, 0);
    m.msh.dispw = dispw.data();
    m.msh.gradf = reinterpret_cast<kro_double3*>(gradf.data());
    m.msh.usrmet2 = reinterpret_cast<kro_double6*>(usrmet2.data());
    m.msh.vpoin = vpoin.data();
    m.msh.vpoi1 = vpoi1.data();
  }
};

TEST(LayerSources, LayersOverTheFloor) {
  SourceMesh a("cube.mesh"), b("cube.mesh");
  LayerFields fa(a), fb(b);
  int ierro = -1;
  const std::string out = capture_stdout([&] { dravik_source(a.izor(), &ierro); });
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(out.find(" cutoff 0.00619174 \n"), 0u) << out;
  const int floor = vertex_at(a, 0.5, 0, 0), top = vertex_at(a, 1, 1, 1);
  EXPECT_TRUE(is_diag(a.met(floor), 1, 1, 1e6, 1e-9));
  const double h = 0.001 * std::pow(1.2, 28);  // the layer that holds distance 1
  EXPECT_TRUE(is_diag(a.met(top), 1, 1, 1 / (h * h), 1e-9)) << a.met(top)[5];
  // Without walls of references 7 to 9 the distance is |z| all the same.
  const std::string none = capture_stdout([&] { dravik_source0(b.izor(), &ierro); });
  EXPECT_NE(none.find(" missing points ! "), std::string::npos) << none;
  for (int ip = 1; ip <= a.km.npoin; ++ip)
    for (int s = 0; s < 6; ++s) EXPECT_NEAR(b.met(ip)[s], a.met(ip)[s], 1e-9 * a.met(ip)[5]);

  SourceMesh bare("cube.mesh");
  dravik_source(bare.izor(), &ierro);
  EXPECT_EQ(ierro, 1) << "no layer fields in the record";
}

}  // namespace

namespace {

TEST(EdgeSource, AppendedFromAnEdgeList) {
  SourceMesh m("cube.mesh");
  m.read_sources("volume h 0.5\n");
  const int npoin = m.km.npoin, nedge = 2;
  const int edges[8] = {1, 2, 0, 0, 2, 6, 0, 0};
  const std::string out = capture_stdout([&] {
    dravik_newsourcebl2d(m.izor(), &npoin, &nedge, m.km.coord.data(), edges, nullptr);
  });
  EXPECT_EQ(out, " msh->nsrc 1 \n");
  ASSERT_EQ(m.msh.nsrc, 2);
  EXPECT_EQ(m.msh.src[0].h[0], 0.5) << "the records already there are kept";
  const DravikSource& s = m.msh.src[1];
  EXPECT_EQ(s.type, DRAVIK_SRC_EDGES);
  EXPECT_EQ(s.nedge, 2);
  EXPECT_EQ(s.inpoed[4], 2);
  EXPECT_DOUBLE_EQ(s.hedge[0], 1.0);  // (0,0,1) to (0,0,0)
  EXPECT_EQ(s.blsiz[1], 1e-6);
  EXPECT_NE(s.OctIdx, 0);
  double met[6];
  const double bary[4] = {};
  EXPECT_EQ(dravik_src2met(&s, 0, 0, 0, 0, bary, met), 0) << "an edge source imposes nothing";
}

}  // namespace
