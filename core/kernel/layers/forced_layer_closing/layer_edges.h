// The boundary edges that lie on boundary-layer surfaces (blref(reference) = 1). Kernel
// routines, every argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* inpoed(2, 1..nedge): every edge of a layer-surface face between live boundary points, once,
   lower end first. base holds a boundary face per boundary point. A full inpoed keeps the
   medge rows stored, warns and sets ierro 1; a face ball that fails ends the run (code 4). */
void getedgfrbl(const int* ndimn, const int* nnode, const int* nconi, const int* nboun,
                const int* npoin, const int* nface, const int* medge, int* nedge, const int* bconi,
                const int* bface, const int* fsufa, const int* lfasu, const int* lpoib,
                const int* lpoin, const int* base, int* pmark, int* fmark, int* mark,
                const int* nblref, const int* blref, int* inpoed, int* ierro);
/* The far ends bedge(1..nbedg) of the edges at ipoin on its layer-surface faces (seed iface),
   each once, with the face holding it in belem; degfr their number. A face ball that fails
   gives degfr -1 and its ierro; an edge list reaching mbedg ends the run (code 2), so at most
   mbedg - 1 are stored. fasup/ifsup (mfsup entries) receive the face ball. */
void edgefrbl(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
              const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
              int* ifsup, int* degfr, const int* mbedg, int* nbedg, int* bedge, int* belem,
              const int* nblref, const int* blref, int* ierro);
/* edgefrbl over the faces whose reference has blref 0. */
void edgefrnobl(const int* nnode, const int* npoin, const int* nface, const int* bface,
                const int* fsufa, const int* lfasu, int* pmark, int* fmark, int* mark,
                const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
                int* ifsup, int* degfr, const int* mbedg, int* nbedg, int* bedge, int* belem,
                const int* nblref, const int* blref, int* ierro);

#ifdef __cplusplus
}
#endif
