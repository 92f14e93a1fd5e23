// Level sets of a vertex field on a triangulated surface as line meshes: the points where the
// field takes a value, interpolated on the triangle sides or taken at vertices on the level,
// appended to the vertex arrays as boundary points of kind 2, and the edges between them in
// inpoed(4, medge) with references in ledge. Kernel routines, every argument by address,
// arrays 1-based and column-major; bface and fsufa have the leading dimension nnode, coord
// ndimn (3). The first 41 arguments are the kernel's mesh list; the routines read coord,
// bface, fsufa, lfasu and lpoib, and append to coord, lpoib, lpoin, bconi, bconr, field, base
// and pmark. A vertex, boundary entry, edge or stack slot beyond its capacity (mpoin, mboun,
// medge; the stack of kro_getisomsh holds medge triangles) ends the run with code 2.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Appends the edges of the iso-line through vertex ipsta at the level field(ipsta), walking
   from its triangles across the sides the line cuts. A new point within squared distance epsd
   of a stored one takes that one. The point filter (npoci, npocr, mocta, nocta, locta, rocta)
   holds every vertex; new points are stored in it. New edges get the reference 0. */
void kro_getisomsh(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                   int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem,
                   int* npoin, int* nboun, int* nface, int* nelem, double* coord, double* met,
                   int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface, int* fsufa,
                   int* lfasu, int* intmat, int* esuel, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, int* mark, int* base, int* pmark, int* fmark,
                   int* tmark, int* colpoi, int* coltet, int* nsurf, int* fxsurf, double* field,
                   int* ipsta, double* epsd, int* medge, int* nedge, int* inpoed, int* ledge,
                   int* npoci, int* npocr, int* mocta, int* nocta, int* locta, double* rocta,
                   int* stack);

/* Appends the edges of the whole level set isova, triangle by triangle; a new point closer
   than squared distance dxmin to a stored one takes that one. */
void kro_getisomshfull(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                       int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem,
                       int* npoin, int* nboun, int* nface, int* nelem, double* coord, double* met,
                       int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface, int* fsufa,
                       int* lfasu, int* intmat, int* esuel, double* velem, double* qelem,
                       double* helem, double* aface, double* qface, int* mark, int* base,
                       int* pmark, int* fmark, int* tmark, int* colpoi, int* coltet, int* nsurf,
                       int* fxsurf, double* field, double* isova, double* dxmin, int* medge,
                       int* nedge, int* inpoed, int* ledge, int* npoci, int* npocr, int* mocta,
                       int* nocta, int* locta, double* rocta);

/* A new edge list of the iso-lines through the listed critical points that are neither
   maxima (0), minima (2) nor kind -10, the edges of point i with reference i, written to
   "iso.meshb"; npedg the vertex count before. ledg1 (medge) is the walk's stack. A file that
   cannot be written ends the run with code 14. grad is not read. */
void kro_reebisomsh(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                    int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem,
                    int* npoin, int* nboun, int* nface, int* nelem, double* coord, double* met,
                    int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface, int* fsufa,
                    int* lfasu, int* intmat, int* esuel, double* velem, double* qelem,
                    double* helem, double* aface, double* qface, int* mark, int* base, int* pmark,
                    int* fmark, int* tmark, int* colpoi, int* coltet, int* nsurf, int* fxsurf,
                    double* field, double* grad, int* npedg, int* medge, int* nedge, int* inpoed,
                    int* ledge, int* ledg1, int* npxmx, int* lpxmx, int* ltxmx);

/* A new edge list of the level sets of the npiso values rpiso, the edges of value i with
   reference i, written to "iso.meshb"; dxmin the merge threshold. grad and ledg1: not read. */
