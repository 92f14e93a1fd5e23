// The cube of tests/data/cube.mesh in kernel form (neighbours, boundary records, ridge hash)
// with the brute-force queries and the calls of the edge operators' tests.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/volume/edge_operators/edge_operators.h"
#include "topology_fixture.h"

namespace dravik::test {

inline KernelMesh cube_file() {
  KernelMesh m;
  topo::read_mesh(data_path("cube.mesh").c_str(), m);
  return m;
}

struct Split {
  int ierro = -1, imem = -1, iopen = -1, iface = 0;
};

struct Rig {
  CavityMesh c{cube_file(), 50};
  int mesup = 2000, nesup = 0;
  std::vector<int> elsup = std::vector<int>(2000), ilsup = elsup;
  std::vector<double> vesup = std::vector<double>(2000), qesup = vesup, hesup = vesup;
  std::vector<int> bsurf = std::vector<int>(4 * 8, 7), gerbk = std::vector<int>(1000, 5);
  double htar2 = -1, tolqua = 0, gqmax = 0, solqua = 0, sqmax = 0;
  int icrit = 1, iblmet = 0;
  // Surface points carry the reference of their faces, as the split gives its new ones.
  Rig() {
    for (int f = 1; f <= k().nface; ++f)
      for (int s = 1; s <= 3; ++s) {
        const int p = k().face(s, f);
        if (kind(p) == 2) c.d.bconi[6 * (c.d.lpoib[p - 1] - 1) + 4] = k().lfasu[f - 1];
      }
  }
  // Collapse settings.
  int ideg = 0, ilay3 = 0, nefree = 0;
  double hloc2 = 0;
  std::vector<int> degfr = std::vector<int>(1000, 0);

