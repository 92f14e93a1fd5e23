#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/length_inversion.h"
#include "core/kernel/volume/volume_operators/background_point.h"
#include "core/kernel/volume/volume_operators/point_creation.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

// Local edges (1,2) (2,3) (3,1) (1,4) (2,4) (3,4) and the two vertices opposite each: the two
// faces holding the edge are those opposite these.
constexpr int kEdge[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int kOpposite[6][2] = {{3, 4}, {1, 4}, {2, 4}, {2, 3}, {3, 1}, {1, 2}};

// Above this length an edge is measured through its midpoint in the background.
constexpr double kMeasuredLong = 1.41;
// Tolerance band of a placement, relative to its target.
constexpr double kBandLow = 0.9, kBandHigh = 1.1;
// Bisection steps of a placement; the last one only measures.
constexpr int kBisections = 21;

// Surface kind of a boundary vertex and its reference, rows 4 and 5 of bconi.
constexpr int kSurfacePoint = 2;

// The edge table names a record it cannot hold: nothing built on it can be trusted.
[[noreturn]] void invalid_table(int head, int ip, int mark, int pmark) {
  (say(" invalid iedge ") << head << " ip " << ip << " mark " << mark << pmark).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

}  // namespace

using dravik::detail::background_point;

extern "C" {

double getlonlenedg3back(const int* ndimn, const int* nnode, const double* coor1,
                         const double* met1, const int* iger1, const double* coor2,
                         const double* met2, const int* iger2, double* micoo, double* mimet,
                         int* miger, const int* npobk, const int* nfabk, const int* nelbk,
                         const double* coobk, const double* metbk, const int* bfabk,
                         const int* fsubk, const int* intbk, const int* esubk, int* marbk,
                         int* fmrbk, int* tmrbk, int* ierro) {
  *ierro = 0;
  const int rule = 1;
  const double len = getlenedg3(coor1, met1, coor2, met2, &rule);
  if (len <= kMeasuredLong) return len;
  double mid[3], bary[4];
  for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (coor1[k] + coor2[k]);
  int inear = 0, ierr = 1;
  int start = *iger1;
  q0search(ndimn, nnode, &dravik::detail::kNoPoint, mid, &start, npobk, nfabk, nelbk, coobk, bfabk,
           fsubk, intbk, esubk, fmrbk, tmrbk, marbk, &inear, bary, &ierr);
  if (ierr != 0 && *iger2 != *iger1) {
    start = *iger2;
    q0search(ndimn, nnode, &dravik::detail::kNoPoint, mid, &start, npobk, nfabk, nelbk, coobk,
             bfabk, fsubk, intbk, esubk, fmrbk, tmrbk, marbk, &inear, bary, &ierr);
  }
  if (ierr != 0 || inear < 1) {
    *ierro = 1;
    return len;
  }
  dravik::detail::normalise_bary(bary);
  for (int k = 0; k < 3; ++k) micoo[k] = mid[k];
  dravik::detail::background_metric(npobk, intbk, metbk, inear, bary, mimet);
  *miger = inear;
  return getlenedg3(coor1, met1, micoo, mimet, &rule) +
         getlenedg3(micoo, mimet, coor2, met2, &rule);
}

void adaplen2(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
              const double* coobk, const double* metbk, const double* ltar, const int* intbk,
              const int* esubk, int* marbk, int* tmrbk, const double* coor1, const double* met1,
              double* coor2, double* met2, int* igebk, int* ierro) {
  *ierro = 0;
  const double lo = kBandLow * *ltar, hi = kBandHigh * *ltar;
  double lm1 = 0, lm2 = 0;
  double len = getlenedg4(coor1, met1, coor2, met2, &lm1, &lm2);
  if (len >= lo && len <= hi) return;
  double end[3] = {coor2[0], coor2[1], coor2[2]}, xm[3], mm[6];
  auto place = [&] {
    return background_point(izor, ndimn, nnode, npobk, nelbk, coobk, metbk, intbk, esubk, marbk,
                            tmrbk, xm, igebk, mm);
  };
  auto accept = [&] {
    for (int k = 0; k < 3; ++k) coor2[k] = xm[k];
    for (int k = 0; k < 6; ++k) met2[k] = mm[k];
  };
  if (len < *ltar) {
    // Too short: step out to where the nearer end metric says the target lies.
    const double lmin = std::min(lm1, lm2);
    if (!(lmin > 0)) {
      *ierro = 1;
      return;
    }
    const double s = *ltar / lmin;
    for (int k = 0; k < 3; ++k) xm[k] = coor1[k] + s * (end[k] - coor1[k]);
    if (!place()) {
      *ierro = 1;
      return;
    }
    len = getlenedg4(coor1, met1, xm, mm, &lm1, &lm2);
    if (len < lo) {
      *ierro = 1;
      return;
    }
    accept();
    if (len <= hi) return;
    for (int k = 0; k < 3; ++k) end[k] = xm[k];
  }
  double tdo = 0, tup = 1, t = 0;
  kr_finddx1(&lm1, &lm2, ltar, &t);
  for (int it = 1; it <= kBisections; ++it) {
    for (int k = 0; k < 3; ++k) xm[k] = (1 - t) * coor1[k] + t * end[k];
    if (!place()) break;
    double a = 0, b = 0;
    len = getlenedg4(coor1, met1, xm, mm, &a, &b);
    if (it == kBisections) break;
    if (len < lo) {
      tdo = t;
      t = 0.5 * (tup + t);
    } else if (len > hi) {
      tup = t;
      t = 0.5 * (tdo + t);
    } else {
      accept();
      return;
    }
  }
  *ierro = 1;
}

void splitedgpo(int64_t* izor, const int* ndimn, const int* nnode, const int* mpoin, int* npoin,
                double* coord, double* met, int* lpoib, int* gerbk, int* pmark, const double* coor1,
                const double* met1, const double* coor2, const double* met2, const int* igebk,
                const double* coor3, const double* met3, const double* len, const int* ielem,
                const int* ie, const int* melon, int* nelon, int* lelon, double* velon,
                const int* npobk, const int* /*nfabk*/, const int* nelbk, const double* coobk,
                const double* metbk, const int* /*bfabk*/, const int* /*fsubk*/, const int* intbk,
                const int* esubk, int* marbk, int* /*fmrbk*/, int* tmrbk, int* ierro) {
  *ierro = 0;
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  auto rec = dravik::table<2>(lelon);
  enum Outcome { kPlaced, kFailed, kSkipped, kListFull };
  // One point from the midpoint toward distance `target` of end (xe, me).
  auto attempt = [&](const double* xe, const double* me, double target) {
    if (*npoin >= *mpoin) return kSkipped;
    if (*nelon >= *melon) return kListFull;
    const int n = *npoin + 1;
    for (int k = 0; k < 3; ++k) co(k + 1, n) = coor2[k];
    for (int k = 0; k < 6; ++k) mt(k + 1, n) = met2[k];
    int germ = *igebk, ierr = 0;
    adaplen2(izor, ndimn, nnode, npobk, nelbk, coobk, metbk, &target, intbk, esubk, marbk, tmrbk,
             xe, me, co.col(n), mt.col(n), &germ, &ierr);
    *ierro = ierr;
    DRAVIK_PASS_IERRO_AS(ierr, kFailed);
    lpoib[n - 1] = 0;
    pmark[n - 1] = 0;
    gerbk[n - 1] = germ;
    *npoin = n;
    const int r = ++*nelon;
    rec(1, r) = *ielem;
    rec(2, r) = *ie;
    velon[r - 1] = *len;
    return kPlaced;
  };
  const double l = *len;
  const Outcome p1 = attempt(coor1, met1, l < 2 ? 0.5 * l : 1.0);
  if (p1 == kListFull) {
    *ierro = 2;
    return;
  }
  if (p1 == kPlaced && l <= 3) return;
  const Outcome p2 = attempt(coor3, met3, 1.0);
  if (p2 == kListFull) {
    *ierro = 2;
    return;
  }
  if (p2 == kPlaced && l < 4) return;
  if (attempt(coor3, met3, 0.5 * l) == kListFull) *ierro = 2;
}

}  // extern "C"

namespace dravik::detail {

void split_long_edges(int64_t* izor, const int* iopt, const ReadOnly<VolumeMesh>& mesh,
                      const ReadOnly<Boundary>& bnd, const PointStore& pts, const Stamps& stamps,
                      const LongEdges& l, const ReadOnly<BackgroundMesh>& bkm, int* ierro) {
  *stamps.mark += 1;
  const int stamp = *stamps.mark, itfref = iopt[DRAVIK_IOPT_INTERFACE_REF - 1],
            verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  *ierro = 0;
  *l.nedge = 0;
  *l.nelon = 0;
  auto im = dravik::table<4>(mesh.intmat);
  auto es = dravik::table<4>(mesh.esuel);
  auto table = dravik::table<2>(l.inpoed);
  auto co = dravik::table<3>(pts.coord);
  auto mt = dravik::table<6>(pts.met);
  auto bc = dravik::table(bnd.bconi, mesh.nconi);
  // A vertex on the interface of a sub-domain of a process-parallel run.
  auto on_interface = [&](int v) {
    const int ib = pts.lpoib[v - 1];
    return ib > 0 && bc(4, ib) == kSurfacePoint && bc(5, ib) == itfref;
  };
  int ninterp = 0;
  for (int k = 0; k < *l.nefro; ++k) {
    const int iel = l.lefro[k];
    if (iel <= 0 || iel > *mesh.nelem || im(1, iel) <= 0) continue;
    for (int s = 0; s < 6; ++s) {
      if (es(kOpposite[s][0], iel) < 1 || es(kOpposite[s][1], iel) < 1) continue;
      int ip1 = im(kEdge[s][0], iel), ip2 = im(kEdge[s][1], iel);
      if (ip1 > ip2) std::swap(ip1, ip2);
      if (pts.lpoib[ip1 - 1] != 0 && pts.lpoib[ip2 - 1] != 0) {
        int fnd = 0, typ = 0;
        glofndhashefr(izor, &ip1, &ip2, &fnd, &typ);
        if (fnd != 0) continue;
      }
      if (on_interface(ip1) || on_interface(ip2)) continue;
      int head = 0;
      if (stamps.pmark[ip1 - 1] == stamp) {
        head = l.lhelp[ip1 - 1];
        if (head < 1) invalid_table(head, ip1, stamp, stamps.pmark[ip1 - 1]);
        // Each record links to an older one, so a chain that does not is no chain.
        bool seen = false;
        for (int r = head; r != 0 && !seen;) {
          if (r < 1 || r > *l.nedge) invalid_table(r, ip1, stamp, stamps.pmark[ip1 - 1]);
          seen = table(2, r) == ip2;
          const int next = table(1, r);
          if (next >= r) invalid_table(next, ip1, stamp, stamps.pmark[ip1 - 1]);
          r = next;
        }
        if (seen) continue;
      }
      if (*l.nedge >= l.medge) {
        (say("  ## ERROR: SHODGE3_EL: INCREASE MEDGE ") << l.medge).write();
        dravik::detail::note_short_of_room();
        *ierro = 1;
        return;
      }
      const int r = ++*l.nedge;
      table(1, r) = head;
      table(2, r) = ip2;
      l.lhelp[ip1 - 1] = r;
      stamps.pmark[ip1 - 1] = stamp;
      double mid[3], mmid[6];
      int germ = 0, ierr = 0;
      const double len = getlonlenedg3back(
          &mesh.ndimn, &mesh.nnode, co.col(ip1), mt.col(ip1), &bkm.gerbk[ip1 - 1], co.col(ip2),
          mt.col(ip2), &bkm.gerbk[ip2 - 1], mid, mmid, &germ, bkm.npobk, bkm.nfabk, bkm.nelbk,
          bkm.coobk, bkm.metbk, bkm.bfabk, bkm.fsubk, bkm.intbk, bkm.esubk, bkm.marbk, bkm.fmrbk,
          bkm.tmrbk, &ierr);
      if (ierr != 0) {
        // No midpoint to start from: the edge is left as it is.
        ++ninterp;
        continue;
      }
      if (len <= l.upsiz) continue;
      // A long edge whose points find no vertex slot: the next sweep, once the filter has
      // dropped candidates, may find one.
      if (*pts.npoin >= pts.mpoin && l.unsplit != nullptr) ++*l.unsplit;
      // The ends are copied: the points placed go to the same arrays.
      double x1[3], m1[6], x2[3], m2[6];
      std::copy(co.col(ip1), co.col(ip1) + 3, x1);
      std::copy(mt.col(ip1), mt.col(ip1) + 6, m1);
      std::copy(co.col(ip2), co.col(ip2) + 3, x2);
      std::copy(mt.col(ip2), mt.col(ip2) + 6, m2);
      const int local = s + 1;
      splitedgpo(izor, &mesh.ndimn, &mesh.nnode, &pts.mpoin, pts.npoin, pts.coord, pts.met,
                 pts.lpoib, bkm.gerbk, stamps.pmark, x1, m1, mid, mmid, &germ, x2, m2, &len, &iel,
                 &local, &l.medge, l.nelon, l.lelon, l.velon, bkm.npobk, bkm.nfabk, bkm.nelbk,
                 bkm.coobk, bkm.metbk, bkm.bfabk, bkm.fsubk, bkm.intbk, bkm.esubk, bkm.marbk,
                 bkm.fmrbk, bkm.tmrbk, &ierr);
      if (ierr == 2) {
        (say("  ## ERROR: LONDGE3_EL: INCREASE MEDGE ") << l.medge).write();
        dravik::detail::note_short_of_room();
        *ierro = 1;
        return;
      }
    }
  }
  if (verbose >= 1) {
    (say(" number of interpolation error  ") << ninterp).write();
    (say(" number of created       points ") << *l.nelon).write();
  }
}

}  // namespace dravik::detail

extern "C" {

void londge3_el(const int* /*nopt*/, const int* iopt, int64_t* izor, const int* ndimn,
                const int* nnode, const int* nconi, const int* mpoin, int* npoin,
                const int* /*nboun*/, const int* nelem, double* coord, int* lpoib, double* met,
                const int* bconi, const int* intmat, const int* esuel, int* mark, int* pmark,
                const int* nefro, const int* lefro, const double* upsiz, const int* medge,
                int* nedge, int* inpoed, int* nelon, int* lelon, double* velon, int* lhelp,
                const int* npobk, const int* nelbk, const int* nfabk, const double* coobk,
                const double* metbk, int* gerbk, const int* intbk, const int* esubk,
                const int* bfabk, const int* fsubk, int* marbk, int* tmrbk, int* fmrbk,
                int* ierro) {
  namespace dd = dravik::detail;
  dd::split_long_edges(
      izor, iopt,
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nelem = nelem,
       .intmat = intmat,
       .esuel = esuel},
      {.bconi = bconi},
      {.mpoin = *mpoin, .npoin = npoin, .coord = coord, .met = met, .lpoib = lpoib},
      {.pmark = pmark, .mark = mark},
      {.nefro = nefro,
       .lefro = lefro,
       .upsiz = *upsiz,
       .medge = *medge,
       .nedge = nedge,
       .inpoed = inpoed,
       .nelon = nelon,
       .lelon = lelon,
       .velon = velon,
       .lhelp = lhelp},
      {.npobk = npobk,
       .nelbk = nelbk,
       .nfabk = nfabk,
       .coobk = coobk,
       .metbk = metbk,
       .gerbk = gerbk,
       .intbk = intbk,
       .esubk = esubk,
       .bfabk = bfabk,
       .fsubk = fsubk,
       .marbk = marbk,
       .tmrbk = tmrbk,
       .fmrbk = fmrbk},
      ierro);
}

void cmpnewpoint(int* nelon, int* edlon, int* npoin, const int* npoi0, double* coord, double* met,
                 int* lpoib, int* lpoin, int* gerbk, int* colpoi, int* conpo, const int* mark,
                 int* pmark, const int* npoci, const int* /*npocr*/, const int* nocta, int* locta,
                 const double* /*rocta*/) {
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  auto rec = dravik::table<2>(edlon);
  const int base = *npoi0, last = *npoin;
  int kept = 0;
  for (int l = 1; l <= *nelon; ++l) {
    const int old = base + l;
    if (old > last || pmark[old - 1] != *mark) continue;
    const int n = base + ++kept;
    lpoin[old - 1] = n;
    lpoib[n - 1] = 0;
    colpoi[n - 1] = 0;
    conpo[n - 1] = 1;
    pmark[n - 1] = *mark;
    if (n != old) {
      for (int k = 1; k <= 3; ++k) co(k, n) = co(k, old);
      for (int k = 1; k <= 6; ++k) mt(k, n) = mt(k, old);
      gerbk[n - 1] = gerbk[old - 1];
    }
    rec(1, kept) = rec(1, l);
    rec(2, kept) = rec(2, l);
  }
  setnewpoiidfilter(npoci, nocta, npoi0, npoin, locta, lpoin);
  *nelon = kept;
  *npoin = base + kept;
  for (int ip = base + 1; ip <= last; ++ip) lpoin[ip - 1] = ip;
}

void edgegermins0(const int* /*nnode*/, const int* npoi0, const int* /*npoin*/,
                  const int* /*nelem*/, const int* nelon, int* base, int* lgerm, const int* intmat,
                  int* edlon) {
  auto im = dravik::table<4>(intmat);
  auto rec = dravik::table<2>(edlon);
  for (int i = 1; i <= *nelon; ++i) {
    const int ie = rec(1, i), s = rec(2, i) - 1;
    const int ip1 = im(kEdge[s][0], ie), ip2 = im(kEdge[s][1], ie);
    rec(1, i) = ip1;
    rec(2, i) = ip2;
    lgerm[*npoi0 + i - 1] = ip1;
    base[ip1 - 1] = base[ip2 - 1] = ie;
  }
}

}  // extern "C"
