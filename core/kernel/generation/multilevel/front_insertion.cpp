#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/generation/multilevel/front_operators.h"
#include "core/kernel/generation/multilevel/front_operators_forms.h"
#include "core/kernel/services/localisation/candidate_filter.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen_work.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"
#include "core/kernel/volume/volume_operators/remesh_lists.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"

namespace {

using dravik::detail::kFrontFailures;
using dravik::detail::say;

// Stage entries of the failure table.
constexpr int kBoundaryFilter = 998, kInitialCavity = 1004, kStarShape = 1007, kLocation = 1008,
              kDelaunay = 1009, kReduction = 1010, kOperator = 1012, kConstrained = 1016;
// work(1:16) is the operator's size record; the reduction's stack and flags follow.
constexpr int kWorkHead = 16;
// Vertices closer than this (metric length) to the new point go with it in lenselvo2.
constexpr double kClose = 0.7071067811865475;
// Vertices lenselvo2 may gather.
constexpr int kCloseVertices = 200;

void count(int* inser, int code, int stage) {
  dravik::detail::count_error(inser, kFrontFailures, code);
  dravik::detail::count_error(inser, kFrontFailures, stage);
}

bool live(const int* intmat, int nelem, int ie) {
  return ie >= 1 && ie <= nelem && intmat[4 * (ie - 1)] > 0;
}

// A front entry that names no vertex.
[[noreturn]] void bad_entry(int npfro, int ipins, int pos) {
  const char* what =
      ipins <= 0 ? "GRAVE ERROR, +NEG VERTEX IN FRONT" : "GRAVE ERROR, INV VERTEX IN FRONT";
  (say(what) << npfro << ipins << pos).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// Processor seconds accumulated per phase.
class PhaseClock {
 public:
  void start() { t0_ = std::clock(); }
  void lap(double& into) {
    const std::clock_t t = std::clock();
    into += static_cast<double>(t - t0_) / CLOCKS_PER_SEC;
    t0_ = t;
  }

 private:
  std::clock_t t0_ = 0;
};

}  // namespace

namespace dravik::detail {
namespace {

// One insertion of the front's points: the records it works on, the work its stages share (the
// cavity records, the phase clock, the sweep's tallies) and one stage per step of a point. A
// stage that refuses the point counts why and returns false; the next point follows.
class FrontPointInsertion {
 public:
  FrontPointInsertion(const OperatorSettings& set, const OperatorMesh& m,
                      const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                      const Stamps& stamps, int* iback, const PointFrontInsertion& pts,
                      const ChangeLists& ch, const OperatorTally& tally, const CavityWorkMemory& wk)
      : set(set),
        m(m),
        lines(lines),
        metric(metric),
        stamps(stamps),
        iback(iback),
        pts(pts),
        ch(ch),
        tally(tally),
        wk(wk),
        mprel(std::max(4L * pts.npfro, 6000000L)),
        opts{.niopt = set.niopt, .iiopt = set.iiopt, .diopt = set.diopt},
        read_mesh(read_only_mesh(m)),
        read_bnd{.bface = m.bface, .lfasu = m.lfasu, .fsufa = m.fsufa, .lpoib = m.lpoib},
        read_meas{.qelem = m.qelem, .colpoi = pts.colpoi},
        stacked{.mesup = wk.mesup,
                .nemin = 1,
                .nesup = wk.nesup,
                .elsup = wk.elsup,
                .lesup = wk.ilsup,
                .mstack = wk.mesup,
                .stack = wk.work + kWorkHead,
                .esumar = wk.work + kWorkHead + wk.mesup} {}

  bool start();
  void run();

 private:
  bool sweep();
  bool insert_entry(int& pos);
  bool cavity_from_base(int ipins, int b, int& inear);
  bool cavity_from_location(int ipins, int& inear);
  bool in_domain(int ipins, int inear);
  bool delaunay_cavity(int ipins, double& hloc2);
  void extend_cavity(int ipins);
  bool reduced_cavity(int ipins, double hloc2, int inear);
  bool fill_cavity(int ipins, int& pos);
  void compact();
  void report() const;
  void dump(const char* name, int ip) const {
    zmfwrtmshballmov(name, &m.ndimn, &m.mpoin, m.coord, m.intmat, wk.nesup, wk.elsup, &ip,
                     table<3>(m.coord).col(ip),
                     static_cast<int>(std::char_traits<char>::length(name)));
  }

