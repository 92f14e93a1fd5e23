// The aligned column drivers on cube.mesh with one face as the wall and one inward normal per
// wall point (height 0.05): after each driver every tetrahedron is positive by determinant and
// passes chkvoi, the volume stays 1, consecutive column points share an edge and the links
// agree with the records; standard input is never read and no dump is written. Also the edge
// selection against brute force and the point report.
#include "core/kernel/layer_forcing/aligned_insertion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/local/checkers.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

KernelMesh cube_file() {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  return m;
}

struct Layer {
  CavityMesh c{cube_file(), 600};
  std::vector<int> base, fbase, bldat, blprv, blnxt, blcob, ledge, bsurf, blref, walls;
  std::vector<double> blnor, blsiz, metfd, dispw, grapw, field;
  int mldat = 9, nplay = 0, wall = 0;
  std::array<double, 3> inward{0, 0, 0};

  KernelMesh& k() { return c.m(); }

  // The reference of face 1 is the wall; every point on it gets one inward normal, which runs
  // along the side surfaces at the wall's border.
  explicit Layer(bool with_normals = true) {
    KernelMesh& m = k();
    base.assign(c.mpoin, 0);
    fbase.assign(c.mboun, 0);
    blprv.assign(c.mpoin, 0);
    blnxt.assign(c.mpoin, 0);
    ledge.assign(c.melem, 1);
    bsurf.assign(4 * 8, 0);
    blref.assign(8, 0);
    metfd = c.met;
    dispw = field = std::vector<double>(c.mpoin, 0.0);
    grapw.assign(3 * c.mpoin, 0.0);
    wall = m.lfasu[0];
    blref[wall - 1] = 1;
    const double* a = m.xyz(m.face(1, 1));
    const double* b = m.xyz(m.face(2, 1));
    const double* d = m.xyz(m.face(3, 1));
    double n[3] = {(b[1] - a[1]) * (d[2] - a[2]) - (b[2] - a[2]) * (d[1] - a[1]),
                   (b[2] - a[2]) * (d[0] - a[0]) - (b[0] - a[0]) * (d[2] - a[2]),
                   (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0])};
    const double len = std::hypot(n[0], n[1], n[2]);
    double side = 0;
    for (int i = 0; i < 3; ++i) side += (0.5 - a[i]) * n[i];
    for (int i = 0; i < 3; ++i) inward[i] = (side > 0 ? 1 : -1) * n[i] / len;
    for (int p = 0; p < c.mpoin; ++p)
      for (int i = 0; i < 3; ++i) grapw[3 * p + i] = inward[i];
    std::vector<int> on_wall(m.npoin + 1, 0), on_side(m.npoin + 1, 0);
    for (int f = 1; f <= m.nface; ++f)
      for (int j = 1; j <= 3; ++j) (m.lfasu[f - 1] == wall ? on_wall : on_side)[m.face(j, f)] = 1;
    for (int p = 1; p <= m.npoin && with_normals; ++p)
      if (on_wall[p]) walls.push_back(p);
    nplay = static_cast<int>(walls.size());
    bldat.assign(mldat * std::max(nplay, 1), 0);
    for (int iv = 1; iv <= nplay; ++iv) {
      const int w = walls[iv - 1];
      bldat[mldat * (iv - 1)] = w;
      bldat[mldat * (iv - 1) + 1] = 1;
      bldat[mldat * (iv - 1) + 2] = iv;
      blprv[w - 1] = -iv;
      c.colpoi[w - 1] = 1;
      for (int i = 0; i < 3; ++i) blnor.push_back(inward[i]);
      blcob.push_back(on_side[w]);
      blsiz.push_back(0.05);
    }
    blnor.resize(std::max<size_t>(blnor.size(), 3));
    blcob.resize(std::max<size_t>(blcob.size(), 1));
    blsiz.resize(std::max<size_t>(blsiz.size(), 1));
  }

  void drive(bool extend) {
    KernelMesh& m = k();
    const int ilayer = 1, nopt = 0, iopt = 0, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, zero = 0,
              nsurf = 7, mplay = std::max(nplay, 1), mlnor = mplay, mfaco = 1, nblref = 8,
              medge = 1;
    const double dopt = 0, sizlay = 0.05;
    int nlnor = nplay, nfaco = 0, bfaco = 0, nfabo = 0, bfabo = 0, inpoed = 0, ledg1 = 0, ledg2 = 0,
        ledg3 = 0, ierro = -1;
    auto* fn = extend ? blalign2 : blalign;
    fn(&ilayer, &nopt, &iopt, &dopt, &ndimn, &nnode, &nconi, &c.nconr, &nnmet, &c.mpoin, &c.melem,
       &c.mface, &c.mboun, &m.npoin, &m.nelem, &m.nface, &c.d.nboun, m.coord.data(), m.im(), m.ev(),
       m.bf(), m.lfasu.data(), m.fs(), c.d.bconi.data(), c.bconr.data(), &zero, &zero, &zero, &zero,
       &nsurf, &zero, &zero, &zero, &zero, bsurf.data(), c.d.lpoib.data(), base.data(),
       fbase.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
       field.data(), metfd.data(), c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(),
       c.colpoi.data(), c.coltet.data(), &sizlay, dispw.data(), grapw.data(), c.met.data(), &mldat,
       &mplay, &mlnor, &mfaco, &nplay, &nlnor, &nfaco, bldat.data(), blnor.data(), blcob.data(),
       &bfaco, blnxt.data(), blprv.data(), blsiz.data(), &nfabo, &bfabo, &nblref, blref.data(),
       &medge, &inpoed, ledge.data(), &ledg1, &ledg2, &ledg3, &ierro);
  }

  double volume6(int e) {
    const double* p[4];
    for (int s = 0; s < 4; ++s) p[s] = k().xyz(k().tet(s + 1, e));
    double u[3], v[3], w[3];
    for (int x = 0; x < 3; ++x)
      u[x] = p[1][x] - p[0][x], v[x] = p[2][x] - p[0][x], w[x] = p[3][x] - p[0][x];
    return w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
           w[2] * (u[0] * v[1] - u[1] * v[0]);
  }
  bool joined(int a, int b) {
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      int n = 0;
      for (int i = 1; i <= 4; ++i) n += k().tet(i, e) == a || k().tet(i, e) == b;
      if (n == 2) return true;
    }
    return false;
  }

  // "" or the first fault of the mesh and the columns; `points` counts the column points.
  std::string faults(int& points) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4;
    double volume = 0;
    for (int e = 1; e <= m.nelem; ++e) {
      if (m.tet(1, e) <= 0) continue;
      const double v = volume6(e);
      if (!(v > 0)) return "tetrahedron " + std::to_string(e) + " not positive";
      volume += v / 6;
      int jerro = 0;
      capture_stdout([&] {
        chkvoi("T", &ndimn, &nnode, &m.npoin, &m.nelem, &m.nface, m.coord.data(), m.im(), m.ev(),
               m.bf(), m.fs(), m.lfasu.data(), &e, &jerro, 1);
      });
      if (jerro != 0) return "chkvoi fails on " + std::to_string(e);
    }
    if (std::abs(volume - 1) > 1e-12) return "volume " + std::to_string(volume);
    points = 0;
    for (int iv = 1; iv <= nplay; ++iv) {
      int below = bldat[mldat * (iv - 1)], q = bldat[mldat * (iv - 1) + 3];
      for (int n = 0; q != 0 && n <= m.npoin; ++n, ++points) {
        if (blprv[q - 1] != below) return "blprv of " + std::to_string(q);
        if (!joined(below, q)) return "no edge below " + std::to_string(q);
        below = q;
        q = blnxt[q - 1];
      }
    }
    // Every linked point is reached from a record.
    int linked = 0;
    for (int p = 1; p <= m.npoin; ++p) linked += blprv[p - 1] > 0;
    if (linked != points) return "stray links";
    return "";
  }
};

