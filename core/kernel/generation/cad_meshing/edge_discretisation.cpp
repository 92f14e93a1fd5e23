#include "core/kernel/generation/cad_meshing/edge_discretisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/cad/curvature_pk.h"
#include "core/cad_model/model.h"
#include "core/foundation/exit.h"
#include "core/kernel/metric/surface_metric/curvature_metric.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/surface/lines/line_subdivision.h"

namespace dravik::detail::edgemesh {

constexpr int kMaxSamples = 512;
const int kDim = 3;
const int kOpen = 0;

template <class T>
bool grow(T** a, long n) {
  void* p = std::realloc(*a, sizeof(T) * std::max(n, 1L));
  if (p == nullptr) return false;
  *a = static_cast<T*>(p);
  return true;
}

double largest_extent(ego topo) {
  double b[6] = {0, 0, 0, 0, 0, 0};
  EG_getBoundingBox(topo, b);
  return std::max({std::fabs(b[3] - b[0]), std::fabs(b[4] - b[1]), std::fabs(b[5] - b[2])});
}

struct Sizes {
  int order;  // curvature order (1: the classical one)
  double tol, hmin, hmax, rmax;
  int aniso;
};

int curvature(const Sizes& s, ego obj, double* p, double* curv) {
  return s.order <= 1 ? EG_curvature(obj, p, curv) : EG_curvaturePk(s.order, obj, p, curv);
}

// Intersects into met the metric of face at (u, v) seen from edge at t, for one side of a seam
// (sense +1, -1) or the one use (0). false when (u, v) cannot be had.
bool face_side(const Sizes& s, ego face, ego edge, int sense, double t, int k, double* met) {
  double uv[2];
  if (EG_getEdgeUV(face, edge, sense, t, uv) != CAD_SUCCESS) return false;
  double eval[18], curv[8] = {}, fm[6], nor[3];
  if (EG_evaluate(face, uv, eval) != CAD_SUCCESS || curvature(s, face, uv, curv) != CAD_SUCCESS)
    return true;
  int ierro = 0, iinc = 0;
  kr_surfmetcurv(&k, &s.tol, &s.hmin, &s.hmax, &s.aniso, &s.rmax, eval, curv, fm, nor, &ierro);
  intermet3(met, fm, met, &iinc);
  return true;
}

// The metrics of the faces linked to the edge, intersected into the vertices list(0:n-1).
void face_metrics(const Sizes& s, ego edge, const DravikHashCadBucket* b, const int* list, int n,
                  DravikCadEdgeMesh* msh) {
  for (const CadLink* l = b->CadLnk; l != nullptr; l = l->Nxt) {
    for (int k = 0; k < n; ++k) {
      const int iv = list[k] - 1;
      const double t = msh->param[iv];
      double* met = msh->met + 6 * iv;
      if (face_side(s, l->Obj, edge, 0, t, k, met)) continue;
      if (face_side(s, l->Obj, edge, 1, t, k, met)) face_side(s, l->Obj, edge, -1, t, k, met);
    }
  }
}

// The edge's own metric at the vertices list(0:n-1); a vertex the edge cannot be evaluated at
// keeps its metric.
void edge_metrics(const Sizes& s, ego edge, const int* list, int n, DravikCadEdgeMesh* msh) {
  for (int k = 0; k < n; ++k) {
    const int iv = list[k] - 1;
    double t = msh->param[iv], eval[9], curv[4] = {};
    if (EG_evaluate(edge, &t, eval) != CAD_SUCCESS) continue;
    curvature(s, edge, &t, curv);
    int ierro = 0;
    kr_linmetcurv(&k, &s.tol, &s.hmin, &s.hmax, eval, curv, msh->met + 6 * iv, &ierro);
  }
}

// Vertices of the final distribution in line order, the line lists shrunk to them.
bool compact(ego edge, DravikCadEdgeMesh* msh) {
  const int n = msh->nlina;
  std::vector<double> crd(3 * n), met(6 * n), param(n);
  for (int i = 0; i < n; ++i) {
    const int iv = msh->linap[i] - 1;
    double t = msh->param[iv], eval[9];
    if (EG_evaluate(edge, &t, eval) == CAD_SUCCESS) {
      std::memcpy(&crd[3 * i], eval, 3 * sizeof(double));
    } else {
      std::memcpy(&crd[3 * i], msh->crd + 3 * iv, 3 * sizeof(double));
    }
    std::memcpy(&met[6 * i], msh->met + 6 * iv, 6 * sizeof(double));
    param[i] = t;
  }
  if (!grow(&msh->crd, 3L * n) || !grow(&msh->met, 6L * n) || !grow(&msh->param, n) ||
      !grow(&msh->linep, n) || !grow(&msh->linap, n) || !grow(&msh->lposp, n)) {
    return false;
  }
  std::copy(crd.begin(), crd.end(), msh->crd);
  std::copy(met.begin(), met.end(), msh->met);
  std::copy(param.begin(), param.end(), msh->param);
  for (int i = 0; i < n; ++i) msh->linep[i] = msh->linap[i] = i + 1;
  msh->mpoin = msh->npoin = msh->mlinp = msh->nlinp = n;
  return true;
}

}  // namespace dravik::detail::edgemesh

namespace em = dravik::detail::edgemesh;

extern "C" void dravik_nullifyCadEdgeMesh(DravikCadEdgeMesh* EdgMsh) {
  if (EdgMsh != nullptr) *EdgMsh = DravikCadEdgeMesh{};
}

