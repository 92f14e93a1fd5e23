#include "optim_calls.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "capture.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/surface_pass/surface_optimisation.h"
#include "core/kernel/surface/surface_pass/surface_swap_passes.h"
#include "core/kernel/volume/optim/volume_optimisation.h"
#include "core/kernel/volume/optim/volume_smoothing_pass.h"
#include "core/kernel/volume/swap/volume_swap_pass.h"
#include "kernel_rows.h"
#include "swap_mesh.h"
#include "topology_fixture.h"

namespace dravik::test {

namespace {
using dravik::test::ndimn, dravik::test::nnode, dravik::test::nconi, dravik::test::nconr;
}  // namespace

OptimMesh::OptimMesh(const std::string& file, double h, int points) : s(file, h, points) {
  setup();
}

OptimMesh::OptimMesh(KernelMesh mesh, double h, int points) : s(std::move(mesh), h, points) {
  setup();
}

void OptimMesh::setup() {
  rface.assign(3 * static_cast<size_t>(s.c.mface), 0.0);
  vedg1.assign(s.medge, 0.0);
  normals();
  // The background surface of the smoothing is the boundary of the background copy: each
  // boundary point gets a face of it that holds the point, of its surface for a surface point.
  KernelMesh& k = m();
  for (int f = 1; f <= k.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int ip = k.face(j, f);
      if (s.kind(ip) != 2 || s.con(5, ip) == k.lfasu[f - 1]) s.con(6, ip) = f;
    }
}

void OptimMesh::normals() {
  KernelMesh& k = m();
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0)
      gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], &rface[3 * (f - 1)]);
}

void OptimMesh::jitter_volume(double amount, unsigned seed) {
  jitter_interior(m(), amount, seed);
  s.measure();
}

void OptimMesh::jitter_surface(double amount, unsigned seed) {
  KernelMesh& k = m();
  std::vector<std::vector<int>> ball(k.npoin + 1);
  std::vector<double> hmin(k.npoin + 1, 1e300);
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int j = 1; j <= 4; ++j) {
      const int p = k.tet(j, ie);
      ball[p].push_back(ie);
      for (int l = 1; l <= 4; ++l) {
        if (l == j) continue;
        const double* a = k.xyz(p);
        const double* b = k.xyz(k.tet(l, ie));
        hmin[p] = std::min(hmin[p], std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
      }
    }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int p = 1; p <= k.npoin; ++p) {
    if (s.kind(p) != 2) continue;
    double* x = &k.coord[3 * (p - 1)];
    int axis = 0;  // the coordinate that names its face: 0 or 1
    while (axis < 3 && x[axis] != 0.0 && x[axis] != 1.0) ++axis;
    if (axis == 3) continue;
    const double old[3] = {x[0], x[1], x[2]};
    double d[3] = {u(rng), u(rng), u(rng)};
    d[axis] = 0;
    double scale = amount * hmin[p];
    for (int tries = 0; tries < 30; ++tries, scale *= 0.5) {
      for (int c = 0; c < 3; ++c) x[c] = old[c] + scale * d[c];
      bool ok = true;
      for (int ie : ball[p]) ok &= tet_volume6(k, ie) > 1e-3 * hmin[p] * hmin[p] * hmin[p];
      if (ok) break;
      for (int c = 0; c < 3; ++c) x[c] = old[c];
    }
  }
  s.measure();
  normals();
}

std::string OptimMesh::optimvol() {
  KernelMesh& k = m();
  CavityMesh& c = s.c;
  int nopt = 500;
  return capture_stdout([&] {
    kr_optimvol(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(),
                &s.ndomn, s.tagvol.data(), c.d.lpoib.data(), s.base.data(), c.pmark.data(),
                c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
                c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), rface.data(),
                &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
                s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
                s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
                s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &s.medge,
                s.inpoed.data(), s.ledge.data(), s.ledg1.data(), s.ledg2.data(), s.ledg3.data(),
                s.vedge.data(), vedg1.data(), c.lpoin.data(), stat_qua_n.data(), stat_qua.data(),
                stat_len_n.data(), stat_len.data());
  });
}

std::string OptimMesh::optimsrf() {
  KernelMesh& k = m();
  CavityMesh& c = s.c;
  int nopt = 500;
  return capture_stdout([&] {
    kr_optimsrf(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(),
                s.tagsrf.data(), &s.ndomn, s.tagvol.data(), c.d.lpoib.data(), s.base.data(),
                c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
                c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                rface.data(), &s.iblmet, c.colpoi.data(), c.coltet.data(), &s.npobk, &s.nbobk,
                &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(),
                s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(),
                s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(),
                s.fmrbk.data(), &s.medge, s.inpoed.data(), s.ledge.data(), s.ledg1.data(),
                s.ledg2.data(), s.ledg3.data(), s.vedge.data(), vedg1.data(), c.lpoin.data(),
                stat_qua_n.data(), stat_qua.data(), stat_len_n.data(), stat_len.data());
  });
}

