// Octree of a caller's vertices, edges and triangles: creation, box and nearest-item queries,
// projection onto one item, release.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "ocrel/internal.h"

namespace dravik::detail {

long &ocrel_allocations_left() {
  static thread_local long left = -1;
  return left;
}

namespace {

constexpr int kBlkSiz = 100000;  // links per link block, octant groups per octant block
constexpr int kMaxLvl = 10;      // leaves at this level never split
constexpr double kEpsRel = 1.1920928955078125e-07;  // 2^-23

bool allocation_allowed() {
  long &left = ocrel_allocations_left();
  if (left == 0) return false;
  if (left > 0) --left;
  return true;
}

void *new_mem(OctMshSct &o, std::size_t siz, bool tmp = false) {
  if (!allocation_allowed()) return nullptr;
  auto *m = static_cast<MemSct *>(std::malloc(sizeof(MemSct) + siz));
  if (m == nullptr) return nullptr;
  m->siz = siz;
  m->adr = m + 1;
  m->tmp = tmp;
  m->nex = o.NexMem;
  o.NexMem = m;
  o.MemUse += static_cast<std::int64_t>(siz);
  return m->adr;
}

void free_mem(OctMshSct &o) {
  while (o.NexMem != nullptr) {
    MemSct *m = o.NexMem;
    o.NexMem = m->nex;
    o.MemUse -= static_cast<std::int64_t>(m->siz);
    std::free(m);
  }
}

LnkSct *new_lnk(OctMshSct &o) {
  if (o.NexFreLnk == nullptr) {
    auto *blk = static_cast<LnkSct *>(new_mem(o, kBlkSiz * sizeof(LnkSct), true));
    if (blk == nullptr) return nullptr;
    for (int i = 0; i < kBlkSiz - 1; i++) blk[i].nex = &blk[i + 1];
    blk[kBlkSiz - 1].nex = nullptr;
    o.NexFreLnk = blk;
  }
  LnkSct *l = o.NexFreLnk;
  o.NexFreLnk = l->nex;
  return l;
}

OctSct *new_oct_grp(OctMshSct &o) {
  if (o.NmbFreOct == 0) {
    o.CurOctBlk =
        static_cast<OctSct *>(new_mem(o, std::size_t{kBlkSiz} * 8 * sizeof(OctSct), true));
    if (o.CurOctBlk == nullptr) return nullptr;
    o.NmbFreOct = kBlkSiz;
  }
  OctSct *g = o.CurOctBlk + 8 * (kBlkSiz - o.NmbFreOct);
  o.NmbFreOct--;
  return g;
}

// Reads of the caller's arrays, whatever the alignment its stride gives.
void load_crd(const MshSct &m, int v, double *c) {
  std::memcpy(c, m.VerCrd + (v - 1) * m.VerSiz, 3 * sizeof(double));
}

void set_ver(const MshSct &m, int v, VerSct &ver) {
  ver.idx = v;
  load_crd(m, v, ver.crd);
}

void set_edg(const MshSct &m, int e, VerSct *ver, EdgSct &edg) {
  int ev[2];
  std::memcpy(ev, m.EdgIdx + (e - 1) * m.EdgSiz, sizeof ev);
  for (int i = 0; i < 2; i++) {
    set_ver(m, ev[i], ver[i]);
    edg.ver[i] = &ver[i];
  }
  SetEdgTng(&edg);
  edg.idx = e;
}

void set_tri(const MshSct &m, int t, VerSct *ver, TriSct &tri) {
  int tv[3];
  std::memcpy(tv, m.TriIdx + (t - 1) * m.TriSiz, sizeof tv);
  for (int i = 0; i < 3; i++) {
    set_ver(m, tv[i], ver[i]);
    tri.ver[i] = &ver[i];
  }
  double lng = 0;
  for (int i = 0; i < 3; i++) {
    EdgSct &e = tri.edg[i];
    e.ver[0] = &ver[(i + 1) % 3];
    e.ver[1] = &ver[(i + 2) % 3];
    SetEdgTng(&e);
    e.idx = i;
    if (e.siz > lng) lng = e.siz;
  }
  SetTriNrm(&tri);
  tri.idx = t;
  tri.ntes = 0;
  // Aspect value sqrt(L^2 / A), saturated: beyond a byte it no longer changes a leaf's capacity.
  const double srf = GetTriSrf(&tri);
  const double asp = srf > 0 ? std::sqrt(lng * lng / srf) : HUGE_VAL;
  tri.ani = asp < 255 ? static_cast<unsigned char>(asp) : 255;
}

// The item on its way into the tree.
struct Item {
  int typ, idx, asp;
  const double *crd;
  const EdgSct *edg;
  const TriSct *tri;
};

inline double mid_of(double a, double b) { return 0.5 * a + 0.5 * b; }

void son_box(const double *mn, const double *mx, int c, double *cmn, double *cmx) {
  for (int a = 0; a < 3; a++) {
    const double m = mid_of(mn[a], mx[a]);
    if ((c >> a) & 1) {
      cmn[a] = m;
      cmx[a] = mx[a];
    } else {
      cmn[a] = mn[a];
      cmx[a] = m;
    }
  }
}

// A box whose centre does not fall strictly inside it on every axis would give children equal
// to itself: every item in it would be linked in all eight, level after level.
bool splittable(const double *mn, const double *mx) {
  for (int a = 0; a < 3; a++) {
    const double m = mid_of(mn[a], mx[a]);
    if (!(mn[a] < m && m < mx[a])) return false;
  }
  return true;
}

bool meets(OctMshSct &o, const Item &it, const double *mn, const double *mx, RejCounts &cnt) {
  if (it.typ == 0) return ver_ins_box(it.crd, mn, mx);
  set_hex_box(o.ver, mn, mx);
  if (it.typ == 1) return edg_int_hex(*it.edg, o.hex, o.eps, cnt);
  return tri_int_hex(*it.tri, o.hex, o.eps, cnt);
}

bool lnk_itm(OctMshSct &o, OctSct &oct, int typ, int idx, int asp) {
  LnkSct *l = new_lnk(o);
  if (l == nullptr) return false;
  l->typ = typ;
  l->idx = idx;
  l->nex = oct.lnk;
  oct.lnk = l;
  if (typ == 0) {
    oct.NmbVer++;
  } else if (typ == 1) {
    oct.NmbEdg++;
  } else {
    oct.ani = static_cast<std::uint8_t>((oct.ani * oct.NmbFac + asp) / (oct.NmbFac + 1));
    oct.NmbFac++;
    oct.MaxItm = static_cast<std::uint8_t>(20 * asp < 255 ? 20 * asp : 255);
  }
  return true;
}

// Loads the item of a link into the scratch records kept for moves.
Item moved_item(MshSct &m, const LnkSct &l, int asp, double *crd) {
  Item it{l.typ, l.idx, asp, crd, &m.MovEdg, &m.MovTri};
  if (l.typ == 0)
    load_crd(m, l.idx, crd);
  else if (l.typ == 1)
    set_edg(m, l.idx, m.MovVer, m.MovEdg);
  else
    set_tri(m, l.idx, m.MovVer, m.MovTri);
  return it;
}

bool sub_oct(OctMshSct &o, OctSct &oct, const double *mn, const double *mx, RejCounts &cnt) {
  OctSct *son = new_oct_grp(o);
  if (son == nullptr) return false;
  LnkSct *lst = oct.lnk;
  for (int c = 0; c < 8; c++) {
    OctSct &s = son[c];
    s.lnk = nullptr;
    s.NmbVer = s.NmbEdg = s.NmbFac = s.NmbVol = 0;
    s.lvl = static_cast<std::uint8_t>(oct.lvl + 1);
    s.sub = 0;
    s.ani = 1;
    s.MaxItm = 20;
  }
  oct.son = son;
  oct.sub = 1;
  const double half = (mx[0] - mn[0]) / 2;
  if (half < o.MinSiz) o.MinSiz = half;
  if (oct.lvl + 1 > o.MaxLvl) o.MaxLvl = oct.lvl + 1;
  o.NmbOct += 8;
  double cmn[8][3], cmx[8][3];
  for (int c = 0; c < 8; c++) son_box(mn, mx, c, cmn[c], cmx[c]);
  while (lst != nullptr) {
    double crd[3];
    const Item it = moved_item(*o.msh, *lst, oct.ani, crd);
    for (int c = 0; c < 8; c++)
      if (meets(o, it, cmn[c], cmx[c], cnt) && !lnk_itm(o, son[c], it.typ, it.idx, it.asp))
        return false;
    LnkSct *nex = lst->nex;
    lst->nex = o.NexFreLnk;
    o.NexFreLnk = lst;
    lst = nex;
  }
  return true;
}

bool add_itm(OctMshSct &o, OctSct &oct, const double *mn, const double *mx, const Item &it,
             RejCounts &cnt) {
  if (oct.sub) {
    for (int c = 0; c < 8; c++) {
      double cmn[3], cmx[3];
      son_box(mn, mx, c, cmn, cmx);
      if (meets(o, it, cmn, cmx, cnt) && !add_itm(o, oct.son[c], cmn, cmx, it, cnt)) return false;
    }
    return true;
  }
  if (!lnk_itm(o, oct, it.typ, it.idx, it.asp)) return false;
  const int n = it.typ == 0 ? oct.NmbVer : (it.typ == 1 ? oct.NmbEdg : oct.NmbFac);
  if ((oct.lvl < o.GrdLvl || (n >= oct.MaxItm && oct.lvl < kMaxLvl)) && splittable(mn, mx))
    return sub_oct(o, oct, mn, mx, cnt);
  return true;
}

std::size_t count_links(const OctSct &oct) {
  if (oct.sub) {
    std::size_t n = 0;
    for (int c = 0; c < 8; c++) n += count_links(oct.son[c]);
    return n;
  }
  std::size_t n = 0;
  for (const LnkSct *l = oct.lnk; l != nullptr; l = l->nex) n++;
  return n;
}

// Copies the subtree below oct into grp (the eight children of an octant side by side, ahead
// of their own children) and its lists into o.LnkTab, leaf after leaf.
void lay_out(OctMshSct &o, OctSct &oct, OctSct *grp, std::size_t &ng, std::size_t &nl) {
  if (oct.sub) {
    OctSct *son = grp + 8 * ng++;
    std::memcpy(static_cast<void *>(son), oct.son, 8 * sizeof(OctSct));
    oct.son = son;
    for (int c = 0; c < 8; c++) lay_out(o, son[c], grp, ng, nl);
    return;
  }
  LnkSct *prv = nullptr;
  for (const LnkSct *l = oct.lnk; l != nullptr; l = l->nex, nl++) {
    LnkVer &n = o.LnkTab[nl];
    n.lnk.typ = l->typ;
    n.lnk.idx = l->idx;
    n.lnk.nex = nullptr;
    if (l->typ == 0) load_crd(*o.msh, l->idx, n.crd);
    if (prv != nullptr)
      prv->nex = &n.lnk;
    else
      oct.lnk = &n.lnk;
    prv = &n.lnk;
  }
}

// Lays the built tree out again in the order its walks take, and gives back the blocks the
// build worked in.
bool compact(OctMshSct &o) {
  const std::size_t nl = count_links(o.oct), ng = static_cast<std::size_t>(o.NmbOct) / 8;
  o.LnkTab = static_cast<LnkVer *>(new_mem(o, (nl > 0 ? nl : 1) * sizeof(LnkVer)));
  auto *grp = static_cast<OctSct *>(new_mem(o, (ng > 0 ? ng : 1) * 8 * sizeof(OctSct)));
  if (o.LnkTab == nullptr || grp == nullptr) return false;
  std::size_t kg = 0, kl = 0;
  lay_out(o, o.oct, grp, kg, kl);
  o.NexFreLnk = nullptr;
  o.CurOctBlk = nullptr;
  o.NmbFreOct = 0;
  for (MemSct **m = &o.NexMem; *m != nullptr;) {
    if ((*m)->tmp) {
      MemSct *dead = *m;
      *m = dead->nex;
      o.MemUse -= static_cast<std::int64_t>(dead->siz);
      std::free(dead);
    } else {
      m = &(*m)->nex;
    }
  }
  return true;
}

// What QtlNewOctree is given, once checked.
struct Input {
  int NmbVer, NmbEdg, NmbTri;
  const char *VerCrd, *EdgIdx, *TriIdx;
  std::ptrdiff_t VerSiz, EdgSiz, TriSiz;
  double MinCrd[3], MaxCrd[3];
};

std::ptrdiff_t stride(int n, const void *p1, const void *p2) {
  if (n < 2) return 0;
  return static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(p2) -
                                     reinterpret_cast<std::uintptr_t>(p1));
}

bool check_input(Input &in, const double *PtrCrd1, const double *PtrCrd2, const int *PtrEdg1,
                 const int *PtrEdg2, const int *PtrTri1, const int *PtrTri2) {
  if (in.NmbVer < 1 || in.NmbEdg < 0 || in.NmbTri < 0) return false;
  if (PtrCrd1 == nullptr || (in.NmbVer > 1 && PtrCrd2 == nullptr)) return false;
  if (in.NmbEdg > 0 && (PtrEdg1 == nullptr || (in.NmbEdg > 1 && PtrEdg2 == nullptr))) return false;
  if (in.NmbTri > 0 && (PtrTri1 == nullptr || (in.NmbTri > 1 && PtrTri2 == nullptr))) return false;
  in.VerCrd = reinterpret_cast<const char *>(PtrCrd1);
  in.EdgIdx = reinterpret_cast<const char *>(PtrEdg1);
  in.TriIdx = reinterpret_cast<const char *>(PtrTri1);
  in.VerSiz = stride(in.NmbVer, PtrCrd1, PtrCrd2);
  in.EdgSiz = stride(in.NmbEdg, PtrEdg1, PtrEdg2);
  in.TriSiz = stride(in.NmbTri, PtrTri1, PtrTri2);
  for (int a = 0; a < 3; a++) {
    in.MinCrd[a] = HUGE_VAL;
    in.MaxCrd[a] = -HUGE_VAL;
  }
  for (int v = 0; v < in.NmbVer; v++) {
    double c[3];
    std::memcpy(c, in.VerCrd + v * in.VerSiz, sizeof c);
    for (int a = 0; a < 3; a++) {
      if (!std::isfinite(c[a])) return false;
      if (c[a] < in.MinCrd[a]) in.MinCrd[a] = c[a];
      if (c[a] > in.MaxCrd[a]) in.MaxCrd[a] = c[a];
    }
  }
  const auto numbers_ok = [&](const char *base, std::ptrdiff_t siz, int n, int k) {
    for (int i = 0; i < n; i++) {
      int v[3];
      std::memcpy(v, base + i * siz, k * sizeof(int));
      for (int j = 0; j < k; j++)
        if (v[j] < 1 || v[j] > in.NmbVer) return false;
    }
    return true;
  };
  return numbers_ok(in.EdgIdx, in.EdgSiz, in.NmbEdg, 2) &&
         numbers_ok(in.TriIdx, in.TriSiz, in.NmbTri, 3);
}

// Root cube 1.02 times the largest extent; false when it is not finite.
bool set_msh_box(OctMshSct &o, const Input &in) {
  double siz = 0;
  for (int a = 0; a < 3; a++) siz = std::fmax(siz, in.MaxCrd[a] - in.MinCrd[a]);
  o.MaxSiz = o.MinSiz = siz;
  o.eps = siz * kEpsRel;
  for (int a = 0; a < 3; a++) {
    const double ctr = mid_of(in.MinCrd[a], in.MaxCrd[a]) + o.eps;
    o.bnd[0][a] = ctr - 0.51 * siz;
    o.bnd[1][a] = ctr + 0.51 * siz;
    if (!std::isfinite(o.bnd[0][a]) || !std::isfinite(o.bnd[1][a])) return false;
  }
  return std::isfinite(siz);
}

// The integer part of log8(items / 100), at least 3 and at most the grid's limit.
int grid_level(const Input &in) {
  const std::int64_t q =
      (std::int64_t{in.NmbVer} + std::int64_t{in.NmbEdg} + std::int64_t{in.NmbTri}) / 100;
  int lvl = 0;
  for (std::int64_t p = 8; p <= q; p *= 8) lvl++;
  return lvl < 3 ? 3 : (lvl > kMaxGrdLvl ? kMaxGrdLvl : lvl);
}

bool build(OctMshSct &o, const Input &in, RejCounts &cnt) {
  auto *m = static_cast<MshSct *>(new_mem(o, sizeof(MshSct)));
  if (m == nullptr) return false;
  std::memset(static_cast<void *>(m), 0, sizeof(MshSct));
  o.msh = m;
  m->NmbVer = in.NmbVer;
  m->NmbEdg = in.NmbEdg;
  m->NmbTri = in.NmbTri;
  m->NmbItm = std::max(in.NmbVer, std::max(in.NmbEdg, in.NmbTri));
  m->VerCrd = in.VerCrd;
  m->EdgIdx = in.EdgIdx;
  m->TriIdx = in.TriIdx;
  m->VerSiz = in.VerSiz;
  m->EdgSiz = in.EdgSiz;
  m->TriSiz = in.TriSiz;
  const std::size_t nflg = static_cast<std::size_t>(m->NmbItm) + 1;
  m->FlgTab = static_cast<unsigned char *>(new_mem(o, nflg));
  if (m->FlgTab == nullptr) return false;
  std::memset(m->FlgTab, 0, nflg);

  o.GrdLvl = grid_level(in);
  o.NmbBuc = 1 << o.GrdLvl;
  const std::size_t nbuc = std::size_t{1} << (3 * o.GrdLvl);
  o.grd = static_cast<BucSct *>(new_mem(o, nbuc * sizeof(BucSct)));
  o.stk = static_cast<BucSct **>(new_mem(o, nbuc * sizeof(BucSct *)));
  if (o.grd == nullptr || o.stk == nullptr) return false;
  wire_hex(o.hex, o.ver);

  for (int v = 1; v <= in.NmbVer; v++) {
    double crd[3];
    load_crd(*m, v, crd);
    const Item it{0, v, 0, crd, nullptr, nullptr};
    if (!add_itm(o, o.oct, o.bnd[0], o.bnd[1], it, cnt)) return false;
  }
  for (int e = 1; e <= in.NmbEdg; e++) {
    set_edg(*m, e, m->ver, m->edg);
    const Item it{1, e, 0, nullptr, &m->edg, nullptr};
    if (!add_itm(o, o.oct, o.bnd[0], o.bnd[1], it, cnt)) return false;
  }
  for (int t = 1; t <= in.NmbTri; t++) {
    set_tri(*m, t, m->ver, m->tri);
    const Item it{2, t, m->tri.ani, nullptr, nullptr, &m->tri};
    if (!add_itm(o, o.oct, o.bnd[0], o.bnd[1], it, cnt)) return false;
  }

  if (!compact(o)) return false;

  const int n = o.NmbBuc;
  o.BucSiz = (o.bnd[1][0] - o.bnd[0][0]) / n;
  for (int a = 0; a < 3; a++) {
    double *g = o.GrdCrd[a];
    g[0] = o.bnd[0][a];
    g[n] = o.bnd[1][a];
    for (int step = n; step > 1; step /= 2)
      for (int i = 0; i < n; i += step) g[i + step / 2] = mid_of(g[i], g[i + step]);
  }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int k = 0; k < n; k++) {
        BucSct &b = o.grd[(i * n + j) * n + k];
        OctSct *oct = &o.oct;
        for (int l = 0; l < o.GrdLvl && oct->sub; l++) {
          const int sh = o.GrdLvl - 1 - l;
          oct = oct->son + (((i >> sh) & 1) | ((j >> sh) & 1) << 1 | ((k >> sh) & 1) << 2);
        }
        b.oct = oct;
        b.tag = 0;
        b.pos[0] = static_cast<std::int8_t>(i);
        b.pos[1] = static_cast<std::int8_t>(j);
        b.pos[2] = static_cast<std::int8_t>(k);
      }
  return true;
}

