#include "core/kernel/services/localisation/cad_line_location.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/dumps/walk_dumps.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/topology/line_recovery.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;

constexpr int kCornerCap = 2000;
constexpr int kCells = 16;
constexpr int kCadPairCap = 500;

struct CadCorners : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_FINDBKCAD CORNERS";
};
struct CadCells : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_FINDBKCAD BUCKET";
};
struct CadPairs : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_FINDBKCAD PAIRS";
};

// The bucket cell of x in the box lo + [0, lon]: ix in 1..15, iy and iz in 0..15. An axis
// without extent is one cell.
int corner_cell(const double* x, const double* lo, const double* lon) {
  int c[3];
  for (int a = 0; a < 3; ++a) {
    const double t = lon[a] > 0 ? kCells * (x[a] - lo[a]) / lon[a] : 0.0;
    c[a] = std::clamp(static_cast<int>(std::min(t, double(kCells))), a == 0 ? 1 : 0, kCells - 1);
  }
  return c[0] + kCells * c[1] + kCells * kCells * c[2];
}

// One row of the corner listing: the text, the vertex, its place and (match >= 0) its match.
void corner_row(const char* text, int v, const double* x, int match) {
  namespace ff = dravik::ffmt;
  std::string row = text + ff::I(v, 8);
  for (int a = 0; a < 3; ++a) row += ff::E(x[a], 17, 9);
  if (match >= 0) row += ff::I(match, 8);
  std::puts(row.c_str());
}

void widen(double* box, const double* x) {
  for (int a = 0; a < 3; ++a) {
    box[a] = std::min(box[a], x[a]);
    box[3 + a] = std::max(box[3 + a], x[a]);
  }
}

}  // namespace

