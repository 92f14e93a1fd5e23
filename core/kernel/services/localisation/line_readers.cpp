#include "core/kernel/services/localisation/line_readers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/io/kernel_readers.h"
#include "core/io/mesh_readers.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/services/mesh_walks/surface_links.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/renumbering.h"
#include "trellio/trellio.h"

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};

// An array of n values (at least one), or the allocation message and exit code 5.
template <class T>
std::unique_ptr<T[], Free> work(long long n, const char* label) {
  T* p = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(std::max(n, 1LL))));
  dravik_checkAlloc(label, p);
  return std::unique_ptr<T[], Free>(p);
}

bool opens(const std::string& name) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
  if (h) ZmfCloseMesh(h);
  return h != 0;
}

void read_full(const char* name, int npoin, int nelem, int nface, double* coord, int* lpoin,
               int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, int* ok) {
  std::string fil;
  if (!dravik::detail::pick_mesh_name(name, fil) || !opens(fil)) {
    std::fprintf(stderr,
                 std::strstr(name, ".mesh")
                     ? "  ## ERROR: MESH DATA FILE %s NOT FOUND ! \n"
                     : "  ## ERROR: MESH DATA FILE %s.mesh[b] NOT FOUND ! \n",
                 name);
    return;
  }
  std::printf("  %%%% %s OPENED\n", fil.c_str());
  int ndimn = 3, read = 0;
  xmple_zmfreadmesh(fil.c_str(), &ndimn, &npoin, &nelem, &nface, coord, intmat, bface, lfasu, &read,
                    static_cast<int>(fil.size()));
  if (read != 1) return;
  std::puts(" reading vertex done ");

  double bb[6];
  getbb(&ndimn, &npoin, coord, bb);
  auto lpold = work<int>(npoin, "lpold");
  dravik_HilbertReo(bb, npoin, reinterpret_cast<kro_double3*>(coord), lpoin, lpold.get());
  std::puts(" Hilbert reordering done ");

  auto tet = dravik::table<4>(intmat);
  for (int e = 1; e <= nelem; ++e) {
    int idx[4];
    for (int k = 0; k < 4; ++k) idx[k] = lpoin[tet(k + 1, e) - 1];
    switchTetIdx(idx, tet.col(e));
  }
  std::puts(" reading tetrahedra done ");
  std::qsort(intmat, static_cast<size_t>(nelem), 4 * sizeof(int), cmp_idx);
  std::puts(" ordering tetrahedra done ");

  {
    // Only looked at: the mesh is left as it is and the counts are not used.
    auto velem = work<double>(nelem, "velem");
    const int nnode = 4, doori = 0;
    int norie = 0, nneg = 0;
    chktetori(&ndimn, &nnode, &npoin, &nelem, coord, intmat, velem.get(), &doori, &norie, &nneg);
    std::puts(" checking orientation done ");
  }

  auto tri = dravik::table<4>(bface);
  for (int f = 1; f <= nface; ++f) {
    int idx[3];
    for (int k = 0; k < 3; ++k) idx[k] = lpoin[tri(k + 1, f) - 1];
    dravik::detail::rotate_triangle(idx, tri.col(f));
    tri(4, f) = lfasu[f - 1];
  }
  std::qsort(bface, static_cast<size_t>(nface), 4 * sizeof(int), cmp_idx);
  for (int f = 1; f <= nface; ++f) {
    lfasu[f - 1] = tri(4, f);
    tri(4, f) = 0;
  }

  const int nnode = 4, npoi3 = 3 * npoin, nele4 = 4 * nelem;
  auto head = work<int>(npoi3, "head");
  {
    auto link = work<int>(nele4, "link");
    int nfac = 0;
    invois(&nnode, &npoi3, &nelem, &nele4, intmat, esuel, head.get(), link.get(), &nfac);
  }
  std::puts("  topology done ");
  {
    auto link = work<int>(nface, "link");
    int nmiss = 0, nreor = 0, nintf = 0, ndisc = 0;
    tetofa(&nnode, &npoi3, &nelem, &nface, intmat, esuel, bface, fsufa, head.get(), link.get(),
           &nmiss, &nreor, &nintf, &ndisc);
    if (nintf != 0) std::printf("  %10d internal faces found \n", nintf);
    if (nreor != 0)
      std::printf("  ## INFO: DRAVIK: %d/%d BOUNDARY FACES REORIENTED \n", nreor, nface);
  }
  int nridg = 0, nmulc = 0;
  dravik_TopoSurf(npoin, nface, bface, fsufa, &nridg, &nmulc);
  *ok = 1;
}

