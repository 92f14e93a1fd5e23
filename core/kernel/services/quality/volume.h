// Euclidean validity of tetrahedra: signed volumes (velem = six times the volume), squared
// smallest heights and the feet of the altitudes. Kernel routines, arguments by address;
// dead slots (intmat(1,ie) <= 0) are skipped and left untouched. iroff: 0 valid, 1 invalid
// volume, 2 height too small.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* velem of the live tetrahedra iele0..iele1; vmin, vmax: running extremes of the positive
   ones (initialised by the caller); non-positive volumes reported when idiag is 1; iroff 0. */
void voltet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
            const int* nelem, const int* iele0, const int* iele1, const int* intmat,
            const double* coord, double* velem, double* vmin, double* vmax, const int* idiag,
            int* iroff);
/* As voltet without the extremes; iroff 1 when a volume is not positive. */
void voltetloc(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const int* iele0, const int* iele1, const int* intmat, const double* coord,
               double* velem, const int* idiag, int* iroff);
/* One tetrahedron intmat(1:4): velem and helem scalars (helem 0 when inverted). */
void voltetloc0(const int* ndimn, const int* nnode, const int* npoin, const int* intmat,
                const double* coord, double* velem, double* helem, int* iroff);
/* vmin: smallest velem (any sign); hmin: smallest squared height; flag 2 when a height is
   below 1/150 of the element's shortest squared edge; nneg: the inverted ones. */
void voltetloc2(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                const int* iele0, const int* iele1, const int* intmat, const double* coord,
                double* velem, int* iroff, int* nneg, double* vmin, double* hmin);
/* The cavity test: inverted, flat within rounding of the volume's expansion, or squared
   height below htar2; vmin = squared height of the last element passing both volume tests
   (-1 if none). */
void voltetloc3(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                const int* iele0, const int* iele1, const int* intmat, const double* coord,
                double* velem, int* iroff, int* nneg, double* vmin, const double* htar2);
/* (b-a) x (c-a) . (d-a) for four points of three reals. */
double volsimp(const double* a, const double* b, const double* c, const double* d);
/* height(3,4): foot of the altitude from vertex i on face i; lnorm(3,4) the unit face normals,
   ledge(3,6) the edge vectors; ierro 1 when a face normal is null (its point left at 0). */
void tetheight(const int* npoin, const double* coord, const int* intmat, double* ledge,
               double* lnorm, double* height, int* ierro);
/* As tetheight, moving a foot to 1.05 htar from the face (ltry(i) = 1) when the height
   is below htar. */
void optheight(const int* npoin, const double* coord, const int* intmat, double* lnorm,
               double* height, int* ltry, const double* htar, int* ierro);

#ifdef __cplusplus
}
#endif
