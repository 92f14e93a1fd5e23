// The steps that mesh input from a file and from arrays share, in the order they run. Each
// works on the record and the option record, prints what the input prints and ends the run
// through the fatal exits; the two inputs differ in a few messages, named by InputKind.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>

#include "core/foundation/timer.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::detail {

enum class InputKind { kFile, kArrays };

// The first entry of a record table of rows (kro_int4*, kro_double6*, ...), null for none: what the
// kernel routines take.
template <class Row>
auto flat(Row* rows) -> decltype(&rows[0][0]) {
  return rows != nullptr ? &rows[0][0] : nullptr;
}

// Stops the input timer and prints its line (verbosity 1 and above).
void print_input_time(const DravikParser* par, mytime* tim);

// Counts against capacities: "NOT ENOUGH MEMORY TO READ MESH" and code 5 when npoin, nelem or
// nface (as set in the record) pass theirs.
void check_capacities(const DravikMesh* msh);
[[noreturn]] void not_enough_memory(int npoin, int nelem, int nface);
// "NO TETRAHEDRON" on standard error when ntet < 1 and the record's vertices (read) do not lie
// in one plane: a plane mesh has no tetrahedron by nature.
void warn_without_tetrahedra(const DravikMesh* msh, int64_t ntet);
// Whether the record, its vertices and tetrahedra read, is a plane mesh: no tetrahedron, and
// read in two dimensions or with every vertex in one plane.
bool plane_mesh(const DravikMesh* msh);

// The boundary-row table is full: code 5.
[[noreturn]] void boundary_rows_full(const DravikMesh* msh);

// A new boundary row {v, nedge, 0, kind, ref, 0} with zero reals; code 5 when the table is full.
int add_boundary_row(DravikMesh* msh, int v, int nedge, int kind, int ref);

// The edges of the tetrahedra and boundary triangles into inpoed (two vertices a row); a list
// longer than medge ends the run with code 2.
int mesh_edges(DravikMesh* msh);

// The record's mesh and boundary as the kernel's records.
VolumeMesh volume_mesh_of(DravikMesh* msh);
Boundary boundary_of(DravikMesh* msh);

// The quality report of the record in the metric met(6, npoin) under the shape criterion: the
// measures to velem, vele1 (the qualities), helem, aface, qface and rface.
QualityExtremes mesh_quality(DravikMesh* msh, const double* met);

// The input vertex references, kept until the renumbering has given colpoi its values.
void set_vertex_colours(DravikMesh* msh, const int* ref, const int* lpold);

// The box of the vertices that the element rows name (n rows of at least nv numbers each,
// stride ints apart; numbers outside 1..npoin are left to the element checks), grown into bb;
// *any says whether bb holds a vertex yet. The input orders its vertices and sizes its default
// metric in the box of the mesh's elements, so a vertex that no element uses, wherever it lies,
// leaves the mesh as it is without it.
void grow_box_by_rows(const int* rows, int64_t n, int stride, int nv, int npoin,
                      const kro_double3* coord, double* bb, bool* any);

// Tetrahedra of the input as they are read (nfile of them): a vertex outside 1..npoin
// discards the tetrahedron with its error line (15 at most), and tetrahedra that number their
// vertices from 0 to npoin - 1 end the run (code 8); the others are stored canonical
// with their input numbers mapped through lpoin, coltet the reference when TetRef is 1. The
// element maps are allocated here: leold(e) the input line of tetrahedron e, lenew(line) the
// tetrahedron of an input line (0 for a discarded or skipped line).
class TetrahedronInput {
 public:
  TetrahedronInput(DravikParser* par, DravikMesh* msh, int nfile);
  void take(int line, const int* v, int ref);
  // After the last line: the discarded count, then the element order (sorted by first vertex
  // unless NoSort) with lenew filled.
  void finish();

 private:
  DravikParser* par_;
  DravikMesh* msh_;
  int nfile_;
  long long discarded_ = 0;
  int lowest_ = INT_MAX, highest_ = INT_MIN;  // vertex numbers met
  // The first discarded lines (line, vertices), said once the numbering is known.
  std::array<std::array<int, 5>, 15> listed_{};
};

// Tetrahedra appended after the input ones (split hybrid elements) have no input line: leold
// grows to cover them with 0.
void cover_appended_elements(DravikMesh* msh, int nfile);

// Orientation check (OriVol turns the negative tetrahedra); flat ones, and negative ones left
// unturned, end the run with code 8.
void orient_tetrahedra(DravikParser* par, DravikMesh* msh);

// Boundary triangles made from the tetrahedra (reference 1): faces without neighbour and
// faces between colours, the latter once.
void faces_from_tetrahedra(DravikMesh* msh);

// The tetrahedra around every vertex into the record: offsets esup2 (npoin + 1), entries
// esup1 (mesup of them), both reallocated to fit.
void vertex_element_lists(DravikMesh* msh);

