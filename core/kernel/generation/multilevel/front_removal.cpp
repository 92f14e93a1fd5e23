#include <algorithm>
#include <cstdio>

#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/front_operators.h"
#include "core/kernel/generation/multilevel/front_operators_forms.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/insmetgen_work.h"
#include "core/kernel/volume/point_removal/point_removal.h"
#include "core/kernel/volume/point_removal/point_removal_forms.h"
#include "core/kernel/volume/volume_operators/remesh_lists.h"

namespace {

using dravik::detail::say;

// The neighbours of a vertex, and the faces of the best re-insertion's hull.
constexpr int kNeighbours = 64000, kHullFaces = 1000;
// A neighbour this close (metric length) is a short edge; the re-insertion's quality target.
constexpr double kShort = 0.7, kQualityTarget = dravik::cavity::kRemovalQualityCeiling;

struct Neighbours : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOINQ0 NEIGHBOURS";
};
struct NeighbourEdges : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOINQ0 NEIGHBOUR TETRAHEDRA";
};
struct NeighbourFlags : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOINQ0 NEIGHBOUR FLAGS";
};
struct HullFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOINQ0 HULL FACES";
};

bool holds(const int* intmat, int nelem, int ie, int ip) {
  if (ie < 1 || ie > nelem || intmat[4 * (ie - 1)] <= 0) return false;
  const int* v = intmat + 4 * (ie - 1);
  return std::find(v, v + 4, ip) != v + 4;
}

}  // namespace