  const OperatorSettings& set;
  const OperatorMesh& m;
  const ReadOnly<LinesSurfaces>& lines;
  const ReadOnly<Metric>& metric;
  const Stamps& stamps;
  int* const iback;
  const PointFrontInsertion& pts;
  const ChangeLists& ch;
  const OperatorTally& tally;
  const CavityWorkMemory& wk;
  // Free slots beyond this many are compacted away.
  const long mprel;
  double qemax = 0;
  const double off = -1;
  const CavityOptionRecord opts;
  const ReadOnly<VolumeMesh> read_mesh;
  const ReadOnly<Boundary> read_bnd;
  const ReadOnly<Measures> read_meas;
  const StackedCavity stacked;
  // Processor seconds per phase and the points looked at, for the closing report.
  double dt[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  long it = 0;
  PhaseClock clock;
  // The face colours, leased for the run only.
  int* colfac = nullptr;
  // The sweep's insertions and refusals.
  int nins0 = 0, nrej0 = 0;
  int istat[10];
  double rstat[10];
};

// The tallies cleared and the list checked; false when there is nothing to insert.
bool FrontPointInsertion::start() {
  (say(" points to be inserted ") << pts.npfro).write();
  say("here 1").write();
  *tally.ndone = *tally.nop = *tally.nrej = *tally.icomp = 0;
  *iback = 1;
  *set.icrit = 1;
  if (pts.npfro <= 0) {
    report();
    return false;
  }
  // A bad list ends the run, here as in a sweep: a caller told nothing of a list it handed in
  // would take the untouched mesh for the result.
  for (int pos = 1; pos <= pts.npfro; ++pos)
    if (pts.lpfro[pos - 1] <= 0 || pts.lpfro[pos - 1] > *m.npoin)
      bad_entry(pts.npfro, pts.lpfro[pos - 1], pos);
  // The reduction's stack and flags must fit behind the size record before anything changes.
  if (wk.wksiz - kWorkHead < 2 * wk.mesup) {
    (say("bricolage, work insufficient:") << wk.wksiz << wk.mesup).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  for (int pos = 1; pos <= pts.npfro; ++pos) stamps.base[pts.lpfro[pos - 1] - 1] = 0;
  say("here 2").write();
  qemax = insgetqemax(set.niopt, set.iiopt, set.diopt);
  return true;
}

// Sweeps over the list until one inserts nothing or refuses nothing.
void FrontPointInsertion::run() {
  dravik::run_entry([&] {
    // Zeroed lazily: the operator reads the few face colours of its cavity.
    ZeroedBuffer<int> leased(m.mface);
    colfac = leased.data();
    for (;;) {
      if (!sweep()) return;
      *tally.ndone += nins0;
      if (nins0 == 0 || nrej0 == 0) {
        *tally.nrej = nrej0;
        break;
      }
    }
    report();
  });
}

// One sweep over the list; false when the room ran out and the run ends.
bool FrontPointInsertion::sweep() {
  nins0 = nrej0 = 0;
  say("here 3").write();
  for (int pos = 1; pos <= pts.npfro; ++pos)
    if (!insert_entry(pos)) return false;
  return true;
}

// One point of the list into its cavity. False ends the run; a point taken again after a
// compaction steps pos back.
bool FrontPointInsertion::insert_entry(int& pos) {
  ++it;
  const int ipins = pts.lpfro[pos - 1];
  if (ipins <= 0 || ipins > *m.npoin) bad_entry(pts.npfro, ipins, pos);
  const int b = stamps.base[ipins - 1];
  if (b < 0 || (b > 0 && pts.reins <= 0)) return true;
  clock.start();
  int inear = 0;
  *wk.nesup = 0;
  if (!(b > 0 ? cavity_from_base(ipins, b, inear) : cavity_from_location(ipins, inear)))
    return true;
  if (pts.idiag > 0) say("got past inivolcav").write();
  double hloc2 = -1;
  if (!in_domain(ipins, inear) || !delaunay_cavity(ipins, hloc2)) return true;
  extend_cavity(ipins);
  if (!reduced_cavity(ipins, hloc2, inear)) return true;
  return fill_cavity(ipins, pos);
}

// The initial cavity of a point already in the mesh: its ball from its base tetrahedron.
bool FrontPointInsertion::cavity_from_base(int ipins, int b, int& inear) {
  int ierro = 0;
  inear = b;
  inivolcav0(&m.nnode, m.npoin, m.nelem, m.nface, m.intmat, m.esuel, &ipins, &inear, stamps.mark,
             stamps.tmark, &wk.mesup, wk.nesup, wk.elsup, wk.ilsup, &ierro);
  // A stale base gives no ball: nothing to build the cavity on.
  if (ierro != 0 || *wk.nesup == 0) {
    count(tally.errors, ierro, kInitialCavity);
    return false;
  }
  return true;
}

// The initial cavity of a new point: the tetrahedron that holds it, found from its germ.
bool FrontPointInsertion::cavity_from_location(int ipins, int& inear) {
  auto co = table<3>(m.coord);
  int ipger = 0, ielem = 0, ierro = 0;
  findvolgerm(&m.nnode, m.npoin, m.nelem, &ipins, pts.lgerm, stamps.base, m.intmat, &ipger, &ielem);
  if (!live(m.intmat, *m.nelem, ielem)) {
    ++nrej0;
    return false;
  }
  int ibdry = 0;
  double bary[4];
  kr_search2(&m.ndimn, &m.nnode, &ipins, co.col(ipins), &ielem, m.npoin, m.nface, m.nelem, m.coord,
             m.bface, m.fsufa, m.intmat, m.esuel, stamps.tmark, stamps.mark, &inear, bary, &ibdry,
             &ierro);
  if (ierro != 0) {
    if (pts.idiag > 0) say("retrying with searchstack").write();
    int found = ielem, nvisit = 0;
    kr_searchstack(m.npoin, m.nelem, m.coord, m.intmat, stamps.tmark, stamps.mark, m.esuel,
                   co.col(ipins), &found, bary, &nvisit, &ierro);
    if (pts.idiag > 0)
      (say("took ") << nvisit << " iterations with ierro " << ierro << ", found " << found).write();
    if (!live(m.intmat, *m.nelem, found)) {
      (say("SEARCHSTACK GAVE ") << found << " WITH NELEM = " << *m.nelem).write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    inear = found;
  }
  if (ierro != 0 || !live(m.intmat, *m.nelem, inear)) {
    count(tally.errors, ierro, kLocation);
    return false;
  }
  int& nesup = *wk.nesup;
  nesup = 1;
  wk.elsup[0] = inear;
  ierro = 0;
  inivolcav(m.npoin, m.nelem, m.coord, m.intmat, m.esuel, stamps.tmark, stamps.mark, &wk.mesup,
            wk.nesup, wk.elsup, wk.ilsup, &inear, &ipins, &pts.idiag, &ierro);
  if (ierro != 0 && ierro != 12) {
    count(tally.errors, ierro, kInitialCavity);
    return false;
  }
  // On a boundary face the second entry is no tetrahedron: what follows reads only
  // tetrahedra.
  int kept = 0;
  for (int i = 0; i < nesup; ++i)
    if (wk.elsup[i] > 0) wk.elsup[kept++] = wk.elsup[i];
  nesup = kept;
  if (nesup == 0) wk.elsup[nesup++] = inear;
  return true;
}

// The point lies in a domain the pass remeshes, away from the surfaces.
bool FrontPointInsertion::in_domain(int ipins, int inear) {
  const int colour = m.coltet[inear - 1];
  if (colour < 1 || lines.tagvol[colour - 1] == 0) return false;
  clock.lap(dt[0]);
  int ifilt = 0;
  kr_filtersurfdomn(&m.mpoin, m.npoin, m.nelem, m.intmat, m.coord, stamps.base, m.esuel, metric.met,
                    m.coltet, &inear, &ipins, m.nface, m.bface, set.htar2, &ifilt);
  clock.lap(dt[1]);
  if (ifilt != 0) {
    stamps.base[ipins - 1] = -1;
    count(tally.errors, ifilt, kBoundaryFilter);
    return false;
  }
  return true;
}

// The Delaunay cavity grown from the initial one, and the height the new elements aim at.
bool FrontPointInsertion::delaunay_cavity(int ipins, double& hloc2) {
  int iwarn = 0, ierro = 0;
  grow_delaunay_cavity(
      set, read_mesh, read_bnd, metric, stamps, m.coltet, pts.colpoi, nullptr, ipins,
      {.icrit = *set.icrit, .mesup = wk.mesup, .nesup = wk.nesup, .elsup = wk.elsup}, &iwarn,
      &ierro);
  if (ierro != 0) {
    count(tally.errors, ierro, kDelaunay);
    return false;
  }
  if (pts.idiag > 0) say("got past delselvo").write();
  if (*set.htar2 > 0) {
    hloc2 = std::min(*set.htar2, methtar2(table<6>(metric.met).col(ipins)));
    for (int i = 0; i < *wk.nesup; ++i) hloc2 = std::min(hloc2, m.helem[wk.elsup[i] - 1]);
  }
  clock.lap(dt[2]);
  return true;
}

// The cavity made star-shaped and extended over the removable constrained elements; a step
// that fails leaves the cavity as it was.
void FrontPointInsertion::extend_cavity(int ipins) {
  int& nesup = *wk.nesup;
  int ierro = 0;
  inssethtar2(set.niopt, set.iiopt, set.diopt, &off);
  *wk.nfsup = 0;
  int nsurf0 = 0, nesbk = nesup;
  inccavvol(set.niopt, set.iiopt, set.diopt, &m.ndimn, &m.nnode, m.npoin, &ipins,
            &m.lpoib[ipins - 1], m.coord, &nsurf0, lines.fxsurf, m.nface, m.nelem, m.bface, m.fsufa,
            m.lfasu, m.intmat, m.esuel, stamps.mark, stamps.fmark, stamps.tmark, pts.colpoi,
            m.coltet, colfac, &wk.mfsup, wk.nfsup, wk.fasup, &wk.mesup, wk.nesup, wk.elsup, &ierro);
  if (ierro != 0) {
    count(tally.errors, ierro, kStarShape);
    nesup = nesbk;
    ierro = 0;
  }
  if (pts.idiag > 0) say("got past inccavvol").write();
  clock.lap(dt[3]);
  clock.lap(dt[4]);
  nesbk = nesup;
  extcavremcst(m.npoin, m.nelem, m.coord, m.intmat, m.esuel, stamps.base, stamps.tmark, stamps.mark,
               m.lpoib, &wk.mesup, wk.nesup, wk.elsup, &pts.idiag, &ierro);
  if (ierro != 0) {
    if (pts.idiag > 0) (say("extcavremcst ierro") << ierro).write();
    count(tally.errors, ierro, kConstrained);
    nesup = nesbk;
  }
  if (pts.idiag > 0) say("got past extcavremcst").write();
  *wk.nfsup = 0;
  inssetqemax(set.niopt, set.iiopt, set.diopt, &qemax);
  if (pts.idiag > 0) dump("cavity00.meshb", ipins);
  clock.lap(dt[5]);
}

// The cavity reduced until the new point sees all its faces; an empty one refuses the point.
bool FrontPointInsertion::reduced_cavity(int ipins, double hloc2, int inear) {
  const int ierro =
      reduce_cavity_by_stack(opts, read_mesh, metric, read_meas, stamps, ipins, hloc2, stacked);
  if (pts.idiag > 0) say("got past vredcav").write();
  clock.lap(dt[6]);
  if (*wk.nesup == 0 || ierro != 0) {
    ++nrej0;
    count(tally.errors, ierro, kReduction);
    *wk.nesup = 1;
    wk.elsup[0] = inear;
    if (pts.idiag > 0) dump("cavity1.meshb", ipins);
    return false;
  }
  return true;
}

// The cavity operator on the point's cavity, and the lists of what it freed and created; a
// compaction when it ran out of room the free slots can give, or when they pile up. False when
// the room ran out for good.
bool FrontPointInsertion::fill_cavity(int ipins, int& pos) {
  const int nel0 = *m.nelem;
  inssetqemax(set.niopt, set.iiopt, set.diopt, &off);
  inssethtar2(set.niopt, set.iiopt, set.diopt, &off);
  *wk.nfsup = 0;
  if (pts.idiag > 0) say("entering insmetgen").write();
  // A refusal for room that the free slots can answer is a compaction and the same point
  // again, not a shortage.
  HeldRoomNotes held;
  const int ierro = run_cavity_operator(set, m, lines, metric, stamps, pts.colpoi, colfac, wk,
                                        ipins, tally.imem, istat, rstat);
  if (pts.idiag > 0) say("got past insmetgen").write();
  clock.lap(dt[7]);
  if (ierro > 0) count(tally.errors, ierro, kOperator);
  bool again = false;
  if (*tally.imem == 1) {
    if (*ch.nfree >= istat[4] && *ch.nfree > 0) {
      held.forget();
      again = true;
    } else {
      say("   ").write();
      say("  ## ERROR: ADAPVOLGLO: INSVOLEDGE: NO MORE/ENOUGH SPACE AVAILABLE ").write();
      note_short_of_room();
      say("   ").write();
      *tally.ndone += nins0;
      *tally.nrej = nrej0;
      report();
      return false;
    }
  } else if (ierro != 0) {
    ++nrej0;
    count_error(tally.errors, kFrontFailures, kOperatorRefused);
  } else {
    stamps.lpoin[ipins - 1] = ipins;
    stamps.pmark[ipins - 1] = 0;
    ++nins0;
    ++*tally.nop;
    record_freed(*wk.nesup, wk.elsup, *ch.nfree, ch.lfree);
    if (record_created(m.nnode, m.melem, nel0, *m.nelem, m.intmat, *ch.nefro, ch.lefro, stamps.base,
                       pts.conel))
      say(" compressing lefro ").write();
  }
  if (again || *ch.nfree > mprel) {
    compact();
    say("here 3").write();
    --pos;
  }
  return true;
}

// The free slots filled from the end of the arrays.
void FrontPointInsertion::compact() {
  *tally.icomp = 1;
  fill_free_slots(set.izor, m.ndimn, m.nnode, *m.npoin, *pts.nel00, *m.nelem, *m.nface, m.coord,
                  m.intmat, m.esuel, m.bface, m.fsufa, m.lfasu, stamps.mark, stamps.tmark, m.coltet,
                  stamps.base, m.velem, m.qelem, m.helem, *ch.nefro, ch.lefro, nullptr, *ch.nfree,
                  ch.lfree, tally.memspa);
  const int done = *tally.ndone + nins0;
  const std::string line = ffmt::X(7) + ffmt::I(done, 12) + " inserted " +
                           ffmt::I(pts.npoi0 + done, 12) + " vertices " + ffmt::I(*m.nelem, 12) +
                           " tetrahedra ";
  std::printf("%s\n", line.c_str());
  *tally.icomp = 0;
}

void FrontPointInsertion::report() const {
  (say("insvolpoin1 cycled through ") << it << " its").write();
  double tot = 0;
  for (int k = 1; k <= 8; ++k) {
    (say("") << k << dt[k - 1]).write();
    tot += dt[k - 1];
  }
  (say("tot tracked t ") << tot).write();
}

}  // namespace

void insert_point_front(const OperatorSettings& set, const OperatorMesh& m,
                        const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                        const Stamps& stamps, int* iback, const PointFrontInsertion& pts,
                        const ChangeLists& ch, const OperatorTally& tally,
                        const CavityWorkMemory& wk) {
  FrontPointInsertion pass(set, m, lines, metric, stamps, iback, pts, ch, tally, wk);
  if (pass.start()) pass.run();
}

int run_cavity_operator(const OperatorSettings& set, const OperatorMesh& m,
                        const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                        const Stamps& stamps, const int* colpoi, const int* colfac,
                        const CavityWorkMemory& wk, int ipins, int* imem, int* istat,
                        double* rstat) {
  const int gefac[1] = {0};
  int ierro = 0;
  const CavityMesh cm = cavity_mesh(
      set.izor, set.niopt, set.iiopt, set.diopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.melem,
      &m.mface, m.npoin, m.nboun, m.nelem, m.nface, m.coord, m.intmat, m.esuel, m.bface, m.fsufa,
      m.lfasu, m.lpoib, m.bconi, m.bconr, metric.met, m.velem, m.helem, m.qelem, m.aface, m.qface,
      stamps.pmark, stamps.fmark, stamps.tmark, stamps.mark, m.coltet,
      {.ipoi1 = ipins,
       .ngefa = 0,
       .gefac = gefac,
       .nsurf = lines.nsurf,
       .blref = lines.fxsurf,
       .colpoi = colpoi,
       .colfac = colfac});
  const InsertionLists lists{.mfsup = wk.mfsup,
                             .nfsup = wk.nfsup,
                             .fasup = wk.fasup,
                             .mesup = wk.mesup,
                             .nesup = wk.nesup,
                             .elsup = wk.elsup,
                             .imem = imem,
                             .nstat = 10,
                             .istat = istat,
                             .rstat = rstat,
                             .ierro = &ierro};
  insert_point_locwk(cm, lists,
                     {.mcsrf = *wk.mcsrf,
                      .mcnew = *wk.mcnew,
                      .lcsrf = wk.lcsrf,
                      .lcnew = wk.lcnew,
                      .mchsh = *wk.mchsh,
                      .mhash = *wk.mhash,
                      .lchsh = wk.lchsh,
                      .work = wk.work,
                      .wksiz = wk.wksiz});
  return ierro;
}

}  // namespace dravik::detail

extern "C" {

void insvolpoin1(const int* /*nopt*/, const int* iopt, int64_t* izor, const int* niopt, int* iiopt,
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
                 int* conel, const int* lgerm, int* nefro, int* lefro, const int* npfro,
                 const int* lpfro, const int* /*nprem*/, const int* /*lprem*/, int* nfree,
                 int* lfree, int* iback, const int* /*npobk*/, const int* /*nelbk*/,
                 const int* /*nfabk*/, const double* /*coobk*/, const double* /*metbk*/,
                 const int* /*gerbk*/, const int* /*intbk*/, const int* /*esubk*/,
                 const int* /*bfabk*/, const int* /*fsubk*/, const int* /*lfabk*/,
                 const double* /*rfabk*/, const int* /*marbk*/, const int* /*tmrbk*/,
                 const int* /*fmrbk*/, int* nins, int* nop, int* nrej, const int* mesup, int* nesup,
                 int* elsup, int* ilsup, const int* mfsup, int* nfsup, int* fasup, const int* mcsrf,
                 const int* mcnew, int* lcsrf, int* lcnew, const int* mchsh, const int* mhash,
                 int* lchsh, int* work, const int* wksiz, const int* reins, const int* /*merror*/,
                 int* inser, int* memspa, int* icomp, int* imem, const int* idiag) {
  namespace dd = dravik::detail;
  dd::insert_point_front(
      {.izor = izor,
       .iopt = iopt,
       .niopt = niopt,
       .iiopt = iiopt,
       .diopt = diopt,
       .icrit = icrit,
       .htar2 = htar2},
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet),
      {.nsurf = nsurf, .fxsurf = fxsurf, .tagvol = tagvol}, {.met = met},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      iback,
      {.npoi0 = *npoi0,
       .nel00 = nel00,
       .colpoi = colpoi,
       .lgerm = lgerm,
       .conel = conel,
       .npfro = *npfro,
       .lpfro = lpfro,
       .reins = *reins,
       .idiag = *idiag},
      {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
      dd::front_tally_of(nins, nop, nrej, inser, memspa, icomp, imem),
      dd::cavity_work_memory_of(mesup, nesup, elsup, ilsup, mfsup, nfsup, fasup, mcsrf, mcnew,
                                lcsrf, lcnew, mchsh, mhash, lchsh, work, wksiz));
}

void lenselvo2(const int* /*niopt*/, const int* /*iiopt*/, const double* /*diopt*/,
               const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, const int* intmat, const int* esuel, const int* lpoib,
               const double* met, const int* conpo, int* pmark, int* tmark, int* mark,
               const double* /*velem*/, const double* /*helem*/, const double* /*qelem*/,
               const int* coltet, const int* mesup, int* nesup, int* elsup, int* ilsup,
               const int* ipins, const int* idiag, int* /*iwarn*/, int* /*npadd*/, int* ierro) {
  *ierro = 0;
  *mark += 1;
  const int stamp = *mark, ip = *ipins;
  auto el = dravik::vec(elsup);
  auto tm = dravik::vec(tmark);
  auto pm = dravik::vec(pmark);
  auto im = dravik::table<4>(intmat);
  auto es = dravik::table<4>(esuel);
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  if (*nesup < 1) return;
  const int domain = el(1) >= 1 && el(1) <= *nelem ? coltet[el(1) - 1] : 0;
  for (int i = 1; i <= *nesup; ++i) {
    const int e = el(i);
    if (!live(intmat, *nelem, e) || coltet[e - 1] != domain) {
      if (*idiag > 0) say("INITIAL CAVITY WRONG (DETECTED BY lenselvo2)").write();
      *ierro = 1;
      return;
    }
    tm(e) = stamp;
  }
  // The close vertices and the cavity tetrahedron each was reached through.
  int close[kCloseVertices], through[kCloseVertices], nclose = 0, nlen = 0;
  double lmin = 1e30, lmax = 0, lsum = 0;
  const int rule = 1;
  for (int i = 1; i <= *nesup; ++i) {
    const int e = el(i);
    for (int j = 1; j <= 4; ++j) {
      const int n = es(j, e);
      if (!live(intmat, *nelem, n) || tm(n) == stamp || coltet[n - 1] != domain) continue;
      for (int k = 0; k < 3; ++k) {
        const int v = im(dravik::kernel::lnofa[j - 1][k], e);
        if (v == ip || pm(v) == stamp || conpo[v - 1] > 0 || lpoib[v - 1] > 0) continue;
        pm(v) = stamp;
        const double l = getlenedgquiet(co.col(v), mt.col(v), co.col(ip), mt.col(ip), &rule);
        lmin = std::min(lmin, l);
        lmax = std::max(lmax, l);
        lsum += l;
        ++nlen;
        const bool near = l <= kClose;
        if (*idiag > 1)
          (say("iesup = ") << i << "/" << *nesup << " ; l = " << l << (near ? " < " : " > ")
                           << kClose << (near ? " : add point ball" : " : disregard point"))
              .write();
        if (!near) continue;
        if (nclose == kCloseVertices) {
          if (*idiag > 0) (say("MPSUP insufficient in lenselvo2") << kCloseVertices).write();
          *ierro = 2;
          return;
        }
        close[nclose] = v;
        through[nclose++] = e;
      }
    }
  }
  if (*idiag > 0)
    (say("cavity min, max, avg len:") << lmin << lmax << (nlen > 0 ? lsum / nlen : 0.0)).write();
  for (int c = 0; c < nclose; ++c) {
    // The ball is written behind the cavity; ball3 stamps with marks of its own, so the
    // cavity is stamped afresh to tell its members from the ball's new tetrahedra.
    const int room = *mesup - *nesup;
    int nball = 0, ierr = 0;
    ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &close[c], &through[c], &room, &nball,
          elsup + *nesup, ilsup + *nesup, &ierr);
    if (ierr != 0) {
      if (*idiag > 0) (say("ball3 ierro in lenselvo2") << ierr).write();
      *ierro = ierr;
      return;
    }
    *mark += 1;
    for (int i = 1; i <= *nesup; ++i) tm(el(i)) = *mark;
    const int n0 = *nesup;
    for (int k = 1; k <= nball; ++k) {
      const int e = el(n0 + k);
      if (tm(e) == *mark) continue;
      tm(e) = *mark;
      ilsup[*nesup] = ilsup[n0 + k - 1];
      el(++*nesup) = e;
    }
  }
}

}  // extern "C"
