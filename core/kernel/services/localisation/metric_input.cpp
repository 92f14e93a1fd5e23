#include "core/kernel/services/localisation/metric_input.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/kernel_readers.h"
#include "core/io/metric_readers.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/localisation/line_readers.h"
#include "core/kernel/services/mesh_walks/volume_location.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;
using dravik::detail::say;
using dravik::detail::sized_or_exit;

// The name as given: at most len characters, up to a NUL, without trailing blanks.
std::string base_name(const char* name, int len) {
  if (name == nullptr) return {};
  const std::size_t n = len > 0 ? strnlen(name, static_cast<std::size_t>(len)) : std::strlen(name);
  std::string s(name, n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A work array of the caller that cannot hold what the call needs.
bool too_small(const char* what, int needed, int medge) {
  if (needed <= medge) return false;
  (say(" error in ") << "kr_itpmet"
                     << " please increase "
                     << "medge"
                     << ", needed: " << needed << what)
      .write();
  return true;
}

template <class T>
T* rows(std::vector<T>& v, long long n, const char* label) {
  sized_or_exit(v, static_cast<std::size_t>(n > 0 ? n : 1), label);
  return v.data();
}

}  // namespace

namespace dravik::detail {

int fold_background_metric(const ReadOnly<BackgroundMesh>& bk, const double* dopt,
                           const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                           const Stamps& stamps, int* lptag, const Metric& metric,
                           const EdgeWork& edges) {
  if (locate_in_background(mesh, bnd, stamps, lptag, bk, edges.ledg1, edges.ledg2, edges.medge,
                           edges.inpoed) != 0)
    return 1;

  const double hmax = dopt[DRAVIK_DOPT_HMAX - 1];
  const double usrlbdmin = 1.0 / (hmax * hmax);
  const auto xyz = dravik::table<3>(mesh.coord, *mesh.npoin);
  const auto tets = dravik::table<4>(bk.intbk, *bk.nelbk);
  const auto m = dravik::table(metric.met, metric.nnmet, *mesh.npoin);
  const auto mt = dravik::table(metric.mettmp, metric.nnmet, *mesh.npoin);
  int nskip = 0, nlost = 0;
  for (int ip = 1; ip <= *mesh.npoin; ++ip) {
    const int e = edges.ledg2[ip - 1];
    if (e < 1 || e > *bk.nelbk) {
      // No background tetrahedron to take its metric from: the size put in its place is not
      // the file's, which the caller is told.
      if (nlost++ == 0)
        print_line("  ## ERROR: POINT ", ip, " IS IN NO TETRAHEDRON OF THE BACKGROUND MESH ");
      sethmax3(mt.col(ip), &usrlbdmin);
      continue;
    }
    double bary[4];
    int ans = 0, neg[4];
    isinbaktet(xyz.col(ip), bk.npobk, bk.coobk, tets.col(e), bary, &ans, neg);
    const double s =
        std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]);
    if (s < 1e-25) {
      ++nskip;
      sethmax3(mt.col(ip), &usrlbdmin);
      continue;
    }
    for (double& w : bary) w = std::fabs(w) / s;
    const int four = 4;
    interpmet(bk.npobk, &four, tets.col(e), bk.metbk, bary, mt.col(ip));
    int iinc = 0;
    intermet3(m.col(ip), mt.col(ip), m.col(ip), &iinc);
  }
  if (nskip > 0) (dravik::ffmt::List() << nskip << " points are skipped ").write();
  return nlost > 0 ? 1 : 0;
}

}  // namespace dravik::detail

