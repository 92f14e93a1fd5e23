#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/meshers/reinsert_stacks.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"

namespace {

using dravik::detail::say;

constexpr int kReinsertCycles = 5;
constexpr int kReinsertStats = 10;

}  // namespace

extern "C" {

void kr_reinsert(const int* icrit, const int* niopt, int* iiopt, double* diopt, int64_t* izor,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* /*nnmet*/, const int* melem, int* npoin, int* nelem, int* nface,
                 int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
                 int* fsufa, int* bconi, double* bconr, const int* nsurf, int* fxsurf, int* lpoib,
                 int* base, int* /*lpoin*/, int* pmark, int* tmark, int* fmark, int* mark,
                 double* met, int* conpo, int* coltet, double* velem, double* qelem, double* helem,
                 double* aface, double* qface, int* nfree, int* lefre, const int* /*iback*/,
                 const int* /*npobk*/, const int* /*nelbk*/, const int* /*nfabk*/,
                 const double* /*coobk*/, const double* /*metbk*/, const double* /*gerbk*/,
                 const int* /*intbk*/, const int* /*esubk*/, const int* /*bfabk*/,
                 const int* /*fsubk*/, const int* /*lfabk*/, const double* /*rfabk*/,
                 int* /*marbk*/, int* /*tmrbk*/, int* /*fmrbk*/, const int* mesup, int* elsup,
                 int* ilsup, const int* mfsup, int* fasup, int* /*ifsup*/, int* slver, int* nefro,
                 int* lpfro, int* lefro) {
  for (int k = 0; k < *nsurf; ++k) fxsurf[k] = 1;
  const int crit = *icrit;
  if (crit != 0 && crit != 1) {
    (say(" ## ERROR: INVALID CHOICE OF CRITERIA ") << crit).write();
    say("    RE-INSERTION SKIPPED ").write();
    return;
  }
  const int compress_at = std::max(6000000, 4 * *npoin);
  const auto im = dravik::table(intmat, *nnode);
  const int one = 1;
  auto flag_range = [&](int first, int last) {
    int nsl33 = 0, nsl42 = 0;
    if (last >= first)
      kr_flagsliver(niopt, iiopt, diopt, ndimn, nnode, npoin, nelem, coord, intmat, slver, &nsl33,
                    &nsl42, &first, &last);
    return std::pair<int, int>(nsl33, nsl42);
  };
  // The stack over all elements, or around the front (which grows by a layer).
  int npins = 0;
  auto stack_all = [&] {
    npins = 0;
    addreinstack(icrit, ndimn, nnode, npoin, nelem, coord, met, intmat, esuel, mark, pmark, lpfro,
                 &npins, &one, nelem);
  };
  auto stack_front = [&] {
    npins = 0;
    addreinstackfro(icrit, ndimn, nnode, npoin, nelem, nelem, coord, met, intmat, esuel, mark,
                    pmark, tmark, lpfro, &npins, nefro, lefro);
  };
  // A vertex is in the mesh while its base is a live element that holds it; one that an earlier
  // re-insertion of the pass removed keeps a base that was deleted (or since reused).
  auto in_mesh = [&](int ip) {
    const int b = base[ip - 1];
    if (b < 1 || b > *nelem || im(1, b) <= 0) return false;
    return im(1, b) == ip || im(2, b) == ip || im(3, b) == ip || im(4, b) == ip;
  };

  if (*nefro >= 1)
    stack_front();
  else
    stack_all();

  const int icrit_del = crit, nstat = kReinsertStats, ngefa_zero = 0;
  int gefac[1] = {0}, memspa[kReinsertStats] = {};
  // The records of the Delaunay growth and of the reduction.
  const dravik::detail::OperatorSettings grow_set{.niopt = niopt, .iiopt = iiopt, .diopt = diopt};
  const dravik::detail::CavityOptionRecord opts{.niopt = niopt, .iiopt = iiopt, .diopt = diopt};
  const dravik::detail::ReadOnly<dravik::detail::VolumeMesh> mesh =
      dravik::detail::tet_mesh_of(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel);
  const dravik::detail::ReadOnly<dravik::detail::Boundary> bnd{
      .bface = bface, .lfasu = lfasu, .fsufa = fsufa, .lpoib = lpoib};
  const dravik::detail::ReadOnly<dravik::detail::Metric> metric{.met = met};
  const dravik::detail::ReadOnly<dravik::detail::Measures> meas{.qelem = qelem, .colpoi = conpo};
  const dravik::detail::Stamps stamps{.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  for (int cycle = 1; cycle <= kReinsertCycles; ++cycle) {
    (say(" initial number of points in stack ") << npins).write();
    *nefro = 0;
    for (;;) {
      int ntest = 0, nins = 0, nrej = 0, nrem = 0;
      const int nstack = npins;
      for (int i = 0; i < nstack; ++i) {
        int ipins = lpfro[i];
        if (!in_mesh(ipins)) continue;
        int nesup = 0, ierro = 0;
        ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &ipins, &base[ipins - 1], mesup,
              &nesup, elsup, ilsup, &ierro);
        if (nesup < 1) continue;
        const int nemin = nesup;
        double qmax = 0.0;
        for (int k = 0; k < nesup; ++k) qmax = std::max(qmax, qelem[elsup[k] - 1]);
        const double hloc2 = -1.0;
        int iwarn = 0;
        dravik::detail::grow_delaunay_cavity(
            grow_set, mesh, bnd, metric, stamps, coltet, conpo, slver, ipins,
            {.icrit = icrit_del, .mesup = *mesup, .nesup = &nesup, .elsup = elsup}, &iwarn, &ierro);
        if (nesup == nemin) continue;
        const double qemax = 1.2 * (0.99 * qmax);
        inssetqemax(niopt, iiopt, diopt, &qemax);
        ierro = dravik::detail::reduce_cavity(opts, mesh, metric, meas, stamps, ipins, hloc2, nemin,
                                              &nesup, elsup, ilsup);
        ++ntest;
        if (ierro != 0 || nesup <= nemin) continue;

        int nfsup = 0;
        const int nele0 = *nelem, mpoin = *npoin, mboun = *nboun, mface = *nface;
        int imem = 0, istat[kReinsertStats] = {};
        double rstat[kReinsertStats] = {};
        (void)mpoin, (void)mboun;  // the operator needs no room for points
        dravik::detail::insert_point(
            dravik::detail::cavity_mesh(
                izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, &mface, npoin, nboun,
                nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, met,
                velem, helem, qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                {.ipoi1 = ipins,
                 .ngefa = ngefa_zero,
                 .gefac = gefac,
                 .nsurf = nsurf,
                 .blref = fxsurf,
                 .colpoi = conpo,
                 .colfac = lfasu}),
            {.mfsup = *mfsup,
             .nfsup = &nfsup,
             .fasup = fasup,
             .mesup = *mesup,
             .nesup = &nesup,
             .elsup = elsup,
             .imem = &imem,
             .nstat = nstat,
             .istat = istat,
             .rstat = rstat,
             .ierro = &ierro});
        if (ierro != 0) {
          ++nrej;
        } else {
          ++nins;
          nrem += istat[0] + istat[1];
          if (*nefro + (*nelem - nele0) >= *melem) cmparray(nnode, nelem, nefro, intmat, lefro);
          for (int e = nele0 + 1; e <= *nelem; ++e) {
            for (int k = 1; k <= 4; ++k) base[im(k, e) - 1] = e;
            if (*nefro < *melem) lefro[(*nefro)++] = e;
          }
          flag_range(nele0 + 1, *nelem);
          // Every element is emptied once, so the free list stays within melem.
          for (int k = 0; k < nesup && *nfree < *melem; ++k) lefre[(*nfree)++] = elsup[k];
        }
        if (*nfree > compress_at) {
          say(" compression ").write();
          // The front list follows the moved elements, so that it keeps naming what it named.
          int nele00 = *nelem, nefr1 = 0, lefr1[1] = {0}, icon = 0, conel[1] = {0};
          const int nele0c = *nelem;
          cmprestetfast(izor, ndimn, nnode, npoin, &nele00, &nele0c, nelem, nface, coord, intmat,
                        esuel, bface, fsufa, lfasu, mark, tmark, coltet, base, velem, qelem, helem,
                        nefro, lefro, &nefr1, lefr1, &icon, conel, nfree, lefre, memspa);
          (say("") << *npoin << " vertices " << *nelem << " tetrahedra ").write();
          flag_range(1, *nelem);
        }
      }
      (say("") << nins << " re-inserted " << nrej << " rejected " << ntest << " tested " << nrem
               << " removed")
          .write();
      cmparray(nnode, nelem, nefro, intmat, lefro);
      stack_front();
      *nefro = 0;
      if (npins == 0 || nins == 0) break;
    }
    if (cycle == kReinsertCycles) break;
    stack_all();
  }

  histelmqua(npoin, nelem, coord, qelem, intmat);
  const auto [nsl33, nsl42] = flag_range(1, *nelem);
  (say("") << nsl33 << " 3-3 slivers ").write();
  (say("") << nsl42 << " 4-2 slivers ").write();
  double hmin = 1e20;
  for (int e = 1; e <= *nelem; ++e)
    if (im(1, e) > 0) hmin = std::min(hmin, helem[e - 1]);
  (say("") << hmin << " minimal size ").write();
}

void kr_lrempoi(const int* /*ndimn*/, const int* nnode, const int* /*npoin*/, const int* /*nelem*/,
                const double* /*coord*/, const int* intmat, const int* esuel, int* mark, int* pmark,
                int* tmark, const int* ipnew, const int* /*mesup*/, const int* nesup,
                const int* elsup, const int* mremp, int* nremp, int* lremp, int* ierro) {
  *ierro = 0;
  const int s = ++*mark;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  for (int i = 0; i < *nesup; ++i) tmark[elsup[i] - 1] = s;
  for (int i = 0; i < *nesup; ++i) {
    const int e = elsup[i];
    for (int j = 1; j <= 4; ++j) {
      const int w = ev(j, e);
      if (w > 0 && tmark[w - 1] == s) continue;
      for (int l = 1; l <= 4; ++l)
        if (l != j) pmark[im(l, e) - 1] = s;
    }
  }
  pmark[*ipnew - 1] = s;
  *nremp = 0;
  for (int i = *nesup - 1; i >= 0; --i)
    for (int k = 1; k <= 4; ++k) {
      const int p = im(k, elsup[i]);
      if (pmark[p - 1] == s) continue;
      pmark[p - 1] = s;
      if (*nremp < *mremp) lremp[(*nremp)++] = p;
    }
}

}  // extern "C"
