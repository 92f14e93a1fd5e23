#include "core/kernel/volume/cavity/edge_hash_bookkeeping.h"

#include <algorithm>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/volume/cavity/cavity_detail.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace {

using dravik::detail::edge_end;
using dravik::detail::hash_ref;
using dravik::detail::hash_type;
using dravik::detail::list_full;
using dravik::detail::same_edge;
using dravik::detail::say;
using namespace dravik::cavity;

using Ints = dravik::DynTable<const int>;

// Edge records of four integers: (first vertex, second vertex, type, reference).
using Records = dravik::Table<int, 4>;

int add_entry(int64_t* izor, int a, int b, int typ, int ref) {
  int edge[4] = {a, b, typ, ref}, ierr = 0;
  glovaddhashefr(izor, edge, &ierr);
  return ierr;
}

// The hash refused an edge of the new surface: nothing sound can follow (a full table is out
// of memory, anything else a hash out of step with the surface).
[[noreturn]] void refused(int ierr, const char* label, int a, int b) {
  (say("  ERROR: NEWCAVEDGE FULL HASH TAB ") << ierr).write();
  (say(label) << a << b).write();
  std::fflush(stdout);
  dravik::raise_exit(ierr == 1 ? DRAVIK_EXIT_MEMORY : DRAVIK_EXIT_TOPOLOGY);
}

// The component type of local face k.
int type_of(const int* fmarkl, const int* cmpco, int k) { return cmpco[fmarkl[k - 1] - 1]; }

// Visits the edges inside the starred region, each once from its lower local face:
// fn(k, j, a, b) with the edge's ends in the order of face k.
template <class Fn>
void for_each_starred_inner_edge(Ints bfacel, Ints fsufal, int nfacel, const int* fmarkl,
                                 const int* cmpco, Fn fn) {
  for (int k = 1; k <= nfacel; ++k) {
    if (type_of(fmarkl, cmpco, k) != 1) continue;
    for (int j = 1; j <= 3; ++j) {
      const int n = fsufal(j, k);
      if (n <= k || type_of(fmarkl, cmpco, n) != 1) continue;
      if (!fn(k, j, edge_end(bfacel.col(k), j, 0), edge_end(bfacel.col(k), j, 1))) return;
    }
  }
}

// Removes edge (a, b) into the next record of remedg; false with the messages when the hash
// cannot. A full list ends the run before anything is removed.
bool remove_into(int64_t* izor, int a, int b, int mremed, int* nremed, Records remedg) {
  if (*nremed >= mremed) list_full("  ## ERROR: REMCAEDG: INCREAS MREMED ", mremed);
  int lo = std::min(a, b), hi = std::max(a, b), ierr = 0;
  int old[4] = {lo, hi, 0, 0};
  gloremhashefr(izor, &lo, &hi, old, &ierr);
  DRAVIK_PASS_IERRO_AS(ierr, false, (say("  ## ERROR: ADPSURF2: CANNOT REMOVE ") << ierr).write(),
                       (say("  EDGE ") << a << b).write());
  ++*nremed;
  for (int r = 1; r <= 4; ++r) remedg(r, *nremed) = old[r - 1];
  return true;
}

