// cube.mesh set up for the front-driven insertion and removal as the multilevel generator
// hands them over: both cavity option records as the volume pass sets them, one domain, the
// boundary points constrained, germs, the element front and free lists, failure tables, and
// the cavity operator's local work memory. The candidates are appended as vertices; lists of
// them are built here in rounds from coarse to fine, each keeping its points farther than a
// radius from every vertex already in the mesh (brute force). Shared by the tests and the
// benchmark of the multilevel operators.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/generation/multilevel/front_operators.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/work_sizes.h"
#include "host_jump.h"
#include "tests/core/kernel/layers/layer_normals/signed_volume.h"
#include "topology_fixture.h"
#include "volume_pass_setup.h"

namespace dravik::test::front {

inline constexpr int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500;
// The failure tables hold 1016 entries; a guard zone behind them must stay untouched.
inline constexpr int kTable = 1016, kGuard = 64;

using wall::vol6;

// Runs fn as a host does and returns the code the engine jumped back with (0 when fn returned);
// what it printed goes to stderr, where a death test's pattern looks.
template <class F>
int code_echoing(F&& fn) {
  int code = -1;
  const std::string out = capture_stdout([&] { code = host_jump(fn); });
  std::fputs(out.c_str(), stderr);
  return code;
}

inline KernelMesh cube_file() {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  return m;
}

struct Counts {
  int nins = -1, nop = -1, nrej = -1;
};

struct Front {
  CavityMesh c;
  int npoi0;  // the vertices of cube.mesh
  std::vector<int> isopt = std::vector<int>(niopt), iiopt = std::vector<int>(niopt);
  std::vector<double> dsopt = std::vector<double>(niopt), diopt = std::vector<double>(niopt);
  std::vector<int> iopt = std::vector<int>(500, 0), lefro, lfree, conel, lgerm, tagvol{1};
  std::vector<int> table = std::vector<int>(kTable + kGuard, 0);
  std::vector<int> memspa = {0, 1 << 30, 0, 1 << 30, 0, 1 << 30, 0, 1 << 30};
  int nefro = 0, nfree = 0, ndomn = 1, icrit = 0, icomp = 0, imem = 0, iback = 0;
  // Metric distance a candidate keeps from the boundary.
  double htar2 = 0.5;
  double lambda;
  // Every list handed to the insertion came back as it was.
  bool list_kept = true;
  // The cavity lists and the operator's work memory.
  int mesup = 4000, mfsup = 4000, nesup = 0, nfsup = 0;
  std::vector<int> elsup = std::vector<int>(4000), ilsup = std::vector<int>(4000),
                   fasup = std::vector<int>(4000);
  int multsize = 64, mcsrf = 0, mcnew = 0, mchsh = 0, mhash = 0, wksiz = 0;
  std::vector<int> lcsrf, lcnew, lchsh, work;

  Front(int points, double lambda_) : c(cube_file(), points), lambda(lambda_) {
    npoi0 = c.m().npoin;
    set_volume_pass_mesh(c, lambda);
    lefro.assign(c.melem, 0);
    lfree.assign(c.melem, 0);
    conel.assign(c.melem, 0);
    lgerm.assign(c.mpoin, 0);
    dravik::test::set_volume_pass_options(niopt, isopt.data(), dsopt.data(), iiopt.data(),
                                          diopt.data());
    std::array<int, 16> sizes{};
    deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &multsize, sizes.data());
    lcsrf.assign(mcsrf, 0);
    lcnew.assign(mcnew, 0);
    lchsh.assign(mchsh, 0);
    work.assign(wksiz, 0);
    std::copy(sizes.begin(), sizes.end(), work.begin());
  }
  KernelMesh& m() { return c.m(); }

