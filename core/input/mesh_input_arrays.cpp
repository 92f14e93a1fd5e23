#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/background/background_record.h"
#include "core/cad/cad_model.h"
#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/foundation/sort.h"
#include "core/input/input_checks.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/output_checks.h"
#include "core/input/periodic_input.h"
#include "core/input/solution_input.h"
#include "core/io/writer_frame.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/hybrid.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/mesh/renumbering.h"

namespace {

using namespace dravik::detail;

constexpr int kMaxMessages = 15;
constexpr int kListedReferences = 10;

// The boundary triangles of the arrays: bounds, degenerate and duplicated triangles, and the
// invalid references, listed at the end.
class TriangleInput {
 public:
  TriangleInput(DravikParser* par, DravikMesh* msh, int nbf)
      : par_(par), msh_(msh), dup_(dravik_NewHashTable(std::max(nbf, 1), std::max(nbf, 1))) {
    dravik_checkAlloc("DupFac", dup_);
    msh->nface = 0;
  }
  ~TriangleInput() { dravik_FreeHashTable(dup_); }
  TriangleInput(const TriangleInput&) = delete;
  TriangleInput& operator=(const TriangleInput&) = delete;

  void take(int t, const int* v, int ref) {
    DravikMesh& m = *msh_;
    const int a = v[0], b = v[1], c = v[2];
    if (a < 1 || a > m.npoin || b < 1 || b > m.npoin || c < 1 || c > m.npoin) {
      ++missing_;
      return error("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] HAS OUT OF BOUND VERTICES \n", t,
                   a, b, c);
    }
    if (a == b || a == c || b == c)
      return error("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID \n", t, a, b, c);
    const int mapped[3] = {m.lpoin[a - 1], m.lpoin[b - 1], m.lpoin[c - 1]};
    if (mapped[0] == mapped[1] || mapped[0] == mapped[2] || mapped[1] == mapped[2])
      return error("  ## ERROR: DRAVIK: TRIANGLE %d = [%d %d %d ] IS INVALID (AFTER RENUM.) \n", t,
                   mapped[0], mapped[1], mapped[2]);
    int r[3];
    rotate_triangle(mapped, r);
    int reference = par_->NoRef == 1 ? 1 : ref;
    if (par_->NoRef == 0) ++(ref == 0 ? nzero_ : nother_);
    if (par_->NoRef == 0 && ref < 1) {
      if (nbad_ < kListedReferences) bad_[nbad_] = {t, r[0], r[1], r[2], ref};
      ++nbad_;
    }
    if (dravik_HashTabFindTetVoi(dup_, r[0], r[1], r[2]) != nullptr) {
      if (count_ < kMaxMessages)
        std::printf("  ## WARNING: REMOVING DUPLICATED FACE %d %d %d \n", r[0], r[1], r[2]);
      ++count_;
      ++discarded_;
      return;
    }
    if (m.nface >= m.mface) not_enough_memory(m.npoin, m.nelem, m.nface + 1);
    int* row = m.bface[m.nface];
    row[0] = r[0];
    row[1] = r[1];
    row[2] = r[2];
    row[3] = reference;
    ++m.nface;
    dravik_AddHashTabTetVoi(dup_, m.nface, r[0], r[1], r[2], 0);
  }

  // The discarded count, then the invalid references (code 7).
  void finish() {
    refuse_missing_vertices("TRIANGLE(S)", missing_, msh_->npoin);
    if (discarded_ > 0) {
      std::fflush(stdout);
      std::fprintf(stderr, "  ## %lld TRIANGLE(S) DISCARDED \n", discarded_);
    }
  }
  // plane: the mesh is a plane one, whose triangles all carrying 0 are one domain.
  void check_references(bool plane) const {
    if (nbad_ == 0) return;
    if (plane && nother_ == 0 && nbad_ == nzero_)
      return read_zero_references_as_one_domain(msh_, 1);
    std::fflush(stdout);
    std::fprintf(stderr, "\n  ## ERROR: DRAVIK: INVALID SURFACE REFERENCE \n");
    for (int k = 0; k < std::min(nbad_, kListedReferences); ++k)
      std::fprintf(stderr, "  FACE %d = [%d %d %d] REFERENCE %d \n", bad_[k].t, bad_[k].v0,
                   bad_[k].v1, bad_[k].v2, bad_[k].ref);
    if (nbad_ > kListedReferences) std::fprintf(stderr, "  --- NO MORE ERRORS PRINTED \n");
    name_the_word_reading_references();
    dravik::raise_exit(DRAVIK_EXIT_REFERENCE);
  }