[[noreturn]] void out_of_memory(OctMshSct *o, RejCounts &cnt) {
  cnt.flush();
  if (o != nullptr) {
    free_mem(*o);
    std::free(o);
  }
  work_storage_memory("octree");
}

void buc_box(const OctMshSct &o, const BucSct &b, double *mn, double *mx) {
  for (int a = 0; a < 3; a++) {
    mn[a] = o.GrdCrd[a][b.pos[a]];
    mx[a] = o.GrdCrd[a][b.pos[a] + 1];
  }
}

// One nearest query: the point, the kind, the best squared distance and item so far.
//
// The answer is the item the walk of the buckets (breadth first from the start bucket) and of
// their octants (children 0..7, lists from their heads) meets first among those of least
// distance. Walked in that order from an unbounded distance, a bucket's octants are searched
// far and wide before a near item bounds the search; so a first pass finds the least distance
// searching nearer children first, and a second walks in order within that distance and stops
// at the first item there.
struct Nearest {
  OctMshSct &o;
  int typ;
  double p[3];
  double d;
  int best;
  bool first;  // second pass: stop at the first item within d
};

double measure(Nearest &s, const LnkSct *l) {
  MshSct &m = *s.o.msh;
  const int idx = l->idx;
  if (s.typ == 0) return dist2(s.p, reinterpret_cast<const LnkVer *>(l)->crd);
  if (s.typ == 1) {
    set_edg(m, idx, m.ver, m.edg);
    return DisVerEdg(s.p, &m.edg);
  }
  return DisVerTri(&m, s.p, idx);
}

