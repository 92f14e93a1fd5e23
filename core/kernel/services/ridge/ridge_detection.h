// Sharp edges of the boundary surface become ridges: entered in the mesh record's
// boundary-edge hash with type 1, their end vertices turned into line points (or corners) in
// the boundary-vertex records bconi (2: line edges met, 4: kind, 5: line reference).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Enters every manifold edge whose dihedral angle is at most angtol or at least 360 - angtol
   degrees (faces of tagged surfaces only when nsurf >= 1) and whose wall folds as much over the
   pair's longest edge (within a degree); nridg counts the edges entered. A face link that does
   not come back ends the run (code 8). */
void kr_addridge(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* mboun, int* nboun, const int* npoin, const int* nface, const int* nsurf,
                 const double* coord, int* lpoib, int* bconi, const int* bface, const int* fsufa,
                 const int* lfasu, const double* rface, const int* tagsrf, int* nridg,
                 const double* angtol);
/* Records vertex is1 as an end of a line edge of reference iref: a new boundary record (line
   point with one edge) when it has none, ierro 1 (nothing changed) when mboun records exist or
   is1 is no vertex; a surface point becomes a line point, a line point given a third edge or
   another reference a corner. */
void kr_edgbconi(const int* nconi, const int* npoin, const int* mboun, int* nboun, const int* is1,
                 const int* iref, int* lpoib, int* bconi, int* ierro);
/* Diagnostic: the typed edges of the hash that are also sharp go into a new local edge hash
   (handle ihsh, freed by the caller), then the lines of inpoed through them; nridg counts what
   was put in, ledge marks the edges walked. */
void kr_hshridge(int64_t* izor, int64_t* ihsh, const int* ndimn, const int* nnode, const int* nconi,
                 const int* mboun, const int* nboun, const int* npoin, const int* nface,
                 const int* nsurf, const double* coord, const int* lpoib, const int* bconi,
                 const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                 const int* tagsrf, const int* nedge, const int* inpoed, int* ledge, int* nridg,
                 const double* angtol);

#ifdef __cplusplus
}

#include <functional>

namespace dravik::detail {
// One more line edge of reference iref at the boundary record col (bconi(:, ib)).
void record_line_end(int* col, int iref);
// fn(p, q), p < q, for every manifold edge that kr_addridge takes as a ridge, in its order;
// for surfaces that keep their triangles outside a mesh record. The ridges of the edge hash of
// izor (none when null) bound the sides a pair's fold is read over.
void for_each_ridge_edge(int ndimn, int nnode, int nface, int nsurf, const double* coord,
                         const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                         const int* tagsrf, double angtol, const std::function<void(int, int)>& fn,
                         int64_t* izor = nullptr);
}  // namespace dravik::detail
#endif
