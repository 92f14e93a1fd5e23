#include "core/kernel/base/highorder/p2_normals.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"

namespace {

using dravik::ffmt::List;

void put_line(const std::string& s) {
  std::fputs(s.c_str(), stdout);
  std::fputc('\n', stdout);
}

void report_zero_jacobian(int nnode, const int* bface, const double* bary) {
  List line;
  line << " ## p2_evalnor called on face with nodes ";
  for (int k = 0; k < nnode; ++k) line << bface[k];
  line.write();
  (List() << " ############## which has 0 jacobian at " << bary[0] << bary[1] << bary[2]
          << " !!!! ")
      .write();
}

double length2(const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

}  // namespace

extern "C" {

void p2_evalnor(const int* ndimn, const int* nnode, const int* /*nnodh*/, const int* /*npoin*/,
                const int* bface, const int* bfaho, const double* coord, double* norfa,
                double* airfa, double* deriv, const double* bary, const int* ilag, double* coop) {
  const int nd = *ndimn;
  const auto crd = dravik::table(coord, nd);
  const double* P1 = crd.col(bface[0]);
  const double* P2 = crd.col(bface[1]);
  const double* P3 = crd.col(bface[2]);
  const double* Q12 = crd.col(bfaho[0]);
  const double* Q23 = crd.col(bfaho[1]);
  const double* Q31 = crd.col(bfaho[2]);
  const double u = bary[0], v = bary[1], w = bary[2];
  for (int c = 0; c < nd; ++c) {
    if (*ilag < 1) {
      coop[c] = u * u * P1[c] + v * v * P2[c] + w * w * P3[c] +
                2 * (u * v * Q12[c] + v * w * Q23[c] + w * u * Q31[c]);
      deriv[c] = 2 * ((P1[c] - Q31[c]) * u + (Q12[c] - Q23[c]) * v + (Q31[c] - P3[c]) * w);
      deriv[nd + c] = 2 * ((Q12[c] - Q31[c]) * u + (P2[c] - Q23[c]) * v + (Q23[c] - P3[c]) * w);
    } else {
      coop[c] = u * (u - v - w) * P1[c] + v * (v - u - w) * P2[c] + w * (w - u - v) * P3[c] +
                4 * (u * v * Q12[c] + v * w * Q23[c] + w * u * Q31[c]);
      deriv[c] = (3 * u - v - w) * P1[c] + (u + v - 3 * w) * P3[c] +
                 4 * ((Q12[c] - Q23[c]) * v + (w - u) * Q31[c]);
      deriv[nd + c] = (3 * v - u - w) * P2[c] + (u + v - 3 * w) * P3[c] +
                      4 * ((Q12[c] - Q31[c]) * u + (w - v) * Q23[c]);
    }
  }
  // Plane faces have no third coordinate: their tangents lie in z = 0.
  double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
  for (int c = 0; c < nd && c < 3; ++c) a[c] = deriv[c], b[c] = deriv[nd + c];
  const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  const double n2 = length2(n);
  if (n2 <= 2.220446049250313e-16) {
    report_zero_jacobian(*nnode, bface, bary);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  *airfa = std::sqrt(n2);
  for (int c = 0; c < 3; ++c) norfa[c] = n[c] / *airfa;
}

void p2_cheapnor2(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                  const int* nconr, const int* npoin, const int* nface, const int* nboun,
                  const double* coord, const int* bface, const int* bfaho, const int* /*lfasu*/,
                  double* rface, const int* bconi, double* bconr, int* mark, int* pmark,
                  const int* lpoib) {
  const auto face = dravik::table(bface, *nnode);
  const auto nodes = dravik::table(bfaho, *nnodh);
  const auto rf = dravik::table(rface, *ndimn);
  const auto ci = dravik::table(bconi, *nconi);
  const auto cr = dravik::table(bconr, *nconr);
  const auto boundary = dravik::vec(lpoib);
  const auto stamp = dravik::vec(pmark);
  // The normal sum of boundary point p (its rows 3 to 5).
  auto sum = [&](int p) { return cr.col(boundary(p)) + 2; };
  for (int b = 1; b <= *nboun; ++b)
    for (int c = 3; c <= 5; ++c) cr(c, b) = 0;
  if (*nface == 0) {
    put_line("  ## WARNING: NO BOUNDARY FACE: NORMALS COMPUTATION SKIPPED ");
    return;
  }
  // The six nodes of face f: vertices, then edge nodes.
  auto node = [&](int f, int k) { return k < 3 ? face(k + 1, f) : nodes(k - 2, f); };
  for (int f = 1; f <= *nface; ++f) {
    if (face(1, f) <= 0) continue;
    const int ilag = 1;
    const double centre[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
    double airfa, deriv[6], coop[3];
    p2_evalnor(ndimn, nnode, nnodh, npoin, face.col(f), nodes.col(f), coord, rf.col(f), &airfa,
               deriv, centre, &ilag, coop);
    for (int k = 0; k < 6; ++k)
      for (int c = 0; c < 3; ++c) sum(node(f, k))[c] += rf(c + 1, f);
  }
  const int now = ++*mark;
  int warnings = 0;
  for (int b = 1; b <= *nboun; ++b) {
    double* s = cr.col(b) + 2;
    const double l2 = length2(s);
    if (l2 > 0) {
      const double l = std::sqrt(l2);
      for (int c = 0; c < 3; ++c) s[c] /= l;
      continue;
    }
    if (ci(4, b) < 0) continue;
    const int ipoin = ci(1, b);
    stamp(ipoin) = now;
    if (++warnings <= 15) {
      put_line("  ##(1) WARNING: KR_CHEAPNOR2: FOR POINT " + dravik::ffmt::I(ipoin, 10) + " TYPE " +
               dravik::ffmt::I(ci(4, b), 4) + " CANNOT FIND A VALID NORMAL ");
      (List() << "ipoin" << ipoin << "lpoib(bconi(1,ipoin)) = iboun ? " << boundary(ipoin)
              << " have normal " << s[0] << s[1] << s[2])
          .write();
    } else if (warnings == 16) {
      put_line(" --- NO MORE WARNINGS PRINTED ");
    }
  }
  if (warnings > 0) {
    // Warnings of a run that goes on: no error tag, which a caller would take for its failure.
    (List() << " ## WARNING: KR_CHEAPNOR2: " << warnings << " WARNINGS DETECTED ").write();
    // Each stamped node borrows the sums of two vertices of its faces: the other two for a
    // vertex, the ends of its edge for an edge node.
    static constexpr int lenders[6][2] = {{1, 2}, {2, 0}, {0, 1}, {0, 1}, {1, 2}, {2, 0}};
    for (int f = 1; f <= *nface; ++f) {
      if (face(1, f) <= 0) continue;
      for (int k = 0; k < 6; ++k) {
        const int p = node(f, k);
        if (stamp(p) != now) continue;
        for (int lender : lenders[k])
          for (int c = 0; c < 3; ++c) sum(p)[c] += sum(node(f, lender))[c];
      }
    }
    int corrected = 0;
    for (int b = 1; b <= *nboun; ++b) {
      const int ipoin = ci(1, b);
      double* s = cr.col(b) + 2;
      if (stamp(ipoin) != now || length2(s) <= 0) continue;
      const double l = std::sqrt(length2(s));
      for (int c = 0; c < 3; ++c) s[c] /= l;
      ++corrected;
    }
    (List() << corrected << " normal(s) corrected ").write();
  }
  int bad = 0;
  for (int f = 1; f <= *nface; ++f) {
    if (face(1, f) <= 0) continue;
    const double l2 = length2(rf.col(f));
    if (std::fabs(1 - l2) <= 0.001) continue;
    if (++bad <= 10)
      (List() << "  ## ERROR: KR_CHEAPNORM2: INVALID/SLIVER FACE" << f << " NORMAL "
              << std::sqrt(l2))
          .write();
    else if (bad == 11)
      put_line("  -- NO MORE ERRORS PRINTED ");
  }
  if (bad > 0)
    (List() << "  ## ERROR: KR_CHEAPNORM2: " << bad << " INVALID FACES DETECTED ").write();
}

void get_line_deriv(const int* nvar, const double* grad, const double* hess, double* df,
                    double* d2f, const double* dir) {
  *df = 0, *d2f = 0;
  for (int k = 1; k <= *nvar; ++k) {
    *df += grad[k - 1] * dir[k - 1];
    const double* column = hess + k * (k - 1) / 2;  // H(1..k, k)
    for (int i = 1; i < k; ++i) *d2f += 2 * dir[i - 1] * dir[k - 1] * column[i - 1];
    *d2f += dir[k - 1] * dir[k - 1] * column[k - 1];
  }
}

}  // extern "C"
