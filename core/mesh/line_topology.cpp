#include "core/mesh/line_topology.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "utils/tuple_hash.h"

namespace {

constexpr int8_t kVertexKey = 1;

// Writes `value` into the end of edge e that lies at vertex v; `which` names the case in the
// message of an impossible table.
void set_end(dravik::Table<int, 4> inpoed, int e, int v, int value, int which) {
  if (inpoed(1, e) == v)
    inpoed(3, e) = value;
  else if (inpoed(2, e) == v)
    inpoed(4, e) = value;
  else {
    char msg[64];
    std::snprintf(msg, sizeof msg, " ** internal : topoline : invalid line topology (%d)", which);
    std::puts(msg);
  }
}

// Fills the connection columns of the nedge rows through the vertex table hsh.
void link_lines(UtiHybridHashTable* hsh, int nedge, int* inpoed_) {
  auto inpoed = dravik::table<4>(inpoed_);
  for (int e = 1; e <= nedge; ++e) {
    inpoed(3, e) = 0;
    inpoed(4, e) = 0;
    for (int k = 1; k <= 2; ++k) {
      const int v = inpoed(k, e);
      UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh, kVertexKey, 1, &v);
      if (b == nullptr) {
        const int obj[3] = {v, e, 0};
        if (uti_AddHybridHashTab(hsh, kVertexKey, 3, 1, obj) == nullptr)
          dravik::raise_exit(DRAVIK_EXIT_MEMORY);
      } else if (b->Dat[2] == 0 && b->Tup == nullptr) {
        b->Dat[2] = e;
      } else {
        if (b->Tup == nullptr) {
          b->Tup = uti_AddTuple(b->Dat[1], nullptr);
          b->Tup = uti_AddTuple(b->Dat[2], b->Tup);
        }
        b->Tup = uti_AddTuple(e, b->Tup);
      }
    }
  }
  for (int h = 0; h < hsh->MaxSiz; ++h) {
    for (UtiHybridHashBucket* b = hsh->Head[h]; b != nullptr; b = b->Nxt) {
      const int v = b->Dat[0];
      if (b->Tup != nullptr) {
        int n = 0;
        int* ring = uti_GetTupleArray(b->Tup, &n);
        std::sort(ring, ring + n);
        for (int j = 0; j + 1 < n; ++j) set_end(inpoed, ring[j], v, -ring[j + 1], 1);
        set_end(inpoed, ring[n - 1], v, -ring[0], 2);
        std::free(ring);
      } else if (b->Dat[2] != 0) {
        set_end(inpoed, b->Dat[1], v, b->Dat[2], 3);
        set_end(inpoed, b->Dat[2], v, b->Dat[1], 4);
      }
    }
  }
}

}  // namespace

extern "C" {

int dravik_TopoLine(int /*npoin*/, int nedge, int* inpoed_) {
  if (nedge <= 0) return 1;
  UtiHybridHashTable* hsh = uti_NewHybridHashTable(nedge, 2 * nedge);
  if (hsh == nullptr) {
    std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", "topoline", nullptr);
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  // The table goes back to the heap also when a list cannot grow.
  dravik::run_entry([&] { link_lines(hsh, nedge, inpoed_); },
                    [&] { uti_FreeHybridHashTable(hsh); });
  uti_FreeHybridHashTable(hsh);
  return 1;
}

void kr_topoline(int* npoin, int* nedge, int* inpoed) { dravik_TopoLine(*npoin, *nedge, inpoed); }

}  // extern "C"
