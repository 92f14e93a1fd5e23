// The insertion into a face tessellation: the pass structure (strides 7, 3, 1, the candidates
// that are no boundary points reported at every visit and never counted as refused), ridge sides
// and protected vertices kept out of the cavities, faces on worker threads, the freed-face list.
#include "core/kernel/surface/operators/tessellation_insertion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/mesh_sizing.h"

namespace {

using dravik::test::capture_stdout;

// kr_inssrftess on candidates 1..n that hold no boundary record (nothing else is reached).
std::string run(int n, int verbosity, int* nrej) {
  std::vector<int> iopt(600, 0), lorder(n + 1), lpoib(n + 1, 0), base(n + 1, 0), inser(2000, 0);
  std::vector<double> dopt(600, 0.0);
  iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
  for (int i = 0; i < n; ++i) lorder[i] = i + 1;
  int zero = 0, nopt = 600, npoi0 = 0, npoin = n, npins = n, merror = 2000, nfree = 0;
  int icrit = 0, nins = -1, nop = -1, icomp = -1, imem = 0, memspa[8] = {};
  int niopt = 0, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, npoci = 11, npocr = 6;
  double htar2 = -1, rdummy = 0;
  int idummy = 0;
  int64_t izor = 0;
  return capture_stdout([&] {
    kr_inssrftess(&nopt, iopt.data(), dopt.data(), &izor, &niopt, &idummy, &rdummy, &ndimn, &nnode,
                  &nconi, &nconr, &npoin, &zero, &zero, &npoin, &npoi0, &npoin, &zero, &zero, &zero,
                  &zero, &rdummy, &idummy, &idummy, &idummy, &idummy, &idummy, &idummy, &rdummy,
                  lpoib.data(), base.data(), &idummy, &idummy, &idummy, &idummy, &idummy, &rdummy,
                  &rdummy, &rdummy, &rdummy, &rdummy, &rdummy, &zero, &idummy, &zero, &icrit,
                  &htar2, &zero, &idummy, &idummy, &npins, lorder.data(), &nfree, &idummy, &npoci,
                  &npocr, &npoin, &zero, &idummy, &rdummy, &nins, &nop, nrej, &merror, inser.data(),
                  memspa, &icomp, &imem);
    EXPECT_EQ(icrit, 1);
    EXPECT_EQ(nins, 0);
    EXPECT_EQ(nop, 0);
    EXPECT_EQ(icomp, 0);
  });
}

TEST(TessellationInsertion, VisitsEverySeventhThenThirdThenAll) {
  int nrej = -1;
  const std::string out = run(20, 0, &nrej);
  std::istringstream in(out);
  std::vector<int> visited;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line.substr(line.find("...") + 3));
    int ip = 0;
    w >> ip;
    visited.push_back(ip);
  }
  std::vector<int> want = {1, 8, 15, 1, 4, 7, 10, 13, 16, 19};
  for (int i = 1; i <= 20; ++i) want.push_back(i);
  EXPECT_EQ(visited, want) << out;
  EXPECT_EQ(nrej, 20);  // all left at base 0
}

TEST(TessellationInsertion, NoCandidatesRunsThreeEmptyPasses) {
  int nrej = -1;
  const std::string out = run(0, 1, &nrej);
  std::string want = std::string(" point to be inserted            0\n");
  for (int p = 0; p < 3; ++p) want += " nrej            0\n nins            0\n";
  EXPECT_EQ(out.rfind(want, 0), 0u) << out;
  EXPECT_NE(out.find("           0  total rejected \n"), std::string::npos) << out;
  EXPECT_EQ(nrej, 0);
}

}  // namespace

// The insertion on a real face tessellation: the unit square of the parameter plane, as two
// triangles or as a fan around a centre vertex, under the metric I / h^2, candidates appended
// after its vertices and found through a point filter, as the CAD face mesher hands them over.

namespace {

struct UvFace {
  DravikMesh m{};
  std::vector<int> lorder, lfree, inser = std::vector<int>(2000, 0), locta;
  std::vector<double> rocta;
  int npoi0 = 0, npoci = 11, npocr = 6, mocta = 0, nocta = 0, nfree = 0;
  int nins = -1, nop = -1, nrej = -1, icomp = -1, imem = 0;
  double h;

