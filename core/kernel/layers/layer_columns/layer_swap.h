// The 4-4 swap of a boundary layer built as columns of prisms, each split into three
// tetrahedra: the diagonal of a quadrilateral side shared by two columns (or of a column's
// side on the boundary) is exchanged for the other one, and the prisms on either side are
// re-split around it. The tetrahedra keep their numbers; on the boundary the two triangles of
// the side are flipped with them. Kernel routines: every argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Exchanges the diagonal (ipoi1, ipoi2) of ielem, joining two layers (colpoi) of two
   neighbouring columns, for the quadrilateral's other diagonal. ipoi1 and ipoi2 come back
   ordered lower layer first. ierro: 0 swapped (ntet = 4 inside, 2 on the boundary, ltet the
   rewritten tetrahedra, qelem 1.0, velem their triple products; on the boundary the two
   triangles flipped with qface 1.0 and aface their areas); 1 ielem not a tetrahedron;
   2 ends in one layer; 3 not a shell of 4 (closed) or 2 (open) tetrahedra, or no shell;
   4 its tetrahedra not two prisms (coltet) or, open, not one; 5 boundary triangles of two
   references; 6 a new tetrahedron not positive. A refusal changes nothing but the stamps.
   npoi0, nfac0, nele0, fmark, nsurf, blref are not read. An edge ielem lacks or a database
   found inconsistent ends the run (code 8). */
void swap44bl(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const int* nelem, const int* npoi0, const int* nfac0, const int* nele0,
              const double* coord, int* bface, int* fsufa, const int* lfasu, int* intmat,
              int* esuel, const int* colpoi, const int* coltet, int* mark, int* fmark, int* tmark,
              double* velem, double* qelem, double* aface, double* qface, const int* nsurf,
              const int* blref, const int* blprv, const int* blnxt, int* ipoi1, int* ipoi2,
              const int* ielem, int* ntet, int* ltet, int* ierro);

/* The new tetrahedra of the nshell tetrahedra tshell (each with one triangle on quad(4)) when
   the diagonal quad(1)-quad(3) becomes quad(2)-quad(4): each keeps its apex, its triangle moves
   to the new diagonal; written into intmatl(4, nshell) and esuell(4, nshell) only (positions
   1-2 and 3-4 the two sides of the quadrilateral). A tetrahedron off the quadrilateral or a
   face found nowhere ends the run (code 8); "before.meshb" is written first when dbugf >= 2. */
void sw44topo(const int* ndimn, const int* nnode, const int* quad, const int* npoin,
              const int* nelem, const int* nface, const double* coord, const int* intmat,
              const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
              const int* nshell, const int* tshell, int* intmatl, int* esuell);

/* In one tetrahedron (its intmat and esuel columns), the face whose vertices are those of
   face(3) in any order: jvoi its local number, ivoi esuel(jvoi); both 0 when none. */
void findface(const int* nnode, const int* intmat, const int* esuel, const int* face, int* ivoi,
              int* jvoi);
/* ans = 1 when each of the 3 entries of face occurs among the first 3 of quad, else 0. */
void cmpfafa(const int* face, const int* quad, int* ans);
/* ans = 1 when each of the 3 entries of face occurs among the 4 of quad, else 0. */
void cmpfaqua(const int* face, const int* quad, int* ans);

/* Flips the boundary triangles ifac1, ifac2 across their edge (ipoi1, ipoi2) (vertices and
   edge links), then gives each of them to whichever of iele1, iele2 holds it. Triangles that
   do not share the edge, or a new triangle neither tetrahedron holds, end the run (code 8). */
void sw44topofa(const int* nnode, const int* nface, const int* nelem, const int* intmat, int* esuel,
                int* bface, int* fsufa, const int* lfasu, const int* ipoi1, const int* ipoi2,
                const int* ifac1, const int* ifac2, const int* iele1, const int* iele2);

#ifdef __cplusplus
}
#endif
