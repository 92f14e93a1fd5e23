#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/background/background_record.h"
#include "core/cad/cad_model.h"
#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/foundation/sort.h"
#include "core/input/analytic_metric.h"
#include "core/input/input_checks.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/option_ranges.h"
#include "core/input/output_checks.h"
#include "core/input/periodic_input.h"
#include "core/input/point_insertion.h"
#include "core/input/preprocessing.h"
#include "core/input/solution_input.h"
#include "core/input/surface_check.h"
#include "core/io/kernel_readers.h"
#include "core/io/metric_readers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/hybrid.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/mesh/renumbering.h"
#include "trellio/file_names.h"
#include "trellio/trellio.h"
#include "utils/tuple_hash.h"

namespace {

using namespace dravik::detail;

// Type of the hybrid-domain references in the hash dravik_ReadHybrid returns.
constexpr int8_t kHybridDomain = 1;

void warn_flush() { std::fflush(stdout); }

// The open input file; closed on every way out unless closed on purpose before.
struct InputFile {
  int64_t h = 0;
  int ver = 0, dim = 0;
  std::string name;
  ~InputFile() {
    if (h != 0) ZmfCloseMesh(h);
  }
  // The file named when the name ends with .mesh or .meshb, else name.meshb, then name.mesh.
  bool open(const char* given) {
    for (std::string& n : file_candidates(given, ".meshb", ".mesh")) {
      h = ZmfOpenMesh(n.c_str(), ZmfRead, &ver, &dim);
      if (h != 0) {
        name = std::move(n);
        return true;
      }
    }
    return false;
  }
};

[[noreturn]] void not_found(const char* given) {
  warn_flush();
  std::fputs(dravik::detail::unopened_mesh_line(given).c_str(), stderr);
  dravik::raise_exit(DRAVIK_EXIT_IO);
}

[[noreturn]] void cannot_read(const char* what, const InputFile& f) {
  warn_flush();
  if (const int64_t row = dravik::detail::unreadable_line(f.h))
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: CANNOT READ %s FROM %s: ROW %lld HOLDS A VALUE THAT IS NO "
                 "NUMBER \n",
                 what, f.name.c_str(), static_cast<long long>(row));
  else
    std::fprintf(stderr, "  ## ERROR: DRAVIK: CANNOT READ %s FROM %s \n", what, f.name.c_str());
  dravik::raise_invalid_input();
}

// Dimension 2 is read with a warning; anything but 2 or 3 ends the run.
void check_dimension(int dim) {
  if (dim == 2) {
    warn_flush();
    std::fprintf(stderr, "  ## WARNING: 2D MESHES PARTIALLY SUPPORTED !\n");
  } else if (dim != 3) {
    warn_flush();
    std::fprintf(stderr, "  ## ERROR: WRONG DIMENSION NUMBER. IGNORED\n");
    dravik::raise_invalid_input();
  }
}

// Rows of another dimension than the file declares would be read shifted, every number in the
// wrong place: refused, naming the keyword and the row.
void check_row_dimension(const InputFile& f) {
  const int rows = ZmfVertexRowsDimension(f.h);
  if (rows == 0 || rows == f.dim) return;
  warn_flush();
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: %s SAYS Dimension %d, BUT ITS Vertices ROW 1 IS A ROW OF "
               "DIMENSION %d \n",
               f.name.c_str(), f.dim, rows);
  dravik::raise_exit(DRAVIK_EXIT_IO);
}

void replace_name(char*& field, const std::string& value) {
  char* copy = strdup(value.c_str());
  dravik_checkAlloc("file name", copy);
  std::free(field);
  field = copy;
}

// The output mesh name from the output name given (or none) and the input file name.
// Only a trailing extension counts: "runs.mesh/x" is a name in the folder runs.mesh.
std::string output_name(const char* out, const std::string& input) {
  const std::string o =
      out != nullptr ? std::string(out) : std::string(file_stem(input)).append(".o");
  if (names_mesh_file(o)) return o;
  return o + (input.ends_with(".mesh") ? ".mesh" : ".meshb");
}

