// square.mesh set up as the surface stage of a run (its four corners corners of the geometry)
// with a node on every edge: the curved surface the curved operators, pass and driver receive,
// their calls with the stage's arrays, and the invariants of a curved mesh by brute force.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_operators/curved_operators.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/mesh/hash_ridges.h"
#include "surface_stage.h"

namespace dravik::test {

constexpr int kLnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};

struct P2Stage {
  SurfaceStage s;
  std::vector<int> bfaho, mrger = std::vector<int>(1100, 0);
  int nnodh = 3, nvert = 0;
  explicit P2Stage(double h) : s(mesh_file("square.mesh"), 3000, h) {
    auto& k = s.m();
    nvert = k.npoin;
    // The square's corners (two lines meet there) are corners of the geometry.
    for (int ip = 1; ip <= nvert; ++ip) {
      const double* x = k.xyz(ip);
      if ((x[0] != 0 && x[0] != 1) || (x[1] != 0 && x[1] != 1)) continue;
      const int ib = s.c.d.lpoib[ip - 1];
      s.c.d.bconi[6 * (ib - 1) + 3] = 0;
      s.bboni[6 * (s.lpobb[ip - 1] - 1) + 3] = 0;
      for (int d = 2; d < 5; ++d) s.bbonr[5 * (s.lpobb[ip - 1] - 1) + d] = 0;
    }
    bfaho.assign(3 * static_cast<std::size_t>(s.c.mface), 0);
    std::vector<int> iwrk(10000);
    const int ndimn = 3, nnode = 4, nconi = 6, mwrk = 10000;
    int ierro = -1;
    c2d_inihonodes(&ndimn, &nnode, &nnodh, &s.c.mpoin, &s.c.mboun, &k.npoin, &s.c.d.nboun, &k.nface,
                   &nconi, &s.c.nconr, k.coord.data(), s.c.met.data(), k.bface.data(), bfaho.data(),
                   k.fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(),
                   k.fmark.data(), &s.c.mark, &mwrk, iwrk.data(), &ierro);
    EXPECT_EQ(ierro, 0);
    s.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] = 1;  // line adaptation
    for (int f = 1; f <= k.nface; ++f) s.c.qface[f - 1] = quality(f);
  }
  int kind(int p) { return s.c.d.bconi[6 * (s.c.d.lpoib[p - 1] - 1) + 3]; }
  double quality(int f) {
    auto& k = s.m();
    const int ndimn = 3, nnode = 4, one = 1, zero = 0, two = 2;
    return p2_triqualaniso(&ndimn, &nnode, &nnodh, &k.npoin, &k.nface, k.bface.data(), bfaho.data(),
                           k.coord.data(), s.c.met.data(), &f, &one, &zero, &zero, &zero, &two);
  }
  // Every edge once (face, local edge) with its metric length, longest first.
  std::vector<std::pair<double, std::pair<int, int>>> edges() {
    auto& k = s.m();
    std::vector<std::pair<double, std::pair<int, int>>> r;
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      for (int e = 1; e <= 3; ++e) {
        const int nb = k.link(e, f);
        if (nb > 0 && nb < f) continue;
        r.push_back({s.length(k.face(kLnoed[e - 1][0], f), k.face(kLnoed[e - 1][1], f)), {f, e}});
      }
    }
    std::sort(r.begin(), r.end(), [](auto& a, auto& b) { return a.first > b.first; });
    return r;
  }
  void list(std::vector<int>& out, int& n, bool longest, double bound) {
    auto all = edges();
    if (!longest) std::reverse(all.begin(), all.end());
    n = 0;
    out.assign(2 * all.size() + 2, 0);
    for (auto& [len, fe] : all)
      if (longest ? len >= bound : len <= bound) {
        out[2 * n] = fe.first;
        out[2 * n + 1] = fe.second;
        ++n;
      }
  }
  void run(bool split, double qtol = -1, int iprt = 0) {
    auto& k = s.m();
    auto& c = s.c;
    const int ndimn = 3, nnode = 4, nconi = 6, iblmet = 0, iback = 1;
    const double dosiz = 0.7, upsiz = 1.4, qfmax = 1e30, solqua = -1, sqmax = -1;
    double dummy = 0;
    if (split)
      inssrfedgep2(
          c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nnodh, &nconi, &c.nconr,
          &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
          k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), bfaho.data(),
          k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), fbase.data(),
          c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
          c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
          c.aface.data(), c.qface.data(), &c.nsurf, s.fxsurf.data(), c.blref.data(), &s.nline,
          s.taglin.data(), &s.ndomn, s.tagvol.data(), &s.icrit, &dosiz, &upsiz, &s.htar2, &qtol,
          &qfmax, &s.gqmax, &solqua, &sqmax, &s.nelon, s.edlon.data(), s.velon.data(), &s.nesho,
          s.edsho.data(), s.vesho.data(), &iblmet, c.colpoi.data(), c.coltet.data(), &iback,
          &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, &s.np2ed, s.coorb.data(), s.bfacb.data(),
          s.lfasb.data(), s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(),
          s.hp2ed.data(), s.lp2ed.data(), s.lpobb.data(), s.bboni.data(), s.bbonr.data(), &s.markb,
          s.pmarb.data(), s.fmarb.data(), s.emarb.data(), s.fbasb.data(), &s.nnoeh, s.inpohb.data(),
          s.bhacb.data(), &s.nins, &s.nop, &s.nrej, &s.merror, s.inser.data(), &s.nffro,
          s.lffro.data(), &s.nfwrk, s.lfwrk.data(), &s.npobk, &s.nbobk, &s.nelbk, &s.nfabk,
          s.coobk.data(), s.lpbbk.data(), s.bcibk.data(), s.bcrbk.data(), s.metbk.data(),
          s.gerbk.data(), s.intbk.data(), s.esubk.data(), s.bfabk.data(), s.fsubk.data(),
          s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(), s.fmrbk.data(), s.memspa.data(),
          &iprt, &s.imem);
    else
      remsrfedgep2(
          c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nnodh, &nconi, &c.nconr,
          &c.mpoin, &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
          k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), bfaho.data(),
          k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), fbase.data(),
          c.d.lpoib.data(), s.base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
          c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
          c.aface.data(), c.qface.data(), &c.nsurf, s.fxsurf.data(), c.blref.data(), &s.nline,
          s.taglin.data(), &s.ndomn, s.tagvol.data(), &s.icrit, &dosiz, &upsiz, &s.htar2, &qtol,
          &qfmax, &s.gqmax, &solqua, &sqmax, &s.nelon, s.edlon.data(), s.velon.data(), &s.nesho,
          s.edsho.data(), s.vesho.data(), &iblmet, c.colpoi.data(), c.coltet.data(), &iback,
          &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
          s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(), s.lpobb.data(),
          s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(),
          s.fbasb.data(), &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &s.nrem, &s.nop, &s.nrej,
          &s.merror, mrger.data(), &s.nffro, s.lffro.data(), &s.nfwrk, s.lfwrk.data(), &s.npobk,
          &s.nbobk, &s.nelbk, &s.nfabk, s.coobk.data(), s.lpbbk.data(), s.bcibk.data(),
          s.bcrbk.data(), s.metbk.data(), s.gerbk.data(), s.intbk.data(), s.esubk.data(),
          s.bfabk.data(), s.fsubk.data(), s.lfabk.data(), s.rfabk.data(), &s.marbk, s.tmrbk.data(),
          s.fmrbk.data(), s.memspa.data(), &iprt, &s.imem);
    (void)dummy;
  }
  std::vector<int> fbase = std::vector<int>(s.c.mpoin, 0);

  // The invariants of a curved mesh, by brute force over the live faces: valid Jacobians,
  // mutual links, the edge hash holding exactly the live edges (sides typed 1), area 1.
  std::string sound() {
    auto& k = s.m();
    std::string out;
    double area = 0;
    std::map<std::pair<int, int>, int> edges;
    const int ndimn = 3, nnode = 4, lag = 1;
    for (int f = 1; f <= k.nface; ++f) {
      if (k.face(1, f) <= 0) continue;
      area += std::abs(p2_triarea(&ndimn, &nnode, &nnodh, &k.npoin, &k.nface, k.coord.data(),
                                  k.bface.data(), bfaho.data(), &f));
      double vjacl[6];
      p2_jacob_coefs2d(&ndimn, &nnode, &nnodh, &k.npoin, &k.nface, k.coord.data(), k.bface.data(),
                       bfaho.data(), &f, &lag, vjacl);
      const double *a = k.xyz(k.face(1, f)), *b = k.xyz(k.face(2, f)), *c = k.xyz(k.face(3, f));
      const double d = std::abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
      for (double v : vjacl)
        if (!(v > 1e-12 * d)) out += "invalid face " + std::to_string(f) + "; ";
      for (int e = 1; e <= 3; ++e) {
        const int p = k.face(kLnoed[e - 1][0], f), q = k.face(kLnoed[e - 1][1], f);
        const int n = k.link(e, f);
        edges[{std::min(p, q), std::max(p, q)}] = n == 0 ? 1 : 0;
        if (n == 0) continue;
        int back = 0;
        for (int l = 1; l <= 3; ++l) back += k.link(l, n) == f;
        if (back != 1 || k.face(1, n) <= 0) out += "link " + std::to_string(f) + "; ";
      }
    }
    if (std::abs(area - 1) > 1e-12) out += "area " + std::to_string(area) + "; ";
    int count = 0;
    glosizhashefr(s.c.izor(), &count);
    if (count != static_cast<int>(edges.size())) out += "hash size; ";
    for (auto& [e, typ] : edges) {
      int a = e.first, b = e.second, fnd = 0, t = -1;
      glofndhashefr(s.c.izor(), &a, &b, &fnd, &t);
      if (!fnd || (t != 0) != (typ != 0)) out += "hash edge; ";
    }
    return out;
  }
};

}  // namespace dravik::test
