// The unit-box map of the kernel's octrees, u = (x - xmin) / delta with one delta for every
// axis, and the enlarged axis-aligned boxes of faces and edges that the face-box octree
// stores. Coordinates are coord(ndimn, npoin): two components are used when ndimn = 2, three
// otherwise (ndimn < 2 is not a coordinate array and is left alone). Boxes are
// rfabx(ndim2, n) with rows xmin, xmax, ymin, ymax[, zmin, zmax].
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Finds the map of the npoin points (a 1/22 margin around the widest axis) and applies it. */
void scacof(const int* ndimn, const int* npoin, double* coord, double* xmin, double* delta);
/* coord := (coord - xmin) / delta. */
void trafco(const int* ndimn, const int* npoin, double* coord, const double* xmin,
            const double* delta);
/* coord := coord * delta + xmin. */
void trabco(const int* ndimn, const int* npoin, double* coord, const double* xmin,
            const double* delta);
/* Row minima and maxima of rma(m, n); with n < 1, +-1.7976931348623157e308. */
void rmimxv1(const int* m, const int* n, double* rmia, double* rmaa, const double* rma);
/* The same, under the name the generator-input reader knows it by. */
void rmimxv1_s(const int* m, const int* n, double* rmia, double* rmaa, const double* rma);

/* Box of every face 1..nface (segments bface(1:2,f) in 2D, triangles bface(1:3,f) otherwise),
   widened on each side by cfact times its own largest side. */
void bounbxfa(const int* ndimn, const int* nnofa, const int* ndim2, const int* npoin,
              const int* nface, const int* bface, const double* coord, const double* cfact,
              double* rfabx);
/* The same for the segments inpoed(1:2,e), e = 1..nedge. */
void bounbxed(const int* ndimn, const int* nnode, const int* ndim2, const int* npoin,
              const int* nedge, const int* inpoed, const double* coord, const double* cfact,
              double* rfabx);

#ifdef __cplusplus
}

namespace dravik::detail {

// Components of a coordinate column the unit-box routines use: 2, 3, or 0 for ndimn < 2.
constexpr int unit_box_axes(int ndimn) { return ndimn == 2 ? 2 : (ndimn < 2 ? 0 : 3); }

}  // namespace dravik::detail
#endif
