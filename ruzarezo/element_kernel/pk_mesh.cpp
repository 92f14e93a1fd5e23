#include "ruzarezo/element_kernel/pk_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ruzarezo/element_kernel/element_maps.h"
#include "utils/nub_interface/nub_interface.h"

namespace {

// Offsets and lists of the elements of each vertex; vertex(e, i) gives vertex i of element e.
template <class Vertex>
void vertex_balls(int nbrVer, int nbrEnt, int per, Vertex vertex, std::vector<int>& ptr,
                  std::vector<int>& bal) {
  ptr.assign(static_cast<size_t>(nbrVer) + 2, 0);
  for (int e = 1; e <= nbrEnt; ++e)
    for (int i = 0; i < per; ++i) ++ptr[vertex(e, i) + 1];
  for (int v = 1; v <= nbrVer + 1; ++v) ptr[v] += ptr[v - 1];
  std::vector<int> pos(ptr.begin(), ptr.end());
  bal.assign(static_cast<size_t>(ptr[nbrVer + 1]), 0);
  for (int e = 1; e <= nbrEnt; ++e)
    for (int i = 0; i < per; ++i) bal[pos[vertex(e, i)]++] = e;
}

// The elements around element e: each distinct element of its vertices' balls, in order of
// discovery, with a bit per vertex of e it contains.
struct Neighbours {
  std::vector<int> elt, mask;
  std::vector<int> seen;  // per element: 1 + its slot in elt, for the element being scanned
  void gather(const std::vector<int>& ptr, const std::vector<int>& bal, const int* ver, int per,
              int nbrEnt) {
    if (seen.size() < static_cast<size_t>(nbrEnt) + 1) seen.assign(nbrEnt + 1, 0);
    for (int t : elt) seen[t] = 0;
    elt.clear(), mask.clear();
    for (int i = 0; i < per; ++i)
      for (int b = ptr[ver[i]]; b < ptr[ver[i] + 1]; ++b) {
        const int t = bal[b];
        if (seen[t] == 0)
          elt.push_back(t), mask.push_back(0), seen[t] = static_cast<int>(elt.size());
        mask[seen[t] - 1] |= 1 << i;
      }
  }
};

int bits(int m) { return __builtin_popcount(static_cast<unsigned>(m)); }

}  // namespace

extern "C" {

void gpk_GetVer2Tri(int NbrVer, int NbrTri, int* TriIni, int* TriEnd, int* PtrBal, int* Bal) {
  std::vector<int> ptr, bal;
  vertex_balls(
      NbrVer, NbrTri, 3,
      [&](int e, int i) { return gpk_getIndex(NbrTri, TriIni, TriEnd, e - 1)[i]; }, ptr, bal);
  // Offsets here start at vertex 1 in slot 0.
  std::copy(ptr.begin() + 1, ptr.end(), PtrBal);
  std::copy(bal.begin(), bal.end(), Bal);
}

void GetVer2Tet(int NbrVer, int NbrTet, int* idxTet, int* PtrBal, int* Bal) {
  std::vector<int> ptr, bal;
  vertex_balls(
      NbrVer, NbrTet, 4, [&](int e, int i) { return idxTet[4 * e + i]; }, ptr, bal);
  std::copy(ptr.begin(), ptr.end(), PtrBal);
  std::copy(bal.begin(), bal.end(), Bal);
}

int gpk_WritePkMesh2D(int nbrVer, double* CrdMsh, int nbrEnt, int* idxEnt, int ordMsh,
                      int nbrEntNod, double* GeoMsh, double* CrdTot, int* idxTriTot,
                      int* nbrVerTot) {
  const double eps = 1e-7;
  std::vector<int> ptr, bal;
  vertex_balls(
      nbrVer, nbrEnt, 3, [&](int e, int i) { return idxEnt[3 * e + i]; }, ptr, bal);
  std::fill(idxTriTot, idxTriTot + static_cast<size_t>(nbrEnt + 1) * nbrEntNod, 0);
  std::copy(CrdMsh + 3, CrdMsh + 3 * static_cast<size_t>(nbrVer + 1), CrdTot + 3);
  int last = nbrVer;
  const int n = std::min(nbrEntNod, gpk_NbrNodePk(2, ordMsh));
  auto geo = [&](int m) { return GeoMsh + 3 * m; };
  // Creates node m of triangle t and, when T > 0, gives its number to the matching node of T.
  auto create = [&](int t, int m, int T) {
    const int* v = idxEnt + 3 * t;
    double* p = CrdTot + 3 * static_cast<size_t>(++last);
    p[0] = p[1] = p[2] = 0;
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 2; ++c) p[c] += geo(m)[b] * CrdMsh[3 * v[b] + c];
    idxTriTot[static_cast<size_t>(t) * nbrEntNod + m] = last;
    if (T == 0) return;
    const int* w = idxEnt + 3 * T;
    const double* a = CrdMsh + 3 * w[0];
    const double* b = CrdMsh + 3 * w[1];
    const double* c = CrdMsh + 3 * w[2];
    const double det = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    double bar[3];
    bar[1] = ((p[0] - a[0]) * (c[1] - a[1]) - (p[1] - a[1]) * (c[0] - a[0])) / det;
    bar[2] = ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) / det;
    bar[0] = 1 - bar[1] - bar[2];
    for (int q = 3; q < n; ++q) {
      const double* g = geo(q);
      const double d =
          std::sqrt((g[0] - bar[0]) * (g[0] - bar[0]) + (g[1] - bar[1]) * (g[1] - bar[1]) +
                    (g[2] - bar[2]) * (g[2] - bar[2]));
      if (d < eps) idxTriTot[static_cast<size_t>(T) * nbrEntNod + q] = last;
    }
  };
  // Edge (a, b) of the triangle by its opposite barycentric coordinate.
  const int opposite[3][3] = {{-1, 2, 1}, {2, -1, 0}, {1, 0, -1}};
  auto create_edge = [&](int t, int a, int b, int T) {
    for (int m = 3; m < n; ++m)
      if (geo(m)[opposite[a][b]] == 0.0) create(t, m, T);
  };
  Neighbours nb;
  for (int t = 1; t <= nbrEnt; ++t) {
    const int* v = idxEnt + 3 * t;
    for (int i = 0; i < 3; ++i) idxTriTot[static_cast<size_t>(t) * nbrEntNod + i] = v[i];
    for (int m = 3; m < n; ++m)
      if (std::fabs(geo(m)[0]) > eps && std::fabs(geo(m)[1]) > eps && std::fabs(geo(m)[2]) > eps)
        create(t, m, 0);
    nb.gather(ptr, bal, v, 3, nbrEnt);
    bool done[3][3] = {};
    for (size_t s = 0; s < nb.elt.size(); ++s) {
      const int T = nb.elt[s];
      if (T == t || bits(nb.mask[s]) != 2) continue;
      const int msk = nb.mask[s];
      const int a = (msk & 1) ? 0 : 1;
      const int b = (msk & 1) ? ((msk & 2) ? 1 : 2) : 2;
      if (T > t) create_edge(t, a, b, T);
      done[a][b] = true;
    }
    const int order[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& e : order)
      if (!done[e[0]][e[1]]) create_edge(t, e[0], e[1], 0);
  }
  *nbrVerTot = last;
  return 1;
}

