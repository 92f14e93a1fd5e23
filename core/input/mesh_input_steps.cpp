#include "core/input/mesh_input_steps.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/background/background_reader.h"
#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/input/analytic_metric.h"
#include "core/input/input_checks.h"
#include "core/input/parser_to_kernel.h"
#include "core/input/surface_check.h"
#include "core/io/kernel_readers.h"
#include "core/io/mesh_writers.h"
#include "core/io/metric_readers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/localisation/metric_input.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/meshdb/surface_folds.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/ridge_detection.h"
#include "core/kernel/services/search/adjacency.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/line_topology.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/mesh/surface_topology.h"
#include "trellio/file_names.h"

namespace dravik::detail {

namespace {

constexpr int kMaxErrors = 15;
constexpr int kLooseCornersShown = 9;

int* zeroed_ints(int64_t n, const char* label) {
  int* p =
      static_cast<int*>(std::calloc(static_cast<size_t>(std::max<int64_t>(n, 1)), sizeof(int)));
  dravik_checkAlloc(label, p);
  return p;
}

void warn_flush() { std::fflush(stdout); }

}  // namespace

void print_input_time(const DravikParser* par, mytime* tim) {
  chrono(2, tim);
  if (par->Verbose >= 1) {
    std::printf("  -- Time for IOs :");
    printChrono(tim);
  }
}

[[noreturn]] void not_enough_memory(int npoin, int nelem, int nface) {
  warn_flush();
  std::fprintf(stderr, "  ## ERROR: DRAVIK: NOT ENOUGH MEMORY TO READ MESH \n");
  std::fprintf(stderr, "  USE -mem TO INCREASE MEMORY\n");
  std::fprintf(stderr, "  %10d Vertex \n  %10d Tetrahedra   \n  %10d Triangles\n", npoin, nelem,
               nface);
  raise_exit(DRAVIK_EXIT_MEMORY);
}

void warn_without_tetrahedra(const DravikMesh* msh, int64_t ntet) {
  const DravikMesh& m = *msh;
  if (ntet >= 1 || m.iodim == 2) return;
  if (points_in_one_plane(m.npoin, [&](int i) { return m.coord[i]; })) return;
  std::fprintf(stderr, "  ## WARNING: NO TETRAHEDRON\n");
}

bool plane_mesh(const DravikMesh* msh) {
  const DravikMesh& m = *msh;
  return m.nelem == 0 &&
         (m.iodim == 2 || points_in_one_plane(m.npoin, [&](int i) { return m.coord[i]; }));
}

void check_capacities(const DravikMesh* msh) {
  if (msh->npoin > msh->mpoin || msh->nelem > msh->melem || msh->nface > msh->mface)
    not_enough_memory(msh->npoin, msh->nelem, msh->nface);
}

[[noreturn]] void boundary_rows_full(const DravikMesh* msh) {
  warn_flush();
  std::fprintf(stderr, "  ## ERROR: DRAVIK: NOT ENOUGH MEMORY TO READ MESH \n");
  std::fprintf(stderr,
               "  %10d Vertex \n  %10d Boundary Vertices   \n  %10d Tetrahedra   \n  %10d "
               "Triangles \n",
               msh->npoin, msh->nboun, msh->nelem, msh->nface);
  raise_exit(DRAVIK_EXIT_MEMORY);
}

int add_boundary_row(DravikMesh* msh, int v, int nedge, int kind, int ref) {
  DravikMesh& m = *msh;
  if (m.nboun >= m.mboun) boundary_rows_full(msh);
  const int ib = ++m.nboun;
  m.lpoib[v - 1] = ib;
  int* row = m.bconi[ib - 1];
  row[0] = v;
  row[1] = nedge;
  row[2] = 0;
  row[3] = kind;
  row[4] = ref;
  row[5] = 0;
  std::fill(m.bconr[ib - 1], m.bconr[ib - 1] + 5, 0.0);
  return ib;
}

int mesh_edges(DravikMesh* msh) {
  DravikMesh& m = *msh;
  int nedge = 0, ierro = 0;
  getedge3_el(&m.ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, &m.medge, &nedge, flat(m.bface),
              flat(m.intmat), flat(m.inpoed), m.ledge, m.ledg1, &ierro);
  if (ierro != 0) {
    std::printf("  ## ERROR: DRAVIK: TOO MANY EDGES FOR THE EDGE LIST (%d) \n", m.medge);
    raise_exit(DRAVIK_EXIT_BUFFER);
  }
  return nedge;
}

VolumeMesh volume_mesh_of(DravikMesh* msh) {
  DravikMesh& m = *msh;
  return {.ndimn = m.ndimn,
          .nnode = m.nnode,
          .nconi = m.nconi,
          .nconr = m.nconr,
          .mpoin = m.mpoin,
          .melem = m.melem,
          .mface = m.mface,
          .mboun = m.mboun,
          .npoin = &m.npoin,
          .nelem = &m.nelem,
          .nface = &m.nface,
          .nboun = &m.nboun,
          .coord = flat(m.coord),
          .intmat = flat(m.intmat),
          .esuel = flat(m.esuel)};
}

Boundary boundary_of(DravikMesh* msh) {
  DravikMesh& m = *msh;
  return {.bface = flat(m.bface),
          .lfasu = m.lfasu,
          .fsufa = flat(m.fsufa),
          .rface = flat(m.rface),
          .bconi = flat(m.bconi),
          .bconr = flat(m.bconr),
          .lpoib = m.lpoib};
}

QualityExtremes mesh_quality(DravikMesh* msh, const double* met) {
  DravikMesh& m = *msh;
  return measure_quality(
      {.nopt = m.nopt, .iopt = m.iopt}, 1, volume_mesh_of(msh), boundary_of(msh), {.met = met},
      {.velem = m.velem, .qelem = m.vele1, .helem = m.helem, .aface = m.aface, .qface = m.qface},
      flat(m.rface));
}

void grow_box_by_rows(const int* rows, int64_t n, int stride, int nv, int npoin,
                      const kro_double3* coord, double* bb, bool* any) {
  for (int64_t r = 0; r < n; ++r) {
    const int* row = rows + r * stride;
    for (int k = 0; k < nv; ++k) {
      const int v = row[k];
      if (v < 1 || v > npoin) continue;
      const double* x = coord[v - 1];
      for (int j = 0; j < 3; ++j) {
        if (!*any || x[j] < bb[2 * j]) bb[2 * j] = x[j];
        if (!*any || x[j] > bb[2 * j + 1]) bb[2 * j + 1] = x[j];
      }
      *any = true;
    }
  }
}

void set_vertex_colours(DravikMesh* msh, const int* ref, const int* lpold) {
  for (int i = 1; i <= msh->npoin; ++i) msh->colpoi[i - 1] = ref[lpold[i - 1] - 1];
}

// ---- tetrahedra ------------------------------------------------------------------------------

TetrahedronInput::TetrahedronInput(DravikParser* par, DravikMesh* msh, int nfile)
    : par_(par), msh_(msh), nfile_(std::max(nfile, 0)) {
  std::free(msh->lenew);
  std::free(msh->leold);
  msh->lenew = msh->leold = nullptr;
  msh->lenew = zeroed_ints(nfile_, "lenew");
  msh->leold = zeroed_ints(nfile_, "leold");
  dravik_checkAlloc("msh->intmat", msh->intmat);
  dravik_checkAlloc("msh->coltet", msh->coltet);
  msh->nelem = 0;
}

void TetrahedronInput::take(int line, const int* v, int ref) {
  DravikMesh& m = *msh_;
  for (int k = 0; k < 4; ++k)
    lowest_ = std::min(lowest_, v[k]), highest_ = std::max(highest_, v[k]);
  if (v[0] < 1 || v[0] > m.npoin || v[1] < 1 || v[1] > m.npoin || v[2] < 1 || v[2] > m.npoin ||
      v[3] < 1 || v[3] > m.npoin) {
    if (discarded_ < kMaxErrors) listed_[discarded_] = {line, v[0], v[1], v[2], v[3]};
    ++discarded_;
    return;
  }
  // The capacity was checked against the file's count; a kept one can never pass it.
  if (m.nelem >= m.melem || m.nelem >= nfile_) not_enough_memory(m.npoin, m.nelem + 1, m.nface);
  int idx[4];
  for (int k = 0; k < 4; ++k) idx[k] = m.lpoin[v[k] - 1];
  const int ie = ++m.nelem;
  switchTetIdx(idx, m.intmat[ie - 1]);
  m.coltet[ie - 1] = par_->TetRef == 1 ? ref : 0;
  m.leold[ie - 1] = line;
}

void TetrahedronInput::finish() {
  DravikMesh& m = *msh_;
  // Arrays of a language that counts from 0, handed over as they are: every tetrahedron would
  // be another one, and the run would end on the first flat one.
  if (lowest_ == 0 && highest_ == m.npoin - 1) {
    warn_flush();
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE TETRAHEDRA NUMBER THEIR VERTICES FROM 0 TO %d: VERTICES "
                 "ARE NUMBERED FROM 1 TO %d \n",
                 m.npoin - 1, m.npoin);
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  static_assert(std::tuple_size_v<decltype(listed_)> == kMaxErrors);
  if (discarded_ > 0) warn_flush();
  for (long long k = 0; k < std::min<long long>(discarded_, kMaxErrors); ++k) {
    const auto& d = listed_[static_cast<size_t>(k)];
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: TETRAHEDRON %d = [%d %d %d %d ] HAS OUT OF BOUND VERTICES \n",
                 d[0], d[1], d[2], d[3], d[4]);
  }
  if (discarded_ >= kMaxErrors) std::fprintf(stderr, "  --- NO MORE ERRORS PRINTED \n");
  refuse_missing_vertices("TETRAHEDRA", discarded_, m.npoin);
  if (par_->NoSort == 0 && m.nelem > 1)
    dravik_qsortTet2(reinterpret_cast<Int4*>(m.intmat), m.leold, m.coltet, m.nelem);
  for (int e = 1; e <= m.nelem; ++e) {
    const int line = m.leold[e - 1];
    if (line >= 1 && line <= nfile_) m.lenew[line - 1] = e;
  }
}

