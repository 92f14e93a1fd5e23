#include "core/kernel/volume/volume_services/filter_record.h"

#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

// The record's arrays are released with free by their other owners too.
template <class T>
void release(T*& p) {
  std::free(p);
  p = nullptr;
}

bool usable(const DravikOctree* oct) {
  return oct != nullptr && oct->locta != nullptr && oct->rocta != nullptr;
}

}  // namespace

extern "C" {

int dravik_newoctree(DravikOctree* oct) {
  if (oct == nullptr) return 1;
  oct->nocta = 0;
  oct->ndimn = 3;
  oct->npocr = 6;
  oct->mclop = 60001;
  oct->mocta = 3000002;
  oct->npoci = 11;
  const std::size_t cols = static_cast<std::size_t>(oct->mocta);
  oct->locta = static_cast<int*>(std::malloc(sizeof(int) * oct->npoci * cols));
  oct->rocta = static_cast<double*>(std::malloc(sizeof(double) * oct->npocr * cols));
  oct->lclop = nullptr;
  oct->lclo1 = nullptr;
  oct->loctp = nullptr;
  if (oct->locta == nullptr || oct->rocta == nullptr) {
    release(oct->locta);
    release(oct->rocta);
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  return 0;
}

int dravik_freeoctree(DravikOctree* oct) {
  if (oct == nullptr) return 1;
  release(oct->locta);
  release(oct->rocta);
  release(oct->lclop);
  release(oct->lclo1);
  release(oct->loctp);
  return 0;
}

int dravik_emptypoifilter(DravikOctree* oct, const double* bb) {
  if (!usable(oct)) return 1;
  int ierro = 0;
  emptypoifilter(&oct->ndimn, &oct->npoci, &oct->npocr, &oct->mocta, &oct->nocta, oct->locta,
                 oct->rocta, bb, &ierro);
  return ierro;
}

int dravik_inspoifilter(DravikOctree* oct, int npoin, const double* coord, int ipoin) {
  if (!usable(oct)) return 1;
  int ierro = 0;
  inspoifilter(&oct->ndimn, &oct->npoci, &oct->npocr, &oct->mocta, &oct->nocta, &npoin, &ipoin,
               coord, oct->locta, oct->rocta, &ierro);
  return ierro;
}

int dravik_keeppoint(DravikOctree* oct, int npoin, const double* coord, const double* coopo,
                     int* ikeep) {
  if (!usable(oct)) return 1;
  int ierro = 0;
  keeppointgeo(&oct->ndimn, &oct->npoci, &oct->npocr, &oct->mocta, &oct->nocta, &npoin, coord,
               coopo, oct->locta, oct->rocta, ikeep, &ierro);
  return ierro;
}

int dravik_keepcloser(DravikOctree* oct, int npoin, const double* coord, const double* coopo,
                      int* iclos, double* dmin) {
  if (!usable(oct)) return 1;
  int ierro = 0;
  keepcloser(&oct->ndimn, &oct->npoci, &oct->npocr, &oct->mocta, &oct->nocta, &npoin, coord, coopo,
             oct->locta, oct->rocta, iclos, dmin, &ierro);
  return ierro;
}

}  // extern "C"