 private:
  __attribute__((format(printf, 2, 3))) void error(const char* fmt, ...) {
    std::fflush(stdout);
    if (count_ < kMaxMessages) {
      va_list ap;
      va_start(ap, fmt);
      std::vfprintf(stderr, fmt, ap);
      va_end(ap);
    }
    if (++count_ == kMaxMessages) std::fputs("  --- NO MORE ERROR PRINTED \n", stderr);
    ++discarded_;
  }

  struct Bad {
    int t, v0, v1, v2, ref;
  };
  DravikParser* par_;
  DravikMesh* msh_;
  DravikHashTable* dup_;
  long long count_ = 0, discarded_ = 0, missing_ = 0;
  Bad bad_[kListedReferences] = {};
  int nbad_ = 0, nzero_ = 0, nother_ = 0;
};

// A list that a positive count says holds rows and that is not there: the rows would be dropped
// (the tetrahedra without their references, the mesh adapted as a surface) or made up.
void refuse_missing_arrays(int nbv, int nbf, int nbt, int nbe, int nbc, int nbr,
                           const kro_double3* crd, const int* crdref, const kro_int4* tri,
                           const int* tri_ref, const kro_int4* tet, const int* tet_ref,
                           const kro_int3* efr, const int* cor, const int* req) {
  const struct {
    const void* list;
    const char* name;
    int count;
    const char* count_name;
  } lists[] = {{crd, "crd", nbv, "nbv"}, {crdref, "crdref", nbv, "nbv"},
               {tri, "tri", nbf, "nbf"}, {tri_ref, "tri_ref", nbf, "nbf"},
               {tet, "tet", nbt, "nbt"}, {tet_ref, "tet_ref", nbt, "nbt"},
               {efr, "efr", nbe, "nbe"}, {cor, "cor", nbc, "nbc"},
               {req, "req", nbr, "nbr"}};
  for (const auto& l : lists) {
    if (l.list != nullptr || l.count < 1) continue;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: dravik_MeshFromArray: %s IS NULL, AND %s = %d SAYS IT HOLDS "
                 "%d ROWS \n",
                 l.name, l.count_name, l.count, l.count);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

[[noreturn]] void refuse_arguments(const char* fmt, auto... args) {
  std::fflush(stdout);
  std::fprintf(stderr, fmt, args...);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

// The dimension and the counts are the caller's arguments, not a file's: one that cannot be is
// a call to mend (usage), named, before anything is read from the arrays.
void refuse_unusable_counts(int dim, int nbv, int nbf, int nbt, int nbe, int nbc, int nbr) {
  if (dim != 2 && dim != 3)
    refuse_arguments(
        "  ## ERROR: DRAVIK: dravik_MeshFromArray: dim = %d: A MESH HAS DIMENSION 2 OR 3 \n", dim);
  const struct {
    const char* name;
    int count;
  } counts[] = {{"nbv", nbv}, {"nbf", nbf}, {"nbt", nbt}, {"nbe", nbe}, {"nbc", nbc}, {"nbr", nbr}};
  for (const auto& c : counts)
    if (c.count < 0)
      refuse_arguments(
          "  ## ERROR: DRAVIK: dravik_MeshFromArray: %s = %d IS NO COUNT: COUNTS ARE 0 OR MORE \n",
          c.name, c.count);
  if (nbv == 0)
    refuse_arguments(
        "  ## ERROR: DRAVIK: dravik_MeshFromArray: nbv = 0: THE MESH HAS NO VERTEX \n");
  // Tetrahedra over plane coordinates would be adapted as the volume mesh they are not.
  if (dim == 2 && nbt > 0)
    refuse_arguments(
        "  ## ERROR: DRAVIK: dravik_MeshFromArray: dim = 2 WITH nbt = %d TETRAHEDRA: A PLANE MESH "
        "HAS NONE (GIVE dim = 3 FOR A VOLUME MESH) \n",
        nbt);
}

void mesh_from_array(DravikParser* par, DravikMesh* msh, int NbrIntSrf, const int* IntSrf, int dim,
                     int nbv, int nbf, int nbt, int nbe, int nbc, int nbr, const kro_double3* crd,
                     const int* crdref, const kro_int4* tri, const int* tri_ref,
                     const kro_int4* tet, const int* tet_ref, const kro_int3* efr, const int* cor,
                     const int* req) {
  DravikMesh& m = *msh;
  // The files the options name beside the mesh are read as the file road reads them.
  refuse_missing_side_inputs(par);
  mytime tim;
  initTime(&tim);
  chrono(0, &tim);
  chrono(1, &tim);

  refuse_unusable_counts(dim, nbv, nbf, nbt, nbe, nbc, nbr);
  if (dim == 2) std::fprintf(stderr, "  ## WARNING: 2D MESHES PARTIALLY SUPPORTED !\n");
  m.iodim = dim;
  m.npoin = nbv;
  m.nelem = nbt;
  m.nface = nbf;
  refuse_missing_arrays(nbv, nbf, nbt, nbe, nbc, nbr, crd, crdref, tri, tri_ref, tet, tet_ref, efr,
                        cor, req);
  refuse_unusable_coordinates(&crd[0][0], nbv, nullptr);
  if (nbt < 1) m.nelem = nbt = 0;
  if (nbf < 1) {
    std::fprintf(stderr, "  ## WARNING: NO BOUNDARY FACES.\n");
    m.nface = nbf = 0;
  }
  check_capacities(msh);

  dravik_checkAlloc("msh->coord", m.coord);
  dravik_checkAlloc("msh->lpoin", m.lpoin);
  dravik_checkAlloc("msh->colpoi", m.colpoi);
  double bb[6] = {0, 0, 0, 0, 0, 0};
  Scratch<int> lpold(static_cast<size_t>(nbv), "lpold");
  {
    Scratch<int> ref(static_cast<size_t>(nbv), "RefVer");
    std::copy(crdref, crdref + nbv, ref.data());
    std::copy(&crd[0][0], &crd[0][0] + 3 * static_cast<size_t>(nbv), &m.coord[0][0]);
    warn_without_tetrahedra(msh, nbt);
    // The box of the faces, as the file road takes it.
    bool any = false;
    grow_box_by_rows(flat(tri), nbf, 4, 3, nbv, m.coord, bb, &any);
    if (!any) grow_box_by_rows(flat(tet), nbt, 4, 4, nbv, m.coord, bb, &any);
    if (!any) {
      int three = 3;
      getbb(&three, &m.npoin, &m.coord[0][0], bb);
    }
    if (par->Verbose >= 1)
      std::printf("  bounding box x: %lg %lg y: %lg %lg z: %lg %lg \n", bb[0], bb[1], bb[2], bb[3],
                  bb[4], bb[5]);
    if (par->NoSort != 0) {
      for (int i = 1; i <= nbv; ++i) m.lpoin[i - 1] = lpold[i - 1] = i;
    } else {
      dravik_HilbertReo(bb, m.npoin, m.coord, m.lpoin, lpold.data());
    }
    set_vertex_colours(msh, ref.data(), lpold.data());
  }

  {
    TetrahedronInput tets(par, msh, nbt);
    for (int k = 1; k <= nbt; ++k) tets.take(k, tet[k - 1], tet_ref[k - 1]);
    tets.finish();
  }
  if (par->IgnoreVol == 1) m.nelem = 0;
  kro_hashrefdomn(par, msh);
  orient_tetrahedra(par, msh);
  if (dim == 3 && m.nelem == 0)
    refuse_unusable_surface(
        msh, nbf, [&](int t) { return &tri[t - 1][0]; }, nbe,
        [&](int e) { return &efr[e - 1][0]; });
  else if (m.nelem == 0)
    refuse_folded_surface(msh, nbf, [&](int t) { return &tri[t - 1][0]; });

  dravik_checkAlloc("msh->bface", m.bface);
  dravik_checkAlloc("msh->lfasu", m.lfasu);
  {
    TriangleInput faces(par, msh, nbf);
    for (int t = 1; t <= nbf; ++t) faces.take(t, tri[t - 1], tri_ref[t - 1]);
    faces.finish();
    if (nbf == 0) faces_from_tetrahedra(msh);
    faces.check_references(plane_mesh(msh));
  }
  if (par->NoSort == 0 && m.nface > 1)
    std::qsort(m.bface, static_cast<size_t>(m.nface), sizeof(kro_int4), cmp_idx);
  dravik_HybridTopo(par, msh);

  const int nsurf = boundary_rows_from_faces(msh);
  init_edge_hash(msh, nbe);
  LineEdgeInput edges(msh);
  int nedges = 0;
  if (par->NoEdg == 1) {
    if (nbe >= 1)
      std::fprintf(stderr, "  ## WARNING: IGNORING %lld EDGES \n", static_cast<long long>(nbe));
  } else {
    for (int k = 0; k < nbe; ++k) edges.take(efr[k][0], efr[k][1], efr[k][2], k + 1);
    nedges = std::max(nbe, 0);
  }
  set_counts_and_tags(par, msh, nsurf, edges.largest_reference(), NbrIntSrf, IntSrf, false);
  if (par->Verbose >= 1)
    std::printf(
        "  %10d Vertex \n  %10d Boundary Vertices   \n  %10d Tetrahedra   \n  %10d Triangles  \n"
        "  %10d Edges  \n  %10d Surface(s) \n",
        m.npoin, m.nboun, m.nelem, m.nface, nedges, m.nsurf);

  neighbours_and_owners(par, msh, InputKind::kArrays);
  surface_geometry(par, msh, InputKind::kArrays);

  BoundaryMarks marks(par, msh);
  for (int k = 0; k < nbr; ++k) marks.required(req[k], k + 1);
  if (par->NoEdg == 1) {
    if (nbc >= 1)
      std::fprintf(stderr, "  ## WARNING: IGNORING %lld CORNERS  \n", static_cast<long long>(nbc));
  } else {
    for (int k = 0; k < nbc; ++k) marks.corner(cor[k], k + 1);
    marks.finish_corners();
  }
  marks.print_required();
  kro_updateperiodiccdt(par, msh);
  keep_periodic_surfaces(*par, *msh);

  dravik::detail::resolve_bare_inputs(*par);
  input_metric(par, msh, bb);
  if (par->SolNam != nullptr) dravik_ReadSol(par, msh);
  kernel_options(par, msh);
  print_input_time(par, &tim);

  dravik_readsource(par->SrcNam, msh);
  dravik_iniBakVol(par, msh, nullptr);
  input_directions(par, msh, bb);
  dravik::detail::open_named_cad(par, msh);
  if (par->InsNam != nullptr) insertion_points(par, msh);
  std::fflush(stdout);
}

}  // namespace

extern "C" void dravik_MeshFromArray(DravikParser* par, DravikMesh* msh, int NbrIntSrf, int* IntSrf,
                                     int dim, int nbv, int nbf, int nbt, int nbe, int nbc, int nbr,
                                     const kro_double3* crd, const int* crdref, const kro_int4* tri,
                                     const int* tri_ref, const kro_int4* tet, const int* tet_ref,
                                     const kro_int3* efr, const int* cor, const int* req) {
  if (par == nullptr || msh == nullptr) return;
  dravik::run_entry([&] {
    mesh_from_array(par, msh, NbrIntSrf, IntSrf, dim, nbv, nbf, nbt, nbe, nbc, nbr, crd, crdref,
                    tri, tri_ref, tet, tet_ref, efr, cor, req);
  });
}
