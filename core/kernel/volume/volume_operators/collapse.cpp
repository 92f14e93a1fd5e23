#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/base/common/height_rules.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/volume_operators/remesh_lists.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"
#include "core/kernel/volume/volume_services/volume_cavity.h"

namespace {

using dravik::detail::say;

// Local edges of the collapse: (1,2) (2,3) (3,1) (1,4) (2,4) (3,4).
constexpr int kEdge[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};

// Neighbour list of a point to remove; a larger list is cut.
constexpr int kNeighbours = 64000;
// Metric length within which a neighbour may take the removed point's place.
constexpr double kTarget = 0.7;
// Failure codes of a target.
constexpr int kQuickRejection = 1010;
constexpr int kCavityFailed = 1011;
// With the work memory: the cavity growth, the reconnection and an overflowing extension.
constexpr int kGrowthFailed = 1012;
constexpr int kReconnectionFailed = 1013;
constexpr int kExtensionFull = 1001;

struct BallList : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOIN0 CAVITY";
};
struct BallIndex : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOIN0 CAVITY INDICES";
};
struct BallCopy : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOIN0 BALL";
};
struct FaceList : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOIN0 FACES";
};
struct Neighbours : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOIN0 NEIGHBOURS";
};
struct NeighbourEdges : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOIN0 NEIGHBOUR TETRAHEDRA";
};
struct NeighbourFlags : dravik::WorkUse<int> {
  static constexpr char name[] = "REMVOLPOIN0 NEIGHBOUR FLAGS";
};

// Calls f(p) for each vertex of the listed live tetrahedra, four per tetrahedron, in order.
template <class F>
void for_each_listed_vertex(const int* intmat, int nelem, int nefro, const int* lefro, F&& f) {
  auto im = dravik::table<4>(intmat);
  for (int k = 0; k < nefro; ++k) {
    const int ie = lefro[k];
    if (ie <= 0 || ie > nelem || im(1, ie) <= 0) continue;
    for (int j = 1; j <= 4; ++j) f(ie, im(j, ie));
  }
}

// Lists p once (stamp mark) when interior, with base ie.
inline void list_interior(int p, int ie, const int* lpoib, int mark, int* pmark, int* base,
                          int* nprem, int* lprem) {
  if (pmark[p - 1] == mark || lpoib[p - 1] != 0) return;
  pmark[p - 1] = mark;
  base[p - 1] = ie;
  lprem[(*nprem)++] = p;
}

}  // namespace