void cover_appended_elements(DravikMesh* msh, int nfile) {
  if (msh->nelem <= nfile) return;
  int* grown =
      static_cast<int*>(std::realloc(msh->leold, static_cast<size_t>(msh->nelem) * sizeof(int)));
  dravik_checkAlloc("leold", grown);
  std::fill(grown + std::max(nfile, 0), grown + msh->nelem, 0);
  msh->leold = grown;
}

void orient_tetrahedra(DravikParser* par, DravikMesh* msh) {
  DravikMesh& m = *msh;
  if (m.nelem < 1) return;
  dravik_checkAlloc("msh->velem", m.velem);
  int doori = par->OriVol == 1 ? 1 : 0, norie = 0, nneg = 0;
  chktetori(&m.ndimn, &m.nnode, &m.npoin, &m.nelem, flat(m.coord), flat(m.intmat), m.velem, &doori,
            &norie, &nneg);
  // What is still flat or inverted now cannot be adapted: no pass would hand back a valid mesh.
  // Refused before the counts below, which take a flat tetrahedron for an inverted one.
  refuse_unusable_tetrahedra(msh);
  warn_flush();
  if (nneg > 0) {
    std::fprintf(stderr, "  ## WARNING: DRAVIK: %d TETRAHEDRA FOUND WITH A NEGATIVE VOLUME \n",
                 nneg);
    std::fprintf(stderr, "  YOUR MESH MAY BE INVALID \n");
  }
  if (norie > 0)
    std::fprintf(stderr, "  ## INFO: DRAVIK: %d/%d TETRAHEDRA REORIENTED \n", norie, m.nelem);
}

