// Kernel-callable readers of meshes, vertex solutions, direction fields and boundary-layer
// displacements: every argument by address, the length of a name passed as a value last,
// arrays 1-based and column-major. ok = 1 when read, 0 otherwise (zmfredsoli: ierro = 0 / 1).
//
// Every count read from a file is checked against the caller's before an array is written.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Counts of a 3D mesh; "name" (NUL-terminated) is completed with ".meshb" or ".mesh" when it
   holds no ".mesh". len is not used. */
void zmfmeshsize(const char* name, int* NbrVer, int* NbrTet, int* NbrTri, int* ok, int len);

/* A 3D mesh whose counts equal mpoin, melem and mface, named as for zmfmeshsize. */
void zmfreadmesh(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                 int* intmat, int* bface, int* lfasu, int* ok, int len);

/* Six reals a vertex (at least six a line) into dir(6, mpoin); file vertex i fills row
   lpnew(i). The name is completed with ".sol" or ".solb" when it holds no ".sol". */
void zmfreaddirname2(const char* name, int* ndimn, int* mpoin, int* lpnew, double* dir, int* ok,
                     int len);

/* Displacements of the boundary-layer points from the mesh named in "dravik.inp.file": vertex i
   with ledg1(i) = k > 0 appends its coordinates to blnor(3, mlnor) and sets bldat(3, k) = 1,
   bldat(4, k) = the new nlnor (bldat(9, .)). File vertices beyond mpoin are not read; refused
   when the vectors would pass mlnor. */
void zmfreaddisp(int* mpoin, int* ledg1, int* bldat, int* mlnor, int* nlnor, double* blnor,
                 int* ok);

/* One integer a vertex stored as a real (truncated toward zero) into unkno(npoin). */
void zmfredsoli(const char* name, int* ndimn, int* npoin, int* unkno, int* ierro, int len);

/* netot reals a vertex from "<name>.<ite>.solb" into unkno(netot, mpoin). */
void zmfreadsol(const char* name, int* ndimn, int* ite, int* netot, int* mpoin, double* unkno,
                int* ok, int len);

#ifdef __cplusplus
}

#include <string>

namespace dravik::detail {
// The mesh file a kernel reader opens for the NUL-terminated `name`: the name itself when it
// holds ".mesh", else the first of name.meshb and name.mesh that opens; false when none does.
bool pick_mesh_name(const char* name, std::string& out);
// zmfreaddisp on records of mldat integers.
void read_displacements(int* mpoin, int* ledg1, int* bldat, int mldat, int* mlnor, int* nlnor,
                        double* blnor, int* ok);
}  // namespace dravik::detail
#endif
