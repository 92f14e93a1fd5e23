#include "core/kernel/services/mesh_walks/field_interpolation.h"

#include "core/foundation/table.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::BackSurface;
using dravik::detail::InvalidGerms;
using dravik::detail::print_line;

constexpr int kPrintedErrors = 11;

// b(1:n) clipped at 0 and scaled to sum 1; equal weights when nothing is left (a degenerate
// element), so that no value is divided by zero.
void clip_weights(const double* b, int n, double* w) {
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    w[i] = b[i] > 0 ? b[i] : 0;
    sum += w[i];
  }
  for (int i = 0; i < n; ++i) w[i] = sum > 0 ? w[i] / sum : 1.0 / n;
}

// unkno(:, v) = sum of w(j) unkbk(:, vertex j).
void blend(int netot, const int* vertices, int n, const double* w, const double* unkbk,
           double* out) {
  for (int k = 0; k < netot; ++k) out[k] = 0;
  for (int j = 0; j < n; ++j) {
    const double* u = unkbk + static_cast<std::ptrdiff_t>(netot) * (vertices[j] - 1);
    for (int k = 0; k < netot; ++k) out[k] += w[j] * u[k];
  }
}

bool live_face(const BackSurface& s, int t) {
  return t >= 1 && t <= s.nfacb && s.bfabk[4 * (t - 1)] > 0;
}

}  // namespace

namespace dravik::detail {

void InvalidGerms::report(const char* text, int germ) {
  if (++count <= kPrintedErrors) print_line(text, germ);
}

bool surface_weights(const BackSurface& s, int ib, const int* row, const double* x, int& face,
                     double* w) {
  const int t = row[5];
  if (!live_face(s, t)) return false;
  const auto faces = dravik::table<4>(s.bfabk, s.nfacb);
  // Only a vertex inside one surface keeps to it; the kind is row 4.
  const int iref = row[3] == 2 ? row[4] : 0;
  const int iprt = 0;
  double bary[3] = {0, 0, 0}, coon[3], dist = 0;
  face = 0;
  for (int j = 1; j <= 3 && face == 0; ++j) {
    const int start = faces(j, t);
    int ifclo = 0, ierro = 0;
    kr_surloc(&s.ndimn, &s.nnode, &s.npoib, &s.nfacb, s.coobk, s.bfabk, s.lfabk, s.fsubk, s.rfabk,
              s.marbk, s.fmrbk, x, &start, &iref, &t, &ifclo, bary, coon, &dist, &iprt, &ierro);
    if (ierro == 0 && live_face(s, ifclo)) face = ifclo;
  }
  if (face == 0) {
    face = t;
    int ans = 0, icase = 0;
    const int three = 3;
    isinface2loc(&three, &s.npoib, s.coobk, faces.col(t), s.rfabk + 3 * (t - 1), x, &dist, bary,
                 coon, &ans, &icase);
    if (dist > 1e-6) {
      print_line("  ## warning ib = ", ib, " pb point fr = ", row[0], "dist = ", dist, icase);
      print_line("  face found, iface = ", t);
    }
  }
  clip_weights(bary, 3, w);
  return true;
}

int interpolate_fields(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
                       const int* nboun, const int* netot, const double* coord, const int* lpoib,
                       const int* bconi, double* unkno, const int* gebak, const int* npoib,
                       const int* nfacb, const int* neleb, const double* coobk, const int* bfabk,
                       const int* fsubk, const int* lfabk, const double* rfabk, const int* intbk,
                       const int* esubk, int* fmrbk, int* tmrbk, int* marbk, const double* unkbk) {
  const int np = *npoin, ne = *netot;
  const auto xyz = dravik::table<3>(coord, np);
  const auto tets = dravik::table<4>(intbk, *neleb);
  const auto faces = dravik::table<4>(bfabk, *nfacb);
  const auto out = dravik::table(unkno, ne, np);
  const BackSurface s{.ndimn = *ndimn,
                      .nnode = *nnode,
                      .npoib = *npoib,
                      .nfacb = *nfacb,
                      .coobk = coobk,
                      .bfabk = bfabk,
                      .fsubk = fsubk,
                      .lfabk = lfabk,
                      .rfabk = rfabk,
                      .fmrbk = fmrbk,
                      .marbk = marbk};
  InvalidGerms errors;
  for_each_placed_vertex(
      s, bconi, *nconi, *nboun, coord, np, "  ## ERROR: KR_ITPBAK: INVALID (SURFACE) BACK GERM ",
      errors,
      [&](int, int v, int face, const double* w) {
        blend(ne, faces.col(face), 3, w, unkbk, out.col(v));
      },
      [&](int v) {
        for (int k = 1; k <= ne; ++k) out(k, v) = 0;
      });
  for (int v = 1; v <= np; ++v) {
    if (lpoib[v - 1] != 0) continue;
    int e = gebak[v - 1];
    if (e < 1 || e > *neleb || tets(1, e) <= 0) {
      errors.report("  ## ERROR: KR_ITPBAK: INVALID (VOLUME) BACK GERM ", e);
      for (int k = 1; k <= ne; ++k) out(k, v) = 0;
      continue;
    }
    const double* x = xyz.col(v);
    double bary[4];
    int ans = 0, neg[4];
    isinbaktet(x, npoib, coobk, tets.col(e), bary, &ans, neg);
    if (ans != 0) {
      int inear = 0, ibdry = 0, ierro = 0;
      kr_search0(ndimn, nnode, &v, x, &e, npoib, neleb, coobk, intbk, esubk, tmrbk, marbk, &inear,
                 bary, &ibdry, &ierro);
      if (inear >= 1 && inear <= *neleb) e = inear;
      isinbaktet(x, npoib, coobk, tets.col(e), bary, &ans, neg);
      if (ans != 0) {
        print_line("  ## warning ip ", v, ibdry, ans, bary[0], bary[1], bary[2], bary[3]);
        const int* t = tets.col(e);
        print_line(" ielem ", e, " = ", t[0], t[1], t[2], t[3]);
      }
    }
    double w[4];
    clip_weights(bary, 4, w);
    blend(ne, tets.col(e), 4, w, unkbk, out.col(v));
  }
  if (errors.count > 0) print_line(" total error   ", errors.count, np);
  return errors.count;
}

}  // namespace dravik::detail

