#include "core/cad/cad_mesh_points.h"

#include <algorithm>

namespace {

// The boundary point appended for xyz, or 0 when the record cannot take it.
int append(DravikMesh* msh, const double* xyz, int iconi, int iref) {
  if (msh == nullptr || msh->coord == nullptr || msh->lpoib == nullptr || msh->bconi == nullptr ||
      msh->bconr == nullptr)
    return 0;
  if (msh->nboun + 1 >= msh->mboun || msh->npoin + 1 >= msh->mpoin) return 0;
  const int ip = ++msh->npoin, ib = ++msh->nboun;
  std::copy(xyz, xyz + 3, msh->coord[ip - 1]);
  msh->lpoib[ip - 1] = ib;
  int* ci = msh->bconi[ib - 1];
  ci[0] = ip, ci[1] = 0, ci[2] = 0, ci[3] = iconi, ci[4] = iref, ci[5] = 0;
  return ib;
}

}  // namespace

extern "C" int cad_addmshpoint(DravikMesh* msh, double* xyz, int iconi, int iref) {
  const int ib = append(msh, xyz, iconi, iref);
  if (ib == 0) return 0;
  double* cr = msh->bconr[ib - 1];
  cr[0] = cr[1] = cr[2] = cr[3] = 0, cr[4] = 1;
  return 1;
}

extern "C" int cad_addlinmshpoint(DravikMesh* msh, double* xyz, int iconi, int iref, double u,
                                  double* met) {
  // The metric has nowhere to go without usrmet1: refuse before appending anything.
  if (msh == nullptr || msh->usrmet1 == nullptr) return 0;
  const int ib = append(msh, xyz, iconi, iref);
  if (ib == 0) return 0;
  double* cr = msh->bconr[ib - 1];
  cr[0] = u, cr[1] = cr[2] = cr[3] = cr[4] = 0;
  std::copy(met, met + 6, msh->usrmet1[msh->npoin - 1]);
  return 1;
}