extern "C" {

void inseg(const double* p, const double* a, const double* b, double* pn, double* lambda) {
  const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double d = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  if (d <= 1e-15) {
    print_line("  ## ERROR: INSEG: NULL SEGMENTS ");
    print_line("  NORM EDGE**2   = ", d);
  }
  *lambda = ((p[0] - a[0]) * e[0] + (p[1] - a[1]) * e[1] + (p[2] - a[2]) * e[2]) / d;
  for (int i = 0; i < 3; ++i) pn[i] = a[i] + *lambda * e[i];
  print_line(" A   ", a[0], a[1], a[2]);
  print_line(" B   ", b[0], b[1], b[2]);
  print_line(" P   ", p[0], p[1], p[2]);
  print_line(" Pn  ", pn[0], pn[1], pn[2]);
  print_line(" lbd ", *lambda);
}

void kr_findbkcad(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
                  const int* /*nelem*/, const int* nface, const int* nboun, const double* coord,
                  const int* /*intmat*/, const int* /*esuel*/, const int* bface, const int* lfasu,
                  const int* fsufa, const int* /*lpoib*/, const int* bconi, const int* /*base*/,
                  const int* /*lpoin*/, int* pmark, int* /*tmark*/, int* fmark, int* mark,
                  const int* mlin1, const int* mlin2, int* ndin1, int* ndin2, int* dlin1,
                  int* dlin2, const int* npoib, const int* neleb, const int* nfacb,
                  const double* coorb, const int* /*intmab*/, const int* /*esueb*/,
                  const int* bfacb, const int* lfasb, const int* fsufb, int* pmarb, int* fmarb,
                  int* tmarb, int* nbin1, int* nbin2, int* blin1, int* blin2, int* /*stack*/,
                  int* seed, const int* medge, int* ledge, int* ierro) {
  const auto rows = dravik::table(bconi, *nconi, *nboun);
  const auto bfaces = dravik::table<4>(bfacb);
  const auto dl = dravik::table<4>(dlin1);
  const auto bl = dravik::table<4>(blin1);
  const auto xyz = dravik::table<3>(coord);
  const auto xyzb = dravik::table<3>(coorb);
  *ierro = 0;
  std::fill(tmarb, tmarb + *neleb, 0);
  std::fill(fmarb, fmarb + *nfacb, 0);
  std::fill(pmarb, pmarb + *npoib, 0);
  std::fill(ledge, ledge + *npoib, 0);
  std::fill(seed, seed + 2 * *npoin, 0);
  int markb = 0;
  auto too_many = [&] {
    print_line("  ## ERROR : FINDBKCAD: INCREASE MCORN ", kCornerCap);
    *ierro = 1;
  };
  dravik::WorkLease<CadCorners> corners(3 * kCornerCap);
  int* lcorn = corners.data();
  int* lcorb = lcorn + kCornerCap;
  int* buk = lcorb + kCornerCap;
  dravik::WorkLease<CadCells> head(kCells * kCells * kCells + 1);
  dravik::WorkLease<CadPairs> lref(2 * kCadPairCap);
  double box[6];
  if (*nboun < 1) return;
  for (int a = 0; a < 3; ++a) box[a] = box[3 + a] = xyz(a + 1, rows(1, 1));
  int ncorn = 0, ncorb = 0;
  for (int ib = 1; ib <= *nboun; ++ib) {
    if (rows(4, ib) >= 1) continue;
    if (ncorn == kCornerCap) return too_many();
    lcorn[ncorn++] = rows(1, ib);
    widen(box, xyz.col(rows(1, ib)));
  }
  const int mref = kCadPairCap;
  for (int f = 1; f <= *nfacb; ++f) {
    if (bfaces(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int p = bfaces(k, f);
      if (ledge[p - 1] != 0) continue;
      int nref = 0, err = 0;
      depline(nnode, npoib, nfacb, bfacb, fsufb, lfasb, pmarb, fmarb, &markb, &p, &f, &mref, &nref,
              lref.data(), &err);
      if (err != 0) {
        print_line("  ## ERROR: FINDBKCAD: DEPLINE FAIL FOR POINT ", p);
        print_line("  BACKGROUND POINT, GERM FACE IS ", f);
        print_line("FACE ", f, "[", bfaces(1, f), bfaces(2, f), bfaces(3, f), "]");
      } else if (nref >= 2) {
        if (ncorb == kCornerCap) return too_many();
        lcorb[ncorb++] = p;
        widen(box, xyzb.col(p));
      }
      ledge[p - 1] = 1;
    }
  }
  if (ncorn != ncorb) {
    print_line("  ## ERROR: FINDBKCAD: DISCRETE CAD ARE DIFFERENT ");
    print_line("  NOT THE SAME NUMBER OF CORNERS ! ", ncorn, ncorb);
    *ierro = 1;
    return;
  }
  const double lon[3] = {std::fabs(box[3] - box[0]), std::fabs(box[4] - box[1]),
                         std::fabs(box[5] - box[2])};
  const int ncell = kCells * kCells * kCells;
  std::fill(head.data(), head.data() + ncell + 1, 0);
  for (int k = 0; k < ncorb; ++k) ++head[corner_cell(xyzb.col(lcorb[k]), box, lon) + 1];
  for (int c = 1; c <= ncell; ++c) head[c] += head[c - 1];
  for (int k = 0; k < ncorb; ++k) {
    const int c = corner_cell(xyzb.col(lcorb[k]), box, lon);
    buk[head[c]++] = lcorb[k];
  }
  for (int c = ncell; c > 0; --c) head[c] = head[c - 1];
  head[0] = 0;
  int matched = 0;
  double dmax = -1e30;
  for (int k = 0; k < ncorn; ++k) {
    const double* x = xyz.col(lcorn[k]);
    const int c = corner_cell(x, box, lon);
    int best = 0;
    double d2best = 0;
    for (int j = head[c]; j < head[c + 1]; ++j) {
      const double* y = xyzb.col(buk[j]);
      const double d2 = (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                        (x[2] - y[2]) * (x[2] - y[2]);
      if (best == 0 || d2 < d2best) best = buk[j], d2best = d2;
    }
    if (best == 0 || !(d2best < 1e-12)) continue;
    seed[2 * (lcorn[k] - 1)] = best;
    ++matched;
    dmax = std::max(dmax, d2best);
  }
  if (matched != ncorn) {
    print_line("  ## ERROR: FINDBKCAD: CANNOT FIND CORNERS POINTS ");
    print_line("  see bucket ");
    print_line(" ", ncorn, " end-points in front ");
    for (int k = 0; k < ncorn; ++k) {
      const double* x = xyz.col(lcorn[k]);
      corner_row(" corner ", lcorn[k], x, seed[2 * (lcorn[k] - 1)]);
    }
    print_line(" ", ncorb, " end-points in back  ");
    for (int k = 0; k < ncorb; ++k) {
      const double* x = xyzb.col(lcorb[k]);
      corner_row("corner ", lcorb[k], x, -1);
    }
    *ierro = 1;
    return;
  }
  print_line(" ", matched, " end-points interpolated, max. dist. ", dmax);
  kr_lincad(ndimn, nnode, npoin, nface, coord, bface, fsufa, lfasu, mark, pmark, fmark, mlin2,
            mlin1, ndin1, ndin2, dlin1, dlin2, medge, ledge, ierro);
  *nbin1 = *ndin1;
  for (int l = 1; l <= *ndin1; ++l) {
    for (int e = 1; e <= 2; ++e) {
      const int p = dlin2[dl(e, l) - 1], q = seed[2 * (p - 1)];
      if (q <= 0) {
        print_line("  ## ERROR: FINDBKCAD: INVALID SEED FOR CORNER ");
        print_line("  POINT IN FRONT MESH ", p);
        print_line("  POINT IN BACK  MESH ", q);
        *ierro = 1;
        return;
      }
      bl(e, l) = q;
    }
    bl(3, l) = dl(3, l);
    bl(4, l) = dl(4, l);
  }
  kr_lincad2(ndimn, nnode, npoib, nfacb, coorb, bfacb, fsufb, lfasb, &markb, pmarb, fmarb, mlin2,
             nbin1, nbin2, blin1, blin2, medge, ledge, ierro);
  // Fixed names: a default run must not overwrite a user's files.
  if (dbugf >= 1) {
    // With no line the first column holds nothing of this call: write the vertices alone.
    const int none[4] = {0, 0, 0, 0};
    zmfwrt1lin("dline.mesh", ndimn, npoin, coord, *ndin1 > 0 ? dlin1 : none, dlin2, 10);
    zmfwrt1lin("bline.mesh", ndimn, npoib, coorb, *nbin1 > 0 ? blin1 : none, blin2, 10);
  }
  for (int j = 1; j <= *ndin1; ++j) {
    print_line(" line ", j, " front ", dl(1, j), dl(2, j), dl(3, j), dl(4, j));
    print_line(" line ", j, " back  ", bl(1, j), bl(2, j), bl(3, j), bl(4, j));
    {
      auto line = dravik::detail::say(" back-points    ");
      dravik::detail::put(line, blin2 + bl(1, j) - 1, bl(2, j) - bl(1, j) + 1).write();
    }
    for (int i = dl(1, j) + 1; i <= dl(2, j) - 1; ++i) {
      const int p = dlin2[i - 1];
      for (int s = bl(1, j); s < bl(2, j); ++s) {
        const int a = blin2[s - 1], b = blin2[s];
        print_line(" poin   ", p, " in bak ", a, b);
        double pn[3], lambda = 0;
        inseg(xyz.col(p), xyzb.col(a), xyzb.col(b), pn, &lambda);
        print_line(" lambda ", lambda);
        if (lambda <= -1e-10) {
          print_line(" une erreur ? => take previous one ");
        } else if (lambda >= 1.0000000001) {
          print_line("  goto next ");
        } else {
          print_line(" point ", p, " in seg ", a, b);
          print_line(" lambda ", lambda);
        }
      }
    }
  }
}

}  // extern "C"
