// cube.mesh set up for the layer drivers: one face as the wall, one inward normal (height
// 0.05) per wall point, the drivers' common argument list, and the checks of the mesh and the
// columns they must keep.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/layers/layer_forcing/aligned_insertion.h"
#include "core/kernel/services/local/checkers.h"
#include "topology_fixture.h"

namespace dravik::test {

inline KernelMesh cube_file() {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  return m;
}

struct Layer {
  CavityMesh c;
  std::vector<int> ledg2, base, fbase, bldat, blprv, blnxt, blcob, ledge, bsurf, blref, walls;
  std::vector<double> blnor, blsiz, metfd, dispw, grapw, field;
  int mldat = 9, nplay = 0, wall = 0;
  std::array<double, 3> inward{0, 0, 0};

  KernelMesh& k() { return c.m(); }

  // The reference of face 1 is the wall; every point on it gets one inward normal, which runs
  // along the side surfaces at the wall's border.
  explicit Layer(bool with_normals = true, KernelMesh mesh = cube_file())
      : c(std::move(mesh), 600) {
    KernelMesh& m = k();
    base.assign(c.mpoin, 0);
    ledg2.assign(c.mpoin, 0);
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

  void drive(bool extend) { run(extend ? blalign2 : blalign); }
  // Any routine of the drivers' argument list.
  void run(decltype(&blalign) fn) {
    KernelMesh& m = k();
    const int ilayer = 1, nopt = 0, iopt = 0, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, zero = 0,
              nsurf = 7, mplay = std::max(nplay, 1), mlnor = mplay, mfaco = 1, nblref = 8,
              medge = 1;
    const double dopt = 0, sizlay = 0.05;
    int nlnor = nplay, nfaco = 0, bfaco = 0, nfabo = 0, bfabo = 0, inpoed = 0, ledg1 = 0, ledg3 = 0,
        ierro = -1;
    fn(&ilayer, &nopt, &iopt, &dopt, &ndimn, &nnode, &nconi, &c.nconr, &nnmet, &c.mpoin, &c.melem,
       &c.mface, &c.mboun, &m.npoin, &m.nelem, &m.nface, &c.d.nboun, m.coord.data(), m.im(), m.ev(),
       m.bf(), m.lfasu.data(), m.fs(), c.d.bconi.data(), c.bconr.data(), &zero, &zero, &zero, &zero,
       &nsurf, &zero, &zero, &zero, &zero, bsurf.data(), c.d.lpoib.data(), base.data(),
       fbase.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
       field.data(), metfd.data(), c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(),
       c.colpoi.data(), c.coltet.data(), &sizlay, dispw.data(), grapw.data(), c.met.data(), &mldat,
       &mplay, &mlnor, &mfaco, &nplay, &nlnor, &nfaco, bldat.data(), blnor.data(), blcob.data(),
       &bfaco, blnxt.data(), blprv.data(), blsiz.data(), &nfabo, &bfabo, &nblref, blref.data(),
       &medge, &inpoed, ledge.data(), &ledg1, ledg2.data(), &ledg3, &ierro);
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

}  // namespace dravik::test