// Vertices first..first+n-1 (1-based rows of coord) from the open file, in one block; the
// references into ref when given. Coordinates must be finite.
void read_vertices(const InputFile& f, DravikMesh* msh, int first, int n, int* ref) {
  if (n < 1) return;
  double* c0 = msh->coord[first - 1];
  double* c1 = msh->coord[first + n - 2];
  Scratch<int> dropped(ref == nullptr ? static_cast<size_t>(n) : 1, "RefVer");
  int* r = ref != nullptr ? ref : dropped.data();
  int ok = 0;
  if (f.dim == 2) {
    ok = ZmfGetBlock(f.h, ZmfVertices, int64_t{1}, int64_t{n}, 0, nullptr, nullptr, ZmfDouble,
                     &c0[0], &c1[0], ZmfDouble, &c0[1], &c1[1], ZmfInt, &r[0], &r[n - 1]);
    for (int i = 0; i < n; ++i) msh->coord[first - 1 + i][2] = 0.0;
  } else {
    ok = ZmfGetBlock(f.h, ZmfVertices, int64_t{1}, int64_t{n}, 0, nullptr, nullptr, ZmfDouble,
                     &c0[0], &c1[0], ZmfDouble, &c0[1], &c1[1], ZmfDouble, &c0[2], &c1[2], ZmfInt,
                     &r[0], &r[n - 1]);
  }
  if (ok != 1) cannot_read("VERTICES", f);
  refuse_unusable_coordinates(c0, n, f.name.c_str());
}

// The box of the vertices of the boundary faces; of the tetrahedra when the file has no face,
// of every vertex when it has neither. The faces enclose the domain and are few beside the
// tetrahedra, so the second read of them costs little.
void element_box(const InputFile& f, const DravikMesh& m, double* bb) {
  bool any = false;
  const auto grow = [&](int kwd, int nval, int nv) {
    KeywordLines rows(f.h, kwd, nval);
    for (int64_t k = 1; k <= rows.count(); ++k)
      grow_box_by_rows(rows.line(k), 1, nval, nv, m.npoin, m.coord, bb, &any);
  };
  grow(ZmfTriangles, 4, 3);
  grow(ZmfQuadrilaterals, 5, 4);
  if (!any) grow(ZmfTetrahedra, 5, 4);
  if (any) return;
  int three = 3;
  getbb(&three, &m.npoin, &m.coord[0][0], bb);
}

}  // namespace

namespace dravik::detail {

void insertion_points(DravikParser* par, DravikMesh* msh) {
  DravikMesh& m = *msh;
  InputFile f;
  if (!f.open(par->InsNam)) not_found(par->InsNam);
  if (par->Verbose >= 1) std::printf("\n  %%%% %s OPENED (FILE FOR INSERTION) \n", f.name.c_str());
  check_dimension(f.dim);
  check_row_dimension(f);
  m.iodim = f.dim;
  const int64_t n64 = ZmfStatKwd(f.h, ZmfVertices);
  if (n64 >= 1) {
    if (m.npoin + n64 > m.mpoin)
      not_enough_memory(static_cast<int>(std::min<int64_t>(m.npoin + n64, INT_MAX)), m.nelem,
                        m.nface);
    if (f.ver < 1) {
      warn_flush();
      std::fprintf(stderr, "\n  ## ERROR: DRAVIK: WRONG MESH FORMAT VERSION. IGNORED\n");
      dravik::raise_invalid_input();
    }
    const int n = static_cast<int>(n64), first = m.npoin + 1;
    read_vertices(f, msh, first, n, nullptr);
    std::printf("  %10d points added for insertions \n", n);
    for (int v = first; v < first + n; ++v) {
      double* met = m.usrmet1[v - 1];
      met[0] = met[3] = met[5] = 1.0;
      met[1] = met[2] = met[4] = 0.0;
      m.lpoib[v - 1] = 0;
      m.colpoi[v - 1] = 0;
      m.lpoin[v - 1] = v;
    }
    m.npoin += n;
    if (names_mesh_file(par->InsNam)) par->InsNam[file_stem(par->InsNam).size()] = '\0';
    // The k-th metric line belongs to the k-th added point.
    Scratch<int> ident(static_cast<size_t>(n), "lpnew");
    for (int k = 0; k < n; ++k) ident[k] = k + 1;
    int ok = 0, nn = n;
    zmfreadmetname2(par->InsNam, &m.ndimn, &nn, ident.data(), m.usrmet1[first - 1], &ok,
                    static_cast<int>(std::strlen(par->InsNam)));
    // Without a metric of their own the points take the one of the mesh where they fall.
    connect_insertion_points(f.name.c_str(), par, msh, first, n, ok == 1);
    refuse_unusable_metric(msh, first, m.npoin);
  }
}

}  // namespace dravik::detail

