// Our boundary-layer kit: a parameter table, wall normals and the layer-height law, the kept
// positions of every grown layer, and the merge that turns them into layer elements.
#include "core/kit_layer/layer_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/kernel/layers/normal_links/column_report.h"
#include "core/kernel/layers/normal_links/layer_heights.h"
#include "core/kit_layer/layer_kit_hooks.h"

namespace {

// Squared length below which a projected wall direction (a sum of unit normals) is no direction.
constexpr double kNoDirection2 = 1e-20;
// Two surface planes whose normals differ by less (squared sine) are one plane.
constexpr double kSamePlane2 = 1e-12;
// Largest factor on a step whose direction leans on the wall faces (as on the layer road).
constexpr double kLeanFactorCap = 1.41;
// Cosines closer to 1 than this are no lean.
constexpr double kNoLean = 1e-12;
// A layer element is grown only where each tetrahedron that may cut it keeps this share of the
// volume the step would give a straight prism on its wall face: below it the element would be
// flat or folded.
constexpr double kMinLayerShare = 0.1;

struct KitParam {
  enum Kind { integer, real, text, list } kind = integer;
  int i = 0;
  double d = 0.0;
  std::string s;
  std::vector<int> v;
};

struct KitMesh {
  int nbface = 0, nquad = 0, ntet = 0, npyr = 0, npri = 0, nhex = 0, nnode = 0;
  int** ibcibf_at = nullptr;  // set_mesh_data hands the address, update the array
  int* ibcibf = nullptr;
  int* idibf = nullptr;
  int (*tri)[3] = nullptr;
  int (*quad)[4] = nullptr;
  int* idiel = nullptr;
  int (*tet)[4] = nullptr;
  double (*x)[3] = nullptr;
  double (**xb_new_at)[3] = nullptr;
  double (*xb_new)[3] = nullptr;
  int nproposed = 0;  // vertices of the boundary faces as first handed over: xb_new's rows
  bool set = false;

  int* flags() const { return ibcibf_at ? *ibcibf_at : ibcibf; }
  double (*proposed() const)[3] { return xb_new_at ? *xb_new_at : xb_new; }
};

// The merged mesh, owned by the kit until cleanup; every array keeps slot 0 unused.
struct KitMerged {
  std::vector<double> x;
  std::vector<int> tri, quad, tet, pyr, pri, ibcibf, idibf, idiel;
  int nnode = 0, nbface = 0, nquad = 0, ntet = 0, npyr = 0, npri = 0, nnodeb = 0;
  bool done = false;
};

struct KitState {
  int mode = 0;
  bloom3_param_function init = nullptr;
  std::map<std::string, KitParam> params;
  std::vector<std::string> log;
  KitMesh mesh;
  // Wall vertices, in increasing vertex order; wall_of[v] = index + 1, 0 off the wall.
  std::vector<int> wall_vertex, wall_of;
  std::vector<char> growing;
  std::vector<int> grown;         // layers each wall vertex has completed
  std::vector<double> normal;     // per wall vertex, unit or zero
  std::vector<double> factor;     // per wall vertex, on the step along the normal
  std::vector<char> pinned;       // per wall vertex: the other surfaces through it left no normal
  std::vector<double> positions;  // layer k, wall vertex w at ((k * nwall) + w) * 3
  std::vector<int> wall_faces;    // 1-based
  std::vector<int> identity;      // 1-based
  int layer = 0;
  double height = 0.0;
  std::vector<double> heights;  // of layers 1..layer
  KitMerged merged;
  int fail_call = -1, fail_layer = 0, fail_code = 0;
};

// The one kit of the process (layer_kit.h): its calls carry no handle.
KitState& kit() {
  static KitState s;
  return s;
}

std::string real_text(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

void log_call(const std::string& line) { kit().log.push_back(line); }

int int_param(const char* name, int fallback) {
  const auto it = kit().params.find(name);
  if (it == kit().params.end()) return fallback;
  return it->second.kind == KitParam::real ? static_cast<int>(it->second.d) : it->second.i;
}

double real_param(const char* name, double fallback) {
  const auto it = kit().params.find(name);
  if (it == kit().params.end()) return fallback;
  return it->second.kind == KitParam::integer ? it->second.i : it->second.d;
}

bool hook_fires(dravik::detail::KitCall call, int layer) {
  const KitState& s = kit();
  return s.fail_call == static_cast<int>(call) && s.fail_layer > 0 && layer == s.fail_layer;
}

void face_normal(const double* a, const double* b, const double* c, double* n) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
}

bool make_unit(double* n) {
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 1e-300)) {
    n[0] = n[1] = n[2] = 0.0;
    return false;
  }
  n[0] /= len, n[1] /= len, n[2] /= len;
  return true;
}

double tet_volume6(const double* a, const double* b, const double* c, const double* d) {
  double n[3];
  face_normal(a, b, c, n);
  return n[0] * (d[0] - a[0]) + n[1] * (d[1] - a[1]) + n[2] * (d[2] - a[2]);
}

// Wall vertices from the faces flagged -1, in vertex order, with their first positions.
void collect_walls(KitState& s) {
  const KitMesh& m = s.mesh;
  const int* flag = m.flags();
  s.wall_of.assign(m.nnode + 1, 0);
  s.wall_faces.assign(1, 0);
  for (int f = 1; f <= m.nbface; ++f) {
    if (flag[f] != -1 || m.tri[f][0] < 1) continue;
    s.wall_faces.push_back(f);
    for (int j = 0; j < 3; ++j) s.wall_of[m.tri[f][j]] = 1;
  }
  s.wall_vertex.clear();
  for (int v = 1; v <= m.nnode; ++v)
    if (s.wall_of[v]) {
      s.wall_vertex.push_back(v);
      s.wall_of[v] = static_cast<int>(s.wall_vertex.size());
    }
  const size_t nwall = s.wall_vertex.size();
  s.growing.assign(nwall, 1);
  s.grown.assign(nwall, 0);
  s.normal.assign(3 * nwall, 0.0);
  s.factor.assign(nwall, 1.0);
  s.positions.resize(3 * nwall);
  for (size_t w = 0; w < nwall; ++w)
    for (int d = 0; d < 3; ++d) s.positions[3 * w + d] = m.x[s.wall_vertex[w]][d];
  s.identity.resize(nwall + 1);
  for (size_t i = 0; i <= nwall; ++i) s.identity[i] = static_cast<int>(i);
}

