// Mesh files into a viewer-format object, in double precision (nub_OpenMesh) or single
// precision (nub_OpenMeshV1, nub_OpenSubMeshV1). Each kind is sized once from its keyword's
// line count and read in one block straight into the object's arrays.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "trellio/trellio.h"
#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

constexpr double kMb = 1048576.0;

// Opens MshFile, else (when it names no ".mesh" file) MshFile.meshb, then MshFile.mesh.
// 0 with the message when none opens.
int64_t open_mesh(const char* MshFile, int* ver, int* dim, std::string* opened,
                  NubIntStatus* status) {
  int64_t h = ZmfOpenMesh(MshFile, ZmfRead, ver, dim);
  if (h >= 1) {
    *opened = MshFile;
    return h;
  }
  if (std::strstr(MshFile, ".mesh") != nullptr) {
    nub_writestatus(status, "Cannot open mesh file %s\n", MshFile);
    return 0;
  }
  for (const char* ext : {".meshb", ".mesh"}) {
    *opened = std::string(MshFile) + ext;
    h = ZmfOpenMesh(opened->c_str(), ZmfRead, ver, dim);
    if (h >= 1) return h;
  }
  nub_writestatus(status, "Cannot open mesh file %s.[mesh[b]]\n", MshFile);
  return 0;
}

// Hands the file's node ordering of every high-order kind that declares a complete one to the
// block reads. A shorter keyword, or one that is no permutation of the kind's lattice, leaves
// the kind in file order.
void set_node_orderings(int64_t h) {
  static const int kRows[7][3] = {{11, 18, 25}, {12, 19, 26}, {13, 20, 27}, {14, 21, 28},
                                  {16, 23, 30}, {17, 24, 31}, {15, 22, 29}};
  std::vector<int> file, library;
  for (const auto& row : kRows)
    for (int typ : row) {
      const nub::KindInfo& k = *nub::kind_info(typ);
      const int n = nub_Typ2Siz(typ, nullptr), w = nub::ordering_width(k);
      if (ZmfStatKwd(h, k.ordering_kwd) < n) continue;
      file.assign(static_cast<size_t>(n) * w, 0);
      if (ZmfGetBlock(h, k.ordering_kwd, 1, n, 0, nullptr, nullptr, ZmfIntVec, w, &file[0],
                      &file[static_cast<size_t>(n - 1) * w]) != 1)
        continue;
      const int* own = nub::library_ordering(typ);
      if (own == nullptr) continue;
      library.assign(own, own + static_cast<size_t>(n) * w);
      ZmfSetHONodesOrdering(h, k.element_kwd, library.data(), file.data());
    }
}

// Line count of a keyword as an entity count; -1 when no array of the object could hold it.
int line_count(int64_t h, int kwd) {
  const int64_t n = ZmfStatKwd(h, kwd);
  return n < INT_MAX ? static_cast<int>(n) : -1;
}

bool too_many(int n, const char* kwd, NubIntStatus* status) {
  if (n >= 0) return false;
  nub_writestatus(status, "Too many %s in mesh file\n", kwd);
  return true;
}

template <class T>
T* allocate(T*& field, size_t count) {
  field = static_cast<T*>(nub_reallocate(count * sizeof(T), field));
  return field;
}

// Reads the vertices (and, when asked, the normals) into Crd or Crd_f.
template <class Real>
bool read_vertices(int64_t h, NubObject* Obj, Real (*&crd)[3], int value_type, int ver,
                   bool normals, NubIntStatus* status) {
  const int n = line_count(h, ZmfVertices);
  if (too_many(n, "Vertices", status)) return false;
  Obj->NbrVer = n;
  const size_t rows = static_cast<size_t>(n) + 1;
  const bool single = sizeof(Real) == sizeof(float);
  if (allocate(crd, rows) == nullptr || allocate(Obj->CrdRef, rows) == nullptr) {
    nub_writestatus(status, "Allocation failed for vertex-arrays, size %lg Mb\n",
                    static_cast<double>(rows) * (single ? 12 : 24) / kMb);
    return false;
  }
  if (normals && ver == 1 && Obj->Dim == 3) {
    const int m = line_count(h, ZmfNormals);
    if (too_many(m, "Normals", status)) return false;
    Obj->NbrNor = m;
    if (m != 0) {
      const size_t nrows = static_cast<size_t>(m) + 1;
      if (allocate(Obj->Nor_f, nrows) == nullptr) {
        nub_writestatus(status, "Allocation failed for normal-arrays, size %lg Mb\n",
                        static_cast<double>(nrows) * 12 / kMb);
        return false;
      }
      if (ZmfGetBlock(h, ZmfNormals, 1, m, 0, nullptr, nullptr, ZmfFloatVec, 3, &Obj->Nor_f[1][0],
                      &Obj->Nor_f[m][0]) != 1) {
        nub_writestatus(status, "Cannot read Normals in mesh file\n");
        return false;
      }
    }
  }
  Obj->NbrVerMax = n;
  if (n == 0) return true;
  const int w = Obj->Dim == 3 ? 3 : 2;
  if (ZmfGetBlock(h, ZmfVertices, 1, n, 0, nullptr, nullptr, value_type, w, &crd[1][0], &crd[n][0],
                  ZmfInt, &Obj->CrdRef[1], &Obj->CrdRef[n]) != 1) {
    nub_writestatus(status, "Cannot read Vertices in mesh file\n");
    return false;
  }
  if (w == 2)
    for (int i = 1; i <= n; ++i) crd[i][2] = 0;
  return true;
}

