// The frontal generators beside the heap-driven advance: one layer from a front without a heap,
// one boundary-layer step along given normals, the test of one heap record, and the relaxation of
// a point towards unit distance from its neighbours. They share the candidate slot, the filter
// and the background of the advance (frontal_advance.cpp).
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/volume/volume_operators/background_point.h"
#include "core/kernel/volume/volume_operators/point_creation.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"

namespace {

using dravik::detail::say;

// New points a front entry may give at most: both ways along three directions.
constexpr long kPointsPerEntry = 6;
// A layer stops once its step passes this many metric sizes along its normal.
constexpr double kLayerStop = 1.41;
// Relaxation of smoopos: iterations, the share of the old position, the shortest edge it weighs.
constexpr int kRelaxSweeps = 3;
constexpr double kKeepShare = 0.9, kShortest = 1e-10;
// Verbosity from which a failed filter insertion writes the filter.
constexpr int kOctreeDumpVerbosity = 2;

// Room for every point the front may give; the message and imem otherwise.
bool front_room_for(const dravik::detail::AdvancePoints& pts, int entries, int* imem) {
  const long needed = *pts.npoin + kPointsPerEntry * entries;
  if (needed <= pts.mpoin) return true;
  dravik::detail::out_of_slots("KR_POIFRONTAL", static_cast<int>(std::min<long>(needed, INT_MAX)));
  *imem = 1;
  return false;
}

// Candidate npoin + 1 becomes a point of the front: not on the boundary, kept.
void accept_front_point(const dravik::detail::AdvancePoints& pts, int colour) {
  const int n = ++*pts.npoin;
  pts.lpoib[n - 1] = 0;
  pts.pmark[n - 1] = 0;
  pts.colpoi[n - 1] = colour;
  pts.conpo[n - 1] = 1;
}

void front_final_lines(int npoi0, int npoin, int npfro) {
  (say("  front npoi0-npoin ") << npoi0 << npoin << " created " << npoin - npoi0).write();
  (say(" number of point in front ") << npfro).write();
}

bool dump_asked(const int* iopt) { return iopt[DRAVIK_IOPT_VERBOSITY - 1] >= kOctreeDumpVerbosity; }

}  // namespace

namespace dravik::detail {

void advance_one_layer(const FrontAdvance& f, const AdvancePoints& pts, const FilterOctree& filter,
                       bool dump, int* imem) {
  if (!front_room_for(pts, pts.npfro, imem)) return;
  const int npoi0 = *pts.npoin;
  auto mt = dravik::table<6>(f.met);
  for (int k = 0; k < pts.npfro; ++k) {
    const int ip = pts.lpfro[k];
    double val[3], vec[9];
    eigen3(mt.col(ip), val, vec);
    // Ascending eigenvalues: the largest size first.
    for (int e = 0; e < 3; ++e) {
      if (!(val[e] > 0)) continue;
      const double h = 1 / std::sqrt(val[e]);
      for (int s : {-1, 1}) {
        if (!build_candidate(f, *pts.npoin, ip, h, vec + 3 * e, s, nullptr, 0)) continue;
        if (!file_candidate(filter, f.mesh.ndimn, pts.npoin, f.coord, dump)) continue;
        accept_front_point(pts, 0);
      }
    }
  }
  front_final_lines(npoi0, *pts.npoin, pts.npfro);
}

void advance_layer_front(const FrontAdvance& f, const AdvancePoints& pts, const LayerFront& lf,
                         const FilterOctree& filter, bool dump, int* imem) {
  (say(" npoifronbl ") << lf.npfbl).write();
  if (!front_room_for(pts, lf.npfbl, imem)) return;
  const int npoi0 = *pts.npoin;
  int nkeep = 0;
  auto co = dravik::table<3>(f.coord);
  auto mt = dravik::table<6>(f.met);
  auto nor = dravik::table<3>(lf.blnor);
  for (int i = 0; i < lf.npfbl; ++i) {
    const int ino = lf.lpnor[i];
    // A normal the caller did not make is no step to take.
    if (ino <= 0 || ino > lf.nlnor) continue;
    const int ip = lf.lpfro[i];
    const double* n = nor.col(ino);
    const double hn = std::sqrt(std::fabs(tumu3(n, mt.col(ip))));
    const double height = lf.blsiz[ino - 1];
    if (height > kLayerStop / hn) continue;
    const double step[3] = {height * n[0], height * n[1], height * n[2]};
    if (!locate_candidate(f, *pts.npoin, ip, step, nullptr, 0)) continue;
    const int slot = *pts.npoin + 1;
    metnorcor(mt.col(slot), &height, n);
    int ikeep = 0, ierro = 0;
    keeppoint(&f.mesh.ndimn, f.octree.npoci, f.octree.npocr, f.octree.mocta, f.octree.nocta,
              pts.npoin, f.coord, f.met, co.col(slot), mt.col(slot), f.octree.locta, f.octree.rocta,
              &ikeep, &ierro);
    if (ikeep != 1) {
      lf.lpnor[i] = 0;
      continue;
    }
    ++nkeep;
    // Refused by the filter's room: the entry stays for a later call.
    if (!file_candidate(filter, f.mesh.ndimn, pts.npoin, f.coord, dump)) continue;
    accept_front_point(pts, pts.colpoi[ip - 1] + 1);
    lf.lpfro[i] = *pts.npoin;
  }
  (say(" nkeep ") << nkeep << " over " << lf.npfbl).write();
  front_final_lines(npoi0, *pts.npoin, lf.npfbl);
}

}  // namespace dravik::detail

