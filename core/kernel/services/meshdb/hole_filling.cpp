#include "core/kernel/services/meshdb/hole_filling.h"

#include <algorithm>
#include <cstddef>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/compaction_engine.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/work_space.h"

namespace {

using dravik::detail::in_range;
using dravik::detail::move_entity;
using dravik::detail::say;

constexpr char kLiveSlot[] = "  *** internal error replacing an existing tet ";
constexpr char kBadVolume[] = "  **** internal error : invalid data base volume ";
constexpr char kBadSurface[] = "  **** internal error : invalid data base surface ";
constexpr char kBadVolumeSurface[] = "  **** internal error : invalid data base volume/surf ";

struct FreeTets : dravik::WorkUse<int> {
  static constexpr char name[] = "FREE TETS";
};
struct FreeFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "FREE FACES";
};

// The slot of column `col` of t holding `from` set to `to`; false when there is none.
bool rename_in(const dravik::DynTable<int>& t, int rows, int col, int from, int to) {
  for (int j = 1; j <= rows; ++j)
    if (t(j, col) == from) {
      t(j, col) = to;
      return true;
    }
  return false;
}

// The free slot to fill next, taken from the end of the list: slots at or beyond the last live
// element m have nothing to receive, and a live one is reported and skipped. 0 when the list is
// exhausted.
int next_free_slot(const dravik::DynTable<int>& el, int m, int* lfree, int& o, bool& live_seen) {
  for (; o >= 1; --o) {
    const int b = lfree[o - 1];
    if (b < 1 || b >= m) continue;
    if (el(1, b) < 1) return b;
    (say(kLiveSlot) << b).write();
    live_seen = true;
  }
  return 0;
}

int last_live(const dravik::DynTable<int>& el, int m) {
  while (m >= 1 && el(1, m) <= 0) --m;
  return m;
}

// Entries of a list that name a moved element follow the forwarding markers to its slot.
void forward_list(const dravik::DynTable<int>& el, int* n, int* list) {
  int k = 0;
  for (int i = 0; i < *n; ++i) {
    int e = list[i];
    if (e <= 0) continue;
    while (el(1, e) < 0) e = -el(1, e);
    list[k++] = e;
  }
  *n = k;
}

// Tetrahedron m moved to slot b: its neighbours and faces name b instead. False when one of
// them does not name m back. A zero neighbour names nothing and is passed over.
bool move_tet(const dravik::DynTable<int>& im, const dravik::DynTable<int>& ev,
              const dravik::DynTable<int>& bf, const dravik::DynTable<int>& fs, int nelem,
              int nface, int m, int b) {
  bool ok = true;
  for (int i = 1; i <= 4; ++i) {
    const int h = ev(i, m);
    if (h > 0) {
      if (in_range(h, nelem) && rename_in(ev, 4, h, m, b)) continue;
      say(kBadVolume).write();
      ok = false;
    } else if (h < 0) {
      const int f = -h;
      if (in_range(f, nface)) {
        if (bf(4, f) == m) {
          bf(4, f) = b;
          continue;
        }
        if (fs(4, f) == m) {
          fs(4, f) = b;
          continue;
        }
      }
      say(kBadSurface).write();
      ok = false;
    }
  }
  move_entity(im.p, static_cast<int>(im.ld), m, b);
  move_entity(ev.p, static_cast<int>(ev.ld), m, b);
  im(1, m) = -b;
  return ok;
}

// Face m moved to slot b: its edge neighbours and its tetrahedra name b instead. False when
// one of them does not name m back.
bool move_face(const dravik::DynTable<int>& bf, const dravik::DynTable<int>& fs,
               const dravik::DynTable<int>& ev, int nelem, int nface, int m, int b) {
  bool ok = true;
  for (int i = 1; i <= 3; ++i) {
    const int g = fs(i, m);
    if (g <= 0) continue;
    if (in_range(g, nface) && rename_in(fs, 3, g, m, b)) continue;
    say(kBadSurface).write();
    ok = false;
  }
  for (const int t : {bf(4, m), fs(4, m)}) {
    if (t <= 0) continue;
    if (in_range(t, nelem) && rename_in(ev, 4, t, -m, -b)) continue;
    say(kBadVolumeSurface).write();
    ok = false;
  }
  move_entity(bf.p, static_cast<int>(bf.ld), m, b);
  move_entity(fs.p, static_cast<int>(fs.ld), m, b);
  bf(1, m) = -b;
  return ok;
}

}  // namespace

