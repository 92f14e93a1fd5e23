// Colouring the prism column between a face of layer `ilayer` and the face above it on the
// next layer: from the column's base tetrahedron (three lower vertices) to the middle one (two
// and two) and the top one (three upper vertices), each checked to belong to the column.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ie: the base tetrahedron; ivoy: the local number of its lower face. */
void blcolortetnxt(const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                   const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                   const int* esuel, int* coltet, const int* ie, const int* ivoy, const int* idiag);
/* ivoi: the middle candidate; on return the top candidate once one was looked for. */
void blcolortet2nxt(int* ivoi, const int* ip1, const int* ip2, const int* ip3, const int* ipu,
                    const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                    const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                    const int* esuel, int* coltet, const int* idiag);

/* ie takes the layer colour when its layer points lie on the front edge ipd(1..2) and its
   next-layer points stand above that edge. */
void blcoloredgtet2(const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                    const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                    const int* esuel, int* coltet, const int* ie, const int* npd, const int* ipd,
                    const int* idiag);
/* The same for a tetrahedron of two layer and two next-layer points, with its trace. */
void blcoloredgtet(const int* nnode, const int* ilayer, const int* npoin, const int* nelem,
                   const int* blprv, const int* blnxt, const int* colpoi, const int* intmat,
                   const int* esuel, int* coltet, const int* ie, const int* idiag);

#ifdef __cplusplus
}
#endif
