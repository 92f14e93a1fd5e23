#include "core/kernel/layers/layer_body/line_distance.h"

#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/search/adjacency.h"
#include "core/kernel/services/search/heaps.h"

namespace {

using dravik::detail::say;

constexpr double kLineFar = 1e12;  // a surface point no line measurement has reached

// Pushes p on the heap lhefa/rhefa of capacity mhefa. A point is pushed again on every
// improvement, so a full heap first drops the entries whose key no longer is their point's
// distance: each point then keeps at most one, and the one just improved left a stale one.
void line_front_push(int mhefa, int& nhefa, int p, const double* dispw, int* lhefa, double* rhefa) {
  if (nhefa >= mhefa) {
    int nlive = 0;
    for (int i = 0; i < nhefa; ++i)
      if (rhefa[i] == dispw[lhefa[i] - 1]) {
        lhefa[nlive] = lhefa[i];
        rhefa[nlive] = rhefa[i];
        ++nlive;
      }
    nhefa = 0;
    for (int i = 0; i < nlive; ++i) {
      const int q = lhefa[i];
      const double d = rhefa[i];
      adhefat(&mhefa, &nhefa, &q, &d, lhefa, rhefa);
    }
  }
  adhefat(&mhefa, &nhefa, &p, &dispw[p - 1], lhefa, rhefa);
}

// Measures background point ipbk from line edge iesta; true when it came closer.
bool line_improve(const int* ndimn, const int* npoin, const int* nedge, const double* coord,
                  const int* inpoed, int* mark, int* emark, const double* coobk, int ipbk,
                  int iesta, double* dispw, int* edgwp) {
  int ieclo = 0, ipclo = 0, ierro = 0;
  const int iprt = 0;
  double iebar[2] = {0, 0}, coon[3] = {0, 0, 0}, iedst = 0;
  distline0(ndimn, npoin, nedge, coord, inpoed, mark, emark, coobk + 3L * (ipbk - 1), &iesta,
            &ieclo, &ipclo, iebar, coon, &iedst, &iprt, &ierro);
  if (ierro != 0 || !(iedst < dispw[ipbk - 1])) return false;
  dispw[ipbk - 1] = iedst;
  edgwp[ipbk - 1] = ieclo;
  return true;
}

}  // namespace

