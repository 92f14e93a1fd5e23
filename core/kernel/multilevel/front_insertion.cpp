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
#include "core/kernel/cavity/cavity_growth.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/cavity/cavity_records.h"
#include "core/kernel/cavity/insmetgen_work.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/localisation/candidate_filter.h"
#include "core/kernel/mesh_walks/volume_walks.h"
#include "core/kernel/metric/edge_length.h"
#include "core/kernel/metric/spectral.h"
#include "core/kernel/multilevel/front_operators.h"
#include "core/kernel/multilevel/front_operators_forms.h"
#include "core/kernel/topology/topology.h"
#include "core/kernel/volume_cavities/volume_cavities.h"
#include "core/kernel/volume_operators/remesh_lists.h"
#include "core/kernel/volume_operators/volume_operators.h"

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

void insert_point_front(const OperatorSettings& set, const OperatorMesh& m,
                        const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                        const Stamps& stamps, int* iback, const PointFrontInsertion& pts,
                        const ChangeLists& ch, const OperatorTally& tally,
                        const CavityWorkMemory& wk) {
  const int *niopt = set.niopt, *npoin = m.npoin, *lpoib = m.lpoib;
  int *iiopt = set.iiopt, *nelem = m.nelem, *intmat = m.intmat, *base = stamps.base;
  double* diopt = set.diopt;
  int &nins = *tally.ndone, &nop = *tally.nop, &nrej = *tally.nrej, &icomp = *tally.icomp;
  int* inser = tally.errors;
  const int npfro = pts.npfro, idiag = pts.idiag;
  const int *lpfro = pts.lpfro, *tagvol = lines.tagvol;
  double dt[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  long it = 0;
  (say(" points to be inserted ") << npfro).write();
  say("here 1").write();
  nins = nop = nrej = icomp = 0;
  *iback = 1;
  *set.icrit = 1;
  auto report = [&] {
    (say("insvolpoin1 cycled through ") << it << " its").write();
    double tot = 0;
    for (int k = 1; k <= 8; ++k) {
      (say("") << k << dt[k - 1]).write();
      tot += dt[k - 1];
    }
    (say("tot tracked t ") << tot).write();
  };
  if (npfro <= 0) {
    report();
    return;
  }
  // A bad list ends the run, here as in a sweep: a caller told nothing of a list it handed in
  // would take the untouched mesh for the result.
  for (int pos = 1; pos <= npfro; ++pos)
    if (lpfro[pos - 1] <= 0 || lpfro[pos - 1] > *npoin) bad_entry(npfro, lpfro[pos - 1], pos);
  // The reduction's stack and flags must fit behind the size record before anything changes.
  if (wk.wksiz - kWorkHead < 2 * wk.mesup) {
    (say("bricolage, work insufficient:") << wk.wksiz << wk.mesup).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  for (int pos = 1; pos <= npfro; ++pos) base[lpfro[pos - 1] - 1] = 0;
  say("here 2").write();
  const long mprel = std::max(4L * npfro, 6000000L);
  const double qemax = insgetqemax(niopt, iiopt, diopt), off = -1;
  auto co = table<3>(m.coord);
  auto mt = table<6>(metric.met);
  int &nesup = *wk.nesup, &nfsup = *wk.nfsup;
  int* elsup = wk.elsup;
  const int mesup = wk.mesup, mfsup = wk.mfsup;
  const int mpoin = m.mpoin;
  int istat[10];
  double rstat[10];
  const CavityOptionRecord opts{.niopt = niopt, .iiopt = iiopt, .diopt = diopt};
  const ReadOnly<VolumeMesh> read_mesh = read_only_mesh(m);
  const ReadOnly<Boundary> read_bnd{
      .bface = m.bface, .lfasu = m.lfasu, .fsufa = m.fsufa, .lpoib = m.lpoib};
  const ReadOnly<Measures> read_meas{.qelem = m.qelem, .colpoi = pts.colpoi};
  const StackedCavity stacked{.mesup = mesup,
                              .nemin = 1,
                              .nesup = wk.nesup,
                              .elsup = elsup,
                              .lesup = wk.ilsup,
                              .mstack = mesup,
                              .stack = wk.work + kWorkHead,
                              .esumar = wk.work + kWorkHead + mesup};
  PhaseClock clock;
  auto dump = [&](const char* name, int ip) {
    zmfwrtmshballmov(name, &m.ndimn, &mpoin, m.coord, intmat, wk.nesup, elsup, &ip, co.col(ip),
                     static_cast<int>(std::char_traits<char>::length(name)));
  };
  dravik::run_entry([&] {
    // Zeroed lazily: the operator reads the few face colours of its cavity.
    ZeroedBuffer<int> colfac(m.mface);
    int nins0 = 0, nrej0 = 0;
    auto compact = [&] {
      icomp = 1;
      fill_free_slots(set.izor, m.ndimn, m.nnode, *npoin, *pts.nel00, *nelem, *m.nface, m.coord,
                      intmat, m.esuel, m.bface, m.fsufa, m.lfasu, stamps.mark, stamps.tmark,
                      m.coltet, base, m.velem, m.qelem, m.helem, *ch.nefro, ch.lefro, nullptr,
                      *ch.nfree, ch.lfree, tally.memspa);
      const int done = nins + nins0;
      const std::string line = ffmt::X(7) + ffmt::I(done, 12) + " inserted " +
                               ffmt::I(pts.npoi0 + done, 12) + " vertices " + ffmt::I(*nelem, 12) +
                               " tetrahedra ";
      std::printf("%s\n", line.c_str());
      icomp = 0;
    };
    for (;;) {
      nins0 = nrej0 = 0;
      say("here 3").write();
      for (int pos = 1; pos <= npfro; ++pos) {
        ++it;
        const int ipins = lpfro[pos - 1];
        if (ipins <= 0 || ipins > *npoin) bad_entry(npfro, ipins, pos);
        const int b = base[ipins - 1];
        if (b < 0 || (b > 0 && pts.reins <= 0)) continue;
        clock.start();
        int inear = 0, ierro = 0;
        nesup = 0;
        if (b > 0) {
          inear = b;
          inivolcav0(&m.nnode, npoin, nelem, m.nface, intmat, m.esuel, &ipins, &inear, stamps.mark,
                     stamps.tmark, &mesup, &nesup, elsup, wk.ilsup, &ierro);
          // A stale base gives no ball: nothing to build the cavity on.
          if (ierro != 0 || nesup == 0) {
            count(inser, ierro, kInitialCavity);
            continue;
          }
        } else {
          int ipger = 0, ielem = 0;
          findvolgerm(&m.nnode, npoin, nelem, &ipins, pts.lgerm, base, intmat, &ipger, &ielem);
          if (!live(intmat, *nelem, ielem)) {
            ++nrej0;
            continue;
          }
          int ibdry = 0;
          double bary[4];
          kr_search2(&m.ndimn, &m.nnode, &ipins, co.col(ipins), &ielem, npoin, m.nface, nelem,
                     m.coord, m.bface, m.fsufa, intmat, m.esuel, stamps.tmark, stamps.mark, &inear,
                     bary, &ibdry, &ierro);
          if (ierro != 0) {
            if (idiag > 0) say("retrying with searchstack").write();
            int found = ielem, nvisit = 0;
            kr_searchstack(npoin, nelem, m.coord, intmat, stamps.tmark, stamps.mark, m.esuel,
                           co.col(ipins), &found, bary, &nvisit, &ierro);
            if (idiag > 0)
              (say("took ") << nvisit << " iterations with ierro " << ierro << ", found " << found)
                  .write();
            if (!live(intmat, *nelem, found)) {
              (say("SEARCHSTACK GAVE ") << found << " WITH NELEM = " << *nelem).write();
              std::fflush(stdout);
              dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
            }
            inear = found;
          }
          if (ierro != 0 || !live(intmat, *nelem, inear)) {
            count(inser, ierro, kLocation);
            continue;
          }
          nesup = 1;
          elsup[0] = inear;
          ierro = 0;
          inivolcav(npoin, nelem, m.coord, intmat, m.esuel, stamps.tmark, stamps.mark, &mesup,
                    &nesup, elsup, wk.ilsup, &inear, &ipins, &idiag, &ierro);
          if (ierro != 0 && ierro != 12) {
            count(inser, ierro, kInitialCavity);
            continue;
          }
          // On a boundary face the second entry is no tetrahedron: what follows reads only
          // tetrahedra.
          int kept = 0;
          for (int i = 0; i < nesup; ++i)
            if (elsup[i] > 0) elsup[kept++] = elsup[i];
          nesup = kept;
          if (nesup == 0) elsup[nesup++] = inear;
        }
        if (idiag > 0) say("got past inivolcav").write();
        const int colour = m.coltet[inear - 1];
        if (colour < 1 || tagvol[colour - 1] == 0) continue;
        clock.lap(dt[0]);
        int ifilt = 0;
        kr_filtersurfdomn(&mpoin, npoin, nelem, intmat, m.coord, base, m.esuel, metric.met,
                          m.coltet, &inear, &ipins, m.nface, m.bface, set.htar2, &ifilt);
        clock.lap(dt[1]);
        if (ifilt != 0) {
          base[ipins - 1] = -1;
          count(inser, ifilt, kBoundaryFilter);
          continue;
        }
        int iwarn = 0;
        grow_delaunay_cavity(
            set, read_mesh, read_bnd, metric, stamps, m.coltet, pts.colpoi, nullptr, ipins,
            {.icrit = *set.icrit, .mesup = mesup, .nesup = wk.nesup, .elsup = elsup}, &iwarn,
            &ierro);
        if (ierro != 0) {
          count(inser, ierro, kDelaunay);
          continue;
        }
        if (idiag > 0) say("got past delselvo").write();
        double hloc2 = -1;
        if (*set.htar2 > 0) {
          hloc2 = std::min(*set.htar2, methtar2(mt.col(ipins)));
          for (int i = 0; i < nesup; ++i) hloc2 = std::min(hloc2, m.helem[elsup[i] - 1]);
        }
        clock.lap(dt[2]);
        inssethtar2(niopt, iiopt, diopt, &off);
        nfsup = 0;
        int nsurf0 = 0, nesbk = nesup;
        inccavvol(niopt, iiopt, diopt, &m.ndimn, &m.nnode, npoin, &ipins, &lpoib[ipins - 1],
                  m.coord, &nsurf0, lines.fxsurf, m.nface, nelem, m.bface, m.fsufa, m.lfasu, intmat,
                  m.esuel, stamps.mark, stamps.fmark, stamps.tmark, pts.colpoi, m.coltet,
                  colfac.data(), &mfsup, wk.nfsup, wk.fasup, &mesup, wk.nesup, elsup, &ierro);
        if (ierro != 0) {
          count(inser, ierro, kStarShape);
          nesup = nesbk;
          ierro = 0;
        }
        if (idiag > 0) say("got past inccavvol").write();
        clock.lap(dt[3]);
        clock.lap(dt[4]);
        nesbk = nesup;
        extcavremcst(npoin, nelem, m.coord, intmat, m.esuel, base, stamps.tmark, stamps.mark, lpoib,
                     &mesup, wk.nesup, elsup, &idiag, &ierro);
        if (ierro != 0) {
          if (idiag > 0) (say("extcavremcst ierro") << ierro).write();
          count(inser, ierro, kConstrained);
          nesup = nesbk;
          ierro = 0;
        }
        if (idiag > 0) say("got past extcavremcst").write();
        nfsup = 0;
        inssetqemax(niopt, iiopt, diopt, &qemax);
        if (idiag > 0) dump("cavity00.meshb", ipins);
        clock.lap(dt[5]);
        ierro = reduce_cavity_by_stack(opts, read_mesh, metric, read_meas, stamps, ipins, hloc2,
                                       stacked);
        if (idiag > 0) say("got past vredcav").write();
        clock.lap(dt[6]);
        if (nesup == 0 || ierro != 0) {
          ++nrej0;
          count(inser, ierro, kReduction);
          nesup = 1;
          elsup[0] = inear;
          if (idiag > 0) dump("cavity1.meshb", ipins);
          continue;
        }
        const int nel0 = *nelem;
        inssetqemax(niopt, iiopt, diopt, &off);
        inssethtar2(niopt, iiopt, diopt, &off);
        nfsup = 0;
        if (idiag > 0) say("entering insmetgen").write();
        // A refusal for room that the free slots can answer is a compaction and the same point
        // again, not a shortage.
        HeldRoomNotes held;
        ierro = run_cavity_operator(set, m, lines, metric, stamps, pts.colpoi, colfac.data(), wk,
                                    ipins, tally.imem, istat, rstat);
        if (idiag > 0) say("got past insmetgen").write();
        clock.lap(dt[7]);
        if (ierro > 0) count(inser, ierro, kOperator);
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
            nins += nins0;
            nrej = nrej0;
            report();
            return;
          }
        } else if (ierro != 0) {
          ++nrej0;
          count_error(inser, kFrontFailures, kOperatorRefused);
        } else {
          stamps.lpoin[ipins - 1] = ipins;
          stamps.pmark[ipins - 1] = 0;
          ++nins0;
          ++nop;
          record_freed(nesup, elsup, *ch.nfree, ch.lfree);
          if (record_created(m.nnode, m.melem, nel0, *nelem, intmat, *ch.nefro, ch.lefro, base,
                             pts.conel))
            say(" compressing lefro ").write();
        }
        if (again || *ch.nfree > mprel) {
          compact();
          say("here 3").write();
          --pos;
        }
      }
      nins += nins0;
      if (nins0 == 0 || nrej0 == 0) {
        nrej = nrej0;
        break;
      }
    }
    report();
  });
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
