// Recovery of the border edges of a forced layer's surface by swaps, and the check of the part
// left outside the layer. Kernel routines, every argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Makes (ip1, ip2) an edge of the boundary surface, turning around ip1: each pass takes the
   surface ball of ip1 (from fbase(lpoib(ip1)), room 300) and swaps the first ball edge opposite
   ip1 that crosses the wanted one, by a boundary-edge swap, or, when that is refused and the
   triangle across closes a quadrilateral on ip2, by element swaps drawn at random in the edge's
   shell (room 1000). New tetrahedra get ledg1 1 and become the base of their vertices; their
   boundary faces the fbase of theirs. ierro 0 when the edge is there on return, 1 when no swap
   helps or 20 swaps were made; every swap is kept. An end that is no boundary point, ends that
   coincide (code 4) or a ball or shell that cannot be taken (code 8) end the run. */
void forbdryedg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, const int* mface, const int* melem,
                const int* medge, const int* npoi0, const int* npoin, const int* nboun,
                const int* nface, int* nelem, const double* coord, const int* bconi,
                const double* bconr, const int* nsurf, const int* bsurf, int* intmat, int* esuel,
                int* bface, const int* lfasu, int* fsufa, const int* lpoib, int* base, int* fbase,
                const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* velem,
                double* qelem, double* aface, double* qface, const int* colpoi, const int* coltet,
                const int* ip1, const int* ip2, const int* nedbl, const int* inpoed,
                const int* ihshe, int* ledg1, int* ierro);

/* Recovers every border edge (ledge 1) of the listed layer surface, from either end, after
   setting the swap flags ledg1(1..nelem) to 1; prints the recovered and missing counts. A
   missing edge ends the run (code 4), as does a missing edge hash; otherwise tagpart2 follows,
   which ends it. The hash slot ihshe is freed on every way out. */
void forandexit(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, const int* mface, const int* melem,
                const int* medge, const int* npoi0, const int* nbou0, const int* nfac0,
                const int* nele0, const int* npoin, const int* nboun, const int* nface, int* nelem,
                const double* coord, const int* bconi, const double* bconr, const int* nsurf,
                const int* bsurf, const int* blref, const int* irefnew, int* intmat, int* esuel,
                int* bface, const int* lfasu, int* fsufa, const int* lpoib, int* base, int* fbase,
                const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* velem,
                double* qelem, double* aface, double* qface, const int* colpoi, const int* coltet,
                const int* blprv, const int* nedbl, int* inpoed, const int* ledge, int* ihshe,
                int* ledg1, int* ledg2, int* ledg3, int* bfabo, const double* met, double* mettmp,
                int* vpoi1);
/* The boundary of the part outside the layer: the live wall triangles of layered references
   (blref 1, numbered up to nfac0) flooded across triangle edges, crossing into an unlayered
   triangle only where the edge is not in the layer-surface hash, are left out (ledg2 0); a
   created triangle of reference irefnew + r counts when blref(r) = 1. The rest go to bfabo
   (vertices and triangle number) and to the crossing check, which ends the run. ledg1 is the
   flood stack (medge entries; full: code 2). The hash slot ihshe is freed. */
void tagpart2(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* mpoin, const int* melem, const int* mface, const int* mboun,
              const int* medge, const int* npoin, const int* nelem, const int* nface,
              const int* nboun, const int* npoi0, const int* nele0, const int* nfac0,
              const int* nbou0, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
              const double* bconr, const int* nedbl, int* inpoed, const int* ledge, int* ihshe,
              const int* nsurf, const int* bsurf, const int* blref, const int* irefnew,
              const int* lpoib, const int* base, const int* fbase, const int* colpoi,
              const int* coltet, const int* blprv, const int* lpoin, int* pmark, int* tmark,
              int* fmark, int* mark, int* ledg1, int* ledg2, int* ledg3, int* bfabo,
              const double* met, double* mettmp, int* vpoi1);

#ifdef __cplusplus
}
#endif
