#include "surface_pass_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "capture.h"
#include "core/background/background_reader.h"
#include "core/input/parser_to_kernel.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test {

using kernel::tri_lnoed;

namespace {

struct V3 {
  double x, y, z;
};
V3 at(const double* p) { return {p[0], p[1], p[2]}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(V3 a) { return std::sqrt(dot(a, a)); }

double segment_distance(V3 p, V3 a, V3 b) {
  const V3 d = b - a;
  const double l2 = dot(d, d);
  double t = l2 > 0 ? dot(p - a, d) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return norm(p - (a + t * d));
}

// Distance from p to the triangle (a, b, c).
double triangle_distance(V3 p, V3 a, V3 b, V3 c) {
  const V3 ab = b - a, ac = c - a, ap = p - a;
  const V3 n = {ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
  const double n2 = dot(n, n);
  if (n2 > 0) {
    // Barycentric coordinates of the projection.
    const double d00 = dot(ab, ab), d01 = dot(ab, ac), d11 = dot(ac, ac);
    const double d20 = dot(ap, ab), d21 = dot(ap, ac);
    const double den = d00 * d11 - d01 * d01;
    const double v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
    if (v >= 0 && w >= 0 && v + w <= 1) return std::abs(dot(ap, n)) / std::sqrt(n2);
  }
  return std::min(
      {segment_distance(p, a, b), segment_distance(p, b, c), segment_distance(p, c, a)});
}

}  // namespace

SurfacePassMesh::SurfacePassMesh(const std::string& file, double h_, int points)
    : SurfacePassMesh(
          [&] {
            KernelMesh k;
            if (!topo::read_mesh(data_path(file).c_str(), k)) throw std::runtime_error(file);
            return k;
          }(),
          h_, points) {}

SurfacePassMesh::SurfacePassMesh(KernelMesh mesh, double h_, int points)
    : c(std::move(mesh), points), h(h_) {
  KernelMesh& k = c.m();
  LinkedMesh& d = c.d;
  const int nb = d.nboun;
  // Lines: the typed edges numbered into lines cut at corners, then each record's reference:
  // its surface for a surface point, its line for a line point.
  medge = c.mpoin + c.melem + c.mface + 16;
  inpoed.assign(4 * static_cast<size_t>(medge), 0);
  for (auto* w : {&ledge, &ledg1, &ledg2, &ledg3}) w->assign(medge, 0);
  vedge.assign(medge, 0.0);
  int nconi = 6, nedge = 0;
  capture_stdout([&] {
    kro_setrefline(c.izor(), &nconi, &k.npoin, &d.nboun, &medge, &nedge, d.bconi.data(),
                   d.lpoib.data(), inpoed.data(), ledge.data(), ledg1.data(), ledg2.data());
  });
  for (int f = 1; f <= k.nface; ++f) nsurf = std::max(nsurf, k.lfasu[f - 1]);
  for (int f = 1; f <= k.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int ip = k.face(j, f);
      if (kind(ip) == 2) con(5, ip) = k.lfasu[f - 1];
    }
  for (int ib = 1; ib <= nb; ++ib)
    if (d.bconi[6 * (ib - 1) + 3] != 2) d.bconi[6 * (ib - 1) + 4] = 0;
  for (const auto& [a, b] : c.ridges) {
    int lo = a, hi = b, fnd = 0, ref = 0;
    glofndrefefr(c.izor(), &lo, &hi, &fnd, &ref);
    nline = std::max(nline, ref);
    for (int ip : {a, b})
      if (kind(ip) == 1) con(5, ip) = ref;
  }

  // The background surface, read from the record as a default run copies it.
  dravik_IniParser(&par);
  DravikMesh& rec = d.rec;
  rec.npoin = k.npoin;
  rec.nboun = nb;
  rec.nface = k.nface;
  rec.coord = reinterpret_cast<kro_double3*>(k.coord.data());
  rec.bconi = reinterpret_cast<kro_int6*>(d.bconi.data());
  rec.bface = reinterpret_cast<kro_int4*>(k.bface.data());
  rec.lfasu = k.lfasu.data();
  rec.lpoib = d.lpoib.data();
  dravik_IniBackMsh(&bak);
  int code = 0;
  capture_stdout([&] { code = host_jump([&] { dravik_ReadBackMsh(&par, &bak, &rec); }); });
  rec.coord = nullptr;
  rec.bconi = nullptr;
  rec.bface = nullptr;
  rec.lfasu = nullptr;
  rec.lpoib = nullptr;
  if (code != 0) throw std::runtime_error("background reader: exit " + std::to_string(code));
  // A face of each background point, and the germs of the working boundary.
  std::vector<std::vector<int>> faces_at(bak.npoib + 1);
  for (int f = 1; f <= bak.nfacb; ++f)
    for (int j = 0; j < 3; ++j) {
      const int p = bak.bfacb[f - 1][j];
      faces_at[p].push_back(f);
      if (bak.base[p - 1] == 0) bak.base[p - 1] = f;
    }
  for (int ib = 1; ib <= nb; ++ib) {
    int* r = &d.bconi[6 * (ib - 1)];
    const int bp = bak.lpnew[ib - 1];
    r[1] = bp;
    int face = faces_at[bp].empty() ? 0 : faces_at[bp][0];
    if (r[3] == 2)
      for (int f : faces_at[bp])
        if (bak.lfasb[f - 1] == r[4]) face = f;
    r[2] = r[3] == 2 ? face : 0;
    r[5] = face;
  }

  // The metric of size h, the measures, the colours.
  for (int ip = 0; ip < c.mpoin; ++ip) {
    double* mt = &c.met[6 * ip];
    mt[0] = mt[3] = mt[5] = 1 / (h * h);
    mt[1] = mt[2] = mt[4] = 0;
  }
  std::fill(c.coltet.begin(), c.coltet.end(), 1);
  measure();

  // Options of a default run, tags, germ arrays.
  iopt.assign(kernel::nopt, 0);
  dopt.assign(kernel::nopt, 0.0);
  int ndimn = 3, nopt = kernel::nopt, isrf = 0;
  kr_setopt(&ndimn, &k.npoin, k.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  dravik_Parser2Opt(&par, &rec, nopt, iopt.data(), dopt.data());
  bsurf.assign(4 * static_cast<size_t>(nsurf), 0);
  tagsrf.assign(nsurf, 1);
  fxsurf.assign(nsurf, 0);
  blref.assign(nsurf, 0);
  taglin.assign(std::max(nline, 1), 1);
  tagvol.assign(ndomn, 1);
  base.assign(c.mpoin, 0);

  // The background volume: a copy of the input.
  npobk = k.npoin;
  nbobk = nb;
  nelbk = k.nelem;
  nfabk = k.nface;
  coobk.assign(k.coord.begin(), k.coord.begin() + 3 * npobk);
  intbk.assign(k.intmat.begin(), k.intmat.begin() + 4 * nelbk);
  esubk.assign(k.esuel.begin(), k.esuel.begin() + 4 * nelbk);
  bfabk.assign(k.bface.begin(), k.bface.begin() + 4 * nfabk);
  fsubk.assign(k.fsufa.begin(), k.fsufa.begin() + 4 * nfabk);
  lfabk.assign(k.lfasu.begin(), k.lfasu.begin() + nfabk);
  lpbbk.assign(d.lpoib.begin(), d.lpoib.begin() + npobk);
  bcibk.assign(d.bconi.begin(), d.bconi.begin() + 6 * nbobk);
  bcrbk.assign(c.bconr.begin(), c.bconr.begin() + 5 * nbobk);
  rfabk.assign(3 * static_cast<size_t>(nfabk), 0.0);
  for (int f = 1; f <= nfabk; ++f)
    gnorfa(&npobk, coobk.data(), &bfabk[4 * (f - 1)], &rfabk[3 * (f - 1)]);
  metbk.assign(6 * static_cast<size_t>(npobk), 0.0);
  const double l = std::log(1 / (h * h));
  for (int ip = 0; ip < npobk; ++ip) metbk[6 * ip] = metbk[6 * ip + 3] = metbk[6 * ip + 5] = l;
  gerbk.assign(c.mpoin, 0);
  int nnode = 4;
  setbase(&nnode, &k.npoin, &k.nelem, k.intmat.data(), gerbk.data());
  tmrbk.assign(nelbk, 0);
  fmrbk.assign(nfabk, 0);
  coord0 = k.coord;
}

SurfacePassMesh::~SurfacePassMesh() {
  dravik_FreeBackMsh(&bak);
  dravik_FreeParser(&par);
}

void SurfacePassMesh::measure() {
  KernelMesh& k = c.m();
  const int ndimn = 3, nnode = 4, nnmet = 6, one = 1, icrit = 1;
  const double htar2 = -1;
  int iroff = 0;
  qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
          k.coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
          &icrit, &htar2);
  qualfa(&ndimn, &nnode, &nnmet, &k.npoin, &k.nface, &one, &k.nface, k.bface.data(), k.coord.data(),
         c.met.data(), c.aface.data(), c.qface.data(), &icrit);
}

double SurfacePassMesh::off_geometry(int ip) {
  const int kd = kind(ip);
  const V3 p = at(m().xyz(ip));
  double best = 1e30;
  if (kd == 2) {
    const int ref = con(5, ip);
    for (int f = 1; f <= bak.nfacb; ++f)
      if (bak.lfasb[f - 1] == ref)
        best = std::min(best, triangle_distance(p, at(bak.coorb[bak.bfacb[f - 1][0] - 1]),
                                                at(bak.coorb[bak.bfacb[f - 1][1] - 1]),
                                                at(bak.coorb[bak.bfacb[f - 1][2] - 1])));
  } else if (kd == 1) {
    const int ref = con(5, ip);
    for (int e = 1; e <= bak.nedgb; ++e)
      if (bak.ledgb[e - 1] == ref)
        best = std::min(best, segment_distance(p, at(bak.coorb[bak.inpoeb[e - 1][0] - 1]),
                                               at(bak.coorb[bak.inpoeb[e - 1][1] - 1])));
  } else {
    best = 0;
  }
  return best;
}

double SurfacePassMesh::worst_off_geometry(int* worst) {
  KernelMesh& k = m();
  std::set<int> seen;
  double w = 0;
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0)
      for (int j = 1; j <= 3; ++j) {
        const int ip = k.face(j, f);
        if (!seen.insert(ip).second) continue;
        const double dd = off_geometry(ip);
        if (dd > w) {
          w = dd;
          if (worst != nullptr) *worst = ip;
        }
      }
  return w;
}

std::vector<double> SurfacePassMesh::surface_edge_lengths() {
  KernelMesh& k = m();
  std::vector<double> out;
  for (const auto& [edge, around] : brute_surface_edges(k)) {
    const double* a = k.xyz(edge.first);
    const double* b = k.xyz(edge.second);
    double x[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const int idist = 1;
    out.push_back(
        getlenedg(x, &c.met[6 * (edge.first - 1)], &c.met[6 * (edge.second - 1)], &idist));
  }
  return out;
}

int SurfacePassMesh::surface_edges() { return static_cast<int>(brute_surface_edges(m()).size()); }

}  // namespace dravik::test
