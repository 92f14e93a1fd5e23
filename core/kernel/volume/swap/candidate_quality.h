// Euclidean scores of tetrahedra for the swaps, larger always worse: the dihedral-angle
// measure (imimx 1: cosine of the smallest dihedral angle; else -cos of the largest), the
// aspect measure (longest edge times twice the total face area over the volume, 2 sqrt 6 for
// the regular tetrahedron), the circumcentre measure (minus the smallest signed distance from
// the circumcentre to a face over the rms edge length; negative when the centre is inside) and
// the small-element measure. Each writes V6, the triple product ((P2-P1) x (P3-P1)).(P4-P1) in
// the frame used, and the score.
//
// unggp(nungg, npoin) may carry a per-vertex stretching record (directions 1-3 and 4-6, base
// length 10, factors 11 and 12, a scalar 13); the dihedral, aspect and small-element measures
// then work in the element's stretched frame (locelstr) when its largest factor differs from 1
// by more than 0.1. A record of fewer than 13 components is no stretching record (the swaps
// hand the 6-component metric here): those elements are measured in the physical frame.
//
// The *el* forms score nelem candidate tetrahedra, candidate k owning entries
// (k-1) ngrou + 1 .. k ngrou, position by position; once a candidate's tetrahedron exceeds
// quamx its later ones get 2 quamx and keep their voell untouched. V6 <= 0 scores 2 quamx:
// callers reject such tetrahedra by their volume, since 2 quamx is no penalty for a negative
// quamx. The *et* forms score elements 1..nelem in mpp_info.nprol chunks (non-positive V6:
// 1e16, or 1e-12 for the small-element measure); deleted elements are left alone.
// Kernel routines, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void isoqmmelel(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* ngrou, const int* intmat, const int* idiag,
                const double* coord, const double* unggp, const double* quamx, const int* imimx,
                double* voell, double* quael);
void isoquaelel(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* ngrou, const int* intmat, const int* idiag,
                const double* coord, const double* unggp, const double* quamx, double* voell,
                double* quael);
/* unggp is not read. */
void isoqccelel(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* ngrou, const int* intmat, const int* idiag,
                const double* coord, const double* unggp, const double* quamx, double* voell,
                double* quael);

void isoqmmelet(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* imimx, const int* intmat, const double* coord,
                const double* unggp, double* volel, double* quael);
void isoquaelet(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* intmat, const double* coord, const double* unggp,
                double* volel, double* quael);
void isoqccelet(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* intmat, const double* coord, const double* unggp,
                double* volel, double* quael);
/* min(l_min/b, a_min/b^2, V6/b^3), b the smallest base length (component 10) of the vertices,
   1 when the record has fewer than 10 components; in the stretched frame min(l_min, a_min, V6). */
void lremrksmal(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                const int* nelem, const int* intmat, const double* coord, const double* unggp,
                double* volel, double* sizel);

/* The range routines of the et forms: elements nele0..nele1; quamx (quami) is the value
   written for a non-positive volume. */
void isoqmmelet_p(const int* ndimn, const int* nnode, const int* nungg, const int* imimx,
                  const int* npoin, const int* nelem, const int* nele0, const int* nele1,
                  const int* intmat, const double* coord, const double* unggp, const double* quamx,
                  double* velem, double* quael);
void isoquaelet_p(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                  const int* nelem, const int* nele0, const int* nele1, const int* intmat,
                  const double* coord, const double* unggp, const double* quamx, double* velem,
                  double* quael);
void isoqccelet_p(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                  const int* nelem, const int* nele0, const int* nele1, const int* intmat,
                  const double* coord, const double* unggp, const double* quamx, double* velem,
                  double* quael);
void lremrksmal_p(const int* ndimn, const int* nnode, const int* nungg, const int* npoin,
                  const int* nelem, const int* nele0, const int* nele1, const int* intmat,
                  const double* coord, const double* unggp, const double* quami, double* velem,
                  double* sizel);

/* uintp(13): the stretching record of the element intmat(1:4) from the per-vertex records
   unkno(nungg, *): orthonormal right-handed s1, s2, s3 (components 1-9) and the mean base
   length, factors and scalar (10-13). Components beyond nungg read as 0. */
void locelstr(const int* nnode, const int* nungg, const int* npoin, const int* intmat,
              const double* unkno, double* uintp);

/* Volumes and validity of candidates laid out as the el forms: voell = V6; iroff 1 when V6 <= 0
   or V6 is below its rounding bound, 2 (over 1) when htar2 > 0 exceeds the squared smallest
   height. idiag is not read. */
void isoquavol(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const int* ngrou, const int* intmat, const int* idiag, const double* coord,
               double* voell, int* iroff, const double* htar2);

#ifdef __cplusplus
}
#endif
