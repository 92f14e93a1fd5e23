// The density (the integral of sqrt det M) of a vertex metric as the passes interpolate it
// between the vertices, log-Euclidean: there sqrt det M is the exponential of the linear
// interpolation of its logarithm, whose integral over a simplex is exact. The vertex rule of
// metdens takes the arithmetic mean instead, which on a coarse mesh under a metric that varies
// a hundredfold across one element overstates its density by a fifth. Not exported.
#pragma once

namespace dravik::detail {

// The integral of exp over the simplex of dimension n (1 to 3) whose vertices take the values
// a[0..n], for a simplex of measure 1 / n!: the divided difference of exp at a.
double exp_divided_difference(const double* a, int n);

// Over the live tetrahedra intmat(nnode, nelem) of coordinates coord(3, *) and metric
// met(6, *) (1-based vertex numbers).
double interpolated_volume_density(int nnode, int nelem, const int* intmat, const double* coord,
                                   const double* met);

// Over the live triangles bface(nnode, nface), the metric restricted to each triangle's plane;
// triangles without area add nothing.
double interpolated_surface_density(int nnode, int npoin, int nface, const int* bface,
                                    const double* coord, const double* met);

}  // namespace dravik::detail
