#include "layer_fixture.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "capture.h"

namespace dravik::test {

namespace {

constexpr int kFaceOf[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
constexpr int kEdgeOf[3][2] = {{2, 3}, {3, 1}, {1, 2}};

KernelMesh sphere() {
  KernelMesh k;
  const std::string err = read_mesh(data_path("sphere.mesh"), k);
  // The fixture serves the benchmark too, which has no test framework to report to.
  if (!err.empty()) {
    std::fprintf(stderr, "sphere.mesh: %s\n", err.c_str());
    std::abort();
  }
  return k;
}

int tag_of(const std::vector<int>& coltet, const std::vector<int>& tagvol, int ie) {
  const int c = coltet[ie - 1];
  return c >= 1 && c <= static_cast<int>(tagvol.size()) ? tagvol[c - 1] : 0;
}

// fsubo(1..3) of the live faces of `itf` by matching their edges pairwise.
void link_by_edges(Interface& itf) {
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> around;
  for (int f = 1; f <= itf.nfabo; ++f) {
    if (itf.b(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      int a = itf.b(kEdgeOf[k - 1][0], f), b = itf.b(kEdgeOf[k - 1][1], f);
      around[{std::min(a, b), std::max(a, b)}].push_back({f, k});
      itf.s(k, f) = 0;
    }
  }
  for (const auto& [edge, faces] : around)
    if (faces.size() == 2) {
      itf.s(faces[0].second, faces[0].first) = faces[1].first;
      itf.s(faces[1].second, faces[1].first) = faces[0].first;
    }
}

}  // namespace

int files_in(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

Interface::Interface(int faces, int points)
    : mfabo(faces),
      bfabo(4 * static_cast<size_t>(faces), 0),
      fsubo(4 * static_cast<size_t>(faces), 0),
      lfabo(faces, 0),
      fbabo(points, 0) {}

std::set<std::array<int, 3>> Interface::live_triples() const {
  std::set<std::array<int, 3>> out;
  for (int f = 1; f <= nfabo; ++f) {
    if (b(1, f) <= 0) continue;
    std::array<int, 3> t{b(1, f), b(2, f), b(3, f)};
    std::sort(t.begin(), t.end());
    out.insert(t);
  }
  return out;
}

Interface brute_interface(const KernelMesh& m, const std::vector<int>& coltet,
                          const std::vector<int>& tagvol, int clayer, int mfabo) {
  Interface itf(mfabo, static_cast<int>(m.coord.size() / 3));
  const auto faces = brute_tet_faces(m);
  std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> holders;
  for (const TetFace& t : faces)
    if (m.tet(1, t.ie) > 0) holders[t.key].push_back({t.ie, t.k});
  for (int ie = 1; ie <= m.nelem; ++ie) {
    if (m.tet(1, ie) <= 0 || coltet[ie - 1] != clayer) continue;
    for (int j = 1; j <= 4; ++j) {
      std::array<int, 3> key{m.tet(kFaceOf[j - 1][0], ie), m.tet(kFaceOf[j - 1][1], ie),
                             m.tet(kFaceOf[j - 1][2], ie)};
      std::sort(key.begin(), key.end());
      int other = 0;
      for (const auto& [e, k] : holders[key])
        if (e != ie) other = e;
      if (other == 0 || tag_of(coltet, tagvol, other) == 2) continue;
      const int f = ++itf.nfabo;
      for (int s = 1; s <= 3; ++s) itf.b(s, f) = m.tet(kFaceOf[j - 1][s - 1], ie);
      itf.b(4, f) = ie;
      itf.s(4, f) = j;
    }
  }
  link_by_edges(itf);
  return itf;
}

LayerFixture::LayerFixture(double height) : LayerFixture(sphere(), height, 600) {}

LayerFixture::LayerFixture(KernelMesh ball, double height, int points)
    : c(std::move(ball), points, /*tets_per_point=*/40, /*faces_per_point=*/4),
      store(layer::layer_capacities(c.mboun, 1, c.m().nface), c.mpoin, c.mboun, c.mface),
      la(store.arrays()) {
  KernelMesh& k = c.m();
  const int mpoin = c.mpoin;
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  base.assign(mpoin, 0);
  for (int ie = 1; ie <= k.nelem; ++ie)
    for (int s = 1; s <= 4; ++s) base[k.tet(s, ie) - 1] = ie;
  fbase.assign(c.mboun, 0);
  ledge.assign(mpoin, 0);
  ledg1.assign(mpoin, 0);
  ledg2.assign(mpoin, 0);
  bldno.assign(3 * static_cast<size_t>(mpoin), 0.0);
  dispw.assign(mpoin, 0.0);

  // The wall: every boundary face, seen from the layer side.
  itf = Interface(c.mface, mpoin);
  for (int b = 1; b <= k.nface; ++b) {
    const int f = ++itf.nfabo;
    for (int s = 1; s <= 3; ++s) {
      itf.b(s, f) = k.face(s, b);
      itf.s(s, f) = k.link(s, b);
      itf.fbabo[k.face(s, b) - 1] = f;
      fbase[c.d.lpoib[k.face(s, b) - 1] - 1] = b;
    }
    itf.b(4, f) = -b;
    itf.s(4, f) = 0;
    itf.lfabo[f - 1] = k.lfasu[b - 1];
  }
  nwall_faces = itf.nfabo;

  // One record and one normal per wall vertex, the new vertex `height` inward.
  for (int ip = 1; ip <= k.npoin; ++ip)
    if (c.d.lpoib[ip - 1] > 0) front.push_back(ip);
  for (int ip : front) {
    const int ipl = ++*la.nplay, inor = ++*la.nlnor;
    la.point(layer::kPointVertex, ipl) = ip;
    la.point(layer::kPointNormalCount, ipl) = 1;
    la.point(layer::kPointFirstNormal, ipl) = inor;
    la.bllnk[ip - 1] = ipl;
    la.blprv[ip - 1] = -ipl;
    c.colpoi[ip - 1] = 1;
    const double* x = k.xyz(ip);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    double* d = la.direction(inor);
    for (int q = 0; q < 3; ++q) d[q] = -x[q] / r;
    la.blsiz[inor - 1] = height;
    la.blfac[inor - 1] = 1.0;
    const double y[3] = {x[0] + height * d[0], x[1] + height * d[1], x[2] + height * d[2]};
    const int inew = c.add_point(y);
    for (int q = 0; q < 6; ++q) c.met[6 * (inew - 1) + q] = c.met[6 * (ip - 1) + q];
    la.normal(layer::kNormalKind, inor) = layer::kIntoVolume;
    la.normal(layer::kNormalNewVertex, inor) = inew;
    la.normal(layer::kNormalBase, inor) = ip;
  }
  sizlay[0] = height;
}

std::array<double, 2> LayerFixture::volumes_by_tag() const {
  std::array<double, 2> v{0.0, 0.0};
  const KernelMesh& k = c.d.m;
  for (int ie = 1; ie <= k.nelem; ++ie) {
    if (k.tet(1, ie) <= 0) continue;
    const int t = tag_of(c.coltet, tagvol, ie);
    v[t == 2 ? 1 : 0] += tet_volume6(k, ie) / 6.0;
  }
  return v;
}

}  // namespace dravik::test
