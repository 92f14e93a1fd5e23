// Walks from a vertex on box meshes, checked against a brute-force search by determinants; the
// layer-surface edges of cube.mesh's wall z = 0 against the edges of its faces; the a-priori
// next layer over that wall with the wall distance z, whose exact interpolation leaves every
// pushed point where it was pushed.
#include "core/kernel/layers/forced_layer_closing/layer_walks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/layers/forced_layer_closing/a_priori_layer.h"
#include "core/kernel/layers/forced_layer_closing/layer_edges.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// A mesh with its database, a boundary record (kind 2) per boundary vertex and live points.
struct Db {
  KernelMesh m;
  int nconi = 6, nboun = 0;
  std::vector<int> bconi, lpoin;
  std::vector<double> bconr;

  explicit Db(KernelMesh mesh) : m(std::move(mesh)) {
    if (m.nface == 0) dravik::test::add_boundary_faces(m, 1);
    dravik::test::build_with_hash(m);
    dravik::test::brute_face_links(m);
    nboun = dravik::test::number_boundary_vertices(m, m.lpoib);
    bconi.assign(nconi * nboun, 0);
    bconr.assign(5 * nboun, 0.0);
    for (int p = 1; p <= m.npoin; ++p)
      if (m.lpoib[p - 1] != 0) {
        bconi[nconi * (m.lpoib[p - 1] - 1)] = p;
        bconi[nconi * (m.lpoib[p - 1] - 1) + 3] = 2;
      }
    lpoin.resize(m.npoin);
    for (int p = 1; p <= m.npoin; ++p) lpoin[p - 1] = p;
    m.base.assign(m.npoin, 0);
    m.pmark.assign(m.npoin, 0);
    m.tmark.assign(m.nelem, 0);
    m.fmark.assign(m.nface, 0);
    setbase(&m.nnode, &m.npoin, &m.nelem, m.im(), m.base.data());
  }

  struct Walk {
    int ierro = -1, inear = -1, nvisit = 0;
    double bary[4] = {7, 7, 7, 7};
    std::vector<int> tvisit;
  };
  Walk locate(int ipoin, std::vector<double> coop, int mvisit = -1) {
    Walk w;
    const int three = 3, zero = 0;
    if (mvisit < 0) {
      kr_locate(&three, &m.nnode, &nconi, &zero, &zero, &m.npoin, &m.nelem, &m.nface, &nboun,
                &m.npoin, &m.nelem, &m.nface, &nboun, m.coord.data(), m.im(), m.ev(), m.bf(),
                m.lfasu.data(), m.fs(), bconi.data(), bconr.data(), m.lpoib.data(), m.base.data(),
                lpoin.data(), m.pmark.data(), m.tmark.data(), m.fmark.data(), &m.mark, coop.data(),
                &ipoin, &w.inear, w.bary, &zero, nullptr, nullptr, &w.ierro);
    } else {
      w.tvisit.assign(mvisit, 0);
      kr_locate2(&three, &m.nnode, &nconi, &zero, &zero, &m.npoin, &m.nelem, &m.nface, &nboun,
                 &m.npoin, &m.nelem, &m.nface, &nboun, m.coord.data(), m.im(), m.ev(), m.bf(),
                 m.lfasu.data(), m.fs(), bconi.data(), bconr.data(), m.lpoib.data(), m.base.data(),
                 lpoin.data(), m.pmark.data(), m.tmark.data(), m.fmark.data(), &m.mark, coop.data(),
                 &ipoin, &w.inear, w.bary, &mvisit, &w.nvisit, w.tvisit.data(), &zero, nullptr,
                 nullptr, &w.ierro);
    }
    return w;
  }
  // Brute force: does tetrahedron e hold x (sub-volumes by determinants, a small tolerance)?
  bool holds(int e, const std::vector<double>& x) const {
    KernelMesh t = m;
    t.coord.insert(t.coord.end(), x.begin(), x.end());
    const int xp = t.npoin + 1;
    double total = dravik::test::tet_volume6(t, e);
    for (int j = 1; j <= 4; ++j) {
      const int keep = t.tet(j, e);
      t.tet(j, e) = xp;
      const double v = dravik::test::tet_volume6(t, e);
      t.tet(j, e) = keep;
      if (v < -1e-9 * total) return false;
    }
    return true;
  }
};