// Standard input holding a line that no driver may take.
struct FedStdin {
  int saved = dup(0), fds[2];
  FedStdin() {
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], "x\n", 2), 2);
    close(fds[1]);
    dup2(fds[0], 0);
  }
  std::string rest() {
    char buf[8] = {};
    const ssize_t n = read(0, buf, sizeof buf);
    return n > 0 ? std::string(buf, n) : "";
  }
  ~FedStdin() {
    dup2(saved, 0);
    close(saved);
    close(fds[0]);
  }
};

TEST(AlignedColumns, DriversOnTheCubeKeepTheMeshAndTheColumnsSound) {
  Layer l;
  ASSERT_GT(l.nplay, 10);
  const std::string cwd = std::filesystem::current_path();
  const std::string dir = temp_dir();
  std::filesystem::current_path(dir);
  FedStdin in;
  std::string out = capture_stdout([&] { l.drive(false); });
  int first = 0, after = 0;
  EXPECT_EQ(l.faults(first), "") << out;
  size_t passes = 0;
  for (size_t at = out.find(" CURRENT "); at != std::string::npos;
       at = out.find(" CURRENT ", at + 1))
    ++passes;
  EXPECT_EQ(passes, 3u);
  EXPECT_GT(first, l.nplay / 2) << "most normals get their first point";

  out = capture_stdout([&] { l.drive(true); });
  EXPECT_EQ(l.faults(after), "") << out;
  EXPECT_GE(after, first);
  passes = 0;
  for (size_t at = out.find(" CURRENT "); at != std::string::npos;
       at = out.find(" CURRENT ", at + 1))
    ++passes;
  EXPECT_EQ(passes, 6u);
  // Taller targets: the columns grow from their tops.
  std::fill(l.blsiz.begin(), l.blsiz.end(), 0.4);
  out = capture_stdout([&] { l.drive(true); });
  int taller = 0;
  EXPECT_EQ(l.faults(taller), "") << out;
  EXPECT_GT(taller, after);
  EXPECT_EQ(out.find("blinfo"), std::string::npos) << "no report of fixed points";
  EXPECT_EQ(in.rest(), "x\n");
  EXPECT_FALSE(std::filesystem::exists("edgbl.meshb"));
  EXPECT_FALSE(std::filesystem::exists("distmov.meshb"));
  std::filesystem::current_path(cwd);
}

