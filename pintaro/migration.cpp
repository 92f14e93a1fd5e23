// Moves single elements from heavier parts into lighter neighbouring ones until the works are
// balanced; on surface meshes, keeps every triangle around a non-manifold edge in one part.
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "pintaro/internal.h"

using namespace dravik::pintaro;

namespace {

double part_value(const MeshPart* m, int p) {
  return m->EltWrk ? m->Par[p].SumWrk : static_cast<double>(m->Par[p].NbrElt);
}

// The receiving part stays clearly lighter than the giving part after the move.
bool worth_moving(const MeshPart* m, int e, int p, int q) {
  const double w = part_value(m, p);
  if (m->EltWrk) return 0.98 * w > m->Par[q].SumWrk + 2.0 * m->EltWrk[e];
  return 0.98 * w > m->Par[q].NbrElt + 2;
}

// The passes shared by both migrations; `allow(e, q)` may veto (or stop on) a move.
template <class Allow>
void migration_passes(int Imprim, int NbrNod, int NbrElt, const int* Elt, const int* EltVoi,
                      MeshPart* m, Allow&& allow) {
  printf("\n  -- Migration to balance partitions\n");
  const int nf = is_triangle(m->Dim, NbrNod) ? 3 : 4;
  dravik::run_entry([&] {
    std::vector<char> moved(static_cast<size_t>(NbrElt) + 1);
    for (int pass = 1; pass <= 20; pass++) {
      std::fill(moved.begin(), moved.end(), 0);
      int count = 0;
      for (int e = 1; e <= NbrElt; e++) {
        const int p = m->EltPar[e];
        const int* voi = EltVoi + 4 * static_cast<int64_t>(e);
        for (int i = 0; i < nf; i++) {
          const int n = voi[i];
          if (n <= 0 || moved[n]) continue;
          const int q = m->EltPar[n];
          if (q == p || !worth_moving(m, e, p, q) || !allow(e, q)) continue;
          move_element(m, e, q);
          moved[e] = 1;
          count++;
          break;
        }
      }
      const double pct = 100.0 * count / NbrElt;
      printf("     %d elements have been migrated (%4.2lf %%)\n", count, pct);
      Pnt_SetPartitionsElementsList(Imprim, m);
      Pnt_MergePartitionsConnectedComp(Imprim, NbrNod, m, Elt, EltVoi, m->EltWrk);
      const int balanced = Pnt_PartitionsBalancingStatistics(Imprim, m);
      if (balanced || pct <= 0.005) break;
    }
  });
}

}  // namespace

extern "C" {

void Pnt_MigrateElements(int Imprim, int Dim, int NbrNod, int NbrElt, const int* Elt,
                         const int* EltVoi, MeshPart* MshPar) {
  migration_passes(Imprim, NbrNod, NbrElt, Elt, EltVoi, MshPar, [](int, int) { return true; });
  if (Dim == 3 && NbrNod == 3)
    Pnt_NoManifoldOnTheSamePartition(Imprim, NbrElt, Elt, EltVoi, MshPar);
}

void Pnt_MigrateElements3d(int Imprim, int Dim, int NbrNod, int64_t*, int NbrElt, const int* Elt,
                           const int* EltVoi, int64_t*, MeshPart* MshPar) {
  if (Dim != 3 || NbrNod != 4)
    fail(DRAVIK_EXIT_USAGE,
         "  ## ERROR Pnt_MigrateElements3d: tetrahedra only (Dim %d, NbrNod %d)\n", Dim, NbrNod);
  const int* par = MshPar->EltPar;
  migration_passes(Imprim, NbrNod, NbrElt, Elt, EltVoi, MshPar, [&](int e, int q) {
    const int* voi = EltVoi + 4 * static_cast<int64_t>(e);
    int faces = 0, np[4];
    for (int i = 0; i < 4; i++) {
      np[i] = voi[i] > 0 ? par[voi[i]] : 0;
      faces += np[i] == q;
    }
    if (faces > 1) {
      printf("  find a neighboring partition with multiple (=%lld) neighbors\n",
             static_cast<long long>(faces));
      fail_out(DRAVIK_EXIT_ERROR,
               "  for tet %lld on part %lld : neigboring part %lld %lld %lld %lld \n",
               static_cast<long long>(e), static_cast<long long>(par[e]),
               static_cast<long long>(np[0]), static_cast<long long>(np[1]),
               static_cast<long long>(np[2]), static_cast<long long>(np[3]));
    }
    return true;
  });
}

void Pnt_NoManifoldOnTheSamePartition(int, int NbrElt, const int* Elt, const int* EltVoi,
                                      MeshPart* MshPar) {
  if (MshPar->Dim != 3) return;
  int* par = MshPar->EltPar;
  int count = 0;
  for (int t = 1; t <= NbrElt; t++) {
    for (int m = 0; m < 3; m++) {
      if (EltVoi[4 * static_cast<int64_t>(t) + m] >= 0) continue;
      const int p = par[t];
      for_each_around_edge(NbrElt, Elt, EltVoi, t, m, [&](int o) {
        if (par[o] != p) move_element(MshPar, o, p), count++;
        const int a = Elt[4 * static_cast<int64_t>(t) + kEdgeFirst[m]];
        const int b = Elt[4 * static_cast<int64_t>(t) + kEdgeSecond[m]];
        const int shared = edge_of(Elt, o, a, b);
        for (int k = 0; k < 3; k++) {
          if (k == shared || EltVoi[4 * static_cast<int64_t>(o) + k] >= 0) continue;
          for_each_around_edge(NbrElt, Elt, EltVoi, o, k, [&](int u) {
            if (par[u] != p) move_element(MshPar, u, p), count++;
          });
        }
      });
    }
  }
  printf("     %d elements have been migrated for no-manifold constraint\n", count);
  int split = 0;
  for (int t = 1; t <= NbrElt; t++)
    for (int m = 0; m < 3; m++) {
      if (EltVoi[4 * static_cast<int64_t>(t) + m] >= 0) continue;
      for_each_around_edge(NbrElt, Elt, EltVoi, t, m, [&](int o) { split += par[o] != par[t]; });
    }
  printf("     %d no-manifold edges share several partitions\n", split);
}

}  // extern "C"
