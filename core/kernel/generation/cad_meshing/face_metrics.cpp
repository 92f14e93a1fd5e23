#include "core/kernel/generation/cad_meshing/face_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/cad/curvature_pk.h"
#include "core/cad_model/model.h"
#include "core/kernel/metric/surface_metric/curvature_metric.h"

extern "C" void dravik_setMetric(ego face, int deg, double eps, double hmin, double hmax,
                                 double rmax, int aniso, DravikMesh* tes) {
  for (int i = 0; i < tes->npoin; ++i) {
    double uv[2] = {tes->coord[i][0], tes->coord[i][1]}, eval[18], curv[8], nor[3];
    if (EG_evaluate(face, uv, eval) != CAD_SUCCESS) continue;
    if (EG_curvaturePk(deg, face, uv, curv) != CAD_SUCCESS) continue;
    int ierro = 0;
    kr_surfmetcurv(&i, &eps, &hmin, &hmax, &aniso, &rmax, eval, curv, tes->usrmet1[i], nor, &ierro);
  }
}

namespace {

double largest_extent(ego face) {
  double box[6] = {0, 0, 0, 0, 0, 0};
  EG_getBoundingBox(face, box);
  return std::max(
      {std::fabs(box[3] - box[0]), std::fabs(box[4] - box[1]), std::fabs(box[5] - box[2])});
}

}  // namespace

extern "C" int cad_setgeommet(int typ, int deg, double geoTol, double /*geoDev*/, double usrHmin,
                              double usrHmax, int aniso, double rmax, ego face, double* /*bb*/,
                              DravikMesh* msh, double* usrmet) {
  if (face == nullptr || msh == nullptr) return 0;
  double box[6] = {0, 0, 0, 0, 0, 0};
  EG_getBoundingBox(face, box);
  const double len = std::max(
      {std::fabs(box[3] - box[0]), std::fabs(box[4] - box[1]), std::fabs(box[5] - box[2])});
  const double hmax = usrHmax > 0.0 && usrHmax < 1e30 ? usrHmax : len;
  const double hmin = std::min(hmax, usrHmin > 0.0 ? usrHmin : len / 1e6);
  const double iso = 1.0 / (hmax * hmax);
  const double fallback[6] = {iso, 0, 0, iso, 0, iso};
  for (int i = 0; i < msh->npoin; ++i) {
    double* met = usrmet + 6 * i;
    const int ib = msh->lpoib != nullptr && msh->lpoib[i] > 0 ? msh->lpoib[i] - 1 : i;
    double uv[2] = {msh->bconr[ib][0], msh->bconr[ib][1]}, eval[18], curv[8], nor[3];
    if (EG_evaluate(face, uv, eval) != CAD_SUCCESS) {
      std::printf(". ** internal : invalid eval (setgeommet) 1\n");
      std::memcpy(met, fallback, sizeof fallback);
      continue;
    }
    const int st =
        deg == 1 || typ == 0 ? EG_curvature(face, uv, curv) : EG_curvaturePk(deg, face, uv, curv);
    if (st != CAD_SUCCESS) {
      std::printf(". ** internal : invalid curvature (setgeommet) 2\n");
      std::memcpy(met, fallback, sizeof fallback);
      continue;
    }
    int ip = i + 1, ierro = 0;
    kr_surfmetcurv(&ip, &geoTol, &hmin, &hmax, &aniso, &rmax, eval, curv, met, nor, &ierro);
    if (ierro != 0) {
      std::printf(". ** internal : invalid curvature (setgeommet) 3\n");
      std::memcpy(met, fallback, sizeof fallback);
    }
  }
  return 1;
}

extern "C" int dravik_GetTessPkMet(int deg, int typ, ego face, double /*sag*/, double eps,
                                   double usrHmin, double usrHmax, double rmax, int aniso,
                                   Dravik_CadFaceTess* tess) {
  if (face == nullptr || tess == nullptr) return 0;
  const double du = std::fabs(tess->uvbox[1] - tess->uvbox[0]);
  const double dv = std::fabs(tess->uvbox[3] - tess->uvbox[2]);
  const double fallback[6] = {1 / (du * du), 0, 0, 1 / (dv * dv), 0, 1};
  const double len = largest_extent(face);
  const double hmax = usrHmax < 1e30 ? usrHmax : len;
  const double hmin = std::min(hmax, usrHmin > 0.0 ? usrHmin : len / 1e5);
  const int order = typ != 0 ? deg : 1;
  for (int i = 1; i <= tess->npoin; ++i) {
    double uv[2], eval[18], curv[8], met[6], nor[3];
    dravik::detail::tess_lattice_uv(*tess, tess->uv + 2 * i, uv);
    int ierro = 0;
    if (EG_evaluate(face, uv, eval) != CAD_SUCCESS) {
      std::printf(". ** internal : invalid eval (setgeommet) \n");
      ierro = 1;
    } else if (EG_curvaturePk(order, face, uv, curv) != CAD_SUCCESS) {
      ierro = 1;
    } else {
      kr_surfmetcurv(&i, &eps, &hmin, &hmax, &aniso, &rmax, eval, curv, met, nor, &ierro);
    }
    if (ierro != 0) {
      std::memcpy(tess->met3 + 6 * i, fallback, sizeof fallback);
      continue;
    }
    kr_surfmet2uvmet(eval + 3, eval + 6, met, tess->met2 + 3 * i);
  }
  return 1;
}
