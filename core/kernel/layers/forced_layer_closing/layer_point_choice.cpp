// A better edge always pushes the current first choice down to second, so the second choice is
// the runner-up seen so far without a separate comparison.
#include "core/kernel/layers/forced_layer_closing/layer_point_choice.h"

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/forced_layer_closing/layer_point_choice_forms.h"
#include "core/kernel/services/local/triangle_normals.h"

namespace {

using dravik::detail::Boundary;
using dravik::detail::ReadOnly;
using dravik::detail::say;
using dravik::detail::VolumeMesh;

// One choice of successor: the far vertex, its place in the edge list, a tetrahedron of the
// edge, the edge length and the alignment defect.
struct Choice {
  int *is, *ied, *ie;
  double *nrm, *l;
};

// The boundary point's kind, -1 when the point is not on the boundary.
int kind_of(int p, const int* lpoib, const int* bconi, int nconi) {
  const int ib = lpoib[p - 1];
  return ib > 0 ? bconi[nconi * (ib - 1) + 3] : -1;
}

void set_optimum(const dravik::detail::LayerEdge& e, int ie, double nrm, double* dot,
                 const int* eledg, Choice first, Choice second, double* coop,
                 const dravik::detail::ReadOnly<dravik::detail::VolumeMesh>& mesh,
                 const dravik::detail::ReadOnly<dravik::detail::Boundary>& bnd, const double* grad,
                 double s, bool talk) {
  *second.is = *first.is;
  *second.ied = *first.ied;
  *second.ie = *first.ie;
  *second.nrm = *first.nrm;
  *second.l = *first.l;
  *first.is = e.is;
  *first.ied = ie;
  *first.ie = eledg[ie - 1];
  *first.nrm = nrm;
  *first.l = *dot;
  dravik::detail::aim_layer_target(mesh, bnd, grad, s, e, dot, coop, talk);
}

}  // namespace

void dravik::detail::aim_layer_target(const ReadOnly<VolumeMesh>& mesh,
                                      const ReadOnly<Boundary>& bnd, const double* grad, double s,
                                      const LayerEdge& e, double* dot, double* coop, bool talk) {
  const double* p = mesh.coord + 3 * (e.ip - 1);
  const double* g = grad + 3 * (e.ip - 1);
  for (int k = 0; k < 3; ++k) coop[k] = p[k] + s * g[k];
  if (e.face == 0) return;
  const int kp = kind_of(e.ip, bnd.lpoib, bnd.bconi, mesh.nconi);
  const int ks = kind_of(e.is, bnd.lpoib, bnd.bconi, mesh.nconi);
  if (kp >= 0 && kp <= 1 && ks >= 0 && ks <= 1) {
    if (talk) {
      say(" #### blsetpopt => Line correction ").write();
      (say(" #### edg     ") << e.edg[0] << e.edg[1] << e.edg[2]).write();
      (say(" #### coord   ") << p[0] << p[1] << p[2]).write();
      (say(" #### sizelay ") << s).write();
    }
    for (int k = 0; k < 3; ++k) coop[k] = e.edg ? p[k] + s * e.edg[k] : p[k];
    return;
  }
  if (talk) say(" #### blsetpopt => surface correction ").write();
  const int three = 3;
  const double eps = 1e-12;
  double n[3];
  int ierro = 0;
  getnrm(&three, &mesh.nnode, &three, mesh.coord, bnd.bface + mesh.nnode * (e.face - 1), n, &eps,
         &ierro);
  *dot = n[0] * (coop[0] - p[0]) + n[1] * (coop[1] - p[1]) + n[2] * (coop[2] - p[2]);
  for (int k = 0; k < 3; ++k) coop[k] -= *dot * n[k];
}

