#include "core/kernel/volume/swap/swap_drivers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/volume/swap/aniso_swap.h"
#include "core/kernel/volume/swap/sweep_detail.h"

namespace {

using dravik::detail::say;

constexpr int kNungg = 6;

[[noreturn]] void topology_end() {
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// What every driver passes through to the operators and the checks.
struct Args {
  const int *ndimn, *nnode, *melem, *npoin;
  int* nelem;
  const int* nface;
  const double *coord, *met;
  int *intmat, *esuel, *bface, *fsufa;
  const int* lfasu;
  int* tmark;
  double *volel, *quael, *helem;
  int* leswp;
  const int* icrit;
  const double* htar2;

  int check(const char* who, int ie) const {
    int ierro = 0;
    chkvoi(who, ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, &ie,
           &ierro, static_cast<int>(std::char_traits<char>::length(who)));
    return ierro;
  }
  int edges(int ie, int kedel, int itest, int& imem, double* qbest = nullptr,
            int* nerng = nullptr) const {
    int iswap = 0, nring = 0;
    const int isswp = 0;
    double q = 0.0;
    aisoswap3def(ndimn, nnode, &kNungg, melem, nelem, npoin, &ie, &kedel, &itest, &isswp, icrit,
                 htar2, intmat, esuel, leswp, coord, met, volel, quael, helem, &iswap, &q, &nring,
                 &imem);
    if (qbest != nullptr) *qbest = q;
    if (nerng != nullptr) *nerng = nring;
    return iswap;
  }
  int faces(int ie, int kfael, int* npos, int& imem, int itest = 0, double* qbest = nullptr) const {
    int iswap = 0;
    double q = 0.0;
    aisoswap3d23(ndimn, nnode, &kNungg, melem, nelem, npoin, &ie, &kfael, &itest, icrit, htar2,
                 intmat, esuel, leswp, coord, met, volel, quael, helem, npos, &iswap, &q, &imem);
    if (qbest != nullptr) *qbest = q;
    return iswap;
  }
};

// The swap drivers' record, from their common arguments.
Args args_of(const int* ndimn, const int* nnode, const int* melem, const int* npoin, int* nelem,
             const int* nface, const double* coord, const double* met, int* intmat, int* esuel,
             int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael,
             double* helem, int* leswp, const int* icrit, const double* htar2) {
  return {.ndimn = ndimn,
          .nnode = nnode,
          .melem = melem,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .met = met,
          .intmat = intmat,
          .esuel = esuel,
          .bface = bface,
          .fsufa = fsufa,
          .lfasu = lfasu,
          .tmark = tmark,
          .volel = volel,
          .quael = quael,
          .helem = helem,
          .leswp = leswp,
          .icrit = icrit,
          .htar2 = htar2};
}

// Each boundary face of tetrahedra first..last goes to the one of them holding it: bface(4, f)
// when its owner is gone, else fsufa(4, f) when that one is gone; any other case is a broken
// database.
void reown_after_edge_swap(const Args& a, int first, int last) {
  const auto im = dravik::table(a.intmat, *a.nnode);
  const auto ev = dravik::table(a.esuel, *a.nnode);
  auto bf = dravik::table(a.bface, *a.nnode);
  auto fs = dravik::table(a.fsufa, *a.nnode);
  for (int t = first; t <= last; ++t) {
    a.tmark[t - 1] = 0;
    for (int j = 1; j <= 4; ++j) {
      if (ev(j, t) >= 0) continue;
      const int f = -ev(j, t), o = bf(4, f);
      if (o < 1 || im(1, o) <= 0) {
        bf(4, f) = t;
        continue;
      }
      const int o2 = fs(4, f);
      if (o2 <= 0) {
        say("  ## ERROR: SWAPALL (INTERNAL 2) FACE-TET ").write();
        (say(" face ") << o << o2 << " ie " << t).write();
        (say(" tet ") << o << "  = " << im(1, o)).write();
        topology_end();
      }
      if (im(1, o2) <= 0) {
        fs(4, f) = t;
        continue;
      }
      say("  ## ERROR: SWAPALL (INTERNAL 1) FACE-TET ").write();
      (say(" face ") << f << " tets = " << o << o2 << " ie " << t).write();
      for (int e : {o, o2}) (say(" tet ") << e << "  = " << im(1, e)).write();
      topology_end();
    }
  }
}

// The boundary faces of the three tetrahedra of a face swap move from the old pair's slots to
// the one now holding them.
void reown_after_face_swap(const Args& a, const int* npos) {
  const auto ev = dravik::table(a.esuel, *a.nnode);
  auto bf = dravik::table(a.bface, *a.nnode);
  auto fs = dravik::table(a.fsufa, *a.nnode);
  for (int k = 0; k < 3; ++k) {
    const int t = npos[k];
    for (int j = 1; j <= 4; ++j) {
      if (ev(j, t) >= 0) continue;
      const int f = -ev(j, t);
      if (bf(4, f) == npos[0] || bf(4, f) == npos[1]) {
        bf(4, f) = t;
      } else if (fs(4, f) == npos[0] || fs(4, f) == npos[1]) {
        fs(4, f) = t;
      } else {
        say("  ## ERROR: KR_SWAP23 INTENRAL(2) TET-FACE ").write();
        topology_end();
      }
    }
  }
}

// Each boundary face of tetrahedron t is owned by t.
void own_faces(const Args& a, int t) {
  const auto ev = dravik::table(a.esuel, *a.nnode);
  auto bf = dravik::table(a.bface, *a.nnode);
  a.tmark[t - 1] = 0;
  for (int j = 1; j <= 4; ++j)
    if (ev(j, t) < 0) bf(4, -ev(j, t)) = t;
}

int check_range(const Args& a, const char* who, int first, int last, int ierro) {
  for (int t = first; t <= last; ++t) ierro = a.check(who, t);
  return ierro;
}

// Owners and checks after a face swap; the last check's ierro.
int finish_face_swap(const Args& a, const int* npos) {
  reown_after_face_swap(a, npos);
  int ierro = 0;
  for (int k = 0; k < 3; ++k) ierro = a.check("SWAPALL23", npos[k]);
  return ierro;
}

// Owners and checks after the edge operator appended tetrahedra beyond nele0; 1 when it
// swapped nothing.
int finish_edge_swap(const Args& a, int nele0, int iswap) {
  reown_after_edge_swap(a, nele0 + 1, *a.nelem);
  const int ierro = check_range(a, "SWAPALL", nele0 + 1, *a.nelem, 0);
  return iswap == 0 ? 1 : ierro;
}

}  // namespace

extern "C" {

void swapall(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
             const int*, const int* ielem, const int* npoin, int* nelem, const int* nface,
             const double* coord, const double* met, int* intmat, int* esuel, int* bface,
             int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael, double* helem,
             int* leswp, int* ityp, int* npos, const int* icrit, const double* htar2, int* imem,
             int* ierro) {
  const Args a = args_of(ndimn, nnode, melem, npoin, nelem, nface, coord, met, intmat, esuel, bface,
                         fsufa, lfasu, tmark, volel, quael, helem, leswp, icrit, htar2);
  *ierro = 0;
  *imem = 0;
  const int ityp0 = *ityp;
  *ityp = 1;
  if (a.faces(*ielem, 0, npos, *imem) != 0) {
    *ierro = finish_face_swap(a, npos);
    return;
  }
  if (ityp0 == 1) {
    *ierro = 1;
    return;
  }
  *ityp = 2;
  const int nele0 = *nelem;
  int imem2 = 0;
  const int iswap = a.edges(*ielem, 0, 0, imem2);
  if (imem2 != 0) *imem = imem2;
  *ierro = finish_edge_swap(a, nele0, iswap);
}

void swapallbest(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
                 const int*, const int* ielem, const int* npoin, int* nelem, const int* nface,
                 const double* coord, const double* met, int* intmat, int* esuel, int* bface,
                 int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael,
                 double* helem, int* leswp, int* ityp, int* npos, int* nerng, const int* icrit,
                 const double* htar2, int* imem, int* ierro) {
  const Args a = args_of(ndimn, nnode, melem, npoin, nelem, nface, coord, met, intmat, esuel, bface,
                         fsufa, lfasu, tmark, volel, quael, helem, leswp, icrit, htar2);
  const int ie = *ielem;
  *nerng = 0;
  *ityp = 0;
  *imem = 0;
  *ierro = 0;
  double best = quael[ie - 1];
  int kind = 0, which = 0, imem2 = 0, scratch[3];
  for (int k = 1; k <= 4; ++k) {
    double q = 0.0;
    if (a.faces(ie, k, scratch, imem2, 1, &q) != 0 && q < best) {
      best = q;
      kind = 1;
      which = k;
    }
  }
  for (int k = 1; k <= 6; ++k) {
    double q = 0.0;
    if (a.edges(ie, k, 1, imem2, &q) != 0 && q < best) {
      best = q;
      kind = 2;
      which = k;
    }
  }
  if (kind == 0) {
    *ierro = 1;
    return;
  }
  *ityp = kind;
  if (kind == 2) {
    const int nele0 = *nelem;
    *ierro = finish_edge_swap(a, nele0, a.edges(ie, which, 0, *imem, nullptr, nerng));
    return;
  }
  *ierro = a.faces(ie, which, npos, *imem) == 0 ? 1 : finish_face_swap(a, npos);
}

void swapalle(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
              const int*, const int* ielem, const int* npoin, int* nelem, const int* nface,
              const double* coord, const double* met, int* intmat, int* esuel, int* bface,
              int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael, double* helem,
              int* leswp, const int* icrit, const double* htar2, int* imem, int* ierro) {
  const Args a = args_of(ndimn, nnode, melem, npoin, nelem, nface, coord, met, intmat, esuel, bface,
                         fsufa, lfasu, tmark, volel, quael, helem, leswp, icrit, htar2);
  *ierro = 0;
  *imem = 0;
  const int nele0 = *nelem;
  const int iswap = a.edges(*ielem, 0, 0, *imem);
  for (int t = nele0 + 1; t <= *nelem; ++t) own_faces(a, t);
  *ierro = check_range(a, "SWAPALL", nele0 + 1, *nelem, *ierro);
  if (iswap == 0) *ierro = 1;
}

void swapfa(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
            const int*, const int* ifa, const int* ielem, const int* npoin, int* nelem,
            const int* nface, const double* coord, const double* met, int* intmat, int* esuel,
            int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael,
            double* helem, int* leswp, int* npos, const int* icrit, const double* htar2, int* imem,
            int* ierro) {
  const Args a = args_of(ndimn, nnode, melem, npoin, nelem, nface, coord, met, intmat, esuel, bface,
                         fsufa, lfasu, tmark, volel, quael, helem, leswp, icrit, htar2);
  *ierro = 0;
  *imem = 0;
  const int nele0 = *nelem;
  if (a.faces(*ielem, *ifa, npos, *imem) == 0) {
    *ierro = 1;
    return;
  }
  for (int k = 0; k < 3; ++k) own_faces(a, npos[k]);
  *ierro = check_range(a, "SWAPALL", nele0 + 1, *nelem, *ierro);
}

void swap(const int* ndimn, const int* nnode, const int* melem, const int*, const int*, const int*,
          const int* ipoi1, const int* ipoi2, const int* ielem, const int* npoin, int* nelem,
          const int* nface, const double* coord, const double* met, int* intmat, int* esuel,
          int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael,
          double* helem, int* leswp, const int* icrit, const double* htar2, int* imem, int* ierro) {
  const Args a = args_of(ndimn, nnode, melem, npoin, nelem, nface, coord, met, intmat, esuel, bface,
                         fsufa, lfasu, tmark, volel, quael, helem, leswp, icrit, htar2);
  const auto im = dravik::table(intmat, *nnode);
  const int ie = *ielem;
  int kedel = 0;
  if (*ipoi1 > 0 && *ipoi2 > 0) {
    for (int k = 1; k <= 6 && kedel == 0; ++k) {
      const int a1 = im(dravik::kernel::lnoed_oriented[k - 1][0], ie);
      const int a2 = im(dravik::kernel::lnoed_oriented[k - 1][1], ie);
      if ((a1 == *ipoi1 && a2 == *ipoi2) || (a1 == *ipoi2 && a2 == *ipoi1)) kedel = k;
    }
    if (kedel == 0) {
      (say("  ## ERROR: SWAP: EDGE ") << *ipoi1 << *ipoi2 << " NOT FOUND IN TET " << ie).write();
      (say("  TET = [") << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie) << "]").write();
      topology_end();
    }
  }
  *imem = 0;
  *ierro = a.edges(ie, kedel, 1, *imem) == 0 ? 1 : 0;
}

void kr_swaploc(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                int* bconi, double* bconr, int* /*npoli*/, int* /*nstol*/, int* /*nline*/,
                int* /*nstos*/, int* nsurf, int* /*llin1*/, int* /*llin2*/, int* /*lsur1*/,
                int* /*lsur2*/, int* /*bsurf*/, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* field, double* met, double* velem,
                double* qelem, double* helem, double* aface, double* qface, double* /*vmin*/,
                double* /*vmax*/, double* /*qemin*/, double* /*qemax*/, double* /*amin*/,
                double* /*amax*/, double* /*qfmin*/, double* /*qfmax*/, const int* medge,
                int* inpoed, int* ledge, int* ledg1, int* ledg2, const int* nesup, const int* elsup,
                int* nop) {
  dravik::detail::MeshView v{
      .opt = {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf},
      .metric = {.met = met},
      .meas = {.velem = velem, .qelem = qelem, .helem = helem, .aface = aface, .qface = qface},
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2},
      .sol = {.field = field}};
  *nop = dravik::detail::swap_local(v, *nesup, elsup);
}

