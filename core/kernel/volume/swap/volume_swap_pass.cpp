#include "core/kernel/volume/swap/volume_swap_pass.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/volume/swap/best_swap.h"
#include "core/kernel/volume/swap/cavity_swap.h"
#include "core/kernel/volume/swap/sweep_detail.h"

namespace {

using dravik::WorkLease;
using dravik::WorkUse;
using dravik::detail::append_bounded;
using dravik::detail::print_text;
using dravik::detail::say;
using dravik::detail::tagged;

// The cavities and rings the operators work in.
constexpr int kCavity = 2056;
constexpr int kOperatorStats = 20;

struct SortKeysUse : WorkUse<double> {
  static constexpr char name[] = "SWAPLIST SORT KEYS";
};
struct CavityUse : WorkUse<int> {
  static constexpr char name[] = "SWAPLIST CAVITIES";
};

// Adds to list(1:n) the face neighbours of its entries that are strictly worse than the entry,
// bad, of its domain and not yet listed (stamped with a new mark); at most cap entries.
void grow_pool(int nnode, const int* esuel, const double* qelem, const int* coltet, double qunchk,
               int* mark, int* tmark, int cap, int& n, int* list) {
  const auto ev = dravik::table(esuel, nnode);
  const int stamp = ++*mark;
  for (int k = 0; k < n; ++k) tmark[list[k] - 1] = stamp;
  const int n0 = n;
  for (int k = 0; k < n0; ++k) {
    const int ie = list[k];
    for (int j = 1; j <= 4; ++j) {
      const int ak = ev(j, ie);
      if (ak <= 0 || tmark[ak - 1] == stamp || !(qelem[ak - 1] > qelem[ie - 1]) ||
          !(qelem[ak - 1] > qunchk) || coltet[ak - 1] != coltet[ie - 1])
        continue;
      if (!append_bounded(cap, n, list, ak)) return;
      tmark[ak - 1] = stamp;
    }
  }
}

// The settings of a sweep of the swap operators: the operator (icav), its cavity record, the
// height bound, the quality threshold, the fixed surfaces, the room account and its flag.
struct SwapSettings {
  const int *icav, *niopt, *iblmet, *fxsurf;
  int *iiopt, *memspa, *imem;
  double* diopt;
  const double *htar2, *qunchk;
};

// kr_swaplist over the view and the lines and domains it only reads; ledge holds the swap flags.
void swap_list(const dravik::detail::MeshView& v,
               const dravik::detail::ReadOnly<dravik::detail::LinesSurfaces>& lines,
               const SwapSettings& s, int* nesw0, int* lesw0, int* nesw1, int* lesw1, int* nfree,
               int* lefre, int ndiag, int* ldiag) {
  *nesw1 = 0;
  dravik::detail::zero_counters(ndiag, ldiag);
  if (*nesw0 < 1) return;
  const int verbosity = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  const int icrit = std::clamp(v.opt.iopt[DRAVIK_IOPT_QUALITY_CRITERION - 1], 1, 2);
  auto count = [&](int k, int by) {
    if (k <= ndiag) ldiag[k - 1] += by;
  };
  dravik::run_entry([&] {
    {
      WorkLease<SortKeysUse> keys(*nesw0);
      for (int i = 0; i < *nesw0; ++i) {
        const int e = lesw0[i];
        keys[i] = e >= 1 && e <= *v.mesh.nelem ? -v.meas.qelem[e - 1] : 0.0;
      }
      qsortri(nesw0, keys.data(), lesw0);
    }
    WorkLease<CavityUse> work(5 * static_cast<std::size_t>(kCavity));
    int* elsup = work.data();
    int* ilsup = elsup + kCavity;
    int* fasup = ilsup + kCavity;
    int* elopt = fasup + kCavity;
    int* lerng = elopt + kCavity;
    const int cap = kCavity, nstat = kOperatorStats;
    int istat[kOperatorStats] = {};
    double rstat[kOperatorStats] = {};
    const auto im = dravik::table(v.mesh.intmat, v.mesh.nnode);

    int i = 0;
    while (i < *nesw0) {
      const int ie = lesw0[i];
      if (ie < 1 || ie > *v.mesh.nelem || im(1, ie) <= 0 || !(v.meas.qelem[ie - 1] > *s.qunchk) ||
          !tagged(*lines.ndomn, lines.tagvol, v.meas.coltet[ie - 1])) {
        ++i;
        continue;
      }
      const int nele0 = *v.mesh.nelem;
      int ierro = 1, nrem = 0;
      const int* removed = nullptr;
      *s.imem = 0;
      // A refusal for room that the compaction below answers is no shortage.
      dravik::detail::HeldRoomNotes held;
      if (*s.icav >= 1) {
        dravik::detail::swap_cavity(
            {.izor = v.opt.izor, .niopt = *s.niopt, .iiopt = s.iiopt, .diopt = s.diopt}, v.mesh,
            v.bnd, v.metric, v.meas, v.stamps, *lines.nsurf, s.fxsurf, *s.htar2, ie,
            {.mesup = cap,
             .nesup = &nrem,
             .elsup = elsup,
             .mfsup = cap,
             .fasup = fasup,
             .meopt = cap,
             .elopt = elopt,
             .nstat = nstat,
             .istat = istat,
             .rstat = rstat},
            &ierro, s.imem);
        count(6, istat[1]);
        removed = elsup;
      } else {
        int ityp = 0, npos = 0;
        swapallbest2(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.melem, &v.mesh.mface, &v.mesh.mpoin,
                     v.mesh.npoin, v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.metric.met,
                     v.mesh.intmat, v.mesh.esuel, v.meas.coltet, v.bnd.bface, v.bnd.fsufa,
                     v.bnd.lfasu, v.meas.velem, v.meas.qelem, v.meas.helem, v.stamps.mark,
                     v.stamps.tmark, v.edges.ledge, &ie, &ityp, &npos, &cap, &nrem, lerng, &icrit,
                     s.htar2, s.imem, &ierro);
        removed = lerng;
      }

      // An operation that went through is recorded before anything moves; one refused for
      // want of room is tried again after the compaction, unless there is nothing to compact.
      const bool retry = *s.imem == 1 && ierro != 0 && *nfree > 0;
      if (retry) held.forget();
      if (!retry) {
        if (ierro == 0) {
          count(3, 1);
          for (int t = nele0 + 1; t <= *v.mesh.nelem; ++t) {
            if (v.meas.qelem[t - 1] > *s.qunchk) append_bounded(v.edges.medge, *nesw1, lesw1, t);
            v.edges.ledge[t - 1] = 0;
            v.stamps.tmark[t - 1] = 0;
            for (int k = 1; k <= 4; ++k) v.stamps.base[im(k, t) - 1] = t;
          }
          for (int k = 0; k < nrem; ++k) append_bounded(v.edges.medge, *nfree, lefre, removed[k]);
        } else {
          count(1, 1);
        }
      }
      if (*s.imem != 1 || (!retry && *nfree == 0)) {
        ++i;
        continue;
      }

      // Compaction: what is left of the pool moves to its front, so that the sweep resumes at
      // the candidate that asked (renumbered) whatever the compaction drops before it.
      if (verbosity >= 3) (say(" compression swap ") << *v.mesh.nelem << v.mesh.melem).write();
      *s.imem = 0;
      const int next = retry ? i : i + 1;
      std::copy(lesw0 + next, lesw0 + *nesw0, lesw0);
      *nesw0 -= next;
      i = 0;
      const int nfree0 = *nfree, icon = 0;
      int nele00 = 0, conel = 0;
      const int nel = *v.mesh.nelem;
      cmprestetfast(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, &nele00, &nel,
                    v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel,
                    v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.stamps.mark, v.stamps.tmark,
                    v.meas.coltet, v.stamps.base, v.meas.velem, v.meas.qelem, v.meas.helem, nesw0,
                    lesw0, nesw1, lesw1, &icon, &conel, nfree, lefre, s.memspa);
      // The slots just filled hold moved tetrahedra: their flags follow their domains.
      for (int k = 0; k < nfree0; ++k) {
        const int t = lefre[k];
        if (t >= 1 && t <= *v.mesh.nelem && im(1, t) > 0)
          v.edges.ledge[t - 1] = tagged(*lines.ndomn, lines.tagvol, v.meas.coltet[t - 1]) ? 0 : -2;
      }
      // The slots earlier passes freed are in no list of this one: every deleted tetrahedron
      // is packed out before the table counts as full, and the moved ones take their flags.
      if (*v.mesh.nelem * 100.0 / v.mesh.melem >= 98.0) {
        int nele00 = 0;
        const int from = 0;
        cmprestet0(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, &nele00, &from,
                   v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel,
                   v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.stamps.mark, v.stamps.tmark,
                   v.meas.coltet, v.stamps.base, v.meas.velem, v.meas.qelem, v.meas.helem, nesw0,
                   lesw0, nesw1, lesw1, s.memspa);
        *nfree = 0;
        for (int t = 1; t <= *v.mesh.nelem; ++t)
          v.edges.ledge[t - 1] = tagged(*lines.ndomn, lines.tagvol, v.meas.coltet[t - 1]) ? 0 : -2;
      }
      if (*v.mesh.nelem * 100.0 / v.mesh.melem >= 98.0) {
        print_text("  ## ERROR: KR_SWAPLIST: KR_SWAPGEN: NO MORE AVAILABLE SPACE ");
        dravik::detail::note_short_of_room();
        return;
      }
    }
  });
}

}  // namespace

