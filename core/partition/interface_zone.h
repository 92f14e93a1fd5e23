// The interface zone of a remeshed sub-domain: the tetrahedra near the faces it shares with
// the other sub-domains. Kernel routine, every argument by address, 1-based arrays.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* itftet(1..nelem) = 1 on the zone, 0 elsewhere. The zone is every tetrahedron sharing a
   vertex with a tetrahedron that touches a vertex of a face of reference itfref; that inner
   layer is listed in ltftet (room for nelem entries), in element order. Raises mark twice
   (vertex stamps in pmark). ndimn, coord, met, fsufa, fmark, tmark, medge, nedge, inpoed,
   ledge and lhelp are not read. */
void kr_edgelenitf(const int* itfref, const int* ndimn, const int* nnode, const int* npoin,
                   const int* nface, const int* nelem, const double* coord, const double* met,
                   const int* bface, const int* fsufa, const int* lfasu, const int* intmat,
                   const int* esuel, int* itftet, int* ltftet, int* mark, int* pmark, int* fmark,
                   int* tmark, const int* medge, const int* nedge, const int* inpoed,
                   const int* ledge, const int* lhelp);

#ifdef __cplusplus
}
#endif
