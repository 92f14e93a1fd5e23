// Time of the volume generator: the points of a surface mesh file (its triangles and the
// vertices they use) embedded in a tetrahedral mesh of their box, or n random points in a cube.
// Prints the insertions per second (box corners and cell centres included), the tetrahedra, the
// surface points left out, the volume against the box's and the peak memory.
// Usage: bench_kernel_volume_generation [file.mesh | random n] [report]
//        (tests/data/part.mesh by default; sphere.mesh is the small one).
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/generation/meshers/volume_generation.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "mesh_readback.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::peak_resident_mb;
using dravik::bench::seconds_since;

namespace {

struct Points {
  std::vector<double> coord;  // 3 per point
  std::vector<int> tris;      // 3 per triangle, renumbered
};

// The triangles of a mesh file and the vertices they use, renumbered in order.
Points surface_of(const std::string& file) {
  const auto m = dravik::test::read_mesh_file(file);
  Points p;
  if (!m.ok) return p;
  std::map<int, int> renum;
  for (const auto& t : m.tri)
    for (int v : t) renum[v] = 0;
  for (auto& [old, now] : renum) {
    now = static_cast<int>(p.coord.size() / 3) + 1;
    const auto& x = m.ver[static_cast<std::size_t>(old - 1)];
    p.coord.insert(p.coord.end(), x.begin(), x.end());
  }
  for (const auto& t : m.tri)
    for (int v : t) p.tris.push_back(renum[v]);
  return p;
}

Points random_points(int n) {
  std::mt19937_64 gen(20261215);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Points p;
  p.coord.resize(3 * static_cast<std::size_t>(n));
  for (double& x : p.coord) x = u(gen);
  return p;
}

double volume6(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : std::string(DRAVIK_BENCH_DATA) + "/part.mesh";
  const bool random = what == "random";
  const Points s =
      random ? random_points(argc > 2 ? std::atoi(argv[2]) : 1000000) : surface_of(what);
  const int n = static_cast<int>(s.coord.size() / 3);
  if (n < 4) {
    std::fprintf(stderr, "no points in %s\n", what.c_str());
    return 1;
  }

  DravikMesh rec;
  dravik_NullifyMesh(&rec);
  int size = 1 << 16, nbobj = 4096;
  gloinihashefr(&rec.imsh, &size, &nbobj);
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6, nopt = 512, mark = 0, nsurf = 1;
  // Room for the box corners and one centre per empty cell of the point filter.
  int npoin = n, nface = static_cast<int>(s.tris.size() / 3), nelem = 0;
  int nboun = random ? 0 : n;
  int mpoin = 2 * n + 1024, mboun = nboun + 8, mface = std::max(nface, 1);
  // The waves do not compact: every cavity leaves its old elements behind, some 30 a point.
  int melem = 36 * (n + n / 4 + 1024);
  const auto mp = static_cast<std::size_t>(mpoin), me = static_cast<std::size_t>(melem);
  const auto mf = static_cast<std::size_t>(mface), mb = static_cast<std::size_t>(mboun);
  std::vector<int> iopt(512, 0);
  std::vector<double> dopt(512, 0.0);
  std::vector<double> coord(3 * mp, 0.0), met(6 * mp, 0.0), bconr(5 * mb, 0.0);
  std::copy(s.coord.begin(), s.coord.end(), coord.begin());
  for (std::size_t ip = 0; ip < mp; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1;
  std::vector<int> lpoib(mp, 0), bconi(6 * mb, 0), base(mp, 0), lpoin(mp, 0), pmark(mp, 0),
      colpoi(mp, 0);
  for (int ip = 1; ip <= nboun; ++ip) {
    lpoib[static_cast<std::size_t>(ip - 1)] = ip;
    bconi[6 * static_cast<std::size_t>(ip - 1)] = ip;
  }
  std::vector<int> bface(4 * mf, 0), fsufa(4 * mf, 0), lfasu(mf, 1), fmark(mf, 0);
  for (int f = 0; f < nface; ++f)
    for (int j = 0; j < 3; ++j)
      bface[4 * static_cast<std::size_t>(f) + j] = s.tris[3 * static_cast<std::size_t>(f) + j];
  std::vector<double> aface(mf, 0.0), qface(mf, 0.0), velem(me, 0.0), qelem(me, 0.0),
      helem(me, 0.0);
  std::vector<int> intmat(4 * me, 0), esuel(4 * me, 0), tmark(me, 0), coltet(me, 0);

  dravik::detail::MeshView v{};
  v.opt.izor = &rec.imsh, v.opt.nopt = nopt, v.opt.iopt = iopt.data(), v.opt.dopt = dopt.data();
  v.mesh.ndimn = ndimn, v.mesh.nnode = nnode, v.mesh.nconi = nconi, v.mesh.nconr = nconr,
  v.metric.nnmet = nnmet;
  v.mesh.mpoin = mpoin, v.mesh.melem = melem, v.mesh.mface = mface, v.mesh.mboun = mboun;
  v.mesh.npoin = &npoin, v.mesh.nelem = &nelem, v.mesh.nface = &nface, v.mesh.nboun = &nboun,
  v.lines.nsurf = &nsurf;
  v.mesh.coord = coord.data(), v.mesh.intmat = intmat.data(), v.mesh.esuel = esuel.data();
  v.bnd.bface = bface.data(), v.bnd.lfasu = lfasu.data(), v.bnd.fsufa = fsufa.data();
  v.bnd.bconi = bconi.data(), v.bnd.bconr = bconr.data(), v.bnd.lpoib = lpoib.data(),
  v.stamps.base = base.data();
  v.stamps.lpoin = lpoin.data(), v.stamps.pmark = pmark.data(), v.stamps.tmark = tmark.data();
  v.stamps.fmark = fmark.data(), v.stamps.mark = &mark, v.metric.met = met.data(),
  v.meas.colpoi = colpoi.data();
  v.meas.coltet = coltet.data(), v.meas.velem = velem.data(), v.meas.qelem = qelem.data();
  v.meas.helem = helem.data(), v.meas.aface = aface.data(), v.meas.qface = qface.data();

  const auto t0 = Clock::now();
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = setjmp(ex_buf__);
    if (code != 0) return;
    dravik::detail::generate_volume(v, nullptr);
  });
  const double secs = seconds_since(t0);
  if (code != 0) {
    std::fprintf(stderr, "%s\nthe generator ended with code %d\n", out.c_str(), code);
    return 1;
  }

