#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/hilbert.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"
#include "core/kernel/volume/volume_operators/remesh_lists.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_operators/wall_distance.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"
#include "core/kernel/volume/volume_services/delaunay.h"
#include "core/kernel/volume/volume_services/volume_cavity.h"

namespace {

using dravik::detail::say;

// Capacities of the insertion's cavity lists.
constexpr int kCavity = 50000;
constexpr int kCavityFaces = 5096;
// The Delaunay growth stops at this many tetrahedra.
constexpr int kGrowth = 128;
// The star-shaping of delselvo keeps its own face list.
constexpr int kStarFaces = 1000;
// A new point this close (metric length) to a wall of a tetrahedron around the one holding it
// is not inserted either. Half the distance kept from the walls of its own tetrahedron: the
// full distance to every wall near a surface edge or corner leaves long edges there that no
// point may split.
constexpr double kWallAround = 0.5 * dravik::detail::kWallDistance;
// With icart, free vertices closer than this go with the new point.
constexpr double kAbsorb = 0.1;

struct InsCavity : dravik::WorkUse<int> {
  static constexpr char name[] = "INSVOLPOIN0 CAVITY";
};
struct InsCavityIndex : dravik::WorkUse<int> {
  static constexpr char name[] = "INSVOLPOIN0 CAVITY INDICES";
};
struct InsFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "INSVOLPOIN0 FACES";
};
struct InsOrder : dravik::WorkUse<int> {
  static constexpr char name[] = "INSVOLPOIN0 ORDER";
};
struct StarFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "DELSELVO FACES";
};

bool live_tet(const int* intmat, int nelem, int ie) {
  return ie >= 1 && ie <= nelem && intmat[4 * (ie - 1)] > 0;
}

// The germ chain cycles: the messages, then the run ends.
[[noreturn]] void germ_cycle(int cur, int next, int ip, int nelem, const int* base,
                             const int* intmat) {
  (say("  ## infinite loops in germs ! ") << cur << next).write();
  (say("  from ip  = ") << ip).write();
  const int b = base[cur - 1];
  (say("  base(ip)   ") << b).write();
  auto im = dravik::table<4>(intmat);
  if (b >= 1 && b <= nelem)
    (say(" intmat ") << im(1, b) << im(2, b) << im(3, b) << im(4, b)).write();
  for (int ie = 1; ie <= nelem; ++ie)
    if (im(1, ie) > 0 && std::find(im.col(ie), im.col(ie) + 4, ip) != im.col(ie) + 4)
      (say(" invalid base elem ") << ie).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

}  // namespace