// True once the second pass has its item.
bool scan_leaf(Nearest &s, const LnkSct *l) {
  for (; l != nullptr; l = l->nex) {
    if (l->typ != s.typ) continue;
    const double d = measure(s, l);
    if (s.first) {
      if (d <= s.d) {
        s.best = l->idx;
        return true;
      }
    } else if (d < s.d) {
      s.d = d;
      s.best = l->idx;
    }
  }
  return false;
}

bool get_oct_lnk(Nearest &s, const OctSct &oct, const double *mn, const double *mx) {
  if (!oct.sub) return scan_leaf(s, oct.lnk);
  double cmn[8][3], cmx[8][3], dis[8];
  int order[8];
  for (int c = 0; c < 8; c++) {
    son_box(mn, mx, c, cmn[c], cmx[c]);
    dis[c] = dis_ver_box(s.p, cmn[c], cmx[c]);
    order[c] = c;
  }
  if (!s.first)
    for (int i = 1; i < 8; i++)
      for (int j = i; j > 0 && dis[order[j]] < dis[order[j - 1]]; j--)
        std::swap(order[j], order[j - 1]);
  for (int i = 0; i < 8; i++) {
    const int c = order[i];
    if (dis[c] <= s.d && get_oct_lnk(s, oct.son[c], cmn[c], cmx[c])) return true;
  }
  return false;
}

