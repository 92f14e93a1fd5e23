// Pieces the recovery methods share: their header lines, the symmetric part of a gradient's
// Jacobian, the volume-weighted vertex gradient and the reciprocal weights. Not exported.
#pragma once

#include "core/foundation/fortran_format.h"

namespace dravik::detail {

// The method's header: its name, its shock behaviour, and a note when the gradient is given.
inline void say_recovery(const char* name, const char* kind, const char* exact, int igrad) {
  using dravik::ffmt::List;
  (List() << name).write();
  (List() << kind).write();
  if (igrad == 0) (List() << exact).write();
}

// hess(6), packed, = the symmetric part of j(3,3), j(p,q) = derivative of component q along p.
inline void symmetric_part(const double* j, double* hess) {
  auto at = [j](int p, int q) { return j[(p - 1) + 3 * (q - 1)]; };
  hess[0] = at(1, 1);
  hess[1] = 0.5 * (at(2, 1) + at(1, 2));
  hess[2] = 0.5 * (at(3, 1) + at(1, 3));
  hess[3] = at(2, 2);
  hess[4] = 0.5 * (at(3, 2) + at(2, 3));
  hess[5] = at(3, 3);
}

// Turns the weight sums w(1:npoin) into their reciprocals (0 for a vertex that nothing weighs,
// which is handed to unconnected(p)), so that the averages become products.
template <class OnUnconnected>
void invert_weights(int npoin, double* w, OnUnconnected&& unconnected) {
  for (int p = 1; p <= npoin; ++p) {
    if (w[p - 1] > 0.0) {
      w[p - 1] = 1.0 / w[p - 1];
    } else {
      w[p - 1] = 0.0;
      unconnected(p);
    }
  }
}

// a(1:rows, p) *= w(p) for the npoin columns of a(ld, *).
inline void scale_columns(int npoin, int rows, int ld, double* a, const double* w) {
  for (int p = 0; p < npoin; ++p)
    for (int j = 0; j < rows; ++j) a[j + ld * p] *= w[p];
}

// Over the live tetrahedra: w(v) += |D| at each vertex and, with with_gradient, grads(:,v) +=
// the element gradient times D (grads(3,*)). Nothing is cleared.
void sum_element_gradients(int nelem, const int* npoin, const int* intmat, const double* coord,
                           const double* unkno, bool with_gradient, double* grads, double* w);

// The squared Frobenius norm of a packed symmetric matrix (xx xy xz yy yz zz).
inline double packed_frobenius2(const double* h) {
  return h[0] * h[0] + h[3] * h[3] + h[5] * h[5] + 2.0 * (h[1] * h[1] + h[2] * h[2] + h[4] * h[4]);
}

// A recovered Hessian whose Frobenius norm is at most kRoundoffFloor * U / h^2, h the shortest
// edge at its vertex, says nothing but round-off: the field is constant or linear around it. U
// is the largest |unkno| plus its range, the range scaled up by how far the mesh lies from the
// origin for its size. Measured round-off stays below 1e-15 U / h^2.
inline constexpr double kRoundoffFloor = 1e-11;

// Clears those Hessians among d2dep(ld, *) (six entries used), h taken over the live
// tetrahedra intmat(4, *) or, when nelem is 0, the live triangles bface(ldface, *); returns how
// many were cleared.
int clear_roundoff_hessians(int nelem, const int* intmat, int nface, const int* bface, int ldface,
                            int npoin, const double* coord, const double* unkno, int ld,
                            double* d2dep);

}  // namespace dravik::detail
