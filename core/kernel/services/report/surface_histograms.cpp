#include "core/kernel/services/report/surface_histograms.h"

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/report/histogram_rows.h"

namespace {

// The report over the live faces that `taken` accepts, their qualities times `scale`.
template <class Taken>
void report_faces(int nface, const double* qface, const int* bface, double scale, Taken&& taken) {
  dravik::detail::MeasureHistogram h;
  dravik::kernel::for_each_live_face(dravik::table<4>(bface), nface, [&](int f) {
    if (taken(f)) h.add(qface[f - 1] * scale, f);
  });
  h.print(dravik::detail::say("  -- Surface element quality"));
}

constexpr double kRaw = dravik::detail::kInvTriQuality;

}  // namespace

namespace dravik::detail {

void report_curved_face_quality(int nface, const double* qface, const int* bface) {
  report_faces(nface, qface, bface, 1.0, [](int) { return true; });
}

}  // namespace dravik::detail

extern "C" {

void histfacqua(const int*, const int* nface, const double*, const double* qface,
                const int* bface) {
  report_faces(*nface, qface, bface, kRaw, [](int) { return true; });
}

void histfacquamrk(const int*, const int* nface, const double*, const double* qface,
                   const int* bface, const int* mark, const int* fmark) {
  report_faces(*nface, qface, bface, kRaw, [&](int f) { return fmark[f - 1] == *mark; });
}

void histfacquafx(const int*, const int* nface, const double*, const double* qface,
                  const int* bface, const int* lfasu, const int* nsurf, const int* fxsrf) {
  report_faces(*nface, qface, bface, kRaw, [&](int f) {
    const int ref = lfasu[f - 1];
    return ref < 1 || ref > *nsurf || fxsrf[ref - 1] != 1;
  });
}

}  // extern "C"
