// Layer metrics from the distance to a wall: across the wall (along z) the thickness of the
// geometric layer that holds the vertex, along it a surface size that grows past a cut-off
// distance. Kernel routines: every argument by address, arrays 1-based, metrics packed.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ptmet(6, npoin): layers of first thickness blsiz and growth blfac over the distance dispw,
   tangential size hsrf below cutoff and min(usrhmax, hsrf blfac^k) beyond; ptgra(3, npoin)
   the recovered gradient of dispw; vpoi1, vpoin work. */
void kr_iblmet3(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nface, const int* nelem, const int* nedge, const double* coord,
                const int* lpoib, const int* bface, const int* intmat, const int* inpoed,
                const double* dispw, double* ptmet, double* ptgra, const double* blsiz,
                const double* blfac, const double* usrhmax, const double* hsrf,
                const double* cutoff, double* vpoi1, double* vpoin, int* ierro);
/* The plane wall z = 0: distance |z|, normal size the layer thickness, tangential usrhmax. */
void kr_iblmet2(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nface, const int* nelem, const int* nedge, const double* coord,
                const int* bface, const int* intmat, const int* inpoed, const double* dispw,
                double* ptmet, double* ptgra, const double* blsiz, const double* blfac,
                const double* usrhmax, const double* hsrf, const double* cutoff, double* vpoi1,
                double* vpoin, int* ierro);

#ifdef __cplusplus
}
#endif
