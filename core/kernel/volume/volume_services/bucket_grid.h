// A uniform grid of buckets over the domain counting, for every bucket, the boundary triangles
// that meet it (closed boxes: a triangle touching a bucket's side counts there). Every argument
// by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* bkmat(nbcel, nbcel, nbcel): bkmat(i, j, k) the number of faces bface(1..3, 1..nface) meeting
   bucket (i, j, k), the box from bkbox(1, d) + i bksiz(d) to bkbox(1, d) + (i + 1) bksiz(d).
   A face reaching outside buckets 1..nbcel is tested against the buckets of the grid only.
   nblst is set to 0; lfasu, mblst and bklst are not read. Prints the largest count. */
void kr_fillbuk(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* lfasu, const int* nbcel,
                const double* bksiz, const double* bkbox, int* bkmat, const int* mblst, int* nblst,
                int* bklst);
/* hex(3, 8): the corners of the box, z high on corners 1, 2, 5, 6, y high on 5..8. */
void gethexcrd(double* hex, const double* xmin, const double* xmax, const double* ymin,
               const double* ymax, const double* zmin, const double* zmax);

#ifdef __cplusplus
}
#endif