// ---- boundary triangles ----------------------------------------------------------------------

namespace {

// Neighbours of the tetrahedra into esuel.
void tetrahedron_neighbours(DravikMesh* msh) {
  DravikMesh& m = *msh;
  int npoi3 = 3 * m.npoin, nele4 = 4 * m.nelem, nfac = 0;
  Scratch<int> head(static_cast<size_t>(npoi3), "head");
  Scratch<int> link(static_cast<size_t>(nele4), "link");
  invois(&m.nnode, &npoi3, &m.nelem, &nele4, flat(m.intmat), flat(m.esuel), head.data(),
         link.data(), &nfac);
}

}  // namespace

void vertex_element_lists(DravikMesh* msh) {
  DravikMesh& m = *msh;
  int nnode = 4, npoi1 = std::max(m.npoin, 0) + 1, nesup = 0;
  int* offsets = static_cast<int*>(std::realloc(m.esup2, sizeof(int) * static_cast<size_t>(npoi1)));
  dravik_checkAlloc("esup2", offsets);
  m.esup2 = offsets;
  fcntsup1(&nnode, &m.nnode, &m.nelem, &m.npoin, &npoi1, flat(m.intmat), m.esup2, &nesup);
  std::free(m.esup1);
  m.esup1 = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(std::max(nesup, 1))));
  dravik_checkAlloc("esup1", m.esup1);
  m.mesup = std::max(nesup, 1);
  fielsup1(&nnode, &m.nnode, &m.nelem, &m.npoin, &npoi1, &m.mesup, flat(m.intmat), m.esup1, m.esup2,
           &nesup);
}