  // centre: a fan of four around a vertex at (0.5, 0.5); ridge: the square's diagonal (or the
  // fan's spokes) typed as a ridge in the edge hash.
  UvFace(bool centre, bool ridge, double hsize)
      : UvFace(centre
                   ? std::vector<std::array<double, 2>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}
                   : std::vector<std::array<double, 2>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
               centre ? std::vector<std::array<int, 3>>{{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}}
                      : std::vector<std::array<int, 3>>{{1, 2, 3}, {1, 3, 4}},
               ridge, hsize) {}
  // Corners (vertices of kind 0) and the fifth vertex on (a surface vertex), their triangles.
  UvFace(const std::vector<std::array<double, 2>>& xy, const std::vector<std::array<int, 3>>& tris,
         bool ridge, double hsize)
      : h(hsize) {
    m.mpoin = m.mboun = 400;
    m.mface = 1000;
    m.melem = 10;
    m.medge = 10;
    capture_stdout([&] { dravik_IniMesh(nullptr, &m); });
    m.imsh = reinterpret_cast<lint>(&m.imsh);
    const int nv = static_cast<int>(xy.size());
    for (int i = 0; i < nv; ++i) add_vertex(xy[i][0], xy[i][1], i < 4 || nv != 5 ? 0 : 2);
    m.nface = static_cast<int>(tris.size());
    for (int f = 0; f < m.nface; ++f) {
      for (int k = 0; k < 3; ++k) m.bface[f][k] = tris[f][k];
      m.bface[f][3] = 0;
      m.lfasu[f] = 1;
    }
    // Links across the sides (side j opposite vertex j).
    for (int f = 0; f < m.nface; ++f)
      for (int j = 0; j < 4; ++j) m.fsufa[f][j] = 0;
    for (int f = 0; f < m.nface; ++f)
      for (int j = 0; j < 3; ++j) {
        const int a = m.bface[f][(j + 1) % 3], b = m.bface[f][(j + 2) % 3];
        for (int g = 0; g < m.nface; ++g)
          for (int i = 0; i < 3 && g != f; ++i)
            if (m.bface[g][(i + 1) % 3] == b && m.bface[g][(i + 2) % 3] == a) m.fsufa[f][j] = g + 1;
      }
    int size = 4096, nbobj = 4096, ierro = 0, border = 1, inner = ridge ? 1 : 0;
    gloinihashefr(&m.imsh, &size, &nbobj);
    for (int f = 0; f < m.nface; ++f)
      for (int j = 0; j < 3; ++j) {
        int a = std::min(m.bface[f][(j + 1) % 3], m.bface[f][(j + 2) % 3]);
        int b = std::max(m.bface[f][(j + 1) % 3], m.bface[f][(j + 2) % 3]);
        gloaddhashefr(&m.imsh, &a, &b, m.fsufa[f][j] == 0 ? &border : &inner, &ierro);
      }
    for (int f = 1; f <= m.nface; ++f)
      for (int k = 0; k < 3; ++k) m.base[m.bface[f - 1][k] - 1] = f;
    npoi0 = m.npoin;
    mocta = m.mpoin;
    locta.assign(npoci * mocta, 0);
    rocta.assign(npocr * mocta, 0.0);
    int ndimn = 3;
    inipoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &m.npoin,
                 m.coord[0], &ierro);
  }
  ~UvFace() { dravik_FreeMesh(&m); }
  UvFace(const UvFace&) = delete;
  UvFace& operator=(const UvFace&) = delete;

  int add_vertex(double u, double v, int kind) {
    const int ip = ++m.npoin, ib = ++m.nboun;
    m.coord[ip - 1][0] = u;
    m.coord[ip - 1][1] = v;
    m.coord[ip - 1][2] = 0;
    m.lpoib[ip - 1] = ib;
    const int row[6] = {ip, 0, 0, kind, 1, 0};
    std::copy(row, row + 6, m.bconi[ib - 1]);
    const double rr[5] = {0, 0, 0, 0, 1};
    std::copy(rr, rr + 5, m.bconr[ib - 1]);
    const double met[6] = {1 / (h * h), 0, 0, 1 / (h * h), 0, 1};
    std::copy(met, met + 6, m.usrmet1[ip - 1]);
    m.base[ip - 1] = 0;
    m.colpoi[ip - 1] = 0;
    return ip;
  }
  void candidate(double u, double v) {
    const int ip = add_vertex(u, v, 2);
    lorder.push_back(ip);
    int ndimn = 3, ierro = 0;
    inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &m.npoin, &ip, m.coord[0], locta.data(),
                 rocta.data(), &ierro);
  }
  void grid(int n, bool off_diagonal) {
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        const double u = (i - 0.5) / n, v = (j - 0.3) / n;
        if (off_diagonal && std::fabs(u - v) < 0.05) continue;
        candidate(u, v);
      }
  }
  // kr_inssrftess as the CAD mesher calls it; lfree has room for mface (and 8 more, -9).
  int run(int nfree0 = 0) {
    auto flat = [](auto* rows) { return &rows[0][0]; };
    std::vector<int> iopt(600, 0), fxsurf(2, 0);
    std::vector<double> dopt(600, 0.0);
    int nopt = 600, niopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nfa00 = m.nface;
    int nsurf = 1, isurf = 0, icrit = 0, iblmet = 0, merror = 2000;
    int npins = static_cast<int>(lorder.size()), memspa[8] = {};
    std::vector<int> iiopt(500);
    std::vector<double> diopt(500);
    const double nogeo = -1;
    double htar2 = -1;
    inssetopt(&niopt, iiopt.data(), diopt.data());
    inssetgeoapp(&niopt, iiopt.data(), diopt.data(), &nogeo);
    lfree.assign(m.mface + 8, -9);
    nfree = nfree0;
    return dravik::catch_exit([&] {
      kr_inssrftess(&nopt, iopt.data(), dopt.data(), &m.imsh, &niopt, iiopt.data(), diopt.data(),
                    &ndimn, &nnode, &nconi, &nconr, &m.mpoin, &m.melem, &m.mface, &m.mboun, &npoi0,
                    &m.npoin, &m.nelem, &nfa00, &m.nface, &m.nboun, flat(m.coord), flat(m.intmat),
                    flat(m.esuel), flat(m.bface), m.lfasu, flat(m.fsufa), flat(m.bconi),
                    flat(m.bconr), m.lpoib, m.base, m.lpoin, m.pmark, m.tmark, m.fmark, &m.mark,
                    flat(m.usrmet1), m.velem, m.vele1, m.helem, m.aface, m.qface, &nsurf,
                    fxsurf.data(), &isurf, &icrit, &htar2, &iblmet, m.colpoi, m.coltet, &npins,
                    lorder.data(), &nfree, lfree.data(), &npoci, &npocr, &mocta, &nocta,
                    locta.data(), rocta.data(), &nins, &nop, &nrej, &merror, inser.data(), memspa,
                    &icomp, &imem);
    });
  }
  // The live triangles, each turning counter-clockwise, covering the domain (of that area) once.
  std::vector<std::array<int, 3>> triangles(double domain = 1.0) const {
    std::vector<std::array<int, 3>> t;
    double area = 0;
    for (int f = 0; f < m.nface; ++f) {
      if (m.bface[f][0] <= 0) continue;
      const double* a = m.coord[m.bface[f][0] - 1];
      const double* b = m.coord[m.bface[f][1] - 1];
      const double* c = m.coord[m.bface[f][2] - 1];
      const double s = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
      EXPECT_GT(s, 0) << f + 1;
      area += s;
      t.push_back({m.bface[f][0], m.bface[f][1], m.bface[f][2]});
    }
    EXPECT_NEAR(area, domain, 1e-12);
    return t;
  }
  bool has_edge(int a, int b) const {
    for (const auto& t : triangles())
      for (int k = 0; k < 3; ++k)
        if ((t[k] == a && t[(k + 1) % 3] == b) || (t[k] == b && t[(k + 1) % 3] == a)) return true;
    return false;
  }
  bool has_vertex(int v, double domain = 1.0) const {
    for (const auto& t : triangles(domain))
      if (std::find(t.begin(), t.end(), v) != t.end()) return true;
    return false;
  }
};

