#include "core/mesh/field_options.h"

#include "core/mesh/mesh_record.h"

namespace {

void take_positive(const double* values, int k, double* out) {
  if (values != nullptr && values[k] > 0.0) *out = values[k];
}

}  // namespace

extern "C" {

void kro_fields2metoptions(int64_t* izor, int* ifld, double* cmp, double* err, double* pnorm,
                           double* hmax, double* hmin, double* rmax, int* doit) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || ifld == nullptr || *ifld < 1 || *ifld > msh->nuref) return;
  const int k = *ifld - 1;
  *doit = 1;
  take_positive(msh->rcref, k, cmp);
  take_positive(msh->reref, k, err);
  take_positive(msh->hmaxref, k, hmax);
  take_positive(msh->hminref, k, hmin);
  take_positive(msh->rmaxref, k, rmax);
  if (msh->lpref != nullptr && msh->lpref[k] >= 1.0) *pnorm = msh->lpref[k];
  if (msh->doref != nullptr) *doit = msh->doref[k] == 1 ? 1 : 0;
}

}  // extern "C"