namespace dravik::detail {

int interpolate_metric_file(const char* name, int len, const ReadOnly<Options>& opt,
                            const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                            const Metric& metric, const Stamps& stamps, const EdgeWork& edges) {
  print_line("  ");
  print_line("  3D Metric interpolation ");
  int ierro = 0;
  dravik::run_entry([&] {
    const std::string file = base_name(name, len);
    const int flen = static_cast<int>(file.size());
    int npoib = 0, neleb = 0, nfacb = 0, ok = 0;
    zmfmeshsize(file.c_str(), &npoib, &neleb, &nfacb, &ok, flen);
    if (ok != 1) {
      print_line("  ## ERROR: KR_IMAIN(1): CANNOT READ BACK.MESHB ");
      ierro = 1;
      return;
    }
    // The renumbering takes one entry of ledge per background vertex, the walks one entry of
    // ledg1 and ledg2 per working vertex.
    if (too_small(" (background vertices)", npoib, edges.medge) ||
        too_small(" (mesh vertices)", *mesh.npoin, edges.medge)) {
      ierro = 1;
      return;
    }
    std::vector<double> coorb_v, metb_v;
    std::vector<int> intmab_v, esueb_v, bfacb_v, fsufb_v, lfasb_v, tmarb_v, fmarb_v, lptag_v;
    double* coorb = rows(coorb_v, 3LL * npoib, "kr_itpmet coorb");
    int* intmab = rows(intmab_v, 4LL * neleb, "kr_itpmet intmab");
    int* esueb = rows(esueb_v, 4LL * neleb, "kr_itpmet esueb");
    int* bfacb = rows(bfacb_v, 4LL * nfacb, "kr_itpmet bfacb");
    int* fsufb = rows(fsufb_v, 4LL * nfacb, "kr_itpmet fsufb");
    int* lfasb = rows(lfasb_v, nfacb, "kr_itpmet lfasb");
    double* metb = rows(metb_v, 6LL * npoib, "kr_itpmet metb");
    int* tmarb = rows(tmarb_v, neleb, "kr_itpmet tmarb");
    int* fmarb = rows(fmarb_v, nfacb, "kr_itpmet fmarb");
    // The localisation's tags go to an array of its own, never to the caller's lpoin.
    int* lptag = rows(lptag_v, *mesh.npoin, "kr_itpmet lptag");

    int dim = 3, nv = npoib, nt = neleb, nf = nfacb;
    zmfreadmeshfull(file.c_str(), &dim, &nv, &nt, &nf, coorb, edges.ledge, intmab, esueb, bfacb,
                    fsufb, lfasb, &ok, flen);
    if (ok != 1) {
      print_line(" ## ERROR: KR_IMAIN(2): CANNOT READ BACK.MESHB ");
      ierro = 1;
      return;
    }
    zmfreadmet2full(file.c_str(), &dim, &nv, edges.ledge, metb, &ok, flen);
    if (ok != 1) {
      print_line(" ## ERROR: KR_IMAIN: CANNOT READ BACK.SOLB ");
      ierro = 1;
      return;
    }
    print_line("  back mesh vertices   ", npoib);
    print_line("  back mesh triangles  ", nfacb);
    print_line("  back mesh tetrahedra ", neleb);
    print_line("  io  cpu time  ");
    std::fflush(stdout);

    const ReadOnly<BackgroundMesh> back{.npobk = &npoib,
                                        .nelbk = &neleb,
                                        .nfabk = &nfacb,
                                        .coobk = coorb,
                                        .metbk = metb,
                                        .intbk = intmab,
                                        .esubk = esueb,
                                        .bfabk = bfacb,
                                        .fsubk = fsufb,
                                        .lfabk = lfasb,
                                        .tmrbk = tmarb,
                                        .fmrbk = fmarb};
    if (fold_background_metric(back, opt.dopt, mesh, bnd, stamps, lptag, metric, edges) != 0)
      ierro = 1;
  });
  return ierro;
}

}  // namespace dravik::detail

extern "C" {

void kr_itpmet(const char* name, const int* nopt, const int* iopt, const double* dopt,
               const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* nnmet, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, const int* npoin, const int* nelem, const int* nface,
               const int* nboun, const double* coord, const int* intmat, const int* esuel,
               const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
               const double* bconr, const int* lpoib, int* base, const int* /*lpoin*/, int* pmark,
               int* tmark, int* fmark, int* mark, double* met, double* mettmp, const int* medge,
               int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ierro, int len) {
  *ierro = dravik::detail::interpolate_metric_file(
      name, len, {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .melem = *melem,
       .mface = *mface,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nnmet = *nnmet, .met = met, .mettmp = mettmp},
      {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2});
}

}  // extern "C"