extern "C" {

void rstmemfac(int* memspa, const int* nedel) { memspa[6] = std::max(0, memspa[6] - *nedel); }

void cmprestetfast(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nele00,
                   const int* nele0, int* nelem, const int* nface, const double* coord, int* intmat,
                   int* esuel, int* bface, int* fsufa, const int* lfasu, int* mark, int* tmark,
                   int* coltet, int* base, double* velem, double* qelem, double* helem, int* nefro,
                   int* lefro, int* nefr1, int* lefr1, const int* icon, int* conel, int* nfree,
                   int* lfree, int* memspa) {
  (void)izor, (void)ndimn, (void)npoin, (void)nele00, (void)nele0, (void)coord, (void)lfasu,
      (void)mark;
  if (*nfree < 1) return;
  cmparray(nnode, nelem, nefro, intmat, lefro);
  cmparray(nnode, nelem, nefr1, intmat, lefr1);
  const int ld = *nnode, ne = *nelem, nf = *nface;
  auto im = dravik::table(intmat, ld, ne);
  auto ev = dravik::table(esuel, ld, ne);
  auto bf = dravik::table(bface, ld, nf);
  auto fs = dravik::table(fsufa, ld, nf);
  bool broken = false;
  bool live_seen = false;  // a live tetrahedron in the list is reported, and the run goes on
  int m = ne, o = *nfree;
  for (;;) {
    m = last_live(im, m);
    const int b = next_free_slot(im, m, lfree, o, live_seen);
    if (b == 0) break;
    if (!move_tet(im, ev, bf, fs, ne, nf, m, b)) broken = true;
    for (int k = 1; k <= 4; ++k) base[im(k, b) - 1] = b;
    move_entity(velem, 1, m, b);
    move_entity(qelem, 1, m, b);
    move_entity(helem, 1, m, b);
    move_entity(coltet, 1, m, b);
    if (*icon > 0) move_entity(conel, 1, m, b);
    tmark[b - 1] = 0;
    --m;
    --o;
  }
  forward_list(im, nefro, lefro);
  forward_list(im, nefr1, lefr1);
  *nelem = m;
  rstmemtet(memspa, nfree);
  *nfree = 0;
  if (broken) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

void cmpresfacfast(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nfac00,
                   const int* nfac0, int* nelem, int* nface, const double* coord, int* intmat,
                   int* esuel, int* bface, int* fsufa, int* lfasu, int* mark, int* tmark,
                   int* fmark, int* coltet, int* base, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, int* nfree, int* lfree, int* nefro, int* lefro,
                   int* memspa) {
  (void)ndimn, (void)npoin, (void)nfac00, (void)nfac0, (void)coord, (void)intmat, (void)mark,
      (void)tmark, (void)coltet, (void)velem, (void)qelem, (void)helem;
  if (*nfree < 1) return;
  if (*nefro > 0) cmparray(nnode, nface, nefro, bface, lefro);
  const int ld = *nnode, ne = *nelem, nf = *nface;
  auto ev = dravik::table(esuel, ld, ne);
  auto bf = dravik::table(bface, ld, nf);
  auto fs = dravik::table(fsufa, ld, nf);
  bool broken = false;
  int m = nf, o = *nfree;
  for (;;) {
    m = last_live(bf, m);
    const int b = next_free_slot(bf, m, lfree, o, broken);
    if (b == 0) break;
    // The faces around a non-manifold edge form a cycle that this move does not follow.
    for (int i = 1; i <= 3; ++i)
      if (fs(i, m) < 0) {
        say(" compressing non manifold todo ").write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
    if (!move_face(bf, fs, ev, ne, nf, m, b)) broken = true;
    fmark[b - 1] = 0;
    for (int k = 1; k <= 3; ++k) base[bf(k, b) - 1] = b;
    move_entity(aface, 1, m, b);
    move_entity(qface, 1, m, b);
    move_entity(lfasu, 1, m, b);
    --m;
    --o;
  }
  if (*nefro > 0) forward_list(bf, nefro, lefro);
  *nface = m;
  rstmemfac(memspa, nfree);
  *nfree = 0;
  const int icall = 1, ip = 0, first = 1;
  int ierro = 0;
  checkhashefr(izor, &icall, &ip, nnode, &first, nface, bface, fsufa, lfasu, &ierro);
  if (ierro != 0 || broken) {
    say("  ## ERROR: CMPRESFACFAST : WRONG DATA BASE, PLEASE REPORT ").write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
}

void cmprestet0(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nele00,
                const int* nele0, int* nelem, const int* nface, const double* coord, int* intmat,
                int* esuel, int* bface, int* fsufa, const int* lfasu, int* mark, int* tmark,
                int* coltet, int* base, double* velem, double* qelem, double* helem, int* nefro,
                int* lefro, int* nefr1, int* lefr1, int* memspa) {
  const int first = std::max(*nele0, 0) + 1, nnew = *nelem - first + 1;
  if (nnew <= 0) return;
  auto im = dravik::table(intmat, *nnode, *nelem);
  // The list is leased work storage: an exit raised while filling unwinds it before the jump.
  dravik::run_entry([&] {
    dravik::WorkLease<FreeTets> lfree(static_cast<std::size_t>(nnew));
    int nfree = 0;
    for (int ie = first; ie <= *nelem; ++ie)
      if (im(1, ie) <= 0) lfree[nfree++] = ie;
    const int icon = 0;
    int conel = 0;
    cmprestetfast(izor, ndimn, nnode, npoin, nele00, nele0, nelem, nface, coord, intmat, esuel,
                  bface, fsufa, lfasu, mark, tmark, coltet, base, velem, qelem, helem, nefro, lefro,
                  nefr1, lefr1, &icon, &conel, &nfree, lfree.data(), memspa);
  });
}

void cmprestet(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nele00,
               const int* nele0, int* nelem, const int* nface, const double* coord, int* intmat,
               int* esuel, int* bface, int* fsufa, const int* lfasu, int* mark, int* tmark,
               int* coltet, int* base, double* velem, double* qelem, double* helem, int* nefro,
               int* lefro, int* nefr1, int* lefr1, int* memspa) {
  (void)izor, (void)mark;
  cmparray(nnode, nelem, nefro, intmat, lefro);
  cmparray(nnode, nelem, nefr1, intmat, lefr1);
  const int ld = *nnode, nold = *nelem, n0 = std::max(*nele0, 0), nf = *nface;
  auto im = dravik::table(intmat, ld, nold);
  auto ev = dravik::table(esuel, ld, nold);
  auto bf = dravik::table(bface, ld, nf);
  auto fs = dravik::table(fsufa, ld, nf);
  int k = n0, ndel = 0;
  for (int ie = n0 + 1; ie <= nold; ++ie) {
    if (im(1, ie) <= 0) {
      tmark[ie - 1] = 0;
      ++ndel;
      continue;
    }
    tmark[ie - 1] = ++k;
    if (k == ie) continue;
    move_entity(intmat, ld, ie, k);
    move_entity(esuel, ld, ie, k);
    move_entity(velem, 1, ie, k);
    move_entity(qelem, 1, ie, k);
    move_entity(helem, 1, ie, k);
    move_entity(coltet, 1, ie, k);
  }
  // Numbers of the batch go through the map; older ones did not move.
  auto renum = [&](int& x) {
    if (x > n0 && x <= nold) x = tmark[x - 1];
  };
  for (int ie = 1; ie <= k; ++ie)
    if (im(1, ie) > 0)
      for (int j = 1; j <= 4; ++j) renum(ev(j, ie));
  for (int i = 0; i < *nefro; ++i) renum(lefro[i]);
  for (int i = 0; i < *nefr1; ++i) renum(lefr1[i]);
  for (int f = 1; f <= nf; ++f) {
    renum(bf(4, f));
    renum(fs(4, f));
  }
  renum(*nele00);
  rstmemtet(memspa, &ndel);
  (say(" tet compression ") << nold << k).write();
  (say(" still free ") << memspa[4]).write();
  *nelem = k;
  std::fill(tmark + n0, tmark + nold, 0);
  for (int ie = n0 + 1; ie <= k; ++ie)
    for (int j = 1; j <= 4; ++j) base[im(j, ie) - 1] = ie;
  static constexpr char kLabel[] = "cmprestet";
  for (int ie = n0 + 1; ie <= k; ++ie) {
    int ierro = 0;
    chkvoi(kLabel, ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
           &ie, &ierro, static_cast<int>(sizeof kLabel - 1));
    if (ierro != 0) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
}

}  // extern "C"

bool dravik::detail::pack_deleted_faces(const PackedFaces& t, int least,
                                        std::initializer_list<FollowedFaces> lists) {
  const int nf = *t.nface;
  const auto bf = dravik::table(t.bface, t.nnode, nf);
  const auto fs = dravik::table(t.fsufa, t.nnode, nf);
  int nfree = 0;
  for (int f = 1; f <= nf; ++f) nfree += bf(1, f) <= 0;
  if (nfree < std::max(least, 1)) return false;
  // The live faces past the packed count move; the cycle of faces around a non-manifold edge
  // does not follow a move, so a table with one of them there is left as it is.
  for (int f = nf - nfree + 1; f <= nf; ++f)
    if (bf(1, f) > 0 && (fs(1, f) < 0 || fs(2, f) < 0 || fs(3, f) < 0)) return false;
  // Entries of deleted faces leave the lists before their slots take other faces.
  for (const FollowedFaces& l : lists) cmparray(&t.nnode, t.nface, l.n, t.bface, l.list);
  dravik::run_entry([&] {
    dravik::WorkLease<FreeFaces> lfree(static_cast<std::size_t>(nfree));
    int n = 0;
    for (int f = 1; f <= nf; ++f)
      if (bf(1, f) <= 0) lfree[n++] = f;
    const int ndimn = 3, npoin = 0, nfac0 = nf;
    int nfac00 = nf, nefro = 0, lefro = 0, mark = 0;
    cmpresfacfast(t.izor, &ndimn, &t.nnode, &npoin, &nfac00, &nfac0, t.nelem, t.nface, nullptr,
                  nullptr, t.esuel, t.bface, t.fsufa, t.lfasu, &mark, nullptr, t.fmark, nullptr,
                  t.base, nullptr, nullptr, nullptr, t.aface, t.qface, &n, lfree.data(), &nefro,
                  &lefro, t.memspa);
  });
  for (const FollowedFaces& l : lists) forward_list(bf, l.n, l.list);
  return true;
}
