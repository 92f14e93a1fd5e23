#include "core/kernel/volume/swap/cavity_swap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/cavity_scan.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/swap/sweep_detail.h"
#include "core/kernel/volume/volume_services/delaunay.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;
using namespace dravik::cavity;

// A face joined to the apex that is no better than the best so far.
constexpr int kWorseFace = 62;
constexpr int kMneg = 150000;
struct NegativeFacesSwp : dravik::WorkUse<int> {
  static constexpr char name[] = "SWAP CAVITY NEGATIVE FACES";
  // Every candidate of a swap leases the whole list: it stays with the thread.
  static constexpr std::size_t retain_bytes = 2 * sizeof(int) * kMneg;
};

// The tetrahedron a face forms with the apex, scored in the metric (criterion 1).
struct Formed {
  double volume, quality, height;
  int iroff;
  bool valid() const { return volume > 0.0 && iroff == 0; }
};

Formed form(int ndimn, int npoin, const double* coord, const double* met, const int* face,
            int apex) {
  const int tet[4] = {face[0], face[1], face[2], apex};
  const int four = 4, nnmet = 6, one = 1, icrit = 1;
  const double none = -1.0;
  Formed f{0.0, 0.0, 0.0, 0};
  qualtet(&ndimn, &four, &nnmet, &npoin, &one, &one, &one, tet, coord, met, &f.volume, &f.quality,
          &f.height, &f.iroff, &icrit, &none);
  return f;
}

// The swaps' judge: the tetrahedron a face forms with the apex must be valid and, unless it
// replaces a tetrahedron worse than both it and q00mx, better than the best candidate so far.
struct SwapJudge {
  int iprt, ndimn, npoin, apex;
  const double *coord, *met, *qelem;
  double q0bst, q00mx;

  int boundary(const int* face) const {
    const Formed t = form(ndimn, npoin, coord, met, face, apex);
    if (!t.valid()) return kInsHiddenBoundary;
    return t.quality > q0bst ? kWorseFace : 0;
  }

  int inner(int ie, int, const int* face, bool initial) const {
    const Formed t = form(ndimn, npoin, coord, met, face, apex);
    if (iprt == 1) {
      auto line =
          initial ? say("** addface0 ielem ") << ie << " testing face" : say(" testing face ");
      (line << face[0] << face[1] << face[2]).write();
      (say(" volum ") << t.volume << " iroff " << t.iroff).write();
    }
    if (!t.valid()) return kFaceNegative;
    if (t.quality < q0bst) return 0;
    const double q = qelem[ie - 1];
    return q > t.quality && q > q00mx ? 0 : kWorseFace;
  }
};

SwapJudge make_judge(const int* iprt, const int* ndimn, const int* npoin, const double* coord,
                     const double* met, const int* npoi1, const double* qelem, const double* q0bst,
                     const double* q00mx) {
  return SwapJudge{*iprt, *ndimn, *npoin, *npoi1, coord, met, qelem, *q0bst, *q00mx};
}

}  // namespace

