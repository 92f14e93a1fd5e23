// The metric-aware point filter: the octree of the point filter (point_filter.h, npoci 11,
// npocr 6) whose octants carry an equivalent metric standing for the metrics of every point
// below them, searched depth first, nearest child first, skipping the children that cannot
// hold a point within metric length 0.71 of a candidate.
//
// Per octant: ocmet(18, .) rows 1..6 the equivalent metric (packed m11 m12 m13 m22 m23 m33),
// 7..9 its eigenvalues (row 7 the smallest, a lower bound of every point metric below), 10..18
// its eigenvectors by columns; anisoct(9, .) rows 1..8 the anisotropy flags of a leaf's points
// or of an internal octant's children, row 9 the largest flag below. An empty leaf holds the
// sphere 1e-9 in rows 1..9. Points: eigenvalues eigva(3, .) ascending, eigenvectors eigve(9, .),
// anisopt 0 when the point may be taken as the sphere of its smallest eigenvalue.
// ianiso 0 keeps only row 7 (isotropic), 1 merges with the axes of the octant kept, 2 with the
// union by simultaneous reduction. Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Equivalent metrics and flags of every octant, children before parents; prints the line
   "Skipped n octants (p%)". ierro = 1, no octant touched, when mstac < nocta. */
void equivmetsoct(const int* npoci, const int* npocr, const int* nocta, const int* npoin,
                  const double* coord, const double* eigva, const double* eigve, const int* locta,
                  const double* rocta, double* ocmet, const int* anisopt, int* anisoct, int* pmark,
                  int* mark, const int* mstac, int* stack, const int* ianiso, const int* iskip,
                  int* ierro);
/* Anisotropic metric of octant iocta: itype 1 leaf, 2 internal; itask 1 full, 2 after its last
   point or its child iocl changed. info 1 when an update fell back to the full computation.
   A leaf update with ianiso neither 1 nor 2 ends the run with the usage code. */
void equivmet_aniso(const int* npoci, const int* npocr, const int* nocta, const int* npoin,
                    const double* eigval, const double* eigvec, const int* locta,
                    const double* rocta, double* ocmet, const int* anisopt, const int* anisoct,
                    const int* iocta, const int* iocl, const int* itype, const int* itask,
                    const int* ianiso, const int* iskip, int* info);
/* Isotropic value ocmet(7, iocta), full or after a change; info = 0. */
void equivmet_iso(const int* npoci, const int* npocr, const int* nocta, const int* npoin,
                  const double* eigval, const double* eigvec, const int* locta, const double* rocta,
                  double* ocmet, const int* iocta, const int* iocl, const int* itype,
                  const int* itask, int* info);

/* Merges the ellipsoid (eigvec, eigval) into (eigvel, eigl) keeping the axes of eigvel: for
   the second and third axes x, eigl(k) = min(eigl(k), x^T M x), then all three scaled down
   as far as needed for the octant to hold the other ellipsoid. */
void resolve2ell(const double* eigvec, const double* eigval, double* eigvel, double* eigl);
/* (eigvel, eigl) becomes an ellipsoid holding both, by simultaneous reduction; unchanged when it
   holds the other already. diag (0/1) traces the computation. */
void resolve2ell2(const double* eigvec, const double* eigval, double* eigvel, double* eigl,
                  const int* diag, const int* iocta, const int* itype);
/* eigl(k) = min(eigl(k), lambda). */
void resolvesphell(const double* lambda, double* eigl);
/* The full symmetric mat(3, 3) of a packed metric. */
void expandmet(const double* met, double* mat);
/* c (packed) = a mat a^T when left = 1, else a^T mat a. */
void mconjp(const double* mat, const double* a, double* c, const int* left);
/* Carries anisoct(9, iocta) up to the root. */
void updtanisoeqmet(const int* npoci, const int* nocta, const int* locta, int* anisoct,
                    const int* iocta);

/* Global acceptance of candidate coopo (metric metpo): the exact length to the points of its
   own leaf, then the search with the squared size bound d2max (every stored point metric is at
   least I / d2max). ikeep 1 accepted, 0 rejected; ikeep = 2 on entry traces the search. */
void keeppoglomet(const int* npoci, const int* npocr, const int* mocta, const int* nocta,
                  const int* npoin, const double* coord, const double* met, const double* d2max,
                  const double* coopo, const double* metpo, const double* eigval,
                  const double* eigvec, const int* locta, const double* rocta, int* ikeep,
                  int* istat, int* ierro);