  std::vector<char> vertex(static_cast<std::size_t>(npoin) + 1, 0);
  double vol6 = 0.0, min6 = 1e300;
  int live = 0;
  for (int ie = 1; ie <= nelem; ++ie) {
    const int* t = &intmat[4 * static_cast<std::size_t>(ie - 1)];
    if (t[0] <= 0) continue;
    ++live;
    auto x = [&](int k) { return &coord[3 * static_cast<std::size_t>(t[k] - 1)]; };
    const double d = volume6(x(0), x(1), x(2), x(3));
    vol6 += d;
    min6 = std::min(min6, d);
    for (int j = 0; j < 4; ++j) vertex[static_cast<std::size_t>(t[j])] = 1;
  }
  int inserted = 0, left_out = 0;
  for (int ip = 1; ip <= npoin; ++ip) inserted += vertex[static_cast<std::size_t>(ip)];
  for (int ip = 1; ip <= n; ++ip) left_out += !vertex[static_cast<std::size_t>(ip)];
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int ip = 0; ip < n; ++ip)
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], s.coord[3 * static_cast<std::size_t>(ip) + c]);
      hi[c] = std::max(hi[c], s.coord[3 * static_cast<std::size_t>(ip) + c]);
    }
  double box = 27.0;
  for (int c = 0; c < 3; ++c) box *= hi[c] - lo[c];
  std::printf("%s: %d points, %d triangles\n", random ? "random" : what.c_str(), n,
              static_cast<int>(s.tris.size() / 3));
  std::printf("  time %.3f s, %d vertices (%d added), %.0f insertions/s\n", secs, inserted,
              npoin - n, inserted / secs);
  std::printf("  %d tetrahedra, %.0f tetrahedra/s, smallest volume %.3e\n", live, live / secs,
              min6 / 6);
  std::printf("  points left out %d, volume / box volume %.15f\n", left_out, vol6 / 6 / box);
  std::printf("  peak memory %.0f MB\n", peak_resident_mb());
  // The generator's own report (its pass lines and the causes of the points it left out).
  if (argc > 3 || (!random && argc > 2)) std::printf("%s", out.c_str());
  dravik_FreeMesh(&rec);
  return 0;
}
