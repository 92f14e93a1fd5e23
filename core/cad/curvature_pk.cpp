#include "core/cad/curvature_pk.h"

#include <cstdio>

#include "core/cad/model/model.h"

namespace {

constexpr int kMaxDer = 7;
constexpr int kUnsupported = -23;  // the CAD library's status for an unsupported kind or order

}  // namespace

extern "C" int EG_curvaturePk(int deg, ego face, double* uv, double* crva) {
  if (deg >= 5) {
    std::printf("EG_curvaturePk : degree %d is not supported\n Please increase MAXDER = %d\n",
                deg + 2, kMaxDer);
    return kUnsupported;
  }
  if (deg <= 1) return EG_curvature(face, uv, crva);
  return kUnsupported;
}