extern "C" {

void blsetopt(const int*, const int* nnode, const int* nconi, const int*, const int*, const int*,
              const int*, const int*, const int*, const int*, const int*, const int*, const int*,
              const double* coord, const int*, const int*, const int* bface, const int*, const int*,
              const int* bconi, const double*, const int* lpoib, int*, int*, int*, int*, int*, int*,
              int*, int*, double*, const double* grapw, const double*, const int* ip, const int* is,
              const int* ie, double* dot, const double* nrm, const double* edg, const int*,
              const int*, const int* pedfr, const int* eledg, int* ismin, int* iedmin,
              double* nrmmin, double* lmin, int* iemin, double* coop, int* ismin0, int* iedmin0,
              double* nrmmin0, double* lmin0, int* iemin0, const int* ilay1, const int*,
              const double* sizlay, const int*) {
  const ReadOnly<VolumeMesh> mesh{.nnode = *nnode, .nconi = *nconi, .coord = coord};
  const ReadOnly<Boundary> bnd{.bface = bface, .bconi = bconi, .lpoib = lpoib};
  set_optimum({*ip, *is, pedfr[*ie - 1], edg}, *ie, *nrm, dot, eledg,
              {ismin, iedmin, iemin, nrmmin, lmin}, {ismin0, iedmin0, iemin0, nrmmin0, lmin0}, coop,
              mesh, bnd, grapw, sizlay[*ilay1 - 1], true);
}

void blsetoptold(const int*, const int* nnode, const int* nconi, const int*, const int*, const int*,
                 const int*, const int*, const int*, const int*, const int*, const int*, const int*,
                 const double* coord, const int*, const int*, const int* bface, const int*,
                 const int*, const int* bconi, const double*, const int* lpoib, int*, int*, int*,
                 int*, int*, int*, int*, int*, double*, const double* gradf, const double*,
                 const double*, const int* ip, const int* is, const int* ie, double* dot,
                 const double* nrm, const int*, const int*, const int* pedfr, const int* eledg,
                 int* ismin, int* iedmin, double* nrmmin, double* lmin, int* iemin, double* coop,
                 int* ismin0, int* iedmin0, double* nrmmin0, double* lmin0, int* iemin0,
                 const int* ilay1, const int*, const double* sizlay, const int*, const int*, int*,
                 int*) {
  const ReadOnly<VolumeMesh> mesh{.nnode = *nnode, .nconi = *nconi, .coord = coord};
  const ReadOnly<Boundary> bnd{.bface = bface, .bconi = bconi, .lpoib = lpoib};
  set_optimum({*ip, *is, pedfr[*ie - 1], nullptr}, *ie, *nrm, dot, eledg,
              {ismin, iedmin, iemin, nrmmin, lmin}, {ismin0, iedmin0, iemin0, nrmmin0, lmin0}, coop,
              mesh, bnd, gradf, sizlay[*ilay1 - 1], false);
}

void blmernoor(const int*, const int* nnode, const int*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int*, const int*, const int* nface,
               const int*, const double* coord, const int*, const int*, const int* bface,
               const int* lfasu, const int*, const int*, const double*, const int*, int*, int*,
               int*, int*, int*, int*, const int*, const int*, const int*, const int* nplay,
               const int*, const int*, const int*, const double*, const double* blcoo, const int*,
               const double*, const int*, const int*, const int*, const int*, const int*,
               const double*, const double*, const double*, const int*, const int*, const int*,
               const int* blref, double*, const int*, int*, int* ledge, int*) {
  const int three = 3;
  const double zero = 0.0;
  for (int pass = 0; pass < 3; ++pass) {
    for (int f = 1; f <= *nface; ++f) {
      const int* w = bface + 4 * (f - 1);
      if (blref[lfasu[f - 1] - 1] != 1) continue;
      const int tri[3] = {ledge[w[0] - 1], ledge[w[1] - 1], ledge[w[2] - 1]};
      bool layered = true;
      for (int l : tri) layered = layered && l >= 1 && l <= *nplay;
      if (!layered || tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
      double nw[3], nl[3];
      int ierro = 0;
      getnrm(&three, nnode, &three, coord, w, nw, &zero, &ierro);
      getnrm(&three, &three, nplay, blcoo, tri, nl, &zero, &ierro);
      if (nw[0] * nl[0] + nw[1] * nl[1] + nw[2] * nl[2] > 0.0) continue;
      (say(" face ") << tri[0] << tri[1] << tri[2]).write();
      // The wall vertices, not the layer numbers, index ledge: the flipped triangle collapses
      // onto the layer point of its first vertex.
      ledge[w[2] - 1] = ledge[w[0] - 1];
      ledge[w[1] - 1] = ledge[w[0] - 1];
    }
  }
}

void colortet(const int*, const int* nnode, const int*, const int*, const int* nele1,
              const int* nele2, const int* intmat, const int* ptcol, int* elcol, const int* ilayer,
              const int*, int* nrem) {
  for (int t = *nele1; t <= *nele2; ++t) {
    const int* v = intmat + *nnode * (t - 1);
    if (v[0] <= 0) continue;
    int a = 0, b = 0;
    for (int k = 0; k < 4; ++k) {
      a += ptcol[v[k] - 1] == *ilayer;
      b += ptcol[v[k] - 1] == *ilayer + 1;
    }
    if (a > 0 && a + b == 4) {
      elcol[t - 1] = *ilayer;
    } else if (a > 0) {
      if (elcol[t - 1] == 0) elcol[t - 1] = 100;
      ++*nrem;
    } else if (elcol[t - 1] == 100) {
      elcol[t - 1] = 0;
    }
  }
}

}  // extern "C"
