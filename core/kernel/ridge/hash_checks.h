// Checks that the boundary surface agrees with the mesh record's boundary-edge hash (every
// surface edge present, typed as its faces say) and that the face links fsufa are symmetric,
// also around non-manifold edges. They only report: ierro = 1 on any fault, the caller decides.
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

#ifdef __cplusplus
}
#endif