void kr_swapvol0(const int* /*ifea*/, const int* strat, int* nopt, int* iopt, double* dopt,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                 int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                 int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* /*npoli*/,
                 int* /*nstol*/, int* /*nline*/, int* /*nstos*/, int* nsurf, int* /*llin1*/,
                 int* /*llin2*/, int* /*lsur1*/, int* /*lsur2*/, int* /*bsurf*/, int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                 double* field, double* met, double* velem, double* qelem, double* helem,
                 double* aface, double* qface, double* vmin, double* vmax, double* qemin,
                 double* qemax, double* amin, double* amax, double* qfmin, double* qfmax,
                 int* iblmet, int* colpoi, int* coltet, const int* medge, int* inpoed, int* ledge,
                 int* ledg1, int* ledg2) {
  if (*nelem < 1) return;
  dravik::detail::MeshView v{
      .opt = {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf},
      .metric = {.met = met, .iblmet = iblmet},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2},
      .sol = {.field = field}};
  dravik::detail::QualityStats st{vmin, vmax, qemin, qemax, amin, amax, qfmin, qfmax};
  dravik::detail::swap_volume_passes(v, *strat, st);
}

void kr_movhei(void) { say("  Tetrahedra height optimization skipped ").write(); }

}  // extern "C"

namespace dravik::detail {

int swap_local(MeshView& v, int nesup, const int* elsup) {
  const int icrit = 1;
  const double htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  const int nele0 = *v.mesh.nelem;
  int nop = 0;
  for (int i = 0; i < nesup; ++i) {
    int t = elsup[i];
    if (t < 1 || t > *v.mesh.nelem || v.mesh.intmat[4 * (t - 1)] <= 0 || v.edges.ledge[t - 1] < 0)
      continue;
    int ityp = 0, npos[3] = {0, 0, 0}, imem = 0, ierro = 0;
    swapall(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.melem, &v.mesh.mface, &v.mesh.mpoin,
            &v.mesh.mboun, &t, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.metric.met,
            v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.stamps.tmark,
            v.meas.velem, v.meas.qelem, v.meas.helem, v.edges.ledge, &ityp, npos, &icrit, &htar2,
            &imem, &ierro);
    if (ierro != 0) {
      v.edges.ledge[t - 1] = -1;
      continue;
    }
    ++nop;
    // The slot numbered nelem on entry is an old tetrahedron, not a new one.
    if (ityp == 2)
      std::fill(v.edges.ledge + nele0, v.edges.ledge + *v.mesh.nelem, 1);
    else
      for (int e : npos) v.edges.ledge[e - 1] = 1;
  }
  return nop;
}

}  // namespace dravik::detail