extern "C" {

void shodge3_el(int64_t* /*izor*/, const int* /*ndimn*/, const int* /*nnode*/, const int* /*npoin*/,
                const int* nelem, const double* coord, const int* lpoib, const double* met,
                const int* intmat, const int* /*esuel*/, int* mark, int* pmark, const int* nefro,
                const int* lefro, const double* lnsho, const int* medge, int* nedge, int* inpoed,
                int* nesho, int* lesho, double* vesho, int* lhelp, int* lhel2, int* ierro) {
  *ierro = 0;
  *nedge = 0;
  *nesho = 0;
  auto pm = dravik::vec(pmark);
  auto deg = dravik::vec(lhel2);
  auto head = dravik::vec(lhelp);
  auto table = dravik::table<2>(inpoed);
  auto im = dravik::table<4>(intmat);
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  // How many listed tetrahedra hold each vertex (minus one): edges are keyed on the end with
  // fewer, which keeps the chains short.
  const int count = *mark + 1;
  for_each_listed_vertex(intmat, *nelem, *nefro, lefro, [&](int, int p) {
    if (pm(p) == count) {
      deg(p) += 1;
    } else {
      pm(p) = count;
      deg(p) = 0;
    }
  });
  *mark += 2;
  const int stamp = *mark;
  const int rule = 1;
  for (int k = 0; k < *nefro; ++k) {
    const int ie = lefro[k];
    if (ie <= 0 || ie > *nelem || im(1, ie) <= 0) continue;
    for (int j = 0; j < 6; ++j) {
      const int a = im(kEdge[j][0], ie), b = im(kEdge[j][1], ie);
      // Ties go to the lower number: taking the edge's first end would key an edge met in
      // two orientations on both ends, and enter it twice.
      const int o = deg(b) < deg(a) || (deg(b) == deg(a) && b < a) ? b : a, t = o == a ? b : a;
      if (lpoib[o - 1] != 0 && lpoib[t - 1] != 0) continue;
      int next = 0;
      if (pm(o) == stamp) {
        // A chain runs to older entries only: a link that does not is no chain (a table that
        // shares its array with the short list), and the walk stops there.
        int e = head(o);
        while (e >= 1 && e <= *nedge && table(2, e) != t) e = table(1, e) < e ? table(1, e) : -1;
        if (e != 0) continue;
        next = head(o);
      }
      if (*nedge >= *medge) {
        (say("  ## ERROR: SHODGE3_EL: INCREASE MEDGE ") << *medge).write();
        dravik::detail::note_short_of_room();
        *nedge = *medge;
        *ierro = 1;
        return;
      }
      const int e = ++*nedge;
      table(1, e) = next;
      table(2, e) = t;
      head(o) = e;
      pm(o) = stamp;
      const double len = getlenedg3(co.col(o), mt.col(o), co.col(t), mt.col(t), &rule);
      if (len < *lnsho) {
        lesho[2 * *nesho] = ie;
        lesho[2 * *nesho + 1] = j + 1;
        vesho[*nesho] = len;
        *nesho += 1;
      }
    }
  }
}

void edge2prem(const int* /*nnode*/, const int* /*npoin*/, const int* /*nelem*/, const int* nesho,
               const int* lpoib, const int* edsho, const int* intmat, int* mark, int* pmark,
               int* base, int* nprem, int* lprem) {
  *mark += 1;
  *nprem = 0;
  auto im = dravik::table<4>(intmat);
  for (int k = 0; k < *nesho; ++k) {
    const int ie = edsho[2 * k], j = edsho[2 * k + 1];
    for (int end = 0; end < 2; ++end)
      list_interior(im(kEdge[j - 1][end], ie), ie, lpoib, *mark, pmark, base, nprem, lprem);
  }
}

void lefro2prem(const int* /*nnode*/, const int* /*npoin*/, const int* nelem, const int* nefro,
                const int* lpoib, const int* lefro, const int* intmat, int* mark, int* pmark,
                int* base, int* nprem, int* lprem) {
  *mark += 1;
  *nprem = 0;
  for_each_listed_vertex(intmat, *nelem, *nefro, lefro, [&](int ie, int p) {
    list_interior(p, ie, lpoib, *mark, pmark, base, nprem, lprem);
  });
}

}  // extern "C"