namespace {

void read_mesh(DravikParser* par, DravikMesh* msh, int NbrIntSrf, const int* IntSrf) {
  DravikMesh& m = *msh;
  const int prepo = par->Prepo;
  if (par->InpNam == nullptr) {
    if (par->CadNam == nullptr) return;
    warn_flush();
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: NO INPUT MESH: MESHING THE CAD MODEL %s (cad_meshmodel) IS "
                 "NOT AVAILABLE IN THIS BUILD \n",
                 par->CadNam);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }

  mytime tim;
  initTime(&tim);
  chrono(0, &tim);
  chrono(1, &tim);
  InputFile f;
  if (!f.open(par->InpNam)) not_found(par->InpNam);
  if (par->Verbose >= 1) {
    std::puts("\n  -- Reading mesh file.");
    std::printf("  %s opened\n", f.name.c_str());
  }

  // An empty output name would become the hidden ".mesh".
  if (par->OutNam != nullptr && par->OutNam[0] == '\0' &&
      !dravik::detail::output_name_accepted(par->OutNam))
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  dravik::detail::say_bare_read("-in", par->InpNam, f.name, ".meshb", ".mesh", {});
  // Names: the input file, and the output mesh name derived from it.
  replace_name(par->InpNam, f.name);
  replace_name(par->OutNam, output_name(par->OutNam, f.name));
  dravik::detail::resolve_bare_inputs(*par);

  check_dimension(f.dim);
  check_row_dimension(f);
  m.iodim = f.dim;

