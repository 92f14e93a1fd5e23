// The mesh quality report: every live tetrahedron and boundary triangle measured in the
// metric, the per-element results stored in the record's arrays (velem, qelem, helem; aface,
// qface, rface), their extremes returned and printed with the ideal element at 1. Empty
// extremes read 1e30 (minimum) and -1 (maximum). Kernel routines, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Criterion icrit for both measures; iopt(58) the face-metric mapping, iopt(71) the
   verbosity (below 1 nothing is printed). */
void kr_quality(const int* nopt, const int* iopt, const int* icrit, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                const int* nelem, const int* nface, const int* nboun, const double* coord,
                const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                const int* fsufa, const int* lpoib, const int* bconi, const double* bconr,
                const int* nlayer, const int* iblmet, const int* colpoi, const int* coltet,
                const double* met, double* velem, double* qelem, double* helem, double* vmin,
                double* vmax, double* qemin, double* qemax, double* aface, double* qface,
                double* rface, double* amin, double* amax, double* qfmin, double* qfmax);
/* Extremes of the stored volumes and areas, skipping the constrained elements (iblmet > 0
   and coltet(ie) != 0, and the faces they own); iemin the first tetrahedron of the smallest
   volume; printed. */
void kr_prtvol(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* mpoin, const int* melem, const int* mface, const int* mboun,
               const int* npoin, const int* nelem, const int* nface, const int* nboun,
               const double* coord, const int* intmat, const int* esuel, const int* bface,
               const int* lfasu, const int* fsufa, const int* bconi, const double* bconr,
               const int* iblmet, const int* colpoi, const int* coltet, const double* velem,
               double* vmin, double* vmax, int* iemin, const double* aface, double* amin,
               double* amax);
/* Every extreme of the stored results over the unconstrained elements; without a counted
   face the surface extremes read 2 sqrt(3). Prints only faces of non-positive quality. */
void kr_prtqua(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* mpoin, const int* melem, const int* mface, const int* mboun,
               const int* npoin, const int* nelem, const int* nface, const int* nboun,
               const double* coord, const int* intmat, const int* esuel, const int* bface,
               const int* lfasu, const int* fsufa, const int* bconi, const double* bconr,
               const int* iblmet, const int* colpoi, const int* coltet, const double* met,
               const double* velem, const double* qelem, const double* helem, double* vmin,
               double* vmax, double* qemin, double* qemax, double* hemin, const double* aface,
               const double* qface, double* amin, double* amax, double* qfmin, double* qfmax);
/* Prints the record of vertex ipoin: coordinates and, for a boundary vertex, its kind,
   reference and tangent or normal. */
void prtvinfo(const int* ndimn, const int* npoin, const int* nboun, const int* nconi,
              const int* nconr, const double* coord, const int* bconi, const double* bconr,
              const int* lpoib, const int* ipoin);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The extremes kr_quality returns.
struct QualityExtremes {
  double vmin = 0, vmax = 0, qemin = 0, qemax = 0, amin = 0, amax = 0, qfmin = 0, qfmax = 0;
};

// kr_quality over records: the element measures go to meas (velem, qelem, helem, aface, qface)
// and the face normals to rface(3, nface).
QualityExtremes measure_quality(const ReadOnly<Options>& opt, int icrit,
                                const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                                const ReadOnly<Metric>& metric, const Measures& meas,
                                double* rface);

// kr_prtqua over records: the extremes of the stored measures over the unconstrained elements
// (iblmet > 0: colour 0, and the faces whose owner has colour 0). meas.helem may be null, for
// callers that keep no heights; hemin then stays 1e30.
struct StoredExtremes : QualityExtremes {
  double hemin = 1e30;
};
StoredExtremes stored_extremes(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                               const ReadOnly<Measures>& meas, int iblmet);

}  // namespace dravik::detail
#endif
