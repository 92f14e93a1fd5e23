// Growing the interface zone of a remeshed sub-domain by its badly sized edges: the balls of
// their ends, or the anisotropic Delaunay cavities of their ends and midpoint. Kernel routines,
// every argument by address, 1-based arrays; itftet is 1 on the zone, 0 elsewhere.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* itftet = 1 exactly on the balls of both ends of every edge whose metric length is not
   strictly between 0.5 and 2. Rebuilds the edge list (inpoed, nedge, ledge; lhelp scratch)
   within medge; a list that does not fit ends the run with code 2. fsufa and fmark are not
   read. */
void kr_delcavitf(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                  const int* nelem, const double* coord, const double* met, const int* bface,
                  const int* fsufa, const int* lfasu, const int* intmat, const int* esuel,
                  int* itftet, int* mark, int* pmark, int* fmark, int* tmark, const int* medge,
                  int* nedge, int* inpoed, int* ledge, int* lhelp);

/* The edge (ipoi1, ipoi2) of tetrahedron ielem, when its metric length lies outside
   [dolen, uplen]: the Delaunay cavities of its ends (and first of its midpoint when too long)
   are appended to ltftet (neitf entries), each element once (itftet 0 -> 1). */
void kr_chklenitf(const double* dolen, const double* uplen, const int* ndimn, const int* nnode,
                  const int* npoin, const int* nface, const int* nelem, const double* coord,
                  const double* met, const int* bface, const int* fsufa, const int* lfasu,
                  const int* intmat, const int* esuel, int* neitf, int* itftet, int* ltftet,
                  int* mark, int* pmark, int* fmark, int* tmark, const int* ipoi1, const int* ipoi2,
                  const int* ielem);

/* The Delaunay cavity of vertex ipoi1 (germ ieger) in its own metric, grown from its ball:
   elsup(1..nesup), stamped in tmark with the final mark; ierro 1 when mesup is reached (the
   list as far as it got). */
void delpoivo(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
              const int* nface, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* fsufa, const int* lfasu, const double* met,
              const int* ipoi1, const int* ieger, int* pmark, int* fmark, int* tmark, int* mark,
              const int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro);
/* The same for the midpoint of edge (ipoi1, ipoi2) in the mean of its end metrics, grown from
   the edge shell. */
void deledgvo(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
              const int* nface, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* fsufa, const int* lfasu, const double* met,
              const int* ipoi1, const int* ipoi2, const int* ieger, int* pmark, int* fmark,
              int* tmark, int* mark, const int* mesup, int* nesup, int* elsup, int* ilsup,
              int* ierro);

#ifdef __cplusplus
}
#endif
