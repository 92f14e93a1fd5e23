// Calls per second of the CAD layer on analytic faces (plane, cylinder, sphere): evaluation,
// inversion without and with a guess, on one thread and on eight sharing the model.
// `ninja bench_cad_layer && bench/cad/bench_cad_layer`.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/cad_model/model.h"

namespace {

enum class Call { kEvaluate, kInvert, kInvertGuess };

// Runs the call on the face for the points; returns the number of calls made.
long run(ego face, const std::vector<double>& pts, Call call) {
  long calls = 0;
  double uv[2], out[18];
  for (size_t i = 0; i + 2 < pts.size(); i += 3, ++calls) {
    const double* p = &pts[i];
    switch (call) {
      case Call::kEvaluate:
        uv[0] = p[0];
        uv[1] = p[1];
        EG_evaluate(face, uv, out);
        break;
      case Call::kInvert:
        EG_invEvaluate(face, p, uv, out);
        break;
      case Call::kInvertGuess:
        uv[0] = 0.1;
        uv[1] = 0.1;
        EG_invEvaluateGuess(face, p, uv, out);
        break;
    }
  }
  return calls;
}

double per_second(ego face, const std::vector<double>& pts, Call call, int threads) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<long> calls(threads);
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; ++k) pool.emplace_back([&, k] { calls[k] = run(face, pts, call); });
  for (auto& t : pool) t.join();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  long total = 0;
  for (long c : calls) total += c;
  return total / s;
}

}  // namespace

int main() {
  const std::string path = "/tmp/dravik_cad_layer_bench_" + std::to_string(getpid()) + ".brep";
  if (dravik::detail::cad_write_test_model(
          path.c_str(), "box 0 0 0 1 1 1; cylinder 3 0 0 2 1; sphere 0 0 3 1") != CAD_SUCCESS)
    return 1;
  ego context = nullptr, model = nullptr;
  EG_open(&context);
  const int status = EG_loadModel(context, 0, path.c_str(), &model);
  unlink(path.c_str());
  if (status != CAD_SUCCESS) return 1;
  int nbody;
  ego* bodies;
  EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-1, 4);
  std::vector<double> pts(3 * 20000);
  for (double& x : pts) x = d(rng);
  const char* names[] = {"EG_evaluate", "EG_invEvaluate", "EG_invEvaluateGuess"};
  std::printf("%-10s %-20s %14s %14s\n", "face", "call", "1 thread /s", "8 threads /s");
  for (int b = 0; b < nbody; ++b) {
    int n;
    ego* faces;
    EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &n, &faces);
    for (int k = 0; k < n; ++k) {
      ego f = faces[k];
      const int kind = f->geom->mtype;
      if (kind == CAD_PLANE && b > 0) continue;  // one plane is enough
      const char* label = kind == CAD_PLANE         ? "plane"
                          : kind == CAD_CYLINDRICAL ? "cylinder"
                          : kind == CAD_SPHERICAL   ? "sphere"
                                                    : "other";
      for (int c = 0; c < 3; ++c) {
        std::printf("%-10s %-20s %14.0f %14.0f\n", label, names[c],
                    per_second(f, pts, static_cast<Call>(c), 1),
                    per_second(f, pts, static_cast<Call>(c), 8));
      }
      if (kind == CAD_PLANE) break;
    }
    EG_free(faces);
  }
  EG_close(context);
  return 0;
}
