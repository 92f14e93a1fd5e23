#include "core/cad/cad_queries.h"

#include <cmath>
#include <cstdio>

#include "core/cad_model/model.h"

namespace {

constexpr double kTiny = 1e-10;
constexpr int kMaxEdgeNodes = 10;

// Edge iedg of the record of izor, or null when the record, its edges or the number is missing.
ego edge_of(int64_t* izor, int iedg) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || msh->cadedg == nullptr || iedg < 1 || iedg > msh->ncadedg) return nullptr;
  return msh->cadedg[iedg - 1];
}

ego face_of(int64_t* izor, int ifac) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || msh->cadsrf == nullptr || ifac < 1 || ifac > msh->ncadsrf) return nullptr;
  return msh->cadsrf[ifac - 1];
}

double norm3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return norm3(d);
}

// The point of obj (edge or face) at param into A; false when there is no object or the
// evaluation fails.
bool point_of(ego obj, const double* param, double* A) {
  double ev[18];
  if (obj == nullptr || EG_evaluate(obj, param, ev) != CAD_SUCCESS) return false;
  for (int c = 0; c < 3; ++c) A[c] = ev[c];
  return true;
}

}  // namespace

extern "C" {

void cad_getedgetangent(int64_t* izor, const int* iedg, const double* u, double* tgt, int* ierro) {
  *ierro = 1;
  ego edge = edge_of(izor, *iedg);
  double ev[9];
  if (edge == nullptr || EG_evaluate(edge, u, ev) != CAD_SUCCESS) return;
  const double len = norm3(ev + 3);
  for (int c = 0; c < 3; ++c) tgt[c] = len <= kTiny ? (c == 0 ? 1.0 : 0.0) : ev[3 + c] / len;
  *ierro = 0;
}

void cad_getfacenormal(int64_t* izor, const int* ifac, const double* u, double* nor, int* ierro) {
  *ierro = 1;
  ego face = face_of(izor, *ifac);
  double ev[18];
  if (face == nullptr || EG_evaluate(face, u, ev) != CAD_SUCCESS) return;
  *ierro = 0;
  const double* du = ev + 3;
  const double* dv = ev + 6;
  const double ldu = norm3(du), ldv = norm3(dv);
  if (ldu <= kTiny) {
    nor[0] = 0, nor[1] = 0, nor[2] = 1;
    return;
  }
  const double a[3] = {du[0] / ldu, du[1] / ldu, du[2] / ldu};
  double b[3] = {0, 0, 0};
  if (ldv >= kTiny) {
    for (int c = 0; c < 3; ++c) b[c] = dv[c] / ldv;
  } else {
    // A pole: any direction across du will do, the first one of usable length.
    const double cand[3][3] = {{-a[1], a[0], 0}, {0, -a[2], a[1]}, {-a[2], 0, a[0]}};
    for (const auto& w : cand) {
      const double l = norm3(w);
      if (l >= kTiny) {
        for (int c = 0; c < 3; ++c) b[c] = w[c] / l;
        break;
      }
    }
  }
  nor[0] = a[1] * b[2] - a[2] * b[1];
  nor[1] = a[2] * b[0] - a[0] * b[2];
  nor[2] = a[0] * b[1] - a[1] * b[0];
}

void cad_uvedge(int64_t* izor, const int* iedg, const int* ifac, const int* sense, const double* u,
                double* uv, int* ierro) {
  *ierro = 1;
  ego edge = edge_of(izor, *iedg), face = face_of(izor, *ifac);
  double w[2];
  if (edge == nullptr || face == nullptr || EG_getEdgeUV(face, edge, *sense, *u, w) != CAD_SUCCESS)
    return;
  uv[0] = w[0], uv[1] = w[1];
  *ierro = 0;
}

int cad_getedgenodes(ego edge, int* mtype, int* nnode, double* u, ego* nodes, double* xyz) {
  ego geom = nullptr, *children = nullptr;
  int oclass = 0, nchild = 0, *senses = nullptr;
  double range[4] = {0, 0, 0, 0};
  int st = EG_getTopology(edge, &geom, &oclass, mtype, range, &nchild, &children, &senses);
  if (st != CAD_SUCCESS) {
    std::printf(" cad_getedgenodes : EG_getTopology failed for edge  (status %d) \n", st);
    return st;
  }
  u[0] = range[0], u[1] = range[1];
  *nnode = nchild < kMaxEdgeNodes ? nchild : kMaxEdgeNodes;
  for (int j = 0; j < *nnode; ++j) {
    nodes[j] = children[j];
    int ncls = 0, ntyp = 0, nn = 0;
    ego ng = nullptr, *nch = nullptr;
    int* nse = nullptr;
    st = EG_getTopology(children[j], &ng, &ncls, &ntyp, xyz + 3 * j, &nn, &nch, &nse);
    if (st != CAD_SUCCESS) {
      std::printf(" cad_getedgenodes : EG_getTopology failed for nodes %d (status %d) \n", j, st);
      return st;
    }
  }
  return CAD_SUCCESS;
}

int cad_getuendnodes(const double* urange, ego edge, int mtype, const double* A, double* uA,
                     const double* B, double* uB, const double* uorder) {
  const double t0 = urange[0], t1 = urange[1];
  bool forward = true;
  if (mtype == CAD_TWONODE) {
    forward = (t1 - t0) * (uorder[1] - uorder[0]) >= 0;
  } else if (mtype == CAD_ONENODE) {
    double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0};
    point_of(edge, &t0, p0);
    point_of(edge, &t1, p1);
    const double d[4] = {dist3(A, p0), dist3(B, p0), dist3(A, p1), dist3(B, p1)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (d[i] < d[best]) best = i;
    forward = best == 0 || best == 3;
  } else {
    std::printf("  ## ERROR: cad_getuedge: degenerate edge\n");
    return 0;
  }
  *uA = forward ? t0 : t1;
  *uB = forward ? t1 : t0;
  return 1;
}

void cad_uendpoints(int64_t* izor, const int* iedg, const double* A, double* uA, const double* B,
                    double* uB, const double* uorder, int* ierro) {
  *ierro = 1;
  ego edge = edge_of(izor, *iedg);
  if (edge == nullptr) return;
  int mtype = 0, nnode = 0;
  double range[2], xyz[3 * kMaxEdgeNodes];
  ego nodes[kMaxEdgeNodes];
  if (cad_getedgenodes(edge, &mtype, &nnode, range, nodes, xyz) != CAD_SUCCESS) return;
  if (cad_getuendnodes(range, edge, mtype, A, uA, B, uB, uorder) == 1) *ierro = 0;
}

void kr_getxyzfromcadu(int64_t* izor, const int* iedg, double* A, const double* u, int* ierro) {
  *ierro = point_of(edge_of(izor, *iedg), u, A) ? 0 : 1;
}

void kr_getxyzfromcaduv(int64_t* izor, const int* ifac, double* A, const double* u, int* ierro) {
  *ierro = point_of(face_of(izor, *ifac), u, A) ? 0 : 1;
}

}  // extern "C"
