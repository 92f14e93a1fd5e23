#include "core/kernel/surface/surface_cavities/patch_insertion.h"

#include <array>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/driver_lists.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

constexpr int kEmptyPatch = 500;
constexpr int kPatchFull = 100;
// Fixed settings of this form.
constexpr int kRestarts = 10;
constexpr int kGrowthLevels = 5;

}  // namespace

extern "C" {

void insmetgens(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* melem, const int* mpoin, const int* mboun,
                const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
                const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                const int* lpoib, int* lpoin, const int* bconi, const double* bconr,
                const int* ipoi1, const double* met, const int* ngefa, const int* gefac,
                double* velem, double* helem, double* qelem, double* aface, double* qface,
                const double* qfmax, const double* qemax, const int* icrit, const double* htar2,
                const double* angm, const double* dotm, int* pmark, int* fmark, int* tmark,
                int* mark, const int* iblsf, const int* nsurf, const int* blref, const int* icol,
                const int* colpoi, int* coltet, const int* colfac, const int* isym,
                const int* ipsym, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
                int* ierro) {
  *imem = 0;
  if (*nfsup <= 0) {
    *ierro = kEmptyPatch;
    return;
  }
  if (*nfsup > *mfsup) {
    *ierro = kPatchFull;
    return;
  }
  // The settings as an option record of the operator.
  const int niopt = dravik::kernel::nopt;
  std::array<int, dravik::kernel::nopt> iiopt{};
  std::array<double, dravik::kernel::nopt> diopt{};
  int* io = iiopt.data();
  double* dd = diopt.data();
  inssetopt(&niopt, io, dd);
  inssetqfmax(&niopt, io, dd, qfmax);
  inssetqemax(&niopt, io, dd, qemax);
  inssetnicrit(&niopt, io, dd, icrit);
  inssethtar2(&niopt, io, dd, htar2);
  inssetangm(&niopt, io, dd, angm);
  inssetqdotm(&niopt, io, dd, dotm);
  inssetiblsrf(&niopt, io, dd, iblsf);
  insseticol(&niopt, io, dd, icol);
  inssetisym(&niopt, io, dd, isym);
  inssetipsym(&niopt, io, dd, ipsym);
  const int restarts = kRestarts, levels = kGrowthLevels;
  inssetmrestart(&niopt, io, dd, &restarts);
  inssetngwstp(&niopt, io, dd, &levels);

  // No tetrahedra given: those around every edge two triangles of the patch share.
  if (*nesup <= 0 && *nelem > 0) {
    auto bf = dravik::table<4>(bface);
    auto fs = dravik::table<4>(fsufa);
    const int stamp = ++*mark;
    for (int k = 0; k < *nfsup; ++k) fmark[fasup[k] - 1] = stamp;
    *nesup = 0;
    for (int k = 0; k < *nfsup; ++k) {
      const int f = fasup[k];
      for (int i = 1; i <= 3; ++i) {
        const int g = fs(i, f);
        if (g <= f || fmark[g - 1] != stamp) continue;
        const int a = bf(dravik::kernel::tri_lnoed[i - 1][0], f);
        const int b = bf(dravik::kernel::tri_lnoed[i - 1][1], f);
        const int owner = bf(4, f);
        int jerro = 0;
        addshell(&a, &b, &owner, nnode, nface, nelem, bface, fsufa, intmat, esuel, mark, fmark,
                 tmark, mesup, nesup, elsup, &jerro);
        if (jerro != 0) {
          (say("  ## ERROR: GETNEGFACS: ADDSHELL: FAILS ON ") << a << b).write();
          *ierro = jerro;
          return;
        }
      }
      // addshell moves the stamp on: the patch keeps its own.
      for (int j = 0; j < *nfsup; ++j) fmark[fasup[j] - 1] = stamp;
    }
  }
  // The operator's own lists, in the patch form.
  dravik::detail::DriverLists lists{};
  lists.form = dravik::detail::CavityForm::patch;
  (void)mpoin, (void)mboun;
  const dravik::detail::CavityMesh m = dravik::detail::cavity_mesh(
      izor, &niopt, io, dd, ndimn, nnode, nconi, nconr, melem, mface, npoin, nboun, nelem, nface,
      coord, intmat, esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem, qelem,
      aface, qface, pmark, fmark, tmark, mark, coltet,
      {.ipoi1 = *ipoi1,
       .ngefa = *ngefa,
       .gefac = gefac,
       .nsurf = nsurf,
       .blref = blref,
       .colpoi = colpoi,
       .colfac = colfac});
  dravik::detail::insert_in_cavity(
      m, {},
      dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat,
                                   rstat, ierro),
      &lists);
  if (*ierro == 0) lpoin[*ipoi1 - 1] = *ipoi1;
}

}  // extern "C"
