// The background mesh around a built layer (points 1..npoi0, tetrahedra 1..nele0, faces
// 1..nfac0 before the build): its boundary links made consistent again, and a listing of the
// side diagonals of the wall tetrahedra. Kernel routines: every argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Wall faces are owned again by the background tetrahedron beside them (the layer's bottom
   tetrahedron moves to fsufa(4)) and linked again to the neighbouring background faces; a
   background tetrahedron seeing a layer face (reference >= irefnew), a link that would erase a
   background one, faces that should share an edge and do not, or a tetrahedron outside the layer
   failing chkvoi2 ends the run (code 8). */
void kr_restorvoi(const int* ndimn, const int* nnode, const int* npoin, const int* npoin0,
                  const int* nelem, const int* nele0, const int* nface, const int* nfac0,
                  const double* coord, const int* intmat, const int* esuel, const int* coltet,
                  int* bface, int* fsufa, const int* lfasu, const int* irefnew, const int* nsurf,
                  const int* blref);
/* Lists each edge of the owner of a wall face that is neither a wall edge nor a column edge
   (" edges ... is diagonal "), with the shell of tetrahedra around it. */
void kr_testbldecomp(const int* ndimn, const int* nnode, const int* npoin, const int* npoi0,
                     const int* nelem, const int* nele0, const int* nface, const int* nfac0,
                     const double* coord, const int* intmat, const int* esuel, const int* coltet,
                     const int* bface, const int* fsufa, const int* lfasu, const int* irefnew,
                     int* mark, int* fmark, int* tmark, const int* colpoi, const int* blprv,
                     const int* nsurf, const int* blref);

#ifdef __cplusplus
}
#endif
