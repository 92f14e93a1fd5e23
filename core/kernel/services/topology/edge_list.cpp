// Edge lists: builders that scan elements and keep each edge once through per-vertex
// chains, and builders that ask the neighbour queries at every vertex.
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/range_checks.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

using dravik::detail::Ints;
using dravik::detail::print_line;
using dravik::kernel::for_each_live_face;
using dravik::kernel::for_each_live_tet;

namespace {

// Edges of a tetrahedron in scan order, with the two vertices off each edge.
constexpr int kTetEdges[6][4] = {{1, 2, 3, 4}, {2, 3, 1, 4}, {3, 1, 2, 4},
                                 {1, 4, 2, 3}, {2, 4, 3, 1}, {3, 4, 1, 2}};
constexpr int kFaceEdges[3][2] = {{2, 3}, {3, 1}, {1, 2}};

// The chains of the edge list under construction: entry n holds (next entry of the same
// owner, key) until finish() rewrites it to (owner, key).
class EdgeChains {
 public:
  EdgeChains(int npoin, int medge, int* inpoed, int* lhelp)
      : npoin_(npoin), medge_(medge), inpoed_(inpoed), lhelp_(lhelp) {
    for (int ip = 0; ip < npoin; ++ip) lhelp_[ip] = 0;
  }

  // The entry of edge (o, k) under owner o, 0 when absent.
  int find(int o, int k) const {
    for (int n = lhelp_[o - 1]; n != 0; n = inpoed_[2 * (n - 1)])
      if (inpoed_[2 * (n - 1) + 1] == k) return n;
    return 0;
  }

  // Enters edge (o, k) when new: its entry, or -1 when the list is full.
  int insert(int o, int k, bool& created) {
    created = false;
    if (int n = find(o, k)) return n;
    if (nedge_ == medge_) return -1;
    const int n = ++nedge_;
    inpoed_[2 * (n - 1)] = lhelp_[o - 1];
    inpoed_[2 * (n - 1) + 1] = k;
    lhelp_[o - 1] = n;
    created = true;
    return n;
  }

  // Replaces the chain links by the owners; the list is then (owner, key) pairs.
  int finish() {
    for (int ip = 1; ip <= npoin_; ++ip)
      for (int n = lhelp_[ip - 1]; n != 0;) {
        const int next = inpoed_[2 * (n - 1)];
        inpoed_[2 * (n - 1)] = ip;
        n = next;
      }
    return nedge_;
  }

