// Hilbert keys of points in a box, 15 levels deep, and the insertion orders of new points
// built on them. Not the integer-coordinate codes of the kovala renumbering: the two curves
// differ and their orders must not be mixed.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Key of point crd in the cell cub (8 corners P0..P7 in curve order, 3 doubles each) with
   prof levels left, added to code; power[i] = 8^i. */
int64_t Hilbert3d(const double* crd, const double* cub, int64_t code, int prof,
                  const int64_t* power);
int64_t f_hilbert3d(const double* crd, const double* cub, const int64_t* code, const int* prof,
                    const int64_t* power);

/* Insertion orders (kernel routines: arguments by reference, 1-based point numbers). */
void kro_insertorder(const int* npoin, const int* npoi0, const double* coord, int* lorder);
void kro_insertorderfro(const int* npoin, const int* npfro, const double* coord, int* lorder,
                        int* ierro);
void kro_insertorder_base(const int* npoin, const int* npoi0, const double* coord, int* lorder,
                          const int* base);

#ifdef __cplusplus
}

namespace dravik::detail {
// Depth every caller uses.
constexpr int HilbertDepth = 15;
// The initial cell of the box bb = (xmin, xmax, ymin, ymax, zmin, zmax): its axes P1 - P0,
// P3 - P0 and P7 - P0 run along z, x and y.
void hilbert_cell(const double* bb, double* cub);
// power[i] = 8^i, i = 0..15.
void hilbert_weights(int64_t* power);
}  // namespace dravik::detail
#endif