int gpk_Dof(NubObject* iMsh, int ordSol, int shkMod, int* EntFlg) {
  int dim = 0;
  NubIntStatus st;
  nub_GetDimension(iMsh, &dim, &st);
  if (dim == 2) return gpk_Dof2D(iMsh, ordSol, shkMod, EntFlg);
  if (dim == 3) return gpk_Dof3D(iMsh, ordSol, shkMod, EntFlg);
  std::printf("  ##ERROR : gpk_Dof : wrong dimension\n");
  return 0;
}

}  // extern "C"

namespace {

// Counting shared by both kinds: per = 3 (triangles) or 4 (tetrahedra).
int count_dof(NubObject* iMsh, int k, int shkMod, const int* flg, int per) {
  int nbrVer = 0, nbrEnt = 0;
  NubIntStatus st;
  nub_GetNumberOfVertices(iMsh, &nbrVer, &st);
  if (per == 3)
    nub_GetNumberOfTriangles(iMsh, &nbrEnt, &st);
  else
    nub_GetNumberOfTetrahedra(iMsh, &nbrEnt, &st);
  if (k == 1) return nbrVer;
  if (k == 0) return nbrEnt;
  if (k < 0) return 0;
  std::vector<int> ent(static_cast<size_t>(nbrEnt + 1) * per, 0);
  int buf[125], nbrVal = 0, ref = 0;
  for (int e = 1; e <= nbrEnt; ++e) {
    nub_GetEntityData(iMsh, per == 3 ? 4 : 7, e, &nbrVal, buf, &ref, &st);
    std::copy(buf, buf + per, &ent[static_cast<size_t>(e) * per]);
  }
  std::vector<int> ptr, bal;
  vertex_balls(
      nbrVer, nbrEnt, per, [&](int e, int i) { return ent[e * per + i]; }, ptr, bal);
  auto takes_part = [&](int e) { return shkMod == 0 || (shkMod == 1 && flg[e - 1] == 0); };
  const int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  const int nedge = per == 3 ? 3 : 6;
  const int onEdge = k - 1;
  const int onFace = (k - 1) * (k - 2) / 2;
  const int inside = per == 3 ? onFace : (k - 1) * (k - 2) * (k - 3) / 6;
  int dof = nbrVer;
  Neighbours nb;
  for (int e = 1; e <= nbrEnt; ++e) {
    if (per == 4) std::printf("\n  tetra %d\n", e);
    if (!takes_part(e)) continue;
    nb.gather(ptr, bal, &ent[static_cast<size_t>(e) * per], per, nbrEnt);
    int add = inside;
    for (int g = 0; g < nedge; ++g) {
      const int want = (1 << edges[g][0]) | (1 << edges[g][1]);
      bool owned = false;
      for (size_t s = 0; s < nb.elt.size() && !owned; ++s)
        owned = nb.elt[s] < e && (nb.mask[s] & want) == want && takes_part(nb.elt[s]);
      if (!owned) add += onEdge;
    }
    if (per == 4) {
      int faces = 0, counted = 0;
      for (size_t s = 0; s < nb.elt.size(); ++s) {
        const int T = nb.elt[s];
        if (T == e || bits(nb.mask[s]) != 3) continue;
        ++faces;
        if (T > e || (shkMod == 1 && flg[T - 1] != 0)) ++counted;
      }
      add += (4 - faces + counted) * onFace;
      std::printf("  doftet %d\n", add);
    }
    dof += add;
  }
  return dof;
}

}  // namespace