extern "C" {

void kr_swaplist(int* /*nopt*/, int* iopt, const int* icav, int64_t* izor, const int* niopt,
                 int* iiopt, double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, const int* nsurf, const int* fxsurf, const int* ndomn,
                 const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, const double* htar2, const int* iblmet,
                 int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
                 double* aface, double* qface, const double* qunchk, int* leswp, const int* medge,
                 int* nesw0, int* lesw0, int* nesw1, int* lesw1, int* nfree, int* lefre,
                 const int* ndiag, int* ldiag, int* memspa, int* imem) {
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .iopt = iopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = leswp}};
  const SwapSettings s{icav, niopt, iblmet, fxsurf, iiopt, memspa, imem, diopt, htar2, qunchk};
  swap_list(v, {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol}, s, nesw0, lesw0, nesw1, lesw1,
            nfree, lefre, *ndiag, ldiag);
}

}  // extern "C"

namespace dravik::detail {

void swap_volume(MeshView& v, const ReadOnly<LinesSurfaces>& lines, const SweepLists& l, int nstat,
                 int* gstat) {
  SweepSetup ss;
  if (!begin_sweep(v, nstat, gstat, ss)) return;
  const int verbosity = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  const int iblmet = 0, niopt = dravik::detail::kOptionSlots, ndiag = 6;
  int imem = 0, nfree = 0;
  int* lesw0 = l.ledg1;
  int* lesw1 = l.ledg2;
  int nesw0 = first_pool(v, lines, l, ss.qunchk, lesw0), nesw1 = 0;
  const SwapSettings settings{&ss.icav,  &niopt, &iblmet,  l.fxsurf,  ss.iiopt,
                              ss.memspa, &imem,  ss.diopt, &ss.htar2, &ss.qunchk};
  auto sweep = [&](int& nin, int* in, int& nout, int* out, int* ldiag) {
    swap_list(v, lines, settings, &nin, in, &nout, out, &nfree, l.lefre, ndiag, ldiag);
    cmparray(&v.mesh.nnode, v.mesh.nelem, &nout, v.mesh.intmat, out);
  };
  // The next pool: what a sweep created, its worse neighbours, and the caller's front after.
  auto follow = [&](int& n, int* list) {
    grow_pool(v.mesh.nnode, v.mesh.esuel, v.meas.qelem, v.meas.coltet, ss.qunchk, v.stamps.mark,
              v.stamps.tmark, v.edges.medge, n, list);
    if (*l.ifro > 0)
      dravik::detail::append_to_front(v.mesh.nnode, *v.mesh.nelem, v.mesh.intmat, n, list, *l.mefro,
                                      *l.nefro, l.lefro);
  };
  for (int ipass = 1; nesw0 > 0 && ipass < 20; ++ipass) {
    if (verbosity >= 2)
      (say(" ") << nesw0 << " tets in pool "
                << " q-unchecked " << ss.qunchknrm)
          .write();
    int ldiag_a[6], ldiag_b[6];
    sweep(nesw0, lesw0, nesw1, lesw1, ldiag_a);
    if (verbosity >= 3) (say(" nesw1 ") << nesw1 << nfree).write();
    follow(nesw1, lesw1);
    if (verbosity >= 3) (say(" nesw1 ") << nesw1 << " ifro " << *l.ifro).write();
    sweep(nesw1, lesw1, nesw0, lesw0, ldiag_b);
    if (verbosity >= 3) (say(" nesw0 ") << nesw0).write();
    follow(nesw0, lesw0);
    if (verbosity >= 3) (say(" nesw0 ") << nesw0 << " ipass = " << ipass).write();
    int sum[6];
    for (int k = 0; k < 6; ++k) {
      sum[k] = ldiag_a[k] + ldiag_b[k];
      if (k < nstat) gstat[k] += sum[k];
    }
    if (verbosity >= 3) dravik::detail::print_operator_line(sum);
  }
  dravik::detail::sweep_histogram(v);
}

}  // namespace dravik::detail

extern "C" {

void kr_swapvol(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nsurf,
                const int* /*bsurf*/, const int* fxsurf, const int* ndomn, const int* tagvol,
                int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, int* colpoi, int* coltet, const int* medge, int* lefre, int* ledge,
                int* ledg1, int* ledg2, const int* ifro, const int* mefro, int* nefro, int* lefro,
                const int* nstat, int* gstat) {
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = ledge}};
  dravik::detail::swap_volume(v, {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
                              {fxsurf, lefre, ledg1, ledg2, ifro, mefro, nefro, lefro}, *nstat,
                              gstat);
}

}  // extern "C"
