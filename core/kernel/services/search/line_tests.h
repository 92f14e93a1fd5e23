// Lines against planes, lines and tetrahedra: the geometric tests of the walks along layer
// normals. Kernel routines, every argument by address, nothing printed or changed in the mesh.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* t: the parameter where po + t u meets the plane through qo with normal n; ierro 1 (t = 0)
   when |u . n| < 1e-6. */
void lineface(const double* po, const double* u, const double* qo, const double* n, double* t,
              int* ierro);
/* s, t: the closest points po + s u and qo + t v of two lines; ierro 1 with s, t untouched for
   parallel lines, else the solver's code. */
void lineline(const double* po, const double* u, const double* qo, const double* v, double* s,
              double* t, int* ierro);
/* bary(i): six times the volume of tetrahedron ielem (intmat(4, .)) with vertex i replaced by
   coop; neg(1..ans): the i whose bary(i) is below -1e-8 times the sum of |bary|. */
void isintet2loc(const int* ndimn, const int* npoin, const int* nelem, const double* coord,
                 const double* coop, const int* intmat, const int* ielem, double* bary, int* ans,
                 int* neg);
/* The line po + s u against the six edges ((1,2), (1,3), (1,4), (2,3), (2,4), (3,4)) and the
   four faces (opposite vertices 1..4) of the tetrahedron intmat(1:4): per edge the closest
   line parameter inted, the edge parameter baedg (onedg 1 within [0, 1]), the squared gap
   dised and the code erred; per face the plane parameter intfa, the code errfa (2 degenerate),
   the inside flag infac and the sub-triangle areas bafac(3, .). */
void intertet(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
              const int* intmat, const double* po, const double* u, double* inted, int* onedg,
              double* baedg, double* dised, int* erred, double* intfa, int* infac, double* bafac,
              int* errfa);

#ifdef __cplusplus
}
#endif
