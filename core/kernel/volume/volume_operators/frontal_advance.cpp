#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "core/dumps/creation_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/io/solution_writers.h"
#include "core/io/step_pause.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/volume/volume_operators/background_point.h"
#include "core/kernel/volume/volume_operators/point_creation.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_operators/wall_distance.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

using dravik::detail::say;

// Every this many points the advance reports its progress.
constexpr int kProgress = 200000;
// A largest size this much above another principal size is not what the ordering expects.
constexpr double kOrderSlack = 1.05;
// cos 30 degrees: the unit steps between two principal directions.
constexpr double kCos30 = 0.866025403784439;
// Verbosity from which the advance writes its files.
constexpr int kDumpVerbosity = 2;

using Front = dravik::detail::FrontAdvance;

// Tetrahedron ie lies in a remeshed domain; any does when tagvol is not given.
bool in_domain(const Front& f, int ie, const int* tagvol, int ndomn) {
  if (tagvol == nullptr) return true;
  const int c = f.coltet[ie - 1];
  return c >= 1 && c <= ndomn && tagvol[c - 1] == 1;
}

}  // namespace

namespace dravik::detail {

bool locate_candidate(const FrontAdvance& f, int npoin, int ip, const double* step,
                      const int* tagvol, int ndomn) {
  auto co = dravik::table<3>(f.coord);
  auto mt = dravik::table<6>(f.met);
  const int n = npoin + 1;
  f.lgerm[n - 1] = ip;
  for (int k = 1; k <= 3; ++k) co(k, n) = co(k, ip) + step[k - 1];
  int inear = 0, ibdry = 0, ierro = 0;
  double bary[4];
  kr_search2(&f.mesh.ndimn, &f.mesh.nnode, &n, co.col(n), &f.stamps.base[ip - 1], &npoin,
             f.mesh.nface, f.mesh.nelem, f.coord, f.bnd.bface, f.bnd.fsufa, f.mesh.intmat,
             f.mesh.esuel, f.stamps.tmark, f.stamps.mark, &inear, bary, &ibdry, &ierro);
  if (ierro != 0 || ibdry != 0 || inear < 1 || !in_domain(f, inear, tagvol, ndomn)) return false;
  f.stamps.base[n - 1] = inear;
  kr_search2(&f.mesh.ndimn, &f.mesh.nnode, &n, co.col(n), &f.bkm.gerbk[ip - 1], f.bkm.npobk,
             f.bkm.nfabk, f.bkm.nelbk, f.bkm.coobk, f.bkm.bfabk, f.bkm.fsubk, f.bkm.intbk,
             f.bkm.esubk, f.bkm.tmrbk, f.bkm.marbk, &inear, bary, &ibdry, &ierro);
  if (ierro != 0 || ibdry != 0 || inear < 1) return false;
  f.bkm.gerbk[n - 1] = inear;
  normalise_bary(bary);
  background_metric(f.bkm.npobk, f.bkm.intbk, f.bkm.metbk, inear, bary, mt.col(n));
  return true;
}

bool build_candidate(const FrontAdvance& f, int npoin, int ip, double h, const double* d, int s,
                     const int* tagvol, int ndomn) {
  auto co = dravik::table<3>(f.coord);
  auto mt = dravik::table<6>(f.met);
  const int n = npoin + 1;
  const double along[3] = {s * h * d[0], s * h * d[1], s * h * d[2]};
  if (!locate_candidate(f, npoin, ip, along, tagvol, ndomn)) return false;
  int germ = f.bkm.gerbk[n - 1], inear = 0, ibdry = 0, ierro = 0;
  double bary[4];
  const double step[3] = {co(1, n), co(2, n), co(3, n)};
  adaplen(f.izor, &f.mesh.ndimn, &f.mesh.nnode, f.bkm.npobk, f.bkm.nelbk, f.bkm.coobk, f.bkm.metbk,
          f.bkm.intbk, f.bkm.esubk, f.bkm.marbk, f.bkm.tmrbk, co.col(ip), mt.col(ip), co.col(n),
          mt.col(n), &germ, &ierro);
  DRAVIK_PASS_IERRO_AS(ierro, false);
  f.bkm.gerbk[n - 1] = germ;
  if (co(1, n) != step[0] || co(2, n) != step[1] || co(3, n) != step[2]) {
    // Moved along its line: the candidate may have left the tetrahedron it was found in.
    kr_search2(&f.mesh.ndimn, &f.mesh.nnode, &n, co.col(n), &f.stamps.base[n - 1], &npoin,
               f.mesh.nface, f.mesh.nelem, f.coord, f.bnd.bface, f.bnd.fsufa, f.mesh.intmat,
               f.mesh.esuel, f.stamps.tmark, f.stamps.mark, &inear, bary, &ibdry, &ierro);
    if (ierro != 0 || ibdry != 0 || inear < 1 || !in_domain(f, inear, tagvol, ndomn)) return false;
    f.stamps.base[n - 1] = inear;
  }
  // A step along a wall lands on it, and a point on a wall leaves a flat tetrahedron: no
  // candidate within the wall distance of any wall near it.
  if (near_wall(f.mesh.ndimn, npoin, f.coord, f.met, f.mesh.intmat, f.mesh.esuel, f.bnd.bface,
                f.coltet, f.stamps.tmark, f.stamps.mark, f.stamps.base[n - 1], co.col(n), mt.col(n),
                kWallDistance))
    return false;
  int ikeep = 0;
  keeppoint(&f.mesh.ndimn, f.octree.npoci, f.octree.npocr, f.octree.mocta, f.octree.nocta, &npoin,
            f.coord, f.met, co.col(n), mt.col(n), f.octree.locta, f.octree.rocta, &ikeep, &ierro);
  return ikeep == 1 && ierro == 0;
}

bool file_candidate(const FilterOctree& filter, int ndimn, const int* npoin, const double* coord,
                    bool dump) {
  int npoi1 = *npoin + 1, ierr = 0;
  inspoifilter(&ndimn, &filter.npoci, &filter.npocr, &filter.mocta, filter.nocta, &npoi1, &npoi1,
               coord, filter.locta, filter.rocta, &ierr);
  if (ierr == 0) return true;
  const double* x = coord + 3 * static_cast<long>(npoi1 - 1);
  (say("  ## insertion failed ") << npoi1 << " nocta " << *filter.nocta).write();
  (say(" coordinates ") << x[0] << x[1] << x[2]).write();
  if (dump) {
    const char name[] = "octree.meshb";
    zmfwrtmshoct(name, &ndimn, npoin, coord, filter.nocta, filter.rocta, filter.locta,
                 sizeof name - 1);
    bystep();
  }
  return false;
}

void out_of_slots(const char* who, int needed) {
  say((std::string("  ## ERROR: ") + who + ": NOT ENOUGH MEMORY ").c_str()).write();
  say("  INCREASE THE MAXIMUM NUMBER OF POINTS WITH THE -imem OR -gmem OPTION ").write();
  (say("  NEEDED ") << needed).write();
  note_short_of_room();
}

}  // namespace dravik::detail

