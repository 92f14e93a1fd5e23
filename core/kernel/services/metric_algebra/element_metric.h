// Element-implied metrics: the metric in which a tetrahedron (a triangle, within its plane) has
// unit edges, and their log-Euclidean averages at the vertices, the metric of the current mesh.
// Kernel routines: every argument by address, arrays 1-based and column-major.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Half the squared norm of the cross product of two edges of the face bface(1:3): the weight
   of a face metric. */
double airtri3(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
               const int* bface);

void btetmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
             const double* coord, const int* intmat, const int* coltet, double* tetmet,
             const double* lbdmin, int* ierro);
/* As btetmet, with velel = (e12 x e13).e14 and lbdmax = 1 / (shortest squared edge), 0 when
   that is 0; both 0 for a deleted tetrahedron. */
void kro_tetmetric(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                   const double* coord, const int* intmatl, double* tetmet, double* velel,
                   double* lbdmax, int* ierro);
void bfacemet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
              const int* nfabo, const double* coord, const int* bfabo, double* fabom,
              const double* hnor, int* ierro);
/* As bfacemet with the normal size the largest of hnor(npoin) at the three vertices; no
   warning, ierro the status of the last face. */
void bfacemetsize(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                  const int* nfabo, const double* coord, const int* bfabo, double* fabom,
                  const double* hnor, int* ierro);
/* As bfacemet, printing each face's system (three rows, then the right-hand side), with the
   normal size hnor when positive, else the larger in-plane size; no warning, ierro the status
   of the last face. */
void bfacemetcart(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                  const int* nfabo, const double* coord, const int* bfabo, double* fabom,
                  const double* hnor, int* ierro);
/* Log-Euclidean means at the vertices of the unit-edge metrics of the elements around them. */
void kr_tetmet0(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nelem, const int* nface, const double* coord, const int* intmat,
                double* met, const double* lbdmin, double* vpoin, int* ierro);
void kr_tetmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
               const int* nelem, const int* nface, const double* coord, const int* intmat,
               const double* velem, double* met, double* vpoin, int* ierro);
/* Only the tetrahedra with a vertex within cutoff of the wall (dispw); methmax where none. */
void kr_backmet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nelem, const int* nface, const double* coord, const int* intmat,
                const double* velem, const double* dispw, const double* cutoff, double* met,
                const double* methmax, double* vpoin, int* ierro);
void kr_facmet0(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nface, const double* coord, const int* bface, double* met,
                const double* lbdmin, double* vpoin, int* ierro);
void kr_edgmet0(int64_t* izor, const int* ndimn, const int* nnmet, const int* npoin,
                const int* medge, int* nedge, const double* coord, int* inpoed, double* met,
                const double* lbdmin, double* vpoin, int* ledge, int* ierro);

#ifdef __cplusplus
}
#endif
