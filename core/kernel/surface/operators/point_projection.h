// A new boundary point placed on a boundary edge is moved onto its geometry and given its
// boundary record: first onto the background surface or ridge line (which must succeed), then,
// each overriding the last, onto the cubic surrogate, the user CAD library and the CAD model.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Projects ipnew (candidate position in coord, boundary record ibnew to be) for a surface point
   (iconi >= 2, on surface isur0) or a line point (iconi <= 1, line iline or -1 for none) and
   fills lpoib(ipnew), bconi(1:5, ibnew) (germ point and face or line edge in rows 2 and 3) and
   bconr(1:5, ibnew) (CAD parameters, unit normal or direction). The germs come from the records
   of the edge's ends ipoi1, ipoi2; norm0 is the caller's estimate of the normal. The surrogate
   runs only when the background has one (nnodh >= 7), the user library when iucad = 1, the CAD
   model whenever the record holds one. ierro: 0 projected; 2 null interpolated normal or
   direction; 3 no background location; 4 surface point whose ends have no germ (point left
   where it was, normal norm0); 5 ibnew not positive (refused, nothing written); else the
   surrogate's code (the later sources applied). imem is 0. iback, iface, and the counts and
   capacities are not read. */
void crenewpsurf(int64_t* izor, const int* iucad, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
                 const int* npoin, const int* nboun, const int* nface, double* coord, int* lpoib,
                 int* bconi, double* bconr, const int* bface, const int* fsufa, const int* lfasu,
                 const int* iback, const int* npoib, const int* nboub, const int* nfacb,
                 const int* nedgb, const int* np2ed, const double* coorb, const int* bfacb,
                 const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                 const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, const int* ipoi1, const int* ipoi2,
                 const int* iface, const int* iconi, const int* isur0, const int* isur1,
                 const int* iline, const double* norm0, const int* ipnew, const int* ibnew,
                 int* ierro, int* imem);

#ifdef __cplusplus
}
#endif