namespace {

using dravik::detail::build_candidate;
using dravik::detail::out_of_slots;

}  // namespace

extern "C" {

void adhedir4(const int* mhdir, int* nhdir, const int* inewd, const double* rnewd, int* lhdir,
              double* rhdir, int* ierro) {
  if (*nhdir >= *mhdir) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  auto key = dravik::table<4>(rhdir);
  int p = ++*nhdir;
  lhdir[p - 1] = *inewd;
  for (int k = 1; k <= 4; ++k) key(k, p) = rnewd[k - 1];
  // Equal keys move up too: a later entry rises above its parent.
  while (p > 1 && key(1, p) <= key(1, p / 2)) {
    std::swap(lhdir[p - 1], lhdir[p / 2 - 1]);
    for (int k = 1; k <= 4; ++k) std::swap(key(k, p), key(k, p / 2));
    p /= 2;
  }
}

void rehdir4(const int* /*mhdir*/, int* nhdir, const int* ipore, int* lhdir, double* rhdir) {
  auto key = dravik::table<4>(rhdir);
  const int last = *nhdir;
  int p = *ipore;
  lhdir[p - 1] = lhdir[last - 1];
  for (int k = 1; k <= 4; ++k) key(k, p) = key(k, last);
  const int n = --*nhdir;
  if (n <= 1) return;
  for (int l = 2 * p; l <= n; l = 2 * p) {
    if (l < n && key(1, l) > key(1, l + 1)) ++l;
    if (key(1, l) > key(1, p)) break;
    std::swap(lhdir[p - 1], lhdir[l - 1]);
    for (int k = 1; k <= 4; ++k) std::swap(key(k, p), key(k, l));
    p = l;
  }
}

void adddirlistvol(const int* icart, const int* ip, const double* /*hnor*/, const double* /*norm*/,
                   const double* met, const double* /*metsrf*/, const int* mhdir, int* nhdir,
                   double* rhdir, int* lhdir, int64_t* /*izor*/, const int* /*ndimn*/,
                   const int* /*nnode*/, const int* /*npoin*/, const double* /*coord*/,
                   const double* /*meten*/, const int* /*npoci*/, const int* /*npocr*/,
                   const int* /*mocta*/, const int* /*nocta*/, const int* /*locta*/,
                   const double* /*rocta*/, const int* /*npobk*/, const int* /*nelbk*/,
                   const int* /*nfabk*/, const double* /*coobk*/, const double* /*metbk*/,
                   const int* /*gerbk*/, const int* /*intbk*/, const int* /*esubk*/,
                   const int* /*bfabk*/, const int* /*fsubk*/, int* /*marbk*/, int* /*tmrbk*/,
                   int* ierro) {
  *ierro = 0;
  double val[3], vec[9];
  eigen3(met, val, vec);
  // Largest eigenvalue first: the smallest step.
  const double* e[3] = {vec + 6, vec + 3, vec};
  double h[3];
  for (int k = 0; k < 3; ++k) h[k] = 1 / std::sqrt(std::fabs(tumu3(e[k], met)));
  if (h[0] >= kOrderSlack * h[1] || h[0] >= kOrderSlack * h[2])
    say(" no doing what you think .... ").write();
  auto push = [&](double step, const double* d) {
    const double entry[4] = {step, d[0], d[1], d[2]};
    int ierr = 0;
    adhedir4(mhdir, nhdir, ip, entry, lhdir, rhdir, &ierr);
    if (ierr != 0) {
      say("  ## no enough memory ... in heap list ").write();
      *ierro = 1;
    }
    return ierr == 0;
  };
  if (!push(h[0], e[0])) return;
  if (*icart != 3) {
    if (push(h[1], e[1])) push(h[2], e[2]);
    return;
  }
  // The edge directions of an equilateral pattern in each plane of two principal directions:
  // unit in the metric, 60 degrees from the first and 30 from the second.
  const int pair[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pr : pair) {
    const double ha = h[pr[0]], hb = h[pr[1]];
    const double th = std::atan2(0.5 * ha, kCos30 * hb);
    const double step = std::sqrt(0.25 * ha * ha + kCos30 * kCos30 * hb * hb);
    const double sn = std::sin(th), cs = std::cos(th);
    double d[3];
    for (int sign : {1, -1}) {
      for (int k = 0; k < 3; ++k) d[k] = sn * e[pr[0]][k] + sign * cs * e[pr[1]][k];
      if (!push(step, d)) return;
    }
  }
}

void adaplen(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
             const double* coobk, const double* metbk, const int* intbk, const int* esubk,
             int* marbk, int* tmrbk, const double* coor1, const double* met1, double* coor2,
             double* met2, int* igebk, int* ierro) {
  const double unit = 1;
  adaplen2(izor, ndimn, nnode, npobk, nelbk, coobk, metbk, &unit, intbk, esubk, marbk, tmrbk, coor1,
           met1, coor2, met2, igebk, ierro);
}

}  // extern "C"

