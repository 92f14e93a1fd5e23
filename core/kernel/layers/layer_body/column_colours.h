// Colouring the prism column that stands on a base tetrahedron of layer `ilayer` after a point
// of the next layer was inserted: the middle and top tetrahedra, found across faces, take the
// colour when their upper vertices are linked to the base triangle.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ie: the base tetrahedron, already coloured; ivoy: the local index of its top point. */
void blcolortet(const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                const int* esuel, int* coltet, const int* ie, const int* ivoy, const int* idiag);
/* ivoi: the middle candidate; on return the top candidate once one was looked for. */
void blcolortet2(int* ivoi, const int* ip1, const int* ip2, const int* ip3, const int* ipu,
                 const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                 const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                 const int* esuel, int* coltet, const int* idiag);

/* After point ip of layer ilayer + 1 was inserted: base of the vertices of the new tetrahedra
   nele0+1..nelem, fbase of the vertices of the new faces nfac0+1..nface (their colfac reset to
   0); then, unless iblnd != 0, the columns standing on ip's ball are coloured ilayer and the
   faces of coloured ball tetrahedra take their colour. Fatal (8): a new face's vertex without
   a boundary record, a failed ball. */
void updatebase(const int* ilayer, const int* iblnd, const int* nnode, const int* npoin,
                const int* nboun, const int* nele0, const int* nelem, const int* nfac0,
                const int* nface, const int* ip, const int* colpoi, const int* blprv,
                const int* blnxt, const int* lpoib, int* base, int* fbase, const int* intmat,
                const int* esuel, int* coltet, const int* bface, int* colfac, int* mark, int* tmark,
                const int* mesup, int* nesup, int* elsup, int* ilsup);

#ifdef __cplusplus
}
#endif
