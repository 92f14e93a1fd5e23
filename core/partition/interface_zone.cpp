#include "core/partition/interface_zone.h"

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"

extern "C" {

void kr_edgelenitf(const int* itfref, const int*, const int* nnode, const int*, const int* nface,
                   const int* nelem, const double*, const double*, const int* bface, const int*,
                   const int* lfasu, const int* intmat, const int*, int* itftet, int* ltftet,
                   int* mark, int* pmark, int*, int*, const int*, const int*, const int*,
                   const int*, const int*) {
  const int ref = *itfref, ne = *nelem, nf = *nface;
  (dravik::ffmt::List() << " ==> interface refs " << ref).write();
  const auto tri = dravik::table(bface, *nnode);
  const auto tet = dravik::table<4>(intmat);
  auto stamped = [&](int e, int stamp) {
    for (int k = 1; k <= 4; ++k)
      if (pmark[tet(k, e) - 1] == stamp) return true;
    return false;
  };

  const int face_stamp = ++*mark;
  int nitf = 0;
  for (int f = 1; f <= nf; ++f) {
    if (lfasu[f - 1] != ref || tri(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) pmark[tri(k, f) - 1] = face_stamp;
    ++nitf;
  }

  int nlay = 0;
  for (int e = 1; e <= ne; ++e) {
    itftet[e - 1] = 0;
    if (tet(1, e) <= 0 || !stamped(e, face_stamp)) continue;
    itftet[e - 1] = 1;
    ltftet[nlay++] = e;
  }

  // The second layer is the union of the vertex balls of the first: every tetrahedron with a
  // vertex of the first layer. Stamping those vertices covers whole balls, however large, and
  // balls that face adjacency alone would not walk across (non-manifold vertices).
  const int layer_stamp = ++*mark;
  for (int j = 0; j < nlay; ++j)
    for (int k = 1; k <= 4; ++k) pmark[tet(k, ltftet[j]) - 1] = layer_stamp;
  int nzone = nlay;
  for (int e = 1; e <= ne; ++e) {
    if (itftet[e - 1] != 0 || tet(1, e) <= 0 || !stamped(e, layer_stamp)) continue;
    itftet[e - 1] = 1;
    ++nzone;
  }

  (dravik::ffmt::List() << " interface ref " << ref).write();
  (dravik::ffmt::List() << " number of tetrahedra in interface " << nitf << nzone << ne).write();
}

}  // extern "C"