// A fresh stamp for one walk of the buckets; one that came round again would pass for the
// walk's own, so the stamps restart from zero.
std::uint32_t next_tag(OctMshSct &o) {
  if (++o.tag == 0) {
    const int n = o.NmbBuc;
    for (int i = 0; i < n * n * n; i++) o.grd[i].tag = 0;
    o.tag = 1;
  }
  return o.tag;
}

// The start bucket on one axis: the integer part of (p - min) / BucSiz, clamped.
int start_pos(const OctMshSct &o, int a, double p) {
  const double t = (p - o.bnd[0][a]) / o.BucSiz;
  if (!(t >= 0)) return 0;
  if (t >= o.NmbBuc - 1) return o.NmbBuc - 1;
  return static_cast<int>(t);
}

// Breadth-first walk of the buckets from the one at pos, into every face neighbour nearer than
// the best distance so far.
void walk_buckets(Nearest &s, const int *pos) {
  OctMshSct &o = s.o;
  const int n = o.NmbBuc;
  const std::uint32_t tag = next_tag(o);
  BucSct **stk = o.stk;
  int head = 0, tail = 0;
  BucSct *b = &o.grd[(pos[0] * n + pos[1]) * n + pos[2]];
  b->tag = tag;
  stk[tail++] = b;
  while (head < tail) {
    b = stk[head++];
    double mn[3], mx[3];
    buc_box(o, *b, mn, mx);
    if (get_oct_lnk(s, *b->oct, mn, mx)) return;
    for (int d = 0; d < 6; d++) {
      const int a = d / 2;
      int np[3] = {b->pos[0], b->pos[1], b->pos[2]};
      np[a] += (d & 1) ? 1 : -1;
      if (np[a] < 0 || np[a] >= n) continue;
      BucSct *nb = &o.grd[(np[0] * n + np[1]) * n + np[2]];
      if (nb->tag == tag) continue;
      buc_box(o, *nb, mn, mx);
      if (dis_ver_box(s.p, mn, mx) < s.d) {
        nb->tag = tag;
        stk[tail++] = nb;
      }
    }
  }
}

