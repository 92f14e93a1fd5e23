// The critical points of a scalar field given at the vertices of a triangulated surface:
// maxima, minima and saddles. Kernel routines, every argument by address, arrays 1-based and
// column-major; bface and fsufa have the leading dimension nnode.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Lists in lpxmx/ltxmx (npxmx entries, reset at entry) the vertices whose field lies in
   [isomn, isomx] and that are a maximum (kind 0: every neighbour strictly lower), a minimum
   (kind 2: every neighbour strictly higher, not on the border) or a saddle (kind 1: four level
   crossings around the vertex), printing one line per point, the counts and a warning when
   max - saddles + min + 1 is not 2. base is overwritten (the last live triangle of each vertex),
   pmark and fmark take stamps above mark, which rises by 2 per examined vertex. A list that
   would pass mpxmx ends the run with code 2. nopt, iopt, dopt, ndimn, coord, lfasu: not read. */
void kro_xtremapoints(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                      const int* nnode, const int* npoin, const int* nface, const double* coord,
                      const int* bface, const int* fsufa, const int* lfasu, int* mark, int* base,
                      int* pmark, int* fmark, const double* field, const double* isomn,
                      const double* isomx, const int* mpxmx, int* npxmx, int* lpxmx, int* ltxmx);

/* Sets bmark to 1 at both ends of every triangle side without neighbour (fsufa = 0); bmark is
   not cleared first. Only nnode, nface, bface, fsufa and bmark are used. */
void get_bordernodes(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                     const int* nnode, const int* npoin, const int* nface, const int* bface,
                     const int* fsufa, const int* lfasu, int* mark, int* base, int* bmark,
                     int* fmark);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The value range examined and the list the points go to (capacity mpxmx).
struct CriticalPointList {
  double isomn = 0, isomx = 0;
  int mpxmx = 0;
  int *npxmx = nullptr, *lpxmx = nullptr, *ltxmx = nullptr;
};

// base(v) = the last live triangle of bnd holding v, 0 for a vertex in none.
void fill_surface_base(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, int* base);

// The critical points of field over the triangles of bnd (as kro_xtremapoints); mesh gives
// nnode (leading dimension of bface and fsufa), npoin and nface; st its base, pmark, fmark and
// mark.
void find_critical_points(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                          const Stamps& st, const double* field, const CriticalPointList& out);

}  // namespace dravik::detail
#endif