extern "C" {

int gpk_Dof2D(NubObject* iMsh, int ordSol, int shkMod, int* triFlg) {
  return count_dof(iMsh, ordSol, shkMod, triFlg, 3);
}

int gpk_Dof3D(NubObject* iMsh, int ordSol, int shkMod, int* tetFlg) {
  return count_dof(iMsh, ordSol, shkMod, tetFlg, 4);
}

void gpk_ExpendFlag(int dim, int nbrVer, int nbrEnt, int nbrNodEnt, int* idxEnt, int* entFlg,
                    int maxFlg) {
  (void)dim;
  std::vector<int> lev(static_cast<size_t>(nbrVer) + 1, 0);
  auto node = [&](int e, int i) { return idxEnt[static_cast<size_t>(e) * nbrNodEnt + i]; };
  auto valid = [&](int v) { return v >= 1 && v <= nbrVer; };
  for (int L = maxFlg; L >= 1; --L) {
    for (int e = 0; e < nbrEnt; ++e)
      if (entFlg[e] == L)
        for (int i = 0; i < nbrNodEnt; ++i)
          if (valid(node(e, i)) && lev[node(e, i)] < L) lev[node(e, i)] = L;
    for (int e = 0; e < nbrEnt; ++e) {
      if (entFlg[e] >= L) continue;
      for (int i = 0; i < nbrNodEnt; ++i)
        if (valid(node(e, i)) && lev[node(e, i)] == L) {
          entFlg[e] = L - 1;
          break;
        }
    }
  }
}

int gpk_FlagDiscontinuityMsh(int dim, int ifun, int nbrVer, double* GeoMsh, double* CrdMsh,
                             int nbrEnt, int ordTet, int nbrNodEnt, int* idxTet, int nbrNodSol,
                             double* GeoSol, int* flg, int maxFlg) {
  const bool known3d = ifun == 2 || ifun == 3 || ifun == 13;
  if (dim == 2 || dim == 3) std::fill(flg, flg + nbrEnt + 1, 0);
  if (dim == 3 && !known3d && ifun >= 0 && ifun <= 12) return 1;
  // The class of a physical point, or -1 when the function has no known discontinuity.
  auto klass = [&](const double* x) {
    if (dim == 2) return (ifun == 4 || ifun == 7) ? (x[0] > 0 ? 1 : 0) : -1;
    if (dim != 3) return -1;
    if (ifun == 3) return x[0] > 0 ? 1 : 0;
    if (ifun == 2) {
      const double w = x[0] * x[1] * x[2], c = 0.041887902048;
      return w <= -c ? 0 : w <= c ? 1 : 2;
    }
    if (ifun == 13) return 4 * (x[0] - 0.5) * (x[0] - 0.5) + x[1] * x[1] <= 1 ? 1 : 0;
    return -1;
  };
  const double origin[3] = {0, 0, 0};
  if ((dim == 2 || dim == 3) && klass(origin) >= 0) {
    std::vector<poly3d> map(dim);
    for (poly3d& p : map) p = AllocPol(dim, ordTet);
    for (int e = 1; e <= nbrEnt; ++e) {
      int* nodes = idxTet + static_cast<size_t>(e) * nbrNodEnt;
      MapRef2Pk(dim, ordTet, GeoMsh, CrdMsh + 3, nodes, map.data());
      // The chain: mesh nodes first (all for ifun 13, the first for ifun 3), then the solution
      // nodes mapped into the element.
      const int lead = dim == 3 ? (ifun == 13 ? nbrNodEnt : ifun == 3 ? 1 : 0) : 0;
      int prev = -1;
      for (int q = 0; q < lead + nbrNodSol && flg[e] != maxFlg; ++q) {
        double x[3] = {0, 0, 0};
        if (q < lead) {
          for (int c = 0; c < 3; ++c) x[c] = CrdMsh[3 * nodes[q] + c];
        } else {
          double ref[3] = {0, 0, 0};
          for (int c = 0; c < dim; ++c) ref[c] = GeoSol[(q - lead) * (dim + 1) + 1 + c];
          for (int c = 0; c < dim; ++c) x[c] = EvalPolHorner(dim, ordTet, map[c], ref);
        }
        const int k = klass(x);
        if (prev >= 0 && k != prev) flg[e] = maxFlg;
        prev = k;
      }
    }
    for (poly3d p : map) FreePol(dim, ordTet, p);
  }
  gpk_ExpendFlag(dim, nbrVer, nbrEnt, nbrNodEnt, idxTet + nbrNodEnt, flg + 1, maxFlg);
  return 1;
}

}  // extern "C"
