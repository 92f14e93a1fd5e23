// Distance fields to a set of walls: every point of a tetrahedral mesh gets its distance to the
// nearest selected boundary triangle and that triangle, by a front that moves along the mesh
// edges in order of increasing distance, each tentative distance being an exact point-to-
// triangle distance found by a short walk over the selected triangles. Kernel routines, every
// argument by address; arrays 1-based, bfabk and fsubk with nnode rows, rfabk(3, nfabk).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* dispw(p), facwp(p): distance of point p to the nearest face with lwtfa > 0, and that face;
   1e12 and 0 where the front does not reach (or when nothing is selected, after an error
   line). inpoed(2, medge), ledge and ledg1 (npobk each) are work; dsmax is not read. An edge
   list that does not fit in medge leaves every point unreached after its error line; work
   memory that cannot be had ends the run with code 5. */
void impdistface(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const int* intbk, const int* esubk,
                 const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
                 const int* lwtfa, int* mark, int* pmark, int* fmark, const double* dsmax,
                 double* dispw, int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1);

/* impdistface with the distance measured to the front faces bfabo(1:3, f) with lwtbo(f) > 0 of
   a working mesh (coord, links fsubo, normals rfabo): seeded at the points of the background
   tetrahedra gerbk of the front vertices by a walk over the front, then spread as impdistface
   does. Nothing selected (or no front vertex located) gives its error line and leaves 1e12
   and 0 everywhere; work memory that cannot be had ends the run with code 5. */
void impdistfabo(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const int* intbk, const int* esubk,
                 const int* bfabk, const int* fsubk, const int* lfabk, const int* npoin,
                 const int* nfabo, const double* coord, const int* gerbk, const int* bfabo,
                 const int* fsubo, const double* rfabo, const int* lwtbo, int* mark, int* fmark,
                 const double* dsmax, double* dispw, int* facwp, const int* medge, int* inpoed,
                 int* ledge, int* ledg1);

/* The selected face nearest to coop among those reached from ifage through selected faces,
   each step going on only from a face that brought coop closer; when it is nearer than the
   incoming ifdst: ifdst, ifclo, its weights ifbar and closest point ifcoo. nvisit counts the
   faces tested. ierro 1 (nothing done) when ifage < 1, else 0. */
void distsurfwt(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* fsufa, const double* rface,
                const int* lwtfa, int* mark, int* fmark, const int* ifage, const double* coop,
                double* ifdst, double* ifbar, double* ifcoo, int* ifclo, int* nvisit, int* ierro);

/* dispw, facwp, fshwp(ndimn, npobk): distance of every background point to the wall faces
   bfabo(1:3, f) with lwtfa(f) = 1 (vertices of the working mesh, coord), the face reached and
   the weights of the closest point. Seeded at the background tetrahedra gerbk of the wall
   vertices, then spread in order of increasing distance, each point measured against the face
   of the neighbour that reached it. Points no element touches get 0; points not reached keep
   1e12 and face 0. No seed at all is reported and ends the run with code 4. esup1(mesup),
   esup2(npbk1) are work; lhefa, rhefa are initialised only (the front grows its own heap). */
void impdistsrf0(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* npbk1, const int* mesup, const double* coobk, const int* intbk,
                 const int* esubk, const int* npoin, const int* nfabo, const double* coord,
                 const int* gerbk, const int* bfabo, const int* fsubo, const double* rfabo,
                 int* mark, int* pmark, int* fmark, const int* lwtfa, double* dispw, double* fshwp,
                 int* facwp, int* esup1, int* esup2, int* lhefa, double* rhefa);
/* impdistsrf0 seeded from every wall face, each point measured by distsurf, which may move on
   to a nearer face. No seed prints its two lines and returns with the initial values; points
   no element touches are not settled. nfabk, bfabk, fsubk, lfabk are not read. */
void impdistsrf(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                const int* nfabk, const int* npbk1, const int* mesup, const double* coobk,
                const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                const int* lfabk, const int* npoin, const int* nfabo, const double* coord,
                const int* gerbk, const int* bfabo, const int* fsubo, const double* rfabo,
                int* mark, int* pmark, int* fmark, double* dispw, double* fshwp, int* facwp,
                int* esup1, int* esup2, int* lhefa, double* rhefa);