 private:
  int npoin_, medge_;
  int* inpoed_;
  int* lhelp_;
  int nedge_ = 0;
};

// What a chained builder's scan sees: add(a, b, created) enters an edge and returns its
// entry (or -1 when the list is full), listed(a, b) tells whether it is already there.
template <class Owner>
struct ChainedList {
  EdgeChains& chains;
  Owner& owner;
  const char* who;
  int npoin;
  bool full = false;
  bool bad = false;
  bool stopped() const { return full || bad; }
  // False, after the report, when entity i holds a vertex outside 1..npoin: its edges would
  // be chained through lhelp past its end.
  bool in_range(const int* v, int nv, const char* where, int i) {
    for (int s = 0; s < nv; ++s)
      if (v[s] < 1 || v[s] > npoin) {
        dravik::detail::print_bad_entry(who, "VERTEX NUMBER", v[s], where, i, s + 1, "NPOIN",
                                        npoin);
        bad = true;
        return false;
      }
    return true;
  }
  int add(int a, int b, bool& created) {
    owner(a, b);
    const int n = chains.insert(a, b, created);
    if (n < 0) full = true;
    return n;
  }
  bool listed(int a, int b) const {
    owner(a, b);
    return chains.find(a, b) != 0;
  }
};

constexpr auto every = [](int) { return true; };

// One live entity i of a scan: when keep(i) accepts it, its nv vertices are checked, then
// edge(i, e) runs for its ne edges in scan order; false once the list stops.
template <class List, class Keep, class Edge>
bool scan_entity(List& list, Ints v, int i, int nv, int ne, const char* where, Keep& keep,
                 Edge& edge) {
  if (!keep(i)) return true;
  if (!list.in_range(v.col(i), nv, where, i)) return false;
  for (int e = 0; e < ne && !list.stopped(); ++e) edge(i, e);
  return !list.stopped();
}

// The live tetrahedra, six edges each, until the list stops.
template <class List, class Keep, class Edge>
void scan_tets(List& list, Ints intmat, int nelem, Keep&& keep, Edge&& edge) {
  if (list.stopped()) return;
  for_each_live_tet(intmat, nelem, [&](int ie) {
    return scan_entity(list, intmat, ie, 4, 6, "ELEMENT", keep, edge);
  });
}

// The live boundary faces, three edges each, until the list stops.
template <class List, class Keep, class Edge>
void scan_faces(List& list, Ints bface, int nface, Keep&& keep, Edge&& edge) {
  if (list.stopped()) return;
  for_each_live_face(bface, nface,
                     [&](int f) { return scan_entity(list, bface, f, 3, 3, "FACE", keep, edge); });
}

// Runs a chained builder over `scan(list)`. Overflow is reported with the builder's line
// and leaves, with ierro = 1, a usable list of the edges entered so far; so does a vertex
// number outside 1..npoin, after its own report.
template <class Owner, class Scan>
void chained(const char* who, int npoin, int medge, int& nedge, int* inpoed, int* lhelp, int& ierro,
             const char* overflow_line, Owner owner, Scan&& scan) {
  EdgeChains chains(npoin, medge, inpoed, lhelp);
  ChainedList<Owner> list{chains, owner, who, npoin};
  ierro = 0;
  scan(list);
  nedge = chains.finish();
  if (list.full) {
    print_line(overflow_line, medge);
    dravik::detail::note_short_of_room();
  }
  if (list.stopped()) ierro = 1;
}

inline void smaller_first(int& o, int& k) {
  if (o > k) std::swap(o, k);
}

// The per-vertex builders: for each vertex that `visit` accepts, the neighbours of `query`
// (edge3 or edgefr) larger than it and accepted by `keep` become edges (ip, t).
template <class Visit, class Query, class Keep>
void per_vertex(int npoin, int medge, int& nedge, int* inpoed, int* ledge, int& ierro,
                const char* fail1, const char* fail2, const char* overflow, bool own_line,
                Visit&& visit, Query&& query, Keep&& keep) {
  constexpr int kWork = 5000;
  std::vector<int> work(5 * kWork);
  int* elsup = work.data();
  int* ilsup = elsup + kWork;
  int* nbr = ilsup + kWork;
  int* nbrel = nbr + kWork;
  int* extra = nbrel + kWork;
  nedge = 0;
  ierro = 0;
  for (int ip = 1; ip <= npoin; ++ip) {
    if (!visit(ip)) continue;
    int count = 0;
    if (query(ip, kWork, elsup, ilsup, nbr, nbrel, extra, count) != 0) {
      print_line(fail1);
      print_line(fail2);
      ierro = 1;
      return;
    }
    for (int q = 0; q < count; ++q) {
      const int t = nbr[q];
      if (t <= ip || !keep(nbrel[q])) continue;
      if (nedge == medge) {
        dravik::detail::note_short_of_room();
        if (own_line) {
          print_line(overflow);
          print_line("", medge);
        } else {
          print_line(overflow, medge);
        }
        ierro = 1;
        return;
      }
      inpoed[2 * nedge] = ip;
      inpoed[2 * nedge + 1] = t;
      if (ledge) ledge[nedge] = nbrel[q];
      ++nedge;
    }
  }
}

}  // namespace

