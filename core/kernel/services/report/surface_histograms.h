// Reports of the boundary triangles of a mesh on standard output: extremes with their face,
// average and a 19-row histogram of the normalised quality (the equilateral triangle scores
// 1). The raw qualities come from qualfa (2 sqrt 3 for the equilateral triangle). Kernel
// routines: every argument by address, bface(4,*), dead slots (bface(1,f) <= 0) skipped;
// nothing is printed when no face is taken.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void histfacqua(const int* npoin, const int* nface, const double* coord, const double* qface,
                const int* bface);
/* Over the faces with fmark(f) = mark. */
void histfacquamrk(const int* npoin, const int* nface, const double* coord, const double* qface,
                   const int* bface, const int* mark, const int* fmark);
/* Over the faces whose surface is not fixed: fxsrf(lfasu(f)) != 1. A reference outside
   1..nsurf names no fixed surface. */
void histfacquafx(const int* npoin, const int* nface, const double* coord, const double* qface,
                  const int* bface, const int* lfasu, const int* nsurf, const int* fxsrf);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace dravik::detail {
// histfacqua over qualities already normalised (the curved faces' p2_triqualaniso): reported as
// they are.
void report_curved_face_quality(int nface, const double* qface, const int* bface);
}  // namespace dravik::detail
#endif