// Box query: the items of one kind in the leaves that meet a box, each once.
struct BoxQuery {
  const OctMshSct &o;
  int typ, MaxItm, n;
  int *ItmTab;
  const double *MinCrd, *MaxCrd;
};

bool full(const BoxQuery &q) { return q.n >= q.MaxItm; }

void box_leaf(BoxQuery &q, const LnkSct *l) {
  unsigned char *flg = q.o.msh->FlgTab;
  for (; l != nullptr && !full(q); l = l->nex)
    if (l->typ == q.typ && !flg[l->idx]) {
      flg[l->idx] = 1;
      q.ItmTab[q.n++] = l->idx;
    }
}

void get_box(BoxQuery &q, const OctSct &oct, const double *mn, const double *mx) {
  if (!oct.sub) {
    box_leaf(q, oct.lnk);
    return;
  }
  for (int c = 0; c < 8 && !full(q); c++) {
    double cmn[3], cmx[3];
    son_box(mn, mx, c, cmn, cmx);
    if (BoxIntBox(q.MinCrd, q.MaxCrd, cmn, cmx, q.o.eps)) get_box(q, oct.son[c], cmn, cmx);
  }
}

OctMshSct *octree_of(std::int64_t OctIdx) { return reinterpret_cast<OctMshSct *>(OctIdx); }

}  // namespace
}  // namespace dravik::detail