extern "C" {

void getedgfr_fa(const int*, const int* nnode, const int* npoin, const int* nface, const int* medge,
                 int* nedge, const int* bface_, int* inpoed, int* lhelp, int* ierro) {
  const Ints bface{bface_, *nnode};
  chained("GETEDGFR_FA", *npoin, *medge, *nedge, inpoed, lhelp, *ierro,
          "  ## ERROR: GETEDGFR_FA: INCREASE MEDGE ", smaller_first, [&](auto& list) {
            bool created;
            scan_faces(list, bface, *nface, every, [&](int f, int j) {
              list.add(bface(kFaceEdges[j][0], f), bface(kFaceEdges[j][1], f), created);
            });
          });
}

void getedgfr_famrk(const int*, const int* nnode, const int* npoin, const int* nface,
                    const int* medge, int* nedge, const int* bface_, const int* mark,
                    const int* fmark, int* inpoed, int* lhelp, int* ierro) {
  const Ints bface{bface_, *nnode};
  chained("GETEDGFR_FA", *npoin, *medge, *nedge, inpoed, lhelp, *ierro,
          "  ## ERROR: GETEDGFR_FA: INCREASE MEDGE ", smaller_first, [&](auto& list) {
            bool created;
            scan_faces(
                list, bface, *nface, [&](int f) { return fmark[f - 1] == *mark; },
                [&](int f, int j) {
                  list.add(bface(kFaceEdges[j][0], f), bface(kFaceEdges[j][1], f), created);
                });
          });
}

void getedge3_el(const int*, const int* nnode, const int* npoin, const int* nface, const int* nelem,
                 const int* medge, int* nedge, const int* bface_, const int* intmat_, int* inpoed,
                 int* lhelp, int* lhel2, int* ierro) {
  const Ints bface{bface_, *nnode}, intmat{intmat_, *nnode};
  const int np = *npoin;
  // Elements at each vertex: the end with fewer of them owns the edge, keeping chains short;
  // equal counts give it to the smaller vertex, so that each edge has one owner. A vertex
  // outside 1..npoin would be counted past the end of lhel2.
  for (int ip = 0; ip < np; ++ip) lhel2[ip] = 0;
  auto count = [&](Ints v, int nv, const char* where, int i) {
    for (int j = 1; j <= nv; ++j) {
      const int ip = v(j, i);
      if (ip < 1 || ip > np) {
        dravik::detail::print_bad_entry("GETEDGE3_EL", "VERTEX NUMBER", ip, where, i, j, "NPOIN",
                                        np);
        return false;
      }
      ++lhel2[ip - 1];
    }
    return true;
  };
  if (!for_each_live_tet(intmat, *nelem, [&](int ie) { return count(intmat, 4, "ELEMENT", ie); }) ||
      !for_each_live_face(bface, *nface, [&](int f) { return count(bface, 3, "FACE", f); })) {
    *nedge = 0;
    *ierro = 1;
    return;
  }
  auto owner = [&](int& o, int& k) {
    const int co = lhel2[o - 1], ck = lhel2[k - 1];
    if (ck < co || (ck == co && k < o)) std::swap(o, k);
  };
  chained("GETEDGE3_EL", np, *medge, *nedge, inpoed, lhelp, *ierro,
          "  ## ERROR: GETEDGE3_EL: INCREASE MEDGE ", owner, [&](auto& list) {
            bool created;
            scan_tets(list, intmat, *nelem, every, [&](int ie, int e) {
              list.add(intmat(kTetEdges[e][0], ie), intmat(kTetEdges[e][1], ie), created);
            });
            scan_faces(list, bface, *nface, every, [&](int f, int j) {
              list.add(bface(kFaceEdges[j][0], f), bface(kFaceEdges[j][1], f), created);
            });
          });
}

void getedge3_elf(const int*, const int* nnode, const int* npoin, const int* nface,
                  const int* nelem, const int* medge, int* nedge, const int* bface_,
                  const int* intmat_, int* inpoed, int* ledge, int* lhelp, int* ierro) {
  const Ints bface{bface_, *nnode}, intmat{intmat_, *nnode};
  chained(
      "GETEDGE3_EL", *npoin, *medge, *nedge, inpoed, lhelp, *ierro,
      "  ## ERROR: GETEDGE3_EL: INCREASE MEDGE ", smaller_first, [&](auto& list) {
        bool created;
        scan_tets(list, intmat, *nelem, every, [&](int ie, int e) {
          const int n = list.add(intmat(kTetEdges[e][0], ie), intmat(kTetEdges[e][1], ie), created);
          if (created) ledge[n - 1] = ie;
        });
        // An edge of the boundary surface ends with its first face, negated.
        scan_faces(list, bface, *nface, every, [&](int f, int j) {
          const int n = list.add(bface(kFaceEdges[j][0], f), bface(kFaceEdges[j][1], f), created);
          if (n > 0 && (created || ledge[n - 1] >= 0)) ledge[n - 1] = -f;
        });
      });
}

void getedge3_elvo(const int*, const int* nnode, const int* npoin, const int* nelem,
                   const int* medge, int* nedge, const int* lpoib, const int* intmat_,
                   const int* esuel_, int* tmark, int* mark, int* inpoed, int* lhelp, int* ierro) {
  const Ints intmat{intmat_, *nnode}, esuel{esuel_, *nnode};
  int walk_error = 0;
  chained("GETEDGE3_ELVO", *npoin, *medge, *nedge, inpoed, lhelp, *ierro,
          "  ## ERROR: GETEDGE3_ELVO: INCREASE MEDGE ", smaller_first, [&](auto& list) {
            bool created;
            scan_tets(list, intmat, *nelem, every, [&](int ie, int e) {
              if (esuel(kTetEdges[e][2], ie) <= 0 || esuel(kTetEdges[e][3], ie) <= 0) return;
              int a = intmat(kTetEdges[e][0], ie), b = intmat(kTetEdges[e][1], ie);
              if (list.listed(a, b)) return;
              if (lpoib[a - 1] != 0 && lpoib[b - 1] != 0) {
                // Both ends on the boundary: interior only when the shell is closed.
                int iopen = 0, iface = 0, err = 0;
                isbdryed(nnode, npoin, nelem, intmat_, esuel_, tmark, mark, &a, &b, &ie, &iopen,
                         &iface, &err);
                if (err != 0) walk_error = 1;
                if (iopen != 0) return;
              }
              list.add(a, b, created);
            });
          });
  if (walk_error && *ierro == 0) *ierro = 1;
}

void getedge3_elvonobl(const int*, const int* nnode, const int* npoin, const int* nelem,
                       const int* medge, int* nedge, const int*, const int* intmat_,
                       const int* esuel_, const int* coltet, const int*, const int*, int* inpoed,
                       int* lhelp, int* ierro) {
  const Ints intmat{intmat_, *nnode}, esuel{esuel_, *nnode};
  chained("GETEDGE3_ELVO", *npoin, *medge, *nedge, inpoed, lhelp, *ierro,
          "  ## ERROR: GETEDGE3_ELVO: INCREASE MEDGE ", smaller_first, [&](auto& list) {
            bool created;
            scan_tets(
                list, intmat, *nelem, [&](int ie) { return coltet[ie - 1] == 0; },
                [&](int ie, int e) {
                  if (esuel(kTetEdges[e][2], ie) > 0 && esuel(kTetEdges[e][3], ie) > 0)
                    list.add(intmat(kTetEdges[e][0], ie), intmat(kTetEdges[e][1], ie), created);
                });
          });
}

void getedge3_elvomrk(const int*, const int* nnode, const int* npoin, const int* nelem,
                      const int* medge, int* nedge, const int*, const int* intmat_, const int*,
                      const int* tmark, const int* mark, int* inpoed, int* lhelp, int* ierro) {
  const Ints intmat{intmat_, *nnode};
  chained("GETEDGE3_ELVO", *npoin, *medge, *nedge, inpoed, lhelp, *ierro,
          "  ## ERROR: GETEDGE3_ELVO: INCREASE MEDGE ", smaller_first, [&](auto& list) {
            bool created;
            scan_tets(
                list, intmat, *nelem, [&](int ie) { return tmark[ie - 1] == *mark; },
                [&](int ie, int e) {
                  list.add(intmat(kTetEdges[e][0], ie), intmat(kTetEdges[e][1], ie), created);
                });
          });
}

}  // extern "C"

