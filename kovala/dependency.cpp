// Block dependencies: each small block of type 1 carries the set of groups of type 2 its
// lines touch, as bit words; the dependency-aware launch never runs two blocks whose sets
// share a bit at the same time.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kovala/kovala.h"
#include "kovala/records.h"

namespace dravik::kovala {

namespace {

bool shares(const unsigned* a, const unsigned* b, int n) {
  for (int i = 0; i < n; i++)
    if (a[i] & b[i]) return true;
  return false;
}

// Sets group g in block b of typ; false when either lies outside the declared tables.
bool set_group(TypSct* typ, int b, int g) {
  const int wrd = g / 32;
  if (b < 0 || b >= typ->DepNmbBlk || g < 0 || wrd >= GrowthFactor * typ->NmbDepWrd) return false;
  WrkSct* w = &typ->SmlWrkTab[b];
  const unsigned bit = 1u << (g % 32);
  if (!(w->DepWrdTab[wrd] & bit)) {
    w->DepWrdTab[wrd] |= bit;
    w->NmbDep++;
  }
  typ->DepWrdLen = std::max(typ->DepWrdLen, wrd + 1);
  return true;
}

bool valid_pair(ParSct* par, int TypIdx1, int TypIdx2) {
  TypSct* t1 = type_of(par, TypIdx1);
  TypSct* t2 = type_of(par, TypIdx2);
  return t1 && t2 && t1 != t2 && t1->NmbLin && t2->NmbLin;
}

// Pair-wise bit setting shared by the fast declarations; pairs outside the tables are skipped.
void set_all(TypSct* t1, int NmbTyp1, const int* TabIdx1, int NmbTyp2, const int* TabIdx2,
             int MaxLin1) {
  if (!t1 || !t1->SmlWrkSiz || !t1->DepWrkSiz || !TabIdx1 || !TabIdx2) return;
  for (int i = 0; i < NmbTyp1; i++) {
    if (TabIdx1[i] < 1 || TabIdx1[i] > MaxLin1) continue;
    const int b = (TabIdx1[i] - 1) / t1->SmlWrkSiz;
    for (int j = 0; j < NmbTyp2; j++)
      if (TabIdx2[j] >= 1) set_group(t1, b, (TabIdx2[j] - 1) / t1->DepWrkSiz);
  }
}

// Fills the mean and largest fill of DepSta: 1 done, 0 no dependency at all (largest fill
// set to 0), -1 no declaration to count (nothing written).
int fill_stats(TypSct* t1, TypSct* t2, float* DepSta) {
  if (!t1->DepWrkSiz || !t1->NmbSmlWrk || !t1->DepWrdMat) return -1;
  long long tot = 0;
  int max = 0;
  for (int k = 0; k < t1->NmbSmlWrk; k++) {
    tot += t1->SmlWrkTab[k].NmbDep;
    max = std::max(max, t1->SmlWrkTab[k].NmbDep);
  }
  if (tot == 0) {
    DepSta[1] = 0.0f;
    return 0;
  }
  const int N2 = t2->NmbLin;
  const int G = N2 < t1->DepWrkSiz ? 1 : (N2 + t1->DepWrkSiz - 1) / t1->DepWrkSiz;
  DepSta[0] = 100.0f * static_cast<float>(tot) / (static_cast<float>(t1->NmbSmlWrk) * G);
  DepSta[1] = 100.0f * static_cast<float>(max) / G;
  return 1;
}

}  // namespace

// One hand-out step for thread th, under the context mutex: releases the groups of the block
// th has just finished and gives it the next block, refilling the buffer from the list of
// blocks not yet run when it is empty.
WrkSct* handout(ParSct* par, PthSct* th) {
  TypSct* typ = par->typ1;
  const int nw = typ->DepWrdLen;
  unsigned* run = typ->RunDepTab;
  par->sta[0] += 1.0f;
  par->sta[1] += static_cast<float>(par->NmbBsy);
  if (th->wrk)
    for (int i = 0; i < nw; i++) run[i] &= ~th->wrk->DepWrdTab[i];
  if (par->ExiCod) return nullptr;
  if (par->BufCpt == 0) {
    for (WrkSct* w = par->NexWrk; w && par->BufCpt < par->BufMax;) {
      WrkSct* nex = w->nex;
      if (!shares(w->DepWrdTab, run, nw)) {
        par->BufWrk[par->BufCpt++] = w;
        if (w->pre)
          w->pre->nex = w->nex;
        else
          par->NexWrk = w->nex;
        if (w->nex) w->nex->pre = w->pre;
        for (int i = 0; i < nw; i++) run[i] |= w->DepWrdTab[i];
      }
      w = nex;
    }
  }
  return par->BufCpt ? par->BufWrk[--par->BufCpt] : nullptr;
}

}  // namespace dravik::kovala