using namespace dravik::detail;

extern "C" {

int64_t QtlNewOctree(int NmbVer, const double *PtrCrd1, const double *PtrCrd2, int NmbEdg,
                     const int *PtrEdg1, const int *PtrEdg2, int NmbTri, const int *PtrTri1,
                     const int *PtrTri2, int, const int *, const int *, int, const int *,
                     const int *, int, const int *, const int *, int, const int *, const int *, int,
                     const int *, const int *) {
  Input in{};
  in.NmbVer = NmbVer;
  in.NmbEdg = NmbEdg;
  in.NmbTri = NmbTri;
  if (!check_input(in, PtrCrd1, PtrCrd2, PtrEdg1, PtrEdg2, PtrTri1, PtrTri2)) return 0;
  RejCounts cnt;
  OctMshSct *o = nullptr;
  if (allocation_allowed()) o = static_cast<OctMshSct *>(std::calloc(1, sizeof(OctMshSct)));
  if (o == nullptr) out_of_memory(nullptr, cnt);
  if (!set_msh_box(*o, in)) {
    std::free(o);
    return 0;
  }
  if (!build(*o, in, cnt)) out_of_memory(o, cnt);
  cnt.flush();
  return reinterpret_cast<std::int64_t>(o);
}

int QtlGetBoundingBox(int64_t OctIdx, int typ, int MaxItm, int *ItmTab, const double MinCrd[3],
                      const double MaxCrd[3]) {
  OctMshSct *o = octree_of(OctIdx);
  if (o == nullptr || ItmTab == nullptr || MinCrd == nullptr || MaxCrd == nullptr || MaxItm < 1)
    return 0;
  BoxQuery q{*o, typ, MaxItm, 0, ItmTab, MinCrd, MaxCrd};
  if (!o->oct.sub) {
    box_leaf(q, o->oct.lnk);
  } else {
    for (int c = 0; c < 8 && !full(q); c++) {
      double cmn[3], cmx[3];
      son_box(o->bnd[0], o->bnd[1], c, cmn, cmx);
      if (BoxIntBox(MinCrd, MaxCrd, cmn, cmx, o->eps)) get_box(q, o->oct.son[c], cmn, cmx);
    }
  }
  for (int i = 0; i < q.n; i++) o->msh->FlgTab[ItmTab[i]] = 0;
  return q.n;
}

int QtlGetNearest(int64_t OctIdx, int typ, const double VerCrd[3], double *MinDis, double MaxDis) {
  OctMshSct *o = octree_of(OctIdx);
  if (o == nullptr || VerCrd == nullptr) {
    if (MinDis != nullptr) *MinDis = MaxDis > 0 ? MaxDis : std::sqrt(DBL_MAX);
    return 0;
  }
  Nearest s{*o, typ,  {VerCrd[0], VerCrd[1], VerCrd[2]}, MaxDis > 0 ? MaxDis * MaxDis : DBL_MAX,
            0,  false};
  int pos[3];
  for (int a = 0; a < 3; a++) pos[a] = start_pos(*o, a, s.p[a]);
  walk_buckets(s, pos);
  if (s.best != 0) {
    // The least distance is known: the first item at it in the walk's own order is the answer.
    const int found = s.best;
    s.best = 0;
    s.first = true;
    walk_buckets(s, pos);
    if (s.best == 0) s.best = found;
  }
  if (MinDis != nullptr) *MinDis = (s.best == 0 && MaxDis > 0) ? MaxDis : std::sqrt(s.d);
  return s.best;
}

int QtlProjectVertex(int64_t OctIdx, const double VerCrd[3], int typ, int MinItm,
                     double MinCrd[3]) {
  OctMshSct *o = octree_of(OctIdx);
  if (o == nullptr || VerCrd == nullptr || MinCrd == nullptr) return 0;
  MshSct &m = *o->msh;
  const double p[3] = {VerCrd[0], VerCrd[1], VerCrd[2]};
  VerSct img{};
  if (typ == 0) {
    if (MinItm < 1 || MinItm > m.NmbVer) return 0;
    load_crd(m, MinItm, MinCrd);
    return 1;
  }
  if (typ == 1) {
    if (MinItm < 1 || MinItm > m.NmbEdg) return 0;
    set_edg(m, MinItm, m.ver, m.edg);
    PrjVerLin(p, m.ver[0].crd, m.edg.tng, img.crd);
    if (!VerInsEdg(&m.edg, &img, o->eps)) {
      const int end = dist2(p, m.ver[0].crd) < dist2(p, m.ver[1].crd) ? 0 : 1;
      std::memcpy(MinCrd, m.ver[end].crd, sizeof img.crd);
      return 1;
    }
    std::memcpy(MinCrd, img.crd, sizeof img.crd);
    return 2;
  }
  if (typ != 2 || MinItm < 1 || MinItm > m.NmbTri) return 0;
  set_tri(m, MinItm, m.ver, m.tri);
  PrjVerPla(p, m.ver[0].crd, m.tri.nrm, img.crd);
  if (VerInsTri(&m.tri, &img, o->eps)) {
    std::memcpy(MinCrd, img.crd, sizeof img.crd);
    return 3;
  }
  // A side's image can lie on that side and still be farther than a vertex whose own sides'
  // images fall beyond it: sides and vertices compete together.
  int near = 0;
  for (int i = 1; i < 3; i++)
    if (dist2(p, m.ver[i].crd) < dist2(p, m.ver[near].crd)) near = i;
  double best = dist2(p, m.ver[near].crd);
  std::memcpy(MinCrd, m.ver[near].crd, sizeof img.crd);
  int ret = 1;
  for (int e = 0; e < 3; e++) {
    VerSct on{};
    PrjVerLin(p, m.tri.edg[e].ver[0]->crd, m.tri.edg[e].tng, on.crd);
    if (!VerInsEdg(&m.tri.edg[e], &on, o->eps)) continue;
    const double d = dist2(p, on.crd);
    if (d <= best && (ret == 1 || d < best)) {
      best = d;
      std::memcpy(MinCrd, on.crd, sizeof on.crd);
      ret = 2;
    }
  }
  return ret;
}

int QtlFreeOctree(int64_t OctIdx) {
  OctMshSct *o = octree_of(OctIdx);
  if (o == nullptr) return 0;
  const std::int64_t used = o->MemUse;
  free_mem(*o);
  std::free(o);
  return used > INT_MAX ? INT_MAX : static_cast<int>(used);
}

int64_t qtlnewoctreef77(const int *NmbVer, const double *PtrCrd1, const double *PtrCrd2,
                        const int *NmbEdg, const int *PtrEdg1, const int *PtrEdg2,
                        const int *NmbTri, const int *PtrTri1, const int *PtrTri2,
                        const int *NmbQad, const int *PtrQad1, const int *PtrQad2,
                        const int *NmbTet, const int *PtrTet1, const int *PtrTet2,
                        const int *NmbPyr, const int *PtrPyr1, const int *PtrPyr2,
                        const int *NmbPri, const int *PtrPri1, const int *PtrPri2,
                        const int *NmbHex, const int *PtrHex1, const int *PtrHex2) {
  const auto val = [](const int *n) { return n != nullptr ? *n : 0; };
  return QtlNewOctree(val(NmbVer), PtrCrd1, PtrCrd2, val(NmbEdg), PtrEdg1, PtrEdg2, val(NmbTri),
                      PtrTri1, PtrTri2, val(NmbQad), PtrQad1, PtrQad2, val(NmbTet), PtrTet1,
                      PtrTet2, val(NmbPyr), PtrPyr1, PtrPyr2, val(NmbPri), PtrPri1, PtrPri2,
                      val(NmbHex), PtrHex1, PtrHex2);
}

int qtlfreeoctreef77(const int64_t *OctIdx) {
  return OctIdx != nullptr ? QtlFreeOctree(*OctIdx) : 0;
}

int qtlgetboundingboxf77(const int64_t *OctIdx, const int *typ, const int *MaxItm, int *ItmTab,
                         const double *MinCrd, const double *MaxCrd) {
  if (OctIdx == nullptr || typ == nullptr || MaxItm == nullptr) return 0;
  return QtlGetBoundingBox(*OctIdx, *typ, *MaxItm, ItmTab, MinCrd, MaxCrd);
}

int qtlgetnearestf77(const int64_t *OctIdx, const int *typ, const double *VerCrd, double *MinDis,
                     const double *MaxDis) {
  if (OctIdx == nullptr || typ == nullptr) return 0;
  return QtlGetNearest(*OctIdx, *typ, VerCrd, MinDis, MaxDis != nullptr ? *MaxDis : 0);
}

}  // extern "C"