void faces_from_tetrahedra(DravikMesh* msh) {
  DravikMesh& m = *msh;
  dravik_checkAlloc("msh->bface", m.bface);
  dravik_checkAlloc("msh->lfasu", m.lfasu);
  m.nface = 0;
  if (m.nelem >= 1) {
    tetrahedron_neighbours(msh);
    static constexpr int kFace[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (int e = 1; e <= m.nelem; ++e) {
      for (int j = 0; j < 4; ++j) {
        const int n = m.esuel[e - 1][j];
        const bool outer = n < 1 || n > m.nelem;
        // A face between two colours is listed once, from its lower-numbered tetrahedron.
        if (!outer && (m.coltet[n - 1] == m.coltet[e - 1] || n < e)) continue;
        if (m.nface >= m.mface) not_enough_memory(m.npoin, m.nelem, m.nface + 1);
        int* f = m.bface[m.nface];
        for (int k = 0; k < 3; ++k) f[k] = m.intmat[e - 1][kFace[j][k]];
        f[3] = 1;
        m.lfasu[m.nface] = 1;
        ++m.nface;
      }
    }
  }
  std::printf("   %d FACES CREATED  \n", m.nface);
}

int boundary_rows_from_faces(DravikMesh* msh) {
  DravikMesh& m = *msh;
  dravik_checkAlloc("msh->lpoib", m.lpoib);
  dravik_checkAlloc("msh->bconi", m.bconi);
  dravik_checkAlloc("msh->bconr", m.bconr);
  std::fill(m.lpoib, m.lpoib + m.npoin, 0);
  m.nboun = 0;
  int nsurf = 0;
  for (int f = 0; f < m.nface; ++f) {
    int* t = m.bface[f];
    if (t[0] < 1) {
      m.lfasu[f] = 1;
      continue;
    }
    m.lfasu[f] = t[3];
    t[3] = 0;
    nsurf = std::max(nsurf, m.lfasu[f]);
    for (int k = 0; k < 3; ++k) {
      const int v = t[k];
      if (m.lpoib[v - 1] == 0) add_boundary_row(msh, v, 0, 2, m.lfasu[f]);
    }
  }
  return nsurf;
}

void init_edge_hash(DravikMesh* msh, int64_t nedge) {
  const int64_t size = 3 * static_cast<int64_t>(msh->mface);
  const int64_t nobj = 3 * (static_cast<int64_t>(msh->nface) + std::max<int64_t>(nedge, 0));
  int s = static_cast<int>(std::clamp<int64_t>(size, 1, INT_MAX));
  int n = static_cast<int>(std::clamp<int64_t>(nobj, 1, INT_MAX));
  gloinihashefr(&msh->imsh, &s, &n);
  if (msh->hshefr == nullptr) dravik_checkAlloc("hshefr", nullptr);
}

// ---- line edges ------------------------------------------------------------------------------

void LineEdgeInput::take(int a, int b, int ref, int64_t row) {
  DravikMesh& m = *msh_;
  for (const int v : {a, b})
    if (v < 1 || v > m.npoin) refuse_listed_entry("Edges", row, "VERTEX", v, m.npoin);
  if (a == b) return;
  const int p = m.lpoin[a - 1], q = m.lpoin[b - 1];
  if (p < 1 || p > m.npoin || q < 1 || q > m.npoin) {
    // Not a vertex of the mesh: the edge cannot be kept.
    std::puts("  ON a un serieux probleme ici ");
    return;
  }
  if (p == q) return;  // its ends were merged by the surface check
  nline_ = std::max(nline_, ref);
  int edge[4] = {p, q, 1, ref}, ierro = 0;
  glovaddhashefr(&m.imsh, edge, &ierro);
  if (ierro == 1) {
    std::printf(" ***** GROS PROBLEME %d %d %d \n", a, b, ref);
    raise_exit(DRAVIK_EXIT_MEMORY);
  }
  // An edge listed twice is counted at its ends once.
  if (ierro == 2) return;
  mark_end(p, ref);
  mark_end(q, ref);
}

void LineEdgeInput::mark_end(int v, int ref) {
  DravikMesh& m = *msh_;
  const int ib = m.lpoib[v - 1];
  if (ib >= 1) {
    int* row = m.bconi[ib - 1];
    if (row[3] == 2) {
      row[3] = 1;
      row[1] = 1;
      row[4] = ref;
    } else if (row[3] == 1) {
      ++row[1];
      if (row[4] != ref || row[1] >= 3) row[3] = 0;
    }
    return;
  }
  add_boundary_row(msh_, v, 1, 1, ref);
}

void set_counts_and_tags(DravikParser* par, DravikMesh* msh, int nsurf, int nline, int NbrIntSrf,
                         const int* IntSrf, bool hybrid_tag) {
  kro_updateadapsurf(par, msh, nsurf, nline);
  const int ns = msh->nsurf;
  if (msh->tagsrf == nullptr) return;
  for (int k = 0; IntSrf != nullptr && k < NbrIntSrf; ++k)
    if (IntSrf[k] >= 1 && IntSrf[k] <= ns) msh->tagsrf[IntSrf[k]] = 0;
  if (hybrid_tag && msh->npohy >= 1 && ns >= 1) msh->tagsrf[ns] = 0;
}

// ---- neighbours, topology, geometry --------------------------------------------------------

FaceOwners link_faces(DravikMesh* msh, const std::function<void()>& between) {
  DravikMesh& m = *msh;
  FaceOwners o;
  int npoi3 = 3 * m.npoin, nele4 = 4 * m.nelem, nfac = 0;
  Scratch<int> head(static_cast<size_t>(npoi3), "head");
  {
    Scratch<int> link(static_cast<size_t>(nele4), "link");
    invois(&m.nnode, &npoi3, &m.nelem, &nele4, flat(m.intmat), flat(m.esuel), head.data(),
           link.data(), &nfac);
  }
  if (between) between();
  Scratch<int> link(static_cast<size_t>(std::max(m.nface, 1)), "link");
  tetofa(&m.nnode, &npoi3, &m.nelem, &m.nface, flat(m.intmat), flat(m.esuel), flat(m.bface),
         flat(m.fsufa), head.data(), link.data(), &o.nmiss, &o.nreor, &o.nintf, &o.ndisc);
  return o;
}

void report_faces(DravikParser* par, DravikMesh* msh, const FaceOwners& o, InputKind kind) {
  DravikMesh& m = *msh;
  if (o.nintf > 0) std::printf("  %10d internal faces found \n", o.nintf);
  if (o.ndisc > 0) {
    if (kind == InputKind::kFile)
      std::printf("  %d boundary faces discarded (not attached to volume element) \n", o.ndisc);
    else
      std::printf("  %10d boundary faces discarded (not attached to volume element) \n", o.ndisc);
    cmpdisface(&m.nnode, &m.nface, &m.nelem, flat(m.bface), flat(m.fsufa), m.lfasu, m.fmark,
               flat(m.esuel));
  }
  if (o.nreor > 0) {
    if (kind == InputKind::kArrays)
      std::printf("%d/%d boundary faces were reoriented\n", o.nreor, m.nface);
    else if (par->Verbose >= 4)
      std::printf("  %d/%d boundary faces were reoriented\n", o.nreor, m.nface);
  }
}

void neighbours_and_owners(DravikParser* par, DravikMesh* msh, InputKind kind) {
  DravikMesh& m = *msh;
  dravik_checkAlloc("msh->fsufa", m.fsufa);
  if (m.nelem < 1) {
    for (int f = 0; f < m.nface; ++f) m.bface[f][3] = m.fsufa[f][3] = 0;
    return;
  }
  const FaceOwners o = link_faces(msh, [&] {
    // The mesh as read, for a look at what the array input was given.
    if (kind == InputKind::kArrays && par->Verbose >= 3) {
      static const char kName[] = "subdom.meshb";
      zmfwrtmshgeo(&m.imsh, kName, &m.ndimn, &m.npoin, &m.nelem, &m.nface, flat(m.coord),
                   flat(m.intmat), flat(m.esuel), flat(m.bface), flat(m.fsufa), m.lfasu, &m.nboun,
                   flat(m.bconi), flat(m.bconr), static_cast<int>(sizeof(kName) - 1));
    }
  });
  if (o.nmiss > 0) {
    warn_flush();
    std::fprintf(stderr, "  ## ERROR: DRAVIK: %d BOUNDARY FACES ARE MISSING \n", o.nmiss);
    std::fprintf(stderr, "  CHECK YOUR MESH \n");
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  report_faces(par, msh, o, kind);
}

RidgeLines::RidgeLines(DravikMesh* msh) : rows(dravik_efrHash4Table(msh->hshefr, &count)) {
  if (count > 0) dravik_checkAlloc("edge list", rows);
  dravik_TopoLine(msh->npoin, count, flat(rows));
}

RidgeLines::~RidgeLines() { std::free(rows); }

int add_line_corners(DravikMesh* msh, RidgeLines& lines) {
  DravikMesh& m = *msh;
  int ncorn = 0;
  // The three work lists the kernel takes: the record's edge lists when they are long enough.
  const bool lend = m.ledge != nullptr && m.ledg1 != nullptr && m.ledg2 != nullptr &&
                    m.medge >= std::max(lines.count, m.nboun);
  const size_t nw = static_cast<size_t>(std::max(lines.count, m.nboun));
  Scratch<int> work(lend ? 1 : 3 * nw, "corner work");
  int* emark = lend ? m.ledge : work.data();
  int* linep = lend ? m.ledg1 : work.data() + nw;
  int* lhelp = lend ? m.ledg2 : work.data() + 2 * nw;
  kr_addcorner(&m.ndimn, &m.nconi, &m.nboun, &m.npoin, &lines.count, flat(m.coord), m.lpoib,
               flat(m.bconi), flat(lines.rows), emark, linep, lhelp, &ncorn);
  return ncorn;
}

void surface_geometry(DravikParser* par, DravikMesh* msh, InputKind kind) {
  DravikMesh& m = *msh;
  const bool file = kind == InputKind::kFile;
  int info[4] = {0, 0, 0, 0};
  kro_toposurf(par, msh, info);
  std::fill(m.pmark, m.pmark + m.npoin, 0);
  kr_cheapnor2(&m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.npoin, &m.nface, &m.nboun, flat(m.coord),
               flat(m.bface), m.lfasu, flat(m.rface), flat(m.bconi), flat(m.bconr), &m.mark,
               m.pmark, m.lpoib);

  if (par->RdgSrf == 1) {
    int nridg = 0;
    double angtol = par->RdgTol;
    kr_addridge(&m.imsh, &m.ndimn, &m.nnode, &m.nconi, &m.mboun, &m.nboun, &m.npoin, &m.nface,
                &m.nsurf, flat(m.coord), m.lpoib, flat(m.bconi), flat(m.bface), flat(m.fsufa),
                m.lfasu, flat(m.rface), m.tagsrf != nullptr ? m.tagsrf + 1 : nullptr, &nridg,
                &angtol);
    if (par->Verbose >= 1)
      std::printf(file ? "  Ridge detection : %lld edges added \n" : "  %lld edges added\n",
                  static_cast<long long>(nridg));
  }
  kr_setglohshefrtyp1(&m.imsh, &m.nnode, &m.nconi, &m.npoin, &m.nboun, &m.nface, m.lpoib,
                      flat(m.bconi), flat(m.bface), flat(m.fsufa), m.lfasu);

  RidgeLines lines(msh);
  const int nbrEdg = lines.count;
  kro_int4* list = lines.rows;

  if (par->RdgLin == 1) {
    const int ncorn = add_line_corners(msh, lines);
    if (par->Verbose >= 1)
      std::printf(file ? "  Corner detection : %lld corners/end-points added\n"
                       : "  %lld corners/end-points added \n",
                  static_cast<long long>(ncorn));
  }
  if (file) {
    if (par->RdgLin != 1 && par->Verbose >= 1) std::puts("  Detection of corners is not active.");
    if (par->RdgSrf != 1 && par->Verbose >= 1) std::puts("  Detection of ridges is not active.");
  } else {
    if (par->RdgLin != 1) std::puts("  ## WARNING: GEOMETRY ENRICHMENT (CORNERS) DEACTIVATED ");
    if (par->RdgSrf != 1) std::puts("  ## WARNING: GEOMETRY ENRICHMENT (RIDGES)  DEACTIVATED ");
  }
  kr_setglohshefr(&m.imsh, &m.nnode, &m.nface, flat(m.bface), flat(m.fsufa), m.lfasu);
  int stats[3] = {0, 0, 0};
  setbconi4(m.npoin, m.nboun, m.nface, nbrEdg, m.lpoib, flat(m.bface), flat(m.fsufa), m.lfasu,
            flat(list), flat(m.bconi), stats);

  int ierro = 0;
  checktopo(&m.imsh, &m.ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, flat(m.coord), m.lpoib,
            flat(m.bface), flat(m.fsufa), m.lfasu, flat(m.intmat), flat(m.esuel), &ierro);
  if (ierro != 0) {
    warn_flush();
    std::fprintf(stderr, "  ## ERROR: DRAVIK: INVALID INTIAL TOPOLOGY => FATAL ERROR \n");
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
}

// ---- required vertices and corners ---------------------------------------------------------

void refuse_listed_entry(const char* list, int64_t row, const char* entry, int64_t id,
                         int64_t count) {
  warn_flush();
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s ROW %lld NAMES %s %lld, NOT IN [1, %lld] \n", list,
               static_cast<long long>(row), entry, static_cast<long long>(id),
               static_cast<long long>(count));
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

void BoundaryMarks::required(int v, int64_t row) {
  DravikMesh& m = *msh_;
  if (v < 1 || v > m.npoin) refuse_listed_entry("RequiredVertices", row, "VERTEX", v, m.npoin);
  const int w = m.lpoin[v - 1];
  if (w < 1 || w > m.npoin) return;
  ++nrequired_;
  const int ib = m.lpoib[w - 1];
  if (ib >= 1) {
    int& kind = m.bconi[ib - 1][3];
    kind = kind == 0 || kind == -2 ? -2 : -1;
    return;
  }
  add_boundary_row(msh_, w, 1, -1, 0);
}

void BoundaryMarks::corner(int v, int64_t row) {
  DravikMesh& m = *msh_;
  if (v < 1 || v > m.npoin) refuse_listed_entry("Corners", row, "VERTEX", v, m.npoin);
  const int w = m.lpoin[v - 1];
  if (w < 1 || w > m.npoin) return;
  const int ib = m.lpoib[w - 1];
  if (ib >= 1) {
    int& kind = m.bconi[ib - 1][3];
    kind = kind == -2 || kind == -1 ? -2 : 0;
    return;
  }
  ++nloose_;
  warn_flush();
  if (nloose_ <= kLooseCornersShown)
    std::fprintf(stderr,
                 "  ## WARNING: CORNER POINT %d NOT CONNECTED TO A SURFACE COMPONENT "
                 "(TRIANGLE/EDGE) \n",
                 w);
  else if (nloose_ == kLooseCornersShown + 1)
    std::fprintf(stderr, "  ## WARNING: NO MORE WARNINGS PRINTED\n");
  add_boundary_row(msh_, w, 1, 0, 0);
}

void BoundaryMarks::finish_corners() {
  if (nloose_ >= kLooseCornersShown + 1)
    std::fprintf(stderr, "  ## WARNING: %d CORNER POINTS DISCARDED\n", nloose_);
}

void BoundaryMarks::print_required() const {
  if (par_->Verbose >= 1 && nrequired_ >= 1) std::printf("  %10d Points required  \n", nrequired_);
}

// ---- metric and options ----------------------------------------------------------------------

namespace {

// Whether something besides -hmax gives sizes that vary, which -hmin may then bound: a metric,
// a field, sources, the mesh's own sizes, a complexity, a scaling of the metric, the curvature
// sizes of surfaces or their normal size, a model, layers, the curved road, or the user hook
// the adaptation calls on the metric.
bool sizes_may_vary(const DravikParser& par) {
  DravikParser others = par;
  others.hmax = 1e30;
  if (size_given(others, true)) return true;
  const bool curvature = par.GeoTol > 0.0 && (par.AllGeoMetSurf > 0 || par.NbrGeoMetSurf > 0);
  return curvature || par.cmpMax > 0.0 || par.cfac != 1.0 || par.cfacaniso != 1.0 ||
         par.HnorSet == 1 || par.hnor != -1.0 || par.CadNam != nullptr || par.DstNam != nullptr ||
         par.blSiz > 0.0 || par.GenPk > 1 || par.Bloom == 1 || access("adap.so", F_OK) == 0;
}

}  // namespace

void warn_without_size(const DravikParser& par, int nelem) {
  const bool sized = size_given(par, true);
  // A front meshed by -gen2d is adapted as well, and -empty adapts the surface.
  const bool remeshes = par.GenVol != 1 && par.Cart3d == 0 && par.Prepo == 0 && par.BLPrepo <= 0;
  if (!remeshes) return;
  // -hmax alone sizes every element alike, and -hmin is at most -hmax: no size is below it.
  if (par.hmin > 0.0 && par.hmax > 0.0 && par.hmax < 1e30 && !sizes_may_vary(par)) {
    warn_flush();
    std::fprintf(stderr,
                 "  ## WARNING: DRAVIK: -hmin %g BOUNDS NOTHING: THE ONE SIZE GIVEN IS -hmax %g, "
                 "THE SAME EVERYWHERE; -hmin BOUNDS THE SIZES OF A METRIC THAT VARIES (-met, -sol, "
                 "-source, -hmsh, ...) \n",
                 par.hmin, par.hmax);
  }
  if (sized && par.hmsh == 2 && nelem > 0) {
    // -hmsh-surf sizes the surface from its triangles: the tetrahedra inside take the size of
    // the whole mesh unless something else sizes them.
    DravikParser others = par;
    others.hmsh = 0;
    if (size_given(others, true)) return;
    warn_flush();
    std::fprintf(stderr,
                 "  ## WARNING: DRAVIK: NO SIZE GIVEN INSIDE: -hmsh-surf SIZES THE SURFACE ONLY, "
                 "THE VOLUME TAKES THE SIZE OF THE WHOLE MESH; -hmax OR -hmsh SIZE IT \n");
    return;
  }
  if (sized) return;
  warn_flush();
  std::fprintf(stderr,
               "  ## WARNING: DRAVIK: NO SIZE GIVEN: THE METRIC IS THE SIZE OF THE WHOLE MESH, "
               "WHICH COARSENS IT; -met, -sol, -hmax, -hmsh OR -c GIVE A SIZE \n");
}

namespace {

// The metric of the volume mesh `name` and its solution file, interpolated onto the mesh and
// intersected with its metric.
void interpolate_metric_from(const char* name, DravikMesh& m) {
  dravik_checkAlloc("msh->usrmet3", m.usrmet3);
  const int ierro = interpolate_metric_file(
      name, static_cast<int>(std::strlen(name)), {.nopt = m.nopt, .iopt = m.iopt, .dopt = m.dopt},
      volume_mesh_of(&m), boundary_of(&m),
      {.nnmet = m.nnmet, .met = flat(m.usrmet1), .mettmp = flat(m.usrmet3)},
      {.base = m.base, .pmark = m.pmark, .tmark = m.tmark, .fmark = m.fmark, .mark = &m.mark},
      {.medge = m.medge,
       .inpoed = flat(m.inpoed),
       .ledge = m.ledge,
       .ledg1 = m.ledg1,
       .ledg2 = m.ledg2});
  if (ierro == 0) return;
  // The run was asked for this metric: going on without it would adapt to another one.
  warn_flush();
  std::fprintf(stderr, "  ## ERROR: CANNOT INTERPOLATE THE METRIC OF %s \n", name);
  raise_exit(DRAVIK_EXIT_IO);
}

}  // namespace

void input_metric(DravikParser* par, DravikMesh* msh, double* bb) {
  DravikMesh& m = *msh;
  dravik_checkAlloc("msh->usrmet1", m.usrmet1);
  dravik_checkAlloc("msh->usrmet2", m.usrmet2);
  if (par->MetNam != nullptr) {
    int ok = 0;
    const dravik::detail::QuietFileProgress quiet(par->Verbose < 1);
    zmfreadmetname2(par->MetNam, &m.ndimn, &m.npoin, m.lpoin, flat(m.usrmet1), &ok,
                    static_cast<int>(std::strlen(par->MetNam)));
    if (ok != 1) {
      warn_flush();
      std::fprintf(stderr, "  ## ERROR: INVALID INPUT METRIC FILE %s \n", par->MetNam);
      raise_exit(DRAVIK_EXIT_METRIC);
    }
  } else {
    dravik_setmetric1(par, msh, bb, m.npoin, m.usrmet1);
  }
  if (par->MetFromNam != nullptr) interpolate_metric_from(par->MetFromNam, m);
  // The background is a mesh with a metric: its volume sizes the volume as its surface sizes
  // the surface.
  if (par->BakNam != nullptr && par->MetFromNam == nullptr) {
    const std::string stem(file_stem(par->BakNam));
    int nver = 0, ntet = 0, ntri = 0, ok = 0;
    zmfmeshsize(stem.c_str(), &nver, &ntet, &ntri, &ok, static_cast<int>(stem.size()));
    // Without a metric the background gives the geometry only; as the run's one size, the
    // whole box would stand for the size it names.
    if (!solution_file_present(stem) && !size_given(*par, false)) {
      warn_flush();
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: NO METRIC OF THE BACKGROUND MESH %s COULD BE READ FROM "
                   "%s.sol[b] \n",
                   par->BakNam, stem.c_str());
      raise_exit(DRAVIK_EXIT_IO);
    }
    if (ok == 1 && solution_file_present(stem)) {
      if (ntet > 0) {
        interpolate_metric_from(par->BakNam, m);
      } else {
        warn_flush();
        std::fprintf(stderr,
                     "  ## WARNING: DRAVIK: THE BACKGROUND MESH %s HOLDS NO TETRAHEDRON: ITS "
                     "METRIC SIZES THE SURFACE ONLY \n",
                     par->BakNam);
      }
    }
  }
  refuse_unusable_metric(msh, 1, m.npoin);
  dravik_setmetric0(par, bb, m.npoin, m.usrmet2);
  if (par->Aniso == 0) {
    aniso2iso(&m.nnmet, &m.npoin, flat(m.usrmet1));
    aniso2iso(&m.nnmet, &m.npoin, flat(m.usrmet2));
  }
}

void input_directions(DravikParser* par, DravikMesh* msh, double* bb) {
  DravikMesh& m = *msh;
  if (par->DirNam != nullptr) {
    int ok = 0;
    dravik_checkAlloc("msh->dirbk", m.dirbk);
    zmfreaddirname2(par->DirNam, &m.ndimn, &m.npoin, m.lpoin, &m.dirbk[0][0], &ok,
                    static_cast<int>(std::strlen(par->DirNam)));
    if (ok != 1) {
      warn_flush();
      std::fprintf(stderr,
                   "  ## ERROR: INVALID INPUT DIRECTION FILE %s: IT NEEDS ONE LINE OF 6 VALUES "
                   "(A SYMMETRIC TENSOR, TYPE 3) FOR EACH OF THE %d VERTICES OF THE MESH \n",
                   par->DirNam, m.npoin);
      raise_exit(DRAVIK_EXIT_METRIC);
    }
  } else if (par->DirFun != 0) {
    dravik_checkAlloc("msh->dirbk", m.dirbk);
    dravik_setdirection1(par, msh, bb, m.npoin, m.dirbk);
  }
}

void kernel_options(DravikParser* par, DravikMesh* msh) {
  DravikMesh& m = *msh;
  dravik_checkAlloc("msh->iopt", m.iopt);
  dravik_checkAlloc("msh->dopt", m.dopt);
  int isrf = par->Surf;
  kr_setopt(&m.ndimn, &m.npoin, flat(m.coord), &m.nopt, m.iopt, m.dopt, &isrf);
  dravik_Parser2Opt(par, msh, m.nopt, m.iopt, m.dopt);
  if (par->BlTyp != 0 && m.nopt >= 40) m.iopt[DRAVIK_IOPT_BL_KIND - 1] = 3;
}

}  // namespace dravik::detail