extern "C" {

void kr_poifrontal(int64_t* izor, const int* /*nopt*/, const int* iopt, const double* /*dopt*/,
                   const int* ndimn, const int* nnode, const int* /*nconi*/, const int* /*nconr*/,
                   const int* mpoin, int* npoin, const int* nelem, const int* nface,
                   const int* /*nboun*/, double* coord, const int* intmat, const int* esuel,
                   const int* bface, const int* lfasu, const int* fsufa, const int* /*bconi*/,
                   const double* /*bconr*/, int* lpoib, int* base, int* /*lpoin*/, int* pmark,
                   int* tmark, int* /*fmark*/, int* mark, double* met, const double* /*velem*/,
                   const double* /*qelem*/, const double* /*helem*/, const double* /*aface*/,
                   const double* /*qface*/, const int* /*iblmet*/, int* colpoi, const int* coltet,
                   int* lgerm, const int* npfro, const int* lpfro, int* conpo, const int* /*nlnor*/,
                   const int* /*lpnor*/, const double* /*blnor*/, const double* /*blsiz*/,
                   const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
                   double* rocta, const int* /*iback*/, const int* npobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                   int* imem) {
  namespace dd = dravik::detail;
  const dd::FrontAdvance f{
      .izor = izor,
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
      .bkm = dravik::detail::background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr,
                                             nullptr, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                             lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr)};
  dd::advance_one_layer(f,
                        {.mpoin = *mpoin,
                         .npoin = npoin,
                         .lpoib = lpoib,
                         .pmark = pmark,
                         .colpoi = colpoi,
                         .conpo = conpo,
                         .lfasu = lfasu,
                         .npfro = *npfro,
                         .lpfro = lpfro},
                        {.npoci = *npoci,
                         .npocr = *npocr,
                         .mocta = *mocta,
                         .nocta = nocta,
                         .locta = locta,
                         .rocta = rocta},
                        dump_asked(iopt), imem);
}

void kr_poifrontbl(int64_t* izor, const int* /*nopt*/, const int* iopt, const double* /*dopt*/,
                   const int* ndimn, const int* nnode, const int* /*nconi*/, const int* /*nconr*/,
                   const int* mpoin, int* npoin, const int* nelem, const int* nface,
                   const int* /*nboun*/, double* coord, const int* intmat, const int* esuel,
                   const int* bface, const int* lfasu, const int* fsufa, const int* /*bconi*/,
                   const double* /*bconr*/, int* lpoib, int* base, int* /*lpoin*/, int* pmark,
                   int* tmark, int* /*fmark*/, int* mark, double* met, const double* /*velem*/,
                   const double* /*qelem*/, const double* /*helem*/, const double* /*aface*/,
                   const double* /*qface*/, const int* /*iblmet*/, int* colpoi, const int* coltet,
                   int* lgerm, const int* /*npfro*/, const int* npfbl, int* lpfro, int* conpo,
                   const int* nlnor, int* lpnor, const double* blnor, const double* blsiz,
                   const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
                   double* rocta, const int* /*iback*/, const int* npobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const double* metbk, int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                   int* imem) {
  namespace dd = dravik::detail;
  const dd::FrontAdvance f{
      .izor = izor,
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
      .bkm = dravik::detail::background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr,
                                             nullptr, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                             lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr)};
  dd::advance_layer_front(f,
                          {.mpoin = *mpoin,
                           .npoin = npoin,
                           .lpoib = lpoib,
                           .pmark = pmark,
                           .colpoi = colpoi,
                           .conpo = conpo,
                           .lfasu = lfasu},
                          {.npfbl = *npfbl,
                           .nlnor = *nlnor,
                           .lpfro = lpfro,
                           .lpnor = lpnor,
                           .blnor = blnor,
                           .blsiz = blsiz},
                          {.npoci = *npoci,
                           .npocr = *npocr,
                           .mocta = *mocta,
                           .nocta = nocta,
                           .locta = locta,
                           .rocta = rocta},
                          dump_asked(iopt), imem);
}

