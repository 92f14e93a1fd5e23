#include "ruzarezo/log_simplex/vertex_element_hash.h"

#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"

namespace {

constexpr int kIniSiz = 10000;
constexpr int kTplMax = 8;
constexpr signed char kLinkTyp = -1;

HshTabSct* table(int64_t h) { return reinterpret_cast<HshTabSct*>(static_cast<intptr_t>(h)); }

void* checked_calloc(size_t n, size_t size) {
  void* p = std::calloc(n, size);
  if (p == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  return p;
}

void* checked_realloc(void* old, size_t size) {
  void* p = std::realloc(old, size);
  if (p == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  return p;
}

int key(const HshTabSct* t, int ver) { return ver % t->IdxSiz; }

void append(TplSct* tpl, int ele, HshTabSct* t) {
  tpl->tab[static_cast<int>(tpl->cpt)] = ele;
  tpl->cpt = static_cast<signed char>(tpl->cpt + 1);
  t->NmbHsh++;
}

// Every tuple moves to the head of its chain under twice as many heads (chain order reverses).
void grow_heads(HshTabSct* t) {
  const int siz = 2 * t->IdxSiz;
  auto** idx = static_cast<TplSct**>(checked_calloc(siz, sizeof(TplSct*)));
  for (int i = 0; i < t->IdxSiz; ++i) {
    for (TplSct* tpl = t->idx[i]; tpl != nullptr;) {
      TplSct* nxt = tpl->nxt;
      const int k = tpl->idx % siz;
      tpl->nxt = idx[k];
      idx[k] = tpl;
      tpl = nxt;
    }
  }
  std::free(t->idx);
  t->idx = idx;
  t->mem += static_cast<int64_t>(t->IdxSiz) * 8;
  t->IdxSiz = siz;
}

TplSct* take_tuple(HshTabSct* t) {
  TplSct* tpl = &t->tpl[t->NmbTpl++];
  if (t->NmbTpl == t->BlkSiz - 1) {
    TplSct* lnk = &t->tpl[t->BlkSiz - 1];
    lnk->typ = kLinkTyp;
    lnk->nxt = static_cast<TplSct*>(checked_calloc(t->BlkSiz, sizeof(TplSct)));
    t->mem += static_cast<int64_t>(t->BlkSiz) * static_cast<int64_t>(sizeof(TplSct));
    t->tpl = lnk->nxt;
    t->NmbTpl = 0;
  }
  return tpl;
}

// Doubles query buffer i, keeping the type buffer at least as large as every query buffer.
void grow_buffer(HshTabSct* t, int i) {
  const int siz = 2 * t->BufSiz[i];
  t->buf[i] = static_cast<int*>(checked_realloc(t->buf[i], sizeof(int) * siz));
  t->mem += static_cast<int64_t>(t->BufSiz[i]) * 4;
  t->BufSiz[i] = siz;
  if (siz > t->TypSiz) {
    t->typ = static_cast<char*>(checked_realloc(t->typ, siz));
    t->mem += siz - t->TypSiz;
    t->TypSiz = siz;
  }
}

bool among(const int* tab, int n, int ele) {
  for (int k = 0; k < n; ++k)
    if (tab[k] == ele) return true;
  return false;
}

// Whether vertex ver holds element ele under type typ: an element number names one element per
// type, so an untyped query must match number and type at every vertex.
bool holds(const HshTabSct* t, int ver, signed char typ, int ele) {
  for (const TplSct* tpl = t->idx[key(t, ver)]; tpl != nullptr; tpl = tpl->nxt)
    if (tpl->idx == ver && tpl->typ == typ && among(tpl->tab, tpl->cpt, ele)) return true;
  return false;
}

bool held_by_all(const HshTabSct* t, const int* ver, int n, signed char typ, int ele) {
  for (int j = 0; j < n; ++j)
    if (!holds(t, ver[j], typ, ele)) return false;
  return true;
}

}  // namespace

extern "C" {

int64_t hsh_NewTable(void) {
  auto* t = static_cast<HshTabSct*>(checked_calloc(1, sizeof(HshTabSct)));
  t->mem = 104;
  t->typ = static_cast<char*>(checked_calloc(kIniSiz, 1));
  t->TypSiz = kIniSiz;
  for (int i = 0; i < 4; ++i) {
    t->buf[i] = static_cast<int*>(checked_calloc(kIniSiz, sizeof(int)));
    t->BufSiz[i] = kIniSiz;
    t->mem += 4 * kIniSiz;
  }
  t->IdxSiz = kIniSiz;
  t->idx = static_cast<TplSct**>(checked_calloc(kIniSiz, sizeof(TplSct*)));
  t->mem += 8 * kIniSiz;
  t->BlkSiz = kIniSiz;
  t->tpl = t->IniBlk = static_cast<TplSct*>(checked_calloc(kIniSiz, sizeof(TplSct)));
  t->mem += static_cast<int64_t>(kIniSiz) * static_cast<int64_t>(sizeof(TplSct));
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(t));
}

int64_t hsh_FreeTable(int64_t HshIdx) {
  HshTabSct* t = table(HshIdx);
  const int64_t res = t->NmbHsh > 0 ? t->mem / t->NmbHsh : 0;
  for (TplSct* blk = t->IniBlk; blk != nullptr;) {
    TplSct* nxt = blk[t->BlkSiz - 1].typ == kLinkTyp ? blk[t->BlkSiz - 1].nxt : nullptr;
    std::free(blk);
    blk = nxt;
  }
  for (int i = 0; i < 4; ++i) std::free(t->buf[i]);
  std::free(t->typ);
  std::free(t->idx);
  std::free(t);
  return res;
}

int hsh_AddItem(int64_t HshIdx, int typ, int VerIdx, int EleIdx, int ChkFlg) {
  HshTabSct* t = table(HshIdx);
  if (VerIdx < 0) return 0;
  TplSct* head = t->idx[key(t, VerIdx)];
  if (ChkFlg != 0) {
    for (TplSct* tpl = head; tpl != nullptr; tpl = tpl->nxt) {
      if (tpl->idx != VerIdx || tpl->typ != typ) continue;
      if (among(tpl->tab, tpl->cpt, EleIdx)) return 0;
      if (tpl->cpt < kTplMax) {
        append(tpl, EleIdx, t);
        return 1;
      }
    }
  } else if (head != nullptr && head->idx == VerIdx && head->typ == typ && head->cpt < kTplMax) {
    append(head, EleIdx, t);
    return 1;
  }
  TplSct* tpl = take_tuple(t);
  if (t->NmbHsh > 16 * t->IdxSiz) grow_heads(t);
  tpl->idx = VerIdx;
  tpl->typ = static_cast<signed char>(typ);
  tpl->tab[0] = EleIdx;
  tpl->cpt = 1;
  const int k = key(t, VerIdx);
  tpl->nxt = t->idx[k];
  t->idx[k] = tpl;
  t->NmbHsh++;
  return 1;
}

int hsh_DeleteItem(int64_t HshIdx, int typ, int VerIdx, int EleIdx) {
  HshTabSct* t = table(HshIdx);
  if (VerIdx < 0) return 0;
  for (TplSct* tpl = t->idx[key(t, VerIdx)]; tpl != nullptr; tpl = tpl->nxt) {
    if (tpl->idx != VerIdx || tpl->typ != typ) continue;
    for (int k = 0; k < tpl->cpt; ++k) {
      if (tpl->tab[k] != EleIdx) continue;
      std::memmove(tpl->tab + k, tpl->tab + k + 1, sizeof(int) * (tpl->cpt - k - 1));
      tpl->cpt = static_cast<signed char>(tpl->cpt - 1);
      return 1;
    }
  }
  return 0;
}

int hsh_GetItem(int64_t HshIdx, int typ, int NmbVer, int* VerTab, int** EleTab, char** TypTab) {
  HshTabSct* t = table(HshIdx);
  if (NmbVer < 1 || NmbVer > 4 || VerTab == nullptr || EleTab == nullptr) return 0;
  for (int i = 0; i < NmbVer; ++i)
    if (VerTab[i] < 0) return 0;
  int prev = 0;
  for (int i = 0; i < NmbVer; ++i) {
    const int ver = VerTab[i];
    const bool last = i == NmbVer - 1;
    int cnt = 0;
    for (TplSct* tpl = t->idx[key(t, ver)]; tpl != nullptr; tpl = tpl->nxt) {
      if (tpl->idx != ver || (typ != 0 && tpl->typ != typ)) continue;
      for (int k = 0; k < tpl->cpt; ++k) {
        if (i > 0 && !among(t->buf[i - 1], prev, tpl->tab[k])) continue;
        if (typ == 0 && i > 0 && !held_by_all(t, VerTab, i, tpl->typ, tpl->tab[k])) continue;
        if (cnt == t->BufSiz[i]) grow_buffer(t, i);
        t->buf[i][cnt] = tpl->tab[k];
        if (last && TypTab != nullptr) t->typ[cnt] = tpl->typ;
        ++cnt;
      }
    }
    prev = cnt;
  }
  *EleTab = t->buf[NmbVer - 1];
  if (TypTab != nullptr) *TypTab = t->typ;
  return prev;
}

int64_t hshnewtable_(void) { return hsh_NewTable(); }
int64_t hshfreetable_(int64_t* HshIdx) { return hsh_FreeTable(*HshIdx); }
int hshadditem_(int64_t* HshIdx, int* typ, int* VerIdx, int* EleIdx, int* ChkFlg) {
  return hsh_AddItem(*HshIdx, *typ, *VerIdx, *EleIdx, *ChkFlg);
}
int hshdeleteitem_(int64_t* HshIdx, int* typ, int* VerIdx, int* EleIdx) {
  return hsh_DeleteItem(*HshIdx, *typ, *VerIdx, *EleIdx);
}

int hshgetitem_(int64_t* HshIdx, int* typ, int* NmbVer, int* VerTab, int* TabSiz, int* EleTab,
                int* TypTab) {
  int* ele = nullptr;
  char* typs = nullptr;
  const int nbr = hsh_GetItem(*HshIdx, *typ, *NmbVer, VerTab, &ele, &typs);
  const int n = nbr < *TabSiz ? nbr : *TabSiz;
  for (int k = 0; k < n; ++k) {
    EleTab[k] = ele[k];
    TypTab[k] = typs[k];
  }
  return n;
}

}  // extern "C"