TEST(LayerWalks, LocateFromAVertex) {
  Db d(dravik::test::make_box(3, 3, 3, 1, 1, 1));
  const int start = 1;  // the corner (0, 0, 0)
  const struct {
    const char* what;
    std::vector<double> target;
    int ierro;
  } cases[] = {
      {"inside", {0.71, 0.43, 0.88}, 0},
      {"near the start", {0.01, 0.02, 0.03}, 0},
      {"on an inner face", {0.5, 0.5, 0.5}, 0},
      {"beyond the face x = 1", {1.3, 0.5, 0.5}, 1},
  };
  for (const auto& c : cases) {
    auto w = d.locate(start, c.target);
    EXPECT_EQ(w.ierro, c.ierro) << c.what;
    ASSERT_GE(w.inear, 1) << c.what;
    if (c.ierro == 0) {
      EXPECT_TRUE(d.holds(w.inear, c.target)) << c.what;
    } else {
      // Left through a boundary face: a negative sub-volume opposite a boundary face.
      bool out = false;
      for (int j = 1; j <= 4; ++j) out = out || (w.bary[j - 1] < 0 && d.m.nb(j, w.inear) < 0);
      EXPECT_TRUE(out) << c.what;
    }
  }
  // The target at the start vertex: its base, no walk.
  auto same = d.locate(start, {d.m.xyz(start)[0], d.m.xyz(start)[1], d.m.xyz(start)[2]});
  EXPECT_EQ(same.ierro, 0);
  EXPECT_EQ(same.inear, d.m.base[start - 1]);
  EXPECT_EQ(same.bary[0], 7);
  // A removed start: refused before any step.
  d.lpoin[start - 1] = 2;
  std::string out = dravik::test::capture_stdout([&] { same = d.locate(start, {0.5, 0.5, 0.5}); });
  EXPECT_EQ(same.ierro, 1);
  EXPECT_NE(out.find("  ## ERROR: KR_LOCATE: WRONG INITIAL POINT "), std::string::npos);
}

TEST(LayerWalks, AWalkGoesOnPastItsVisitList) {
  Db d(dravik::test::make_box(1, 1, 200, 0.01, 0.01, 2.0));
  const std::vector<double> far = {0.006, 0.003, 1.9973};
  auto w = d.locate(1, far, 500);
  EXPECT_EQ(w.ierro, 0);
  EXPECT_GT(w.nvisit, 500);
  EXPECT_TRUE(d.holds(w.inear, far));
  EXPECT_EQ(w.tvisit[0], d.m.base[0]);
  auto v = d.locate(1, far);
  EXPECT_EQ(v.ierro, 0);
  EXPECT_TRUE(d.holds(v.inear, far));
}

TEST(LayerWalks, IsinpipelocRecordsTheFacesInRow3) {
  // The unit corner tetrahedron and a segment from (1, 1, 1) down through its face 1.
  const std::vector<double> coord = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<int> tet = {1, 2, 3, 4};
  const double coop[3] = {0.1, 0.1, -0.5}, edge[3] = {-0.9, -0.9, -1.5};
  const double nrm = std::sqrt(0.81 + 0.81 + 2.25);
  const int three = 3, np = 5, ne = 1, ip = 5, ie = 1;
  int ans = -1, imat[6] = {0, 0, 0, 0, 0, 0};
  isinpipeloc(&three, &np, &ne, coord.data(), &ip, coop, edge, &nrm, tet.data(), &ie, &ans, imat);
  EXPECT_EQ(ans, 0);
  EXPECT_EQ(imat[2], 1);  // face 1 (x + y + z = 1) crossed
  EXPECT_EQ(imat[0], 0);  // rows 1 and 2 untouched
  EXPECT_EQ(imat[3], 0);
}

// cube.mesh with its faces on z = 0 given reference 1 (a layer surface), the others 2.
struct Wall : Db {
  std::vector<int> blref = {1, 0};
  std::vector<std::pair<int, int>> edges;  // brute force: edges of the wall faces, a < b
  std::vector<int> wall;                   // wall vertices, increasing