namespace dravik::detail {

void swap_cavity(const CavityOptionBlock& o, const VolumeMesh& mesh, const Boundary& bnd,
                 const Metric& metric, const Measures& meas, const Stamps& st, int nsurf,
                 const int* fxsurf, double htar2, int ielem, const CavitySwapLists& w, int* ierro,
                 int* imem) {
  *ierro = 1;
  w.istat[1] = 0;
  *imem = 0;
  const int ie = ielem;
  if (ie <= 0 || ie > *mesh.nelem) return;
  const auto im = dravik::table(mesh.intmat, mesh.nnode);
  const auto ev = dravik::table(mesh.esuel, mesh.nnode);
  if (im(1, ie) <= 0) return;
  double qmaxdelbst = meas.qelem[ie - 1], qmaxnewbst = qmaxdelbst, q0bst = qmaxdelbst;
  const double q00mx = qmaxdelbst;
  int best_apex = 0, neopt = 0;
  int nfsup = 0;
  const double none = -1.0;
  auto no_height_target = [&] {
    if (htar2 > 0.0) inssethtar2(&o.niopt, o.iiopt, o.diopt, &none);
  };

  // Grows, checks and scores the cavity elsup(1:ninit) of apex p; keeps it when it is better.
  auto evaluate = [&](int p, int ninit) {
    *w.nesup = ninit;
    nfsup = 0;
    const int ibou1 = bnd.lpoib[p - 1];
    int code = 0;
    inccavvolswp(&o.niopt, o.iiopt, o.diopt, &mesh.ndimn, &mesh.nnode, mesh.npoin, &p, &ibou1,
                 mesh.coord, metric.met, &nsurf, fxsurf, mesh.nface, mesh.nelem, bnd.bface,
                 bnd.fsufa, bnd.lfasu, mesh.intmat, mesh.esuel, meas.qelem, st.mark, st.fmark,
                 st.tmark, meas.colpoi, meas.coltet, bnd.lfasu, &w.mfsup, &nfsup, w.fasup, &w.mesup,
                 w.nesup, w.elsup, &q0bst, &q00mx, &code);
    if (code != 0) return;
    kr_vredcavswp(&o.niopt, o.iiopt, o.diopt, &mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface,
                  mesh.nelem, mesh.coord, metric.met, bnd.lpoib, meas.colpoi, mesh.intmat,
                  mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu, meas.velem, meas.qelem, meas.helem,
                  st.mark, st.pmark, st.fmark, st.tmark, &p, &htar2, &w.mfsup, &nfsup, w.fasup,
                  &w.mesup, w.nesup, w.nesup, w.elsup, w.elsup, &code);
    if (code != 0) return;
    double q0max = 0.0, h0min = 0.0, q0del = 0.0;
    kr_cavqmax0swp(&o.niopt, o.iiopt, o.diopt, &mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem,
                   mesh.coord, metric.met, mesh.intmat, mesh.esuel, meas.qelem, st.mark, st.pmark,
                   st.tmark, &p, &w.mesup, w.nesup, w.elsup, &q0max, &h0min, &q0del, &code);
    if (code != 0) return;
    const bool same_deleted = std::fabs(qmaxdelbst - q0del) <= 0.001 * qmaxdelbst;
    bool take = false;
    if (same_deleted) {
      take = q0max < 0.95 * qmaxnewbst;
    } else if (q0del > qmaxnewbst) {
      take = true;
      qmaxdelbst = q0del;
    }
    if (!take || *w.nesup > w.meopt) return;
    qmaxnewbst = q0bst = q0max;
    best_apex = p;
    neopt = *w.nesup;
    std::copy(w.elsup, w.elsup + neopt, w.elopt);
  };

  // Face candidates: the pair with a neighbour of the same colour, no worse than ielem.
  for (int i = 1; i <= 4; ++i) {
    const int jn = ev(i, ie);
    if (jn <= 0 || meas.coltet[jn - 1] != meas.coltet[ie - 1]) continue;
    int back = 0;
    for (int j = 1; j <= 4 && back == 0; ++j)
      if (ev(j, jn) == ie) back = j;
    if (back == 0) {
      say("  ## ERROR: WRONG TOPOLOGY ").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    if (meas.qelem[jn - 1] > meas.qelem[ie - 1] || w.mesup < 2) continue;
    no_height_target();
    w.elsup[0] = ie;
    w.elsup[1] = jn;
    evaluate(im(back, jn), 2);
  }

  // Edge candidates: the ring of each edge, from each polygon vertex.
  constexpr int kRingCap = 124;
  int bsrng[2 * kRingCap], bfrng[5 * kRingCap];
  for (int e = 1; e <= 6; ++e) {
    const int* row = dravik::kernel::lnoed_oriented[e - 1];
    const int ipoi1 = im(row[0], ie), ipoi2 = im(row[1], ie);
    int ipoi3 = im(row[2], ie), ipoi4 = im(row[3], ie);
    const int merng = std::min(kRingCap, w.mesup), mside = kRingCap, mfrng = kRingCap;
    int nerng = 0, nside = 0, nfrng = 0, ienf1 = 0, ienf2 = 0, iopen = 0, rerr = 0;
    ring(&mesh.nnode, mesh.nelem, mesh.npoin, &ielem, &ipoi1, &ipoi2, &ipoi3, &ipoi4, mesh.intmat,
         mesh.esuel, &merng, &mside, &mfrng, &nerng, &nside, &nfrng, w.elsup, bsrng, bfrng, &ienf1,
         &ienf2, &iopen, &rerr);
    if (rerr != 0) continue;
    bool usable = true;
    for (int k = 0; k < nerng; ++k) {
      const int t = w.elsup[k];
      if (meas.coltet[t - 1] != meas.coltet[ie - 1] ||
          (t != ie && meas.qelem[t - 1] > meas.qelem[ie - 1]))
        usable = false;
    }
    if (!usable) continue;
    no_height_target();
    for (int k = 1; k <= nside; ++k) evaluate(bsrng[2 * (k - 1)], nerng);
  }

  if (best_apex == 0) return;
  *w.nesup = neopt;
  std::copy(w.elopt, w.elopt + neopt, w.elsup);
  nfsup = 0;
  const int ngefa = 0;
  int gefac[1] = {0};
  inssethtar2(&o.niopt, o.iiopt, o.diopt, &none);
  dravik::detail::insert_point(
      dravik::detail::cavity_mesh(o.izor, &o.niopt, o.iiopt, o.diopt, mesh, bnd, metric, meas, st,
                                  {.ipoi1 = best_apex,
                                   .ngefa = ngefa,
                                   .gefac = gefac,
                                   .nsurf = &nsurf,
                                   .blref = fxsurf,
                                   .colpoi = meas.colpoi,
                                   .colfac = bnd.lfasu}),
      {.mfsup = w.mfsup,
       .nfsup = &nfsup,
       .fasup = w.fasup,
       .mesup = w.mesup,
       .nesup = w.nesup,
       .elsup = w.elsup,
       .imem = imem,
       .nstat = w.nstat,
       .istat = w.istat,
       .rstat = w.rstat,
       .ierro = ierro});
  if (*ierro != 0) w.istat[1] = 0;
}

}  // namespace dravik::detail

extern "C" {

void addface0swp(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                 const double* coord, const double* met, const int* npoi1, const int* nbou1,
                 const int* ie, const int* intmat, const int* esuel, const double* qelem,
                 const int* mark, int* fmark, int* tmark, const int* icol, const int* ivoly,
                 const int* coltet, const int* mfsup, int* nfsup, int* fasup, const int* mneg,
                 int* nneg, int* negfac, const double* q0bst, const double* q00mx, int* ierro) {
  FaceScan s = face_scan(npoi1, nbou1, icol, ivoly, nnode, intmat, esuel, mark, tmark, fmark,
                         coltet, mneg, nneg, negfac, mfsup, nfsup, fasup);
  SwapJudge judge = make_judge(iprt, ndimn, npoin, coord, met, npoi1, qelem, q0bst, q00mx);
  *ierro = examine_faces(true, s, *ie, judge);
}

void addfaceswp(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                const double* coord, const double* met, const int* npoi1, const int* nbou1,
                const int* ie, const int* intmat, const int* esuel, const double* qelem,
                const int* mark, int* fmark, int* tmark, const int* icol, const int* ivoly,
                const int* coltet, const int* mfsup, int* nfsup, int* fasup, const int* mneg,
                int* nneg, int* negfac, const int* mesup, int* nesup, int* elsup,
                const double* q0bst, const double* q00mx, int* ierro) {
  FaceScan s = face_scan(npoi1, nbou1, icol, ivoly, nnode, intmat, esuel, mark, tmark, fmark,
                         coltet, mneg, nneg, negfac, mfsup, nfsup, fasup);
  SwapJudge judge = make_judge(iprt, ndimn, npoin, coord, met, npoi1, qelem, q0bst, q00mx);
  *ierro = add_tet(s, *ie, *mesup, nesup, elsup, judge);
}

void getnegfacswp(const int* iprt, const int* ndimn, const int* nnode, const int* npoin,
                  const double* coord, const double* met, const int* npoi1, const int* nbou1,
                  const int*, const int*, const int*, const int* intmat, const int* esuel,
                  const double* qelem, int* mark, int* fmark, int* tmark, const int* icol,
                  const int* ivoly, const int* coltet, const int* mfsup, int* nfsup, int* fasup,
                  const int* mesup, int* nesup, int* elsup, const int* mneg, int* nneg, int* negfac,
                  const double* q0bst, const double* q00mx, int* ierro) {
  *nneg = 0;
  if (*nesup > *mesup) {
    *ierro = kInsCavityTooLarge;
    return;
  }
  const int stamp = ++*mark;
  for (int k = 0; k < *nesup; ++k) tmark[elsup[k] - 1] = stamp;
  for (int k = 0; k < *nfsup; ++k) fmark[fasup[k] - 1] = stamp;
  *ierro = 0;
  FaceScan s = face_scan(npoi1, nbou1, icol, ivoly, nnode, intmat, esuel, mark, tmark, fmark,
                         coltet, mneg, nneg, negfac, mfsup, nfsup, fasup);
  SwapJudge judge = make_judge(iprt, ndimn, npoin, coord, met, npoi1, qelem, q0bst, q00mx);
  const int ninit = *nesup;
  for (int k = 0; k < ninit; ++k) {
    const int ie = elsup[k];
    if (s.intmat(1, ie) <= 0) continue;
    *ierro = examine_faces(true, s, ie, judge);
    DRAVIK_PASS_IERRO(*ierro);
    // The trace would wait for a key here: a library does not read its caller's input.
    if (*iprt == 1) (say(" nesup ") << *nesup << " nneg " << *nneg).write();
  }
}

void inccavvolswp(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                  const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
                  const double* coord, const double* met, const int*, const int*, const int* nface,
                  const int* nelem, const int* bface, const int*, const int*, const int* intmat,
                  const int* esuel, const double* qelem, int* mark, int* fmark, int* tmark,
                  const int*, const int* coltet, const int*, const int* mfsup, int* nfsup,
                  int* fasup, const int* mesup, int* nesup, int* elsup, const double* q0bst,
                  const double* q00mx, int* ierro) {
  *ierro = 0;
  const int icol = insgeticol(nopt, iopt, dopt);
  const int ngwstp = insgetngwstp(nopt, iopt, dopt);
  const int iblkel = insgetiblkel(nopt, iopt, dopt);
  const int ivoly = insgetivolonly(nopt, iopt, dopt);
  const int iprt = insgetdebug(nopt, iopt, dopt);
  // The negative faces: 1.2 MB of per-thread storage, never a worker's stack. A broken
  // database raises an exit while it is lent, hence the guard.
  dravik::run_entry([&] {
    dravik::WorkLease<NegativeFacesSwp> lease(2 * static_cast<std::size_t>(kMneg));
    int* negfac = lease.data();
    const int mneg = kMneg;
    int nneg = 0;
    getnegfacswp(&iprt, ndimn, nnode, npoin, coord, met, ipoi1, ibou1, nface, nelem, bface, intmat,
                 esuel, qelem, mark, fmark, tmark, &icol, &ivoly, coltet, mfsup, nfsup, fasup,
                 mesup, nesup, elsup, &mneg, &nneg, negfac, q0bst, q00mx, ierro);
    DRAVIK_PASS_IERRO(*ierro);
    if (nneg == 0) return;
    if (iblkel == 1 || ngwstp < 1) {
      *ierro = kInsGrowthForbidden;
      return;
    }
    FaceScan s = face_scan(ipoi1, ibou1, &icol, &ivoly, nnode, intmat, esuel, mark, tmark, fmark,
                           coltet, &mneg, &nneg, negfac, mfsup, nfsup, fasup);
    SwapJudge judge = make_judge(&iprt, ndimn, npoin, coord, met, ipoi1, qelem, q0bst, q00mx);
    *ierro = grow_levels(s, ngwstp, *mesup, nesup, elsup, judge);
  });
}

void kr_vredcavswp(const int* niopt, const int* iiopt, const double* diopt, const int*,
                   const int* nnode, const int*, const int*, const int*, const double*,
                   const double*, const int*, const int*, const int* intmat, const int* esuel,
                   const int*, const int*, const int*, const double*, const double*, const double*,
                   int* mark, int* pmark, int*, int* tmark, const int* ipnew, const double*,
                   const int*, const int*, const int*, const int*, const int*, const int* nesup,
                   const int* elsup, const int*, int* ierro) {
  *ierro = 0;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int stamp = ++*mark;
  for (int k = 0; k < *nesup; ++k) tmark[elsup[k] - 1] = stamp;
  if (insgetnorempts(niopt, iiopt, diopt) == 0) return;
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k];
    for (int f = 1; f <= 4; ++f) {
      const int n = ev(f, ie);
      if (n > 0 && tmark[n - 1] == stamp) continue;
      for (int v : lnofa[f - 1]) pmark[im(v, ie) - 1] = stamp;
    }
  }
  pmark[*ipnew - 1] = stamp;
  for (int k = 0; k < *nesup; ++k)
    for (int j = 1; j <= 4; ++j)
      if (pmark[im(j, elsup[k]) - 1] != stamp) {
        *ierro = 1;
        return;
      }
}

