#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

constexpr int tri_edge[3][2] = {{2, 3}, {3, 1}, {1, 2}};

// A line edge: free or non-manifold, or the border between two references (seen once, from
// the lower-numbered face).
bool is_line_edge(const dravik::Table<const int, 4>& fs, const int* lfasu, int f, int k) {
  const int g = fs(k, f);
  return g < 1 || (g > f && lfasu[f - 1] != lfasu[g - 1]);
}

// Appends edge (a, b) with reference ref unless the hash holds it already.
void append_edge(const char* full, int a, int b, int ref, int medge, int& nedge, int* inpoed,
                 int* ledge, const int* nhshe, const int* mhshl, int* nhshl, int* hshed,
                 int* hshln) {
  if (a > b) std::swap(a, b);
  const int icod = a + b;
  if (fndbdryedg(&icod, &a, &b, &nedge, inpoed, nhshe, nhshl, hshed, hshln)) return;
  if (nedge >= medge) {
    (say(full) << medge).write();
    say("  RE-COMPILATION NEEDED ").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  ++nedge;
  auto ed = dravik::table<4>(inpoed);
  ed(1, nedge) = a;
  ed(2, nedge) = b;
  ed(3, nedge) = 0;
  ed(4, nedge) = 0;
  ledge[nedge - 1] = ref;
  addbdryedg(&icod, &nedge, nhshe, mhshl, nhshl, hshed, hshln, &nedge, inpoed);
}

}  // namespace

