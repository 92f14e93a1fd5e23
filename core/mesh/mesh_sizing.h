/* Sizing the mesh record once, at start: memory units into capacities, checked against the
 * host's memory, the input mesh and an optional gigabyte budget, then every array allocated. */
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes and allocates msh from the memory settings of par (or, with no par, from the
   capacities already in msh). Ends the run with code 5 when an array cannot be allocated. */
void dravik_IniMesh(DravikParser* par, DravikMesh* msh);
/* Memory of the record's capacities, in GiB. */
double dravik_mem(DravikMesh* msh);
/* 1 when the input is to be treated as a surface (or 2D) mesh. */
int dravik_issurfacemesh(DravikParser* par);
/* Counts of the mesh file FilNam(.meshb|.mesh) and its memory as background mesh, in GiB. */
double dravik_SizeMeshBack(const char* FilNam, int* nbrVer, int* nbrTet, int* nbrTri);
/* Memory of a background mesh of these counts, in GiB. */
double dravik_backmem(int NbrVer, int NbrTet, int NbrTri);
/* 1 for a non-null pointer; otherwise reports label and ends the run with code 5. */
int dravik_checkAlloc(const char* label, void* ptr);

#ifdef __cplusplus
}

#include <algorithm>
#include <cstdlib>

#include "core/foundation/zeroed_buffer.h"

namespace dravik::detail {

// An array of the record: `count` zeroed rows, from malloc so that dravik_FreeMesh releases
// it; at least one row, so an empty capacity is no failure. Null when it cannot be had. The
// capacities are sized for the largest mesh a run may reach: the rows it never fills stay
// unbacked, in a later run of the process too.
template <class T>
T* record_rows(int64_t count) {
  return static_cast<T*>(
      zeroed_block(static_cast<std::size_t>(std::max<int64_t>(count, 1)), sizeof(T)));
}

// The record's array `field` as `count` zeroed rows, or code 5 naming it.
template <class T>
void take_rows(T*& field, int64_t count, const char* label) {
  field = record_rows<T>(count);
  dravik_checkAlloc(label, field);
}

// Capacities of a number of memory units, in 64-bit integers.
struct Capacities {
  int64_t mpoin, mboun, mface, melem, medge;
};
Capacities capacities_for(int64_t units, bool surface);

// The largest unit count whose capacities all fit signed 32-bit counts (the edge capacity,
// 900000 a unit, is the first to overflow).
constexpr int kMaxMemUnits = 2147483647 / 900000;

// Memory of capacities in GiB, as dravik_mem counts it.
double capacities_gib(const Capacities& c, int64_t mesup, int64_t mfsup, int64_t nopt);

// What the sizing knows before it decides the unit count.
struct SizingInput {
  int mem_coef;     // requested units (<= 0: automatic)
  double max_gb;    // gigabyte budget (<= 0: none)
  bool surface;     // surface or 2D input
  double back_gib;  // memory of the input mesh as background mesh (<= 0: no readable input)
  int nbr_ver, nbr_tet, nbr_tri;  // input counts
  double phys_gib;                // physical memory
  double limit_gib;               // room under the process's own memory limits (<= 0: not limited)
};

// The unit count that fits the input and the budget, capped at 3000 and at what 32-bit
// capacities hold, before the trial allocation, with its warnings printed; input_units receives
// the units the input alone needs (0 without input).
// Ends the run with code 5 when the input needs more units than 32-bit capacities allow.
int choose_units(const SizingInput& in, int* input_units);

}  // namespace dravik::detail
#endif