void kr_cavqmax0swp(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                    const int* nnode, const int* npoin, const int* nelem, const double* coord,
                    const double* met, const int* intmat, const int* esuel, const double* qelem,
                    int* mark, int*, int* tmark, const int* ipnew, const int*, const int* nesup,
                    const int* elsup, double* q0max, double* h0min, double* q0del, int* ierro) {
  *ierro = 0;
  *q0del = 0.0;
  *q0max = 0.0;
  *h0min = 1e30;
  if (*nesup <= 0) return;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int stamp = ++*mark;
  for (int k = 0; k < *nesup; ++k) {
    tmark[elsup[k] - 1] = stamp;
    *q0del = std::max(*q0del, qelem[elsup[k] - 1]);
  }
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k];
    for (int f = 1; f <= 4; ++f) {
      const int n = ev(f, ie);
      if (n > 0 && tmark[n - 1] == stamp) continue;
      const int face[3] = {im(lnofa[f - 1][0], ie), im(lnofa[f - 1][1], ie),
                           im(lnofa[f - 1][2], ie)};
      if (face[0] == *ipnew || face[1] == *ipnew || face[2] == *ipnew) continue;
      const int tet[4] = {face[0], face[1], face[2], *ipnew};
      int lslvr = 0, nsl33 = 0, nsl42 = 0;
      const int four = 4, one = 1;
      kr_flagsliver(niopt, iiopt, diopt, ndimn, &four, npoin, nelem, coord, tet, &lslvr, &nsl33,
                    &nsl42, &one, &one);
      const Formed t = form(*ndimn, *npoin, coord, met, face, *ipnew);
      if (nsl42 != 0 || !t.valid()) {
        *ierro = 1;
        *q0max = 1e30;
        *h0min = 0.0;
        return;
      }
      *q0max = std::max(*q0max, t.quality);
      *h0min = std::min(*h0min, t.height);
    }
  }
}

}  // extern "C"

