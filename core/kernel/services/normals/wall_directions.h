// Growth directions at a wall point: the direction that leans away from a set of face normals
// as evenly as possible, and the symmetry surfaces through the point whose mirrors keep that
// direction inside them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* mstnrm(3) = the unit direction c maximising min_i c . n_i over the nnrmal unit normals
   rnrmal(ndim, nnrmal): the mean when every normal is within 0.9 of it, else the best pair
   bisector, else the best triple circumcentre covering all the others. ierr 0; 1 when nothing
   covers (mstnrm the normalised mean, or zero when the normals sum to zero). ipoin unused. */
void mstnrmal(const double* rnrmal, const int* nnrmal, const int* ndim, double* mstnrm,
              const int* ipoin, int* ierr);

/* Symmetry surfaces (blref(ref) = -1) among the boundary faces around ipoin (ball from iface):
   isym, nfsym and per surface lfsym, ifsym, bfsym(nnode, .), rfsym(3, .); then the normal set
   rnorm(3, mnor) with nnor vectors is mirrored across each, lnorm(nnor) = -k after the k-th.
   A failed ball search ends the run (code 8); a set beyond mnor ends it (code 2). */
void kr_symplane(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const int* nsurf, const double* coord, const int* bface, const int* fsufa,
                 const int* lfasu, const int* blref, int* mark, int* fmark, const int* ipoin,
                 const int* iface, const int* mnor, int* nnor, double* rnorm, int* lnorm, int* isym,
                 const int* mfsym, int* nfsym, int* lfsym, int* ifsym, int* bfsym, double* rfsym);
/* The collection of kr_symplane without the mirrors; rfsym(ndimn, .). */
void kr_symface(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const int* nsurf, const double* coord, const int* bface, const int* fsufa,
                const int* lfasu, const int* blref, int* mark, int* fmark, const int* ipoin,
                const int* iface, int* isym, const int* mfsym, int* nfsym, int* lfsym, int* ifsym,
                int* bfsym, double* rfsym);

#ifdef __cplusplus
}
#endif
