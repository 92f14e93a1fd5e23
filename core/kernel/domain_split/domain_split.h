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