namespace dravik::detail {

void grow_swap_cavity(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& metric,
                      const Stamps& stamps, const int* coltet, int ipnew, int icrit, int mesup,
                      int* nesup, int* elsup, int* iwarn, int* ierro) {
  *iwarn = 0;
  const auto im = dravik::table(mesh.intmat, mesh.nnode);
  const auto ev = dravik::table(mesh.esuel, mesh.nnode);
  const auto crd = dravik::table(mesh.coord, mesh.ndimn);
  const auto mt = dravik::table(metric.met, 6);
  const int stamp = ++*stamps.mark;
  *ierro = 0;
  if (*nesup <= 0) return;
  const int domain = coltet[elsup[0] - 1];
  for (int k = 0; k < *nesup; ++k) {
    if (coltet[elsup[k] - 1] != domain) {
      *ierro = 1;
      return;
    }
    stamps.tmark[elsup[k] - 1] = stamp;
  }
  stamps.pmark[ipnew - 1] = stamp;
  const double* coop = crd.col(ipnew);
  const double* metp = mt.col(ipnew);
  for (int k = 0; k < *nesup; ++k) {
    const int l = elsup[k];
    for (int f = 1; f <= 4; ++f) {
      const int m = ev(f, l);
      if (m <= 0 || stamps.tmark[m - 1] == stamp || coltet[m - 1] != coltet[l - 1]) continue;
      int insert = 0;
      if (icrit == 1)
        delcrit(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.coord, metric.met, coop, metp, im.col(m),
                &insert);
      else
        delcritiso(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.coord, metric.met, coop, metp,
                   im.col(m), &insert);
      if (!insert) continue;
      if (*nesup >= mesup) {
        *ierro = 1;
        return;
      }
      elsup[(*nesup)++] = m;
      stamps.tmark[m - 1] = stamp;
    }
  }
}

}  // namespace dravik::detail