// One text file of the points of a line, each with the record's netot values.
bool write_line(int n, const DravikMesh& m, const int* points, int npts) {
  char name[32];
  std::snprintf(name, sizeof name, "edgesol.%d.dat", n);
  FILE* f = std::fopen(name, "w+");
  if (f == nullptr) {
    std::printf("  ## ERROR: CANNOT CREATE FILE %s \n", name);
    return false;
  }
  bool ok = true;
  for (int i = 0; i < npts && ok; ++i) {
    const int p = points[i];
    const double* x = m.coord[p - 1];
    ok = std::fprintf(f, " %lg %lg %lg \t ", x[0], x[1], x[2]) > 0;
    for (int k = 0; m.unkno != nullptr && k < m.netot && ok; ++k)
      ok = std::fprintf(f, " %lg ", m.unkno[static_cast<size_t>(p - 1) * m.netot + k]) > 0;
    ok = ok && std::fputc('\n', f) != EOF;
  }
  ok = !std::ferror(f) && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::printf("  ## ERROR: CANNOT WRITE FILE %s \n", name);
  return ok;
}

int edge_solution(DravikMesh& m) {
  int npoin = m.npoin, medge = m.medge, nedge = 0, ierro = 0;
  // The line rows are 4 integers wide; the record's inpoed holds 2 a row.
  auto inpoed = work<int>(4LL * medge, "inpoed");
  glogetdlines(&m.imsh, &npoin, &medge, &nedge, inpoed.get(), m.ledg1, m.ledg2, &ierro);
  std::printf(" nedge %d medge %d \n", nedge, medge);
  if (ierro != 0) {
    std::printf("  ## ERROR: ZMF_EDGESOL: MORE LINE EDGES THAN %d \n", medge);
    return 0;
  }
  if (m.lpoib != nullptr && m.bconi != nullptr)
    kr_splitlin(&m.nconi, &npoin, &m.nboun, &nedge, m.lpoib, &m.bconi[0][0], inpoed.get());
  const int zero = 0, mark = 1;
  ifilvc(&nedge, m.ledge, &zero);

  // A line walk meets each edge once, so nedge + 1 points bound it; one more closes a ring.
  const int mlinp = std::max({npoin, 2056, nedge + 1});
  auto linep = work<int>(mlinp + 1LL, "linep");
  auto ed = dravik::table<4>(inpoed.get());
  int open_from = 1, any_from = 1, nline = 0;
  bool closed_only = false;
  for (;;) {
    int ie = 0;
    if (!closed_only) {
      for (; open_from <= nedge; ++open_from)
        if (m.ledge[open_from - 1] == 0 && (ed(3, open_from) <= 0 || ed(4, open_from) <= 0)) break;
      if (open_from <= nedge)
        ie = open_from;
      else
        closed_only = true;
    }
    if (closed_only) {
      for (; any_from <= nedge && m.ledge[any_from - 1] != 0; ++any_from) {
      }
      if (any_from > nedge) return 1;
      ie = any_from;
    }
    int nlinp = 0, iclos = 0;
    kr_getline(&nedge, inpoed.get(), &mark, m.ledge, &ie, &mlinp, &nlinp, linep.get(), &iclos);
    std::printf("  ** number of points in line %d closed %d initial ref %d \n", nlinp, iclos,
                m.ledg1[ie - 1]);
    nlinp = std::min(nlinp, mlinp);
    if (iclos == 1 && nlinp > 0) linep[nlinp++] = linep[0];
    if (!write_line(nline++, m, linep.get(), nlinp)) return 0;
  }
}

}  // namespace

extern "C" {

void zmfreadmeshfull(const char* name, int* /*ndimn*/, int* npoin, int* nelem, int* nface,
                     double* coord, int* lpoin, int* intmat, int* esuel, int* bface, int* fsufa,
                     int* lfasu, int* ok, int /*len*/) {
  *ok = 0;
  if (name == nullptr) return;
  dravik::run_entry([&] {
    read_full(name, *npoin, *nelem, *nface, coord, lpoin, intmat, esuel, bface, fsufa, lfasu, ok);
  });
}

int zmf_edgesol(DravikMesh* msh) {
  if (msh == nullptr) return 0;
  int res = 0;
  dravik::run_entry([&] { res = edge_solution(*msh); });
  return res;
}

}  // extern "C"