namespace dravik::detail {

void remove_point_front(const OperatorSettings& set, const OperatorMesh& m,
                        const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                        const Stamps& stamps, const PointsToRemove& pts, const ChangeLists& ch,
                        const OperatorTally& tally, const CavityWorkMemory& wk) {
  const int nprem = *pts.nprem;
  *ch.nefro = 0;
  *tally.icomp = 0;
  const int nel00 = *m.nelem;
  const long mprel = std::max(4L * nprem, 6000000L);
  auto co = table<3>(m.coord);
  auto mt = table<6>(metric.met);
  dravik::run_entry([&] {
    WorkLease<Neighbours> psupo(kNeighbours);
    WorkLease<NeighbourEdges> hashel(kNeighbours);
    WorkLease<NeighbourFlags> hashfr(kNeighbours);
    WorkLease<HullFaces> facav(2 * kHullFaces);
    // Zeroed lazily: the operator reads the few face colours of its cavity.
    ZeroedBuffer<int> colfac(m.mface);
    const int mhash = kNeighbours, mfcav = kHullFaces, rule = 1;
    const double qmatar = kQualityTarget;
    int istat[10];
    double rstat[10];
    // The best reconnection's records, filled once for the pass; the candidates' count, the
    // height bound and the results are the vertex's own, set per call.
    const BestReconnection reconnection{.ndimn = &m.ndimn,
                                        .nnode = &m.nnode,
                                        .npoin = m.npoin,
                                        .nelem = m.nelem,
                                        .nface = m.nface,
                                        .coord = m.coord,
                                        .met = metric.met,
                                        .intmat = m.intmat,
                                        .esuel = m.esuel,
                                        .lpoib = m.lpoib,
                                        .niopt = set.niopt,
                                        .iiopt = set.iiopt,
                                        .diopt = set.diopt,
                                        .nsurf = lines.nsurf,
                                        .fxsurf = lines.fxsurf,
                                        .bface = m.bface,
                                        .fsufa = m.fsufa,
                                        .lfasu = m.lfasu,
                                        .velem = m.velem,
                                        .helem = m.helem,
                                        .qelem = m.qelem,
                                        .colpoi = pts.colpoi,
                                        .coltet = m.coltet,
                                        .colfac = colfac.data(),
                                        .ipins = nullptr,
                                        .qmaxi = nullptr,
                                        .qmatar = &qmatar,
                                        .hloc2 = nullptr,
                                        .icrit = set.icrit,
                                        .mark = stamps.mark,
                                        .pmark = stamps.pmark,
                                        .tmark = stamps.tmark,
                                        .fmark = stamps.fmark,
                                        .mesup = &wk.mesup,
                                        .nesup = wk.nesup,
                                        .elsup = wk.elsup,
                                        .ilsup = wk.ilsup,
                                        .mfsup = &wk.mfsup,
                                        .nfsup = wk.nfsup,
                                        .fasup = wk.fasup,
                                        .mpsup = &mhash,
                                        .npsup = nullptr,
                                        .psupo = psupo.data(),
                                        .mfcav = &mfcav,
                                        .nfcav = nullptr,
                                        .facav = facav.data(),
                                        .ierro = nullptr};
    auto compact = [&] {
      *tally.icomp = 1;
      fill_free_slots(set.izor, m.ndimn, m.nnode, *m.npoin, nel00, *m.nelem, *m.nface, m.coord,
                      m.intmat, m.esuel, m.bface, m.fsufa, m.lfasu, stamps.mark, stamps.tmark,
                      m.coltet, stamps.base, m.velem, m.qelem, m.helem, *ch.nefro, ch.lefro,
                      nullptr, *ch.nfree, ch.lfree, tally.memspa);
      *tally.icomp = 0;
    };
    for (int pos = 1; pos <= nprem; ++pos) {
      const int iprem = pts.lprem[pos - 1];
      // The vertex arrays describe 1..npoin only: an entry beyond is skipped too.
      if (iprem <= 0 || iprem > *m.npoin) {
        (say("!!!! iprem out of bounds") << iprem).write();
        continue;
      }
      if (m.lpoib[iprem - 1] != 0 || stamps.base[iprem - 1] <= 0) continue;
      const int ielem = stamps.base[iprem - 1];
      if (!holds(m.intmat, *m.nelem, ielem, iprem)) {
        stamps.base[iprem - 1] = 0;
        continue;
      }
      *wk.nfsup = 0;
      *wk.nesup = 0;
      int degre = 0, degfr = 0, npsup = 0, ifull = 0, ierro = 0;
      edge3incomplete(&m.nnode, m.npoin, m.nelem, m.intmat, m.esuel, stamps.pmark, stamps.tmark,
                      stamps.mark, &iprem, &ielem, &wk.mesup, wk.nesup, wk.elsup, wk.ilsup, &degre,
                      &degfr, &mhash, &npsup, psupo.data(), hashfr.data(), hashel.data(), &ifull,
                      &ierro);
      if (ierro != 0) {
        say("  ## ERROR: REMVOLEDGE: EDGE3/BALL3 FAILS ").write();
        (say("  POINT ") << iprem << "ELEM " << ielem).write();
        continue;
      }
      if (pts.chklen >= 2) {
        int kept = 0;
        for (int k = 0; k < npsup; ++k) {
          const int nb = psupo[k];
          if (getlenedg3(co.col(nb), mt.col(nb), co.col(iprem), mt.col(iprem), &rule) < kShort)
            psupo[kept++] = nb;
        }
        npsup = kept;
        if (npsup == 0) {
          pts.lprem[pos - 1] = -iprem;
          continue;
        }
      }
      bool foreign = false;
      for (int k = 0; k < *wk.nesup && !foreign; ++k) {
        const int c = m.coltet[wk.elsup[k] - 1];
        foreign = c < 1 || c > *lines.ndomn || lines.tagvol[c - 1] != 1;
      }
      if (foreign) continue;
      double hloc2 = -1;
      if (*set.htar2 > 0) {
        hloc2 = *set.htar2;
        for (int k = 0; k < *wk.nesup; ++k) hloc2 = std::min(hloc2, m.helem[wk.elsup[k] - 1]);
      }
      inssethtar2(set.niopt, set.iiopt, set.diopt, &hloc2);
      int ipins = 0, nfcav = 0;
      double qmaxi = 0;
      BestReconnection choice = reconnection;
      choice.ipins = &ipins;
      choice.qmaxi = &qmaxi;
      choice.hloc2 = &hloc2;
      choice.npsup = &npsup;
      choice.nfcav = &nfcav;
      choice.ierro = &ierro;
      best_reconnection(choice);
      // Above the target no cavity was built for ipins: the ball alone is none to hand on.
      if (ierro != 0 || ipins <= 0 || qmaxi >= qmatar) continue;
      const int nel0 = *m.nelem;
      // A refusal for room that the free slots can answer is a compaction and the same vertex
      // again, not a shortage.
      HeldRoomNotes held;
      ierro = run_cavity_operator(set, m, lines, metric, stamps, pts.colpoi, colfac.data(), wk,
                                  ipins, tally.imem, istat, rstat);
      if (*tally.imem == 1) {
        if (*ch.nfree >= istat[4] && *ch.nfree > 0) {
          held.forget();
          compact();
          --pos;
          continue;
        }
        say("   ").write();
        say("  ## ERROR: ADAPVOLGLO: REMVOLEDGE: NO MORE/ENOUGH SPACE AVAILABLE ").write();
        note_short_of_room();
        say("   ").write();
        return;
      }
      if (ierro != 0) {
        count_error(tally.errors, kFrontFailures, ierro);
        count_error(tally.errors, kFrontFailures, kOperatorRefused);
        ++*tally.nrej;
        continue;
      }
      ++*tally.nop;
      *tally.ndone += istat[0] + istat[1];
      stamps.lpoin[ipins - 1] = ipins;
      record_created(m.nnode, m.melem, nel0, *m.nelem, m.intmat, *ch.nefro, ch.lefro, stamps.base,
                     nullptr);
      record_freed(*wk.nesup, wk.elsup, *ch.nfree, ch.lfree);
      stamps.base[iprem - 1] = 0;
      if (*ch.nfree > mprel) {
        compact();
        --pos;
      }
    }
    if (*tally.icomp > 0) compact();
  });
}

}  // namespace dravik::detail