  Wall() : Db(cube()) {
    std::set<std::pair<int, int>> e;
    std::set<int> w;
    for (int f = 1; f <= m.nface; ++f) {
      bool on = true;
      for (int k = 1; k <= 3; ++k) on = on && m.xyz(m.face(k, f))[2] == 0;
      m.lfasu[f - 1] = on ? 1 : 2;
      if (!on) continue;
      for (int k = 1; k <= 3; ++k) {
        const int a = m.face(k, f), b = m.face(k % 3 + 1, f);
        e.insert({std::min(a, b), std::max(a, b)});
        w.insert(a);
      }
    }
    edges.assign(e.begin(), e.end());
    wall.assign(w.begin(), w.end());
  }
  static KernelMesh cube() {
    KernelMesh k;
    dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), k);
    return k;
  }
  std::vector<std::pair<int, int>> listed(int medge, int* nedge, int* ierro) {
    std::vector<int> inpoed(2 * medge + 2, -1);
    std::vector<int> basefr(m.npoin);
    setbasefr(&m.nnode, &m.npoin, &m.nface, m.bf(), basefr.data());
    const int three = 3, nblref = 2;
    getedgfrbl(&three, &m.nnode, &nconi, &nboun, &m.npoin, &m.nface, &medge, nedge, bconi.data(),
               m.bf(), m.fs(), m.lfasu.data(), m.lpoib.data(), lpoin.data(), basefr.data(),
               m.pmark.data(), m.fmark.data(), &m.mark, &nblref, blref.data(), inpoed.data(),
               ierro);
    EXPECT_EQ(inpoed[2 * *nedge], -1);  // nothing past the rows counted
    std::vector<std::pair<int, int>> rows;
    for (int k = 0; k < *nedge; ++k) rows.push_back({inpoed[2 * k], inpoed[2 * k + 1]});
    return rows;
  }
};

TEST(LayerWalks, LayerSurfaceEdgesOnceLowerEndFirst) {
  Wall w;
  int nedge = 0, ierro = 0;
  auto rows = w.listed(1000, &nedge, &ierro);
  EXPECT_EQ(ierro, 0);
  for (const auto& r : rows) EXPECT_LT(r.first, r.second);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, w.edges);

  // A dead point lists no edge from its own end.
  const int dead = w.wall[3];
  w.lpoin[dead - 1] = 0;
  rows = w.listed(1000, &nedge, &ierro);
  std::sort(rows.begin(), rows.end());
  std::vector<std::pair<int, int>> expected;
  for (const auto& e : w.edges)
    if (e.first != dead) expected.push_back(e);
  EXPECT_EQ(rows, expected);
  w.lpoin[dead - 1] = dead;

  // A full list keeps what it holds and says so.
  std::string out = dravik::test::capture_stdout([&] { rows = w.listed(10, &nedge, &ierro); });
  EXPECT_EQ(nedge, 10);
  EXPECT_EQ(ierro, 1);
  EXPECT_NE(out.find("  ## WARNING: GETEDGFRBL:INCREASE MEDGE "), std::string::npos);
  for (const auto& r : rows) EXPECT_TRUE(std::binary_search(w.edges.begin(), w.edges.end(), r));
}

TEST(LayerWalks, PointEdgeListStopsBeforeItsLastSlot) {
  Wall w;
  const int p = w.wall[0];
  std::vector<int> basefr(w.m.npoin);
  setbasefr(&w.m.nnode, &w.m.npoin, &w.m.nface, w.m.bf(), basefr.data());
  int degree = 0;
  for (const auto& e : w.edges) degree += e.first == p || e.second == p;
  const int mfsup = 100, nblref = 2;
  std::vector<int> fasup(mfsup), ifsup(mfsup), bedge(mfsup), belem(mfsup);
  auto run = [&](int mbedg, int& nbedg) {
    int nfsup = 0, degfr = 0, ierro = 0;
    edgefrbl(&w.m.nnode, &w.m.npoin, &w.m.nface, w.m.bf(), w.m.fs(), w.m.lfasu.data(),
             w.m.pmark.data(), w.m.fmark.data(), &w.m.mark, &p, &basefr[p - 1], &mfsup, &nfsup,
             fasup.data(), ifsup.data(), &degfr, &mbedg, &nbedg, bedge.data(), belem.data(),
             &nblref, w.blref.data(), &ierro);
    return degfr;
  };
  int nbedg = 0;
  EXPECT_EQ(run(degree + 1, nbedg), degree);
  EXPECT_EQ(nbedg, degree);
  int code = 0;
  std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { run(degree, nbedg); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find("  ## ERROR: EDGEFRBL: INCREASE MBEDG"), std::string::npos);
}