  const int64_t nbv = ZmfStatKwd(f.h, ZmfVertices);
  const int64_t nbe = ZmfStatKwd(f.h, ZmfTetrahedra);
  const int64_t nbf = ZmfStatKwd(f.h, ZmfTriangles) + 9 * ZmfStatKwd(f.h, ZmfTrianglesP3);
  const int64_t nbq = par->SplitHybrid == 1 ? ZmfStatKwd(f.h, ZmfQuadrilaterals) : 0;
  const int64_t nbr = ZmfStatKwd(f.h, ZmfEdges);
  if (nbv > INT_MAX || nbe > INT_MAX || nbf > INT_MAX || nbq > INT_MAX / 2 ||
      nbf + 2 * nbq > INT_MAX) {
    warn_flush();
    std::fprintf(
        stderr, "  ## ERROR: DRAVIK: THE MESH IS TOO BIG TO BE ADDRESSED WITH 32 BITS INTEGER  \n");
    std::fprintf(stderr, "  ## ERROR: DRAVIK: USE 64BITS INTEGER VERSION.   \n");
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  m.npoin = static_cast<int>(nbv);
  m.nelem = static_cast<int>(std::max<int64_t>(nbe, 0));
  m.nface = static_cast<int>(std::max<int64_t>(nbf, 0));
  if (nbv < 1) {
    warn_flush();
    std::fprintf(stderr, "  ## ERROR: NO VERTEX. IGNORED\n");
    dravik::raise_invalid_input();
  }
  if (nbf < 1) std::fprintf(stderr, "  ## WARNING: NO BOUNDARY FACES.\n");
  check_capacities(msh);

  // Vertices, bounding box, renumbering.
  dravik_checkAlloc("msh->coord", m.coord);
  dravik_checkAlloc("msh->lpoin", m.lpoin);
  dravik_checkAlloc("msh->colpoi", m.colpoi);
  double bb[6] = {0, 0, 0, 0, 0, 0};
  Scratch<int> lpold(static_cast<size_t>(m.npoin), "lpold");
  {
    Scratch<int> ref(static_cast<size_t>(m.npoin), "RefVer");
    read_vertices(f, msh, 1, m.npoin, ref.data());
    warn_without_tetrahedra(msh, nbe);
    element_box(f, m, bb);
    if (par->Verbose >= 1)
      std::printf("  Bounding box : %lg %lg %lg %lg %lg %lg \n", bb[0], bb[1], bb[2], bb[3], bb[4],
                  bb[5]);
    if (par->Bloom == 1) {
      dravik_putBoundaryVerticesFirst(f.h, bb, par, msh, m.lpoin, lpold.data());
    } else if (par->NoSort != 0) {
      for (int i = 1; i <= m.npoin; ++i) m.lpoin[i - 1] = lpold[i - 1] = i;
    } else {
      dravik_HilbertReo(bb, m.npoin, m.coord, m.lpoin, lpold.data());
    }
    set_vertex_colours(msh, ref.data(), lpold.data());
  }

  // Hybrid elements, then the tetrahedra outside hybrid domains.
  UtiHybridHashTable* hybrid = nullptr;
  if (par->SplitHybrid == 0)
    hybrid = dravik_ReadHybrid(f.h, par, msh, NbrIntSrf, const_cast<int*>(IntSrf));
  struct HybridOwner {
    UtiHybridHashTable*& p;
    ~HybridOwner() { p = uti_FreeHybridHashTable(p); }
  } hybrid_owner{hybrid};
  const int nfile = static_cast<int>(std::max<int64_t>(nbe, 0));
  {
    TetrahedronInput tets(par, msh, nfile);
    KeywordLines lines(f.h, ZmfTetrahedra, 5);
    for (int64_t k = 1; k <= std::min<int64_t>(lines.count(), nfile); ++k) {
      const int* v = lines.line(k);
      if (hybrid != nullptr && uti_HybridHashTabFind(hybrid, kHybridDomain, 1, &v[4]) != nullptr)
        continue;
      tets.take(static_cast<int>(k), v, v[4]);
    }
    tets.finish();
  }
  if (par->IgnoreVol == 1) m.nelem = 0;
  if (par->SplitHybrid == 1) {
    dravik_readpyr(f.h, par, msh);
    dravik_readpri(f.h, par, msh);
    dravik_readhex(f.h, par, msh);
    cover_appended_elements(msh, nfile);
  }
  kro_hashrefdomn(par, msh);
  orient_tetrahedra(par, msh);
  // Prisms, pyramids or hexahedra alone are kept as they are, and no pass works on them: with no
  // tetrahedron and no triangle the run would end on an empty metric, naming no cause. Points
  // and lines alone are a front that only -gen2d meshes.
  const int64_t others =
      ZmfStatKwd(f.h, ZmfPrisms) + ZmfStatKwd(f.h, ZmfPyramids) + ZmfStatKwd(f.h, ZmfHexahedra);
  if (f.dim == 3 && m.nelem == 0 && nbf == 0 && (others > 0 || (nbq == 0 && par->GenVol != 2))) {
    warn_flush();
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: %s HOLDS NO TETRAHEDRON AND NO TRIANGLE: NOTHING TO ADAPT \n",
                 f.name.c_str());
    dravik::raise_invalid_input();
  }
  if (f.dim == 3 && m.nelem == 0 && hybrid == nullptr && nbq == 0 &&
      ZmfStatKwd(f.h, ZmfTrianglesP3) < 1) {
    KeywordLines lines(f.h, ZmfTriangles, 4), edge_lines(f.h, ZmfEdges, 3);
    refuse_unusable_surface(
        msh, static_cast<int>(lines.count()), [&](int t) { return lines.line(t); },
        static_cast<int>(edge_lines.count()), [&](int e) { return edge_lines.line(e); });
  } else if (f.dim == 2 && m.nelem == 0 && hybrid == nullptr && nbq == 0) {
    KeywordLines lines(f.h, ZmfTriangles, 4);
    refuse_folded_surface(msh, static_cast<int>(lines.count()),
                          [&](int t) { return lines.line(t); });
  }

