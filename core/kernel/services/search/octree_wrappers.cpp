#include "core/kernel/services/search/octree_wrappers.h"

#include <cstdio>

#include "ocrel/ocrel.h"

namespace {

// Address of the second item of an array of records with `stride` entries: the library
// takes the stride from the first two addresses; a null array stays null.
template <class T>
const T* second(const T* first, int stride) {
  return first != nullptr ? first + stride : nullptr;
}

int64_t build(int npoin, const double* coord, int nedge, const int* inpoed, int nface,
              const int* bface, int nelem, const int* intmat) {
  return QtlNewOctree(npoin, coord, second(coord, 3), nedge, inpoed, second(inpoed, 4), nface,
                      bface, second(bface, 4), 0, nullptr, nullptr, nelem, intmat,
                      second(intmat, 4), 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                      nullptr);
}

void announce(const char* what, int64_t oct) {
  std::printf(" %s id %lld \n", what, static_cast<long long>(oct));
}

}  // namespace

extern "C" {

void qtl_pointoctree(int64_t* oct, const int* npoin, const double* coord) {
  *oct = build(*npoin, coord, 0, nullptr, 0, nullptr, 0, nullptr);
  announce("point-octree", *oct);
}

void qtl_edgeoctree(int64_t* oct, const int* npoin, const int* nedge, const double* coord,
                    const int* inpoed) {
  *oct = build(*npoin, coord, *nedge, inpoed, 0, nullptr, 0, nullptr);
  announce("edge-octree", *oct);
}

void qtl_faceoctree(int64_t* oct, const int* npoin, const int* nface, const double* coord,
                    const int* bface) {
  *oct = build(*npoin, coord, 0, nullptr, *nface, bface, 0, nullptr);
  announce("face-octree", *oct);
}

void qtl_elemoctree(int64_t* oct, const int* npoin, const int* nelem, const double* coord,
                    const int* intmat) {
  *oct = build(*npoin, coord, 0, nullptr, 0, nullptr, *nelem, intmat);
  announce("octree", *oct);
}

void qtl_boxroctree(const int64_t* oct, const int* mesup, int* nesup, int* elsup,
                    const double* coop, const double* eps) {
  const double lo[3] = {coop[0] - *eps, coop[1] - *eps, coop[2] - *eps};
  const double hi[3] = {coop[0] + *eps, coop[1] + *eps, coop[2] + *eps};
  const int tetrahedra = 4;
  *nesup = QtlGetBoundingBox(*oct, tetrahedra, *mesup, elsup, lo, hi);
  std::printf(" number  of tet found %d \n", *nesup);
}

void qtl_nearoctree(const int64_t* oct, const double* coop, double* dist, int* idx) {
  *idx = 0;
  *idx = QtlGetNearest(*oct, 0, coop, dist, 0.0);
}

void qtl_freeoctree(int64_t* oct) {
  if (oct == nullptr) return;
  QtlFreeOctree(*oct);
  *oct = 0;
}

}  // extern "C"
