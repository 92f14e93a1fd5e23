#include "core/kernel/layer_insertion_mono/steiner_normals.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/normals/wall_directions.h"

namespace {

constexpr int kRevalNormals = 512;
constexpr int kRevalPlanes = 100;

struct RevalWork {
  double rnorm[3 * kRevalNormals];
  int lnorm[kRevalNormals];
  int lfsym[kRevalPlanes], ifsym[kRevalPlanes], bfsym[4 * kRevalPlanes];
  double rfsym[3 * kRevalPlanes];
};
struct RevalWorkUse : dravik::WorkUse<RevalWork> {
  static constexpr char name[] = "REVALNOR0 NORMALS";
};

}  // namespace

extern "C" {

void revalnor0(const int* ndimn, const int* nnode, const int* nsurf, const int* npoin,
               const int* nface, const int*, const int* ip, const int*, const int* ifage,
               const int* ibdry, const double* coord, const int* bface, const int* fsufa,
               const int* lfasu, const int* blref, int* mark, int* fmark, const int* bfabo,
               const int* nlist, const int* list, double* rnewn, double* dotm, int* ierro) {
  *ierro = 1;
  if (*nlist > kRevalNormals) return;
  dravik::run_entry([&] {
    dravik::WorkLease<RevalWorkUse> lease(1);
    RevalWork& w = lease[0];
    const int nfaces = *nlist;
    for (int k = 0; k < nfaces; ++k)
      gnorfa_out(npoin, coord, bfabo + static_cast<long>(*nnode) * (list[k] - 1), &w.rnorm[3 * k]);
    int nnor = nfaces;
    if (*ibdry != 0) {
      const int mnor = kRevalNormals, mfsym = kRevalPlanes;
      int isym = 0, nfsym = 0;
      kr_symplane(ndimn, nnode, npoin, nface, nsurf, coord, bface, fsufa, lfasu, blref, mark, fmark,
                  ip, ifage, &mnor, &nnor, w.rnorm, w.lnorm, &isym, &mfsym, &nfsym, w.lfsym,
                  w.ifsym, w.bfsym, w.rfsym);
    }
    mstnrmal(w.rnorm, &nnor, ndimn, rnewn, ip, ierro);
    if (*ierro != 0) {
      *dotm = -1.0;
      return;
    }
    double worst = 1.0;
    for (int k = 0; k < nfaces; ++k) {
      const double* n = &w.rnorm[3 * k];
      worst = std::min(worst, rnewn[0] * n[0] + rnewn[1] * n[1] + rnewn[2] * n[2]);
    }
    *dotm = worst;
  });
}

}  // extern "C"
