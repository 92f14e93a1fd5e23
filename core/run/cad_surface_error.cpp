#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cad_model/model.h"
#include "core/foundation/exit.h"
#include "core/run/cad_surface_mesher.h"
#include "ruzarezo/element_kernel/pk_geometry.h"
#include "ruzarezo/element_kernel/pk_polynomial.h"
#include "ruzarezo/log_simplex/polynomial.h"

namespace dravik::detail::cadfaceerror {

constexpr int kSamplesReserved = 66;

int sample_degree(int deg) { return deg == 1 ? 5 : deg == 2 ? 8 : 10; }
int lattice_size(int k) { return (k + 1) * (k + 2) / 2; }

// Polynomials freed with their degree, however the routine ends.
struct Polys {
  Polys(int n, int deg) : deg(deg), p(static_cast<size_t>(n)) {
    for (poly3d& q : p) q = AllocPol(2, deg);
  }
  ~Polys() {
    for (poly3d q : p) FreePol(2, deg, q);
  }
  int deg;
  std::vector<poly3d> p;
};

// The reference coordinates (xi, eta, 0) of a lattice of barycentric rows (three reals a node).
std::vector<double> reference_points(int n, const double* geo) {
  std::vector<double> r(3 * static_cast<size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) {
    r[3 * k] = geo[3 * k + 1];
    r[3 * k + 1] = geo[3 * k + 2];
  }
  return r;
}

// haussdorf.sol: the distances of every triangle at the ns sample points of degree ks.
bool write_distances(int deg, int ntri, int ks, int ns, const std::vector<double>& dist) {
  const std::string name = "haussdorf.sol", tmp = name + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w+");
  if (f == nullptr) return false;
  std::printf("  writing error in haussdorf.sol\n");
  std::fprintf(f, "MeshVersionFormatted\n3\n\nDimension\n3\n\nHOSolAtTrianglesP%d\n", deg);
  std::fprintf(f, "%d\n1 1\n%d %d\n", ntri, ks, ns);
  for (int t = 0; t < ntri; ++t) {
    for (int k = 0; k < ns; ++k)
      std::fprintf(f, "%.17g ", dist[static_cast<size_t>(t) * kSamplesReserved + k]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "End\n");
  const bool ok = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), name.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace dravik::detail::cadfaceerror

using namespace dravik::detail::cadfaceerror;

extern "C" void dravik_SurfPkTriError(ego face, int deg, double* GeoTri, double* CrdTri, int nbrPnt,
                                      double* crdPnt, double* solTri, double* errTri,
                                      double* errRel) {
  // The fits may end the run: the lists go first.
  dravik::run_entry([&] {
    const int n = lattice_size(deg);
    std::vector<double> ref = reference_points(n, GeoTri);
    std::vector<double> val(static_cast<size_t>(n));
    // The map (xi, eta) -> (u, v) through the nodes' parameters.
    Polys map(2, deg);
    for (int c = 0; c < 2; ++c) {
      for (int k = 0; k < n; ++k) val[k] = CrdTri[3 * k + c];
      gpk_makePoly(2, deg, n, ref.data(), val.data(), map.p[c]);
    }
    // The triangle's surface (u, v) -> (x, y, z) through the face's points at the nodes.
    std::vector<double> uv(3 * static_cast<size_t>(n), 0.0), xyz(3 * static_cast<size_t>(n));
    double ev[18];
    for (int k = 0; k < n; ++k) {
      uv[3 * k] = CrdTri[3 * k];
      uv[3 * k + 1] = CrdTri[3 * k + 1];
      EG_evaluate(face, &uv[3 * k], ev);
      for (int c = 0; c < 3; ++c) xyz[3 * k + c] = ev[c];
    }
    Polys surf(3, deg);
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < n; ++k) val[k] = xyz[3 * k + c];
      gpk_makePoly(2, deg, n, uv.data(), val.data(), surf.p[c]);
    }
    *errTri = 0.0;
    *errRel = 0.0;
    for (int k = 0; k < nbrPnt; ++k) {
      double at[2] = {EvalPolHorner(2, deg, map.p[0], crdPnt + 2 * k),
                      EvalPolHorner(2, deg, map.p[1], crdPnt + 2 * k)};
      double curv[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      EG_evaluate(face, at, ev);
      EG_curvature(face, at, curv);
      double d2 = 0.0;
      for (int c = 0; c < 3; ++c) {
        const double e = EvalPolHorner(2, deg, surf.p[c], at) - ev[c];
        d2 += e * e;
      }
      const double d = std::sqrt(d2);
      solTri[k] = d;
      *errTri = std::max(*errTri, d);
      *errRel = std::max(*errRel, d * std::max(std::fabs(curv[0]), std::fabs(curv[4])));
    }
  });
}

extern "C" double dravik_SurfError(int deg, ego* face, int nface, DravikCadFaceMesh* facMsh,
                                   int npoin) {
  double result = 0;
  // The fits may end the run: the lists go first.
  dravik::run_entry([&] {
    const int ks = sample_degree(deg), ns = lattice_size(ks), nn = lattice_size(deg);
    std::vector<double> sampleGeo(3 * static_cast<size_t>(ns)),
        nodeGeo(3 * static_cast<size_t>(nn));
    gpk_setGeometry(2, ks, ns, sampleGeo.data());
    gpk_setGeometry(2, deg, nn, nodeGeo.data());
    std::vector<double> samples(2 * static_cast<size_t>(ns));
    for (int k = 0; k < ns; ++k) {
      samples[2 * k] = sampleGeo[3 * k + 1];
      samples[2 * k + 1] = sampleGeo[3 * k + 2];
    }
    int ntri = 0;
    for (int i = 0; i < nface; ++i)
      if (facMsh[i].tes != nullptr) ntri += facMsh[i].tes->nface;
    std::vector<double> dist(static_cast<size_t>(std::max(ntri, 1)) * kSamplesReserved, 0.0);
    const int nnodh = nn - 3;
    double best = 0.0, bestRel = 0.0;
    int bestTri = 0, bestFace = -1, relTri = 0, relFace = -1, itri = 0;
    std::vector<double> crd(3 * static_cast<size_t>(nn), 0.0);
    for (int i = 0; i < nface; ++i) {
      const DravikMesh* t = facMsh[i].tes;
      if (t == nullptr) continue;
      for (int f = 0; f < t->nface; ++f) {
        ++itri;
        // Each node's (u, v) is in its boundary record, where the face mesher keeps it.
        for (int k = 0; k < nn; ++k) {
          const int ip =
              k < 3 ? t->bface[f][k] : facMsh[i].bfaho[static_cast<size_t>(f) * nnodh + k - 3];
          const int ib = t->lpoib[ip - 1];
          crd[3 * k] = ib > 0 ? t->bconr[ib - 1][0] : t->coord[ip - 1][0];
          crd[3 * k + 1] = ib > 0 ? t->bconr[ib - 1][1] : t->coord[ip - 1][1];
        }
        double err = 0.0, rel = 0.0;
        dravik_SurfPkTriError(face[i], deg, nodeGeo.data(), crd.data(), ns, samples.data(),
                              &dist[static_cast<size_t>(itri - 1) * kSamplesReserved], &err, &rel);
        if (err > best) best = err, bestTri = itri, bestFace = i + 1;
        if (rel > bestRel) bestRel = rel, relTri = itri, relFace = i + 1;
      }
    }
    std::printf("\n  --------------- Error Stats ---------------\n");
    std::printf("  Degree    %d\n", deg);
    std::printf("  Number of degrees of freedom    %d\n", npoin);
    std::printf("  Error normalized by the radius of curvature\n");
    std::printf("  Triangle with the largest error %d (patch %d), error %lg\n", relTri, relFace,
                bestRel);
    std::printf("  Haussdorf distance\n");
    std::printf("  Triangle with the largest distance %d (patch %d), dist %lg\n", bestTri, bestFace,
                best);
    std::printf("  -------------------------------------------\n");
    if (!write_distances(deg, ntri, ks, ns, dist))
      std::printf("  ## ERROR: CANNOT WRITE haussdorf.sol \n");
    result = best;
  });
  return result;
}
