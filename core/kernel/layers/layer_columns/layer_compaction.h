// Compaction of a layered mesh after the layer passes deleted tetrahedra, faces and points:
// every array closes its gaps in one forward sweep and the layer colours, level links and
// layer-point records follow. Kernel routines: every argument by address, 1-based.
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

/* lpoin(p) = p for every vertex of a tetrahedron whose first vertex is positive, else 0
   (p = 1..npoin). bface and nface are not read. */
void blsetlpoin(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                const int* nface, const int* intmat, const int* bface, int* lpoin);

/* Squeezes out deleted tetrahedra and faces (first vertex 0) and the points no live
   tetrahedron uses, with their boundary records; renumbers every link, bldat row 1, blnxt and
   the positive blprv entries (a negative one names a bldat column and stays). npoin, nboun,
   nelem, nface return the new counts; lelem, lface, pmark come back 0, lpoin the identity,
   mark 1. blpris, blcob, fsufa(4) and bconi(3) keep the numbering of the build. A vertex
   renumbered above the new count, a tetrahedron outside the layer that fails chkvoi (code 8)
   or an edge hash that cannot follow (code 5) end the run after the report. iopt, nlcob,
   nlnor, blsim and blcob are not read. */
void blcmpmsh4(std::int64_t* izor, const int* iopt, const int* ndimn, const int* nnode, int* npoin,
               int* nboun, int* nelem, int* nface, const int* nconi, const int* nconr,
               double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
               int* lpoib, int* bconi, double* bconr, int* lpoin, int* pmark, int* lelem,
               int* lface, int* mark, int* colpoi, int* coltet, int* colfac, const int* mldat,
               const int* nplay, const int* nlcob, const int* nlnor, int* bldat,
               const double* blsim, const int* blcob, int* blnxt, int* blprv, int* gerbk,
               double* met);

#ifdef __cplusplus
}
#endif