using namespace dravik::kovala;

extern "C" {

int BeginDependency(int64_t ParIdx, int TypIdx1, int TypIdx2) {
  ParSct* par = context(ParIdx);
  if (!par) return 0;
  TypSct* t1 = type_of(par, TypIdx1);
  TypSct* t2 = type_of(par, TypIdx2);
  if (t1 && t2) {
    par->CurTyp = t1;
    par->DepTyp = t2;
  }
  if (!valid_pair(par, TypIdx1, TypIdx2)) return 0;

  const int P = par->NmbCpu, N2 = t2->NmbLin;
  int siz, nwrd;
  if (N2 < DepGrpPerCpu * P || N2 < 32LL * t1->DepWrkSiz) {
    siz = N2;
    nwrd = 1;
  } else {
    siz = N2 / (DepGrpPerCpu * P);
    nwrd = static_cast<int>((N2 + 32LL * siz - 1) / (32LL * siz));
  }
  const int S = par->SizMul;
  auto* mat = static_cast<unsigned*>(std::calloc(1LL * nwrd * S * t1->NmbSmlWrk, sizeof(unsigned)));
  auto* run = static_cast<unsigned*>(std::calloc(1LL * S * nwrd, sizeof(unsigned)));
  if (!mat || !run) {
    std::free(mat);
    std::free(run);
    return 0;
  }
  // A new declaration replaces the previous one.
  std::free(t1->DepWrdMat);
  std::free(t1->RunDepTab);
  t1->DepWrkSiz = siz;
  t1->NmbDepWrd = nwrd;
  t1->DepWrdLen = nwrd;
  t1->DepWrdMat = mat;
  t1->RunDepTab = run;
  t1->DepNmbBlk = t1->NmbSmlWrk;
  // An earlier declaration sorted the blocks by their dependencies; the lines are declared by
  // block number (line / SmlWrkSiz), so block k must hold its own lines again.
  std::sort(t1->SmlWrkTab, t1->SmlWrkTab + t1->NmbSmlWrk,
            [](const WrkSct& a, const WrkSct& b) { return a.BegIdx < b.BegIdx; });
  for (int k = 0; k < t1->NmbSmlWrk; k++) {
    t1->SmlWrkTab[k].DepWrdTab = mat + static_cast<std::size_t>(k) * nwrd * S;
    t1->SmlWrkTab[k].NmbDep = 0;
  }
  return nwrd;
}

int AddDependency(int64_t ParIdx, int idx1, int idx2) {
  ParSct* par = context(ParIdx);
  if (!par || !par->CurTyp || !par->DepTyp) return 0;
  TypSct *t1 = par->CurTyp, *t2 = par->DepTyp;
  if (!t1->SmlWrkSiz || !t1->DepWrkSiz || !t1->DepWrdMat) return 0;
  if (idx1 < 1 || idx1 > t1->NmbLin || idx2 < 1 || idx2 > t2->NmbLin) return 0;
  const int b = (idx1 - 1) / t1->SmlWrkSiz;
  if (!set_group(t1, b, (idx2 - 1) / t1->DepWrkSiz)) return 0;
  return t1->SmlWrkTab[b].NmbDep;
}

void AddDependencyFast(int64_t ParIdx, int NmbTyp1, const int* TabIdx1, int NmbTyp2,
                       const int* TabIdx2) {
  ParSct* par = context(ParIdx);
  if (!par || !par->CurTyp || !par->DepTyp || !par->CurTyp->DepWrdMat) return;
  set_all(par->CurTyp, NmbTyp1, TabIdx1, NmbTyp2, TabIdx2, par->CurTyp->NmbLin);
}

int UpdateDependency(int64_t ParIdx, int TypIdx1, int TypIdx2, int idx1, int idx2) {
  ParSct* par = context(ParIdx);
  if (!valid_pair(par, TypIdx1, TypIdx2)) return 0;
  TypSct* t1 = type_of(par, TypIdx1);
  TypSct* t2 = type_of(par, TypIdx2);
  if (!t1->SmlWrkSiz || !t1->DepWrkSiz || !t1->DepWrdMat) return 0;
  if (idx1 < 1 || idx1 > t1->MaxNmbLin || idx2 < 1 || idx2 > t2->MaxNmbLin) return 0;
  const int b = (idx1 - 1) / t1->SmlWrkSiz;
  if (!set_group(t1, b, (idx2 - 1) / t1->DepWrkSiz)) return 0;
  return t1->SmlWrkTab[b].NmbDep;
}

void UpdateDependencyFast(int64_t ParIdx, int TypIdx1, int NmbTyp1, const int* TabIdx1,
                          int /*TypIdx2*/, int NmbTyp2, const int* TabIdx2) {
  TypSct* t1 = type_of(context(ParIdx), TypIdx1);
  if (!t1 || !t1->DepWrdMat) return;
  set_all(t1, NmbTyp1, TabIdx1, NmbTyp2, TabIdx2, t1->MaxNmbLin);
}

int EndDependency(int64_t ParIdx, float* DepSta) {
  ParSct* par = context(ParIdx);
  if (!par || !DepSta) return 0;
  TypSct *t1 = par->CurTyp, *t2 = par->DepTyp;
  if (!t1 || !t2 || fill_stats(t1, t2, DepSta) != 1) {
    DepSta[1] = 0.0f;
    return 0;
  }
  // Most dependent blocks first: they are the hardest to place later.
  std::stable_sort(t1->SmlWrkTab, t1->SmlWrkTab + t1->NmbSmlWrk,
                   [](const WrkSct& a, const WrkSct& b) { return a.NmbDep > b.NmbDep; });
  return 1;
}

void GetDependencyStats(int64_t ParIdx, int TypIdx1, int TypIdx2, float* DepSta) {
  ParSct* par = context(ParIdx);
  if (!DepSta || !valid_pair(par, TypIdx1, TypIdx2)) return;
  fill_stats(type_of(par, TypIdx1), type_of(par, TypIdx2), DepSta);
}

int GetBlkIdx(int64_t ParIdx, int typ, int idx) {
  ParSct* par = context(ParIdx);
  if (!par) return -1;
  TypSct* t = type_of(par, typ);
  if (!t || !t->SmlWrkSiz) return -1;
  return (idx - 1) / t->SmlWrkSiz;
}

int ChkBlkDep(int64_t ParIdx, int TypIdx, int blk1, int blk2) {
  ParSct* par = context(ParIdx);
  if (!par) return -1;
  TypSct* t = type_of(par, TypIdx);
  if (!t || !t->DepWrdMat || blk1 < 0 || blk2 < 0 || blk1 >= t->DepNmbBlk || blk2 >= t->DepNmbBlk)
    return 0;
  return shares(t->SmlWrkTab[blk1].DepWrdTab, t->SmlWrkTab[blk2].DepWrdTab, t->DepWrdLen) ? 1 : 0;
}

}  // extern "C"
