#include "kernel_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "capture.h"
#include "core/input/mesh_input.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/run_entries.h"
#include "host_jump.h"
#include "in_folder.h"

namespace dravik::test {

namespace {

const int kFaceOf[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};

}  // namespace

KernelRun::KernelRun(int points) {
  dravik_IniParser(&par);
  par.Verbose = 1;
  msh.mpoin = points;
  msh.melem = 7 * points;
  msh.mface = std::max(4000, points);
  msh.mboun = std::max(3000, points / 2);
  msh.medge = 8 * msh.mpoin + 8 * msh.melem;
  capture_stdout([&] { dravik_IniMesh(nullptr, &msh); });
  // read() sets the background up as a run does; until then it stays empty.
  bak = DravikBackMesh{};
  dir = temp_dir();
}

KernelRun::~KernelRun() {
  dravik_FreeOctree(&oct);
  dravik_FreeBackMsh(&bak);
  dravik_FreeCad(&msh);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
}

int KernelRun::read(const std::string& mesh, std::string* out) {
  {
    std::ifstream in(data_path(mesh), std::ios::binary);
    std::ofstream to(dir + "/" + mesh, std::ios::binary);
    to << in.rdbuf();
  }
  // The reader takes the name without its extension.
  const std::string stem = mesh.substr(0, mesh.rfind(".mesh"));
  std::free(par.InpNam);
  par.InpNam = strdup(stem.c_str());
  std::free(par.OutNam);
  par.OutNam = strdup((stem + ".o").c_str());
  InFolder at(dir);
  int code = 0;
  const std::string text = capture_stdout([&] {
    code = host_jump([&] {
      dravik_ReadMesh(&par, &msh, 0, nullptr);
      dravik::detail::build_background(par, msh, bak, oct);
    });
  });
  if (out != nullptr) *out = text;
  return code;
}

void KernelRun::set_metric(double lambda) {
  for (int ip = 0; ip < msh.npoin; ++ip) {
    double* m = msh.usrmet1[ip];
    m[0] = m[3] = m[5] = lambda;
    m[1] = m[2] = m[4] = 0.0;
  }
}

int KernelRun::run(std::string* out) {
  InFolder at(dir);
  int code = 0;
  const std::string text = capture_stdout([&] {
    code = host_jump([&] { dravik::detail::run_kernel(par, msh, bak, oct, imod, road); });
  });
  if (out != nullptr) *out = text;
  return code;
}

namespace {

double signed_volume(const DravikMesh& m, int e) {
  const int* t = m.intmat[e];
  const double* a = m.coord[t[0] - 1];
  double u[3][3];
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) u[k][c] = m.coord[t[k + 1] - 1][c] - a[c];
  return (u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
          u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
          u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0])) /
         6.0;
}

bool live(const DravikMesh& m, int e) { return m.intmat[e][0] > 0; }

}  // namespace

int KernelRun::live_tets() const {
  int n = 0;
  for (int e = 0; e < msh.nelem; ++e) n += live(msh, e);
  return n;
}

double KernelRun::volume() const {
  double v = 0;
  for (int e = 0; e < msh.nelem; ++e)
    if (live(msh, e)) v += signed_volume(msh, e);
  return v;
}

int KernelRun::non_positive() const {
  int n = 0;
  for (int e = 0; e < msh.nelem; ++e)
    if (live(msh, e) && !(signed_volume(msh, e) > 0.0)) ++n;
  return n;
}

std::string KernelRun::faults() const {
  std::ostringstream f;
  const DravikMesh& m = msh;
  using Key = std::array<int, 3>;
  auto key = [](int a, int b, int c) {
    Key k{a, b, c};
    std::sort(k.begin(), k.end());
    return k;
  };
  std::map<Key, int> open;  // tetrahedron faces without a neighbour
  for (int e = 0; e < m.nelem; ++e) {
    if (!live(m, e)) continue;
    const int* t = m.intmat[e];
    for (int j = 0; j < 4; ++j)
      if (t[j] < 1 || t[j] > m.npoin) f << "tet " << e + 1 << " vertex " << t[j] << "\n";
    for (int j = 0; j < 4; ++j) {
      const Key k = key(t[kFaceOf[j][0]], t[kFaceOf[j][1]], t[kFaceOf[j][2]]);
      const int n = m.esuel[e][j];
      if (n <= 0) {
        ++open[k];
        continue;
      }
      if (n > m.nelem || !live(m, n - 1)) {
        f << "tet " << e + 1 << " neighbour " << n << " dead\n";
        continue;
      }
      const int* o = m.intmat[n - 1];
      int back = 0, shared = 0;
      for (int i = 0; i < 4; ++i) {
        if (m.esuel[n - 1][i] == e + 1) ++back;
        for (int c = 0; c < 3; ++c) shared += o[i] == k[c];
      }
      if (back != 1 || shared != 3) f << "tet " << e + 1 << " face " << j + 1 << " mismatch\n";
    }
  }
  int faces = 0;
  for (int i = 0; i < m.nface; ++i) {
    const int* b = m.bface[i];
    if (b[0] <= 0) continue;
    ++faces;
    const Key k = key(b[0], b[1], b[2]);
    auto it = open.find(k);
    if (it == open.end())
      f << "face " << i + 1 << " is no open tetrahedron face\n";
    else
      open.erase(it);
  }
  for (const auto& [k, n] : open)
    f << "open tetrahedron face " << k[0] << " " << k[1] << " " << k[2] << " without triangle\n";
  if (faces == 0) f << "no boundary face\n";
  return f.str();
}

double KernelRun::plane_distance() const {
  double worst = 0;
  for (int ib = 0; ib < msh.nboun; ++ib) {
    const int ip = msh.bconi[ib][0];
    if (ip < 1 || ip > msh.npoin) continue;
    const double* x = msh.coord[ip - 1];
    double d = 1e30;
    for (int c = 0; c < 3; ++c) d = std::min({d, std::fabs(x[c]), std::fabs(x[c] - 1.0)});
    worst = std::max(worst, d);
  }
  return worst;
}

int KernelRun::corners_kept() const {
  int n = 0;
  for (int c = 0; c < 8; ++c) {
    const double want[3] = {double(c & 1), double((c >> 1) & 1), double((c >> 2) & 1)};
    for (int ip = 0; ip < msh.npoin; ++ip) {
      const double* x = msh.coord[ip];
      if (std::fabs(x[0] - want[0]) + std::fabs(x[1] - want[1]) + std::fabs(x[2] - want[2]) <
          1e-12) {
        ++n;
        break;
      }
    }
  }
  return n;
}

double KernelRun::unit_share(double lo, double hi, long long* edges) const {
  std::set<std::pair<int, int>> seen;
  long long in = 0;
  const int idist = 1;
  for (int e = 0; e < msh.nelem; ++e) {
    if (!live(msh, e)) continue;
    const int* t = msh.intmat[e];
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        const int p = std::min(t[a], t[b]), q = std::max(t[a], t[b]);
        if (!seen.insert({p, q}).second) continue;
        const double l = getlenedg3(msh.coord[p - 1], msh.usrmet1[p - 1], msh.coord[q - 1],
                                    msh.usrmet1[q - 1], &idist);
        in += l >= lo && l <= hi;
      }
  }
  if (edges != nullptr) *edges = static_cast<long long>(seen.size());
  return seen.empty() ? 0.0 : static_cast<double>(in) / static_cast<double>(seen.size());
}

}  // namespace dravik::test