// The wall faces as the mesh stands (the caller's remeshing moves them between slots), those
// of known wall vertices only.
void refresh_wall_faces(KitState& s) {
  const KitMesh& m = s.mesh;
  const int* flag = m.flags();
  const int nknown = static_cast<int>(s.wall_of.size()) - 1;
  s.wall_faces.assign(1, 0);
  for (int f = 1; f <= m.nbface; ++f) {
    const int* t = m.tri[f];
    if (flag[f] != -1 || t[0] < 1) continue;
    bool known = true;
    for (int j = 0; j < 3; ++j) known = known && t[j] <= nknown && s.wall_of[t[j]] > 0;
    if (known) s.wall_faces.push_back(f);
  }
}

// The height of the current layer by the layer-height law from the kit's parameters.
void next_height(KitState& s) {
  dravik::layer::HeightLaw law;
  law.first = real_param("dsdef", 0.0);
  law.constant = int_param("iblri", 1);
  law.growth = real_param("cdfrbl", 1.0);
  law.acceleration = real_param("dcdfrbl", 1.0);
  law.max_growth = real_param("cdfrblm", -1.0);
  s.heights.resize(static_cast<size_t>(s.layer));
  dravik::layer::layer_heights(law, s.layer, s.heights.data());
  s.height = s.heights.back();
}

// Takes out of each wall vertex's direction the part across the other boundary surfaces (flag
// 1) through it, one mean plane per surface reference: a vertex where the wall meets such a
// surface slides in it, so that surface keeps its place. Where the surface lies in the wall's
// own plane no direction is left, and the vertex does not grow.
void keep_to_other_surfaces(KitState& s) {
  const KitMesh& m = s.mesh;
  const int* flag = m.flags();
  const int nknown = static_cast<int>(s.wall_of.size()) - 1;
  // Per wall vertex and surface reference, the summed unit normals of its faces there.
  std::map<std::pair<int, int>, std::array<double, 3>> planes;
  double n[3];
  for (int f = 1; f <= m.nbface; ++f) {
    const int* t = m.tri[f];
    if (flag[f] != 1 || t[0] < 1) continue;
    bool touches = false;
    for (int j = 0; j < 3; ++j) touches = touches || (t[j] <= nknown && s.wall_of[t[j]] > 0);
    if (!touches) continue;
    face_normal(m.x[t[0]], m.x[t[1]], m.x[t[2]], n);
    if (!make_unit(n)) continue;
    const int ref = m.idibf ? m.idibf[f] : 0;
    for (int j = 0; j < 3; ++j) {
      if (t[j] > nknown || s.wall_of[t[j]] == 0) continue;
      auto& sum = planes[{s.wall_of[t[j]] - 1, ref}];
      for (int d = 0; d < 3; ++d) sum[d] += n[d];
    }
  }
  // The planes of one vertex are taken out through an orthonormal basis of their normals, so
  // that two surfaces leave their common line and three leave nothing.
  std::vector<std::array<double, 3>> basis;
  for (auto it = planes.begin(); it != planes.end();) {
    const int w = it->first.first;
    basis.clear();
    for (; it != planes.end() && it->first.first == w; ++it) {
      std::array<double, 3> q = it->second;
      if (!make_unit(q.data())) continue;
      for (const auto& b : basis) {
        const double dot = q[0] * b[0] + q[1] * b[1] + q[2] * b[2];
        for (int d = 0; d < 3; ++d) q[d] -= dot * b[d];
      }
      if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] < kSamePlane2) continue;
      make_unit(q.data());
      basis.push_back(q);
    }
    double* dir = &s.normal[3 * w];
    for (const auto& b : basis) {
      const double dot = dir[0] * b[0] + dir[1] * b[1] + dir[2] * b[2];
      for (int d = 0; d < 3; ++d) dir[d] -= dot * b[d];
    }
  }
}

// fn(t, n) for each wall face t of the mesh as it stands, with its unit normal n (Tfr order:
// into the volume); faces without area are skipped.
template <class Fn>
void for_each_wall_face(const KitState& s, Fn fn) {
  const KitMesh& m = s.mesh;
  double n[3];
  for (size_t i = 1; i < s.wall_faces.size(); ++i) {
    const int* t = m.tri[s.wall_faces[i]];
    face_normal(m.x[t[0]], m.x[t[1]], m.x[t[2]], n);
    if (make_unit(n)) fn(t, n);
  }
}

// Per wall vertex the factor that keeps a step along its direction the layer's height above
// the wall faces it leans on: the mean of 1 / cos over those faces, capped. Where walls meet at
// an edge the columns then stay as far from each wall as the columns beside them.
void lean_factors(KitState& s) {
  const size_t nwall = s.wall_vertex.size();
  std::vector<double> sum(nwall, 0.0);
  std::vector<int> count(nwall, 0);
  for_each_wall_face(s, [&](const int* t, const double* n) {
    for (int j = 0; j < 3; ++j) {
      const int w = s.wall_of[t[j]] - 1;
      const double* d = &s.normal[3 * w];
      const double c = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
      if (!(c > 0.0)) continue;
      // A direction along the face's normal, to rounding, leans on it not at all.
      sum[w] += c > 1.0 - kNoLean ? 1.0 : 1.0 / c;
      count[w] += 1;
    }
  });
  for (size_t w = 0; w < nwall; ++w)
    s.factor[w] = count[w] > 0 ? std::min(sum[w] / count[w], kLeanFactorCap) : 1.0;
}

