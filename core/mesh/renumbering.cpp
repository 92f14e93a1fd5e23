#include "core/mesh/renumbering.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/hilbert.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/mesh_sizing.h"
#include "trellio/trellio.h"

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Scratch = std::unique_ptr<T[], FreeDeleter>;

// n zeroed entries (at least one, so that n = 0 is no failure); code 5 when memory runs out.
template <class T>
Scratch<T> scratch(int64_t n, const char* label) {
  T* p = static_cast<T*>(std::calloc(static_cast<size_t>(std::max<int64_t>(n, 1)), sizeof(T)));
  dravik_checkAlloc(label, p);
  return Scratch<T>(p);
}

// Weights and initial cell of the Hilbert keys in the box bb.
struct HilbertFrame {
  int64_t power[16];
  double cub[24];
  explicit HilbertFrame(const double* bb) {
    dravik::detail::hilbert_weights(power);
    dravik::detail::hilbert_cell(bb, cub);
  }
  int64_t key(const double* crd) const {
    return Hilbert3d(crd, cub, 0, dravik::detail::HilbertDepth, power);
  }
};

// Sorts the keys ascending, moving each vertex's coordinates and lpold entry (which enters as
// the identity) with its key, then inverts lpold into lpnew.
void sort_and_invert(uint64_t* key, int npoin, kro_double3* coord, int* lpnew, int* lpold) {
  dravik_sortRank(key, reinterpret_cast<Double3*>(coord), lpold, npoin);
  for (int j = 1; j <= npoin; ++j) lpnew[lpold[j - 1] - 1] = j;
}

// The boundary-layer marks of the surface ids: 1 for BlSurfId, -1 for BlSymId (the later wins),
// kept as a short sorted list rather than a table over every reference, which a huge
// reference in a file would make huge.
class SurfaceMarks {
 public:
  void set(int id, int mark) {
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    const auto at = it - ids_.begin();
    if (it != ids_.end() && *it == id) {
      marks_[at] = mark;
    } else {
      ids_.insert(it, id);
      marks_.insert(marks_.begin() + at, mark);
    }
  }
  int get(int id) const {
    if (ids_.empty()) return 0;
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    return it != ids_.end() && *it == id ? marks_[it - ids_.begin()] : 0;
  }
  bool empty() const { return ids_.empty(); }

 private:
  std::vector<int> ids_;
  std::vector<int> marks_;
};

// Marks the ids of a list that lie in 1..maxref; the others are reported and, when there are
// any, dropped from the list.
void mark_listed(int* ids, int* count, int maxref, int mark, const char* warning,
                 SurfaceMarks& marks) {
  if (ids == nullptr || *count <= 0) return;
  int kept = 0;
  for (int k = 0; k < *count; ++k) {
    const int id = ids[k];
    if (id >= 1 && id <= maxref) {
      marks.set(id, mark);
      ids[kept++] = id;
    } else {
      std::printf(warning, id, maxref);
    }
  }
  *count = kept;
}

int absolute(int r) { return r >= 0 ? r : (r == INT_MIN ? INT_MAX : -r); }

}  // namespace