// Reads the connectivity and references of one element kind.
bool read_kind(int64_t h, NubObject* Obj, int typ, NubIntStatus* status) {
  const nub::KindInfo& k = *nub::kind_info(typ);
  nub::KindSlot s;
  nub::kind_slot(Obj, typ, &s);
  const int n = line_count(h, k.element_kwd);
  if (too_many(n, k.summary, status)) return false;
  *s.count = n;
  const size_t rows = static_cast<size_t>(n) + 1;
  if (allocate(*s.rows, rows * s.nodes) == nullptr || allocate(*s.ref, rows) == nullptr) {
    nub_writestatus(status, "Allocation failed for %s-arrays, size %lg Mb\n", k.alloc_name,
                    static_cast<double>(rows) * 4.0 * s.nodes / kMb);
    return false;
  }
  *s.capacity = n;
  if (n == 0) return true;
  int* conn = *s.rows;
  if (ZmfGetBlock(h, k.element_kwd, 1, n, 0, nullptr, nullptr, ZmfIntVec, s.nodes,
                  &conn[static_cast<size_t>(s.nodes)], &conn[static_cast<size_t>(n) * s.nodes],
                  ZmfInt, &(*s.ref)[1], &(*s.ref)[n]) != 1) {
    nub_writestatus(status, "Cannot read %s in mesh file\n", k.summary);
    return false;
  }
  return true;
}

// Corners carry the reference of their vertex; a corner on no vertex of the file gets 0.
bool read_corners(int64_t h, NubObject* Obj, NubIntStatus* status) {
  const int n = line_count(h, ZmfCorners);
  if (too_many(n, "Corners", status)) return false;
  Obj->NbrCrn = n;
  const size_t rows = static_cast<size_t>(n) + 1;
  if (allocate(Obj->Crn, rows) == nullptr || allocate(Obj->CrnRef, rows) == nullptr) {
    nub_writestatus(status, "Allocation failed for corners-arrays, size %lg Mb\n",
                    static_cast<double>(rows) * 4 / kMb);
    return false;
  }
  Obj->NbrCrnMax = n;
  if (n == 0) return true;
  if (ZmfGetBlock(h, ZmfCorners, 1, n, 0, nullptr, nullptr, ZmfInt, &Obj->Crn[1], &Obj->Crn[n]) !=
      1) {
    nub_writestatus(status, "Cannot read Corners in mesh file\n");
    return false;
  }
  for (int i = 1; i <= n; ++i) {
    const int v = Obj->Crn[i];
    Obj->CrnRef[i] = v >= 1 && v <= Obj->NbrVer ? Obj->CrdRef[v] : 0;
  }
  return true;
}

int read_mesh(NubObject* Obj, const char* MshFile, bool single, NubIntStatus* status) {
  if (!nub::object_name_status(Obj, MshFile, "NULL (MshFile)   parameter on input\n", status))
    return 2;
  int ver = 0, dim = 0;
  std::string opened;
  const int64_t h = open_mesh(MshFile, &ver, &dim, &opened, status);
  if (h < 1) return 2;
  nub_writeinfo(status, "%s", opened.c_str());
  nub_FreeObject(Obj);
  Obj->Dim = dim;
  set_node_orderings(h);
  bool ok = single ? read_vertices(h, Obj, Obj->Crd_f, ZmfFloatVec, ver, true, status)
                   : read_vertices(h, Obj, Obj->Crd, ZmfDoubleVec, ver, false, status);
  ok = ok && read_kind(h, Obj, 3, status);
  if (!single) ok = ok && read_corners(h, Obj, status);
  for (int i = 1; ok && i < 28; ++i) ok = read_kind(h, Obj, nub::kReadOrder[i], status);
  ZmfCloseMesh(h);
  return ok ? 0 : 2;
}

// First and last line of a range inside a keyword of `lines` lines; false with a message for
// an empty, reversed or out-of-file range.
bool valid_range(const int* range, int64_t lines, const char* kwd, NubIntStatus* status) {
  if (range != nullptr && range[0] >= 1 && range[0] <= range[1] && range[1] <= lines) return true;
  if (range == nullptr)
    nub_writestatus(status, "NULL (Nbr%s) parameter on input\n", kwd);
  else
    nub_writestatus(status, "Invalid range [%d %d] of %s, the file has %lld lines\n", range[0],
                    range[1], kwd, static_cast<long long>(lines));
  return false;
}

}  // namespace