// blsetcoop2 over the given layer points of the cube wall, with wall distance z and gradient
// e_z, in a fresh folder.
struct Estimate {
  int code = 0;
  std::string out, dir;
  std::vector<double> blcoo, fqual;
  std::vector<int> ledge;
};
Estimate estimate(Wall& w, const std::vector<int>& layer) {
  KernelMesh& m = w.m;
  const int nplay = static_cast<int>(layer.size()), nldat = 3;
  std::vector<int> bldat(nldat * nplay, 0);
  for (int i = 0; i < nplay; ++i) bldat[nldat * i] = layer[i];
  Estimate e;
  std::vector<double> dispw(m.npoin), grapw(3 * m.npoin, 0.0), met(6 * m.npoin, 0.0);
  e.blcoo.assign(3 * nplay, -1.0);
  e.fqual.assign(m.npoin, 5.0);
  for (int p = 1; p <= m.npoin; ++p) {
    dispw[p - 1] = m.xyz(p)[2];
    grapw[3 * (p - 1) + 2] = 1;
  }
  const std::vector<double> sizlay = {0.1};
  const int three = 3, zero = 0, one = 1, two = 2, medge = 1000, nblref = 2;
  std::vector<int> inpoed(2 * medge), colpoi(m.npoin), coltet(m.nelem);
  e.ledge.assign(m.npoin, -1);
  int ierro = 0;
  e.dir = dravik::test::temp_dir();
  dravik::test::InFolder in(e.dir);
  e.out = dravik::test::capture_stdout([&] {
    e.code = dravik::test::host_jump([&] {
      blsetcoop2(&three, &m.nnode, &w.nconi, &zero, &zero, &m.npoin, &m.nelem, &m.nface, &w.nboun,
                 &m.npoin, &m.nelem, &m.nface, &w.nboun, m.coord.data(), m.im(), m.ev(), m.bf(),
                 m.lfasu.data(), m.fs(), w.bconi.data(), w.bconr.data(), m.lpoib.data(),
                 m.base.data(), w.lpoin.data(), m.pmark.data(), m.tmark.data(), m.fmark.data(),
                 &m.mark, &nldat, &nplay, &zero, &nplay, &zero, bldat.data(), nullptr, nullptr,
                 e.blcoo.data(), &one, sizlay.data(), &one, &two, &zero, colpoi.data(),
                 coltet.data(), dispw.data(), grapw.data(), met.data(), &zero, nullptr, &nblref,
                 w.blref.data(), e.fqual.data(), &medge, inpoed.data(), e.ledge.data(), &ierro);
    });
  });
  return e;
}

