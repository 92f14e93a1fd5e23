#include "core/mesh/surface_topology.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"

namespace {

// Local edge j of a triangle runs from vertex lnoed[j][0] to lnoed[j][1] (0-based).
constexpr int lnoed[3][2] = {{1, 2}, {2, 0}, {0, 1}};

// Releases what the surface topology holds, then ends the run for want of memory.
[[noreturn]] void topo_memory(const char* label, DravikHashTable* tab, int* a, int* b) {
  dravik_FreeHashTable(tab);
  std::free(a);
  std::free(b);
  std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", label, nullptr);
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

// The multi-connected edge list, growing by doubling from 10000 pairs.
struct PairList {
  int* pairs = nullptr;
  int count = 0;
  int room = 0;

  // False when the list cannot grow.
  bool push(int a, int b) {
    if (count == room) {
      if (room > INT_MAX / 4) return false;
      const int more = room == 0 ? 10000 : 2 * room;
      void* p = std::realloc(pairs, 2 * static_cast<std::size_t>(more) * sizeof(int));
      if (p == nullptr) return false;
      pairs = static_cast<int*>(p);
      room = more;
    }
    pairs[2 * count] = a;
    pairs[2 * count + 1] = b;
    ++count;
    return true;
  }
};

// The local edge of triangle t whose ends are {a, b}; -1 when none.
int local_edge(const dravik::Table<int, 4>& bf, int t, int a, int b) {
  for (int k = 0; k < 3; ++k) {
    const int p = bf(lnoed[k][0] + 1, t), q = bf(lnoed[k][1] + 1, t);
    if ((p == a && q == b) || (p == b && q == a)) return k;
  }
  return -1;
}

// Puts triangle t into the ring of the edge (a, b) right after its first triangle f.
void ring_insert(const dravik::Table<int, 4>& bf, const dravik::Table<int, 4>& fs, int f, int t,
                 int j, int a, int b) {
  const int k = local_edge(bf, f, a, b);
  if (k < 0) return;
  const int e = fs(k + 1, f);
  if (e >= 0) {
    std::printf("  ## error: half edge structure %d %d \n", a, b);
    std::printf("  First %d = [ %d %d %d ]\n", f, bf(1, f), bf(2, f), bf(3, f));
  }
  fs(k + 1, f) = -t;
  fs(j + 1, t) = e;
}

}  // namespace

extern "C" {

void dravik_TopoSurf2(int /*npoin*/, int nface, int* bface, int* fsufa, int* nridg, int** lridg,
                      int* nmulc, int** lmedg, int /*nelem*/, int* /*intmat*/, int* /*esuel*/,
                      int* /*tmark*/) {
  *nridg = 0;
  *nmulc = 0;
  *lridg = nullptr;
  *lmedg = nullptr;
  if (nface <= 0) return;
  auto bf = dravik::table<4>(bface, nface);
  auto fs = dravik::table<4>(fsufa, nface);
  for (int t = 1; t <= nface; ++t) fs(1, t) = fs(2, t) = fs(3, t) = 0;

  // At most three distinct edges a triangle.
  DravikHashTable* tab =
      nface <= (INT_MAX - 1) / 3 ? dravik_NewHashTable(nface, 3 * nface) : nullptr;
  if (tab == nullptr) topo_memory("face-edge table", nullptr, nullptr, nullptr);

  PairList multi;
  int maxcon = 0;
  for (int t = 1; t <= nface; ++t) {
    if (bf(1, t) <= 0) continue;
    for (int j = 0; j < 3; ++j) {
      const int a = bf(lnoed[j][0] + 1, t), b = bf(lnoed[j][1] + 1, t);
      int* ent = dravik_HashTabFindTriVoi(tab, a, b);
      if (ent == nullptr) {
        dravik_AddHashTabTriVoi(tab, t, a, b, j);
        continue;
      }
      // Entry: a, b, first triangle, its local edge, triangles seen after it.
      const int f = ent[2], fe = ent[3], seen = ++ent[4];
      if (seen + 1 > maxcon) maxcon = seen + 1;
      if (seen == 1) {
        fs(j + 1, t) = f;
        fs(fe + 1, f) = t;
        continue;
      }
      if (seen == 2) {
        if (!multi.push(a, b)) topo_memory("lmedg", tab, multi.pairs, nullptr);
        const int g = fs(fe + 1, f);
        fs(fe + 1, f) = -g;
        if (g <= 1) continue;
        for (int k = 1; k <= 3; ++k) {
          if (fs(k, g) == f) {
            fs(k, g) = -f;
            break;
          }
        }
      }
      ring_insert(bf, fs, f, t, j, a, b);
    }
  }

  int nopen = 0;
  int* open = dravik_HashTableRidges(tab, &nopen);
  if (open == nullptr) topo_memory("lridg", tab, multi.pairs, nullptr);
  if (multi.count > 0) std::printf("  ## WARNING: DRAVIK: MAXIMAL EDGE CONNECTIVITY %d \n", maxcon);
  dravik_FreeHashTable(tab);

  if (nopen == 0) {
    std::free(open);
    open = nullptr;
  }
  *nridg = nopen;
  *lridg = open;
  *nmulc = multi.count;
  *lmedg = multi.pairs;
}

void dravik_qsortedge(int* nedge, int* inpoed) {
  if (*nedge <= 1) return;
  std::qsort(inpoed, static_cast<std::size_t>(*nedge), 2 * sizeof(int), cmp_idx);
}

void setbconi4(int /*npoin*/, int nboun, int nface, int nbrEdg, int* lpoib, int* bface, int* fsufa,
               int* lfasu, int* edg, int* bconi, int* stats) {
  stats[0] = stats[1] = stats[2] = 0;
  if (nboun <= 0) return;
  // Per row: the reference count, up to three references met, the line edges met, and whether a
  // side at the point parts two references.
  constexpr int kCols = 6;
  int* work = static_cast<int*>(std::calloc(static_cast<std::size_t>(nboun) * kCols, sizeof(int)));
  if (work == nullptr) {
    std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", "setbconi4", nullptr);
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  auto row = dravik::table<kCols>(work, nboun);
  auto bc = dravik::table<6>(bconi, nboun);
  auto bf = dravik::table<4>(bface, nface);
  auto fs = dravik::table<4>(fsufa, nface);
  auto lp = dravik::vec(lpoib);
  auto row_of = [&](int ip) {
    const int b = ip >= 1 ? lp(ip) : 0;
    return b >= 1 && b <= nboun ? b : 0;
  };
  auto line_end = [&](int ip) {
    const int b = row_of(ip);
    if (b != 0 && bc(4, b) == 2) bc(4, b) = 1;
    return b;
  };

  for (int i = 1; i <= nface; ++i) {
    if (bf(1, i) <= 0) continue;
    const int ref = lfasu[i - 1];
    for (int j = 0; j < 3; ++j) {
      const int b = row_of(bf(j + 1, i));
      if (b != 0) {
        int& count = row(1, b);
        const int known = count < 3 ? count : 3;
        bool seen = false;
        for (int k = 1; k <= known && !seen; ++k) seen = row(k + 1, b) == ref;
        if (!seen) {
          if (count < 3) row(count + 2, b) = ref;
          ++count;
        }
      }
      const int g = fs(j + 1, i);
      if (g <= 0) {
        line_end(bf(lnoed[j][0] + 1, i));
        line_end(bf(lnoed[j][1] + 1, i));
      } else if (lfasu[g - 1] != ref) {
        for (int k = 0; k < 2; ++k)
          if (const int e = row_of(bf(lnoed[j][k] + 1, i)); e != 0) row(6, e) = 1;
      }
    }
  }

  auto ed = dravik::table<4>(edg, nbrEdg);
  for (int e = 1; e <= nbrEdg; ++e)
    for (int k = 1; k <= 2; ++k)
      if (const int b = line_end(ed(k, e)); b != 0) ++row(5, b);

  int nsurf = 0, nline = 0, ncorn = 0;
  for (int b = 1; b <= nboun; ++b) {
    const int count = row(1, b);
    bc(2, b) = count >= 1 ? row(2, b) : 0;
    bc(3, b) = count == 1 ? row(2, b) : count >= 2 ? row(3, b) : 0;
    int& kind = bc(4, b);
    if (kind == 0) {
      ++ncorn;
    } else if (kind == 1) {
      if (row(5, b) == 2) {
        ++nline;
      } else {
        kind = 0;
        ++ncorn;
      }
    } else if (count == 1) {
      ++nsurf;
    } else if (count >= 2 && row(5, b) == 0 && row(6, b) == 0) {
      // Surfaces that touch at this point alone, along no side and no line: a pinch (domain
      // splitting leaves them). No line carries it, so it is held like a corner.
      kind = 0;
      ++ncorn;
    } else if (count == 2) {
      kind = 1;
      ++nline;
    }
  }
  std::free(work);
  stats[0] = nsurf;
  stats[1] = nline;
  stats[2] = ncorn;
}

void countbdry(int nboun, int* bconi) {
  int nsurf = 0, nline = 0, ncorn = 0;
  auto bc = dravik::table<6>(bconi, nboun);
  for (int b = 1; b <= nboun; ++b) {
    const int kind = bc(4, b);
    if (kind == 1)
      ++nline;
    else if (kind == 0)
      ++ncorn;
    else
      ++nsurf;
  }
  std::printf("  %10d Points inside surfaces \n", nsurf);
  std::printf("  %10d Points along  lines \n", nline);
  std::printf("  %10d Points corners  \n", ncorn);
}

}  // extern "C"