extern "C" {

void kr_itpbk(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
              const int* nboun, const int* netot, const double* coord, const int* lpoib,
              const int* bconi, double* unkno, const int* gebak, const int* npoib, const int* nfacb,
              const int* neleb, const double* coobk, const int* bfabk, const int* fsubk,
              const int* lfabk, const double* rfabk, const int* intbk, const int* esubk, int* fmrbk,
              int* tmrbk, int* marbk, const double* unkbk) {
  dravik::detail::interpolate_fields(ndimn, nnode, nconi, npoin, nboun, netot, coord, lpoib, bconi,
                                     unkno, gebak, npoib, nfacb, neleb, coobk, bfabk, fsubk, lfabk,
                                     rfabk, intbk, esubk, fmrbk, tmrbk, marbk, unkbk);
}

void kr_itp(const int* /*ndimn*/, const int* /*nnode*/, const int* nconi, const int* npoin,
            const int* nboun, const int* netot, const double* coord, const int* /*lpoib*/,
            const int* bconi, double* unkno, const int* gebak, const int* npoib, const int* nfacb,
            const int* /*neleb*/, const double* coobk, const int* bfabk, const int* /*fsubk*/,
            const int* /*lfabk*/, const double* rfabk, const int* /*intbk*/, const int* /*esubk*/,
            int* /*fmrbk*/, int* /*tmrbk*/, int* /*marbk*/, const double* unkbk) {
  const int np = *npoin, ne = *netot, three = 3;
  const auto xyz = dravik::table<3>(coord, np);
  const auto rows = dravik::table(bconi, *nconi, *nboun);
  const auto faces = dravik::table<4>(bfabk, *nfacb);
  const auto out = dravik::table(unkno, ne, np);
  InvalidGerms errors;
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int v = rows(1, ib);
    if (v < 1 || v > np) continue;
    const int t = gebak[v - 1];
    if (t < 1 || t > *nfacb || faces(1, t) <= 0) {
      errors.report("  ## ERROR: KR_ITPBAK: INVALID (SURFACE) BACK GERM ", t);
      for (int k = 1; k <= ne; ++k) out(k, v) = 0;
      continue;
    }
    double dist = 0, bary[3] = {0, 0, 0}, coon[3], w[3];
    int ans = 0, icase = 0;
    isinface2loc(&three, npoib, coobk, faces.col(t), rfabk + 3 * (t - 1), xyz.col(v), &dist, bary,
                 coon, &ans, &icase);
    clip_weights(bary, 3, w);
    blend(ne, faces.col(t), 3, w, unkbk, out.col(v));
  }
}

}  // extern "C"