namespace dravik::detail {

void insert_volume_points(const OperatorSettings& set, const OperatorMesh& m,
                          const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                          const Stamps& stamps, int* iback, const NewPoints& pts,
                          const ChangeLists& ch, const OperatorTally& tally) {
  *iback = 1;
  *tally.ndone = *tally.nop = *tally.nrej = *tally.icomp = 0;
  const int n = *m.npoin - *pts.npoi0;
  if (dravik_reports_progress(set.iopt)) {
    (say(" nfree ") << *ch.nfree).write();
    (say(" points to be inserted ") << n).write();
  }
  if (n <= 0) return;
  dravik::run_entry([&] {
    for (int ip = *pts.npoi0 + 1; ip <= *m.npoin; ++ip) stamps.base[ip - 1] = 0;
    dravik::WorkLease<InsOrder> lorder(n);
    kro_insertorder(&n, pts.npoi0, m.coord + 3 * static_cast<long>(*pts.npoi0), lorder.data());
    dravik::WorkLease<InsCavity> elsup(kCavity);
    dravik::WorkLease<InsCavityIndex> ilsup(kCavity);
    dravik::WorkLease<InsFaces> fasup(kCavityFaces);
    // Zeroed lazily: a pass touches only the few entries it uses, not the whole capacity.
    dravik::ZeroedBuffer<int> colfac(m.mface);
    const long threshold = std::max(4L * std::max(n, 1), 6000000L);
    const double qemax = insgetqemax(set.niopt, set.iiopt, set.diopt);
    const double off = -1;
    const int mesup = kCavity, mfsup = kCavityFaces, growth = kGrowth, nstat = 10, ngefa = 0,
              nemin = 1, idiag = 0;
    int istat[10], gefac[1] = {0};
    double rstat[10];
    // The cavity operator's mesh record; each point sets its own ipoi1.
    dravik::detail::CavityMesh cm{.izor = set.izor,
                                  .niopt = set.niopt,
                                  .iiopt = set.iiopt,
                                  .diopt = set.diopt,
                                  .ndimn = m.ndimn,
                                  .nnode = m.nnode,
                                  .nconi = m.nconi,
                                  .nconr = m.nconr,
                                  .melem = m.melem,
                                  .mface = m.mface,
                                  .npoin = m.npoin,
                                  .nboun = m.nboun,
                                  .nelem = m.nelem,
                                  .nface = m.nface,
                                  .coord = m.coord,
                                  .intmat = m.intmat,
                                  .esuel = m.esuel,
                                  .bface = m.bface,
                                  .fsufa = m.fsufa,
                                  .lfasu = m.lfasu,
                                  .lpoib = m.lpoib,
                                  .bconi = m.bconi,
                                  .bconr = m.bconr,
                                  .met = metric.met,
                                  .ngefa = ngefa,
                                  .gefac = gefac,
                                  .velem = m.velem,
                                  .helem = m.helem,
                                  .qelem = m.qelem,
                                  .aface = m.aface,
                                  .qface = m.qface,
                                  .pmark = stamps.pmark,
                                  .fmark = stamps.fmark,
                                  .tmark = stamps.tmark,
                                  .mark = stamps.mark,
                                  .nsurf = lines.nsurf,
                                  .blref = lines.fxsurf,
                                  .colpoi = pts.colpoi,
                                  .coltet = m.coltet,
                                  .colfac = colfac.data()};
    const ReadOnly<VolumeMesh> mesh = read_only_mesh(m);
    const ReadOnly<Boundary> bnd = read_only_boundary(m);
    const CavityOptionRecord opts{.niopt = set.niopt, .iiopt = set.iiopt, .diopt = set.diopt};
    const ReadOnly<Measures> reduction_meas{.qelem = m.qelem, .colpoi = pts.colpoi};
    auto co = dravik::table<3>(m.coord);
    auto mt = dravik::table<6>(metric.met);
    for (int stride : {37, 13, 7, 1}) {
      for (;;) {
        int succ = 0, fail = 0;
        for (int k = 1; k <= n; k += stride) {
          const int ip = lorder[k - 1];
          if (stamps.base[ip - 1] != 0) continue;
          int ipger = 0, ielem = 0;
          findvolgerm(&m.nnode, m.npoin, m.nelem, &ip, pts.lgerm, stamps.base, m.intmat, &ipger,
                      &ielem);
          if (!live_tet(m.intmat, *m.nelem, ielem)) {
            ++fail;
            continue;
          }
          int inear = 0, ibdry = 0, ierro = 0;
          double bary[4];
          kr_search2(&m.ndimn, &m.nnode, &ip, co.col(ip), &ielem, m.npoin, m.nface, m.nelem,
                     m.coord, m.bface, m.fsufa, m.intmat, m.esuel, stamps.tmark, stamps.mark,
                     &inear, bary, &ibdry, &ierro);
          if (ierro != 0 || ibdry != 0 || !live_tet(m.intmat, *m.nelem, inear)) {
            dravik::detail::count_error(tally.errors, *tally.merror, ierro != 0 ? ierro : 1);
            ++fail;
            continue;
          }
          // A colour outside the table is not remeshed either; nothing is counted.
          const int colour = m.coltet[inear - 1];
          if (colour < 1 || lines.tagvol[colour - 1] == 0) continue;
          if (dravik::detail::near_wall(m.ndimn, *m.npoin, m.coord, metric.met, m.intmat, m.esuel,
                                        m.bface, m.coltet, stamps.tmark, stamps.mark, inear,
                                        co.col(ip), mt.col(ip), kWallAround)) {
            stamps.base[ip - 1] = -1;
            continue;
          }
          int nesup = 0, icav = 0;
          if (!pts.seed_only) {
            inivolcav(m.npoin, m.nelem, m.coord, m.intmat, m.esuel, stamps.tmark, stamps.mark,
                      &mesup, &nesup, elsup.data(), ilsup.data(), &inear, &ip, &idiag, &icav);
            // What the cases it cannot place leave behind is no cavity: inear alone then.
            int kept = 0;
            for (int i = 0; i < nesup; ++i)
              if (elsup[i] > 0) elsup[kept++] = elsup[i];
            nesup = kept;
          }
          if (nesup == 0) elsup[nesup++] = inear;
          *set.icrit = 1;
          int iwarn = 0, igrow = 0;
          grow_delaunay_cavity(set, mesh, bnd, metric, stamps, m.coltet, pts.colpoi, nullptr, ip,
                               {.icrit = *set.icrit,
                                .mesup = pts.seed_only ? mesup : growth,
                                .nesup = &nesup,
                                .elsup = elsup.data()},
                               &iwarn, &igrow);
          double hloc = dravik::detail::cavity_height2(*set.htar2, nesup, elsup.data(), m.helem);
          if (*set.htar2 > 0) {
            hloc = dravik::detail::insertion_height2(std::min(*set.htar2, methtar2(mt.col(ip))),
                                                     m.nnode, m.coord, metric.met, m.intmat,
                                                     m.helem, ip, nesup, elsup.data());
            inssethtar2(set.niopt, set.iiopt, set.diopt, &hloc);
          }
          inssetqemax(set.niopt, set.iiopt, set.diopt, &qemax);
          ierro = reduce_cavity(opts, mesh, metric, reduction_meas, stamps, ip, hloc, nemin, &nesup,
                                elsup.data(), ilsup.data());
          if (nesup == 0 || ierro != 0) {
            ++fail;
            continue;
          }
          const int nel0 = *m.nelem;
          inssetqemax(set.niopt, set.iiopt, set.diopt, &off);
          inssethtar2(set.niopt, set.iiopt, set.diopt, &off);
          int nfsup = 0;
          // A refusal for room that the free slots can answer is a compaction and the same
          // point again, not a shortage.
          dravik::detail::HeldRoomNotes held;
          cm.ipoi1 = ip;
          dravik::detail::insert_in_cavity(cm, {},
                                           {.mfsup = mfsup,
                                            .nfsup = &nfsup,
                                            .fasup = fasup.data(),
                                            .mesup = mesup,
                                            .nesup = &nesup,
                                            .elsup = elsup.data(),
                                            .imem = tally.imem,
                                            .nstat = nstat,
                                            .istat = istat,
                                            .rstat = rstat,
                                            .ierro = &ierro});
          bool again = false;
          if (*tally.imem == 1) {
            if (*ch.nfree >= istat[4] && *ch.nfree > 0) {
              held.forget();
              again = true;
            } else {
              say("   ").write();
              say("  ## ERROR: ADAPVOLGLO: INSVOLEDGE: NO MORE/ENOUGH SPACE AVAILABLE ").write();
              dravik::detail::note_short_of_room();
              say("   ").write();
              return;
            }
          } else if (ierro != 0) {
            dravik::detail::count_error(tally.errors, *tally.merror, ierro);
            ++fail;
          } else {
            stamps.pmark[ip - 1] = 0;
            stamps.lpoin[ip - 1] = ip;
            ++succ;
            *tally.nop += 1;
            dravik::detail::record_freed(nesup, elsup.data(), *ch.nfree, ch.lfree);
            if (dravik::detail::record_created(m.nnode, m.melem, nel0, *m.nelem, m.intmat,
                                               *ch.nefro, ch.lefro, stamps.base, pts.conel))
              say(" compressing lefro ").write();
          }
          if (again || *ch.nfree > threshold) {
            *tally.icomp = 1;
            dravik::detail::fill_free_slots(set.izor, m.ndimn, m.nnode, *m.npoin, *pts.nel00,
                                            *m.nelem, *m.nface, m.coord, m.intmat, m.esuel, m.bface,
                                            m.fsufa, m.lfasu, stamps.mark, stamps.tmark, m.coltet,
                                            stamps.base, m.velem, m.qelem, m.helem, *ch.nefro,
                                            ch.lefro, pts.conel, *ch.nfree, ch.lfree, tally.memspa);
            const int done = *tally.ndone + succ;
            const std::string line = dravik::ffmt::X(7) + dravik::ffmt::I(done, 12) + " inserted " +
                                     dravik::ffmt::I(done + *pts.npoi0, 12) + " vertices " +
                                     dravik::ffmt::I(*m.nelem, 12) + " tetrahedra ";
            std::printf("%s\n", line.c_str());
            *tally.icomp = 0;
            if (again) k -= stride;
          }
        }
        *tally.ndone += succ;
        if (stride > 1) break;
        if (!(fail > 0 && succ > 0)) {
          *tally.nrej = fail;
          return;
        }
      }
    }
  });
}

}  // namespace dravik::detail