namespace dravik::detail {

void remove_volume_points(const OperatorSettings& set, const OperatorMesh& m,
                          const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                          const Stamps& stamps, const PointsToRemove& pts, const ChangeLists& ch,
                          const OperatorTally& tally) {
  // Without a target the flat bound is set per point: the caller's record gets its value back.
  const double htar2_record = insgethtar2(set.niopt, set.iiopt, set.diopt);
  dravik::run_entry([&] {
    const int mesup = m.melem, mfsup = m.mface;
    dravik::WorkLease<BallList> elsup(mesup);
    dravik::WorkLease<BallIndex> ilsup(mesup);
    dravik::WorkLease<BallCopy> ball(mesup);
    dravik::WorkLease<FaceList> fasup(mfsup);
    // Zeroed lazily: a pass touches only the few entries it uses, not the whole capacity.
    dravik::ZeroedBuffer<int> colfac(mfsup);
    dravik::WorkLease<Neighbours> psupo(kNeighbours);
    dravik::WorkLease<NeighbourEdges> hashel(kNeighbours);
    dravik::WorkLease<NeighbourFlags> hashfr(kNeighbours);
    const int nel00 = *m.nelem;
    const long threshold = std::max(6000000L, 4L * *pts.nprem);
    *ch.nefro = 0;
    *tally.icomp = 0;
    auto im = dravik::table<4>(m.intmat);
    auto co = dravik::table<3>(m.coord);
    auto mt = dravik::table<6>(metric.met);
    const int rule = 1, mhash = kNeighbours, nstat = 10, ngefa = 0, one = 1;
    int istat[10], gefac[1] = {0};
    double rstat[10];
    // The extension's records, and the lists it works in.
    const CavityOptionRecord opts{.niopt = set.niopt, .iiopt = set.iiopt, .diopt = set.diopt};
    const ReadOnly<VolumeMesh> read_mesh = read_only_mesh(m);
    const ReadOnly<Boundary> read_bnd = read_only_boundary(m);
    const ReadOnly<Measures> read_meas{.velem = m.velem,
                                       .qelem = m.qelem,
                                       .helem = m.helem,
                                       .colpoi = pts.colpoi,
                                       .coltet = m.coltet};
    int nesup = 0, nfsup = 0;
    const CavityWithFaces cavity{.mesup = mesup,
                                 .nesup = &nesup,
                                 .elsup = elsup.data(),
                                 .mfsup = mfsup,
                                 .nfsup = &nfsup,
                                 .fasup = fasup.data()};
    auto compact = [&] {
      *tally.icomp = 1;
      dravik::detail::fill_free_slots(set.izor, m.ndimn, m.nnode, *m.npoin, nel00, *m.nelem,
                                      *m.nface, m.coord, m.intmat, m.esuel, m.bface, m.fsufa,
                                      m.lfasu, stamps.mark, stamps.tmark, m.coltet, stamps.base,
                                      m.velem, m.qelem, m.helem, *ch.nefro, ch.lefro, nullptr,
                                      *ch.nfree, ch.lfree, tally.memspa);
      *tally.icomp = 0;
    };
    for (int i = 1; i <= *pts.nprem; ++i) {
      const int iprem = pts.lprem[i - 1];
      if (iprem <= 0 || m.lpoib[iprem - 1] != 0 || stamps.base[iprem - 1] <= 0) continue;
      const int ielem = stamps.base[iprem - 1];
      if (ielem > *m.nelem || im(1, ielem) <= 0 ||
          std::find(im.col(ielem), im.col(ielem) + 4, iprem) == im.col(ielem) + 4) {
        stamps.base[iprem - 1] = 0;
        continue;
      }
      int nball = 0, degre = 0, degfr = 0, npsup = 0, ifull = 0, ierro = 0;
      edge3incomplete(&m.nnode, m.npoin, m.nelem, m.intmat, m.esuel, stamps.pmark, stamps.tmark,
                      stamps.mark, &iprem, &ielem, &mesup, &nball, elsup.data(), ilsup.data(),
                      &degre, &degfr, &mhash, &npsup, psupo.data(), hashfr.data(), hashel.data(),
                      &ifull, &ierro);
      if (ierro != 0) {
        say("  ## ERROR: REMVOLEDGE: EDGE3/BALL3 FAILS ").write();
        (say("  POINT ") << iprem << "ELEM " << ielem).write();
        continue;
      }
      if (pts.chklen >= 2) {
        int kept = 0;
        for (int k = 0; k < npsup; ++k) {
          const int nb = psupo[k];
          if (getlenedg3(co.col(nb), mt.col(nb), co.col(iprem), mt.col(iprem), &rule) < kTarget)
            psupo[kept++] = nb;
        }
        npsup = kept;
        if (npsup == 0) {
          pts.lprem[i - 1] = -iprem;
          continue;
        }
      }
      bool foreign = false;
      for (int k = 0; k < nball && !foreign; ++k) {
        const int c = m.coltet[elsup[k] - 1];
        // A colour outside the domain table is not the pass's to change either.
        foreign = c < 1 || c > *lines.ndomn || lines.tagvol[c - 1] != 1;
      }
      if (foreign) continue;
      const double hball2 =
          dravik::detail::cavity_height2(*set.htar2, nball, elsup.data(), m.helem);
      for (int k = 0; k < nball; ++k) ball[k] = elsup[k];
      const int step = npsup <= 20 ? 1 : npsup / 10;
      bool retry = false;
      for (int k = 0; k < npsup; k += step) {
        const int ipins = psupo[k];
        // With the work memory a point counts one failure, that of its last sampled target,
        // under the stage's code and the stage's own.
        const bool last = k + step >= npsup;
        auto failed = [&](int stage, int code, int main_code) {
          if (pts.locwk == nullptr) {
            dravik::detail::count_error(tally.errors, *tally.merror, main_code);
          } else if (last) {
            dravik::detail::count_error(tally.errors, *tally.merror, stage);
            if (code != 0) dravik::detail::count_error(tally.errors, *tally.merror, code);
          }
        };
        nesup = nball;
        for (int m = 0; m < nball; ++m) elsup[m] = ball[m];
        const int nel0 = *m.nelem;
        const double length =
            getlenedg3(co.col(ipins), mt.col(ipins), co.col(iprem), mt.col(iprem), &rule);
        if (pts.chklen > 0 && length > kTarget) continue;
        double hloc2 = dravik::detail::collapse_height2(hball2, *set.htar2, length);
        inssethtar2(set.niopt, set.iiopt, set.diopt, &hloc2);
        fastrejsurf(&m.ndimn, &m.nnode, m.npoin, m.nelem, m.coord, m.intmat, m.esuel, stamps.mark,
                    stamps.tmark, &ipins, &nesup, elsup.data(), &hloc2, &ierro);
        if (ierro != 0) {
          failed(kQuickRejection, ierro, kQuickRejection);
          continue;
        }
        inssetivolonly(set.niopt, set.iiopt, set.diopt, &one);
        nfsup = 0;
        inccavvol(set.niopt, set.iiopt, set.diopt, &m.ndimn, &m.nnode, m.npoin, &ipins,
                  &m.lpoib[ipins - 1], m.coord, lines.nsurf, lines.fxsurf, m.nface, m.nelem,
                  m.bface, m.fsufa, m.lfasu, m.intmat, m.esuel, stamps.mark, stamps.fmark,
                  stamps.tmark, pts.colpoi, m.coltet, colfac.data(), &mfsup, &nfsup, fasup.data(),
                  &mesup, &nesup, elsup.data(), &ierro);
        if (ierro != 0) {
          failed(kGrowthFailed, ierro, kCavityFailed);
          continue;
        }
        int nesbk = nesup, iwarn = 0;
        extend_kept_point_cavity(opts, read_mesh, read_bnd, metric, read_meas, stamps, ipins,
                                 set.icrit, hloc2, cavity, &iwarn, &ierro);
        if (pts.locwk != nullptr && ierro > 0) {
          // A full extension list keeps the cavity it reached, which the reduction may mend.
          dravik::detail::count_error(tally.errors, *tally.merror, kExtensionFull);
          dravik::detail::count_error(tally.errors, *tally.merror, ierro);
          ierro = 0;
        }
        if (ierro == 0)
          ierro = reduce_cavity(opts, read_mesh, metric, read_meas, stamps, ipins, hloc2, nesbk,
                                &nesup, elsup.data(), ilsup.data());
        if (ierro != 0 || nesup == 0) {
          failed(kCavityFailed, ierro, kCavityFailed);
          continue;
        }
        nfsup = 0;
        // A refusal for room that the free slots can answer is a compaction and the same
        // point again, not a shortage.
        dravik::detail::HeldRoomNotes held;
        const CavityMesh cm = dravik::detail::cavity_mesh(
            set.izor, set.niopt, set.iiopt, set.diopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr,
            &m.melem, &m.mface, m.npoin, m.nboun, m.nelem, m.nface, m.coord, m.intmat, m.esuel,
            m.bface, m.fsufa, m.lfasu, m.lpoib, m.bconi, m.bconr, metric.met, m.velem, m.helem,
            m.qelem, m.aface, m.qface, stamps.pmark, stamps.fmark, stamps.tmark, stamps.mark,
            m.coltet,
            {.ipoi1 = ipins,
             .ngefa = ngefa,
             .gefac = gefac,
             .nsurf = lines.nsurf,
             .blref = lines.fxsurf,
             .colpoi = pts.colpoi,
             .colfac = colfac.data()});
        const InsertionLists lists{.mfsup = mfsup,
                                   .nfsup = &nfsup,
                                   .fasup = fasup.data(),
                                   .mesup = mesup,
                                   .nesup = &nesup,
                                   .elsup = elsup.data(),
                                   .imem = tally.imem,
                                   .nstat = nstat,
                                   .istat = istat,
                                   .rstat = rstat,
                                   .ierro = &ierro};
        if (pts.locwk == nullptr)
          insert_point(cm, lists);
        else
          insert_point_locwk(cm, lists, *pts.locwk);
        if (*tally.imem == 1) {
          if (*ch.nfree >= istat[4] && *ch.nfree > 0) {
            held.forget();
            compact();
            retry = true;
            break;
          }
          say("   ").write();
          say("  ## ERROR: ADAPVOLGLO: REMVOLEDGE: NO MORE/ENOUGH SPACE AVAILABLE ").write();
          dravik::detail::note_short_of_room();
          say("   ").write();
          return;
        }
        if (ierro != 0) {
          if (pts.locwk != nullptr && last)
            (say(" rej insmetgen nesup ") << nesup << ierro).write();
          failed(kReconnectionFailed, ierro, ierro);
          continue;
        }
        *tally.nop += 1;
        stamps.lpoin[ipins - 1] = ipins;
        *tally.ndone += istat[0] + istat[1];
        dravik::detail::record_created(m.nnode, m.melem, nel0, *m.nelem, m.intmat, *ch.nefro,
                                       ch.lefro, stamps.base, nullptr);
        dravik::detail::record_freed(nesup, elsup.data(), *ch.nfree, ch.lfree);
        stamps.base[iprem - 1] = 0;
        if (*ch.nfree > threshold) compact();
        break;
      }
      // After a compaction for room, the same point again.
      if (retry) --i;
    }
  });
  if (*set.htar2 <= 0) inssethtar2(set.niopt, set.iiopt, set.diopt, &htar2_record);
}

}  // namespace dravik::detail

extern "C" {

void remvolpoin0(const int* chklen, int64_t* izor, const int* niopt, int* iiopt, double* diopt,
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
                 int* nfree, int* lfree, int* nrem, int* nop, int* nrej, const int* merror,
                 int* mrger, const int* /*gerbk*/, int* memspa, int* icomp, int* imem) {
  namespace dd = dravik::detail;
  const dd::OperatorMesh m =
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet);
  const dd::ReadOnly<dd::LinesSurfaces> lines{
      .nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagdom};
  const dd::Stamps stamps{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  dd::remove_volume_points({.izor = izor,
                            .niopt = niopt,
                            .iiopt = iiopt,
                            .diopt = diopt,
                            .icrit = icrit,
                            .htar2 = htar2},
                           m, lines, {.met = met}, stamps,
                           {.chklen = *chklen, .nprem = nprem, .lprem = lprem, .colpoi = colpoi},
                           {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
                           {.ndone = nrem,
                            .nop = nop,
                            .nrej = nrej,
                            .merror = merror,
                            .errors = mrger,
                            .memspa = memspa,
                            .icomp = icomp,
                            .imem = imem});
}

}  // extern "C"
