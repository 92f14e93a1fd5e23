// The surface metric of a run: a curvature metric on the surfaces flagged for geometric
// approximation, a metric rebuilt from the existing triangles on the surfaces flagged for
// recovery, a gradation along the boundary edges and, on request, a propagation into the
// volume. Kernel routines, every argument by address; arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes metsurf(6, npoin): the curvature metric at the vertices of surfaces tagged 2 or 3 by
   the option record ipar (within dopt(80), 0.003 when not positive; the border lines of those
   surfaces by their own curvature), the area-weighted log-Euclidean mean of the unit-triangle
   metrics at those of surfaces tagged 1 or 3 (it replaces the curvature metric), both divided by
   dopt(85)^2 and graded along the boundary edges; with iopt(78) >= 1 the volume points then
   take the propagated metric; every other point keeps 1/dopt(20)^2 I (1/bbox^2 I when
   dopt(20) <= 0). iopt(11) = 0 turns the field isotropic. ntagsrf: the surfaces that took part
   (the tagged surfaces count only when a curvature bounds a size on one of them; iopt(78) then
   becomes 1 unless the metric comes from solution fields (iopt(10) > 0), and the propagation
   runs).
   Work, overwritten: vedge, vedg1, ledge, ledg1, ledg2, ledg3 (npoin each), inpoed(2, medge),
   metfabo(6, nface). dopt(85) becomes 1 after a recovery that applied another factor; base is
   rebuilt, mark advances. The character argument's length comes last, by value. */
void kr_surfm(const char* inpnam, int64_t* izor, int64_t* ipar, const int* nopt, int* iopt,
              double* dopt, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* nnmet, const int* mpoin, const int* melem, const int* mface,
              const int* mboun, const int* npoin, const int* nelem, const int* nface,
              const int* nboun, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* lfasu, const int* fsufa, const double* rface,
              const int* bconi, const double* bconr, const int* npoli, const int* nstol,
              const int* nline, const int* nstos, const int* nsurf, const int* llin1,
              const int* llin2, const int* lsur1, const int* lsur2, const int* bsurf,
              const int* lpoib, int* base, const int* lpoin, int* pmark, int* tmark, int* fmark,
              int* mark, const int* mfabo, const int* nfabo, const int* bfabo, double* metsurf,
              double* metfabo, const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
              int* ledg3, double* vedge, double* vedg1, int* ntagsrf, int inpnam_len);

/* metsrf(6, npoin): the area-weighted log-Euclidean mean of the triangle metrics (normal size
   the smaller tangential one) over the triangles of surfaces of body 1 in "body.surf"
   (bsurf(3, ref) = 1); 1/dopt(81)^2 I elsewhere (bbox/10 as size when dopt(81) <= 0). metfa
   (6, nface) and vedge (npoin) are work. */
void kr_psurf(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
              const int* nconi, const int* nconr, const int* nnmet, const int* npoin,
              const int* nface, const int* nboun, int* nsurf, const double* coord, const int* bface,
              const int* lfasu, const int* fsufa, const int* bconi, const double* bconr, int* bsurf,
              const int* lpoib, int* base, double* metfa, double* metsrf, const int* medge,
              double* vedge);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The chordal tolerance the walls and borders of every run are kept within when -geotol does
// not give one (dopt(80) not positive): chords of 0.155 times the radius. 0.01 let the flat sides
// of an ellipse five times as long as thick lose 4 % of its area over solve-adapt cycles, and
// 0.005 a bump 0.1 high and 0.3 wide on a channel's floor (radius 0.5) 5 % of its volume.
inline constexpr double kDefaultSurfaceTolerance = 0.003;

// The two roads of the surface metric. The curved one (a boundary that carries second-order
// nodes) reports whatever the verbosity, ends with code 11 on invalid face metrics instead of
// counting them as the identity, and neither grades the result nor propagates it: the
// straight-edge gradation would undo what the curved remeshing measures along its edges.
enum class SurfaceMetricRoad { kGraded, kCurved };

// kr_surfm over records: the surface metric into surf.met(6, npoin) (surf.nnmet its size),
// metfabo(6, nface) and the edge lists work; ipar the option record that tags the surfaces.
void surface_metric(const Options& opt, int64_t* ipar, const ReadOnly<VolumeMesh>& mesh,
                    const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                    const Stamps& stamps, const Metric& surf, double* metfabo,
                    const EdgeWork& edges, int* ntagsrf,
                    SurfaceMetricRoad road = SurfaceMetricRoad::kGraded);

// The chordal tolerance of the curvature metric (the sagitta of a chord relative to the radius)
// from the global tolerance err (dopt(80)) and the angular one in degrees (dopt(83), used when
// positive): min(1, err) (1 when err is not positive), tightened to
// (1 - |cos(3.14 angle / 180)|) / 4.
double surface_tolerance(double err, double angle);

}  // namespace dravik::detail
#endif
