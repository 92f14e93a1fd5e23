// Locating a point on a triangulated boundary surface: from a germ face near the point, walk
// over vertex balls and across edges of one surface reference to the face whose closest point
// is nearest, and return that face (ifclo), its weights (ifbar, as isinface2loc gives them),
// the closest point (coon) and the distance (ifdst). ierro 0 found, 1 not (the best face met
// stays in the outputs; 0 and 1e25 when none). Beside the walks stand the guesses of a germ
// face from the balls around a point.
//
//   bface(4, nface) vertices (first < 1: deleted); fsufa(4, nface) face across edge i (<= 0: a
//   free or non-manifold edge); lfasu references; rface(3, nface) unit normals;
//   fmark / mark stamps, advanced by whoever stamps.
//   norm: the outward direction the faces are tested against (zero: none); iref < 1: any
//   reference; iprt = 1 prints a trace. The files "germ.meshb" and "germ-efr.mesh" are written
//   only when the kernel debug flag dbugf is set as well.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The main walk: balls around the germ vertex nearest the point, faces with
   norm . rface > 0.1 (any face for a zero norm), then across edges and through vertices while
   a strictly closer face turns up. */
void kr_surloc0(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
                const double* norm, const int* iref, const int* ifage, int* ifclo, double* ifbar,
                double* coon, double* ifdst, const int* iprt, int* ierro);
/* Without a normal test; starts at ipoin (a vertex of ifage) or, for iref >= 1, at the first
   vertex of ifage whose ball holds a face of that reference; crosses edges whatever their
   reference. */
void kr_surloc(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* bface, const int* lfasu, const int* fsufa,
               const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
               const int* iref, const int* ifage, int* ifclo, double* ifbar, double* coon,
               double* ifdst, const int* iprt, int* ierro);
/* Face normals computed from the coordinates, faces with norm . n > 0 only; starts at the
   first vertex of ifage. */
void kr_surloc1(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                int* mark, int* fmark, const double* coop, const int* ipoin, const double* norm,
                const int* iref, const int* ifage, int* ifclo, double* ifbar, double* coon,
                double* ifdst, const int* iprt, int* ierro);
/* kr_surloc1 over the faces within 20 rings of the current face instead of vertex balls. */
void kr_surloc1q0(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                  const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                  int* mark, int* fmark, const double* coop, const int* ipoin, const double* norm,
                  const int* iref, const int* ifage, int* ifclo, double* ifbar, double* coon,
                  double* ifdst, const int* iprt, int* ierro);
/* Faces with norm . rface > dotmin, germ vertices nearest first; edges are crossed only into
   a face of reference iref (>= 1). */
void kr_surloc00(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                 const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
                 const double* norm, const int* iref, const int* ifage, const double* dotmin,
                 int* ifclo, double* ifbar, double* coon, double* ifdst, const int* iprt,
                 int* ierro);
/* kr_surloc00 from ifage, then from every face within 3 rings until one succeeds. */
void kr_surloc0old(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                   const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                   const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
                   const double* norm, const int* iref, const int* ifage, int* ifclo, double* ifbar,
                   double* coon, double* ifdst, const int* iprt, int* ierro);
/* A depth-first search over faces (1024 on the stack); ierro = 2 when no germ face of the
   reference and orientation is found near ifage. Never prints. */
void kr_surloc01(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                 const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
                 const double* norm, const int* iref, const int* ifage, int* ifclo, double* ifbar,
                 double* coon, double* ifdst, const int* iprt, int* ierro);
/* ifnd = the first face within 1..5 rings of ifage of reference isurf with
   norm . rface > dotmin, 0 when none. */
void kr_findfagerm(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                   const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                   const double* rface, int* mark, int* fmark, const double* dotmin,
                   const int* ifage, const int* isurf, const double* norm, int* ifnd);
/* Germ guesses: iffnd = the face, among the suitable ones of the ball(s), best turned towards
   norm (and nearest copoi for 0 and 2); iffnd = ifage when none is better. */
void kr_guesssurloc0(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                     const double* coord, const int* bface, const int* fsufa, const int* lfasu,
                     const double* rface, const double* copoi, const double* norm, const int* iref,
                     const int* ipoge, const int* ifage, int* iffnd, int* ierro);
void kr_guesssurloc1(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                     const double* coord, const int* bface, const int* fsufa, const int* lfasu,
                     const double* rface, const int* ipoin, const double* norm, const int* iref,
                     const int* ifage, int* iffnd, int* ierro);
void kr_guesssurloc2(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                     const double* coord, const int* bface, const int* fsufa, const int* lfasu,
                     const double* rface, int* mark, int* fmark, const double* copoi,
                     const double* norm, const int* iref, const int* ifage, int* iffnd, int* ierro);

#ifdef __cplusplus
}
#endif
