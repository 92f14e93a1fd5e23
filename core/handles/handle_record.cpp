// The handle itself: creation, sizing, the adds and the queries.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <unordered_set>

#include "core/foundation/fork_locks.h"
#include "core/handles/handle_detail.h"
#include "core/handles/handles.h"
#include "core/mesh/mesh_sizing.h"

namespace {

using dravik::detail::handle_call;
using dravik::detail::live_handle;

// The handles made and not yet released. Never destroyed: a host may free its handles from
// its own exit handlers.
struct LiveHandles {
  LiveHandles() { dravik::detail::free_in_forked_child(lock); }
  std::shared_mutex lock;
  std::unordered_set<const kroi_api_t*> set;
};
LiveHandles& live_handles() {
  alignas(LiveHandles) static unsigned char room[sizeof(LiveHandles)];
  static LiveHandles* const live = new (room) LiveHandles;
  return *live;
}

bool in_range(kroi_int id, int n) { return id >= 1 && id <= n; }

// Stores the element when there is room and every vertex is a vertex of the mesh.
template <int N>
int add_element(DravikMesh& m, int& count, int capacity, int (*rows)[4], int* refs,
                const kroi_int* is, kroi_int ref) {
  if (count >= capacity) return 2;
  for (int k = 0; k < N; ++k)
    if (!in_range(is[k], m.npoin)) return 3;
  int* row = rows[count];
  for (int k = 0; k < N; ++k) row[k] = is[k];
  if (N < 4) row[3] = 0;
  refs[count++] = ref;
  return 0;
}

template <int N>
int get_element(int count, const int (*rows)[4], const int* refs, kroi_int id, kroi_int* is,
                kroi_int* ref) {
  if (!in_range(id, count)) return 3;
  for (int k = 0; k < N; ++k) is[k] = rows[id - 1][k];
  *ref = refs[id - 1];
  return 0;
}

int get_count(kroi_api code, kroi_int* n, int DravikMesh::*field) {
  if (n != nullptr) *n = 0;
  if (!live_handle(code)) return 1;
  if (n != nullptr) *n = code->msh.*field;
  return 0;
}

void release(kroi_api code) {
  (void)handle_call(
      [&] {
        dravik_FreeMesh(&code->msh);
        dravik_FreeParser(&code->par);
      },
      "kroi_free");
  std::free(code);
}

}  // namespace

namespace dravik::detail {

bool live_handle(const kroi_api_t* code) {
  if (code == nullptr) return false;
  LiveHandles& live = live_handles();
  std::shared_lock<std::shared_mutex> hold(live.lock);
  return live.set.count(code) != 0;
}

}  // namespace dravik::detail

