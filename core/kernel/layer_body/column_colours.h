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

#ifdef __cplusplus
}
#endif
