// The prism column standing on a wall face, recovered from its tetrahedra: the tetrahedra of
// one prism share a colour coltet >= 1 and the vertex levels colpoi are 1 on the wall and 2 at
// the top. Plain look-ups: nothing in the mesh changes. A column that breaks these rules ends the
// run (code 8). Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ltet(1..ntet): itet and the face-neighbours of its colour, at most three; ntet 0 when
   coltet(itet) < 1. */
void subtet(const int* nnode, const int* nelem, const int* itet, const int* intmat,
            const int* esuel, const int* coltet, int* ntet, int* ltet);
/* The column on wall face iface: ltet(1..ntet) from the wall up, prism(6) (top k+3 over base
   k; a single tetrahedron repeats its top), pyram(5) for a pyramid. ierro 1: not a wall face
   (deleted, reference >= irefnew or blref not 1); 2: no owning tetrahedron; 3: the owner does
   not hold the face. */
void subtet2(const int* nnode, const int* npoin, const int* nface, const int* nelem,
             const int* iface, const int* nsurf, const int* blref, const int* bface,
             const int* fsufa, const int* lfasu, const int* irefnew, const int* intmat,
             const int* esuel, const int* coltet, const int* colpoi, int* ntet, int* ltet,
             int* prism, int* pyram, int* ierro);
/* ltet(1..ntet) of one prism reordered from the wall up. */
void ordtet(const int* nnode, const int* npoin, const int* nelem, const int* colpoi,
            const int* intmat, const int* ntet, int* ltet);
/* The same at any level: the lower level is the smallest colour of ltet(1), every higher
   colour is above it. A colour below it, or below 1, ends the run (code 8). */
void ordtetgen(const int* nnode, const int* npoin, const int* nelem, const int* colpoi,
               const int* intmat, const int* ntet, int* ltet);

#ifdef __cplusplus
}
#endif
