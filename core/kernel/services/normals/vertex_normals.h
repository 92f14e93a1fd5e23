// Unit normals of the boundary surface: rface(3, nface) for the triangles, bconr(3:5, ib) for
// the boundary vertices (the average of the triangles around them), and the normal inside one
// triangle that does not leak across ridges.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Face normals of the live triangles, and vertex normals as their unit-weight average. A
   vertex whose sum vanishes (kind not negative) is reported (five lines at most), then mended
   from its neighbours' normals; degenerate triangles are reported (ten lines at most). mark
   is raised by one; the vertices reported carry it in pmark. */
void kr_cheapnor2(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nface, const int* nboun, const double* coord,
                  const int* bface, const int* lfasu, double* rface, const int* bconi,
                  double* bconr, int* mark, int* pmark, const int* lpoib);
/* As kr_cheapnor2, each triangle weighted by its area. */
void kr_cheapnor3(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nface, const int* nboun, const double* coord,
                  const int* bface, const int* fsufa, const int* lfasu, double* rface,
                  const int* bconi, double* bconr, int* mark, int* pmark, const int* lpoib);
/* The older average: clears all of bconr, writes no rface, mends nothing (reports only). */
void kr_cheapnor(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* npoin, const int* nface, const int* nboun, const double* coord,
                 const int* bface, const int* lfasu, const int* bconi, double* bconr,
                 const int* lpoib);
/* Unit normal of every triangle 1..nface (zero for a deleted or degenerate one). */
void kr_norfa(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const double* coord, const int* bface, double* rface);
/* Normal at barycentric coordinates rfcoo(3) of one triangle (bface: its three vertices, rface:
   its normal): vertex normals of its surface vertices, the triangle's own normal in place of
   any other vertex's, so that nothing leaks across a ridge. */
void kr_finormal(const int* npoin, const int* nboun, const int* nconi, const int* nconr,
                 const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                 const double* rfcoo, const double* rface, double* rnorm);

#ifdef __cplusplus
}
#endif
