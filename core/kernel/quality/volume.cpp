#include "core/kernel/quality/volume.h"

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/common/live_entities.h"

namespace {

// Six times the signed volume of the tetrahedron of vertices v (1-based numbers).
double triple_product(const dravik::DynTable<const double>& crd, const int* v) {
  double a[3], b[3], c[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = crd(k + 1, v[1]) - crd(k + 1, v[0]);
    b[k] = crd(k + 1, v[2]) - crd(k + 1, v[0]);
    c[k] = crd(k + 1, v[3]) - crd(k + 1, v[0]);
  }
  return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
         (a[0] * b[1] - a[1] * b[0]) * c[2];
}

}  // namespace

extern "C" void voltetloc(const int* ndimn, const int* nnode, const int*, const int*,
                          const int* iele0, const int* iele1, const int* intmat,
                          const double* coord, double* velem, const int* idiag, int* iroff) {
  using dravik::ffmt::List;
  *iroff = 0;
  if (*iele1 < *iele0) return;
  auto crd = dravik::table(coord, *ndimn);
  auto tet = dravik::table(intmat, *nnode);
  auto vol = dravik::vec(velem);
  int nneg = 0;
  dravik::kernel::for_each_live_tet_in(tet, *iele0, *iele1, [&](int ie) {
    const double v6 = triple_product(crd, tet.col(ie));
    vol(ie) = v6;
    if (v6 > 0.0) return;
    ++nneg;
    *iroff = 1;
    if (*idiag != 1) return;
    if (nneg < 10) {
      (List() << "  ## ERROR: QUALTET: TET =[" << tet(1, ie) << tet(2, ie) << tet(3, ie)
              << tet(4, ie) << "]")
          .write();
      (List() << "  HAS < 0 VOLUME " << v6).write();
    } else if (nneg == 10) {
      (List() << "  ## ERROR: QUALTET: NO MORE ERRORS PRINTING ").write();
    }
  });
  if (*idiag == 1 && nneg > 10) {
    (List() << "  ## ERROR: QUALTET: " << nneg).write();
    (List() << "  TOTAL ERRORS OVER " << (*iele1 - *iele0 + 1) << " ELEM.").write();
  }
}