void kr_filaddheap(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                   const double* coord, const double* met, const int* ip, const double* locdir,
                   const int* npoci, const int* npocr, const int* mocta, const int* nocta,
                   const int* locta, const double* rocta, const int* npobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const double* metbk, const int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   int* marbk, int* tmrbk, int* insert) {
  namespace dd = dravik::detail;
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  const double h = locdir[0];
  bool any = false;
  for (int s : {-1, 1}) {
    double x[3], mx[6], bary[4];
    for (int k = 0; k < 3; ++k) x[k] = co(k + 1, *ip) + s * h * locdir[k + 1];
    int inear = 0, ibdry = 0, ierro = 0;
    kr_search2(ndimn, nnode, &dd::kNoPoint, x, &gerbk[*ip - 1], npobk, nfabk, nelbk, coobk, bfabk,
               fsubk, intbk, esubk, tmrbk, marbk, &inear, bary, &ibdry, &ierro);
    if (ierro != 0 || ibdry != 0 || inear < 1) continue;
    dd::normalise_bary(bary);
    dd::background_metric(npobk, intbk, metbk, inear, bary, mx);
    adaplen(izor, ndimn, nnode, npobk, nelbk, coobk, metbk, intbk, esubk, marbk, tmrbk, co.col(*ip),
            mt.col(*ip), x, mx, &inear, &ierro);
    if (ierro != 0) continue;
    int ikeep = 0;
    keeppoint(ndimn, npoci, npocr, mocta, nocta, npoin, coord, met, x, mx, locta, rocta, &ikeep,
              &ierro);
    if (ikeep == 1 && ierro == 0) any = true;
  }
  *insert = any ? 1 : 0;
}

void adaplen0(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
              const double* coobk, const double* metbk, const int* intbk, const int* esubk,
              int* marbk, int* tmrbk, const double* coor1, const double* met1, double* coor2,
              double* met2, int* igebk, int* ierro) {
  adaplen(izor, ndimn, nnode, npobk, nelbk, coobk, metbk, intbk, esubk, marbk, tmrbk, coor1, met1,
          coor2, met2, igebk, ierro);
}

void smoopos(int64_t* izor, const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
             const double* coobk, const double* metbk, const int* intbk, const int* esubk,
             int* marbk, int* tmrbk, const int* npoin, double* coord, double* met, const int* ipoin,
             int* igebk, const int* npoil, const int* lpoil, int* ierro) {
  *ierro = 0;
  auto co = dravik::table<3>(coord);
  auto mt = dravik::table<6>(met);
  const int ip = *ipoin, two = 2;
  const double half[2] = {0.5, 0.5};
  for (int sweep = 0; sweep < kRelaxSweeps; ++sweep) {
    if (*npoil < 1) return;
    const double xini[3] = {co(1, ip), co(2, ip), co(3, ip)};
    double sum[3] = {0, 0, 0}, weight = 0;
    for (int k = 0; k < *npoil; ++k) {
      const int j = lpoil[k];
      const double u[3] = {co(1, j) - xini[0], co(2, j) - xini[1], co(3, j) - xini[2]};
      const int ends[2] = {ip, j};
      double mid[6];
      interpmet(npoin, &two, ends, met, half, mid);
      const double len = std::sqrt(std::fabs(tumu3(u, mid)));
      if (len < kShortest) continue;
      // The point of the edge at unit metric distance from j.
      const double shorter = 1 - 1 / len, longer = 1 + 1 / len;
      const double relax = std::fabs(shorter) <= std::fabs(longer) ? shorter : longer;
      for (int a = 0; a < 3; ++a) sum[a] += (xini[a] + relax * u[a]) / len;
      weight += 1 / len;
    }
    if (weight == 0) return;
    double x[3], mx[6];
    for (int a = 0; a < 3; ++a) x[a] = kKeepShare * xini[a] + (1 - kKeepShare) * (sum[a] / weight);
    int germ = *igebk;
    if (!dravik::detail::background_point(izor, ndimn, nnode, npobk, nelbk, coobk, metbk, intbk,
                                          esubk, marbk, tmrbk, x, &germ, mx)) {
      *ierro = 1;
      return;
    }
    *igebk = germ;
    for (int a = 0; a < 3; ++a) co(a + 1, ip) = x[a];
    for (int a = 0; a < 6; ++a) mt(a + 1, ip) = mx[a];
  }
}

}  // extern "C"