// Per wall vertex the unit sum of its wall-face normals (Tfr order points into the volume),
// kept in the planes of the symmetry faces (flag 2) and of the other surfaces (flag 1) through
// it.
void wall_normals(KitState& s) {
  const KitMesh& m = s.mesh;
  const int* flag = m.flags();
  refresh_wall_faces(s);
  std::fill(s.normal.begin(), s.normal.end(), 0.0);
  for_each_wall_face(s, [&](const int* t, const double* n) {
    for (int j = 0; j < 3; ++j) {
      double* sum = &s.normal[3 * (s.wall_of[t[j]] - 1)];
      sum[0] += n[0], sum[1] += n[1], sum[2] += n[2];
    }
  });
  double n[3];
  for (int f = 1; f <= m.nbface; ++f) {
    if (flag[f] != 2 || m.tri[f][0] < 1) continue;
    const int* t = m.tri[f];
    face_normal(m.x[t[0]], m.x[t[1]], m.x[t[2]], n);
    if (!make_unit(n)) continue;
    for (int j = 0; j < 3; ++j) {
      if (t[j] >= static_cast<int>(s.wall_of.size()) || !s.wall_of[t[j]]) continue;
      double* sum = &s.normal[3 * (s.wall_of[t[j]] - 1)];
      const double dot = sum[0] * n[0] + sum[1] * n[1] + sum[2] * n[2];
      sum[0] -= dot * n[0], sum[1] -= dot * n[1], sum[2] -= dot * n[2];
    }
  }
  const size_t nwall = s.wall_vertex.size();
  s.pinned.assign(nwall, 0);
  for (size_t w = 0; w < nwall; ++w) {
    const double* d = &s.normal[3 * w];
    s.pinned[w] = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] >= kNoDirection2;
  }
  keep_to_other_surfaces(s);
  // A direction left at rounding noise of the wall normals' size is none.
  for (size_t w = 0; w < nwall; ++w) {
    double* d = &s.normal[3 * w];
    const bool none = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < kNoDirection2;
    if (none) d[0] = d[1] = d[2] = 0.0;
    s.pinned[w] = s.pinned[w] && none;
    make_unit(d);
  }
  lean_factors(s);
}

// Wall vertices that the other surfaces through them left without a direction at the first
// layer (the rest of the wall's own plane, or three surfaces at a corner) do not grow, and the
// layer thins to nothing there. When that leaves no vertex to grow, no layer can grow: 2.
int say_stuck_walls(const KitState& s) {
  const int nwall = static_cast<int>(s.wall_vertex.size());
  const int stuck = static_cast<int>(std::count(s.pinned.begin(), s.pinned.end(), 1));
  if (stuck == 0) return 0;
  std::fflush(stdout);
  if (stuck < nwall) {
    std::fprintf(
        stderr,
        "  ## WARNING: LAYER KIT: %d OF %d WALL VERTICES DO NOT GROW: NO DIRECTION OFF THE WALL "
        "KEEPS THEM ON THE OTHER SURFACES THROUGH THEM (AS WHERE THE WALL IS PART OF A PLANE) \n",
        stuck, nwall);
    return 0;
  }
  std::fprintf(stderr,
               "  ## ERROR: LAYER KIT: NO WALL VERTEX CAN GROW WITHOUT MOVING THE BOUNDARY: NO "
               "DIRECTION OFF THE WALL KEEPS ANY OF ITS %d VERTICES ON THE OTHER SURFACES THROUGH "
               "THEM (AS WHERE THE WALL IS PART OF A PLANE) \n",
               nwall);
  return 2;
}

