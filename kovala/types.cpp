// Entity types: numbered sets of lines cut into small blocks (for the dependency-aware
// launch) and into one big block a thread (for the plain launch).
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kovala/kovala.h"
#include "kovala/records.h"

namespace dravik::kovala {

namespace {

// Cuts lines 1..NmbLin into 32 intervals a thread, taken from the whole numbering in turn so
// that a loop whose cost varies along the numbering is shared evenly.
void deal_big_blocks(TypSct* typ, int NmbCpu) {
  for (int i = 0; i < NmbCpu; i++) std::memset(typ->BigWrkTab[i].ItlTab, 0, sizeof(WrkSct::ItlTab));
  const int nitl = MaxItl * NmbCpu;
  const double siz = static_cast<double>(typ->NmbLin) / nitl;
  double pos = 0.0;
  int kept = 0, last = 0;
  int cnt[MaxPth] = {};
  for (int n = 0; n < nitl; n++) {
    // Each interval starts after the previous one ends: trunc(1 + pos) can round one past
    // trunc(pos) + 1 when pos is large, and would leave a line out.
    int beg = last + 1;
    pos += siz;
    int end = n == nitl - 1 ? typ->NmbLin : static_cast<int>(pos);
    if (beg > end) continue;
    last = end;
    int th = kept++ % NmbCpu;
    int* itl = typ->BigWrkTab[th].ItlTab[cnt[th]++];
    itl[0] = beg;
    itl[1] = end;
  }
}

// Appends the small blocks that cover lines first..NmbLin, growing the table when needed.
bool append_small_blocks(TypSct* typ, int first) {
  const int need = typ->NmbSmlWrk + (typ->NmbLin - first + typ->SmlWrkSiz) / typ->SmlWrkSiz;
  if (need > typ->SmlWrkMax) {
    auto* tab = static_cast<WrkSct*>(std::realloc(typ->SmlWrkTab, sizeof(WrkSct) * need));
    if (!tab) return false;
    std::memset(tab + typ->SmlWrkMax, 0, sizeof(WrkSct) * (need - typ->SmlWrkMax));
    typ->SmlWrkTab = tab;
    typ->SmlWrkMax = need;
  }
  for (long long beg = first; beg <= typ->NmbLin; beg += typ->SmlWrkSiz) {
    WrkSct* w = &typ->SmlWrkTab[typ->NmbSmlWrk++];
    w->BegIdx = static_cast<int>(beg);
    w->EndIdx = static_cast<int>(std::min<long long>(beg + typ->SmlWrkSiz - 1, typ->NmbLin));
  }
  return true;
}

}  // namespace

void release_type(TypSct* typ) {
  std::free(typ->SmlWrkTab);
  std::free(typ->BigWrkTab);
  std::free(typ->RunDepTab);
  std::free(typ->DepWrdMat);
  std::memset(typ, 0, sizeof(TypSct));
}

}  // namespace dravik::kovala

using namespace dravik::kovala;

extern "C" {

int NewType(int64_t ParIdx, int NmbLin) {
  ParSct* par = context(ParIdx);
  if (!par || NmbLin <= 0) return 0;
  int TypIdx = 1;
  while (TypIdx <= MaxTyp && par->TypTab[TypIdx].NmbLin) TypIdx++;
  if (TypIdx > MaxTyp) return 0;
  TypSct* typ = &par->TypTab[TypIdx];
  const int P = par->NmbCpu;

  // In 64 bits: rounding the block count up from a count near INT_MAX would overflow an int.
  const long long lines = NmbLin, blocks = 1LL * SmlWrkPerCpu * P;
  const long long siz = lines < blocks ? lines : lines / blocks;
  typ->NmbLin = NmbLin;
  typ->MaxNmbLin = static_cast<int>(std::min<long long>(par->SizMul * lines, INT_MAX));
  typ->SmlWrkSiz = static_cast<int>(siz);
  typ->NmbSmlWrk = static_cast<int>((lines + siz - 1) / siz);
  typ->SmlWrkMax = par->SizMul * typ->NmbSmlWrk;
  typ->SmlWrkTab =
      static_cast<WrkSct*>(std::calloc(static_cast<std::size_t>(typ->SmlWrkMax), sizeof(WrkSct)));
  typ->BigWrkTab = static_cast<WrkSct*>(std::calloc(
      static_cast<std::size_t>(par->SizMul) * static_cast<std::size_t>(P), sizeof(WrkSct)));
  if (!typ->SmlWrkTab || !typ->BigWrkTab) {
    release_type(typ);
    return 0;
  }
  for (int k = 0; k < typ->NmbSmlWrk; k++) {
    WrkSct* w = &typ->SmlWrkTab[k];
    w->BegIdx = k * typ->SmlWrkSiz + 1;
    w->EndIdx = k + 1 < typ->NmbSmlWrk ? (k + 1) * typ->SmlWrkSiz : NmbLin;
  }
  deal_big_blocks(typ, P);
  return TypIdx;
}

int ResizeType(int64_t ParIdx, int TypIdx, int NmbLin) {
  ParSct* par = context(ParIdx);
  TypSct* typ = type_of(par, TypIdx);
  if (!typ || typ->NmbLin == 0 || NmbLin < typ->NmbLin || NmbLin > typ->MaxNmbLin) return 0;
  // The dependency words cover the blocks that existed when they were declared; blocks added
  // afterwards would run unguarded.
  if (typ->DepWrdMat) return 0;
  const int old = typ->NmbLin;
  if (NmbLin > old) {
    typ->NmbLin = NmbLin;
    if (!append_small_blocks(typ, old + 1)) {
      typ->NmbLin = old;
      return 0;
    }
  }
  typ->SmlWrkTab[typ->NmbSmlWrk - 1].EndIdx = typ->NmbLin;
  deal_big_blocks(typ, par->NmbCpu);
  return TypIdx;
}

void FreeType(int64_t ParIdx, int TypIdx) {
  ParSct* par = context(ParIdx);
  TypSct* typ = type_of(par, TypIdx);
  if (!typ) return;
  if (par->CurTyp == typ || par->DepTyp == typ) par->CurTyp = par->DepTyp = nullptr;
  release_type(typ);
}

void GetKovalaInformation(int64_t ParIdx, int* NmbCpu, int* NmbTyp) {
  ParSct* par = context(ParIdx);
  if (!par) return;
  *NmbCpu = par->NmbCpu;
  int cnt = 0;
  for (int t = 1; t <= MaxTyp; t++) cnt += par->TypTab[t].NmbLin != 0;
  *NmbTyp = cnt;
}

}  // extern "C"