extern "C" {

void dravik_HilbertReo(double* bb, int npoin, kro_double3* coord, int* lpnew, int* lpold) {
  if (npoin <= 0 || bb == nullptr || coord == nullptr || lpnew == nullptr || lpold == nullptr)
    return;
  const HilbertFrame frame(bb);
  auto* key = static_cast<uint64_t*>(std::malloc(static_cast<size_t>(npoin) * sizeof(uint64_t)));
  dravik_checkAlloc("rank", key);
  for (int i = 1; i <= npoin; ++i) {
    lpold[i - 1] = i;
    key[i - 1] = static_cast<uint64_t>(frame.key(coord[i - 1]));
  }
  sort_and_invert(key, npoin, coord, lpnew, lpold);
  std::free(key);
}

void dravik_putBoundaryVerticesFirst(int64_t InpMsh, double* bb, DravikParser* par, DravikMesh* msh,
                                     int* lpnew, int* lpold) {
  if (par == nullptr || msh == nullptr || bb == nullptr || lpnew == nullptr || lpold == nullptr)
    return;
  if (msh->npoin > 0 && msh->coord == nullptr) return;
  dravik::run_entry([&] {
    const int npoin = msh->npoin;
    const HilbertFrame frame(bb);
    Scratch<uint64_t> key = scratch<uint64_t>(npoin, "rank");
    dravik::detail::KeywordLines tri(InpMsh, ZmfTriangles, 4, INT64_MAX);
    const int64_t ntri = tri.count();

    int maxref = 0;
    for (int64_t t = 1; t <= ntri; ++t) maxref = std::max(maxref, tri.line(t)[3]);
    SurfaceMarks marks;
    mark_listed(par->BlSurfId, &par->NbrBlSurf, maxref, 1,
                " ## WARNING : BL-LAYER SURFACE %d NOT PRESENT IN THE MESH (MAX SURFACE ID %d) \n",
                marks);
    mark_listed(par->BlSymId, &par->NbrBlSym, maxref, -1,
                " ## WARNING : SYMMETRY BL-LAYER SURFACE %d NOT PRESENT IN THE MESH (MAX SURFACE "
                "ID %d)\n",
                marks);

    // Boundary-layer surfaces, then symmetry surfaces, then every triangle.
    uint64_t nb = 0;
    for (const int pass : {1, -1, 0}) {
      if (pass != 0 && marks.empty()) continue;
      for (int64_t t = 1; t <= ntri; ++t) {
        const int* row = tri.line(t);
        if (pass != 0 && marks.get(row[3]) != pass) continue;
        for (int k = 0; k < 3; ++k) {
          const int v = row[k];
          if (v >= 1 && v <= npoin && key[v - 1] == 0) key[v - 1] = ++nb;
        }
      }
    }
    // Interior vertices after every boundary one, along the curve.
    for (int i = 1; i <= npoin; ++i) {
      lpold[i - 1] = i;
      if (key[i - 1] == 0)
        key[i - 1] = nb + 1 + static_cast<uint64_t>(frame.key(msh->coord[i - 1]));
    }
    sort_and_invert(key.get(), npoin, msh->coord, lpnew, lpold);
  });
}

void dravik_processVertex(DravikParser* par, DravikMesh* msh, int* lpold, int* lpoin) {
  if (par == nullptr || msh == nullptr || lpold == nullptr || lpoin == nullptr) return;
  const int npoin = msh->npoin;
  if (npoin > 0 && msh->coord == nullptr) return;
  // The record keeps three reals a vertex whatever its dimension.
  const int rows = 3;
  double bb[6];
  getbb(&rows, &npoin, npoin > 0 ? &msh->coord[0][0] : nullptr, bb);
  if (par->Verbose > 0)
    std::printf("  Bounding box : %lg %lg %lg %lg %lg %lg \n", bb[0], bb[1], bb[2], bb[3], bb[4],
                bb[5]);
  dravik::run_entry([&] {
    Scratch<int> ref;
    if (msh->colpoi != nullptr) {
      ref = scratch<int>(npoin, "RefVer");
      std::copy_n(msh->colpoi, npoin, ref.get());
    }
    if (par->NoSort != 0) {
      for (int i = 1; i <= npoin; ++i) lpoin[i - 1] = lpold[i - 1] = i;
    } else {
      dravik_HilbertReo(bb, npoin, msh->coord, lpoin, lpold);
    }
    if (ref)
      for (int i = 1; i <= npoin; ++i) msh->colpoi[i - 1] = ref[lpold[i - 1] - 1];
  });
}

void dravik_bloomfaceordering(DravikParser* par, int nface, kro_int4* bface) {
  if (par == nullptr || bface == nullptr || nface <= 0) return;
  dravik::run_entry([&] {
    int maxref = 0;
    for (int f = 0; f < nface; ++f) maxref = std::max(maxref, bface[f][3]);
    SurfaceMarks marks;
    for (int k = 0; par->BlSurfId != nullptr && k < par->NbrBlSurf; ++k)
      if (par->BlSurfId[k] >= 1 && par->BlSurfId[k] <= maxref) marks.set(par->BlSurfId[k], 1);
    for (int k = 0; par->BlSymId != nullptr && k < par->NbrBlSym; ++k)
      if (par->BlSymId[k] >= 1 && par->BlSymId[k] <= maxref) marks.set(par->BlSymId[k], -1);
    for (int f = 0; f < nface; ++f)
      if (marks.get(bface[f][3]) != 0) bface[f][3] = -bface[f][3];
    std::qsort(bface, static_cast<size_t>(nface), sizeof(kro_int4), cmp_idx_fasu);
    for (int f = 0; f < nface; ++f) bface[f][3] = absolute(bface[f][3]);
  });
}

}  // extern "C"