  KernelMesh& k() { return c.m(); }
  // Live tetrahedra holding both a and b, by brute force.
  std::vector<int> shell(int a, int b) {
    std::vector<int> out;
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      int n = 0;
      for (int s = 1; s <= 4; ++s) n += k().tet(s, e) == a || k().tet(s, e) == b;
      if (n == 2) out.push_back(e);
    }
    return out;
  }
  bool on_boundary(int a, int b) {
    for (int f = 1; f <= k().nface; ++f) {
      int n = 0;
      for (int s = 1; s <= 3; ++s) n += k().face(s, f) == a || k().face(s, f) == b;
      if (k().face(1, f) > 0 && n == 2) return true;
    }
    return false;
  }
  // Edges of the live tetrahedra, smaller vertex first, filtered.
  template <class Keep>
  std::vector<std::array<int, 2>> edges(Keep keep) {
    std::set<std::array<int, 2>> all;
    for (int e = 1; e <= k().nelem; ++e)
      for (int i = 1; i <= 4; ++i)
        for (int j = i + 1; j <= 4; ++j) {
          int a = k().tet(i, e), b = k().tet(j, e);
          if (a > b) std::swap(a, b);
          all.insert({a, b});
        }
    std::vector<std::array<int, 2>> out;
    for (const auto& ed : all)
      if (keep(ed[0], ed[1])) out.push_back(ed);
    return out;
  }
  // The database faults of CavityMesh::check, less the edge hash, which these operators do not
  // reach (they take no record), plus chkvoi on every live tetrahedron.
  std::string faults() {
    std::string all, out;
    capture_stdout([&] { all = c.check(); });
    for (size_t p = 0; p < all.size();) {
      const size_t q = all.find('\n', p);
      const std::string line = all.substr(p, q - p);
      if (line.rfind("hash", 0) != 0 && line.rfind("chkmshfull", 0) != 0) out += line + "\n";
      p = q == std::string::npos ? all.size() : q + 1;
    }
    const int ndimn = 3, nnode = 4;
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      int jerro = 0;
      capture_stdout([&] {
        chkvoi("T", &ndimn, &nnode, &k().npoin, &k().nelem, &k().nface, k().coord.data(),
               k().intmat.data(), k().esuel.data(), k().bface.data(), k().fsufa.data(),
               k().lfasu.data(), &e, &jerro, 1);
      });
      if (jerro != 0) out += "chkvoi fails on " + std::to_string(e) + "\n";
    }
    return out;
  }
  int kind(int ip) { return c.d.lpoib[ip - 1] > 0 ? c.kind(ip) : -1; }
  void place_mid(int a, int b) {
    const int n = k().npoin + 1;
    for (int x = 0; x < 3; ++x) k().coord[3 * (n - 1) + x] = 0.5 * (k().xyz(a)[x] + k().xyz(b)[x]);
  }
  double min_volume() {
    double vmin = 1e30;
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      const double* p[4];
      for (int s = 0; s < 4; ++s) p[s] = k().xyz(k().tet(s + 1, e));
      double u[3], v[3], w[3];
      for (int x = 0; x < 3; ++x)
        u[x] = p[1][x] - p[0][x], v[x] = p[2][x] - p[0][x], w[x] = p[3][x] - p[0][x];
      vmin =
          std::min(vmin, w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
                             w[2] * (u[0] * v[1] - u[1] * v[0]));
    }
    return vmin;
  }

  Split emet(int a, int b, int ielem) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7;
    const double poi1 = 0.5;
    Split r;
    newptoemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem, &m.nface,
               m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
               m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(), c.bconr.data(),
               c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(), &a, &b, &ielem, &poi1,
               c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark,
               c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
               &icrit, &htar2, &tolqua, &gqmax, &solqua, &sqmax, &mesup, &nesup, elsup.data(),
               ilsup.data(), &r.iopen, &r.iface, &r.ierro, &r.imem);
    return r;
  }
  // Collapse members: 0 merptoemet, 1 merptodeg, 2 merptoemetbl, 3 merptovemet.
  int collapse(int member, int a, int b, int ielem = 0) {
    KernelMesh& m = k();
    if (ielem == 0) ielem = shell(a, b).at(0);
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7;
    int ierro = -1;
    switch (member) {
      case 0:
        merptoemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                   &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                   m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                   c.bconr.data(), c.d.lpoib.data(), c.lpoin.data(), &nsurf, bsurf.data(),
                   c.met.data(), &a, &b, &ielem, c.velem.data(), c.qelem.data(), c.helem.data(),
                   c.aface.data(), c.qface.data(), &icrit, &htar2, &tolqua, &gqmax, &solqua, &sqmax,
                   &iblmet, c.colpoi.data(), c.fmark.data(), c.tmark.data(), &c.mark, &mesup,
                   &nesup, elsup.data(), ilsup.data(), &ierro);
        break;
      case 1:
        merptodeg(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                  &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                  c.bconr.data(), c.d.lpoib.data(), c.lpoin.data(), &nsurf, bsurf.data(),
                  c.met.data(), &a, &b, &ielem, c.velem.data(), c.qelem.data(), c.helem.data(),
                  c.aface.data(), c.qface.data(), &icrit, &htar2, &tolqua, &gqmax, &solqua, &sqmax,
                  &ideg, degfr.data(), c.fmark.data(), c.tmark.data(), &c.mark, &mesup, &nesup,
                  elsup.data(), ilsup.data(), &ierro);
        break;
      case 2:
        merptoemetbl(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                     &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                     m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                     c.bconr.data(), c.d.lpoib.data(), c.lpoin.data(), &nsurf, bsurf.data(),
                     c.met.data(), &a, &b, &ielem, c.velem.data(), c.qelem.data(), c.helem.data(),
                     c.aface.data(), c.qface.data(), &icrit, &htar2, &tolqua, &gqmax, &solqua,
                     &sqmax, c.fmark.data(), c.tmark.data(), &c.mark, c.colpoi.data(),
                     c.coltet.data(), &ilay3, &mesup, &nesup, elsup.data(), ilsup.data(), &ierro);
        break;
      default:
        merptovemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                    &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                    m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                    c.bconr.data(), c.d.lpoib.data(), c.lpoin.data(), &nsurf, bsurf.data(),
                    c.met.data(), &a, &b, &ielem, &icrit, &hloc2, &tolqua, &gqmax, c.fmark.data(),
                    c.tmark.data(), &c.mark, c.velem.data(), c.qelem.data(), c.helem.data(),
                    &iblmet, c.colpoi.data(), c.coltet.data(), &mesup, &nesup, elsup.data(),
                    ilsup.data(), vesup.data(), qesup.data(), hesup.data(), &nefree, &ierro);
    }
    return ierro;
  }
  int collapse_cav(int a, int b) {
    KernelMesh& m = k();
    int ielem = shell(a, b).at(0);
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 0;
    int ierro = -1, imem = 0, nfsup = 0;
    merptovemetcav(c.izor(), &kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode,
                   &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem, &m.nface,
                   m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
                   m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(), c.bconr.data(),
                   c.d.lpoib.data(), c.lpoin.data(), &nsurf, c.blref.data(), c.met.data(), &a, &b,
                   &ielem, c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark, c.velem.data(),
                   c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(), &iblmet,
                   c.colpoi.data(), c.coltet.data(), &c.mfsup, &nfsup, c.fasup.data(), &mesup,
                   &nesup, elsup.data(), ilsup.data(), &nefree, &imem, &ierro);
    return ierro;
  }
  // Live tetrahedra, faces and points.
  std::array<int, 3> live() {
    std::array<int, 3> n = {0, 0, 0};
    for (int e = 1; e <= k().nelem; ++e) n[0] += k().tet(1, e) > 0;
    for (int f = 1; f <= k().nface; ++f) n[1] += k().face(1, f) > 0;
    for (int p = 1; p <= k().npoin; ++p) n[2] += c.lpoin[p - 1] == p;
    return n;
  }
  bool used(int p) {
    for (int e = 1; e <= k().nelem; ++e)
      if (k().tet(1, e) > 0)
        for (int s = 1; s <= 4; ++s)
          if (k().tet(s, e) == p) return true;
    return false;
  }
  int vertex_at(double x, double y, double z) {
    for (int ip = 1; ip <= k().npoin; ++ip) {
      const double* p = k().xyz(ip);
      if (std::abs(p[0] - x) + std::abs(p[1] - y) + std::abs(p[2] - z) < 1e-9) return ip;
    }
    return 0;
  }
  // Six times the volume of tetrahedron e with vertex `from` replaced by `to`.
  double moved_volume(int e, int from, int to) {
    const double* p[4];
    for (int s = 0; s < 4; ++s) {
      const int v = k().tet(s + 1, e);
      p[s] = k().xyz(v == from ? to : v);
    }
    double u[3], v[3], w[3];
    for (int x = 0; x < 3; ++x)
      u[x] = p[1][x] - p[0][x], v[x] = p[2][x] - p[0][x], w[x] = p[3][x] - p[0][x];
    return w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2]) +
           w[2] * (u[0] * v[1] - u[1] * v[0]);
  }
  // Whether merging `from` onto `to` leaves every surviving tetrahedron of from's ball positive.
  bool merge_valid(int from, int to) {
    for (int e = 1; e <= k().nelem; ++e) {
      if (k().tet(1, e) <= 0) continue;
      bool has_from = false, has_to = false;
      for (int s = 1; s <= 4; ++s) has_from |= k().tet(s, e) == from, has_to |= k().tet(s, e) == to;
      if (has_from && !has_to && moved_volume(e, from, to) <= 0) return false;
    }
    return true;
  }
  // Boundary faces holding vertex p.
  int degree(int p) {
    int n = 0;
    for (int f = 1; f <= k().nface; ++f)
      if (k().face(1, f) > 0)
        for (int s = 1; s <= 3; ++s) n += k().face(s, f) == p;
    return n;
  }

  Split deg(int a, int b, int ielem, double poi1) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7;
    Split r;
    newptodeg(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem, &m.nface,
              m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(), m.fsufa.data(),
              m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(), c.bconr.data(),
              c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(), &a, &b, &ielem, &poi1,
              c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark,
              c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
              &icrit, &htar2, &tolqua, &gqmax, &solqua, &sqmax, &ideg, degfr.data(), &mesup, &nesup,
              elsup.data(), ilsup.data(), &r.iopen, &r.iface, &r.ierro, &r.imem);
    return r;
  }
  // The layer split's per-point fields beside the metric.
  std::vector<double> metfd = c.met, dispw = std::vector<double>(c.met.size() / 6, 0.0),
                      grapw = std::vector<double>(c.met.size() / 2, 0.0), field = dispw;
  int idiag = 1;
  Split emetbl2(int a, int b, int ielem, const double* coorp, double poi1 = 0.5) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7;
    Split r;
    newptoemetbl2(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                  &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                  c.bconr.data(), c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(),
                  dispw.data(), grapw.data(), metfd.data(), field.data(), &a, &b, &ielem, &poi1,
                  coorp, c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(), &c.mark,
                  c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), &icrit, &htar2,
                  &tolqua, &gqmax, &solqua, &sqmax, &mesup, &nesup, elsup.data(), ilsup.data(),
                  &r.iopen, &r.iface, &r.ierro, &r.imem, &idiag);
    return r;
  }
  Split vemet(int a, int b, int ielem, bool second) {
    KernelMesh& m = k();
    const int ndimn = 3, nnode = 4, nconi = 6, nsurf = 7, zero = 0;
    const double poi1 = 0.5;
    Split r;
    if (!second) {
      newptovemet(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                  &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                  m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                  c.bconr.data(), c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(), &a, &b,
                  &ielem, &poi1, c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(),
                  &c.mark, c.velem.data(), c.qelem.data(), c.helem.data(), &icrit, &htar2, &tolqua,
                  &gqmax, &iblmet, c.colpoi.data(), c.coltet.data(), &mesup, &nesup, elsup.data(),
                  ilsup.data(), vesup.data(), qesup.data(), hesup.data(), &r.iopen, &r.iface,
                  &r.ierro, &r.imem);
    } else {
      int iback = 9;
      const double dz = 0;
      newptovemet2(&ndimn, &nnode, &c.melem, &c.mpoin, &c.mboun, &c.mface, &m.npoin, &m.nelem,
                   &m.nface, m.coord.data(), m.intmat.data(), m.esuel.data(), m.bface.data(),
                   m.fsufa.data(), m.lfasu.data(), &c.d.nboun, &nconi, &c.nconr, c.d.bconi.data(),
                   c.bconr.data(), c.d.lpoib.data(), &nsurf, bsurf.data(), c.met.data(), &a, &b,
                   &ielem, &poi1, c.lpoin.data(), c.pmark.data(), c.fmark.data(), c.tmark.data(),
                   &c.mark, c.velem.data(), c.qelem.data(), c.helem.data(), &icrit, &htar2, &tolqua,
                   &gqmax, &iblmet, c.colpoi.data(), c.coltet.data(), &mesup, &nesup, elsup.data(),
                   ilsup.data(), vesup.data(), qesup.data(), hesup.data(), &iback, &zero, &zero,
                   &dz, &dz, &zero, &zero, &zero, &zero, gerbk.data(), &r.iopen, &r.iface, &r.ierro,
                   &r.imem);
      EXPECT_EQ(iback, 0);
    }
    return r;
  }
};

}  // namespace dravik::test
