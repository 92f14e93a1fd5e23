// Multilevel frontal volume generation: candidates generated once from the regions' fronts at
// the input density, then admitted and inserted coarse to fine under coarsened copies of the
// metric, and the initial interior points that end too close to them removed.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/generation/multilevel/front_operators_forms.h"
#include "core/kernel/generation/multilevel/multilevel.h"
#include "core/kernel/generation/multilevel/multilevel_forms.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/report/length_histograms.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/work_sizes.h"
#include "core/kernel/volume/volume_services/metric_filter.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace dravik::detail {
namespace {

using ffmt::F;

// Size unit of the insertion's work memory.
constexpr int kWorkUnit = 200000;
constexpr int kSizeTable = 16;
// Filter split rule and acceptance strategy of the levels.
constexpr int kIstras = 1, kIstrad = 5;
// First-level search: largest factor, edge-length ratio between levels, target density.
constexpr double kFacm = 100000.0, kFael = 2.0, kDentar = 1.0;
// The level filter writes its own lines.
constexpr int kLevelDiag = 2;

double clock_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
std::string I0(long long v) { return std::to_string(v); }
void put_line(const std::string& line) { std::printf("%s\n", line.c_str()); }

}  // namespace

// What kr_cart3d_multilev works on, by record.
struct MultilevelRun {
  int icart = 0;
  OperatorSettings set;
  const int* iopt = nullptr;
  int* isopt = nullptr;
  double* dsopt = nullptr;
  OperatorMesh m;
  int *npoin = nullptr, *base = nullptr, *lpoib = nullptr, *colpoi = nullptr;
  double *coord = nullptr, *met = nullptr;
  ReadOnly<LinesSurfaces> lines;
  Stamps stamps;
  FrontAdvance advance;
  FilterOctree filter;
  // Generation lists: constraint flags, germs, tetrahedron flags, point front, change lists,
  // the edge list used as work space.
  int *conel = nullptr, *lgerm = nullptr, *conpo = nullptr, *npfro = nullptr, *lpfro = nullptr;
  ChangeLists ch;
  int medge = 0;
  int *inpoed = nullptr, *lelon = nullptr;
  double* velon = nullptr;
  int* iback = nullptr;
  int *nins = nullptr, *nop = nullptr, *nrej = nullptr;
  int merror = 0;
  int *inser = nullptr, *imem = nullptr;
};

namespace {

// The arrays a run owns from the frontal sort to its return.
struct LevelArrays {
  int mpifro = 0, mesup = 0;
  int* lpifro = nullptr;
  double *met2 = nullptr, *eigval = nullptr, *eigvec = nullptr, *eigvad = nullptr, *ocmet = nullptr;
  int *elsup = nullptr, *ilsup = nullptr, *fasup = nullptr, *anisolev = nullptr;
};

class Generation {
 public:
  explicit Generation(const MultilevelRun& r) : r(r), verbose(r.iopt[DRAVIK_IOPT_VERBOSITY - 1]) {}
  void run();

 private:
  int npoin() const { return *r.npoin; }
  int nelem() const { return *r.m.nelem; }
  bool live(int e) const { return r.m.intmat[4 * (e - 1)] > 0; }
  bool in_mesh(int ip) const { return r.base[ip - 1] > 0 && live(r.base[ip - 1]); }
  void build_front();
  void set_records();
  void frontal_sort();
  void list_initial_points();
  void octree_lines() const;
  void print_errors(const char* title, const int* table) const;
  bool levels(const LevelArrays& a);
  bool level(const LevelArrays& a, int iter);
  void final_stage();
  void edge_report();