extern "C" {

int kroi_check(kroi_int) { return 0; }

kroi_api kroi_new(void) {
  if (dravik::detail::nested_entry("kroi_new")) return nullptr;
  auto* code = static_cast<kroi_api>(std::calloc(1, sizeof(kroi_api_t)));
  if (code == nullptr) return nullptr;
  dravik_NullifyMesh(&code->msh);
  if (handle_call([&] { dravik_IniParser(&code->par); }) != 0) {
    release(code);
    return nullptr;
  }
  code->par.NoSort = 1;
  try {
    LiveHandles& live = live_handles();
    std::unique_lock<std::shared_mutex> hold(live.lock);
    live.set.insert(code);
  } catch (const std::bad_alloc&) {
    release(code);
    return nullptr;
  }
  return code;
}

kroi_api kroi_free(kroi_api code) {
  // A nested call leaves the handle live, for the host to free once the run is over.
  if (code == nullptr || dravik::detail::nested_entry("kroi_free")) return nullptr;
  {
    LiveHandles& live = live_handles();
    std::unique_lock<std::shared_mutex> hold(live.lock);
    // A handle freed before, or never made, is left alone.
    if (live.set.erase(code) == 0) return nullptr;
  }
  release(code);
  return nullptr;
}

int kroi_setmaxsizes(kroi_api code, int NbrVer, int NbrTri, int NbrTet) {
  if (!live_handle(code)) return 1;
  // No count below 0, and the edge room (their sum) must stay an int.
  if (NbrVer < 0 || NbrTri < 0 || NbrTet < 0 ||
      static_cast<int64_t>(NbrVer) + NbrTri + NbrTet > INT_MAX)
    return 3;
  DravikMesh& m = code->msh;
  return handle_call([&] {
    dravik_FreeMesh(&m);
    m.mpoin = m.mboun = NbrVer;
    m.mface = NbrTri;
    m.melem = NbrTet;
    m.medge = NbrTri + NbrTet + NbrVer;
    dravik_IniMesh(nullptr, &m);
  });
}

int kroi_addvertex(kroi_api code, const double* xyz, kroi_int ref) {
  if (!live_handle(code) || xyz == nullptr) return 1;
  DravikMesh& m = code->msh;
  if (m.npoin >= m.mpoin) return 2;
  std::memcpy(m.coord[m.npoin], xyz, sizeof(kro_double3));
  m.colpoi[m.npoin++] = ref;
  return 0;
}

int kroi_setithvertex(kroi_api code, kroi_int id, const double* xyz, kroi_int ref) {
  if (!live_handle(code) || xyz == nullptr) return 1;
  DravikMesh& m = code->msh;
  if (!in_range(id, m.npoin)) return 3;
  std::memcpy(m.coord[id - 1], xyz, sizeof(kro_double3));
  m.colpoi[id - 1] = ref;
  return 0;
}

int kroi_getithvertex(kroi_api code, kroi_int id, double* xyz, kroi_int* ref) {
  if (!live_handle(code) || xyz == nullptr || ref == nullptr) return 1;
  const DravikMesh& m = code->msh;
  if (!in_range(id, m.npoin)) return 3;
  std::memcpy(xyz, m.coord[id - 1], sizeof(kro_double3));
  *ref = m.colpoi[id - 1];
  return 0;
}

int kroi_getvertex(kroi_api code, kroi_int id, double* xyz, kroi_int* ref) {
  return kroi_getithvertex(code, id, xyz, ref);
}

int kroi_getithmetric(kroi_api code, kroi_int id, double* met) {
  if (!live_handle(code) || met == nullptr) return 1;
  const DravikMesh& m = code->msh;
  if (!in_range(id, m.npoin)) return 3;
  std::memcpy(met, m.usrmet1[id - 1], sizeof(kro_double6));
  return 0;
}

int kroi_setithmetric(kroi_api code, kroi_int id, const double* met) {
  if (!live_handle(code) || met == nullptr) return 1;
  DravikMesh& m = code->msh;
  if (!in_range(id, m.npoin)) return 3;
  std::memcpy(m.usrmet1[id - 1], met, sizeof(kro_double6));
  return 0;
}

int kroi_addtriangle(kroi_api code, const kroi_int* is, kroi_int ref) {
  if (!live_handle(code) || is == nullptr) return 1;
  DravikMesh& m = code->msh;
  return add_element<3>(m, m.nface, m.mface, m.bface, m.lfasu, is, ref);
}

int kroi_addtetrahedron(kroi_api code, const kroi_int* is, kroi_int ref) {
  if (!live_handle(code) || is == nullptr) return 1;
  DravikMesh& m = code->msh;
  return add_element<4>(m, m.nelem, m.melem, m.intmat, m.coltet, is, ref);
}

int kroi_getnbrvertices(kroi_api code, kroi_int* NbrVer) {
  return get_count(code, NbrVer, &DravikMesh::npoin);
}
int kroi_getnbrtriangles(kroi_api code, kroi_int* NbrTri) {
  return get_count(code, NbrTri, &DravikMesh::nface);
}
int kroi_getnbrtetrahedra(kroi_api code, kroi_int* NbrTet) {
  return get_count(code, NbrTet, &DravikMesh::nelem);
}

int kroi_gettriangle(kroi_api code, kroi_int id, kroi_int* is, kroi_int* ref) {
  if (!live_handle(code) || is == nullptr || ref == nullptr) return 1;
  const DravikMesh& m = code->msh;
  return get_element<3>(m.nface, m.bface, m.lfasu, id, is, ref);
}

int kroi_gettetrahedron(kroi_api code, kroi_int id, kroi_int* is, kroi_int* ref) {
  if (!live_handle(code) || is == nullptr || ref == nullptr) return 1;
  const DravikMesh& m = code->msh;
  return get_element<4>(m.nelem, m.intmat, m.coltet, id, is, ref);
}

}  // extern "C"
