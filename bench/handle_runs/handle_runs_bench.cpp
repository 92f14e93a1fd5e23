// A solver's loop on one kept handle under a moving size field: per cycle the code, the
// vertices, the share of edges longer than sqrt 2 in the cycle's size, the wall time of
// kroi_adapmesh and of the set-up of the mesh it was given (on a handle of its own).
// Usage: bench_handle_runs [h0 [cycles]]   (defaults 0.15 and 5).
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/quiet_stdout.h"
#include "core/handles/handles.h"
#include "mesh_readback.h"

namespace {

double h0 = 0.15;

std::array<double, 6> size_at(const double* x, int k) {
  const double d = x[0] - 0.2 * k;
  const double h = h0 * (1 - 0.6 * std::exp(-20 * d * d));
  const double l = 1 / (h * h);
  return {l, 0, 0, l, 0, l};
}

// What a handle holds, as a mesh file would.
dravik::test::MeshFile held(kroi_api h) {
  dravik::test::MeshFile m;
  kroi_int nv = 0, nt = 0, ne = 0, ref = 0;
  kroi_getnbrvertices(h, &nv);
  kroi_getnbrtriangles(h, &nt);
  kroi_getnbrtetrahedra(h, &ne);
  for (int i = 1; i <= nv; ++i) {
    double x[3];
    kroi_getithvertex(h, i, x, &ref);
    m.ver.push_back({x[0], x[1], x[2]});
    m.verref.push_back(ref);
  }
  for (int f = 1; f <= nt; ++f) {
    kroi_int is[3];
    kroi_gettriangle(h, f, is, &ref);
    m.tri.push_back({is[0], is[1], is[2]});
    m.triref.push_back(ref);
  }
  for (int e = 1; e <= ne; ++e) {
    kroi_int is[4];
    kroi_gettetrahedron(h, e, is, &ref);
    m.tet.push_back({is[0], is[1], is[2], is[3]});
    m.tetref.push_back(ref);
  }
  return m;
}

// A handle sized for the loop holding m, not yet set up.
kroi_api filled(const dravik::test::MeshFile& m, int room) {
  kroi_api h = kroi_new();
  kroi_setmaxsizes(h, room, room, 7 * room);
  for (size_t i = 0; i < m.ver.size(); ++i) kroi_addvertex(h, m.ver[i].data(), m.verref[i]);
  for (size_t f = 0; f < m.tri.size(); ++f) kroi_addtriangle(h, m.tri[f].data(), m.triref[f]);
  for (size_t e = 0; e < m.tet.size(); ++e) kroi_addtetrahedron(h, m.tet[e].data(), m.tetref[e]);
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  h0 = argc > 1 ? std::atof(argv[1]) : 0.15;
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 5;
  const dravik::test::MeshFile start = dravik::test::read_mesh_file(DRAVIK_BOX_BALL);
  if (!start.ok || h0 <= 0) return 1;
  // About 4 vertices per h^3 at the smallest size, and room to spare.
  const int room = 20000 + static_cast<int>(8 / std::pow(0.4 * h0, 3));
  kroi_api h = nullptr;
  {
    dravik::bench::QuietStdout q;
    h = filled(start, room);
    if (kroi_setdatastructure(h) != 0) return 1;
  }
  std::printf("cycle code vertices long>sqrt2 run_s set-up_s\n");
  for (int k = 1; k <= cycles; ++k) {
    const dravik::test::MeshFile given = held(h);
    std::vector<std::array<double, 6>> met;
    for (size_t i = 0; i < given.ver.size(); ++i) {
      const auto m = size_at(given.ver[i].data(), k);
      kroi_setithmetric(h, static_cast<kroi_int>(i + 1), m.data());
    }
    // The set-up alone, on a handle of its own holding the same mesh.
    kroi_api alone = nullptr;
    double setup_s = 0, run_s = 0;
    int code = 0;
    {
      dravik::bench::QuietStdout q;
      alone = filled(given, room);
      const auto t0 = dravik::bench::Clock::now();
      kroi_setdatastructure(alone);
      setup_s = dravik::bench::seconds_since(t0);
      const auto t1 = dravik::bench::Clock::now();
      code = kroi_adapmesh(h, nullptr);
      run_s = dravik::bench::seconds_since(t1);
    }
    kroi_free(alone);
    const dravik::test::MeshFile got = held(h);
    for (const auto& v : got.ver) {
      const auto m = size_at(v.data(), k);
      met.push_back({m[0], m[1], m[3], m[2], m[4], m[5]});  // file order
    }
    const auto fig = dravik::test::mesh_figures(got, met, 0.0, std::sqrt(2.0));
    std::printf("%5d %4d %8zu %10.2f%% %6.2f %8.3f\n", k, code, got.ver.size(),
                100 * fig.long_share, run_s, setup_s);
    std::fflush(stdout);
  }
  kroi_free(h);
  return 0;
}
