// Appending the shell of an edge or the ball of a point to a cavity list: only the
// tetrahedra not yet listed are added, in the order the walk meets them. The volume
// generator's cavities and the layer cavities share these.
//
// A list that cannot take the missing tetrahedra is left as it was and reported through
// `ierro` (DRAVIK_SHELL_LIST_FULL) by addshltet2, addshltet3 and addbaltet; addshltet ends
// the run with the capacity code.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define DRAVIK_SHELL_LIST_FULL 2

/* Shell of (ipoi1, ipoi2) from ielem, a tetrahedron holding the edge; on return ielem is the
   shell's last tetrahedron. */
void addshltet2(const int* ipoi1, const int* ipoi2, int* ielem, const int* nnode, const int* nelem,
                const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
                int* nesul, int* elsul, int* ierro);
/* addshltet2 with the layer colours beside it (not read). */
void addshltet3(const int* ipoi1, const int* ipoi2, int* ielem, const int* nnode, const int* nelem,
                const int* intmat, const int* esuel, int* mark, int* tmark, const int* coltet,
                const int* mesul, int* nesul, int* elsul, int* ierro);
/* Shell of (ipoi1, ipoi2), seeded from the first tetrahedron of elbal(1..nebal) holding it. */
void addshltet(const int* ipoi1, const int* ipoi2, const int* nnode, const int* nelem,
               const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
               int* nesul, int* elsul, const int* nebal, const int* elbal, int* ierro);
/* Ball of ip from ielem, a tetrahedron holding ip. */
void addbaltet(const int* ip, const int* ielem, const int* nnode, const int* nelem,
               const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
               int* nesul, int* elsul, int* ierro);

#ifdef __cplusplus
}
#endif