// The columns that stopped short of the layers asked, said once when too many did.
void say_short_columns(const KitState& s) {
  const int asked = std::max(int_param("nbl", 0), 0);
  std::vector<long> reached(static_cast<size_t>(asked) + 1, 0);
  for (int g : s.grown) ++reached[std::clamp(g, 0, asked)];
  const std::string line = dravik::layer::short_columns_line("LAYER KIT", reached, asked);
  if (line.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", line.c_str());
}

int vertex_out_of_range(int n, const int* rows, int width, int nnode) {
  for (int e = 1; e <= n; ++e)
    for (int j = 0; j < width; ++j)
      if (rows[e * width + j] > nnode) return 1;
  return 0;
}

int keep_mesh(int nbface, int nquad, int ntet, int npyr, int npri, int nhex, int nnode,
              int* idibf, int (*tri)[3], int (*quad)[4], int* idiel, int (*tet)[4],
              double (*x)[3]) {
  KitMesh& m = kit().mesh;
  m.set = false;
  if (nbface < 0 || nquad < 0 || ntet < 0 || npyr < 0 || npri < 0 || nhex < 0 || nnode < 0)
    return 1;
  if ((nbface > 0 && !tri) || (nquad > 0 && !quad) || (ntet > 0 && !tet) || (nnode > 0 && !x))
    return 1;
  // Deleted faces (first vertex not positive) stay in the list; the rest must name vertices.
  if (tri && vertex_out_of_range(nbface, &tri[0][0], 3, nnode)) return 2;
  if (quad && vertex_out_of_range(nquad, &quad[0][0], 4, nnode)) return 2;
  if (tet && vertex_out_of_range(ntet, &tet[0][0], 4, nnode)) return 2;
  m.nbface = nbface, m.nquad = nquad, m.ntet = ntet, m.npyr = npyr, m.npri = npri;
  m.nhex = nhex, m.nnode = nnode;
  m.idibf = idibf, m.tri = tri, m.quad = quad, m.idiel = idiel, m.tet = tet, m.x = x;
  m.set = true;
  return 0;
}

// Orientation-keeping rotations of a prism that bring a chosen vertex first.
constexpr int kTurn[6][6] = {{0, 1, 2, 3, 4, 5}, {1, 2, 0, 4, 5, 3}, {2, 0, 1, 5, 3, 4},
                             {3, 5, 4, 0, 2, 1}, {4, 3, 5, 1, 0, 2}, {5, 4, 3, 2, 1, 0}};
// The tetrahedra of the two cuts of a prism turned by kTurn (its first vertex the smallest):
// the merge takes one of them, by the numbers of the vertices.
constexpr int kPrismCuts[2][3][4] = {{{0, 1, 2, 5}, {0, 1, 5, 4}, {0, 4, 5, 3}},
                                     {{0, 1, 2, 4}, {0, 4, 2, 5}, {0, 4, 5, 3}}};

// The smallest share, over every tetrahedron any cut of the layer element between the levels
// p[0..2] (a wall face, running into the volume) and p[3..5] may hold, of six times its volume
// over 2 area h: 1 for a straight prism of height h. A vertex that stays (p[j] = p[j + 3])
// makes the element a pyramid or a tetrahedron, whose tetrahedra are among those.
double layer_element_share(const double* const p[6], double area, double h) {
  double least = 1e30;
  for (const auto& turn : kTurn)
    for (const auto& cut : kPrismCuts)
      for (const auto& t : cut) {
        const double* q[4] = {p[turn[t[0]]], p[turn[t[1]]], p[turn[t[2]]], p[turn[t[3]]]};
        bool flat = false;
        for (int i = 0; i < 4; ++i)
          for (int j = i + 1; j < 4; ++j) flat = flat || q[i] == q[j];
        if (!flat) least = std::min(least, tet_volume6(q[0], q[1], q[2], q[3]) / (2 * area * h));
      }
  return least;
}

uint64_t edge_key(int a, int b) {
  const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
  const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
  return (static_cast<uint64_t>(lo) << 32) | hi;
}

// Columns whose next step would fold or flatten a layer element stop before it: per wall face,
// the element between where its vertices stand and where they would step, judged as the merge
// may cut it. Of a face that fails, the rising vertex whose direction leans most on it stops,
// and the faces are judged again; the element that is left is one of the tetrahedra judged.
void stop_folding_columns(KitState& s) {
  const KitMesh& m = s.mesh;
  const size_t nwall = s.wall_vertex.size();
  std::vector<double> top(3 * nwall);
  auto rises = [&](size_t w) {
    const double* n = &s.normal[3 * w];
    return s.growing[w] && (n[0] != 0.0 || n[1] != 0.0 || n[2] != 0.0);
  };
  for (size_t w = 0; w < nwall; ++w) {
    const double* x = m.x[s.wall_vertex[w]];
    const double step = rises(w) ? s.height * s.factor[w] : 0.0;
    for (int d = 0; d < 3; ++d) top[3 * w + d] = x[d] + step * s.normal[3 * w + d];
  }
  for (bool stopped = true; stopped;) {
    stopped = false;
    for (size_t i = 1; i < s.wall_faces.size(); ++i) {
      const int* t = m.tri[s.wall_faces[i]];
      const size_t w[3] = {static_cast<size_t>(s.wall_of[t[0]] - 1),
                           static_cast<size_t>(s.wall_of[t[1]] - 1),
                           static_cast<size_t>(s.wall_of[t[2]] - 1)};
      if (!rises(w[0]) && !rises(w[1]) && !rises(w[2])) continue;
      double n[3];
      face_normal(m.x[t[0]], m.x[t[1]], m.x[t[2]], n);
      const double area2 = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (!(area2 > 0.0)) continue;
      const double* p[6] = {m.x[t[0]],      m.x[t[1]],      m.x[t[2]],
                            &top[3 * w[0]], &top[3 * w[1]], &top[3 * w[2]]};
      // A vertex that stays is the same point on both levels.
      for (int j = 0; j < 3; ++j)
        if (!rises(w[j])) p[j + 3] = p[j];
      if (layer_element_share(p, area2 / 2, s.height) >= kMinLayerShare) continue;
      int lean = -1;
      double least = 2.0;
      for (int j = 0; j < 3; ++j) {
        if (!rises(w[j])) continue;
        const double* d = &s.normal[3 * w[j]];
        const double c = (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / area2;
        if (c < least) least = c, lean = j;
      }
      s.growing[w[lean]] = 0;
      for (int d = 0; d < 3; ++d) top[3 * w[lean] + d] = m.x[t[lean]][d];
      stopped = true;
    }
  }
}

// Vertex of wall vertex w at layer k: a kept position below its last layer, else itself.
struct LayerIds {
  const KitState& s;
  const std::vector<int>& first;  // number of the vertex made for layer 0 of each wall vertex
  int at(int v, int k) const {
    const int w = s.wall_of[v] - 1;
    return k >= s.grown[w] ? v : first[w] + k;
  }
};

void push_row(std::vector<int>& rows, std::initializer_list<int> ids) {
  rows.insert(rows.end(), ids.begin(), ids.end());
}

}  // namespace

namespace dravik::detail {

void kit_fail_at(KitCall call, int layer, int code) {
  KitState& s = kit();
  s.fail_call = layer > 0 ? static_cast<int>(call) : -1;
  s.fail_layer = layer;
  s.fail_code = code;
}

const std::vector<std::string>& kit_call_log() { return kit().log; }

bool kit_int_param(const std::string& name, int* value) {
  const auto it = kit().params.find(name);
  if (it == kit().params.end() || it->second.kind != KitParam::integer) return false;
  *value = it->second.i;
  return true;
}

bool kit_double_param(const std::string& name, double* value) {
  const auto it = kit().params.find(name);
  if (it == kit().params.end() || it->second.kind != KitParam::real) return false;
  *value = it->second.d;
  return true;
}

bool kit_char_param(const std::string& name, std::string* value) {
  const auto it = kit().params.find(name);
  if (it == kit().params.end() || it->second.kind != KitParam::text) return false;
  *value = it->second.s;
  return true;
}

bool kit_vector_param(const std::string& name, std::vector<int>* value) {
  const auto it = kit().params.find(name);
  if (it == kit().params.end() || it->second.kind != KitParam::list) return false;
  *value = it->second.v;
  return true;
}

int kit_layers_grown() { return kit().layer; }

}  // namespace dravik::detail

extern "C" {

int bloom3_set_mode(int mode) {
  KitState& s = kit();
  s.log.clear();
  s.mode = mode;
  log_call("bloom3_set_mode " + std::to_string(mode));
  return 0;
}

int bloom3_initialize_param(void) {
  KitState& s = kit();
  s.params.clear();
  const std::pair<const char*, int> ints[] = {{"mmsg", 0},   {"mblelc", 0}, {"nbl", 1},
                                              {"iblri", 1},  {"mblchkv", 1}, {"mblend", 0},
                                              {"nbldiff", 0}};
  for (const auto& [name, v] : ints) {
    KitParam p;
    p.i = v;
    s.params[name] = p;
  }
  const std::pair<const char*, double> reals[] = {
      {"dsdef", 0.0}, {"cdfrbl", 1.2}, {"cdfrblm", -1.0}, {"dcdfrbl", 1.0}, {"deldef", -1.0}};
  for (const auto& [name, v] : reals) {
    KitParam p;
    p.kind = KitParam::real;
    p.d = v;
    s.params[name] = p;
  }
  return 0;
}

void ug_set_prog_param_function2(bloom3_param_function func) {
  kit().init = func;
  log_call("ug_set_prog_param_function2");
}

int bloom3_set_param(int argc, char** argv, int mmsg) {
  (void)argv;
  KitState& s = kit();
  log_call("bloom3_set_param " + std::to_string(argc) + " " + std::to_string(mmsg));
  if (s.init && s.init() != 0) return 1;
  KitParam p;
  p.i = mmsg;
  s.params["mmsg"] = p;
  return 0;
}

int bloom3_set_int_param(const char* name, int value) {
  if (!name) return 1;
  log_call(std::string("bloom3_set_int_param ") + name + " " + std::to_string(value));
  KitParam p;
  p.i = value;
  kit().params[name] = p;
  return 0;
}

int bloom3_set_double_param(const char* name, double value) {
  if (!name) return 1;
  log_call(std::string("bloom3_set_double_param ") + name + " " + real_text(value));
  KitParam p;
  p.kind = KitParam::real;
  p.d = value;
  kit().params[name] = p;
  return 0;
}

int bloom3_set_char_param(const char* name, const char* value) {
  if (!name || !value) return 1;
  log_call(std::string("bloom3_set_char_param ") + name + " " + value);
  KitParam p;
  p.kind = KitParam::text;
  p.s = value;
  kit().params[name] = p;
  return 0;
}

int bloom3_set_int_param_vector(const char* name, int count, const int* list) {
  if (!name) return 1;
  std::string line = std::string("bloom3_set_int_param_vector ") + name + " " +
                     std::to_string(count);
  if (count < 0 || (count > 0 && !list)) {
    log_call(line);
    return 1;
  }
  KitParam p;
  p.kind = KitParam::list;
  p.v.assign(list, list + count);
  // Appended, not prefixed to a temporary: GCC 12 at -O3 misreads that as an overlapping copy.
  for (int id : p.v) (line += ' ') += std::to_string(id);
  log_call(line);
  kit().params[name] = std::move(p);
  return 0;
}

int bloom3_check_param(void) {
  log_call("bloom3_check_param");
  const bool ok = int_param("nbl", -1) >= 0 && real_param("dsdef", 0.0) > 0.0 &&
                  real_param("cdfrbl", 0.0) >= 1.0;
  return ok ? 0 : 1;
}

int bloom3_set_mesh_data(int nbface, int nquad, int nelemc4, int nelemc5, int nelemc6,
                         int nelemc8, int nnode, int p_order, int** ibcibf, int* idibf,
                         int* iqibf, int (*inibf)[3], int (*iniq)[4], int* idiel,
                         int (*inielc4)[4], int (*inielc5)[5], int (*inielc6)[6],
                         int (*inielc8)[8], double** ds, double** del, double (*x)[3],
                         double (**xb_new)[3], double* met) {
  (void)p_order, (void)iqibf, (void)inielc5, (void)inielc6, (void)inielc8, (void)ds;
  (void)del, (void)met;
  KitState& s = kit();
  log_call("bloom3_set_mesh_data " + std::to_string(nbface) + " " + std::to_string(nelemc4) +
           " " + std::to_string(nnode));
  if (!ibcibf || !xb_new) return 1;
  if (hook_fires(dravik::detail::KitCall::set_mesh_data, s.fail_layer)) return s.fail_code;
  const int r = keep_mesh(nbface, nquad, nelemc4, nelemc5, nelemc6, nelemc8, nnode, idibf, inibf,
                          iniq, idiel, inielc4, x);
  s.mesh.ibcibf_at = ibcibf;
  s.mesh.xb_new_at = xb_new;
  // Vertices made later (numbered after these) get no proposal: xb_new holds no row for them.
  s.mesh.nproposed = 0;
  for (int f = 1; r == 0 && f <= nbface; ++f)
    for (int j = 0; j < 3; ++j) s.mesh.nproposed = std::max(s.mesh.nproposed, inibf[f][j]);
  s.layer = 0;
  s.wall_vertex.clear();
  return r;
}

int bloom3_update_mesh_data(int nbface, int nquad, int nelemc4, int nelemc5, int nelemc6,
                            int nelemc8, int nnode, int p_order, int* ibcibf, int* idibf,
                            int* iqibf, int (*inibf)[3], int (*iniq)[4], int* idiel,
                            int (*inielc4)[4], int (*inielc5)[5], int (*inielc6)[6],
                            int (*inielc8)[8], double* ds, double* del, double (*x)[3],
                            double (*xb_new)[3], double* met) {
  (void)p_order, (void)iqibf, (void)inielc5, (void)inielc6, (void)inielc8, (void)ds;
  (void)del, (void)met;
  KitState& s = kit();
  log_call("bloom3_update_mesh_data " + std::to_string(nbface) + " " + std::to_string(nelemc4) +
           " " + std::to_string(nnode));
  if (!ibcibf) return 1;
  const int r = keep_mesh(nbface, nquad, nelemc4, nelemc5, nelemc6, nelemc8, nnode, idibf, inibf,
                          iniq, idiel, inielc4, x);
  s.mesh.ibcibf_at = nullptr;
  s.mesh.ibcibf = ibcibf;
  s.mesh.xb_new_at = nullptr;
  s.mesh.xb_new = xb_new;
  // Layer vertices must keep their numbers between the layers and the merge.
  if (r == 0 && !s.wall_vertex.empty() && s.wall_vertex.back() > nnode) return 2;
  return r;
}

int bloom3_check_bsurf(void) {
  KitState& s = kit();
  log_call("bloom3_check_bsurf");
  const KitMesh& m = s.mesh;
  if (!m.set) return 1;
  const int* flag = m.flags();
  // Per wall edge: how many wall faces hold it, and the sum of their directions (+1 / -1).
  std::unordered_map<uint64_t, std::pair<int, int>> edges;
  edges.reserve(3 * static_cast<size_t>(m.nbface));
  for (int f = 1; f <= m.nbface; ++f) {
    if (flag[f] != -1 || m.tri[f][0] < 1) continue;
    for (int j = 0; j < 3; ++j) {
      const int a = m.tri[f][j], b = m.tri[f][(j + 1) % 3];
      auto& e = edges[edge_key(a, b)];
      e.first += 1;
      e.second += a < b ? 1 : -1;
    }
  }
  for (const auto& [key, e] : edges)
    if (e.first >= 3 || (e.first == 2 && e.second != 0)) return 1;
  return 0;
}

int bloom3_grow_bl(int p_order) {
  (void)p_order;
  KitState& s = kit();
  log_call("bloom3_grow_bl " + std::to_string(s.layer + 1));
  if (!s.mesh.set) return 1;
  if (hook_fires(dravik::detail::KitCall::grow_bl, s.layer + 1)) return s.fail_code;
  if (s.layer == 0) collect_walls(s);
  s.layer += 1;
  next_height(s);
  wall_normals(s);
  if (s.layer == 1) return say_stuck_walls(s);
  return 0;
}

int bloom3_xb_new(int p_order) {
  (void)p_order;
  KitState& s = kit();
  log_call("bloom3_xb_new");
  const KitMesh& m = s.mesh;
  double (*xb)[3] = m.proposed();
  if (!m.set || !xb || s.layer == 0) return 1;
  stop_folding_columns(s);
  // The boundary vertices as first handed over (numbered first) get a proposal.
  const int nb = std::min(m.nproposed, m.nnode);
  for (int v = 1; v <= nb; ++v) {
    const int w = v < static_cast<int>(s.wall_of.size()) ? s.wall_of[v] - 1 : -1;
    const double* n = w >= 0 && s.growing[w] ? &s.normal[3 * w] : nullptr;
    const double step = n ? s.height * s.factor[w] : 0.0;
    for (int d = 0; d < 3; ++d) xb[v][d] = m.x[v][d] + (n ? step * n[d] : 0.0);
  }
  return 0;
}

int bloom3_get_iblisibf(int* nblis, int** iblisibf) {
  KitState& s = kit();
  log_call("bloom3_get_iblisibf");
  if (!nblis || !iblisibf) return 1;
  *nblis = static_cast<int>(s.wall_faces.size()) - 1;
  *iblisibf = s.wall_faces.data();
  return 0;
}

int bloom3_get_bl_map_data(int* ibl, int* nblnodeb, int** ibliblnb, int** iblnbiorder,
                           int** inbiblnb, int** iblnbinb, int** iorderiblnb) {
  KitState& s = kit();
  log_call("bloom3_get_bl_map_data");
  if (!ibl || !nblnodeb) return 1;
  *ibl = s.layer;
  *nblnodeb = static_cast<int>(s.wall_vertex.size());
  for (int** map : {ibliblnb, iblnbiorder, inbiblnb, iblnbinb, iorderiblnb})
    if (map) *map = s.identity.data();
  return 0;
}

int bloom3_reset_bl(int p_order) {
  (void)p_order;
  KitState& s = kit();
  log_call("bloom3_reset_bl");
  const KitMesh& m = s.mesh;
  double (*xb)[3] = m.proposed();
  if (!m.set || !xb || s.layer == 0) return 1;
  // A vertex the caller left short of its proposal, or without a direction, stops growing.
  const size_t nwall = s.wall_vertex.size();
  const double tol = 1e-9 * std::max(std::fabs(s.height), 1e-300);
  for (size_t w = 0; w < nwall; ++w) {
    if (!s.growing[w]) continue;
    const int v = s.wall_vertex[w];
    const double* n = &s.normal[3 * w];
    const double dx = m.x[v][0] - xb[v][0], dy = m.x[v][1] - xb[v][1], dz = m.x[v][2] - xb[v][2];
    if ((n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) ||
        std::sqrt(dx * dx + dy * dy + dz * dz) > tol)
      s.growing[w] = 0;
    else
      s.grown[w] += 1;
  }
  // Keep this layer's top positions; a vertex that stopped repeats its last one.
  s.positions.resize(3 * nwall * (s.layer + 1));
  // Without a wall vertex the list is empty: no element to point at.
  double* top = s.positions.data() + 3 * nwall * s.layer;
  for (size_t w = 0; w < nwall; ++w)
    for (int d = 0; d < 3; ++d) top[3 * w + d] = m.x[s.wall_vertex[w]][d];
  return 0;
}

int bloom3_set_bl(void) {
  KitState& s = kit();
  log_call("bloom3_set_bl " + std::to_string(s.layer));
  if (hook_fires(dravik::detail::KitCall::set_bl, s.layer)) return s.fail_code;
  if (s.layer >= int_param("nbl", 0)) return -1;
  if (std::find(s.growing.begin(), s.growing.end(), 1) == s.growing.end()) return -1;
  return 0;
}

int bloom3_merge_bl(void) {
  KitState& s = kit();
  log_call("bloom3_merge_bl");
  const KitMesh& m = s.mesh;
  KitMerged& out = s.merged;
  out = KitMerged();
  if (!m.set) return 1;
  const int* flag = m.flags();
  const size_t nwall = s.wall_vertex.size();
  const bool prisms = int_param("mblelc", 0) == 1 || int_param("mblelc", 0) == 2;
  refresh_wall_faces(s);

  // Vertices: the mesh's, then per wall vertex its kept positions below the last layer.
  std::vector<int> first(nwall, 0);
  out.x.assign(3 * (m.nnode + 1), 0.0);
  for (int v = 1; v <= m.nnode; ++v)
    for (int d = 0; d < 3; ++d) out.x[3 * v + d] = m.x[v][d];
  int n = m.nnode;
  for (size_t w = 0; w < nwall; ++w) {
    first[w] = n + 1;
    for (int k = 0; k < s.grown[w]; ++k) {
      const double* p = &s.positions[3 * (nwall * k + w)];
      out.x.insert(out.x.end(), p, p + 3);
      ++n;
    }
  }
  out.nnode = n;
  const LayerIds id{s, first};

  // Wall edges held by one wall face, and the reference of the other boundary face there.
  std::unordered_map<uint64_t, int> wall_edges, side_ref;
  wall_edges.reserve(3 * s.wall_faces.size());
  for (size_t i = 1; i < s.wall_faces.size(); ++i) {
    const int* t = m.tri[s.wall_faces[i]];
    for (int j = 0; j < 3; ++j) wall_edges[edge_key(t[j], t[(j + 1) % 3])] += 1;
  }
  for (int f = 1; f <= m.nbface; ++f) {
    if (flag[f] == -1 || m.tri[f][0] < 1) continue;
    for (int j = 0; j < 3; ++j) {
      const uint64_t key = edge_key(m.tri[f][j], m.tri[f][(j + 1) % 3]);
      const auto it = wall_edges.find(key);
      if (it != wall_edges.end() && it->second == 1) side_ref[key] = m.idibf ? m.idibf[f] : 0;
    }
  }
  // Reference of the layer elements: that of a tetrahedron at the wall vertex.
  std::vector<int> vertex_ref(nwall, 0);
  for (int e = 1; e <= m.ntet; ++e)
    for (int j = 0; j < 4; ++j) {
      const int v = m.tet[e][j];
      if (v >= 1 && v < static_cast<int>(s.wall_of.size()) && s.wall_of[v]) vertex_ref[s.wall_of[v] - 1] = m.idiel[e];
    }

  // Faces: the mesh's triangles, wall faces taken back to the first positions.
  out.tri.assign(3, 0);
  out.ibcibf.assign(1, 0);
  std::vector<int> tri_ref(1, 0);
  size_t next_wall = 1;
  for (int f = 1; f <= m.nbface; ++f) {
    const int* t = m.tri[f];
    const bool wall = next_wall < s.wall_faces.size() && s.wall_faces[next_wall] == f;
    next_wall += wall;
    if (wall)
      push_row(out.tri, {id.at(t[0], 0), id.at(t[1], 0), id.at(t[2], 0)});
    else
      push_row(out.tri, {t[0], t[1], t[2]});
    out.ibcibf.push_back(flag[f]);
    tri_ref.push_back(m.idibf ? m.idibf[f] : 0);
  }
  out.quad.assign(4, 0);
  std::vector<int> quad_ref(1, 0);
  for (int q = 1; q <= m.nquad; ++q) {
    push_row(out.quad, {m.quad[q][0], m.quad[q][1], m.quad[q][2], m.quad[q][3]});
    quad_ref.push_back(0);
  }
  out.tet.assign(4, 0);
  std::vector<int> tet_ref(1, 0);
  for (int e = 1; e <= m.ntet; ++e) {
    push_row(out.tet, {m.tet[e][0], m.tet[e][1], m.tet[e][2], m.tet[e][3]});
    tet_ref.push_back(m.idiel[e]);
  }
  out.pyr.assign(5, 0);
  out.pri.assign(6, 0);
  std::vector<int> pyr_ref(1, 0), pri_ref(1, 0);

  auto at = [&](int v) { return &out.x[3 * v]; };
  auto add_tet = [&](int a, int b, int c, int d, int ref) {
    if (a == b || a == c || a == d || b == c || b == d || c == d) return;
    if (tet_volume6(at(a), at(b), at(c), at(d)) < 0.0) std::swap(b, c);
    push_row(out.tet, {a, b, c, d});
    tet_ref.push_back(ref);
  };
  // Faces here run outward from the layer element; the exchange triangles run inward.
  auto add_side = [&](int a0, int b0, int b1, int a1, int ref, bool as_quad) {
    if (as_quad) {
      push_row(out.quad, {a0, b0, b1, a1});
      quad_ref.push_back(ref);
      return;
    }
    const int lo = std::min({a0, b0, b1, a1});
    const int tris[2][3] = {{a0, b0, b1}, {a0, b1, a1}};
    const int other[2][3] = {{a0, b0, a1}, {b0, b1, a1}};
    const auto& pick = (lo == a0 || lo == b1) ? tris : other;
    for (const auto& t : pick) {
      if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
      push_row(out.tri, {t[0], t[2], t[1]});
      out.ibcibf.push_back(1);
      tri_ref.push_back(ref);
    }
  };
  for (size_t i = 1; i < s.wall_faces.size(); ++i) {
    const int* t = m.tri[s.wall_faces[i]];
    int top = 0;
    for (int j = 0; j < 3; ++j) top = std::max(top, s.grown[s.wall_of[t[j]] - 1]);
    const int ref = vertex_ref[s.wall_of[t[0]] - 1];
    for (int k = 1; k <= top; ++k) {
      const int p[6] = {id.at(t[0], k - 1), id.at(t[1], k - 1), id.at(t[2], k - 1),
                        id.at(t[0], k),     id.at(t[1], k),     id.at(t[2], k)};
      const bool rose[3] = {p[0] != p[3], p[1] != p[4], p[2] != p[5]};
      const int risen = rose[0] + rose[1] + rose[2];
      if (prisms && risen == 3) {
        push_row(out.pri, {p[0], p[1], p[2], p[3], p[4], p[5]});
        pri_ref.push_back(ref);
      } else if (prisms && risen == 2) {
        // The prism with one vertex that stayed is a pyramid on the quadrilateral side facing
        // it: that side meets the neighbour's quadrilateral as the neighbour has it. The turn
        // puts the vertex that stayed third, where the pyramid row keeps its apex.
        const int* turn =
            kTurn[(static_cast<int>(std::find(rose, rose + 3, false) - rose) + 1) % 3];
        push_row(out.pyr, {p[turn[0]], p[turn[1]], p[turn[2]], p[turn[3]], p[turn[4]]});
        pyr_ref.push_back(ref);
      } else if (!prisms || risen == 1) {
        // Each quadrilateral side is cut through its smallest vertex, as the neighbours cut it.
        const int lo = static_cast<int>(std::min_element(p, p + 6) - p);
        int q[6];
        for (int j = 0; j < 6; ++j) q[j] = p[kTurn[lo][j]];
        const auto& cut = kPrismCuts[std::min(q[1], q[5]) < std::min(q[2], q[4]) ? 0 : 1];
        for (const auto& tet : cut) add_tet(q[tet[0]], q[tet[1]], q[tet[2]], q[tet[3]], ref);
      }
      for (int j = 0; j < 3; ++j) {
        const int a = t[j], b = t[(j + 1) % 3];
        const auto it = side_ref.find(edge_key(a, b));
        if (it == side_ref.end()) continue;
        // A side both of whose vertices rose is the quadrilateral of a prism or a pyramid.
        const bool as_quad = prisms && rose[j] && rose[(j + 1) % 3];
        add_side(id.at(a, k - 1), id.at(b, k - 1), id.at(b, k), id.at(a, k), it->second, as_quad);
      }
    }
  }
  out.nbface = static_cast<int>(tri_ref.size()) - 1;
  out.nquad = static_cast<int>(quad_ref.size()) - 1;
  out.ntet = static_cast<int>(tet_ref.size()) - 1;
  out.npyr = static_cast<int>(pyr_ref.size()) - 1;
  out.npri = static_cast<int>(pri_ref.size()) - 1;
  out.idibf = tri_ref;
  out.idibf.insert(out.idibf.end(), quad_ref.begin() + 1, quad_ref.end());
  // Element references run on from one kind to the next: tetrahedra, pyramids, prisms.
  out.idiel = tet_ref;
  out.idiel.insert(out.idiel.end(), pyr_ref.begin() + 1, pyr_ref.end());
  out.idiel.insert(out.idiel.end(), pri_ref.begin() + 1, pri_ref.end());
  // Boundary vertices: those of the boundary faces.
  std::vector<char> on(out.nnode + 1, 0);
  for (size_t i = 3; i < out.tri.size(); ++i)
    if (out.tri[i] >= 1) on[out.tri[i]] = 1;
  for (size_t i = 4; i < out.quad.size(); ++i)
    if (out.quad[i] >= 1) on[out.quad[i]] = 1;
  out.nnodeb = static_cast<int>(std::count(on.begin() + 1, on.end(), 1));
  out.done = true;
  say_short_columns(s);
  return 0;
}

int bloom3_get_mesh_data(int* nbface, int* nquad, int* nnodeb, int* nelemc4, int* nelemc5,
                         int* nelemc6, int* nelemc8, int* nnode, int* p_order, int** ibcibf,
                         int** idibf, int** iqibf, int (**inibf)[3], int (**iniq)[4],
                         int** idiel, int (**inielc4)[4], int (**inielc5)[5],
                         int (**inielc6)[6], int (**inielc8)[8], double** ds, double** del,
                         double (**x)[3], double (**xb_new)[3], double** met) {
  (void)iqibf, (void)inielc8, (void)ds, (void)del, (void)xb_new, (void)met;
  KitState& s = kit();
  log_call("bloom3_get_mesh_data");
  KitMerged& out = s.merged;
  if (!out.done) return 1;
  if (nbface) *nbface = out.nbface;
  if (nquad) *nquad = out.nquad;
  if (nnodeb) *nnodeb = out.nnodeb;
  if (nelemc4) *nelemc4 = out.ntet;
  if (nelemc5) *nelemc5 = out.npyr;
  if (nelemc6) *nelemc6 = out.npri;
  if (nelemc8) *nelemc8 = 0;
  if (nnode) *nnode = out.nnode;
  if (p_order) *p_order = 1;
  if (ibcibf) *ibcibf = out.ibcibf.data();
  if (idibf) *idibf = out.idibf.data();
  if (inibf) *inibf = reinterpret_cast<int(*)[3]>(out.tri.data());
  if (iniq) *iniq = reinterpret_cast<int(*)[4]>(out.quad.data());
  if (idiel) *idiel = out.idiel.data();
  if (inielc4) *inielc4 = reinterpret_cast<int(*)[4]>(out.tet.data());
  if (inielc5) *inielc5 = reinterpret_cast<int(*)[5]>(out.pyr.data());
  if (inielc6) *inielc6 = reinterpret_cast<int(*)[6]>(out.pri.data());
  if (x) *x = reinterpret_cast<double(*)[3]>(out.x.data());
  return 0;
}

int bloom3_cleanup(void) {
  KitState& s = kit();
  log_call("bloom3_cleanup");
  // The next run starts from a fresh kit: only the call log and the test hook stay.
  KitState fresh;
  fresh.log = std::move(s.log);
  fresh.fail_call = s.fail_call;
  fresh.fail_layer = s.fail_layer;
  fresh.fail_code = s.fail_code;
  s = std::move(fresh);
  return 0;
}

}  // extern "C"