  const MultilevelRun& r;
  const int verbose;
  const int niopt = 500;
  int wksiz = 0, mcsrf = 0, mcnew = 0, mchsh = 0, mhash = 0;
  int *lcsrf = nullptr, *lcnew = nullptr, *lchsh = nullptr, *work = nullptr;
  int memspa[8] = {};
  // The front operators keep a table of every failure code; the caller sees the first merror.
  std::array<int, kFrontFailures> failures{};
  int npoi0 = 0, nprem = 0, ncrea = 0, npfil = 0, npifro = 0, icomp = 1;
  bool noorig = false;
  double fac = -1.0, dens1 = 0, toten = 0, totin = 0;
};

// The front: the vertices of the faces of the regions to fill that lie on the boundary or face
// another colour; they are constrained and start the frontal sort.
void Generation::build_front() {
  *r.stamps.mark += 1;
  const int stamp = *r.stamps.mark;
  static constexpr int kFace[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
  *r.npfro = 0;
  for (int e = 1; e <= nelem(); ++e) {
    r.conel[e - 1] = 0;
    const int c = r.m.coltet[e - 1];
    if (!live(e) || c < 1 || c > *r.lines.ndomn || r.lines.tagvol[c - 1] == 0) continue;
    for (int i = 0; i < 4; ++i) {
      const int n = r.m.esuel[4 * (e - 1) + i];
      if (n > 0 && r.m.coltet[n - 1] == c) continue;
      for (int k : kFace[i]) {
        const int v = r.m.intmat[4 * (e - 1) + k - 1];
        if (r.stamps.pmark[v - 1] == stamp) continue;
        r.stamps.pmark[v - 1] = stamp;
        r.conpo[v - 1] = 1;
        r.lpfro[(*r.npfro)++] = v;
      }
    }
  }
  (say(" std-point in front ") << *r.npfro).write();
  // Only boundary and coloured points stay constrained; the filter starts from them.
  for (int ip = 1; ip <= npoin(); ++ip)
    r.conpo[ip - 1] = r.lpoib[ip - 1] != 0 || r.colpoi[ip - 1] != 0 ? 1 : 0;
  for (int ip = 1; ip <= npoin(); ++ip) r.base[ip - 1] = r.lgerm[ip - 1] = 0;
  setbase(&r.m.nnode, r.npoin, r.m.nelem, r.m.intmat, r.base);
}

void Generation::set_records() {
  const int on = 1, off = 0, grow = 10000;
  const double none = -1.0;
  inssetopt(&niopt, r.set.iiopt, r.set.diopt);
  inssetiblsrf(&niopt, r.set.iiopt, r.set.diopt, &on);
  insseticol(&niopt, r.set.iiopt, r.set.diopt, &on);
  inssetngwstp(&niopt, r.set.iiopt, r.set.diopt, &grow);
  inssetivolonly(&niopt, r.set.iiopt, r.set.diopt, &on);
  inssetnorempts(&niopt, r.set.iiopt, r.set.diopt, &off);
  inssetnoremconspts(&niopt, r.set.iiopt, r.set.diopt, &on);
  inssethtar2(&niopt, r.set.iiopt, r.set.diopt, &none);
  inssetgeoapp(&niopt, r.set.iiopt, r.set.diopt, &none);
  inssetnorempts(&niopt, r.isopt, r.dsopt, &off);
}

// The candidates, appended as points npoi0+1..npoin at the input density.
void Generation::frontal_sort() {
  npoi0 = npoin();
  const double t1 = clock_seconds();
  advance_front(r.advance, r.icart, r.iopt,
                {.mpoin = r.m.mpoin,
                 .npoin = r.npoin,
                 .lpoib = r.lpoib,
                 .pmark = r.stamps.pmark,
                 .colpoi = r.colpoi,
                 .conpo = r.conpo,
                 .lfasu = r.m.lfasu,
                 .npfro = *r.npfro,
                 .lpfro = r.lpfro},
                r.lines, r.filter, {.mhdir = r.medge / 4, .lhdir = r.lelon, .rhdir = r.velon},
                r.imem);
  (say("Frontal generation took") << clock_seconds() - t1).write();
}

// The initial interior points, which the cavities may remove, replace the front in lpfro.
void Generation::list_initial_points() {
  nprem = 0;
  for (int ip = 1; ip <= npoi0; ++ip) {
    if (r.lpoib[ip - 1] > 0) continue;
    r.conpo[ip - 1] = 0;
    r.lpfro[nprem++] = ip;
  }
}

void Generation::octree_lines() const {
  int mxdep = 0, mndep = 0, nleaf = 0;
  double avdep = 0, avpts = 0, avdpa = 0;
  octstats(&r.filter.npoci, r.filter.nocta, r.filter.locta, &mxdep, &avdep, &mndep, &nleaf, &avpts,
           &avdpa);
  put_line("octree depth : min = " + I0(mndep) + " avg = " + F(avdep, 4, 1) +
           " max = " + I0(mxdep));
  put_line("octree points: avg per octant = " + F(avpts, 4, 1) + " avg depth = " + F(avdpa, 4, 1));
}

// The codes 1..merror of a failure table of kFrontFailures codes.
void Generation::print_errors(const char* title, const int* table) const {
  say(title).write();
  for (int k = 1; k <= std::min(r.merror, kFrontFailures); ++k)
    if (table[k - 1] > 0) (say("    error ") << k << ": " << table[k - 1]).write();
}

// The levels, coarse to fine; false when the level filter failed.
bool Generation::levels(const LevelArrays& a) {
  for (int iter = 1;; ++iter) {
    int ilast = 0, ierro = 0;
    const double t3 = clock_seconds();
    npifro = 0;
    ierro = filter_level({.ndimn = 3,
                          .nnode = 4,
                          .npoin = r.npoin,
                          .nelem = r.m.nelem,
                          .nface = r.m.nface,
                          .coord = r.coord,
                          .intmat = r.m.intmat},
                         {.bface = r.m.bface, .lfasu = r.m.lfasu},
                         {.pmark = r.stamps.pmark, .mark = r.stamps.mark},
                         {.facm = kFacm,
                          .fael = kFael,
                          .dentar = kDentar,
                          .idiag = kLevelDiag,
                          .istras = kIstras,
                          .istrad = kIstrad},
                         {a.eigvec, a.eigval, a.met2, a.eigvad, r.inpoed, &fac, &dens1},
                         {.npoci = r.filter.npoci,
                          .npocr = r.filter.npocr,
                          .mocta = r.filter.mocta,
                          .nocta = r.filter.nocta,
                          .locta = r.filter.locta,
                          .rocta = r.filter.rocta,
                          .ocmet = a.ocmet,
                          .anisoct = a.anisolev,
                          .nwork = wksiz - kSizeTable,
                          .work = work + kSizeTable},
                         {.npoi0 = npoi0,
                          .npins = ncrea,
                          .mpfro = a.mpifro,
                          .base = r.base,
                          .npfro = &npifro,
                          .lpfro = a.lpifro},
                         ilast);
    npfil += npifro;
    const double t4 = clock_seconds();
    toten += t4 - t3;
    if (ierro > 0) {
      (say("cart3d loop interrupted by enmetfil error") << ierro).write();
      return false;
    }
    int nele0 = nelem(), nesup = 0, nfsup = 0;
    const int npre0 = nprem;
    *r.nrej = *r.nins = *r.nop = 0;
    icomp = 1;
    failures.fill(0);
    const double t5 = clock_seconds();
    insert_point_front(r.set, r.m, r.lines, {.met = a.met2}, r.stamps, r.iback,
                       {.npoi0 = npoi0,
                        .nel00 = &nele0,
                        .colpoi = r.conpo,
                        .lgerm = r.lgerm,
                        .conel = r.conel,
                        .npfro = npifro,
                        .lpfro = a.lpifro},
                       r.ch,
                       {.ndone = r.nins,
                        .nop = r.nop,
                        .nrej = r.nrej,
                        .errors = failures.data(),
                        .memspa = memspa,
                        .icomp = &icomp,
                        .imem = r.imem},
                       {.mesup = a.mesup,
                        .nesup = &nesup,
                        .elsup = a.elsup,
                        .ilsup = a.ilsup,
                        .mfsup = a.mesup,
                        .nfsup = &nfsup,
                        .fasup = a.fasup,
                        .mcsrf = &mcsrf,
                        .mcnew = &mcnew,
                        .lcsrf = lcsrf,
                        .lcnew = lcnew,
                        .mchsh = &mchsh,
                        .mhash = &mhash,
                        .lchsh = lchsh,
                        .work = work,
                        .wksiz = wksiz});
    const double t6 = clock_seconds();
    totin += t6 - t5;
    for (int k = 0; k < r.merror; ++k) r.inser[k] = k < kFrontFailures ? failures[k] : 0;
    // The initial points the cavities have not taken.
    nprem = 0;
    if (!noorig && npoi0 >= 1)
      for (int ip = 1; ip <= npoi0; ++ip)
        if (r.lpoib[ip - 1] == 0 && r.conpo[ip - 1] == 0 && in_mesh(ip)) r.lpfro[nprem++] = ip;
    if (nprem == 0) noorig = true;
    print_errors("  --- insertion errors ", failures.data());
    ncrea += *r.nins;
    const double t7 = clock_seconds(), t8 = clock_seconds();
    put_line("enmetfil: " + F(t4 - t3, 8, 2) + "s  ; insvolpoin1: " + F(t6 - t5, 8, 2) +
             "s  ; ins post: " + F(t7 - t6, 8, 2) + "s  ; swap: " + F(t8 - t7, 8, 2));
    put_line("+ " + ffmt::I(npifro, 10) + " frontal points unfiltered");
    put_line("+ " + ffmt::I(*r.nins, 10) + " frontal points inserted (" + I0(ncrea) + ")");
    if (npifro != *r.nins)
      put_line("~ " + ffmt::I(npifro - *r.nins, 10) +
               " insertion errors ending in uninserted point.");
    put_line("- " + ffmt::I(npre0 - nprem, 10) + " unconstrained points (" + I0(nprem) + ")");
    octree_lines();
    (say("iteration") << iter).write();
    if (ilast > 0) return true;
  }
}

// After the last level: the summary, the filter cleared of unused points, and the initial
// points too close to a point of the filter removed with the input metric.
void Generation::final_stage() {
  put_line(I0(npoin() - ncrea - npoi0) + " out of " + I0(npoin() - npoi0) +
           " points could not be inserted with " + I0(npoin() - npfil - npoi0) + " filtered out.");
  (say("TOT TIMES, ENMET = ") << toten << " INSERT = " << totin).write();
  int nrem = 0;
  cmppoifilter(&r.m.nnode, &r.filter.npoci, r.filter.nocta, r.npoin, r.m.nelem, r.filter.locta,
               r.stamps.mark, r.stamps.pmark, r.m.intmat, &nrem);
  if (verbose > 0) {
    (say(" compression point filter nrem   = ") << nrem).write();
    (say(" total number of points inserted = ") << ncrea).write();
  }
  failures.fill(0);
  nprem = 0;
  const int ndimn = 3;
  for (int ip = 1; ip <= npoin(); ++ip) {
    if (r.conpo[ip - 1] != 0 || r.lpoib[ip - 1] != 0 || !in_mesh(ip)) continue;
    int ikeep = 0, ierro = 0;
    keeppoint(&ndimn, &r.filter.npoci, &r.filter.npocr, &r.filter.mocta, r.filter.nocta, r.npoin,
              r.coord, r.met, r.coord + 3L * (ip - 1), r.met + 6L * (ip - 1), r.filter.locta,
              r.filter.rocta, &ikeep, &ierro);
    if (ikeep == 0)
      r.lpfro[nprem++] = ip;
    else
      r.conpo[ip - 1] = 1;
  }
  (say(" remaining ") << nprem << " initial points un-removed ").write();
  if (nprem == 0) return;
  const int none = 0;
  inssetngwstp(&niopt, r.set.iiopt, r.set.diopt, &none);
  const double t = clock_seconds();
  int nop = 0, nrej = 0;
  remove_volume_points(r.set, r.m, r.lines, {.met = r.met}, r.stamps,
                       {.chklen = 1, .nprem = &nprem, .lprem = r.lpfro, .colpoi = r.conpo}, r.ch,
                       {.ndone = &nrem,
                        .nop = &nop,
                        .nrej = &nrej,
                        .merror = &kFrontFailures,
                        .errors = failures.data(),
                        .memspa = memspa,
                        .icomp = &icomp,
                        .imem = r.imem});
  *r.nop = nop;
  *r.nrej = nrej;
  (say("took ") << clock_seconds() - t).write();
  nprem = 0;
  for (int ip = 1; ip <= npoi0; ++ip)
    if (r.conpo[ip - 1] == 0 && in_mesh(ip)) ++nprem;
  (say(" remaining ") << nprem << " initial points un-removed ").write();
  print_errors("  --- collaspe error ", failures.data());
}

// The metric edge lengths of the regenerated regions.
void Generation::edge_report() {
  const int stamp = *r.stamps.mark;
  for (int e = 1; e <= nelem(); ++e) {
    const int c = r.m.coltet[e - 1];
    if (live(e) && c >= 1 && c <= *r.lines.ndomn && r.lines.tagvol[c - 1] == 1)
      r.stamps.tmark[e - 1] = stamp;
  }
  const int ndimn = 3, nnode = 4, idist = 1;
  int nedge = 0, ierro = 0;
  getedge3_elvomrk(&ndimn, &nnode, r.npoin, r.m.nelem, &r.medge, &nedge, r.lpoib, r.m.intmat,
                   r.m.esuel, r.stamps.tmark, r.stamps.mark, r.inpoed, r.lelon, &ierro);
  say("   ").write();
  say(" -------------------------------------- ").write();
  say("      POST CART3D EDGE LENGTH   (conp)   ").write();
  say(" -------------------------------------- ").write();
  histlenedgcon(r.npoin, &nedge, r.coord, r.met, r.inpoed, r.conpo, &idist);
}

void Generation::run() {
  (say(" icart = ") << r.icart).write();
  (say(" multilev=") << 1).write();
  *r.stamps.mark += 1;
  *r.npfro = 0;
  const int multsize = kWorkUnit;
  std::array<int, kSizeTable> sizes{};
  deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &multsize, sizes.data());
  ZeroedBuffer<int> lcsrf_(mcsrf), lcnew_(mcnew), lchsh_(mchsh), work_(wksiz);
  lcsrf = lcsrf_.data(), lcnew = lcnew_.data(), lchsh = lchsh_.data(), work = work_.data();
  for (int k = 0; k < kSizeTable; ++k) work[k] = sizes[k];
  build_front();
  set_records();
  // The frontal sort tests its candidates against the constrained points.
  int ierro = 0;
  const int ndimn = 3;
  inipoifilterbb(&ndimn, &r.filter.npoci, &r.filter.npocr, &r.filter.mocta, r.filter.nocta,
                 r.filter.locta, r.filter.rocta, r.npoin, r.coord, r.conpo, &ierro);
  if (ierro > 0) {
    (say("inipoifilter error") << ierro).write();
    return;
  }
  frontal_sort();
  list_initial_points();
  // The level arrays; one not obtained ends the run with the memory code.
  const int64_t logn =
      npoin() > 1 ? static_cast<int64_t>(std::log(static_cast<float>(npoin()))) : 0;
  const int64_t mesup = std::max<int64_t>(1, nelem() * logn);
  const int64_t mpifro = 10LL * (npoin() - npoi0);
  if (mesup > INT_MAX || mpifro > INT_MAX) raise_exit(DRAVIK_EXIT_MEMORY);
  const size_t n = npoin();
  ZeroedBuffer<double> met2(6 * n), eigvec(9 * n), eigval(3 * n), eigvad(3 * n),
      ocmet(18 * static_cast<size_t>(r.filter.mocta));
  ZeroedBuffer<int> lpifro(mpifro), elsup(mesup), ilsup(mesup), fasup(mesup),
      anisolev(9 * static_cast<size_t>(r.filter.mocta));
  const LevelArrays a{.mpifro = static_cast<int>(mpifro),
                      .mesup = static_cast<int>(mesup),
                      .lpifro = lpifro.data(),
                      .met2 = met2.data(),
                      .eigval = eigval.data(),
                      .eigvec = eigvec.data(),
                      .eigvad = eigvad.data(),
                      .ocmet = ocmet.data(),
                      .elsup = elsup.data(),
                      .ilsup = ilsup.data(),
                      .fasup = fasup.data(),
                      .anisolev = anisolev.data()};
  (say("istras = ") << kIstras << " istrad = " << kIstrad).write();
  for (int ip = npoi0 + 1; ip <= npoin(); ++ip) r.conpo[ip - 1] = 1, r.base[ip - 1] = 0;
  for (int ip = 1; ip <= npoin(); ++ip)
    eigen3(r.met + 6L * (ip - 1), a.eigval + 3L * (ip - 1), a.eigvec + 9L * (ip - 1));
  inipoifilterbb(&ndimn, &r.filter.npoci, &r.filter.npocr, &r.filter.mocta, r.filter.nocta,
                 r.filter.locta, r.filter.rocta, &npoi0, r.coord, r.conpo, &ierro);
  octree_lines();
  if (ierro > 0) {
    (say("inipoifilter error") << ierro).write();
    return;
  }
  (say("Expecting to insert") << npoin() - npoi0).write();
  if (!levels(a)) return;
  final_stage();
  edge_report();
}
}  // namespace

