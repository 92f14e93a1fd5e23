// The one place where a run's sizes are put together: the metric the run acquired (a field's
// metric normalised to its complexity, a given metric, a metric file, -hmax) meets the bound
// (the walls' curvature sizes, layer blending, a background metric, sizing sources), the result
// is graded once and, when a complexity is asked, the acquired part is scaled so that the
// composed, graded and truncated metric has it. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/metric/estimate/fields_to_metric.h"

namespace dravik::detail {

// The gradation that joins the walls' sizes to a given metric when -hgrad is not given: the
// sizes grow in the metric's own space, as the propagation of the walls' sizes into the volume
// grew them (h + d ln 1.5 at distance d), but along the mesh's edges, so a plane mesh's border
// reaches its plane too.
inline constexpr Grading kBoundGradation{1.5, 50, 2, 0.05};

// What is graded, and how: the whole composition, or only the bound before it meets a given
// metric (which is the user's and keeps its sizes wherever the bound is not finer).
struct SizeGrading {
  Grading grading{};
  bool whole = false;
};

// The gradation of a run. hgrad is the -hgrad given (0 or less: none); asked the law, passes and
// factor growth the option block holds for it. A metric of solution fields is graded whole in
// its own space (law 2) at hgrad, or 1.8 when none is given; another metric is graded whole at
// hgrad as the options state, or else only the bound is graded (kBoundGradation). A factor of 1
// grades nothing.
SizeGrading size_gradation(double hgrad, const Grading& asked, bool from_fields);

struct SizeTargets {
  // Above 0: the acquired metric is scaled so that the composition has this complexity.
  double complexity = 0.0;
  SizeGrading grading;
  // The estimate's gradient per vertex (3 reals, normalised in place) for the mapped gradation
  // (-hgrad-map), or null.
  double* directions = nullptr;
  // What the acquired metric is, in the messages: "METRIC OF THE SOLUTION FIELDS", ...
  const char* acquired = "METRIC";
};

struct ComposedSizes {
  double density = 0.0;  // of the composed metric, truncated to the size bounds
  double scale = 1.0;    // the factor the acquired metric took
  int evaluations = 0;
};

// Composes the sizes into v.metric.met, which holds the acquired metric on entry, and grades
// them. The bound is v.metric.metsrf at the boundary vertices, the blending of the domains
// lines.ndomn tags, the background metric (iopt(74) = 1) and the record's sources; they act on
// v.metric.met, which must be the record's usrmet1. The edges of the gradation are built into
// v.edges (without the layers' when *v.metric.iblmet is 1). The result is not truncated: the
// caller truncates once, after its hook. A complexity that cannot be met (the bound leaves the
// acquired metric less than half of it, or -hmin holds the sizes above it) is said on stderr.
ComposedSizes compose_sizes(MeshView& v, const SizeTargets& t);

}  // namespace dravik::detail
