// Checks that the boundary surface agrees with the mesh record's boundary-edge hash (every
// surface edge present, typed as its faces say) and that the face links fsufa are symmetric,
// also around non-manifold edges. They only report: ierro = 1 on any fault, the caller decides.
// Beside them, the refresh of the measures of the entities an operator has just created.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One live face ifa: boundary vertices, links, and its three edges in the hash. */
void checkhashefr0(int64_t* izor, const int* icall, const int* ip, const int* nnode, const int* ifa,
                   const int* npoin, const int* nface, const int* lpoib, const int* bface,
                   const int* fsufa, const int* lfasu, int* ierro);
/* Faces nfac0..nface: links, and edges between faces of different references. */
void checkhashefr(int64_t* izor, const int* icall, const int* ip, const int* nnode,
                  const int* nfac0, const int* nface, const int* bface, const int* fsufa,
                  const int* lfasu, int* ierro);
/* Faces after nfac0: edges, including the type of free and non-manifold edges. */
void checkhashefr2(int64_t* izor, const int* icall, const int* ip, const int* nnode,
                   const int* nfac0, const int* nface, const int* bface, const int* fsufa,
                   const int* lfasu, int* ierro);
/* Faces after nfac0: every edge between two references carries a line reference. */
void checkrefefr2(int64_t* izor, const int* icall, const int* ip, const int* nnode,
                  const int* nfac0, const int* nface, const int* bface, const int* fsufa,
                  const int* lfasu, int* ierro);
/* The three edge links of face ifac. */
void chkfavoi(const int* nnode, const int* nface, const int* bface, const int* fsufa,
              const int* lfasu, const int* ifac, int* ierro);
/* The cycle of faces around the non-manifold edge ie of face ifst; ierro set to 1 on a fault,
   left as it was otherwise. */
void chkvoinme(const int* nnode, const int* nface, const int* bface, const int* fsufa,
               const int* lfasu, const int* ifst, const int* ie, int* ierro);
/* Reports the entries of a front list that lie beyond nface. */
void chkfro(const int* nface, const int* nefro, const int* lefro);
/* Measures of the new entities in the metric met(6, *): volume, squared height and quality of
   the tetrahedra nele0+1..nelem, area and quality of the faces nfac0+1..nface (criterion 1).
   updatevhq also tags those faces itag in ltag; icall and info are not read. */
void updatevhq(const int* icall, const int* info, const int* ndimn, const int* nnode,
               const double* htar2, const int* npoin, const int* nele0, const int* nfac0,
               const int* nelem, const int* nface, const double* coord, const double* met,
               const int* intmat, double* velem, double* helem, double* qelem, const int* bface,
               double* aface, double* qface, const int* itag, int* ltag);
void updatevhq2(const int* ndimn, const int* nnode, const double* htar2, const int* npoin,
                const int* nele0, const int* nfac0, const int* nelem, const int* nface,
                const double* coord, const double* met, const int* intmat, double* velem,
                double* helem, double* qelem, const int* bface, double* aface, double* qface);

#ifdef __cplusplus
}
#endif
