#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"

extern "C" {

void bryvolcav(const int*, const int*, const int*, const int*, const int* intmat_,
               const int* esuel_, const int*, const int*, const int*, int* mark, int* pmark,
               int* tmark, int*, const int* nesup, const int* elsup, const int* mfsup, int* nfsup,
               int* fasup, const int* mpsup, int* npsup, int* posup, const int* mfcav, int* nfcav,
               int* facav, int* ierro) {
  const auto intmat = dravik::table<4>(intmat_);
  const auto esuel = dravik::table<4>(esuel_);
  const int s = ++*mark;
  *nfsup = *npsup = *nfcav = 0;
  *ierro = 0;
  if (*nesup <= 0) return;
  for (int k = 0; k < *nesup; ++k)
    if (elsup[k] > 0) tmark[elsup[k] - 1] = s;
  for (int k = 0; k < *nesup; ++k) {
    const int e = elsup[k];
    if (e <= 0 || intmat(1, e) <= 0) continue;
    for (int m = 1; m <= 4; ++m) {
      const int n = esuel(m, e);
      if (n < 1) {
        if (*nfsup + 1 > *mfsup) return void(*ierro = 1);
        fasup[(*nfsup)++] = -n;
        continue;
      }
      if (tmark[n - 1] == s) continue;
      if (*nfcav + 1 > *mfcav) return void(*ierro = 2);
      facav[2 * *nfcav] = m;
      facav[2 * *nfcav + 1] = e;
      ++*nfcav;
      for (int i = 0; i < 3; ++i) {
        const int q = intmat(dravik::kernel::lnofa[m - 1][i], e);
        if (pmark[q - 1] == s) continue;
        if (*npsup + 1 > *mpsup) return void(*ierro = 3);
        pmark[q - 1] = s;
        posup[(*npsup)++] = q;
      }
    }
  }
}

void qworstvolcav(const int*, const int* nesup, const int* elsup, const double* qelem, int* ieworst,
                  double* qeworst) {
  *ieworst = 0;
  *qeworst = 0.0;
  if (*nesup < 1) return;
  *ieworst = 1;
  *qeworst = qelem[elsup[0] - 1];
  for (int k = 2; k <= *nesup; ++k)
    if (qelem[elsup[k - 1] - 1] > *qeworst) {
      *qeworst = qelem[elsup[k - 1] - 1];
      *ieworst = k;
    }
}

}  // extern "C"
