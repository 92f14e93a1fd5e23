// The flat surrogate: the layout of the cubic one (bezier_surrogate.h) with every control
// point at the thirds of its straight edge and every interior point at its face centroid, so
// that evaluation and projection through the cubic routines return points of the
// triangulation itself.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Arguments and failures as kr_cadp3; bconi, bconr, nconi, nconr, lfasu and ledg2 are not
   read, ledg1(npoin) is the edge list's work array, and no face is flattened (all are). */
void kr_cadp1(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh, const int* nnoeh,
              const int* nconi, const int* nconr, const int* mpoin, const int* mboun,
              const int* mface, const int* mline, int* npoin, const int* nboun, const int* nface,
              const int* nline, double* coord, int* lpoib, const int* bconi, const double* bconr,
              const int* bface, const int* fsufa, const int* lfasu, double* rface, int* bfaho,
              const int* bline, int* bliho, int* mark, int* pmark, int* fmark, int* emark,
              const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ierro);

#ifdef __cplusplus
}
#endif
