// How far the surface vertices lie from the user CAD library's surfaces: the largest distance
// and the vertex where it occurs.
#include <cmath>

#include "core/cad/user_cad.h"
#include "core/foundation/fortran_format.h"

extern "C" {

void kr_ucadrprt(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* nboun, const int* npoin, const double* coord, const int* bconi,
                 const double* bconr) {
  (void)nnode;
  (void)npoin;
  constexpr int kSurfacePoint = 2;
  double dmax = -1.0;
  int ipmax = 0;
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int* bi = bconi + static_cast<long>(*nconi) * (ib - 1);
    if (bi[3] != kSurfacePoint) continue;
    const int ip = bi[0];
    const double* x = coord + static_cast<long>(*ndimn) * (ip - 1);
    const double* n = bconr + static_cast<long>(*nconr) * (ib - 1) + 2;
    // The library gets copies: the mesh is only read.
    double xyz[3] = {x[0], x[1], x[2]}, nor[3] = {n[0], n[1], n[2]}, xyzn[3], norn[3];
    int ierro = 1;
    kr_ucadproj(&bi[4], xyz, nor, xyzn, norn, &ierro);
    if (ierro != 0) continue;
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (x[k] - xyzn[k]) * (x[k] - xyzn[k]);
    if (d2 > dmax) {
      dmax = d2;
      ipmax = ip;
    }
  }
  if (dmax < 0.0) return;
  (dravik::ffmt::List() << " ####### INFO: MAXIMAL DISTANCE TO CAD " << std::sqrt(std::fabs(dmax)))
      .write();
  if (ipmax < 1) return;
  const double* x = coord + static_cast<long>(*ndimn) * (ipmax - 1);
  (dravik::ffmt::List() << " readched for ip = " << ipmax).write();
  (dravik::ffmt::List() << " coord " << x[0] << x[1] << x[2]).write();
}

void optim_pos(void) {}

}  // extern "C"
