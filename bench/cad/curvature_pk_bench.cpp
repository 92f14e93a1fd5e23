// EG_curvaturePk calls per second at orders 2, 3 and 4 on a bicubic rational B-spline face, on
// one thread. `ninja bench_cad_curvature_pk && bench/cad/bench_cad_curvature_pk`.
#include <unistd.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "bench/bench_clock.h"
#include "core/cad/curvature_pk.h"
#include "core/cad_model/model.h"
#include "core/foundation/exit.h"

jmp_buf ex_buf__;

int main() {
  const int n = 6;
  TColgp_Array2OfPnt poles(1, n, 1, n);
  TColStd_Array2OfReal w(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      poles(i, j) = gp_Pnt(i, j, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j));
      w(i, j) = 1.0 + 0.2 * ((i + j) % 3);
    }
  }
  TColStd_Array1OfReal knots(1, 4);
  TColStd_Array1OfInteger mult(1, 4);
  for (int k = 1; k <= 4; ++k) {
    knots(k) = k - 1;
    mult(k) = k == 1 || k == 4 ? 4 : 1;
  }
  Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, w, knots, knots, mult, mult, 3, 3);
  const std::string path = "/tmp/bench_curvature_pk_" + std::to_string(getpid()) + ".brep";
  BRepTools::Write(BRepBuilderAPI_MakeFace(s, 1e-7).Face(), path.c_str());
  ego context, model;
  EG_open(&context);
  if (EG_loadModel(context, 0, path.c_str(), &model) != 0) return 1;
  unlink(path.c_str());
  int nbody, nface;
  ego *bodies, *faces;
  EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  EG_getBodyTopos(bodies[0], nullptr, CAD_FACE, &nface, &faces);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> t(0.05, 2.95);
  for (int deg = 2; deg <= 4; ++deg) {
    const int calls = 20000;
    double sum = 0.0;
    const auto t0 = dravik::bench::Clock::now();
    for (int c = 0; c < calls; ++c) {
      double uv[2] = {t(rng), t(rng)}, crva[8];
      EG_curvaturePk(deg, faces[0], uv, crva);
      sum += crva[4];
    }
    const double sec = dravik::bench::seconds_since(t0);
    std::printf("EG_curvaturePk deg %d: %.0f calls/s (checksum %.6g)\n", deg, calls / sec, sum);
  }
  EG_free(faces);
  EG_close(context);
  return 0;
}