  // Boundary triangles: read, or made from the tetrahedra.
  dravik_checkAlloc("msh->bface", m.bface);
  dravik_checkAlloc("msh->lfasu", m.lfasu);
  {
    const int nhash = static_cast<int>(std::max<int64_t>(nbf + 2 * nbq, 1));
    DravikHashTable* dup = dravik_NewHashTable(nhash, nhash);
    dravik_checkAlloc("DupFac", dup);
    struct DupOwner {
      DravikHashTable* p;
      ~DupOwner() { dravik_FreeHashTable(p); }
    } dup_owner{dup};
    read_triangles(f.h, par, msh, dup, hybrid == nullptr && nbq == 0 && plane_mesh(msh));
    dravik_readp3tri(f.h, par, msh, dup);
    if (par->SplitHybrid == 1) dravik_readqua(f.h, par, msh, dup);
  }
  if (nbf == 0 && nbq == 0) faces_from_tetrahedra(msh);
  if (par->CheckSrf != 0) dravik_CheckSurf0(par, msh);
  if (par->Bloom == 1)
    dravik_bloomfaceordering(par, m.nface, m.bface);
  else if (par->NoSort == 0 && m.nface > 1)
    std::qsort(m.bface, static_cast<size_t>(m.nface), sizeof(kro_int4), cmp_idx);
  if (par->SplitHybrid != 1) dravik_HybridTopo(par, msh);

  // Boundary vertices, the edge hash and the line edges of the file.
  const int nsurf = boundary_rows_from_faces(msh);
  init_edge_hash(msh, nbr);
  int64_t nedges = 0;
  LineEdgeInput edges(msh);
  if (par->NoEdg == 1) {
    if (nbr >= 1)
      std::fprintf(stderr, "  ## WARNING: IGNORING %lld EDGES \n", static_cast<long long>(nbr));
  } else if (nbr >= 1) {
    KeywordLines lines(f.h, ZmfEdges, 3);
    for (int64_t k = 1; k <= lines.count(); ++k) {
      const int* e = lines.line(k);
      edges.take(e[0], e[1], e[2], k);
    }
    nedges = lines.count();
  }
  set_counts_and_tags(par, msh, nsurf, edges.largest_reference(), NbrIntSrf, IntSrf, true);
  if (par->Verbose >= 1) {
    auto line = [](const char* fmt, int64_t n) {
      if (n >= 1) std::printf(fmt, static_cast<int>(n));
    };
    line("  Points          : %10d\n", m.npoin);
    line("  Boundary points : %10d\n", m.nboun);
    line("  Tetrahedra      : %10d\n", m.nelem);
    line("  Triangles       : %10d\n", m.nface);
    line("  Edges           : %10d\n", nedges);
    line("  Surface ids     : %10d\n", m.nsurf);
    line("  Line    ids     : %10d\n", m.nline);
  }