extern "C" {

void distline0(const int* ndimn, const int* npoin, const int* /*nedge*/, const double* coord,
               const int* inpoed, int* mark, int* emark, const double* coop, const int* iedg0,
               int* ieclo, int* ipclo, double* iebar, double* coon, double* iedst, const int* iprt,
               int* ierro) {
  auto ed = dravik::table<4>(inpoed);
  *ierro = 0;
  *iedst = 1e25;
  ++*mark;
  *ieclo = 0;
  *ipclo = 0;
  int ie = *iedg0;
  while (ie > 0) {
    double dist = 0;
    int ans = 0, icase = 0;
    isinedge2loc(ndimn, npoin, coord, &ed(1, ie), coop, &dist, iebar, coon, &ans, &icase);
    if (*iprt == 1)
      (say(" checking edge ") << ed(1, ie) << ed(2, ie) << " dist " << dist << " icase " << icase)
          .write();
    if (*iedst > dist) {
      *ieclo = ie;
      *iedst = dist;
      *ipclo = iebar[0] > iebar[1] ? ed(1, ie) : ed(2, ie);
    }
    if (emark[ie - 1] == *mark) break;
    emark[ie - 1] = *mark;
    if (icase == 1) {
      *ipclo = ed(1, ie);
      ie = ed(3, ie);
    } else if (icase == 2) {
      *ipclo = ed(2, ie);
      ie = ed(4, ie);
    } else {
      break;
    }
  }
}

void impdistlin0(const int* ndimn, const int* nnode, const int* npobk, const int* nfabk,
                 const int* npbk1, const int* mesup, const double* coobk, const int* bfabk,
                 const int* /*fsubk*/, const int* npoin, const double* coord, const int* gerfa,
                 const int* nedge, const int* inpoed, const int* lwted, int* mark, int* pmark,
                 int* emark, double* dispw, int* edgwp, int* esup1, int* esup2, int* lhefa,
                 double* rhefa) {
  const int nb = *npobk, nn = *nnode;
  auto fa = dravik::table(bfabk, nn);
  auto ed = dravik::table<4>(inpoed);
  for (int p = 0; p < nb; ++p) {
    dispw[p] = 0;
    rhefa[p] = 0;
    edgwp[p] = 0;
  }
  for (int f = 1; f <= *nfabk; ++f)
    if (fa(1, f) > 0)
      for (int k = 1; k <= 3; ++k) dispw[fa(k, f) - 1] = kLineFar;

  const int seedmark = ++*mark;
  for (int iedge = 1; iedge <= *nedge; ++iedge) {
    if (lwted[iedge - 1] != 1) continue;
    for (int k = 1; k <= 2; ++k) {
      const int ip = ed(k, iedge);
      if (pmark[ip - 1] == seedmark) continue;
      pmark[ip - 1] = seedmark;
      const int g = gerfa[ip - 1];
      if (g <= 0) continue;
      for (int j = 1; j <= 3; ++j)
        line_improve(ndimn, npoin, nedge, coord, inpoed, mark, emark, coobk, fa(j, g), iedge, dispw,
                     edgwp);
    }
  }

  int nhefa = 0;
  for (int p = 1; p <= nb; ++p)
    if (edgwp[p - 1] != 0) line_front_push(nb, nhefa, p, dispw, lhefa, rhefa);
  (say(" nhefa ") << nhefa << " npobk " << nb).write();
  if (nhefa == 0) {
    say("  ## WARNING: NO INTERNAL SURFACE POINTS ").write();
    say("  DISCARDING COMPUTING DISTANCE QUALITY  ").write();
    return;
  }

  const int three = 3;
  int nesup = 0;
  fielsup1(&three, nnode, nfabk, npobk, npbk1, mesup, bfabk, esup1, esup2, &nesup);

  // Every entry is processed; one whose key is above its point's distance was superseded by
  // a later push of the same point, which measures from the same edge, so it is skipped.
  const int first = 1;
  while (nhefa > 0) {
    const int ipore = lhefa[0];
    const double key = rhefa[0];
    rehefat(npobk, &nhefa, &first, lhefa, rhefa);
    if (key != dispw[ipore - 1]) continue;
    const int iesta = edgwp[ipore - 1];
    for (int s = esup2[ipore - 1] + 1; s <= esup2[ipore]; ++s) {
      const int f = esup1[s - 1];
      if (fa(1, f) <= 0) continue;
      for (int j = 1; j <= 3; ++j) {
        const int ipbk = fa(j, f);
        if (!(dispw[ipbk - 1] > dispw[ipore - 1])) continue;
        if (line_improve(ndimn, npoin, nedge, coord, inpoed, mark, emark, coobk, ipbk, iesta, dispw,
                         edgwp))
          line_front_push(nb, nhefa, ipbk, dispw, lhefa, rhefa);
      }
    }
  }
}

void gradrcvysurf(const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
                  const int* bface, const double* coord, const double* unkno, double* grads,
                  double* d0dep) {
  auto fa = dravik::table(bface, *nnode);
  auto xyz = dravik::table<3>(coord);
  for (int p = 0; p < *npoin; ++p) {
    d0dep[p] = 0;
    for (int i = 0; i < 3; ++i) grads[3L * p + i] = 0;
  }
  for (int f = 1; f <= *nface; ++f) {
    if (fa(1, f) <= 0) continue;
    double norfa[3], coog[3], air = 0, frame[9];
    gnorfa2(npoin, coord, &fa(1, f), norfa, coog, &air);
    frenet3(norfa, frame);
    const double* t1 = frame + 3;
    const double* t2 = frame + 6;
    double r[3], s[3], u[3];
    for (int k = 0; k < 3; ++k) {
      const int p = fa(k + 1, f);
      r[k] = s[k] = 0;
      for (int i = 1; i <= 3; ++i) {
        r[k] += xyz(i, p) * t1[i - 1];
        s[k] += xyz(i, p) * t2[i - 1];
      }
      u[k] = unkno[p - 1];
    }
    const double x = (s[1] - s[2]) * u[0] + (s[2] - s[0]) * u[1] + (s[0] - s[1]) * u[2];
    const double l = (r[2] - r[1]) * u[0] + (r[0] - r[2]) * u[1] + (r[1] - r[0]) * u[2];
    for (int k = 1; k <= 3; ++k) {
      const int p = fa(k, f);
      d0dep[p - 1] += 0.5 * air;
      for (int i = 0; i < 3; ++i) grads[3L * (p - 1) + i] += 0.5 * (x * t1[i] + l * t2[i]);
    }
  }
  for (int p = 0; p < *npoin; ++p)
    if (d0dep[p] > 0)
      for (int i = 0; i < 3; ++i) grads[3L * p + i] /= d0dep[p];
}

void impdist_complin(const int* ndimn, const int* nnode, const int* npobk, const int* nfabk,
                     const double* coobk, const int* bfabk, const int* fsubk, const int* /*lfabk*/,
                     const int* npoin, const double* coord, const int* gerfa, const int* nedge,
                     const int* inpoed, int* lwted, int* mark, int* pmark, int* emark,
                     double* dispw, double* grapw, int* edgwp) {
  using dravik::detail::sized_or_exit;
  dravik::run_entry([&] {
    std::vector<int> lhefa, esup1, esup2;
    std::vector<double> rhefa, d0dep;
    const std::size_t nb = static_cast<std::size_t>(*npobk);
    sized_or_exit(lhefa, nb + 1, "impdist_complin lhefa");
    sized_or_exit(rhefa, nb + 1, "impdist_complin rhefa");
    sized_or_exit(esup2, nb + 2, "impdist_complin esup2");
    sized_or_exit(d0dep, nb + 1, "impdist_complin d0dep");
    const int three = 3, npbk1 = *npobk + 1;
    int nesup = 0;
    fcntsup1(&three, nnode, nfabk, npobk, &npbk1, bfabk, esup2.data(), &nesup);
    sized_or_exit(esup1, static_cast<std::size_t>(nesup) + 1, "impdist_complin esup1");
    const int mesup = static_cast<int>(esup1.size());
    for (int e = 0; e < *nedge; ++e) lwted[e] = 1;
    impdistlin0(ndimn, nnode, npobk, nfabk, &npbk1, &mesup, coobk, bfabk, fsubk, npoin, coord,
                gerfa, nedge, inpoed, lwted, mark, pmark, emark, dispw, edgwp, esup1.data(),
                esup2.data(), lhefa.data(), rhefa.data());
    gradrcvysurf(ndimn, nnode, npobk, nfabk, bfabk, coobk, dispw, grapw, d0dep.data());
    for (int p = 0; p < *npobk; ++p) {
      double* g = grapw + 3L * p;
      const double gg = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
      if (gg > 0)
        for (int i = 0; i < 3; ++i) g[i] /= gg;
    }
  });
}

void impdist_gerlin(const int* nnode, const int* npoin, const int* nface, const int* bface,
                    int* gerfa) {
  auto fa = dravik::table(bface, *nnode);
  for (int p = 0; p < *npoin; ++p) gerfa[p] = 0;
  for (int f = 1; f <= *nface; ++f)
    if (fa(1, f) > 0)
      for (int k = 1; k <= 3; ++k) gerfa[fa(k, f) - 1] = f;
}

void impdist_gerbklin(const int* nconi, const int* npoin, const int* nboun, const int* bconi,
                      int* gerfa) {
  auto bc = dravik::table(bconi, *nconi);
  for (int p = 0; p < *npoin; ++p) gerfa[p] = 0;
  for (int ib = 1; ib <= *nboun; ++ib) gerfa[bc(1, ib) - 1] = bc(6, ib);
}

}  // extern "C"
