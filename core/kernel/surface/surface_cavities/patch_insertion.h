// The cavity operator for a point on the boundary surface with its settings given as arguments:
// the initial volume cavity is built from the patch of boundary triangles, as the tetrahedra
// around the edges two of its triangles share. Kernel routine: every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ipoi1 (placed, with its metric and boundary record) inserted into the patch fasup(1:nfsup)
   and, when nesup = 0, the tetrahedra around the patch's inner edges. ierro as insmetgen; 500
   for an empty patch, 100 for a patch beyond mfsup, the shell walk's code after
   "  ## ERROR: GETNEGFACS: ADDSHELL: FAILS ON ". On success lpoin(ipoi1) = ipoi1. */
void insmetgens(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* melem, const int* mpoin, const int* mboun,
                const int* mface, const int* npoin, const int* nboun, int* nelem, int* nface,
                const double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                const int* lpoib, int* lpoin, const int* bconi, const double* bconr,
                const int* ipoi1, const double* met, const int* ngefa, const int* gefac,
                double* velem, double* helem, double* qelem, double* aface, double* qface,
                const double* qfmax, const double* qemax, const int* icrit, const double* htar2,
                const double* angm, const double* dotm, int* pmark, int* fmark, int* tmark,
                int* mark, const int* iblsf, const int* nsurf, const int* blref, const int* icol,
                const int* colpoi, int* coltet, const int* colfac, const int* isym,
                const int* ipsym, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                int* nesup, int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
                int* ierro);

#ifdef __cplusplus
}
#endif