std::string OptimMesh::swapsurf(std::vector<int>* memspa) {
  KernelMesh& k = m();
  CavityMesh& c = s.c;
  int nopt = 500, izero = 0, imem = 0;
  std::vector<int> own(8, 0), ledge(c.melem, 7);
  if (memspa == nullptr) {
    inimemspace(&c.d.nboun, &k.npoin, &k.nelem, &k.nface, own.data());
    memspa = &own;
  }
  std::vector<int> fxsurf(std::max(s.nsurf, 1), 0);
  double r[10] = {}, tolqua = 0.99, gqmax = 0;
  return capture_stdout([&] {
    kr_swapsurf(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
                k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &izero, &izero, &izero, &izero,
                &s.nsurf, &izero, &izero, &izero, &izero, s.bsurf.data(), s.tagsrf.data(),
                fxsurf.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(),
                c.tmark.data(), c.fmark.data(), &c.mark, r, c.met.data(), c.velem.data(),
                c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &r[0], &r[1], &r[2],
                &r[3], &r[4], &r[5], &r[6], &r[7], &tolqua, &gqmax, &s.iblmet, c.colpoi.data(),
                c.coltet.data(), &c.melem, s.inpoed.data(), ledge.data(), s.ledg1.data(),
                s.ledg2.data(), s.gerbk.data(), memspa->data(), &imem);
  });
}

namespace {

// kr_swapvol and kr_reinsopt take the same arguments.
using VolumeOperator = decltype(&kr_swapvol);

std::array<int, 6> run_operator(OptimMesh& o, VolumeOperator op, int medge, std::vector<int>& lefre,
                                std::vector<int>& ledg1, std::vector<int>& ledg2) {
  SurfacePassMesh& s = o.s;
  KernelMesh& k = o.m();
  CavityMesh& c = s.c;
  int nopt = 500, nefro = 0, nstat = 6;
  const int ifro = 0, mefro = 0;
  std::array<int, 6> gstat{-1, -1, -1, -1, -1, -1};
  capture_stdout([&] {
    op(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin,
       &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
       k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
       c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(), s.fxsurf.data(), &s.ndomn,
       s.tagvol.data(), c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(),
       c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(),
       c.helem.data(), c.aface.data(), c.qface.data(), c.colpoi.data(), c.coltet.data(), &medge,
       lefre.data(), s.ledge.data(), ledg1.data(), ledg2.data(), &ifro, &mefro, &nefro,
       s.ledg3.data(), &nstat, gstat.data());
  });
  return gstat;
}

}  // namespace

std::array<int, 6> OptimMesh::swapvol(int medge, std::vector<int>& lefre, std::vector<int>& ledg1,
                                      std::vector<int>& ledg2) {
  return run_operator(*this, kr_swapvol, medge, lefre, ledg1, ledg2);
}

std::array<int, 6> OptimMesh::reinsopt(int medge, std::vector<int>& lefre, std::vector<int>& ledg1,
                                       std::vector<int>& ledg2) {
  return run_operator(*this, kr_reinsopt, medge, lefre, ledg1, ledg2);
}

int OptimMesh::movvol(int medge, std::vector<int>& ledge, std::vector<double>& vedge) {
  KernelMesh& k = m();
  CavityMesh& c = s.c;
  int nopt = 500, nefro = 0, nstat = 6;
  const int ifro = 0, mefro = 0;
  std::vector<int> stat(6, -1);
  capture_stdout([&] {
    kr_movvol(c.izor(), &nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
              &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
              k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
              k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), &s.nsurf, s.bsurf.data(),
              s.fxsurf.data(), &s.ndomn, s.tagvol.data(), c.d.lpoib.data(), s.base.data(),
              c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(), c.velem.data(),
              c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &s.iblmet,
              c.colpoi.data(), c.coltet.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
              s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
              s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
              s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), &medge,
              s.inpoed.data(), ledge.data(), s.ledg1.data(), s.ledg2.data(), vedge.data(),
              vedg1.data(), c.lpoin.data(), &ifro, &mefro, &nefro, s.ledg3.data(), &nstat,
              stat.data());
  });
  return stat[0];
}

std::set<std::array<std::array<double, 3>, 3>> OptimMesh::boundary_triangles() {
  KernelMesh& k = m();
  std::set<std::array<std::array<double, 3>, 3>> out;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    std::array<std::array<double, 3>, 3> t;
    for (int j = 0; j < 3; ++j) {
      const double* x = k.xyz(k.face(j + 1, f));
      t[j] = {x[0], x[1], x[2]};
    }
    std::sort(t.begin(), t.end());
    out.insert(t);
  }
  return out;
}

double OptimMesh::smallest_volume() {
  KernelMesh& k = m();
  double v = 1e300;
  for (int ie = 1; ie <= k.nelem; ++ie)
    if (k.tet(1, ie) > 0) v = std::min(v, tet_volume6(k, ie));
  return v;
}

int OptimMesh::live_tets() {
  KernelMesh& k = m();
  int n = 0;
  for (int ie = 1; ie <= k.nelem; ++ie) n += k.tet(1, ie) > 0;
  return n;
}

}  // namespace dravik::test