extern "C" {

void findvolgerm(const int* /*nnode*/, const int* npoin, const int* nelem, const int* ip,
                 const int* lgerm, const int* base, const int* intmat, int* ipger, int* ielem) {
  const int g = lgerm[*ip - 1];
  if (g <= 0 || g > *npoin) {
    *ielem = 0;
    *ipger = 0;
    return;
  }
  *ielem = base[g - 1];
  if (*ielem > 0) {
    *ipger = g;
    return;
  }
  // Germs point to older vertices, so a chain ends within npoin steps; one that does not
  // cycles.
  int cur = g;
  for (int step = 0;; ++step) {
    const int next = lgerm[cur - 1];
    if (next == cur || step >= *npoin) germ_cycle(cur, next, *ip, *nelem, base, intmat);
    if (next <= 0 || next > *npoin) {
      *ipger = 0;
      (say(" invalid curent germ ! => reject ") << *ielem).write();
      return;
    }
    *ielem = base[next - 1];
    if (live_tet(intmat, *nelem, *ielem)) {
      *ipger = next;
      return;
    }
    cur = next;
  }
}

}  // extern "C"

namespace dravik::detail {

void grow_delaunay_cavity(const OperatorSettings& set, const ReadOnly<VolumeMesh>& mesh,
                          const ReadOnly<Boundary>& bnd, const ReadOnly<Metric>& metric,
                          const Stamps& stamps, const int* coltet, const int* conpo,
                          const int* slver, int ipnew, const CavityGrowth& cav, int* iwarn,
                          int* ierro) {
  *stamps.mark += 1;
  *ierro = 0;
  *iwarn = 0;
  const int addsliver = insgetaddsliver(set.niopt, set.iiopt, set.diopt);
  auto el = dravik::vec(cav.elsup);
  auto tm = dravik::vec(stamps.tmark);
  auto es = dravik::table<4>(mesh.esuel);
  auto im = dravik::table<4>(mesh.intmat);
  auto co = dravik::table<3>(mesh.coord);
  auto mt = dravik::table<6>(metric.met);
  const int stamp = *stamps.mark, ip = ipnew;
  for (int i = 1; i <= *cav.nesup; ++i) {
    tm(el(i)) = stamp;
    if (coltet[el(i) - 1] != coltet[el(1) - 1]) {
      *ierro = 1;
      return;
    }
  }
  stamps.pmark[ip - 1] = stamp;
  for (int pos = 1; pos <= *cav.nesup; ++pos) {
    const int r = el(pos);
    for (int i = 1; i <= 4; ++i) {
      const int s = es(i, r);
      if (s <= 0 || tm(s) == stamp || coltet[s - 1] != coltet[r - 1]) continue;
      int inside = 0;
      if (addsliver == 1 && slver != nullptr && slver[s - 1] == 1) {
        inside = 1;
      } else if (cav.icrit == 1) {
        delcrit(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.coord, metric.met, co.col(ip),
                mt.col(ip), im.col(s), &inside);
      } else {
        delcritiso(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.coord, metric.met, co.col(ip),
                   mt.col(ip), im.col(s), &inside);
      }
      // A candidate that fails stays unstamped: another cavity tetrahedron may reach it again.
      if (!inside) continue;
      if (*cav.nesup >= cav.mesup) {
        *ierro = 1;
        return;
      }
      tm(s) = stamp;
      el(++*cav.nesup) = s;
    }
  }
  if (insgeticart(set.niopt, set.iiopt, set.diopt) != 1) return;

  // Vertices too close to the new point go with it, ball and all.
  const int y = *stamps.mark + 1, grown = *cav.nesup, rule = 1;
  for (int pos = 1; pos <= grown; ++pos) {
    const int e = el(pos);
    for (int k = 1; k <= 4; ++k) {
      const int v = im(k, e);
      if (conpo[v - 1] != 0 || stamps.pmark[v - 1] == y || bnd.lpoib[v - 1] != 0) continue;
      const double len = getlenedg3(co.col(ip), mt.col(ip), co.col(v), mt.col(v), &rule);
      if (len < kAbsorb) {
        (say(" ipnew ") << ip << " adding " << v << " len " << len).write();
        int ierr = 0;
        addibaltet(&v, &e, &mesh.nnode, mesh.nelem, mesh.intmat, mesh.esuel, stamps.mark,
                   stamps.tmark, &cav.mesup, cav.nesup, cav.elsup, &ierr);
      }
      stamps.pmark[v - 1] = y;
    }
  }
  dravik::run_entry([&] {
    dravik::WorkLease<StarFaces> fasup(kStarFaces);
    const int mfsup = kStarFaces, nsurf = 0, zero = 0;
    int nfsup = 0, istar = 0;
    inccavvol(set.niopt, set.iiopt, set.diopt, &mesh.ndimn, &mesh.nnode, mesh.npoin, &ipnew,
              &bnd.lpoib[ip - 1], mesh.coord, &nsurf, &zero, mesh.nface, mesh.nelem, bnd.bface,
              bnd.fsufa, bnd.lfasu, mesh.intmat, mesh.esuel, stamps.mark, stamps.fmark,
              stamps.tmark, conpo, coltet, &zero, &mfsup, &nfsup, fasup.data(), &cav.mesup,
              cav.nesup, cav.elsup, &istar);
  });
  *ierro = 0;
}

}  // namespace dravik::detail

