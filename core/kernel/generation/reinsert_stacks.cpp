#include "core/kernel/generation/reinsert_stacks.h"

#include <vector>

#include "core/kernel/common/numbering.h"
#include "core/kernel/topology/topology.h"
#include "core/kernel/volume_services/delaunay.h"

namespace {

using dravik::kernel::lnofa;

constexpr int kReinsBall = 2056;

// The vertex of w = esuel(j, e) across their shared face, 0 when w does not point back.
int reins_opposite(const int* intmat, const int* esuel, int nnode, int e, int j) {
  const int w = esuel[(e - 1) * nnode + j - 1];
  if (w <= 0) return 0;
  for (int k = 1; k <= 4; ++k)
    if (esuel[(w - 1) * nnode + k - 1] == e) return intmat[(w - 1) * nnode + k - 1];
  return 0;
}

// Pushes the opposite vertices of the live element e whose ratio is at most thr.
struct ReinsPusher {
  int icrit, ndimn, nnode, npoin;
  const double *coord, *met;
  const int *intmat, *esuel;
  int stamp;
  int* pmark;
  int* pstak;
  int* npins;

  void element(int e, double thr) const {
    static constexpr double metiso[6] = {1, 0, 0, 1, 0, 1};
    const int* tet = intmat + (e - 1) * nnode;
    double cani[3] = {0, 0, 0}, rani = 0;
    if (icrit == 0) delmeas(&ndimn, &nnode, &npoin, coord, coord, metiso, tet, cani, &rani);
    for (int j = 1; j <= 4; ++j) {
      const int b = reins_opposite(intmat, esuel, nnode, e, j);
      if (b <= 0 || pmark[b - 1] == stamp) continue;
      const double* xb = coord + (b - 1) * ndimn;
      double rcrit;
      if (icrit == 0) {
        const double dx = xb[0] - cani[0], dy = xb[1] - cani[1], dz = xb[2] - cani[2];
        rcrit = (dx * dx + dy * dy + dz * dz) / rani;
      } else {
        double cfull[3], rfull = 0, mets[6];
        int insert = 0;
        delcritfull(&ndimn, &nnode, &npoin, coord, met, xb, met + (b - 1) * 6, tet, &rcrit,
                    cfull, &rfull, mets, &insert);
      }
      if (rcrit <= thr) {
        pstak[(*npins)++] = b;
        pmark[b - 1] = stamp;
      }
    }
  }
};

}  // namespace

extern "C" {

void addreinstack(const int* icrit, const int* ndimn, const int* nnode, const int* npoin,
                  const int* /*nelem*/, const double* coord, const double* met, const int* intmat,
                  const int* esuel, int* mark, int* pmark, int* pstak, int* npins,
                  const int* iele0, const int* iele1) {
  const int s = ++*mark;
  const double thr = *icrit != 0 ? 0.95 : (1.0 - 1e-6) * (1.0 - 1e-6);
  const ReinsPusher push{*icrit, *ndimn, *nnode, *npoin, coord, met, intmat, esuel,
                         s,      pmark,  pstak,  npins};
  for (int e = *iele0; e <= *iele1; ++e)
    if (intmat[(e - 1) * *nnode] > 0) push.element(e, thr);
}

void addreinstackfro(const int* icrit, const int* ndimn, const int* nnode, const int* npoin,
                     const int* /*melem*/, const int* nelem, const double* coord,
                     const double* met, const int* intmat, const int* esuel, int* mark,
                     int* pmark, int* tmark, int* pstak, int* npins, int* nefro, int* lefro) {
  if (*nefro < 1) {
    *mark += 2;
    return;
  }
  const int nn = *nnode;
  auto live = [&](int e) { return intmat[(e - 1) * nn] > 0; };
  const int h = ++*mark;
  for (int i = 0; i < *nefro; ++i)
    if (live(lefro[i])) tmark[lefro[i] - 1] = h;
  std::vector<int> ball(kReinsBall), ilsup(kReinsBall);
  const int n0 = *nefro;
  for (int i = 0; i < n0; ++i) {
    const int e = lefro[i];
    if (!live(e)) continue;
    for (int j = 1; j <= 4; ++j) {
      const int w = esuel[(e - 1) * nn + j - 1];
      if (w <= 0 || tmark[w - 1] == h) continue;
      for (int l = 0; l < 3; ++l) {
        const int p = intmat[(e - 1) * nn + lnofa[j - 1][l] - 1];
        if (pmark[p - 1] == h) continue;
        pmark[p - 1] = h;
        int nball = 0, ierro = 0;
        ball3nm(nnode, npoin, nelem, intmat, esuel, &p, &e, &kReinsBall, &nball, ball.data(),
                ilsup.data(), &ierro);
        for (int b = 0; b < nball; ++b)
          if (tmark[ball[b] - 1] != h) {
            tmark[ball[b] - 1] = h;
            lefro[(*nefro)++] = ball[b];
          }
      }
    }
  }
  const int s = ++*mark;
  const ReinsPusher push{*icrit, *ndimn, nn, *npoin, coord, met, intmat, esuel, s, pmark, pstak,
                         npins};
  for (int i = 0; i < *nefro; ++i)
    if (live(lefro[i])) push.element(lefro[i], 0.9);
}

}  // extern "C"
