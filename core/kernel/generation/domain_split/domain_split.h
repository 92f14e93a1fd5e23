// Splitting a mesh into sub-domains of balanced work for process-parallel remeshing: the
// advancing-front split, the balance optimisation and clean-up, and the contiguity and shape
// repair. Kernel routines: every argument by address, 1-based arrays, column-major tables.
// Sub-domains 1 .. ndobl are reserved (line or boundary-layer structures) and never changed.
// Their logs go to a numbered unit (opensubdio); unit 6 is standard output, 0 standard error.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens unit io on the file fname (len characters) for writing, from its start. A unit that
   cannot be opened ends the run with code 14. */
void opensubdio(const int* io, const char* fname, int len);
void closesubdio(const int* io);

/* Gives every free element (lelem 0) a new sub-domain ndobl+1 .. ndomn, grown breadth first
   over the elements around each vertex (esup1/esup2), each closing when its work reaches its
   share ppdom(d) / sum(ppdom). On return ndobl is the highest pre-assigned number and nelbl
   the number of pre-assigned elements. lpoin is scratch (npoin); lhelp, ndimn, melem, mpoin,
   nesup, npoi1, mdomn, coord and niris are not read. No valid split from five seeds, or
   elements left without a sub-domain, end the run with code 4; ndomn <= ndobl with code 15. */
void spl_advfr(const int* io, const int* ndimn, const int* nnode, const int* melem,
               const int* mpoin, const int* nelem, const int* npoin, const int* nesup,
               const int* npoi1, const int* intmat, const int* esup1, const int* esup2, int* lelem,
               int* lpoin, int* lhelp, const int* mdomn, int* ndomn, int* ndobl, int* nelbl,
               const double* ppdom, const double* coord, const double* wrkel, const int* niris);

/* Moves elements between neighbouring sub-domains until their works divided by their weights
   ppdom come within 2 % of the mean (or 7.0): up to six passes, icmplt 1 when balanced, iiter
   the balancing iterations. domel, ldomn (counts) and wdomn (works over weights) are updated;
   lpoin (npoin), lflue, lfemx, leord, lhele (nelem) are scratch; nnehi 1 charges interfaces.
   melem, nesup, npoi1 and nelbl are not read. No fixed sub-domain gives or takes an element. */
void optisubd(const int* io, const int* nnode, const int* melem, const int* nelem, const int* nesup,
              const int* npoin, const int* npoi1, const int* ndomn, const int* esup1,
              const int* esup2, const int* intmat, const int* esuel, const double* wrkel,
              int* domel, int* ldomn, const int* ndobl, const int* nelbl, int* icmplt, int* iiter,
              int* lpoin, int* lflue, int* lfemx, int* leord, int* lhele, const int* nnehi,
              double* wdomn, const double* ppdom, double* wddom);
/* Moves single elements surrounded by another free sub-domain into it (two sweeps); nswit is
   the number moved in the second sweep. melem and ndomn are not read. */
void spl_cleansbd(const int* nnode, const int* melem, const int* nelem, const int* ndomn,
                  const int* ndobl, const int* esuel, int* domel, const double* wrkel, int* ldomn,
                  double* wdomn, int* nswit);

/* No empty sub-domain (one is given the first element of a sub-domain with two or more), the
   element counts ledom and boundary-face counts lfdom per sub-domain, and lmard 1 on the free
   sub-domains whose boundary is large for their size. domel is the element-domain array. */
void spl_chksvrdo(const int* nnode, const int* melem, const int* nelem, const int* ndomn,
                  const int* esuel, int* domel, int* ledom, int* lfdom, int* lmard,
                  const int* ndobl);
/* Walks every free sub-domain of ledom breadth first: a marked one is cut at half its size, and
   when the largest piece of a cut or disconnected sub-domain holds no more than 95 % of it, the
   other pieces go to the neighbouring free sub-domains, nsdsd = 1 and the call ends (call again
   while nsdsd is 1). Scratch: lelem, leor1, lcoue (nelem), leor2 (ndom1 = ndomn + 1), lhele and
   lhel1 (mhele). Reports on standard error. melel is not read. */
void spl_avspltsd(const int* nnode, const int* ndobl, const int* melem, const int* melel,
                  const int* nelem, const int* ndomn, const int* ndom1, const int* esuel,
                  int* ledom, int* ldomn, int* ldom1, int* lmard, int* lelem, int* leor1,
                  int* leor2, int* lcoue, const int* mhele, int* lhele, int* lhel1, int* nsdsd);

/* Placeholder of a mesh split with an added part and a removal list: reads and writes nothing. */
void kr_splitmesh(const int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* nconr, const int* mboun, const int* mpoin, const int* melem,
                  const int* mface, const int* nboun, const int* npoin, const int* nelem,
                  const int* nface, const double* coord, const int* lpoib, const int* bconi,
                  const double* bconr, const int* gidpoi, const int* intmat, const int* esuel,
                  const int* bface, const int* fsufa, const int* lfasu, const int* npoad,
                  const int* nelad, const int* nfaad, const double* cooad, const int* bfaad,
                  const int* fsuad, const int* lfaad, const int* intad, const int* esuad,
                  const int* nerem, const int* lerem, int* ierro);

#ifdef __cplusplus
}
#endif
