// First cut of the elements into parts: in numbering order, or breadth first over neighbours.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/foundation/exit.h"
#include "pintaro/internal.h"

using namespace dravik::pintaro;

namespace {

[[noreturn]] void out_of_parts(int e, int k, int NbrPar) {
  fail(DRAVIK_EXIT_ERROR,
       "  ## ERROR: Partition index out of bound for element %lld : 1 ?<? %lld ?<? %lld\n",
       static_cast<long long>(e), static_cast<long long>(k), static_cast<long long>(NbrPar));
}

// Count mode: the part of the i-th element coloured (from 1) among n, in 64-bit arithmetic.
int count_part(int NbrPar, int64_t i, int NbrElt) {
  return static_cast<int>((static_cast<int64_t>(NbrPar) * i) / (static_cast<int64_t>(NbrElt) + 1)) +
         1;
}

struct BfsState {
  int Mod, NbrPar, NbrElt;
  double ParWrk;
  const double* EltWrk;
  int* EltPar;
  Partition* Par;
  std::vector<int> queue;
  int take = 0, put = 0, k = 1, c = 0, bound = 2;
  bool restart = false;

  void colour(int e) {
    if (EltWrk) {
      EltPar[e] = k;
      Par[k].NbrElt++;
      Par[k].SumWrk += EltWrk[e];
      if (Par[k].SumWrk > ParWrk) {
        k++;
        if (k > NbrPar) {
          fprintf(stderr,
                  "  ## ERROR: Partition index out of bound for element %lld : 1 ?<? %lld ?<? "
                  "%lld\n",
                  static_cast<long long>(e), static_cast<long long>(k),
                  static_cast<long long>(NbrPar));
          fprintf(stderr, "  Each partition work must be %le  and total is %le\n", ParWrk,
                  NbrPar * ParWrk);
          double sum = 0;
          for (int l = 1; l <= NbrPar; l++) {
            sum += Par[l].SumWrk;
            fprintf(stderr, "  - Part[%d] : work = %le  =>  sum = %le\n", l, Par[l].SumWrk, sum);
          }
          dravik::raise_exit(DRAVIK_EXIT_ERROR);
        }
        if (Mod == 2) take = put = 0, restart = true;
      }
    } else {
      const int q = count_part(NbrPar, static_cast<int64_t>(c) + 1, NbrElt);
      if (Mod == 2 && q == bound) take = put = 0, restart = true, bound = q + 1;
      EltPar[e] = q;
      Par[q].NbrElt++;
    }
    c++;
    queue[++put] = e;
  }
};

}  // namespace

extern "C" {

void Pnt_SubdomainColoring(int Mod, int Dim, int NbrNod, int NbrPar, int NbrElt, const int* EltLst,
                           const int* EltVoi, double ParWrk, const double* EltWrk, int* EltPar,
                           Partition* Par) {
  switch (Mod) {
    case 1:
      Pnt_BasicColoring(NbrPar, NbrElt, ParWrk, EltWrk, EltPar, Par);
      break;
    case 2:
    case 3:
      Pnt_BFSColoring(Mod - 1, Dim, NbrNod, NbrPar, NbrElt, EltLst, EltVoi, ParWrk, EltWrk, EltPar,
                      Par);
      break;
    default:
      fail(DRAVIK_EXIT_USAGE, "  ## ERROR Pnt_SubdomainColoring: wrong coloring mode\n");
  }
}

void Pnt_BasicColoring(int NbrPar, int NbrElt, double ParWrk, const double* EltWrk, int* EltPar,
                       Partition* Par) {
  printf("\n  -- Element initial ordering coloring\n");
  if (EltWrk) {
    int k = 1;
    for (int e = 1; e <= NbrElt; e++) {
      EltPar[e] = k;
      Par[k].NbrElt++;
      Par[k].SumWrk += EltWrk[e];
      if (Par[k].SumWrk > ParWrk && ++k > NbrPar) out_of_parts(e, k, NbrPar);
    }
  } else {
    for (int e = 1; e <= NbrElt; e++) {
      const int q = count_part(NbrPar, e, NbrElt);
      if (q < 1 || q > NbrPar) out_of_parts(e, q, NbrPar);
      EltPar[e] = q;
      Par[q].NbrElt++;
    }
  }
}

void Pnt_BFSColoring(int Mod, int Dim, int NbrNod, int NbrPar, int NbrElt, const int* EltLst,
                     const int* EltVoi, double ParWrk, const double* EltWrk, int* EltPar,
                     Partition* Par) {
  printf(Mod == 2 ? "\n  -- Element BFS coloring with restart\n" : "\n  -- Element BFS coloring\n");
  if (NbrElt < 1) return;
  const bool tri = is_triangle(Dim, NbrNod);
  for (int e = 1; e <= NbrElt; e++) EltPar[e] = 0;
  dravik::run_entry([&] {
    BfsState s{Mod,    NbrPar, NbrElt, ParWrk,
               EltWrk, EltPar, Par,    std::vector<int>(static_cast<size_t>(NbrElt) + 1)};
    int seed = 1;
    while (s.c < NbrElt) {
      while (seed <= NbrElt && EltPar[seed] != 0) seed++;
      if (seed > NbrElt) break;
      s.colour(seed++);
      while (s.c < NbrElt && s.take != s.put) {
        const int e = s.queue[++s.take];
        if (s.take == 1) s.restart = false;
        for_each_neighbour(tri, NbrElt, EltLst, EltVoi, e, [&](int n) {
          if (!s.restart && EltPar[n] == 0) s.colour(n);
        });
      }
    }
  });
}

}  // extern "C"