namespace dravik::detail {

void filter_heap(const FrontAdvance& f, int mpoin, int npoin, int* nhdir, int* lhdir, double* rhdir,
                 int* nrem, int* imem) {
  *nrem = 0;
  if (npoin >= mpoin) {
    out_of_slots("KR_FILTERHEAP", npoin + 1);
    *imem = 1;
    return;
  }
  auto key = dravik::table<4>(rhdir);
  for (int k = 1; k <= *nhdir; ++k) {
    const int ip = lhdir[k - 1];
    const bool alive = build_candidate(f, npoin, ip, key(1, k), key.col(k) + 1, -1, nullptr, 0) ||
                       build_candidate(f, npoin, ip, key(1, k), key.col(k) + 1, 1, nullptr, 0);
    if (!alive) {
      lhdir[k - 1] = 0;
      ++*nrem;
    }
  }
  int kept = 0;
  for (int k = 1; k <= *nhdir; ++k) {
    if (lhdir[k - 1] < 1) continue;
    ++kept;
    lhdir[kept - 1] = lhdir[k - 1];
    for (int r = 1; r <= 4; ++r) key(r, kept) = key(r, k);
  }
  *nhdir = kept;
  // Sorted by key, the entries form a heap.
  qsortr4ri(nhdir, rhdir, lhdir);
  (say(" potential compression ") << *nrem << *nhdir).write();
}

void advance_front(const FrontAdvance& f, int icart, const int* iopt, const AdvancePoints& pts,
                   const ReadOnly<LinesSurfaces>& lines, const FilterOctree& filter,
                   const DirectionHeap& heap, int* imem) {
  const int npoi0 = *pts.npoin;
  int nhdir = 0, ierro = 0;
  auto mt = dravik::table<6>(f.met);
  auto key = dravik::table<4>(heap.rhdir);
  const double hnor = -1, norm[3] = {0, 0, 0};
  auto directions = [&](int ip) {
    adddirlistvol(&icart, &ip, &hnor, norm, mt.col(ip), mt.col(ip), &heap.mhdir, &nhdir, heap.rhdir,
                  heap.lhdir, f.izor, &f.mesh.ndimn, &f.mesh.nnode, pts.npoin, f.coord, f.met,
                  &filter.npoci, &filter.npocr, &filter.mocta, filter.nocta, filter.locta,
                  filter.rocta, f.bkm.npobk, f.bkm.nelbk, f.bkm.nfabk, f.bkm.coobk, f.bkm.metbk,
                  f.bkm.gerbk, f.bkm.intbk, f.bkm.esubk, f.bkm.bfabk, f.bkm.fsubk, f.bkm.marbk,
                  f.bkm.tmrbk, &ierro);
    return ierro == 0;
  };
  for (int k = 0; k < pts.npfro; ++k) {
    const int ip = pts.lpfro[k];
    f.lgerm[ip - 1] = pts.lpoib[ip - 1] != 0 ? ip : 0;
    directions(ip);
  }
  while (nhdir > 0) {
    const int ip = heap.lhdir[0];
    const double h = key(1, 1), d[3] = {key(2, 1), key(3, 1), key(4, 1)};
    const int top = 1;
    rehdir4(&heap.mhdir, &nhdir, &top, heap.lhdir, heap.rhdir);
    for (int s : {-1, 1}) {
      // Every candidate needs the slot after the last point.
      if (*pts.npoin >= pts.mpoin) {
        out_of_slots("KR_POIFRONTALSORT", *pts.npoin + 1);
        *imem = 1;
        return;
      }
      if (!build_candidate(f, *pts.npoin, ip, h, d, s, lines.tagvol, *lines.ndomn)) continue;
      const int npoi1 = *pts.npoin + 1;
      if (!file_candidate(filter, f.mesh.ndimn, pts.npoin, f.coord,
                          iopt[DRAVIK_IOPT_VERBOSITY - 1] >= kDumpVerbosity))
        continue;
      pts.lpoib[npoi1 - 1] = 0;
      pts.pmark[npoi1 - 1] = 0;
      pts.colpoi[npoi1 - 1] = 0;
      pts.conpo[npoi1 - 1] = pts.conpo[ip - 1] + 1;
      *pts.npoin = npoi1;
      const bool room = directions(npoi1);
      if ((*pts.npoin - npoi0) % kProgress == 0) {
        using namespace dravik::ffmt;
        const std::string line = I(kProgress, 10) + " created " + I(*pts.npoin, 10) +
                                 " vertices      front size " + E(h, 12, 4) + I(nhdir, 10) +
                                 "  directions remaining ";
        std::printf("%s\n", line.c_str());
      }
      if (!room) {
        int nrem = 0, full = 0;
        filter_heap(f, pts.mpoin, *pts.npoin, &nhdir, heap.lhdir, heap.rhdir, &nrem, &full);
        if (full == 1) {
          *imem = 1;
          return;
        }
      }
    }
    if (nhdir == 0 && iopt[DRAVIK_IOPT_VERBOSITY - 1] >= kDumpVerbosity) {
      const char mesh[] = "point_fr.meshb", sol[] = "point_fr.solb";
      const int isurf = 0;
      zmfwrtmsh_edg(mesh, &f.mesh.ndimn, pts.npoin, &npoi0, f.mesh.nelem, f.mesh.nface, f.coord,
                    f.lgerm, f.mesh.intmat, f.coltet, f.bnd.bface, pts.lfasu, &isurf,
                    sizeof mesh - 1);
      zmfwrtmet(sol, &f.mesh.ndimn, pts.npoin, f.met, sizeof sol - 1);
    }
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_filterheap(const int* /*icart*/, int64_t* izor, const int* /*nopt*/, const int* /*iopt*/,
                   const double* /*dopt*/, const int* ndimn, const int* nnode, const int* /*nconi*/,
                   const int* /*nconr*/, const int* mpoin, const int* npoin, const int* nelem,
                   const int* nface, const int* /*nboun*/, double* coord, const int* intmat,
                   const int* esuel, const int* bface, const int* /*lfasu*/, const int* fsufa,
                   const int* /*bconi*/, const double* /*bconr*/, const int* /*lpoib*/, int* base,
                   int* /*lpoin*/, int* /*pmark*/, int* tmark, int* /*fmark*/, int* mark,
                   double* met, const double* /*velem*/, const double* /*qelem*/,
                   const double* /*helem*/, const double* /*aface*/, const double* /*qface*/,
                   const int* /*iblmet*/, const int* /*colpoi*/, const int* coltet, int* lgerm,
                   const int* /*npfro*/, const int* /*lpfro*/, const int* /*conpo*/,
                   const int* /*mhdir*/, int* nhdir, int* lhdir, double* rhdir, const int* npoci,
                   const int* npocr, const int* mocta, const int* nocta, const int* locta,
                   const double* rocta, const int* /*iback*/, const int* npobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                   int* nrem, int* imem) {
  // The front owns its lists and the filter may end the run: it goes first.
  dravik::run_entry([&] {
    const Front f{.izor = izor,
                  .mesh = {.ndimn = *ndimn,
                           .nnode = *nnode,
                           .mpoin = *mpoin,
                           .npoin = npoin,
                           .nelem = nelem,
                           .nface = nface,
                           .coord = coord,
                           .intmat = intmat,
                           .esuel = esuel},
                  .coord = coord,
                  .met = met,
                  .bnd = {.bface = bface, .fsufa = fsufa},
                  .stamps = {.base = base, .tmark = tmark, .mark = mark},
                  .coltet = coltet,
                  .lgerm = lgerm,
                  .octree = {.npoci = npoci,
                             .npocr = npocr,
                             .mocta = mocta,
                             .nocta = nocta,
                             .locta = locta,
                             .rocta = rocta},
                  .bkm = dravik::detail::background_mesh(
                      npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr, nullptr, metbk, gerbk,
                      intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr)};
    dravik::detail::filter_heap(f, *mpoin, *npoin, nhdir, lhdir, rhdir, nrem, imem);
  });
}

void kr_poifrontalsort(const int* icart, int64_t* izor, const int* /*nopt*/, const int* iopt,
                       const double* /*dopt*/, const int* ndimn, const int* nnode,
                       const int* /*nconi*/, const int* /*nconr*/, const int* mpoin, int* npoin,
                       const int* nelem, const int* nface, const int* /*nboun*/, double* coord,
                       const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                       const int* fsufa, const int* /*bconi*/, const double* /*bconr*/, int* lpoib,
                       int* base, const int* ndomn, const int* tagvol, int* /*lpoin*/, int* pmark,
                       int* tmark, int* /*fmark*/, int* mark, double* met, const double* /*metsrf*/,
                       const double* /*velem*/, const double* /*qelem*/, const double* /*helem*/,
                       const double* /*aface*/, const double* /*qface*/, const int* /*iblmet*/,
                       int* colpoi, const int* coltet, int* lgerm, const int* npfro,
                       const int* lpfro, int* conpo, const int* mhdir, int* lhdir, double* rhdir,
                       const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
                       double* rocta, const int* /*iback*/, const int* npobk, const int* nelbk,
                       const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                       const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                       const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                       const double* /*disbk*/, const double* /*grabk*/, int* imem) {
  const Front f{.izor = izor,
                .mesh = {.ndimn = *ndimn,
                         .nnode = *nnode,
                         .mpoin = *mpoin,
                         .npoin = npoin,
                         .nelem = nelem,
                         .nface = nface,
                         .coord = coord,
                         .intmat = intmat,
                         .esuel = esuel},
                .coord = coord,
                .met = met,
                .bnd = {.bface = bface, .fsufa = fsufa},
                .stamps = {.base = base, .tmark = tmark, .mark = mark},
                .coltet = coltet,
                .lgerm = lgerm,
                .octree = {.npoci = npoci,
                           .npocr = npocr,
                           .mocta = mocta,
                           .nocta = nocta,
                           .locta = locta,
                           .rocta = rocta},
                .bkm = dravik::detail::background_mesh(
                    npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr, nullptr, metbk, gerbk,
                    intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr)};
  namespace dd = dravik::detail;
  dd::advance_front(f, *icart, iopt,
                    {.mpoin = *mpoin,
                     .npoin = npoin,
                     .lpoib = lpoib,
                     .pmark = pmark,
                     .colpoi = colpoi,
                     .conpo = conpo,
                     .lfasu = lfasu,
                     .npfro = *npfro,
                     .lpfro = lpfro},
                    {.ndomn = ndomn, .tagvol = tagvol},
                    {.npoci = *npoci,
                     .npocr = *npocr,
                     .mocta = *mocta,
                     .nocta = nocta,
                     .locta = locta,
                     .rocta = rocta},
                    {.mhdir = *mhdir, .lhdir = lhdir, .rhdir = rhdir}, imem);
}

}  // extern "C"