void kro_listisomsh(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                    int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem,
                    int* npoin, int* nboun, int* nface, int* nelem, double* coord, double* met,
                    int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface, int* fsufa,
                    int* lfasu, int* intmat, int* esuel, double* velem, double* qelem,
                    double* helem, double* aface, double* qface, int* mark, int* base, int* pmark,
                    int* fmark, int* tmark, int* colpoi, int* coltet, int* nsurf, int* fxsurf,
                    double* field, double* grad, int* npedg, int* medge, int* nedge, int* inpoed,
                    int* ledge, int* ledg1, int* npiso, double* rpiso, double* dxmin);

#ifdef __cplusplus
}

#include <vector>

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/generation/field_features/critical_points.h"

namespace dravik::detail {

// The point filter the new points are merged through and stored in.
struct IsoFilter {
  int npoci = 0, npocr = 0, mocta = 0;
  int* nocta = nullptr;
  int* locta = nullptr;
  double* rocta = nullptr;
};

// The line mesh the level sets go to.
struct IsoEdges {
  int medge = 0;
  int *nedge = nullptr, *inpoed = nullptr, *ledge = nullptr;
};

// The surface and its field, with the arrays the new points are appended to.
struct FieldSurface {
  VolumeMesh mesh;  // ndimn, nnode, nconi, nconr, capacities, counts, coord
  Boundary bnd;     // bface, fsufa, lfasu, bconi, bconr, lpoib
  Stamps st;        // base, lpoin, pmark, fmark, mark
  double* field = nullptr;
};

// The record of a kernel routine's arguments.
FieldSurface field_surface(int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* mboun,
                           int* mface, int* npoin, int* nboun, int* nface, double* coord,
                           int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface,
                           int* fsufa, int* lfasu, int* mark, int* base, int* pmark, int* fmark,
                           double* field);

// Ends the run with code 2 after "  ## ERROR: <routine>: INCREASE <what> <room>".
[[noreturn]] void feature_overflow(const char* routine, const char* what, int room);

// A point filter holding every vertex of s, in storage of its own.
class VertexFilter {
 public:
  VertexFilter(const FieldSurface& s, const char* routine);
  VertexFilter(const VertexFilter&) = delete;
  VertexFilter& operator=(const VertexFilter&) = delete;
  const IsoFilter& filter() const { return f_; }
  const double* box() const { return bb_; }
  // The largest side of the bounding box.
  double extent() const;

 private:
  std::vector<int> locta_;
  std::vector<double> rocta_;
  int nocta_ = 0;
  IsoFilter f_;
  double bb_[6] = {0, 0, 0, 0, 0, 0};
};

// Where a new level point comes from: the triangle that gives its surface reference (and the
// boundary entry of its first vertex, entry 6), and the vertex recorded in lpoin.
struct LevelPointOrigin {
  int face = 0, from = 0;
};
// Appends x at the given level as a boundary point of kind 2, stored in the filter too.
int append_level_point(const FieldSurface& s, const IsoFilter& f, LevelPointOrigin o,
                       const double* x, double level, const char* routine);

// The iso-line through vertex ipsta (as kro_getisomsh); stack holds edges.medge triangles.
void trace_iso_line(const FieldSurface& s, const IsoFilter& filter, const IsoEdges& edges,
                    int ipsta, double epsd, int* stack);
// The level set isova (as kro_getisomshfull).
void collect_level_set(const FieldSurface& s, const IsoFilter& filter, const IsoEdges& edges,
                       double isova, double dxmin);

// A new edge list of the iso-lines through the listed points (as kro_reebisomsh); ledg1 holds
// edges.medge triangles, the walk's stack.
void reeb_iso_lines(const FieldSurface& s, const IsoEdges& edges, int* npedg,
                    const CriticalPointList& points, int* ledg1);
// A new edge list of the level sets of the npiso values rpiso (as kro_listisomsh).
void listed_level_sets(const FieldSurface& s, const IsoEdges& edges, int* npedg, int npiso,
                       const double* rpiso, double dxmin);

}  // namespace dravik::detail
#endif