void filcloserglo(const int* npoci, const int* npocr, const int* npoin, const int* nocta,
                  const double* coord, const double* met, const int* locta, const double* rocta,
                  const double* coopo, const double* metpo, const double* d2max, int* ikeep,
                  int* ierro);
/* Pushes on lochk(nochk+1..) the children of iocta that may hold a point within 0.71 of coop
   when every point metric below is at least I / d2max, the nearest last. ierro = 1 when the
   stack would pass mochk. */
void sort_children(const int* npoci, const int* npocr, const int* nocta, const int* locta,
                   const double* rocta, const int* mochk, int* nochk, int* lochk,
                   const double* coop, const double* metpo, const double* d2max, const int* iocta,
                   int* ierro);

/* Local acceptance with the per-octant equivalent metrics; istat(1) internal octants
   expanded, istat(2) those expanded with the isotropic rule. */
void keeppolocmet(const int* npoci, const int* npocr, const int* mocta, const int* nocta,
                  const int* npoin, const double* coord, const double* met, const int* pmark,
                  int* mark, const double* coopo, const double* metpo, const double* eivap,
                  const int* locta, const double* rocta, const double* ocmet, const int* anisopt,
                  const int* anisoct, const int* ianiso, const int* iskip, int* ikeep, int* istat,
                  int* ierro);
void filcloserloc(const int* npoci, const int* npocr, const int* npoin, const int* nocta,
                  const double* coord, const double* met, const int* pmark, int* mark,
                  const int* locta, const double* rocta, const double* ocmet, const double* coopo,
                  const double* metpo, const double* eivap, const int* anisopt, const int* anisoct,
                  const int* ianiso, const int* iskip, int* ikeep, int* istat, int* ierro);
/* sort_children with the children's equivalent metrics; empty children are dropped. */
void sort_children_aniso(const int* npoci, const int* npocr, const int* nocta, const int* locta,
                         const double* rocta, const double* ocmet, const int* mochk, int* nochk,
                         int* lochk, const double* coop, const double* metpo, const int* iocta,
                         int* ierro);
/* A lower bound of the metric length (law idist) from coop (metric metp) to any point of the
   box of octant iocta measured with its equivalent metric. */
double distprect(const int* nocta, const int* npocr, const double* rocta, const double* ocmet,
                 const int* iocta, const double* coop, const double* metp, const int* idist);
/* proj: the point of the box bb (xmin, xmax, ymin, ymax, zmin, zmax) nearest to coop. */
void projptbox(const double* coop, const double* bb, double* proj);
/* i(1..n) reordered by decreasing d(i(.)); d(1..n) reordered decreasingly. 1 <= n <= 8. */
void sortupto8rf(int* i, const double* d, const int* n);
void sortupto8r(double* d, const int* n);

/* Stores point ipoin, splitting a full leaf at its box centre (istrat 1) or at the medians of
   its points, and updates the equivalent metrics and flags of the leaf, of the octants a split
   made and of the path to the root. ierro = 1, the point not stored, when a leaf holds more
   than 101 points, the octants run out or the full leaf's points all sit at ipoin. */
void inspoifileqmet(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                    int* nocta, const int* npoin, const int* ipoin, const double* coord,
                    const double* eigva, const double* eigve, int* locta, double* rocta,
                    double* ocmet, const int* anisopt, int* anisoct, const int* istrat,
                    const int* ianiso, const int* iskip, int* ierro, int* info);
/* Leaf depths (the root's children at depth 1) and fill: largest, mean, smallest depth, the
   number of leaves, the mean number of points per leaf and the mean depth of a point (0 when
   no point is stored). */
void octstats(const int* npoci, const int* nocta, const int* locta, int* mxdep, double* avdep,
              int* mndep, int* nleaf, double* avpts, double* avdpa);
/* Checks that the leaf of point ipoin exists (ierro 1) and holds points (ierro 2); the update
   itself does not exist: reaching it ends the run with the error code. */
void updatefiltermet(const int* npoci, const int* npocr, const int* nocta, const int* npoin,
                     const double* coord, const double* eigval, const double* eigvec,
                     const int* locta, const double* rocta, const double* ocmet, const int* ipoin,
                     const int* istrad, int* ierro);
/* Turns the vertices and their metrics by -theta about the vertical axis through the centre of
   their bounding box. */
void rotate_mesh(const int* npoin, double* coord, double* met, const double* theta);

#ifdef __cplusplus
}
#endif