extern "C" {

void delselvoswp(const int*, const int*, const double*, const int* ndimn, const int* nnode,
                 const int*, const int*, const int* npoin, const int*, const int*, const int*,
                 const double* coord, const int*, const double*, const int*, const int* intmat,
                 const int* esuel, const int*, const int*, const int*, const double* met,
                 const int* ipnew, int* pmark, int*, int* tmark, int* mark, const double*,
                 const double*, const double*, const double*, const double*, const int* coltet,
                 const int* icrit, const double*, const int* mesup, int* nesup, int* elsup, int*,
                 int*, int* iwarn, int* ierro) {
  dravik::detail::grow_swap_cavity({.ndimn = *ndimn,
                                    .nnode = *nnode,
                                    .npoin = npoin,
                                    .coord = coord,
                                    .intmat = intmat,
                                    .esuel = esuel},
                                   {.met = met}, {.pmark = pmark, .tmark = tmark, .mark = mark},
                                   coltet, *ipnew, *icrit, *mesup, nesup, elsup, iwarn, ierro);
}

void kr_swapgen(int64_t* ifea, const int* niopt, int* iiopt, double* diopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, const int* nsurf, const int* fxsurf, double* coord,
                int* bconi, double* bconr, int* intmat, int* esuel, int* bface, int* fsufa,
                int* lfasu, int* lpoib, int* /*base*/, int* lpoin, int* pmark, int* tmark,
                int* fmark, int* mark, double* met, const double* htar2, double* velem,
                double* qelem, double* helem, double* aface, double* qface, const int* /*iblmet*/,
                int* conpo, int* coltet, const int* ielem, const int* mesup, int* nesup, int* elsup,
                int* /*ilsup*/, const int* mfsup, int* fasup, const int* meopt, int* elopt,
                const int* nstat, int* istat, double* rstat, int* ierro, int* imem) {
  dravik::detail::swap_cavity(
      {.izor = ifea, .niopt = *niopt, .iiopt = iiopt, .diopt = diopt},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .melem = *melem,
       .mface = *mface,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.met = met},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .colpoi = conpo,
       .coltet = coltet},
      {.lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, *nsurf,
      fxsurf, *htar2, *ielem,
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .mfsup = *mfsup,
       .fasup = fasup,
       .meopt = *meopt,
       .elopt = elopt,
       .nstat = *nstat,
       .istat = istat,
       .rstat = rstat},
      ierro, imem);
}

}  // extern "C"
