// Crossing tests between segments and triangles, each with tolerances relative to the sizes
// of the pieces tested, and the self-crossing check of a triangulated surface built on the
// face-box octree. A point is three reals; every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Segment P4P5 against triangle P1P2P3: icros = 1 on a crossing, xcros the fraction of the way
   from P4 to the plane (or the coplanar tests' value). imabo and idiag are not read. */
void csd_volcros(const double* cpoi1, const double* cpoi2, const double* cpoi3, const double* cpoi4,
                 const double* cpoi5, const int* imabo, int* icros, double* xcros,
                 const int* idiag);
/* The same, reaching the edge test from clearly one side only within a relative 1e-12. */
void csd_volcrosstri(const double* cpoi1, const double* cpoi2, const double* cpoi3,
                     const double* cpoi4, const double* cpoi5, const int* imabo, int* icros,
                     double* xcros, const int* idiag);
/* Segments A = P1P2 and B = P3P4 taken to lie in one plane; xcros a parameter along B (or A
   when an end of B touches A). */
void csd_sidcros(const double* cpoi1, const double* cpoi2, const double* cpoi3, const double* cpoi4,
                 int* icros, double* xcros);
/* An end of segment P4P5 projects onto triangle P1P2P3 (edges in, vertices out). */
void csd_sidinfac(const double* cpoi1, const double* cpoi2, const double* cpoi3,
                  const double* cpoi4, const double* cpoi5, int* icros, double* xcros,
                  const int* idiag);
/* Triangles iface and jface of bface(nnofa, nface) cross (three coordinates per point). */
void facecross(const int* ndimn, const int* nnofa, const int* nface, const int* npoin,
               const int* iface, const int* jface, const int* bface, const double* coord,
               int* icros);
/* lfacr(f) = a face sharing no vertex with f that crosses it, 0 for none; nfacr the faces
   with a partner. coord is only read (a scaled copy is searched). ierro = 1 when the octree
   could not be built or some face could not be searched: the answer is then incomplete. */
void slfintrsctfa(const int* ndimn, const int* nnofa, const int* nfoci, const int* nfocr,
                  const int* n2dim, const int* moctf, const int* mcloo, const int* mclof,
                  const int* nface, const int* npoin, const int* bface, const double* coord,
                  int* nfacr, int* lfacr, int* loctf, int* lcloo, int* lclof, int* lclf1,
                  int* lface, double* roctf, double* rfabx, int* ierro);

#ifdef __cplusplus
}
#endif