TEST(LayerWalks, APrioriLayerOverTheCubeWall) {
  Wall w;
  KernelMesh& m = w.m;
  const int nplay = static_cast<int>(w.wall.size());
  Estimate e = estimate(w, w.wall);
  const std::string& out = e.out;
  const std::vector<double>& blcoo = e.blcoo;
  const std::vector<int>& ledge = e.ledge;
  const std::vector<double>& fqual = e.fqual;
  const std::string& dir = e.dir;
  const int code = e.code;
  EXPECT_EQ(code, DRAVIK_EXIT_NORMAL) << out;
  // Every pushed point located in each of the six passes, none outside.
  auto count = [&](const std::string& line) {
    int n = 0;
    for (auto at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
    return n;
  };
  const std::string found =
      std::string(12 - std::to_string(nplay).size(), ' ') + std::to_string(nplay);
  EXPECT_EQ(count(" Interpolation " + found + "  found over " + found + "  missing            0\n"),
            6)
      << out;
  EXPECT_EQ(count(" Nbr of out domaain            0\n"), 6);
  for (int i = 0; i < nplay; ++i) {
    const double* x = m.xyz(w.wall[i]);
    EXPECT_DOUBLE_EQ(blcoo[3 * i], x[0]);
    EXPECT_DOUBLE_EQ(blcoo[3 * i + 1], x[1]);
    EXPECT_DOUBLE_EQ(blcoo[3 * i + 2], 0.1);
    EXPECT_EQ(ledge[w.wall[i] - 1], i + 1);
  }
  EXPECT_NE(out.find("  Number of bad-shaped prism(s)            0"), std::string::npos) << out;
  EXPECT_NE(out.find("  Number of twisted    prism(s)            0"), std::string::npos) << out;
  // The gradient points into the domain on every wall face: fqual stays 0.
  for (int p : w.wall) EXPECT_EQ(fqual[p - 1], 0.0);
  for (const char* f : {"blcoo1.meshb", "blcoo1.solb", "blcoo1.surf.meshb", "blcoo2.meshb",
                        "blcoo2.solb", "blcoo2.surf.meshb", "dist.meshb"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + f)) << f;
}

TEST(LayerWalks, AWallVertexThatIsNoLayerPointCarriesNoPrism) {
  Wall w;
  std::vector<int> layer(w.wall.begin() + 1, w.wall.end());
  Estimate e = estimate(w, layer);
  EXPECT_EQ(e.code, DRAVIK_EXIT_NORMAL) << e.out;
  EXPECT_EQ(e.ledge[w.wall[0] - 1], 0);
  EXPECT_NE(e.out.find("  Number of twisted    prism(s)            0"), std::string::npos) << e.out;
}

}  // namespace

namespace {

TEST(LayerWalks, APrioriPointsInTheBallsOfTheirWallPoints) {
  Wall w;
  KernelMesh& m = w.m;
  const int nplay = static_cast<int>(w.wall.size()), mldat = 3;
  std::vector<int> bldat(mldat * nplay, 0), blcob(nplay, -1), ledge(m.npoin, -1), ledg1(m.npoin, 0),
      inpoed(2);
  for (int i = 0; i < nplay; ++i) bldat[mldat * i] = w.wall[i];
  std::vector<double> grapw(3 * m.npoin, 0.0), blcoo(3 * nplay), fqual(m.npoin);
  for (int p = 1; p <= m.npoin; ++p) grapw[3 * (p - 1) + 2] = 1;
  const double sizlay = 0.1;
  const int three = 3, zero = 0, nblref = 2;
  int ierro = 0;
  blsetcoop(&three, &m.nnode, &w.nconi, &zero, &zero, &m.npoin, &m.nelem, &m.nface, &w.nboun,
            &m.npoin, &m.nelem, &m.nface, &w.nboun, m.coord.data(), m.im(), m.ev(), m.bf(),
            m.lfasu.data(), m.fs(), w.bconi.data(), w.bconr.data(), m.lpoib.data(), m.base.data(),
            w.lpoin.data(), m.pmark.data(), m.tmark.data(), m.fmark.data(), &m.mark, &mldat, &nplay,
            &zero, &zero, &nplay, &zero, &zero, bldat.data(), blcoo.data(), blcob.data(), nullptr,
            nullptr, nullptr, nullptr, grapw.data(), nullptr, &zero, nullptr, &nblref,
            w.blref.data(), &sizlay, fqual.data(), &zero, inpoed.data(), ledge.data(), ledg1.data(),
            &ierro);
  int inside = 0;
  for (int i = 0; i < nplay; ++i) {
    const int p = w.wall[i];
    EXPECT_EQ(bldat[mldat * i + 1], 1);
    EXPECT_EQ(bldat[mldat * i + 2], i + 1);
    EXPECT_EQ(ledge[p - 1], i + 1);
    const std::vector<double> x = {blcoo[3 * i], blcoo[3 * i + 1], blcoo[3 * i + 2]};
    EXPECT_DOUBLE_EQ(x[2], 0.1);
    // Brute force over the tetrahedra holding p.
    bool any = false;
    for (int e = 1; e <= m.nelem; ++e) {
      bool has = false;
      for (int j = 1; j <= 4; ++j) has = has || m.tet(j, e) == p;
      any = any || (has && w.holds(e, x));
    }
    if (blcob[i] != 0) {
      ++inside;
      EXPECT_TRUE(w.holds(blcob[i], x)) << p;
    } else {
      EXPECT_FALSE(any) << p;
    }
  }
  EXPECT_GT(inside, 0);
}

}  // namespace