extern "C" int dravik_reallocCadEdgeMesh(DravikCadEdgeMesh* m, int NbrPts) {
  if (m == nullptr) return 0;
  const long n = NbrPts;
  if (!em::grow(&m->crd, 3 * n) || !em::grow(&m->param, n) || !em::grow(&m->met, 6 * n) ||
      !em::grow(&m->linep, n) || !em::grow(&m->linap, n) || !em::grow(&m->lposp, n)) {
    std::printf("  ## ERROR: CAD EDGE MESH: cannot allocate %d points\n", NbrPts);
    return 1;
  }
  m->mpoin = m->mlinp = NbrPts;
  return 0;
}

extern "C" int dravik_allocCadEdgeMesh(DravikCadEdgeMesh* m, int NbrPts) {
  if (m == nullptr) return 0;
  dravik_nullifyCadEdgeMesh(m);
  if (dravik_reallocCadEdgeMesh(m, NbrPts) != 0) {
    dravik_freeCadEdgeMesh(m);
    return 1;
  }
  return 0;
}

extern "C" void dravik_freeCadEdgeMesh(DravikCadEdgeMesh* m) {
  if (m == nullptr) return;
  std::free(m->crd);
  std::free(m->param);
  std::free(m->met);
  std::free(m->linep);
  std::free(m->linap);
  std::free(m->lposp);
  dravik_nullifyCadEdgeMesh(m);
}

extern "C" void dravik_adapCadEdgeMesh(int deg, int typ, double rmax, double hmin, double hmax,
                                       int aniso, double tol, ego edge, DravikHashCadTable* hshEdg,
                                       DravikCadEdgeMesh* msh) {
  int oclass = 0, mtype = 0;
  double range[4] = {0, 0, 0, 0};
  EG_getTopology(edge, nullptr, &oclass, &mtype, range, nullptr, nullptr, nullptr);
  if (mtype == CAD_DEGENERATE) {
    std::printf("     Final number of points 0 (degenerate)\n");
    return;
  }
  const double t0 = range[0], t1 = range[1];
  const int n = std::min(msh->mpoin / 2, em::kMaxSamples) - 1;
  const double dt = (t1 - t0) / n;
  std::printf(" tol %lg \n", tol);
  msh->nlinp = 0;
  for (int k = 0; k <= n; ++k) {
    double t = k < n ? t0 + k * dt : t1, eval[9] = {};
    EG_evaluate(edge, &t, eval);
    const int iv = msh->npoin++;
    std::memcpy(msh->crd + 3 * iv, eval, 3 * sizeof(double));
    msh->param[iv] = t;
    msh->linep[msh->nlinp++] = iv + 1;
  }
  std::printf(" typ = %d \n", typ);
  DravikHashCadBucket* bucket = dravik_findAllHashCadTable(hshEdg, edge);
  if (bucket != nullptr) {
    double hcap = 1e30;
    for (const CadLink* l = bucket->CadLnk; l != nullptr; l = l->Nxt)
      hcap = std::min(hcap, em::largest_extent(l->Obj));
    hcap /= 10;
    if (hcap > 0 && hcap <= hmax) hmax = hcap;
  }
  // A sample the edge cannot be evaluated at still needs a metric: the largest size.
  const double iso = 1 / (hmax * hmax), fallback[6] = {iso, 0, 0, iso, 0, iso};
  for (int k = 0; k < msh->nlinp; ++k)
    std::memcpy(msh->met + 6 * (msh->linep[k] - 1), fallback, sizeof fallback);
  em::Sizes sizes{1, tol, hmin, hmax, rmax, aniso};
  em::edge_metrics(sizes, edge, msh->linep, msh->nlinp, msh);
  if (bucket == nullptr) {
    std::printf("  ** internal : current edge is not in hash tab  \n");
  } else {
    em::face_metrics(sizes, edge, bucket, msh->linep, msh->nlinp, msh);
  }
  int ncmin = 0, ncmax = 0;
  truncsize(&em::kDim, &msh->npoin, &hmin, &hmax, &rmax, msh->met, &ncmin, &ncmax);
  double len = 0;
  kr_lenseg(&em::kDim, &msh->npoin, msh->crd, msh->met, &msh->nlinp, msh->linep, &em::kOpen, &len);
  std::printf(" lenlin %lg trunacted minsize %d maxsize %d \n", len, ncmin, ncmax);
  // The cut adds about len vertices behind the samples: room for them, or the cut stops short
  // and the edge is left without its line.
  const double want = msh->npoin + 2.0 * len + 16.0;
  if (!(want < 2147483647.0)) {
    std::printf("  ## ERROR: CAD EDGE MESH: cannot allocate %.0f points\n", want);
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  if ((msh->mpoin < want || msh->mlinp < want) &&
      dravik_reallocCadEdgeMesh(msh, static_cast<int>(want)) != 0)
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  int nnewp = 0, ref = 0, ierro = 0;
  kr_sublineloc(&em::kDim, &msh->mpoin, &msh->npoin, msh->crd, msh->param, msh->met, &nnewp,
                &msh->nlinp, msh->linep, &em::kOpen, &len, &ref, &msh->mlinp, &msh->nlina,
                msh->linap, msh->lposp, &ierro);
  if (deg > 1 && typ != 0) {
    sizes.order = deg;
    em::edge_metrics(sizes, edge, msh->linap, msh->nlina, msh);
    if (bucket != nullptr) em::face_metrics(sizes, edge, bucket, msh->linap, msh->nlina, msh);
  }
  if (!em::compact(edge, msh)) return;
  std::printf("     Final number of points %d\n", msh->nlina);
}