namespace dravik::detail {

namespace {

void quality_stats(const MeshView& v, const QualityStats& st, double& hemin) {
  const auto x = stored_extremes(v.mesh, v.bnd, v.meas, *v.metric.iblmet);
  *st.vmin = x.vmin;
  *st.vmax = x.vmax;
  *st.qemin = x.qemin;
  *st.qemax = x.qemax;
  hemin = x.hemin;
  *st.amin = x.amin;
  *st.amax = x.amax;
  *st.qfmin = x.qfmin;
  *st.qfmax = x.qfmax;
}

}  // namespace

void swap_volume_passes(MeshView& v, int strat, const QualityStats& st) {
  if (v.opt.iopt[DRAVIK_IOPT_SWAP_STAGE - 1] == 0 || v.opt.iopt[DRAVIK_IOPT_ADAPT_VOLUME - 1] < 1) {
    say(" ").write();
    say("  Volume swap improvements skipped ").write();
    return;
  }
  const bool talk = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 1;
  if (talk) {
    say(" ").write();
    say("  Volume swap improvements ").write();
  }
  const int icrit = 1;
  const double htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1], qunchk = 2.0 / kTetQualityScale;
  auto live = [&](int e) { return v.mesh.intmat[4 * (e - 1)] > 0; };
  if (strat == 1)
    for (int e = 1; e <= *v.mesh.nelem; ++e)
      if (live(e))
        v.edges.ledge[e - 1] = v.edges.ledge[e - 1] == 1   ? 0
                               : v.edges.ledge[e - 1] == 0 ? -1
                                                           : v.edges.ledge[e - 1];
  for (int stage = 1; stage <= 2; ++stage) {
    if (strat <= 0) std::fill(v.edges.ledge, v.edges.ledge + *v.mesh.nelem, 0);
    if (*v.metric.iblmet > 0)
      for (int e = 1; e <= *v.mesh.nelem; ++e)
        if (v.meas.coltet[e - 1] != 0) v.edges.ledge[e - 1] = -2;
    for (int pass = 1; pass <= 19; ++pass) {
      int nswap = 0;
      const int nend = *v.mesh.nelem;
      for (int t = 1; t <= nend; ++t) {
        if (!live(t) || v.edges.ledge[t - 1] < 0 || !(v.meas.qelem[t - 1] > qunchk)) continue;
        int ityp = stage == 1 ? 1 : 0, npos[3] = {0, 0, 0}, imem = 0, ierro = 0;
        const int nele0 = *v.mesh.nelem;
        swapall(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.melem, &v.mesh.mface, &v.mesh.mpoin,
                &v.mesh.mboun, &t, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, v.mesh.coord,
                v.metric.met, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                v.stamps.tmark, v.meas.velem, v.meas.qelem, v.meas.helem, v.edges.ledge, &ityp,
                npos, &icrit, &htar2, &imem, &ierro);
        if (ierro != 0) continue;
        ++nswap;
        // Only what the swap appended: slot nele0 is an old tetrahedron.
        if (ityp == 2) {
          std::fill(v.edges.ledge + nele0, v.edges.ledge + *v.mesh.nelem, 0);
          std::fill(v.meas.coltet + nele0, v.meas.coltet + *v.mesh.nelem, 0);
        } else {
          for (int e : npos) v.edges.ledge[e - 1] = 0;
        }
      }
      double hemin = 0.0;
      quality_stats(v, st, hemin);
      if (talk) {
        using ffmt::E;
        using ffmt::F;
        using ffmt::I;
        const std::string line = I(nswap, 10) + " swapped " + "        volume" +
                                 F(*st.qemin * kTetQualityScale, 12, 1) +
                                 F(std::min(*st.qemax * kTetQualityScale, 10000.0), 12, 1) +
                                 "  height " + E(std::sqrt(hemin), 12, 4);
        std::printf("%s\n", line.c_str());
      }
      if (nswap == 0) break;
    }
  }
  const int ichan = 6;
  myflush(&ichan);
}

}  // namespace dravik::detail