  // A candidate at x, its germ the nearest vertex of cube.mesh.
  int add_candidate(const double* x) {
    const int ip = c.add_point(x);
    lgerm[ip - 1] = nearest_vertex(m(), npoi0, x);
    m().base[ip - 1] = 0;
    return ip;
  }
  // Candidates on the lattice of spacing h inside the cube, each moved by up to `jitter` along
  // every axis; returns the first and last vertex numbers.
  std::array<int, 2> add_lattice(double h, double jitter, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-jitter, jitter);
    const int n = static_cast<int>(std::lround(1 / h));
    const int first = m().npoin + 1;
    for (int i = 1; i < n; ++i)
      for (int j = 1; j < n; ++j)
        for (int l = 1; l < n; ++l) {
          const double x[3] = {i * h + u(rng), j * h + u(rng), l * h + u(rng)};
          add_candidate(x);
        }
    return {first, m().npoin};
  }
  // The vertices of live tetrahedra.
  std::vector<int> mesh_vertices() {
    std::set<int> s;
    for (int e = 1; e <= m().nelem; ++e)
      if (m().tet(1, e) > 0)
        for (int j = 1; j <= 4; ++j) s.insert(m().tet(j, e));
    return {s.begin(), s.end()};
  }
  // The waiting candidates of [first, last] farther than r from every mesh vertex and from each
  // other, in order.
  std::vector<int> round_list(std::array<int, 2> range, double r) {
    std::vector<int> kept = mesh_vertices(), list;
    auto far = [&](int ip) {
      const double* x = m().xyz(ip);
      for (int q : kept) {
        const double* y = m().xyz(q);
        const double d2 = (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                          (x[2] - y[2]) * (x[2] - y[2]);
        if (d2 <= r * r) return false;
      }
      return true;
    };
    for (int ip = range[0]; ip <= range[1]; ++ip) {
      if (m().base[ip - 1] != 0 || !far(ip)) continue;
      list.push_back(ip);
      kept.push_back(ip);
    }
    return list;
  }

  Counts insert(const std::vector<int>& list, int reins = 0, int idiag = 0) {
    KernelMesh& k = m();
    Counts r;
    std::vector<int> lpfro = list;
    int nopt = 500, npoi0_ = npoi0, nel00 = 1, nsurf = 0, iblmet = 0, zero = 0, nprem = 0;
    int npfro = static_cast<int>(lpfro.size());
    double dzero = 0;
    lpfro.push_back(0);
    insvolpoin1(&nopt, iopt.data(), c.izor(), &niopt, iiopt.data(), diopt.data(), isopt.data(),
                dsopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface,
                &c.mboun, &npoi0_, &k.npoin, &nel00, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(),
                k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
                c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), k.base.data(), c.lpoin.data(),
                c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark, c.met.data(),
                c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
                &nsurf, c.blref.data(), &ndomn, tagvol.data(), &icrit, &htar2, &iblmet,
                c.colpoi.data(), c.coltet.data(), conel.data(), lgerm.data(), &nefro, lefro.data(),
                &npfro, lpfro.data(), &nprem, &zero, &nfree, lfree.data(), &iback, &zero, &zero,
                &zero, &dzero, &dzero, &zero, &zero, &zero, &zero, &zero, &zero, &dzero, &zero,
                &zero, &zero, &r.nins, &r.nop, &r.nrej, &mesup, &nesup, elsup.data(), ilsup.data(),
                &mfsup, &nfsup, fasup.data(), &mcsrf, &mcnew, lcsrf.data(), lcnew.data(), &mchsh,
                &mhash, lchsh.data(), work.data(), &wksiz, &reins, &zero, table.data(),
                memspa.data(), &icomp, &imem, &idiag);
    lpfro.pop_back();
    list_kept = list_kept && lpfro == list;
    return r;
  }

  Counts remove(std::vector<int>& lprem, int chklen) {
    KernelMesh& k = m();
    Counts r{0, 0, 0};
    int nsurf = 0, iblmet = 0, zero = 0, nrem = 0;
    int nprem = static_cast<int>(lprem.size());
    lprem.push_back(0);
    remvolpoinq0(&chklen, c.izor(), &niopt, iiopt.data(), diopt.data(), isopt.data(), dsopt.data(),
                 &ndimn, &nnode, &nconi, &nconr, &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin,
                 &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
                 k.bface.data(), k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(),
                 c.d.lpoib.data(), k.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
                 c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(),
                 c.helem.data(), c.aface.data(), c.qface.data(), &nsurf, c.blref.data(), &ndomn,
                 tagvol.data(), &icrit, &htar2, &nprem, lprem.data(), &iblmet, c.colpoi.data(),
                 c.coltet.data(), &nefro, lefro.data(), &nfree, lfree.data(), &nrem, &r.nop,
                 &r.nrej, &zero, table.data(), &zero, &mesup, &nesup, elsup.data(), ilsup.data(),
                 &mfsup, &nfsup, fasup.data(), &zero, &mcsrf, &mcnew, lcsrf.data(), lcnew.data(),
                 &mchsh, &mhash, lchsh.data(), work.data(), &wksiz, memspa.data(), &icomp, &imem);
    lprem.pop_back();
    r.nins = nrem;
    return r;
  }

  std::set<std::array<int, 4>> boundary() { return dravik::test::live_boundary(m()); }
  bool guard_clean() const {
    return std::all_of(table.begin() + kTable, table.end(), [](int v) { return v == 0; });
  }
};

// Positive live tetrahedra by their determinants, the neighbour checkers of every one, the
// fixture's database check, and the volume of the cube.
inline void expect_valid(Front& f) {
  KernelMesh& k = f.m();
  double vol = 0;
  int nonpos = 0;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    const double v6 =
        vol6(k.xyz(k.tet(1, e)), k.xyz(k.tet(2, e)), k.xyz(k.tet(3, e)), k.xyz(k.tet(4, e)));
    nonpos += v6 <= 0;
    vol += v6 / 6;
    int ierro = 0;
    chkvoi("test", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
           k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &e, &ierro, 4);
    ASSERT_EQ(ierro, 0) << e;
  }
  EXPECT_EQ(nonpos, 0);
  EXPECT_NEAR(vol, 1.0, 1e-12);
  EXPECT_EQ(f.c.check(), "");
}

}  // namespace dravik::test::front