// Boundary rows of the triangles' vertices; lfasu takes the reference from bface(4), which
// is cleared. Returns the largest reference.
int boundary_rows_from_faces(DravikMesh* msh);

// The record's edge hash for the faces and nedge input edges.
void init_edge_hash(DravikMesh* msh, int64_t nedge);

// Input line edges (input vertex numbers): into the edge hash with type 1 and their
// reference, their ends becoming line vertices or corners.
// An end that is no vertex of the mesh ends the run with code 8, naming the row (from 1).
class LineEdgeInput {
 public:
  explicit LineEdgeInput(DravikMesh* msh) : msh_(msh) {}
  void take(int a, int b, int ref, int64_t row);
  int largest_reference() const { return nline_; }

 private:
  void mark_end(int v, int ref);
  DravikMesh* msh_;
  int nline_ = 0;
};

// nsurf, nline, the adapted/frozen tags, the frozen interface surfaces; the last surface too
// when the mesh has a hybrid interface and hybrid_tag is set.
void set_counts_and_tags(DravikParser* par, DravikMesh* msh, int nsurf, int nline, int NbrIntSrf,
                         const int* IntSrf, bool hybrid_tag);

// Counts of the search for the owning tetrahedron of every boundary triangle.
struct FaceOwners {
  int nmiss = 0, nreor = 0, nintf = 0, ndisc = 0;
};
// Tetrahedron neighbours (invois), then the owner of every boundary triangle (tetofa);
// `between` runs once the neighbours are known. Needs tetrahedra.
FaceOwners link_faces(DravikMesh* msh, const std::function<void()>& between = {});
// The internal, detached (dropped here) and turned triangles the search found, reported.
void report_faces(DravikParser* par, DravikMesh* msh, const FaceOwners& o, InputKind kind);

// Tetrahedron neighbours and the owner of every boundary triangle (code 8 when triangles are
// missing); triangles not attached to a tetrahedron are dropped.
void neighbours_and_owners(DravikParser* par, DravikMesh* msh, InputKind kind);

// The edges of the record's edge hash as rows (V1, V2, N1, N2), linked into lines
// (dravik_TopoLine); released with the object.
struct RidgeLines {
  explicit RidgeLines(DravikMesh* msh);
  ~RidgeLines();
  RidgeLines(const RidgeLines&) = delete;
  RidgeLines& operator=(const RidgeLines&) = delete;
  int count = 0;
  kro_int4* rows;
};

// Corners and line ends of those lines marked in bconi (kr_addcorner); the count of sharp turns.
int add_line_corners(DravikMesh* msh, RidgeLines& lines);

// Surface topology, normals, ridges, typed edges, line topology, corners, the remaining
// surface edges, the classification of the boundary vertices and the topology check (code 8).
void surface_geometry(DravikParser* par, DravikMesh* msh, InputKind kind);

// Required vertices and corners given by input vertex number.
// Vertex v of the input, named by row `row` (from 1) of its list: one that is no vertex of the
// mesh ends the run with code 8, naming the list and the row.
class BoundaryMarks {
 public:
  BoundaryMarks(DravikParser* par, DravikMesh* msh) : par_(par), msh_(msh) {}
  void required(int v, int64_t row);
  void corner(int v, int64_t row);
  // After the corners: the count of unconnected corners.
  void finish_corners();
  // "Points required" (verbosity 1 and above, with at least one).
  void print_required() const;

 private:
  DravikParser* par_;
  DravikMesh* msh_;
  int nrequired_ = 0, nloose_ = 0;
};

// Row `row` (from 1) of the list `list` names `entry` `id`, which is not in [1, count]: the input
// is no mesh. Ends the run with code 8.
[[noreturn]] void refuse_listed_entry(const char* list, int64_t row, const char* entry, int64_t id,
                                      int64_t count);

// A run of the file road with no size at all adapts to the mesh's largest extent: say so; so
// does the volume (nelem tetrahedra) of a run sized by its surface alone, and -hmin beside a
// -hmax that is the only size given, which it cannot bound.
void warn_without_size(const DravikParser& par, int nelem = 0);

// The input metric: the metric file, else the analytic one; "-met-from"; the default metric;
// both isotropic without Aniso. bb is the bounding box.
void input_metric(DravikParser* par, DravikMesh* msh, double* bb);

// The kernel option block: defaults, then the run options.
void kernel_options(DravikParser* par, DravikMesh* msh);

// The direction field of -dir (the file, on the vertices in input order), else the analytic one
// of -dirfun, into dirbk (allocated by then). bb is the bounding box.
void input_directions(DravikParser* par, DravikMesh* msh, double* bb);

// The points of -insert (a mesh file of vertices, with an optional metric file of the same
// name) appended to the record and joined to its tetrahedra, after everything else is read.
void insertion_points(DravikParser* par, DravikMesh* msh);

}  // namespace dravik::detail