TEST(TessellationInsertion, ARidgeSideNeverLiesInsideACavity) {
  // Contrast: the diagonal of the square goes when it is a plain side.
  for (const bool ridge : {true, false}) {
    UvFace t(false, ridge, 0.2);
    t.grid(4, true);
    std::string out;
    int code = -1;
    out = capture_stdout([&] { code = t.run(); });
    ASSERT_EQ(code, 0) << out;
    EXPECT_GT(t.nins, 0);
    EXPECT_EQ(t.has_edge(1, 3), ridge) << out;
  }
}

TEST(TessellationInsertion, AFaceWithAProtectedInnerVertexStaysOutOfTheCavity) {
  // The whole fan around the centre as the cavity of a point beside it: the centre is an inner
  // vertex of the cavity; protected, the last face holding it leaves (only that one: the centre
  // is then on the rim).
  for (const int protect : {1, 0}) {
    UvFace t(true, false, 0.2);
    const int ipnew = t.add_vertex(0.52, 0.505, 2);
    std::vector<int> conpo(t.m.mpoin, 0), fasup = {1, 2, 3, 4}, lfsup(8, 0);
    conpo[4] = protect;
    int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, mfsup = 4, nfsup = 4, iprt = 0, ierro = -1;
    const double geomin = 0;
    auto flat = [](auto* rows) { return &rows[0][0]; };
    kr_fredcav2(&t.m.imsh, &ndimn, &nnode, &nconi, &nconr, &t.m.npoin, &t.m.nboun, &t.m.nface,
                flat(t.m.coord), t.m.lpoib, flat(t.m.bconi), flat(t.m.bconr), conpo.data(),
                flat(t.m.bface), flat(t.m.fsufa), t.m.lfasu, &t.m.mark, t.m.pmark, t.m.fmark,
                &ipnew, &geomin, &mfsup, &nfsup, fasup.data(), lfsup.data(), &iprt, &ierro);
    EXPECT_EQ(ierro, 0);
    fasup.resize(nfsup);
    EXPECT_EQ(fasup, protect ? std::vector<int>({1, 2, 3}) : std::vector<int>({1, 2, 3, 4}));
  }
}

