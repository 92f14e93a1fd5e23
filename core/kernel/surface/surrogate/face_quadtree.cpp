#include "core/kernel/surface/surrogate/face_quadtree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cad/curvature_pk.h"
#include "core/cad_model/model.h"
#include "core/foundation/exit.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/metric/surface_metric/curvature_metric.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "utils/tuple_hash.h"

namespace {

constexpr uint32_t kLattice = 1u << 30;
constexpr int kMaxLevel = 29;
constexpr int kVertexStep = 2048, kFaceStep = 4096, kQuadStep = 1024, kFrontStep = 1024;
constexpr int kFrontStart = 2048;
// Heads of the quad-edge hash: it is only searched by key, so the head count changes no result;
// every face task clears and walks them all, so they stay few enough not to cost more than the
// tessellation itself.
constexpr int kHashHeads = 1 << 18;
// Entries the edge hash holds before it grows by blocks: a coarse tessellation needs far fewer
// than the heads, and a full pool up front would cost more than the tessellation itself.
constexpr int kHashStart = 65536;

using Tess = Dravik_CadFaceTess;

}  // namespace

namespace dravik::detail {

void tess_lattice_uv(const Dravik_CadFaceTess& t, const uint32_t* iuv, double* uv) {
  const double s = 1.0 / kLattice;
  uv[0] = t.uvbox[0] + iuv[0] * (t.uvbox[1] - t.uvbox[0]) * s;
  uv[1] = t.uvbox[2] + iuv[1] * (t.uvbox[3] - t.uvbox[2]) * s;
}

// Real (u, v) of vertex ip into uv(2).
void tess_uv(const Tess& t, int ip, double* uv) {
  tess_lattice_uv(t, t.uv + 2 * ip, uv);
}

// The larger side of the widened box, below which no (u, v) size is asked for.
double box_side(const Tess& t) {
  return std::max(std::fabs(t.uvbox[1] - t.uvbox[0]), std::fabs(t.uvbox[3] - t.uvbox[2]));
}

// Principal curvatures and directions at uv for order deg; none (zeros) where the face has no
// normal, such as the poles of a sphere, so that such points count as flat.
void face_curvature(ego face, int deg, const double* uv, double* crv) {
  double p[2] = {uv[0], uv[1]};
  if (EG_curvaturePk(deg, face, p, crv) != CAD_SUCCESS) std::fill(crv, crv + 8, 0.0);
}

// Point, derivatives and curvature metrics of the face at uv. met3 is made positive and,
// when clamp, kept between 1/hmax^2 and 1/hmin^2 (hmin > 0); met2 is positive and no coarser
// than the box. 1 when the face cannot be evaluated.
int vertex_metrics(ego face, int deg, int ip, const double* uv, double eps, double hmin,
                   double hmax, double rmax, int aniso, double side, bool clamp, double* eval,
                   double* cmax, double* met3, double* nor, double* met2) {
  if (EG_evaluate(face, uv, eval) != CAD_SUCCESS) return 1;
  double crv[8];
  face_curvature(face, deg, uv, crv);
  *cmax = std::max(std::fabs(crv[0]), std::fabs(crv[4]));
  int ierro = 0;
  kr_surfmetcurv(&ip, &eps, &hmin, &hmax, &aniso, &rmax, eval, crv, met3, nor, &ierro);
  double val[3], vec[9];
  if (clamp) {
    eigen3(met3, val, vec);
    for (double& l : val) {
      l = std::fabs(l);
      if (hmax != 0) l = std::max(l, 1.0 / (hmax * hmax));
      if (hmin > 0) l = std::min(l, 1.0 / (hmin * hmin));
    }
    getmet3(val, vec, met3);
  }
  kr_surfmet2uvmet(eval + 3, eval + 6, met3, met2);
  eigen2(met2, val, vec);
  for (int k = 0; k < 2; ++k) val[k] = std::max(std::fabs(val[k]), 1.0 / (side * side));
  getmet2(val, vec, met2);
  return 0;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::box_side;
using dravik::detail::tess_uv;
using dravik::detail::vertex_metrics;

// Resizes p to entries 0..m of w values each; false, p untouched, when memory is short.
template <class T>
bool resize(T*& p, int m, int w) {
  void* q = std::realloc(p, sizeof(T) * static_cast<size_t>(w) * (static_cast<size_t>(m) + 1));
  if (q == nullptr) return false;
  p = static_cast<T*>(q);
  return true;
}

bool resize_vertices(Tess& t, int m) {
  return resize(t.uv, m, 2) && resize(t.coord, m, 3) && resize(t.nor, m, 3) &&
         resize(t.cmax, m, 1) && resize(t.met2, m, 3) && resize(t.met3, m, 6);
}

bool resize_quads(Tess& t, int m) {
  return resize(t.quad, m, 4) && resize(t.quadmid, m, 1) && resize(t.quadlevel, m, 1);
}

// The midpoint vertex recorded for the edge (a, b), 0 when there is none.
int edge_midpoint(const Tess& t, int a, int b) {
  const int key[2] = {std::min(a, b), std::max(a, b)};
  const UtiHybridHashBucket* e = uti_HybridHashTabFind(t.hshEdg, 1, 2, key);
  return e == nullptr ? 0 : e->Dat[2];
}

void lattice_mid(const Tess& t, int a, int b, uint32_t* iuv) {
  for (int k = 0; k < 2; ++k) iuv[k] = (t.uv[2 * a + k] + t.uv[2 * b + k]) >> 1;
}

// Appends triangle (a, b, c); 0, or 1 after the caller's message when memory is short.
int add_triangle(Tess& t, int a, int b, int c, const char* who) {
  if (t.nface == t.mface) {
    if (!resize(t.bface, t.mface + kFaceStep, 4)) {
      std::printf(" Reallocation Error in %s!\n", who);
      return 1;
    }
    t.mface += kFaceStep;
  }
  int* f = t.bface + 4 * ++t.nface;
  f[0] = a;
  f[1] = b;
  f[2] = c;
  return 0;
}

// Splits quad q into four; 0, or 1 after its message.
int split_quad(Tess& t, int q, int deg, double eps, double hmin, double hmax, double rmax,
               int aniso) {
  const int lev = t.quadlevel[q] + 1;
  if (lev > kMaxLevel) {
    std::printf(" Too Deep (level = %d) in dravik_AddCadTessQuad!\n", lev);
    return 1;
  }
  if (t.nquad + 3 >= t.mquad) {
    if (!resize_quads(t, t.mquad + kQuadStep)) {
      std::printf(" Reallocation Error in dravik_AddCadTessQuad!\n");
      return 1;
    }
    t.mquad += kQuadStep;
  }
  if (t.nfront + 4 >= t.mfront) {
    if (!resize(t.lfront, t.mfront + kFrontStep, 1)) {
      std::printf(" Reallocation Error in dravik_AddCadTessQuad!\n");
      return 1;
    }
    t.mfront += kFrontStep;
  }
  int c[4];
  std::memcpy(c, t.quad + 4 * q, sizeof c);
  const int m = t.quadmid[q];
  int mid[4];
  for (int i = 0; i < 4; ++i) {
    const int a = c[i], b = c[(i + 1) % 4];
    mid[i] = edge_midpoint(t, a, b);
    if (mid[i] > 0) continue;
    uint32_t iuv[2];
    lattice_mid(t, a, b, iuv);
    if (dravik_AddCadTessVert(deg, &t, iuv, eps, hmin, hmax, rmax, aniso) != 0) return 1;
    mid[i] = t.npoin;
    const int entry[3] = {std::min(a, b), std::max(a, b), mid[i]};
    if (uti_AddHybridHashTab(t.hshEdg, 1, 3, 2, entry) == nullptr) return 1;
  }
  // Children in order: q itself, then three new quads; each turns counter-clockwise.
  const int child[4][4] = {{c[0], mid[0], m, mid[3]},
                           {mid[0], c[1], mid[1], m},
                           {m, mid[1], c[2], mid[2]},
                           {mid[3], m, mid[2], c[3]}};
  for (int k = 0; k < 4; ++k) {
    const int nq = k == 0 ? q : ++t.nquad;
    std::memcpy(t.quad + 4 * nq, child[k], sizeof child[k]);
    t.quadlevel[nq] = lev;
    uint32_t iuv[2];
    lattice_mid(t, m, c[k], iuv);
    if (dravik_AddCadTessVert(deg, &t, iuv, eps, hmin, hmax, rmax, aniso) != 0) return 1;
    t.quadmid[nq] = t.npoin;
    t.lfront[++t.nfront] = nq;
  }
  return 0;
}

bool write_ascii(int surf, const std::string& name, const Tess& t) {
  FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "MeshVersionFormatted\n3\n\n");
  std::fprintf(f, surf != 0 ? "Dimension\n3\n\n" : "Dimension\n2\n\n");
  std::fprintf(f, "Vertices\n%d\n", t.npoin);
  for (int i = 1; i <= t.npoin; ++i) {
    if (surf != 0) {
      const double* x = t.coord + 3 * i;
      std::fprintf(f, "%lg %lg %lg 1\n", x[0], x[1], x[2]);
    } else {
      double uv[2];
      dravik::detail::tess_lattice_uv(t, t.uv + 2 * i, uv);
      std::fprintf(f, "%lg %lg 1\n", uv[0], uv[1]);
    }
  }
  if (t.nface < 1) {
    std::fprintf(f, "\nTriangles\n%d\n", 4 * t.nquad);
    for (int q = 1; q <= t.nquad; ++q) {
      const int* c = t.quad + 4 * q;
      for (int i = 0; i < 4; ++i)
        std::fprintf(f, "%d %d %d 1\n", c[i], c[(i + 1) % 4], t.quadmid[q]);
    }
  } else {
    std::fprintf(f, "\nTriangles\n%d\n", t.nface);
    for (int i = 1; i <= t.nface; ++i) {
      const int* v = t.bface + 4 * i;
      std::fprintf(f, "%d %d %d 1\n", v[0], v[1], v[2]);
    }
  }
  std::fprintf(f, "\nEnd\n");
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" {

int dravik_AddCadTessVert(int deg, Dravik_CadFaceTess* cadFaceTess, const uint32_t* iuv, double eps,
                          double hmin, double hmax, double rmax, int aniso) {
  Tess& t = *cadFaceTess;
  if (t.npoin == t.mpoin) {
    if (!resize_vertices(t, t.mpoin + kVertexStep)) {
      std::printf(" Reallocation Error in dravik_AddCadTessVert!\n");
      return 1;
    }
    t.mpoin += kVertexStep;
  }
  const int ip = t.npoin + 1;
  double uv[2], eval[18];
  dravik::detail::tess_lattice_uv(t, iuv, uv);
  if (vertex_metrics(t.face, deg, ip, uv, eps, hmin, hmax, rmax, aniso, box_side(t), true, eval,
                     t.cmax + ip, t.met3 + 6 * ip, t.nor + 3 * ip, t.met2 + 3 * ip) != 0)
    return 1;
  t.npoin = ip;
  t.uv[2 * ip] = iuv[0];
  t.uv[2 * ip + 1] = iuv[1];
  std::memcpy(t.coord + 3 * ip, eval, 3 * sizeof(double));
  return 0;
}

int dravik_CadTess(int deg, ego face, double sag, double eps, double hmin, double hmax, double rmax,
                   int aniso, Dravik_CadFaceTess* cadFaceTess) {
  if (cadFaceTess == nullptr || face == nullptr) return 1;
  if (face->magic != CAD_MAGIC || face->oclass != CAD_FACE || face->geom == nullptr) return 1;
  if (!(sag > 0)) return 1;
  Tess& t = *cadFaceTess;
  double box[4];
  if (EG_getTopology(face, nullptr, nullptr, nullptr, box, nullptr, nullptr, nullptr) !=
      CAD_SUCCESS)
    return 1;
  t.face = face;
  t.uvbox[0] = box[0] - 1e-8;
  t.uvbox[1] = box[1] + 1e-8;
  t.uvbox[2] = box[2] - 1e-8;
  t.uvbox[3] = box[3] + 1e-8;
  t.uvbox[4] = t.uvbox[5] = 0;
  t.npoin = t.nquad = t.nface = t.nfront = t.ifront = 0;
  t.mpoin = kVertexStep;
  t.mface = kFaceStep;
  t.mquad = kQuadStep;
  t.mfront = kFrontStart;
  if (!resize_vertices(t, t.mpoin) || !resize_quads(t, t.mquad) || !resize(t.bface, t.mface, 4) ||
      !resize(t.lfront, t.mfront, 1))
    return 1;
  if (t.hshEdg == nullptr) t.hshEdg = uti_NewHybridHashTable(kHashHeads, kHashStart);
  if (t.hshEdg == nullptr) return 1;

  t.nquad = 1;
  const int root[4] = {1, 2, 3, 4};
  std::memcpy(t.quad + 4, root, sizeof root);
  t.quadmid[1] = 5;
  t.quadlevel[1] = 0;
  t.nfront = 1;
  t.lfront[1] = 1;
  const uint32_t h = kLattice / 2;
  const uint32_t corners[5][2] = {
      {0, 0}, {kLattice, 0}, {kLattice, kLattice}, {0, kLattice}, {h, h}};
  for (const auto& iuv : corners) {
    const int st = dravik_AddCadTessVert(deg, &t, iuv, eps, hmin, hmax, rmax, aniso);
    if (st != 0) {
      std::printf(" ERROR: dravik_AddCadTessVert = %d in dravik_CadTess!\n", st);
      return st;
    }
  }

  const double S = sag * sag, E = eps * eps, H = hmin > 0 ? hmin * hmin / 4 : 0;
  for (t.ifront = 1; t.ifront <= t.nfront; ++t.ifront) {
    const int q = t.lfront[t.ifront], m = t.quadmid[q];
    if (m <= 0) continue;
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
      double mean = 0;
      for (int i = 0; i < 4; ++i) mean += t.coord[3 * t.quad[4 * q + i] + k];
      const double d = 0.25 * mean - t.coord[3 * m + k];
      d2 += d * d;
    }
    const double cm = t.cmax[m];
    if (!((d2 > S || d2 * cm * cm > E) && d2 > H)) continue;
    if (split_quad(t, q, deg, eps, hmin, hmax, rmax, aniso) != 0) {
      std::printf(" ERROR: dravik_AddCadTessQuad = %d in dravik_CadTess!\n", 1);
      return 1;
    }
  }
  return 0;
}

int dravik_CheckTessTri(Dravik_CadFaceTess* cadFaceTess, int itri, int ip1, int ip2) {
  Tess& t = *cadFaceTess;
  const int c = edge_midpoint(t, ip1, ip2);
  if (c <= 0) return 0;
  t.bface[4 * itri + 2] = c;
  if (dravik_CheckTessTri(&t, itri, ip1, c) != 0) return 1;
  const int first = t.bface[4 * itri];
  if (add_triangle(t, first, c, ip2, "dravik_CheckTessTri") != 0) return 1;
  return dravik_CheckTessTri(&t, t.nface, c, ip2);
}

int dravik_GenTessMesh(Dravik_CadFaceTess* cadFaceTess) {
  Tess& t = *cadFaceTess;
  t.nface = 0;
  for (int q = 1; q <= t.nquad; ++q) {
    const int m = t.quadmid[q];
    for (int i = 0; i < 4; ++i) {
      const int a = t.quad[4 * q + i], b = t.quad[4 * q + (i + 1) % 4];
      if (add_triangle(t, m, a, b, "dravik_GenTessMesh") != 0) return 1;
      if (dravik_CheckTessTri(&t, t.nface, a, b) != 0) return 1;
    }
  }
  return 0;
}

void dravik_setTessMetric(int deg, double eps, double hmin, double hmax, double rmax, int aniso,
                          Dravik_CadFaceTess* cad) {
  const double side = box_side(*cad);
  for (int ip = 1; ip <= cad->npoin; ++ip) {
    double uv[2], eval[18], cmax = 0;
    dravik::detail::tess_lattice_uv(*cad, cad->uv + 2 * ip, uv);
    vertex_metrics(cad->face, deg, ip, uv, eps, hmin, hmax, rmax, aniso, side, false, eval, &cmax,
                   cad->met3 + 6 * ip, cad->nor + 3 * ip, cad->met2 + 3 * ip);
  }
}

int dravik_PrintCadTess(int surf, const char* namTess, Dravik_CadFaceTess* cadFaceTess) {
  const Tess& t = *cadFaceTess;
  const std::string mesh = std::string(namTess) + ".mesh", sol = std::string(namTess) + ".sol";
  if (!write_ascii(surf, mesh, t)) {
    std::printf("  ## ERROR: CANNOT WRITE FILE %s \n", mesh.c_str());
    return 0;
  }
  const int len = static_cast<int>(sol.size()), three = 3;
  const int st = surf != 0 ? zmfwrtmet(sol.c_str(), &three, &t.npoin, t.met3 + 6, len)
                           : zmfwrtmet2d(sol.c_str(), &t.npoin, t.met2 + 3, len);
  return st == DRAVIK_WRITE_OK ? 1 : 0;
}

int dravik_FreeCadTess(Dravik_CadFaceTess* cadFaceTess) {
  if (cadFaceTess == nullptr) return 1;
  Tess& t = *cadFaceTess;
  for (void* p :
       {static_cast<void*>(t.uv), static_cast<void*>(t.coord), static_cast<void*>(t.cmax),
        static_cast<void*>(t.met3), static_cast<void*>(t.met2), static_cast<void*>(t.nor),
        static_cast<void*>(t.bface), static_cast<void*>(t.quad), static_cast<void*>(t.quadmid),
        static_cast<void*>(t.quadlevel), static_cast<void*>(t.lfront)})
    std::free(p);
  t.uv = nullptr;
  t.coord = t.cmax = t.met3 = t.met2 = t.nor = nullptr;
  t.bface = t.quad = t.quadmid = t.quadlevel = t.lfront = nullptr;
  t.hshEdg = uti_FreeHybridHashTable(t.hshEdg);
  t.mpoin = t.npoin = t.mquad = t.nquad = t.mface = t.nface = t.mfront = t.nfront = 0;
  t.ifront = 0;
  return 0;
}

}  // extern "C"