void generate_multilevel(const MultilevelRun& r) {
  if (r.icart <= 0) return;
  // The edge lists serve as per-point arrays once the candidates are appended.
  if (2LL * r.medge < r.m.mpoin) {
    (say("  ## ERROR: KR_CART3D_MULTILEV: EDGE LISTS SMALLER THAN THE POINTS ")
     << r.medge << r.m.mpoin)
        .write();
    return;
  }
  // Every array the run takes is released however it ends.
  dravik::run_entry([&] {
    Generation g(r);
    g.run();
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_cart3d_multilev(
    const int* icart, int64_t* izor, const int* /*nopt*/, const int* iopt, const double* /*dopt*/,
    const int* niopt, int* iiopt, double* diopt, int* isopt, double* dsopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, const int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, const int* bconi,
    const double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, const double* /*metsrf*/, double* velem, double* qelem, double* helem,
    double* aface, double* qface, const double* /*rface*/, const int* nsurf, const int* /*bsurf*/,
    const int* fxsurf, const int* ndomn, const int* tagvol, int* icrit, const double* htar2,
    const int* /*iblmet*/, int* colpoi, int* coltet, int* conel, int* lgerm, int* conpo, int* npfro,
    int* lpfro, int* nefro, int* lefro, int* nfree, int* lfree, const int* medge, int* inpoed,
    int* lelon, double* velon, int* /*lhelp*/, const int* npoci, const int* npocr, const int* mocta,
    int* nocta, int* locta, double* rocta, int* iback, const int* npobk, const int* nelbk,
    const int* nfabk, const double* coobk, const double* metbk, int* gerbk, const int* intbk,
    const int* esubk, const int* bfabk, const int* fsubk, const int* /*lfabk*/,
    const double* /*rfabk*/, int* marbk, int* tmrbk, int* /*fmrbk*/, int* nins, int* nop, int* nrej,
    const int* merror, int* inser, int* imem) {
  namespace dd = dravik::detail;
  const dd::OperatorMesh mesh =
      dd::operator_mesh_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nboun,
                           nelem, nface, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                           lpoib, velem, qelem, helem, aface, qface, coltet);
  const dd::Stamps stamps = dd::argument_stamps(base, lpoin, pmark, tmark, fmark, mark);
  dd::generate_multilevel(
      {.icart = *icart,
       .set = {.izor = izor,
               .iopt = iopt,
               .niopt = niopt,
               .iiopt = iiopt,
               .diopt = diopt,
               .icrit = icrit,
               .htar2 = htar2},
       .iopt = iopt,
       .isopt = isopt,
       .dsopt = dsopt,
       .m = mesh,
       .npoin = npoin,
       .base = base,
       .lpoib = lpoib,
       .colpoi = colpoi,
       .coord = coord,
       .met = met,
       .lines = {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
       .stamps = stamps,
       .advance = {.izor = izor,
                   .mesh = dd::read_only_mesh(mesh),
                   .coord = coord,
                   .met = met,
                   .bnd = dd::read_only_boundary(mesh),
                   .stamps = stamps,
                   .coltet = coltet,
                   .lgerm = lgerm,
                   .octree = {.npoci = npoci,
                              .npocr = npocr,
                              .mocta = mocta,
                              .nocta = nocta,
                              .locta = locta,
                              .rocta = rocta},
                   .bkm = {.npobk = npobk,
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
                           .tmrbk = tmrbk}},
       .filter = {.npoci = *npoci,
                  .npocr = *npocr,
                  .mocta = *mocta,
                  .nocta = nocta,
                  .locta = locta,
                  .rocta = rocta},
       .conel = conel,
       .lgerm = lgerm,
       .conpo = conpo,
       .npfro = npfro,
       .lpfro = lpfro,
       .ch = {.nefro = nefro, .lefro = lefro, .nfree = nfree, .lfree = lfree},
       .medge = *medge,
       .inpoed = inpoed,
       .lelon = lelon,
       .velon = velon,
       .iback = iback,
       .nins = nins,
       .nop = nop,
       .nrej = nrej,
       .merror = *merror,
       .inser = inser,
       .imem = imem});
}

}  // extern "C"