TEST(TessellationInsertion, FourFacesOnFourThreadsAsEachAlone) {
  const double sizes[4] = {0.2, 0.15, 0.12, 0.1};
  std::vector<std::vector<std::array<int, 3>>> alone(4), together(4);
  for (int i = 0; i < 4; ++i) {
    UvFace t(i % 2 == 1, false, sizes[i]);
    t.grid(4 + i, false);
    capture_stdout([&] { t.run(); });
    alone[i] = t.triangles();
    EXPECT_GT(t.nins, 0);
  }
  std::vector<std::unique_ptr<UvFace>> faces;
  for (int i = 0; i < 4; ++i) {
    faces.push_back(std::make_unique<UvFace>(i % 2 == 1, false, sizes[i]));
    faces.back()->grid(4 + i, false);
  }
  capture_stdout([&] {
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) workers.emplace_back([&, i] { faces[i]->run(); });
    for (auto& w : workers) w.join();
  });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(faces[i]->triangles(), alone[i]) << i;
}

// The cavities free triangles that only a compaction gives back: a face table that holds the
// tessellation with room to spare, though not every triangle ever appended, is compacted when it
// fills and the insertion goes on to the candidates it takes with all the room it wants. The
// refusal the compaction relieved leaves no shortage on the run and no error in the log.
TEST(TessellationInsertion, AFaceTableThatCompactionRelievesIsNoShortage) {
  const int n = 10;
  UvFace roomy(false, false, 1.0 / n);
  roomy.grid(n, false);
  capture_stdout([&] { roomy.run(); });
  const int live = static_cast<int>(roomy.triangles().size());
  ASSERT_GT(roomy.nins, n * n / 2);
  ASSERT_GT(roomy.m.nface, live + live / 4) << "no compaction needed";

  UvFace t(false, false, 1.0 / n);
  t.grid(n, false);
  t.m.mface = live + live / 4;
  bool short_of_room = true;
  std::string out;
  const int code = dravik::catch_exit([&] {
    out = capture_stdout([&] { t.run(); });
    short_of_room = dravik::detail::short_of_room();
  });
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(t.imem, 0);
  EXPECT_EQ(t.nins, roomy.nins);
  EXPECT_FALSE(short_of_room);
  EXPECT_EQ(out.find("INCREASE MFACE"), std::string::npos) << out;
  EXPECT_EQ(t.triangles().size(), static_cast<size_t>(live));
}

TEST(TessellationInsertion, TheFreedFaceListIsCheckedAgainstItsRoom) {
  UvFace t(false, false, 0.2);
  t.grid(4, false);
  int code = -1;
  const std::string out = capture_stdout([&] { code = t.run(t.m.mface); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(out.find("  ## ERROR: FREED FACE LIST FULL "), std::string::npos);
  for (int i = t.m.mface; i < t.m.mface + 8; ++i) ASSERT_EQ(t.lfree[i], -9) << i;
}

// A face with a slit hole [0.4, 0.6] x [0.1, 0.9]: a candidate's walk from the nearest vertex
// ended at a corner of the slit, off every face though no farther than all faces there, and the
// candidate was left out. The wider search goes on from there: every candidate of the grid goes
// in, each a vertex of a triangulation that covers the face once.
TEST(TessellationInsertion, CandidatesAcrossASlitAreFound) {
  const int n = 14;
  UvFace t({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.4, 0.1}, {0.6, 0.1}, {0.6, 0.9}, {0.4, 0.9}},
           {{1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 4, 8}, {3, 8, 7}, {4, 1, 5}, {4, 5, 8}},
           false, 1.0 / n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const double u = (i - 0.5) / n, v = (j - 0.5) / n;
      if (u > 0.39 && u < 0.61 && v > 0.09 && v < 0.91) continue;
      t.candidate(u, v);
    }
  int code = -1;
  const std::string out = capture_stdout([&] { code = t.run(); });
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(t.nrej, 0);
  EXPECT_EQ(t.nins, static_cast<int>(t.lorder.size()));
  for (int ip : t.lorder) EXPECT_TRUE(t.has_vertex(ip, 0.84)) << ip;
  t.triangles(0.84);
}

}  // namespace
