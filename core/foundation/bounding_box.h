// Bounding box of a point set: the Hilbert orderings, mesh input and the metric passes share it.
// Kernel routine: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* bb = (xmin, xmax, ymin, ymax, zmin, zmax) of points 1..npoin of coord (ndimn rows a point);
   all 0 when npoin <= 0. With ndimn < 3 the missing axes get 0. */
void getbb(const int* ndimn, const int* npoin, const double* coord, double* bb);

#ifdef __cplusplus
}
#endif