extern "C" {

void cntlin(const int* /*ndimn*/, const int* /*nnode*/, const int* nface, const int* /*bface*/,
            const int* fsufa, const int* lfasu, int* nedge) {
  auto fs = dravik::table<4>(fsufa);
  int n = 0;
  for (int f = 1; f <= *nface; ++f)
    for (int k = 1; k <= 3; ++k)
      if (is_line_edge(fs, lfasu, f, k)) ++n;
  *nedge = n;
}

void addbdryedg(const int* icod, const int* iedge, const int* nhshe, const int* mhshl, int* nhshl,
                int* hshed, int* hshln, const int* /*nedge*/, const int* /*inpoed*/) {
  if (*nhshl >= *mhshl) {
    say("  ## ERROR: ADDBDRYEDG: FULL HASH TAB ").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  auto ln = dravik::table<2>(hshln);
  const int slot = *icod % *nhshe;
  const int l = ++*nhshl;
  ln(1, l) = *iedge;
  ln(2, l) = hshed[slot];
  hshed[slot] = l;
}

int fndbdryedg(const int* icod, const int* is1, const int* is2, const int* /*nedge*/,
               const int* inpoed, const int* nhshe, const int* /*nhshl*/, const int* hshed,
               const int* hshln) {
  auto ed = dravik::table<4>(inpoed);
  auto ln = dravik::table<2>(hshln);
  for (int l = hshed[*icod % *nhshe]; l != 0; l = ln(2, l)) {
    const int e = ln(1, l);
    if ((ed(1, e) == *is1 && ed(2, e) == *is2) || (ed(1, e) == *is2 && ed(2, e) == *is1)) return 1;
  }
  return 0;
}

void addinpedg(const int* /*ndimn*/, const int* /*nnode*/, const int* /*npoin*/,
               const int* /*nboun*/, const int* niedg, const int* iedge, const int* medge,
               int* nedge, int* inpoed, int* ledge, const int* nhshe, const int* mhshl, int* nhshl,
               int* hshed, int* hshln) {
  auto in = dravik::table<3>(iedge);
  for (int i = 1; i <= *niedg; ++i)
    append_edge("  ## ERROR: ADDINPEDG: INCREASE MEDGE ", in(1, i), in(2, i), in(3, i), *medge,
                *nedge, inpoed, ledge, nhshe, mhshl, nhshl, hshed, hshln);
}

void addrefedg(const int* /*ndimn*/, const int* /*nnode*/, const int* /*npoin*/,
               const int* /*nboun*/, const int* nface, const int* medge, int* nedge,
               const int* /*lpoib*/, const int* bface, const int* fsufa, const int* lfasu,
               int* inpoed, int* ledge, const int* nhshe, const int* mhshl, int* nhshl, int* hshed,
               int* hshln) {
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  for (int f = 1; f <= *nface; ++f)
    for (int k = 1; k <= 3; ++k)
      if (is_line_edge(fs, lfasu, f, k))
        append_edge("  ## ERROR: ADDREFEDG: INCREASE MEDGE ", bf(tri_edge[k - 1][0], f),
                    bf(tri_edge[k - 1][1], f), 0, *medge, *nedge, inpoed, ledge, nhshe, mhshl,
                    nhshl, hshed, hshln);
}

void setlp2edge(const int* nconi, const int* npoin, const int* nboun, const int* nedge,
                const int* lpoib, int* bconi, const int* inpoed, const int* /*np2ed*/, int* hp2ed,
                int* lp2ed) {
  const int np = *npoin, ne = *nedge;
  if (np <= 0 || ne <= 0) return;
  auto bc = dravik::table(bconi, *nconi);
  auto ed = dravik::table<4>(inpoed);
  auto lb = dravik::vec(lpoib);
  auto hp = dravik::vec(hp2ed);
  auto lp = dravik::vec(lp2ed);
  // An edge end that is no boundary vertex has no counter: it is left out of the incidence
  // (counting it would write into another vertex's slots).
  for (int ib = 1; ib <= *nboun; ++ib) bc(6, ib) = 0;
  for (int i = 1; i <= ne; ++i)
    for (int s = 1; s <= 2; ++s)
      if (lb(ed(s, i)) >= 1) ++bc(6, lb(ed(s, i)));
  hp(1) = 1;
  for (int ip = 2; ip <= np; ++ip) hp(ip) = hp(ip - 1) + (lb(ip - 1) >= 1 ? bc(6, lb(ip - 1)) : 0);
  for (int i = 1; i <= ne; ++i)
    for (int s = 1; s <= 2; ++s) {
      const int v = ed(s, i);
      if (lb(v) >= 1) lp(hp(v)++) = i;
    }
  for (int ip = 1; ip <= np; ++ip)
    if (lb(ip) >= 1 && bc(6, lb(ip)) > 0) hp(ip) -= bc(6, lb(ip));
}

void checktopo(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
               const int* nface, const int* nelem, const double* coord, const int* lpoib,
               const int* bface, const int* fsufa, const int* lfasu, const int* intmat,
               const int* esuel, int* ierro) {
  static constexpr char kCaller[] = "CHKTOPO";
  *ierro = 0;
  for (int ie = 1; ie <= *nelem; ++ie) {
    int bad = 0;
    chkvoi(kCaller, ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
           &ie, &bad, static_cast<int>(sizeof kCaller - 1));
    if (bad != 0) {
      *ierro = 1;
      break;
    }
  }
  const auto bf = dravik::table(bface, *nnode, *nface);
  const auto lb = dravik::vec(lpoib, *npoin);
  const int icall = 0, ip = 0;
  const bool sound = dravik::kernel::for_each_live_face(bf, *nface, [&](int f) {
    int bad = 0;
    checkhashefr0(izor, &icall, &ip, nnode, &f, npoin, nface, lpoib, bface, fsufa, lfasu, &bad);
    if (bad != 0) return false;
    for (int j = 1; j <= 3; ++j) {
      const int v = bf(j, f);
      const int ib = v >= 1 && v <= *npoin ? lb(v) : 0;
      if (ib > 0) continue;
      (say("  ## ERROR: CHECKTOPO: INVALID SURFACE POINT ") << v).write();
      (say("  ## FACE ") << f << bf(1, f) << bf(2, f) << bf(3, f) << bf(4, f)).write();
      (say("  NO VALID BOUNDARY STRUCTURE ") << ib).write();
      return false;
    }
    return true;
  });
  if (!sound) *ierro = 1;
}

void kro_setrefline(int64_t* izor, const int* nconi, const int* npoin, const int* nboun,
                    const int* medge, int* nedge, const int* bconi, const int* lpoib, int* inpoed,
                    int* ledge, int* ledg1, int* ledg2) {
  say("  --- GENERATION OF REFERENCES OF LINES FROM EDGES  ").write();
  int ierro = 0, np = *npoin, me = *medge;
  glogetdlines(izor, &np, &me, nedge, inpoed, ledg1, ledg2, &ierro);
  // A partial edge list would number part of the lines and leave the rest without reference.
  if (ierro != 0) {
    (say("  ## ERROR: KRO_SETREFLINE: INCREASE MEDGE ") << *medge).write();
    say("  RE-COMPILATION NEEDED ").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  kr_splitlin(nconi, npoin, nboun, nedge, lpoib, bconi, inpoed);
  const int ne = *nedge;
  for (int e = 0; e < ne; ++e) ledge[e] = 0;
  auto ed = dravik::table<4>(inpoed);
  const int mark = 1;
  int ref = 1, iclos = 0;
  // Open lines first, each from one of its ends; what is left unstamped are closed loops.
  for (int e = 1; e <= ne; ++e)
    if (ledge[e - 1] != mark && (ed(3, e) <= 0 || ed(4, e) <= 0)) {
      kr_markline(izor, nedge, inpoed, &mark, ledge, &e, &iclos, &ref);
      ++ref;
    }
  for (int e = 1; e <= ne; ++e)
    if (ledge[e - 1] != mark) {
      kr_markline(izor, nedge, inpoed, &mark, ledge, &e, &iclos, &ref);
      ++ref;
    }
  (say("") << ref - 1 << " LINES CREATED ").write();
}

}  // extern "C"
