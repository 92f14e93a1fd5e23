#include "core/foundation/table.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"

extern "C" {

void extcavremcst(const int*, const int*, const double*, const int* intmat_, const int* esuel_,
                  const int*, int* tmark, int* mark, const int* lpoib, const int* mesup, int* nesup,
                  int* elsup, const int*, int* ierro) {
  const auto intmat = dravik::table<4>(intmat_);
  const auto esuel = dravik::table<4>(esuel_);
  const int stamp = ++*mark;
  if (*nesup >= *mesup) return void(*ierro = 2);
  for (int k = 0; k < *nesup; ++k) {
    if (elsup[k] < 1) return void(*ierro = 1);
    tmark[elsup[k] - 1] = stamp;
  }
  // The list grows while it is read: appended tetrahedra are examined in turn.
  for (int k = 0; k < *nesup; ++k) {
    const int e = elsup[k];
    for (int j = 1; j <= 4; ++j) {
      const int n = esuel(j, e);
      if (n <= 0 || tmark[n - 1] == stamp) continue;
      const int* v = intmat.col(n);
      if (v[0] <= 0) continue;
      if (lpoib[v[0] - 1] <= 0 || lpoib[v[1] - 1] <= 0 || lpoib[v[2] - 1] <= 0 ||
          lpoib[v[3] - 1] <= 0)
        continue;
      if (*nesup >= *mesup) return void(*ierro = 3);
      tmark[n - 1] = stamp;
      elsup[(*nesup)++] = n;
    }
  }
}

void extcavrempts(const int* npoin, const int* nelem, const double*, const int* intmat_,
                  const int* esuel_, const int* base, int* tmark, int* pmark, int* mark,
                  const int* mesup, int* nesup, int* elsup, int* ilsup, const int* nprem,
                  const int* lprem, const int* mprel, int* nprel, int* lprel, const int*,
                  int* ierro) {
  const auto intmat = dravik::table<4>(intmat_);
  const auto esuel = dravik::table<4>(esuel_);
  const int s1 = *mark + 1, s2 = *mark + 2;
  auto refuse = [&](int code) {
    *ierro = code;
    *mark = s1;
    *nprel = 0;
  };
  if (*mprel <= 0) return refuse(3);
  for (int k = 0; k < *nprem; ++k) {
    if (lprem[k] < 1) return refuse(1);
    pmark[lprem[k] - 1] = s1;
  }
  if (*nesup <= 0) {
    *nprel = 0;
    *mark = s2;
    return;
  }
  for (int k = 0; k < *nesup; ++k) {
    if (elsup[k] <= 0) return refuse(2);
    tmark[elsup[k] - 1] = s1;
  }

  // Points to remove on the hull: vertices of a face between the cavity and a neighbour.
  int count = 0;
  const int nes0 = *nesup;
  for (int k = 0; k < nes0; ++k) {
    const int e = elsup[k];
    for (int j = 1; j <= 4; ++j) {
      const int n = esuel(j, e);
      if (n <= 0 || tmark[n - 1] == s1) continue;
      for (int i = 1; i <= 4; ++i) {
        const int q = intmat(i, n);
        if (esuel(i, n) == e || pmark[q - 1] != s1) continue;
        if (count >= *mprel) {
          *ierro = 4;
          *mark = s1;
          *nprel = *mprel;
          return;
        }
        pmark[q - 1] = s2;
        lprel[count++] = q;
      }
    }
  }
  *mark = s2;
  *nprel = count;

  for (int k = 0; k < count; ++k) {
    const int q = lprel[k], four = 4;
    const int room = *mesup - *nesup;
    int nball = 0, c = 0;
    ball3(&four, npoin, nelem, intmat_, esuel_, tmark, mark, &q, &base[q - 1], &room, &nball,
          elsup + *nesup, ilsup + *nesup, &c);
    if (c >= 1) return void(*ierro = c + 100);
    const int stamp = ++*mark;
    for (int i = 0; i < *nesup; ++i) tmark[elsup[i] - 1] = stamp;
    int kept = *nesup;
    for (int i = *nesup; i < *nesup + nball; ++i) {
      const int t = elsup[i];
      if (tmark[t - 1] == stamp) continue;
      tmark[t - 1] = stamp;
      elsup[kept++] = t;
    }
    *nesup = kept;
  }
}

}  // extern "C"
