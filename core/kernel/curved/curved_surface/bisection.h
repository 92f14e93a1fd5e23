// Bisector directions around a curved cavity and the quality of a cavity face whose outer
// vertices slide along them: an alternative placement of the points around a star that the node
// relocation does not take. Kernel routines, every argument by address, arrays 1-based; the
// cavity records are those of the node relocation (bfacl, bfahl, lpext(4, .), ifclbk, lwipo(2, .)).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* bisse0(2): the unit bisector at ipins between the existing nodes lwipo(2, 1) and lwipo(2, 2)
   of the two halves of the edge ipins lies on (dobis 1). nwipo <= 0: dobis 0, ierro 0, bisse0
   untouched; nwipo 1: dobis 1, ierro 9. For nearly opposite nodes the perpendicular side whose
   probe stays in the curved mesh fasup(nfsup) is taken; ierro 8 (dobis 0) when neither does.
   A background without live face, a zero-length side or two inside probes end the run. */
void aux_getbissecipins(const int* ndimn, const int* nnode, const int* nnodh, const int* nface,
                        const int* npoin, const int* bface, const int* bfaho, const int* fsufa,
                        const int* lfasu, const double* coord, int* mark, int* fmark,
                        const int* npobk, const int* nfabk, const int* bfabk, const int* lfabk,
                        const int* fsubk, int* marbk, int* fmrbk, const double* coobk,
                        const double* metbk, const int* nfsup, const int* fasup, const int* nwipo,
                        const int* lwipo, const int* ipins, const int* mstac, int* lstac,
                        const int* iprt, int* dobis, double* bisse0, int* ierro);

/* bissec(2): the unit bisector at ipoin between the nodes of the other edges at ipoin of the two
   cavity faces ifop(1:2) of the movable edge whose node is ipoho. ierro 9 when nwipo = 1, 8 as
   above. */
void aux_getbisseccav(const int* ndimn, const int* nnode, const int* nnodh, const int* nface,
                      const int* npoin, const int* bface, const int* bfaho, const int* fsufa,
                      const int* lfasu, const double* coord, int* mark, int* fmark,
                      const int* npobk, const int* nfabk, const int* bfabk, const int* lfabk,
                      const int* fsubk, int* marbk, int* fmrbk, const double* coobk,
                      const double* metbk, const int* nfsup, const int* fasup, const int* nwipo,
                      const int* lwipo, const int* ipins, const int* ipoin, const int* ipoho,
                      const int* ifop, const int* nfopt, const int* bfacl, const int* bfahl,
                      const int* mstac, int* lstac, const int* iprt, double* bissec, int* ierro);

/* The quality (p2_triqualaniso) of cavity face ifopt once the outer vertices of the movable
   edges ipops(1:2) have moved by xopt(k) along bissec(:, ipops(k)), their metrics interpolated
   from the background (logarithms in metbk). The coordinates are put back on every exit; the
   metrics stay. 0 with the localisation's ierro when a moved vertex cannot be placed. */
double opt_bissecqual(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                      const int* npopt, const int* nfopt, double* coord, double* met,
                      const int* bfacl, const int* bfahl, const int* lpext, const int* ifclbk,
                      const double* bissec, const int* npobk, const int* nfabk, const int* bfabk,
                      const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                      const double* coobk, const double* metbk, const int* ifopt, const int* ipops,
                      const double* xopt, int* ierro);

#ifdef __cplusplus
}
#endif