// Lists the ridges between starred components and retypes the rim edges at the point that
// continue one; the main form gives such an edge the ridge's reference too.
void retype_rim_edges(int64_t* izor, const int* ipoi1, const int* ndimn, const int* nnode,
                      const int*, const int* npoin, const int*, const int* nfnew, const int*,
                      const double* coord, const int*, const int*, const int* fanew, const int*,
                      const int* lfnew, const int* nfacel, const int* bfacel_, const int* fsufal_,
                      const int* fmarkl, const int*, const int* cmpco, const int* nflpo1,
                      const int* lflpo1, const int* mtyped, int* ntyped, int* typedg_,
                      const int* mridge, int* nridge, int* ridge_, int* ierro,
                      bool copy_reference) {
  const Ints bfacel = dravik::table(bfacel_, *nnode);
  const Ints fsufal = dravik::table(fsufal_, *nnode);
  const Records typedg = dravik::table<4>(typedg_);
  const Records ridge = dravik::table<4>(ridge_);
  const int ip = *ipoi1;
  *ierro = 0;
  *nridge = 0;
  int at_point = 0;
  for (int k = 1; k <= *nfacel; ++k)
    for (int j = 1; j <= 3; ++j) {
      const int n = fsufal(j, k);
      if (n <= k) continue;
      const int ck = fmarkl[k - 1], cn = fmarkl[n - 1];
      if (ck == cn || cmpco[ck - 1] != 1 || cmpco[cn - 1] != 1) continue;
      if (*nridge >= *mridge)
        list_full("  ## ERROR: EXTEDGTYP: INCREASE MRIDGE ", *mridge, "  RE-COMPILAITON NEEDED ");
      const int a = edge_end(bfacel.col(k), j, 0), b = edge_end(bfacel.col(k), j, 1);
      ++*nridge;
      ridge(1, *nridge) = a;
      ridge(2, *nridge) = b;
      ridge(3, *nridge) = std::min(ck, cn);
      ridge(4, *nridge) = std::max(ck, cn);
      if (a == ip || b == ip) ++at_point;
    }

  for (int l = 0; l < *nflpo1; ++l) {
    const int k = lflpo1[l];
    for (int j = 1; j <= 3; ++j) {
      const int n = fsufal(j, k);
      if (n >= 1 && cmpco[fmarkl[n - 1] - 1] != 2) continue;
      const int a = edge_end(bfacel.col(k), j, 0), b = edge_end(bfacel.col(k), j, 1);
      if (a != ip && b != ip) continue;
      const int ipo = a == ip ? b : a;
      const auto e = hash_type(izor, ip, ipo);
      if (!e.found) {
        say("  ## ERROR: EXTEDGTYPE: EDGE NOT FOUND ").write();
        (say("  INSERTING IPOI1  ") << ip).write();
        (say("  EDGE ") << a << b).write();
        (say("  BFACEL ") << k << bfacel(1, k) << bfacel(2, k) << bfacel(3, k)).write();
        // The dumps are diagnostics: written only when the kernel debug flag asks for them.
        if (dbugf != 0)
          debug_cav(ipoi1, ndimn, nnode, npoin, nfacel, nfnew, coord, bfacel_, fmarkl, fanew,
                    lfnew);
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (e.typ != 0 || at_point == 0) continue;
      int r = 1;
      while (r <= *nridge && ridge(1, r) != ipo && ridge(2, r) != ipo) ++r;
      if (r > *nridge) continue;
      if (*ntyped >= *mtyped) list_full("  ## ERROR: EXTEDGTYPE: INCREASE mtyped ", *mtyped);
      int lo = std::min(ip, ipo), hi = std::max(ip, ipo), fnd = 0, one = 1;
      // The old reference goes with the record, so that an undo restores the entry whole.
      const int old_ref = hash_ref(izor, lo, hi);
      glotyphashefr(izor, &lo, &hi, &fnd, &one);
      if (fnd == 0) {
        say("  ## ERROR: EXTEDGTYPE: EDGE NOT FOUND ").write();
        (say("  INSERTING IPOI1  ") << ip).write();
        (say("  EDGE ") << a << b).write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (copy_reference) {
        int ref = hash_ref(izor, ridge(1, r), ridge(2, r));
        glosetrefefr(izor, &lo, &hi, &fnd, &ref);
      }
      ++*ntyped;
      typedg(1, *ntyped) = lo;
      typedg(2, *ntyped) = hi;
      typedg(3, *ntyped) = 0;
      typedg(4, *ntyped) = old_ref;
    }
  }
}

}  // namespace

extern "C" {

void extedgtype(int64_t* izor, const int* ipoi1, const int* ndimn, const int* nnode,
                const int* nconi, const int* npoin, const int* nboun, const int* nfnew,
                const int* nfnews, const double* coord, const int* lpoib, const int* bconi,
                const int* fanew, const int* fsnew, const int* lfnew, const int* nfacel,
                const int* bfacel, const int* fsufal, const int* fmarkl, const int* ncomp,
                const int* cmpco, const int* nflpo1, const int* lflpo1, const int* mtyped,
                int* ntyped, int* typedg, const int* mridge, int* nridge, int* ridge, int* ierro) {
  retype_rim_edges(izor, ipoi1, ndimn, nnode, nconi, npoin, nboun, nfnew, nfnews, coord, lpoib,
                   bconi, fanew, fsnew, lfnew, nfacel, bfacel, fsufal, fmarkl, ncomp, cmpco, nflpo1,
                   lflpo1, mtyped, ntyped, typedg, mridge, nridge, ridge, ierro, true);
}

void extedgtype_full(int64_t* izor, const int* ipoi1, const int* ndimn, const int* nnode,
                     const int* nconi, const int* npoin, const int* nboun, const int* nfnew,
                     const int* nfnews, const double* coord, const int* lpoib, const int* bconi,
                     const int* fanew, const int* fsnew, const int* lfnew, const int* nfacel,
                     const int* bfacel, const int* fsufal, const int* fmarkl, const int* ncomp,
                     const int* cmpco, const int* nflpo1, const int* lflpo1, const int* mtyped,
                     int* ntyped, int* typedg, const int* mridge, int* nridge, int* ridge,
                     int* ierro, const int*, int*) {
  retype_rim_edges(izor, ipoi1, ndimn, nnode, nconi, npoin, nboun, nfnew, nfnews, coord, lpoib,
                   bconi, fanew, fsnew, lfnew, nfacel, bfacel, fsufal, fmarkl, ncomp, cmpco, nflpo1,
                   lflpo1, mtyped, ntyped, typedg, mridge, nridge, ridge, ierro, false);
}

void remcavedge(int64_t* izor, const int* nmi, const int* nnode, const int*, const int* nfacel,
                const int* bfacel_, const int* fsufal_, const int* fmarkl, const int* cmpco,
                const int* nline, const int* linep, const int* mremed, int* nremed, int* remedg_,
                int* ierro) {
  const Ints bfacel = dravik::table(bfacel_, *nnode);
  const Ints fsufal = dravik::table(fsufal_, *nnode);
  const Records remedg = dravik::table<4>(remedg_);
  *nremed = 0;
  *ierro = 0;
  if (*nmi == 0)
    for_each_starred_inner_edge(bfacel, fsufal, *nfacel, fmarkl, cmpco,
                                [&](int, int, int a, int b) {
                                  const auto e = hash_type(izor, a, b);
                                  if (!e.found || e.typ != 2) return true;
                                  say(" *** info removing non manifold edge ").write();
                                  *ierro = kInsNonManifoldRemoved;
                                  return false;
                                });
  DRAVIK_PASS_IERRO(*ierro);

  // A failure puts back what was removed so far, so that the hash is as it was.
  auto undo = [&](int code) {
    int zero = 0, ierr = 0;
    rescavedge(izor, &zero, nremed, remedg_, &zero, nullptr, &zero, nullptr, &ierr);
    *ierro = code;
  };
  for (int i = 1; i <= *nline; ++i) {
    const int a = linep[2 * (i - 1)], b = linep[2 * (i - 1) + 1];
    if (!hash_type(izor, a, b).found) {
      (say(" ## ERROR: MISSING AN EDGE ! ") << a << b).write();
      undo(kInsSameNeighbour);
      return;
    }
    if (!remove_into(izor, a, b, *mremed, nremed, remedg)) {
      undo(kInsSameNeighbour);
      return;
    }
  }
  for_each_starred_inner_edge(bfacel, fsufal, *nfacel, fmarkl, cmpco, [&](int, int, int a, int b) {
    if (remove_into(izor, a, b, *mremed, nremed, remedg)) return true;
    undo(kInsLocalHashFull);
    return false;
  });
}

void newcavedge(int64_t* izor, const int* ipoi1, const int* nnode, const int* nconi, const int*,
                const int*, const int*, const int* nfnews, const int* lpoib, const int* bconi,
                const int* fanew_, const int* fsnew_, const int* lfnew, const int*, const int*,
                const int*, const int* fmarkl, const int*, const int*, const int* mark, int* pmark,
                const int* nhash, const int* nlist, const int* nlifa, const int* head,
                const int* list, const int* lifa, const int* nremed, const int* remedg_,
                const int* ntyped, const int* typedg_, const int* madded, int* nadded, int* addedg_,
                int* ierro) {
  const Ints fanew = dravik::table(fanew_, *nnode);
  const Ints fsnew = dravik::table(fsnew_, *nnode);
  const auto remedg = dravik::table<4>(remedg_);
  const auto typedg = dravik::table<4>(typedg_);
  const Records addedg = dravik::table<4>(addedg_);
  const int ip = *ipoi1;
  *nadded = 0;
  *ierro = 0;

  auto add = [&](int a, int b, int typ, int ref, const char* label) {
    if (*nadded >= *madded) list_full("  ## ERROR: NEWCAVEDGE: INCREASE MADDED ", *madded);
    const int lo = std::min(a, b), hi = std::max(a, b);
    ++*nadded;
    addedg(1, *nadded) = lo;
    addedg(2, *nadded) = hi;
    addedg(3, *nadded) = typ;
    addedg(4, *nadded) = ref;
    if (const int ierr = add_entry(izor, lo, hi, typ, ref)) refused(ierr, label, a, b);
  };
  auto undo = [&](int code) {
    int ierr = 0;
    rescavedge(izor, ipoi1, nremed, remedg_, ntyped, typedg_, nadded, addedg_, &ierr);
    *ierro = code;
  };
  auto line_point = [&](int v) {
    const int ib = lpoib[v - 1];
    return ib > 0 && bconi[*nconi * (ib - 1) + 3] <= 1;
  };
  auto typed = [&](int v) {
    for (int t = 1; t <= *ntyped; ++t)
      if (same_edge(v, ip, typedg(1, t), typedg(2, t))) return true;
    return false;
  };

  // Spokes between two new starred faces.
  for (int i = 1; i <= *nfnews; ++i) {
    if (lfnew[i - 1] != 1) continue;
    for (int j = 1; j <= 3; ++j) {
      const int u = fsnew(j, i);
      if (u <= i || u > *nfnews || lfnew[u - 1] != 1) continue;
      const int a = edge_end(fanew.col(i), j, 0), b = edge_end(fanew.col(i), j, 1);
      if (hash_type(izor, a, b).found) {
        undo(kInsEdgeInHash);
        return;
      }
      if (line_point(a) && line_point(b)) {
        // Between two components, or around a non-manifold edge, the ridge continuation
        // below decides.
        if (fmarkl[fanew(4, i) - 1] != fmarkl[fanew(4, u) - 1]) continue;
        const int edgloc[2] = {a, b};
        int typ = 0, ierr = 0;
        kr_cavedgtyp(edgloc, nfnews, nhash, nlist, nlifa, head, list, lifa, &typ, &ierr);
        if (ierr == 0 && typ == 2) continue;
      }
      add(a, b, 0, 0, "  POINT ");
    }
  }

  if (*nremed < 1) return;
  // pmark(v) - mark counts the removed ridge or non-manifold edges at v.
  for (int r = 1; r <= *nremed; ++r)
    if (remedg(3, r) != 0) pmark[remedg(1, r) - 1] = pmark[remedg(2, r) - 1] = *mark;
  for (int r = 1; r <= *nremed; ++r)
    if (remedg(3, r) != 0) {
      ++pmark[remedg(1, r) - 1];
      ++pmark[remedg(2, r) - 1];
    }
  auto reset = [&] {
    for (int r = 1; r <= *nremed; ++r)
      if (remedg(3, r) != 0) pmark[remedg(1, r) - 1] = pmark[remedg(2, r) - 1] = *mark;
  };
  for (int r = 1; r <= *nremed && *ierro == 0; ++r) {
    if (remedg(3, r) == 0) continue;
    for (int end = 1; end <= 2; ++end) {
      const int v = remedg(end, r);
      if (pmark[v - 1] != *mark + 1 || v == ip) continue;
      if (hash_type(izor, v, ip).found) {
        if (typed(v)) break;
        reset();
        undo(kInsRidgeClash);
        return;
      }
      add(v, ip, remedg(3, r), remedg(4, r), "  POINTS ");
    }
  }
  reset();
}

void rescavedge(int64_t* izor, const int* ipoi1, const int* nremed, const int* remedg_,
                const int* ntyped, const int* typedg_, const int* nadded, const int* addedg_,
                int* ierro) {
  const auto remedg = dravik::table<4>(remedg_);
  const auto typedg = dravik::table<4>(typedg_);
  const auto addedg = dravik::table<4>(addedg_);
  *ierro = 0;
  auto report = [&](const char* what, int ierr, int a, int b) {
    (say(what) << ierr).write();
    (say("  IPOI1 ") << *ipoi1).write();
    (say("  EDGE ") << a << b).write();
    *ierro = ierr;
  };
  for (int r = 1; r <= *nadded; ++r) {
    int a = addedg(1, r), b = addedg(2, r), old[4], ierr = 0;
    gloremhashefr(izor, &a, &b, old, &ierr);
    DRAVIK_PASS_IERRO_AS(ierr, report("  ERROR: RESCAVEDGE: CANNOT REMOVE EDGE", ierr, a, b));
  }
  for (int r = 1; r <= *nremed; ++r)
    if (const int ierr = add_entry(izor, remedg(1, r), remedg(2, r), remedg(3, r), remedg(4, r)))
      return report("  ERROR: RESCAVEDGE: CANNOT ADD EDGE ", ierr, remedg(1, r), remedg(2, r));
  for (int t = 1; t <= *ntyped; ++t) {
    int a = typedg(1, t), b = typedg(2, t), typ = typedg(3, t), ref = typedg(4, t), fnd = 0;
    glotyphashefr(izor, &a, &b, &fnd, &typ);
    glosetrefefr(izor, &a, &b, &fnd, &ref);
  }
}

void kr_cavedgtyp(const int* edgloc, const int* nfnews, const int* nhash, const int*, const int*,
                  const int* head, const int* list_, const int* lifa_, int* typ, int* ierro) {
  const auto list = dravik::table<6>(list_);
  const auto lifa = dravik::table<3>(lifa_);
  const int a = edgloc[0], b = edgloc[1];
  *typ = 0;
  *ierro = 1;
  int k = head[((a + b) & (*nhash - 1))];
  while (k != 0 && !same_edge(a, b, list(1, k), list(2, k))) k = list(6, k);
  if (k == 0) return;
  int count = 0;
  for (int l = list(5, k); l != 0; l = lifa(3, l))
    if (lifa(1, l) <= *nfnews) ++count;
  if (count == 0) return;
  *typ = count == 1 ? 1 : count == 2 ? 0 : 2;
  *ierro = 0;
}

void adapline(const int* ipoi1, const int*, const int* nline, const int* linep, const int* mark,
              int* pmark, const int* mlnew, int* nlnew, int* lnewp, int* ierro) {
  *ierro = 0;
  *nlnew = 0;
  const int n = *nline;
  for (int i = 0; i < 2 * n; ++i) pmark[linep[i] - 1] = *mark;
  for (int i = 0; i < 2 * n; ++i) ++pmark[linep[i] - 1];
  for (int i = 0; i < n && *ierro == 0; ++i)
    for (int end = 0; end < 2; ++end) {
      const int a = linep[2 * i + end];
      if (a == *ipoi1) continue;
      if (*nlnew >= *mlnew) {
        (say("  ## ERROR: ADAPLINE: INCREASE MLNEW ") << *mlnew).write();
        *ierro = 118;
        break;
      }
      lnewp[2 * *nlnew] = end == 0 ? a : *ipoi1;
      lnewp[2 * *nlnew + 1] = end == 0 ? *ipoi1 : a;
      ++*nlnew;
    }
  for (int i = 0; i < 2 * n; ++i) pmark[linep[i] - 1] = *mark;
}

void debug_cav(const int*, const int* ndimn, const int*, const int* npoin, const int* nfacel,
               const int* nfnew, const double* coord, const int* bfacel, const int* fmarkl,
               const int* fanew, const int* lfnew) {
  (say("cavity: nfacel ") << *nfacel).write();
  (say("cavity: nfnew  ") << *nfnew).write();
  zmfwrtmshsurfref("locsurf.meshb", ndimn, npoin, nfacel, coord, bfacel, fmarkl, 13);
  zmfwrtmshsurfref("locsurf.new.meshb", ndimn, npoin, nfnew, coord, fanew, lfnew, 17);
}

}  // extern "C"
