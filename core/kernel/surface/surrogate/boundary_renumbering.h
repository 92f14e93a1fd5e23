// Renumbering of a mesh's points with its boundary points first, as the line-and-surface CAD
// description expects them: boundary points 1..nboun in boundary order, the others in the
// order a vertex-slot sweep over the elements meets them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* coord(ndimn, npoin), intmat(nnode, nelem) (rows 1-4 rewritten), bface(nnofa, nface) (rows
   1-3 rewritten), bconi(nconi, nboun) (row 1: the boundary point, becomes 1..nboun);
   lpoin(npoin) receives each old point's new number, vpoin(npoin) is work. mboun is not read.
   ierro = 1 when the numbering misses a point: then only lpoin is changed. */
void renubou(const int* ndimn, const int* nnode, const int* nnofa, const int* nconi,
             const int* mboun, const int* nboun, const int* npoin, const int* nelem,
             const int* nface, int* intmat, int* bface, int* bconi, int* lpoin, double* coord,
             double* vpoin, int* ierro);

#ifdef __cplusplus
}
#endif