/* dispw(npoin): distance of every vertex of the tetrahedra intmat to the wall faces
   bface(1:3, 1..nface) (leading dimension nbfai), facwp the face reached and fshwp(nnofa, *)
   the shape functions of the closest point on it. The front settles vertices in increasing
   distance, in batches walked over the wall from the face of a settled neighbour; a failed
   walk, and a vertex the front never reaches, are searched over every face of its zone (facwp 0
   when there is no face at all). Wall
   vertices are their own closest points (distance 0, or 1e-12 for boundary kinds below 2).
   fsufa receives the wall-face neighbours; lpzon, lftyp, lpoin, esup1(mesup), esup2(npoi1+1),
   lhefa and rhefa (npoin) are work. */
void blfindditw(const int* ndimn, const int* nnode, const int* nnofa, const int* nbfai,
                const int* nconi, const int* nboun, const int* nelem, const int* npoin,
                const int* nface, const int* npoi1, const int* mesup, const int* bconi,
                const int* intmat, int* lpzon, const int* bface, int* facwp, int* lftyp, int* esup1,
                int* esup2, int* fsufa, int* lpoin, int* lhefa, const double* coord, double* dispw,
                double* fshwp, double* rhefa);
/* coop against the one face ifage: ifdst, its weights ifbar, closest point ifcoo and ifclo =
   ifage; ierro 1 (nothing written) when ifage < 1. */
void distsurf0(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* bface, const int* fsufa, const double* rface,
               int* mark, int* fmark, const int* lwefa, const int* ifage, const double* coop,
               double* ifdst, double* ifbar, double* ifcoo, int* ifclo, int* ierro);

/* The closest point of the surface bface (links fsufa, normals rface) to coop, by a walk from
   face ifage over every face: ifdst, ifclo, weights ifbar, point ifcoo and the walk's ierro;
   ierro 1 (nothing written) when ifage < 1. */
void distsurf(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const double* coord, const int* bface, const int* fsufa, const double* rface,
              int* mark, int* fmark, const int* ifage, const double* coop, double* ifdst,
              double* ifbar, double* ifcoo, int* ifclo, int* ierro);

/* coop against the triangle bface(1:3) with normal(3) (not tested for unit length): inside,
   icase 0, ans 1, the plane distance and projection; beyond one edge, that edge's closest
   point; beyond a vertex, that vertex (icase = its index, ans 0, bary the three weights).
   Three negative weights (a normal against the triangle) print three lines, write
   "germ.meshb" when the kernel debug flag is set, and end the run with code 4. */
void distface(const int* ndimn, const int* npoin, const double* coord, const int* bface,
              const double* normal, const double* coop, double* dist, double* bary, double* coon,
              int* ans, int* icase);

/* Wall-distance direction bldno(3) (unit; 0 with ierro 1 when the gradient vanishes) and
   distance dispo at coop, linear on the background tetrahedron intbk(1:4) with values disbk.
   It prints nothing: a caller that traces says so through report_zero_normal. */
void kr_itpbakblno(const int* ndimn, const int* npobk, const double* coobk, const double* disbk,
                   const int* intbk, const double* coop, double* bldno, double* dispo, int* ierro);

#ifdef __cplusplus
}

#include <cstddef>
#include <new>
#include <vector>

#include "core/mesh/mesh_sizing.h"

namespace dravik::detail {

// The line of a vanished wall-distance gradient (kr_itpbakblno's ierro 1), for the tracing of
// callers that know the run's verbosity.
void report_zero_normal();

// v = n value-initialised entries; memory that cannot be had is reported under `label` and
// ends the run with code 5 (callers run under run_entry, so what they hold is released).
template <class T>
void sized_or_exit(std::vector<T>& v, std::size_t n, const char* label) {
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc&) {
    dravik_checkAlloc(label, nullptr);
  }
}

}  // namespace dravik::detail
#endif