namespace {

// The neighbour query of getedg3, getedg3nobl and getedg32.
struct AllNeighbours {
  const int *nnode, *npoin, *nelem, *intmat, *esuel, *base;
  int *pmark, *tmark, *mark;
  int operator()(int ip, int cap, int* elsup, int* ilsup, int* nbr, int* nbrel, int* extra,
                 int& count) const {
    int germ = base[ip - 1], mesup = cap, mhash = cap, nesup = 0, degre = 0, degfr = 0, ierro = 0;
    edge3(nnode, npoin, nelem, intmat, esuel, pmark, tmark, mark, &ip, &germ, &mesup, &nesup, elsup,
          ilsup, &degre, &degfr, &mhash, &count, nbr, extra, nbrel, &ierro);
    return ierro;
  }
};

// The boundary-edge query of getedgfr and getedgfr2.
struct BoundaryNeighbours {
  const int *nnode, *npoin, *nelem, *intmat, *esuel, *base;
  int *pmark, *tmark, *mark;
  int operator()(int ip, int cap, int* elsup, int* ilsup, int* nbr, int* nbrel, int*,
                 int& count) const {
    int germ = base[ip - 1], mesup = cap, mbedg = cap, nesup = 0, degfr = 0, ierro = 0;
    edgefr(nnode, npoin, nelem, intmat, esuel, pmark, tmark, mark, &ip, &germ, &mesup, &nesup,
           elsup, ilsup, &degfr, &mbedg, &count, nbr, nbrel, &ierro);
    return ierro;
  }
};

}  // namespace