extern "C" {

void remvolpoinq0(const int* chklen, int64_t* izor, const int* niopt, int* iiopt, double* diopt,
                  const int* /*isopt*/, const double* /*dsopt*/, const int* ndimn, const int* nnode,
                  const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                  const int* mface, const int* mboun, const int* npoin, int* nelem, int* nface,
                  const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                  int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                  int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                  const double* met, double* velem, double* qelem, double* helem, double* aface,
                  double* qface, const int* nsurf, const int* fxsurf, const int* ndomn,
                  const int* tagdom, int* icrit, const double* htar2, const int* nprem, int* lprem,
                  const int* /*iblmet*/, const int* colpoi, int* coltet, int* nefro, int* lefro,
                  int* nfree, int* lfree, int* nrem, int* nop, int* nrej, const int* /*merror*/,
                  int* mrger, const int* /*gerbk*/, const int* mesup, int* nesup, int* elsup,
                  int* ilsup, const int* mfsup, int* nfsup, int* fasup, int* /*ifsup*/,
                  const int* mcsrf, const int* mcnew, int* lcsrf, int* lcnew, const int* mchsh,
                  const int* mhash, int* lchsh, int* work, const int* wksiz, int* memspa,
                  int* icomp, int* imem) {
  namespace dd = dravik::detail;
  dd::remove_point_front(
      {.izor = izor,
       .niopt = niopt,
       .iiopt = iiopt,
       .diopt = diopt,
       .icrit = icrit,
       .htar2 = htar2},
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet),
      {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagdom}, {.met = met},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.chklen = *chklen, .nprem = nprem, .lprem = lprem, .colpoi = colpoi},
      {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
      dd::front_tally_of(nrem, nop, nrej, mrger, memspa, icomp, imem),
      dd::cavity_work_memory_of(mesup, nesup, elsup, ilsup, mfsup, nfsup, fasup, mcsrf, mcnew,
                                lcsrf, lcnew, mchsh, mhash, lchsh, work, wksiz));
}

}  // extern "C"
