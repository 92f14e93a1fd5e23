// Internal to the metric-aware point filter: the per-octant equivalent metrics and the point
// eigen-decompositions they are built from, and the operations the search and the insertion
// share with their computation.
#pragma once

#include <utility>

#include "core/foundation/table.h"
#include "core/kernel/services/search/point_octree.h"

namespace dravik::detail {

// Rows of ocmet and anisoct per octant.
inline constexpr int kOcmetRows = 18;
inline constexpr int kAnisoctRows = 9;

// The octree with its equivalent metrics ocmet(18, .) and flags anisoct(9, .), which the
// metric computations read.
struct MetricOctree {
  OctantView oct;
  double* ocmet;
  const int* anisoct;
};

// The points' metrics: eigenvalues (3, .) ascending, eigenvectors (9, .) by columns, flags.
struct PointEigen {
  const double* eigval;
  const double* eigvec;
  const int* anisopt;
};

// How octant metrics are merged.
struct MergeRule {
  int ianiso;  // 0 isotropic, 1 axes kept, 2 simultaneous reduction
  int iskip;   // 1: elements without anisotropy merge as spheres
};

// Full (itask 1) or incremental (itask 2) metric of octant j (itype 1 leaf, 2 internal), iocl
// the child changed or merged last; returns info.
int anisotropic_metric(const MetricOctree& t, const PointEigen& pts, const MergeRule& rule, int j,
                       int iocl, int itype, int itask);
void isotropic_metric(const MetricOctree& t, const PointEigen& pts, int j, int iocl, int itype,
                      int itask);
// The flavour rule.ianiso asks for.
int octant_metric(const MetricOctree& t, const PointEigen& pts, const MergeRule& rule, int j,
                  int iocl, int itype, int itask);

// Flags of leaf j from its points (rows 1..n and 9), anisoct(9, .) writable.
void leaf_flags(const OctantView& o, const int* anisopt, int* anisoct, int j);
// Flags of internal octant j from its children.
void internal_flags(const OctantView& o, int* anisoct, int j);
// Carries anisoct(9, j) up to the root.
void carry_flags_up(const OctantView& o, int* anisoct, int j);

// Stores point ipoin of coord(ld, .) and updates the metrics; returns {ierro, info}.
std::pair<int, int> insert_with_metrics(const OctantArrays& o, int mocta, int& nocta,
                                        const double* coord, int ld, int ipoin, double* ocmet,
                                        int* anisoct, const PointEigen& pts, int istrat,
                                        const MergeRule& rule);

}  // namespace dravik::detail