extern "C" {

int nub_OpenMesh(NubObject* Obj, const char* MshFile, NubIntStatus* status) {
  return read_mesh(Obj, MshFile, false, status);
}

int nub_OpenMeshV1(NubObject* Obj, const char* MshFile, NubIntStatus* status) {
  return read_mesh(Obj, MshFile, true, status);
}

int nub_OpenSubMeshV1(NubObject* Obj, int64_t InpMsh, int NbrVer[2], int NbrTri[2], int NbrNor[2],
                      NubIntStatus* status) {
  if (Obj == nullptr) {
    nub_writestatus(status, "NULL (NubObject) parameter on input\n");
    return 2;
  }
  if (status == nullptr) return 2;
  // Every range is checked before the object changes, so a refused call reads nothing.
  if (!valid_range(NbrVer, ZmfStatKwd(InpMsh, ZmfVertices), "Ver", status) ||
      !valid_range(NbrTri, ZmfStatKwd(InpMsh, ZmfTriangles), "Tri", status) ||
      (NbrNor != nullptr && !valid_range(NbrNor, ZmfStatKwd(InpMsh, ZmfNormals), "Nor", status)))
    return 2;
  nub_FreeObject(Obj);
  Obj->Dim = 3;
  const int n = NbrVer[1] - NbrVer[0] + 1;
  Obj->NbrVer = n;
  const size_t vrows = static_cast<size_t>(n) + 1;
  if (allocate(Obj->Crd_f, vrows) == nullptr || allocate(Obj->CrdRef, vrows) == nullptr) {
    nub_writestatus(status, "Allocation failed for vertex-arrays, size %lg Mb\n",
                    static_cast<double>(vrows) * 12 / kMb);
    return 2;
  }
  Obj->NbrVerMax = n;
  if (ZmfGetBlock(InpMsh, ZmfVertices, NbrVer[0], NbrVer[1], 0, nullptr, nullptr, ZmfFloatVec, 3,
                  &Obj->Crd_f[1][0], &Obj->Crd_f[n][0], ZmfInt, &Obj->CrdRef[1],
                  &Obj->CrdRef[n]) != 1) {
    nub_writestatus(status, "Cannot read Vertices in mesh file\n");
    return 2;
  }
  if (NbrNor != nullptr) {
    const int m = NbrNor[1] - NbrNor[0] + 1;
    Obj->NbrNor = m;
    const size_t nrows = static_cast<size_t>(m) + 1;
    if (allocate(Obj->Nor_f, nrows) == nullptr) {
      nub_writestatus(status, "Allocation failed for normal-arrays, size %lg Mb\n",
                      static_cast<double>(nrows) * 12 / kMb);
      return 2;
    }
    if (ZmfGetBlock(InpMsh, ZmfNormals, NbrNor[0], NbrNor[1], 0, nullptr, nullptr, ZmfFloatVec, 3,
                    &Obj->Nor_f[1][0], &Obj->Nor_f[m][0]) != 1) {
      nub_writestatus(status, "Cannot read Normals in mesh file\n");
      return 2;
    }
  }
  const int t = NbrTri[1] - NbrTri[0] + 1;
  Obj->NbrTri = t;
  const size_t trows = static_cast<size_t>(t) + 1;
  if (allocate(Obj->Tri, trows * 3) == nullptr || allocate(Obj->TriRef, trows) == nullptr) {
    nub_writestatus(status, "Allocation failed for triangle-arrays, size %lg Mb\n",
                    static_cast<double>(trows) * 12 / kMb);
    return 2;
  }
  Obj->NbrTriMax = t;
  if (ZmfGetBlock(InpMsh, ZmfTriangles, NbrTri[0], NbrTri[1], 0, nullptr, nullptr, ZmfIntVec, 3,
                  &Obj->Tri[3], &Obj->Tri[static_cast<size_t>(t) * 3], ZmfInt, &Obj->TriRef[1],
                  &Obj->TriRef[t]) != 1) {
    nub_writestatus(status, "Cannot read Triangles in mesh file\n");
    return 2;
  }
  const int shift = NbrVer[0] - 1;
  for (size_t j = 3; j < trows * 3; ++j) {
    Obj->Tri[j] -= shift;
    if (Obj->Tri[j] < 1 || Obj->Tri[j] > n) {
      nub_writestatus(status, "Triangle %d uses a vertex outside lines [%d %d]\n",
                      static_cast<int>(j / 3) + NbrTri[0] - 1, NbrVer[0], NbrVer[1]);
      return 2;
    }
  }
  return 0;
}

}  // extern "C"
