// Kernel-callable writers of solution files (.sol text, .solb binary): fields at vertices,
// tetrahedra, triangles or edges, the metric, and a few fields derived for inspection. Every
// argument by address, the length of the name passed as a value last; arrays 1-based,
// entity after entity: unkno(netot, n), met(6, mpoin) in the kernel order m11 m12 m13 m22 m23
// m33 (2D: slots 1, 2, 4), coord(3, mpoin).
//
// The version follows the size of the file (GetFilVerSol): 3, with 8-byte positions, past an
// estimated 1.5 GiB. Each writer prints its progress line before opening and returns
// DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED (core/io/writer_frame.h)
// after an error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The metric at the vertices, one symmetric-tensor field in file order (m11 m12 m22 m13 m23
   m33; 2D: m11 m12 m22), in dimension 2 when ndimn is 2, else 3. */
int zmfwrtmet(const char* name, const int* ndimn, const int* mpoin, const double* met, int len);

/* netot scalar fields at the vertices, in dimension 3. */
int zmfwrtsol(const char* name, const int* ndimn, const int* netot, const int* mpoin,
              const double* unkno, int len);

/* As zmfwrtsol, three reals a vertex being one vector field; then Iterations and Time. */
int zmfwrtsolfull(const char* name, const int* ndimn, const int* netot, const int* mpoin,
                  const double* unkno, const int* itime, const double* time, int len);

/* One vector field of 3 reals a vertex, in dimension 3. */
int zmfwrtvec(const char* name, const int* ndimn, const int* mpoin, const double* unkno, int len);

/* Writers under a name derived from a mesh name: a trailing ".meshb" replaced by ".solb", else
   a trailing ".mesh" by ".sol", else ".solb" added (".bl.solb", ".bl.sol", ".bl.solb" for
   zmfwrtmetitebl). ite is not read. */
int zmfwrtsolite(const char* name, const int* ite, const int* ndimn, const int* netot,
                 const int* mpoin, const double* unkno, int len);
int zmfwrtmetite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                 const double* met, int len);
int zmfwrtvecite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                 const double* met, int len);
int zmfwrtmetitebl(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                   const double* met, int len);

/* zmfwrtsolfull under the name followed by numfld, "." and ite and ".solb" (zmfwrtsolitefull),
   or by the field suffix (".dens", ".vit", ".ener", ".pres", ".entr", ".mach", ".tmp", ".vort",
   ".k", ".eps" for fields 1 to 10, else "." and numfld), "." and ite and ".solb"
   (zmfwrtfield). A number above 9999 fits no name: nothing is written
   (DRAVIK_WRITE_NOT_CREATED). */
int zmfwrtsolitefull(const char* name, const int* numfld, const int* ite, const int* ndimn,
                     const int* netot, const int* mpoin, const double* unkno, const int* itime,
                     const double* time, int len);
int zmfwrtfield(const char* name, const int* numfld, const int* ite, const int* ndimn,
                const int* netot, const int* mpoin, const double* unkno, const int* itime,
                const double* time, int len);

/* netot scalar fields at the melem elements (SolAtTetrahedra in 3D, SolAtTriangles in 2D) or
   faces (SolAtTriangles in 3D, SolAtEdges in 2D), in dimension ndimn. */
int zmfwrtelsol(const char* name, const int* ndimn, const int* netot, const int* melem,
                const double* unkno, int len);
int zmfwrtfasol(const char* name, const int* ndimn, const int* netot, const int* melem,
                const double* unkno, int len);

/* netot scalar fields as SolAtTetrahedra with mpoin lines, in dimension 3. */
int zmfwrtsole(const char* name, const int* ndimn, const int* netot, const int* mpoin,
               const double* unkno, int len);

/* A flow solution at the vertices: 5 reals a vertex are density, velocity vector and
   pressure, 6 add one scalar, other widths are netot scalars; then Iterations and Time. */
int zmfwrtsolcfd(const char* name, const int* ndimn, const int* netot, const int* mpoin,
                 const double* unkno, const int* itime, const double* time, int len);

/* Integer fields at the vertices, netot a vertex, written as reals (netot scalar fields). */
int zmfwrtsoli(const char* name, const int* ndimn, const int* netot, const int* mpoin,
               const int* unkno, int len);
int zmfwrtisol(const char* name, const int* ndimn, const int* netot, const int* mpoin,
               const int* unkno, int len);

/* bconr(1, lpoib(i)) at a boundary vertex, 1.0 at an interior one (bconr(5, nboun)). */
int zmfwrtgeoapp(const char* name, const int* ndimn, const int* mpoin, const int* lpoib,
                 const double* bconr, int len);

/* The step to the next vertex of each boundary-layer column, coord(blnxt(i)) - coord(i)
   ((0, 0, 0) without a next vertex), as a vector field (zmfwrtsolmov) or its length
   (zmfwrtsolmov2). */
int zmfwrtsolmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                 const int* blnxt, int len);
int zmfwrtsolmov2(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* blnxt, int len);

/* The vector from each vertex to its target blnor(t), t = bldata(4, ledg1(i)) (bldata(9, .),
   blnor(3, .)); (0, 0, 0) for a vertex without one. */
int zmfwrtsolmov3(const char* name, const int* ndimn, const int* bldata, const int* mpoin,
                  const double* coord, const int* ledg1, const double* blnor, int len);

/* A 2D metric held as rows of 3 reals (m11 m12 m22), written unchanged in dimension 2. */
int zmfwrtmet2d(const char* name, const int* mpoin, const double* met, int len);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace dravik::detail {
// zmfwrtsolmov3 on records of mldat integers.
int write_target_moves(const char* name, const int* ndimn, const int* bldata, int mldat,
                       const int* mpoin, const double* coord, const int* ledg1,
                       const double* blnor, int len);
}  // namespace dravik::detail
#endif