TEST(AlignedColumns, NoLayerPointPrintsZeroPasses) {
  Layer l(false);
  const std::vector<int> intmat = l.k().intmat;
  const std::string out = capture_stdout([&] { l.drive(false); });
  size_t zeros = 0;
  for (size_t at = out.find("0   INSERTED  "); at != std::string::npos;
       at = out.find("0   INSERTED  ", at + 1))
    ++zeros;
  EXPECT_EQ(zeros, 3u) << out;
  size_t overs = 0;
  for (size_t at = out.find(" over "); at != std::string::npos; at = out.find(" over ", at + 1))
    ++overs;
  EXPECT_EQ(overs, 3u) << out;
  EXPECT_EQ(l.k().intmat, intmat);
}

TEST(AlignedColumns, EdgeSelectionTakesTheTwoBestAlignedEdges) {
  Layer l;
  KernelMesh& m = l.k();
  for (int e = m.nelem; e >= 1; --e)
    for (int i = 1; i <= 4; ++i) l.base[m.tet(i, e) - 1] = e;
  const int ip = l.walls[l.walls.size() / 2], inor = l.walls.size() / 2 + 1;
  // A skew direction so that defects differ.
  const double n[3] = {0.3 / 1.1, 0.4 / 1.1, std::sqrt(1 - 0.25 / 1.21)};
  for (int i = 0; i < 3; ++i) l.blnor[3 * (inor - 1) + i] = n[i];
  l.blcob[inor - 1] = 0;
  std::vector<double> defects;
  for (int q = 1; q <= m.npoin; ++q) {
    if (q == ip || !l.joined(ip, q)) continue;
    double e[3], dot = 0;
    for (int i = 0; i < 3; ++i) e[i] = m.xyz(q)[i] - m.xyz(ip)[i];
    const double len = std::hypot(e[0], e[1], e[2]);
    for (int i = 0; i < 3; ++i) dot += e[i] * n[i] / len;
    defects.push_back(std::abs(1 - dot));
  }
  std::sort(defects.begin(), defects.end());
  ASSERT_GE(defects.size(), 2u);
  const int z = 0, four = 4, mpedg = 500, iv = inor;
  int npedg = 0, ismin = 0, iedmin = 0, iemin = 0, ismin0 = 0, iedmin0 = 0, iemin0 = 0;
  double nrmmin = 0, lmin = 0, nrmmin0 = 0, lmin0 = 0, r = 0;
  std::vector<int> pedge(500), pedfr(500), eledg(500);
  seledg(&z, &four, &z, &z, &z, &z, &z, &z, &z, &m.npoin, &m.nelem, &z, &z, m.coord.data(), m.im(),
         m.ev(), m.bf(), &z, &z, &z, &r, &z, l.base.data(), &z, l.c.pmark.data(), l.c.tmark.data(),
         l.c.fmark.data(), &l.c.mark, &r, &r, &r, &r, &z, &z, &r, &r, &r, &r, &z, &z, &z, &z, &z,
         &z, &z, l.bldat.data(), l.blnor.data(), l.blcob.data(), &z, &z, &z, &z, &z, &z, &z, &iv,
         &ip, &inor, &mpedg, &npedg, pedge.data(), pedfr.data(), eledg.data(), &ismin, &iedmin,
         &nrmmin, &lmin, &iemin, &ismin0, &iedmin0, &nrmmin0, &lmin0, &iemin0, &z, &z, &z, &z);
  EXPECT_EQ(npedg, static_cast<int>(defects.size()));
  EXPECT_NEAR(lmin, defects[0], 1e-14);
  EXPECT_NEAR(lmin0, defects[1], 1e-14);
  EXPECT_EQ(pedge[iedmin - 1], ismin);
  EXPECT_NEAR(nrmmin,
              std::hypot(m.xyz(ismin)[0] - m.xyz(ip)[0], m.xyz(ismin)[1] - m.xyz(ip)[1],
                         m.xyz(ismin)[2] - m.xyz(ip)[2]),
              1e-14);
  int n2 = 0;
  for (int i = 1; i <= 4; ++i) n2 += m.tet(i, iemin) == ip || m.tet(i, iemin) == ismin;
  EXPECT_EQ(n2, 2);
}

TEST(AlignedColumns, PointReport) {
  // Record 1: point 1 with normals 4 (column 2, 3) and 6 (none); point 5 hangs under a
  // column point whose normal is not in the record.
  const int nldat = 6, nplay = 1, npoin = 6;
  const std::vector<int> bldat = {1, 2, 4, 2, 6, 0};
  const std::vector<int> blprv = {-1, 1, 2, 0, 6, 1};
  const std::vector<int> blnxt = {0, 3, 0, 0, 0, 5};
  struct Case {
    int ip;
    const char* says;
  };
  const Case cases[] = {
      {4, " not in BL"},
      {1, "  blinfo : ip          1 nnor     2 active     1"},
      {3, "  blinfo: ip          3 --> from          1 normal     1 starting with          2"},
      {5, "starting with none"},
  };
  for (const Case& c : cases) {
    const std::string out = capture_stdout(
        [&] { blinfo(&nldat, &nplay, &npoin, bldat.data(), blprv.data(), blnxt.data(), &c.ip); });
    EXPECT_NE(out.find(c.says), std::string::npos) << c.ip << ": " << out;
  }
}

}  // namespace
}  // namespace dravik::test