extern "C" {

void getedg3(const int*, const int* nnode, const int* npoin, const int* nelem, const int* medge,
             int* nedge, const int* intmat, const int* esuel, const int* base, int* pmark,
             int* tmark, int* mark, int* inpoed, int* ierro) {
  per_vertex(
      *npoin, *medge, *nedge, inpoed, nullptr, *ierro,
      "  ## ERROR: GETEDG3: AN ERROR OCCURED IN : ", "  EDGE3 OR BALL3",
      "  ## WARNING: GETEDG3:INCREASE MEDGE ", false, [&](int ip) { return base[ip - 1] >= 1; },
      AllNeighbours{nnode, npoin, nelem, intmat, esuel, base, pmark, tmark, mark},
      [](int) { return true; });
}

void getedg3nobl(const int*, const int* nnode, const int* npoin, const int* nelem, const int* medge,
                 int* nedge, const int* intmat, const int* esuel, const int* coltet,
                 const int* base, int* pmark, int* tmark, int* mark, int* inpoed, int* ierro) {
  per_vertex(
      *npoin, *medge, *nedge, inpoed, nullptr, *ierro,
      "  ## ERROR: GETEDG3: AN ERROR OCCURED IN : ", "  EDGE3 OR BALL3",
      "  ## WARNING: GETEDG3:INCREASE MEDGE ", false, [](int) { return true; },
      AllNeighbours{nnode, npoin, nelem, intmat, esuel, base, pmark, tmark, mark},
      [&](int tet) { return coltet[tet - 1] == 0; });
}

void getedg32(const int*, const int* nnode, const int* npoin, const int* nelem, const int* medge,
              int* nedge, const int* intmat, const int* esuel, const int* base, int* pmark,
              int* tmark, int* mark, int* inpoed, int* ledge, int* ierro) {
  per_vertex(
      *npoin, *medge, *nedge, inpoed, ledge, *ierro,
      "  ## ERROR: GETEDG32: AN ERROR OCCURED IN : ", "  EDGE3 OR BALL3",
      "  ## WARNING: GETEDG32:INCREASE MEDGE ", false, [](int) { return true; },
      AllNeighbours{nnode, npoin, nelem, intmat, esuel, base, pmark, tmark, mark},
      [](int) { return true; });
}

void getedgfr(const int*, const int* nnode, const int* npoin, const int* nelem, const int* medge,
              int* nedge, const int* intmat, const int* esuel, const int* lpoib, const int* base,
              int* pmark, int* tmark, int* mark, int* inpoed, int* ierro) {
  per_vertex(
      *npoin, *medge, *nedge, inpoed, nullptr, *ierro,
      "  ## ERROR: GETEDGFR: AN ERROR OCCURED IN : ", "  EDGEFR OR BALL3",
      "  ## WARNING: GETEDGFR:INCREASE MEDGE ", false, [&](int ip) { return lpoib[ip - 1] != 0; },
      BoundaryNeighbours{nnode, npoin, nelem, intmat, esuel, base, pmark, tmark, mark},
      [](int) { return true; });
}

void getedgfr2(const int*, const int* nnode, const int* npoin, const int* nelem, const int* medge,
               int* nedge, const int* intmat, const int* esuel, const int* lpoib, const int* lpoin,
               const int* base, int* pmark, int* tmark, int* mark, int* inpoed, int* ledge,
               int* ierro) {
  per_vertex(
      *npoin, *medge, *nedge, inpoed, ledge, *ierro,
      "  ## ERROR: GETEDGFR2: AN ERROR OCCURED IN :", "  EDGEFR OR BALL3",
      "  ## WARNING: GETEDGFR2:INCREASE MEDGE ", true,
      [&](int ip) { return lpoin[ip - 1] == ip && lpoib[ip - 1] != 0; },
      BoundaryNeighbours{nnode, npoin, nelem, intmat, esuel, base, pmark, tmark, mark},
      [](int) { return true; });
}

}  // extern "C"
