// Metric-kernel measures: bounding boxes and the other small geometric helpers that the
// metric code and many passes share. Kernel routines: every argument by address, 1-based.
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