  neighbours_and_owners(par, msh, InputKind::kFile);
  surface_geometry(par, msh, InputKind::kFile);

  BoundaryMarks marks(par, msh);
  {
    KeywordLines lines(f.h, ZmfRequiredVertices, 1);
    for (int64_t k = 1; k <= lines.count(); ++k) marks.required(lines.line(k)[0], k);
  }
  {
    KeywordLines lines(f.h, ZmfCorners, 1);
    if (par->NoEdg == 1) {
      if (lines.count() >= 1)
        std::fprintf(stderr, "  ## WARNING: IGNORING %lld CORNERS  \n",
                     static_cast<long long>(lines.count()));
    } else {
      for (int64_t k = 1; k <= lines.count(); ++k) marks.corner(lines.line(k)[0], k);
      marks.finish_corners();
    }
  }
  marks.print_required();
  // Not read by the run, but a row naming no edge of the file says it is no mesh.
  for (const int kwd : {ZmfRidges, ZmfRequiredEdges}) {
    KeywordLines lines(f.h, kwd, 1);
    for (int64_t k = 1; k <= lines.count(); ++k)
      if (const int e = lines.line(k)[0]; e < 1 || e > nbr)
        refuse_listed_entry(ZmfKwdFmt[kwd][0], k, "EDGE", e, nbr);
  }
  kro_updateperiodiccdt(par, msh);
  keep_periodic_surfaces(*par, *msh);

  // The CAD bytes the file carries, then the file is closed.
  std::free(m.cadstream);
  m.cadstream = nullptr;
  m.cadnbytes = 0;
  const int64_t flow_lines = ZmfStatKwd(f.h, ZmfByteFlow);
  int nbytes = 0;
  char* bytes = ZmfReadByteFlow(f.h, &nbytes);
  const int64_t room = (flow_lines - 1) * (f.ver >= 4 ? 8 : 4);
  if (flow_lines >= 1 && (bytes == nullptr || nbytes < 0 || nbytes > room)) {
    // A count the keyword's lines cannot hold would send the CAD side past the buffer.
    std::free(bytes);
    bytes = nullptr;
    nbytes = 0;
    warn_flush();
    std::fprintf(stderr, "  ## WARNING: INVALID BYTE FLOW IN %s: NO CAD BYTES KEPT \n",
                 f.name.c_str());
  }
  m.cadstream = bytes;
  m.cadnbytes = bytes != nullptr ? nbytes : 0;
  if (par->Verbose >= 1)
    std::printf("  ****** number of bytes read in mesh file %d %p \n", m.cadnbytes,
                static_cast<void*>(m.cadstream));
  const int64_t h = f.h;
  f.h = 0;
  if (ZmfCloseMesh(h) == 0) {
    warn_flush();
    std::fprintf(stderr, "  ## ERROR: CANNOT CLOSE MESH FILE %s ! \n", f.name.c_str());
  }

  input_metric(par, msh, bb);
  warn_without_size(*par, msh->nelem);
  dravik_ReadSol(par, msh);
  kernel_options(par, msh);
  print_input_time(par, &tim);

  dravik_readsource(par->SrcNam, msh);
  if (prepo == 1) dravik_Prepo(par, par->InpNam, msh);
  dravik_iniBakVol(par, msh, nullptr);

  input_directions(par, msh, bb);

  if (par->Verbose >= 1) std::puts("\n  -- Method for geometrical projection");
  dravik::detail::open_named_cad(par, msh);

  if (par->InsNam != nullptr) insertion_points(par, msh);
  std::fflush(stdout);
}

}  // namespace

extern "C" void dravik_ReadMesh(DravikParser* par, DravikMesh* msh, int NbrIntSrf, int* IntSrf) {
  if (par == nullptr || msh == nullptr) return;
  dravik::run_entry([&] { read_mesh(par, msh, NbrIntSrf, IntSrf); });
}