extern "C" {

void delselvo(const int* niopt, int* iiopt, double* diopt, const int* ndimn, const int* nnode,
              const int* /*nconi*/, const int* /*nconr*/, const int* npoin, const int* /*nboun*/,
              const int* nelem, const int* nface, const double* coord, const int* /*bconi*/,
              const double* /*bconr*/, const int* lpoib, const int* intmat, const int* esuel,
              const int* bface, const int* fsufa, const int* lfasu, const double* met,
              const int* ipnew, const int* /*lpoin*/, const int* conpo, int* pmark, int* fmark,
              int* tmark, int* mark, const double* /*velem*/, const double* /*helem*/,
              const double* /*qelem*/, const double* /*aface*/, const double* /*qface*/,
              const int* slver, const int* coltet, const int* icrit, const double* /*htar2*/,
              const int* mesup, int* nesup, int* elsup, int* /*ilsup*/, int* /*iopen*/, int* iwarn,
              int* ierro) {
  namespace dd = dravik::detail;
  dd::grow_delaunay_cavity(
      {.niopt = niopt, .iiopt = iiopt, .diopt = diopt},
      dravik::detail::tet_mesh_of(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel),
      {.bface = bface, .lfasu = lfasu, .fsufa = fsufa, .lpoib = lpoib}, {.met = met},
      {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, coltet, conpo, slver, *ipnew,
      {.icrit = *icrit, .mesup = *mesup, .nesup = nesup, .elsup = elsup}, iwarn, ierro);
}

void insvolpoin0(const int* /*nopt*/, const int* iopt, int64_t* izor, const int* niopt, int* iiopt,
                 double* diopt, const int* /*isopt*/, const double* /*dsopt*/, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, const int* npoi0,
                 const int* npoin, int* nel00, int* nelem, int* nface, const int* nboun,
                 const double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                 const int* bconi, const double* bconr, const int* lpoib, int* base, int* lpoin,
                 int* pmark, int* tmark, int* fmark, int* mark, const double* met, double* velem,
                 double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
                 const int* fxsurf, const int* /*ndomn*/, const int* tagvol, int* icrit,
                 const double* htar2, const int* /*iblmet*/, const int* colpoi, int* coltet,
                 int* conel, const int* lgerm, int* nefro, int* lefro, int* nfree, int* lfree,
                 int* iback, const int* /*npobk*/, const int* /*nelbk*/, const int* /*nfabk*/,
                 const double* /*coobk*/, const double* /*metbk*/, const int* /*gerbk*/,
                 const int* /*intbk*/, const int* /*esubk*/, const int* /*bfabk*/,
                 const int* /*fsubk*/, const int* /*lfabk*/, const double* /*rfabk*/,
                 const int* /*marbk*/, const int* /*tmrbk*/, const int* /*fmrbk*/, int* nins,
                 int* nop, int* nrej, const int* merror, int* inser, int* memspa, int* icomp,
                 int* imem) {
  namespace dd = dravik::detail;
  const dd::OperatorMesh m =
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet);
  const dd::ReadOnly<dd::LinesSurfaces> lines{.nsurf = nsurf, .fxsurf = fxsurf, .tagvol = tagvol};
  const dd::Stamps stamps{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  dd::insert_volume_points(
      {.izor = izor,
       .iopt = iopt,
       .niopt = niopt,
       .iiopt = iiopt,
       .diopt = diopt,
       .icrit = icrit,
       .htar2 = htar2},
      m, lines, {.met = met}, stamps, iback,
      {.npoi0 = npoi0, .nel00 = nel00, .colpoi = colpoi, .lgerm = lgerm, .conel = conel},
      {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
      {.ndone = nins,
       .nop = nop,
       .nrej = nrej,
       .merror = merror,
       .errors = inser,
       .memspa = memspa,
       .icomp = icomp,
       .imem = imem});
}

}  // extern "C"
