// Connected components of every part; the pieces other than the heaviest move whole into the
// lightest neighbouring part that touches them with its own heaviest piece.
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "pintaro/internal.h"

using namespace dravik::pintaro;

namespace {

bool triangles(const MeshPart* m, int NbrNod) { return is_triangle(m->Dim, NbrNod); }

// The non-primary, non-empty components of a part, in order.
template <class Visit>
void for_each_minor_component(Partition& par, Visit&& visit) {
  for (int c = 1; c <= par.NbrCco; c++)
    if (c != par.PrmCco && par.Cco[c].NbrElt != 0) visit(c, par.Cco[c]);
}

}  // namespace

extern "C" {

void Pnt_MergePartitionsConnectedComp(int Imprim, int NbrNod, MeshPart* MshPar, const int* Elt,
                                      const int* EltVoi, const double* EltWrk) {
  for (int e = 1; e <= MshPar->NbrElt; e++) MshPar->EltCco[e] = 0;
  if (Imprim > 0) printf("\n  -- Color connected components\n");
  for (int p = 1; p <= MshPar->NbrPar; p++)
    Pnt_GetPartitionsConnectedComp(Imprim, NbrNod, p, MshPar, Elt, EltVoi, EltWrk);
  if (Imprim > 0) printf("\n  -- Merge connected components\n");
  for (int ite = 1;; ite++) {
    int cor = 0, skp = 0;
    for (int p = 1; p <= MshPar->NbrPar; p++)
      Pnt_ConnectedCompElementsAndNeighbors(Imprim, NbrNod, ite, p, MshPar, Elt, EltVoi);
    MshPar->Mrk += MshPar->NbrPar + 1;
    if (Imprim > 6) printf("\n");
    for (int p = 1; p <= MshPar->NbrPar; p++)
      Pnt_CorrectPartitionsConnectedComp(Imprim, p, MshPar, EltWrk, &cor, &skp);
    printf("      %lld connected components merged\t%lld connected components skipped\n",
           static_cast<long long>(cor), static_cast<long long>(skp));
    if (cor == 0 || skp == 0) break;
  }
}

void Pnt_GetPartitionsConnectedComp(int Imprim, int NbrNod, int ParIdx, MeshPart* MshPar,
                                    const int* Elt, const int* EltVoi, const double* EltWrk) {
  Partition& par = MshPar->Par[ParIdx];
  if (par.Cco) {
    for (int c = 0; c <= par.NbrCco; c++) Pnt_FreeConnectedComp(&par.Cco[c]);
    free(par.Cco);
    par.Cco = nullptr;
  }
  const bool tri = triangles(MshPar, NbrNod);
  const int64_t stamp = MshPar->Mrk + 1;
  int* cco = MshPar->EltCco;
  dravik::run_entry([&] {
    int ncco = 0;
    std::vector<int> germ(1), count(1);
    std::vector<double> work(1);
    germ.reserve(65), count.reserve(65), work.reserve(65);
    std::vector<int> queue(static_cast<size_t>(par.NbrElt) + 1);
    int done = 0, pos = 0;
    while (done < par.NbrElt) {
      // Next germ: the first element after the previous germ without a component.
      while (++pos <= par.NbrElt && cco[par.EltLst[pos]] != 0) {
      }
      if (pos > par.NbrElt) break;
      const int g = par.EltLst[pos];
      if (MshPar->EltPar[g] != ParIdx) break;  // the list disagrees with EltPar: reported below
      const int c = ++ncco;
      cco[g] = c;
      germ.push_back(pos), count.push_back(1), work.push_back(EltWrk ? EltWrk[g] : 0.0);
      done++;
      int take = 0, put = 0;
      queue[++put] = g;
      while (take < put && done < par.NbrElt) {
        const int e = queue[++take];
        if (MshPar->EltMrk[e] == stamp)
          fail_out(DRAVIK_EXIT_TOPOLOGY, "  ## ERROR: Element %lld has been already viewed\n",
                   static_cast<long long>(e));
        MshPar->EltMrk[e] = stamp;
        for_each_neighbour(tri, MshPar->NbrElt, Elt, EltVoi, e, [&](int n) {
          if (MshPar->EltPar[n] != ParIdx || cco[n] != 0) return;
          if (put >= par.NbrElt)
            dravik::pintaro::fail(DRAVIK_EXIT_TOPOLOGY,
                                  "  ## ERROR: Some elements are missing while coloring connected "
                                  "component : %lld != %lld\n",
                                  static_cast<long long>(put + 1),
                                  static_cast<long long>(par.NbrElt));
          cco[n] = c;
          queue[++put] = n;
          count[c]++, done++;
          if (EltWrk) work[c] += EltWrk[n];
        });
      }
    }
    if (done != par.NbrElt)
      dravik::pintaro::fail(
          DRAVIK_EXIT_TOPOLOGY,
          "  ## ERROR: Some elements are missing while coloring connected component : %lld != "
          "%lld\n",
          static_cast<long long>(done), static_cast<long long>(par.NbrElt));
    // An empty part keeps one empty component.
    Pnt_AllocPartitionsConnectedComp(&par, ncco > 0 ? ncco : 1, 0);
    double best = 0;
    for (int c = 1; c <= ncco; c++) {
      par.Cco[c].Grm = germ[c];
      par.Cco[c].NbrElt = count[c];
      par.Cco[c].SumWrk = work[c];
      const double w = EltWrk ? work[c] : count[c];
      if (w > best) best = w, par.PrmCco = c;
    }
  });
  if (Imprim > 6)
    printf("     For Part %lld :  NbrCco = %lld\n", static_cast<long long>(ParIdx),
           static_cast<long long>(par.NbrCco));
  if (Imprim > 7) {
    for (int c = 1; c <= par.NbrCco; c++)
      printf("       - Cco %lld :  nbe =%8lld  wrk=%le  germ = %lld\n", static_cast<long long>(c),
             static_cast<long long>(par.Cco[c].NbrElt), par.Cco[c].SumWrk,
             static_cast<long long>(par.Cco[c].Grm));
    printf("       Primary Cco %lld \n", static_cast<long long>(par.PrmCco));
  }
  MshPar->Mrk++;
}

void Pnt_ConnectedCompElementsAndNeighbors(int Imprim, int NbrNod, int Ite, int ParIdx,
                                           MeshPart* MshPar, const int* Elt, const int* EltVoi) {
  Partition& par = MshPar->Par[ParIdx];
  if (par.NbrCco <= 1) return;
  const bool tri = triangles(MshPar, NbrNod);
  const int64_t stamp = MshPar->Mrk + 1;
  for_each_minor_component(par, [&](int c, ConnComp& cc) {
    // Lists allocated in the first pass are reused: a minor component never grows.
    (void)Ite;
    if (!cc.EltLst) {
      Pnt_AllocConnectedCompElt(&cc, cc.NbrElt);
      Pnt_AllocConnectedCompVoi(&cc, 64);
    }
    cc.NbrVoi = 0;
    const int g = par.EltLst[cc.Grm];
    cc.EltLst[1] = g;
    if (MshPar->EltMrk[g] == stamp)
      fail_out(DRAVIK_EXIT_TOPOLOGY, "  ## ERROR: Germ element %lld is already in pile !\n",
               static_cast<long long>(g));
    MshPar->EltMrk[g] = stamp;
    int n = 1;
    for (int i = 1; i <= n; i++) {
      for_each_neighbour(tri, MshPar->NbrElt, Elt, EltVoi, cc.EltLst[i], [&](int f) {
        const int q = MshPar->EltPar[f], r = MshPar->EltCco[f];
        if (q == ParIdx && r == c) {
          if (MshPar->EltMrk[f] == stamp) return;
          if (n >= cc.NbrElt)
            fail(DRAVIK_EXIT_TOPOLOGY,
                 "  ## ERROR: pintaro: component %d of part %d holds more than its %d elements\n",
                 c, ParIdx, cc.NbrElt);
          MshPar->EltMrk[f] = stamp;
          cc.EltLst[++n] = f;
        } else {
          Pnt_AddNeighboringPartition(&cc, q, r);
        }
      });
    }
    if (n != cc.NbrElt)
      fail(DRAVIK_EXIT_TOPOLOGY,
           "  ## ERROR: pintaro: component %d of part %d reaches %d of its %d elements\n", c,
           ParIdx, n, cc.NbrElt);
    if (Imprim > 7) {
      printf("     ** Part %lld Cco %lld with %lld elements has %lld neighboring partitions\n",
             static_cast<long long>(ParIdx), static_cast<long long>(c),
             static_cast<long long>(cc.NbrElt), static_cast<long long>(cc.NbrVoi));
      for (int v = 1; v <= cc.NbrVoi; v++)
        printf("       - Voi %lld is Part %lld and Cco %lld\n", static_cast<long long>(v),
               static_cast<long long>(cc.ParVoi[v]), static_cast<long long>(cc.CcoVoi[v]));
    }
  });
}

void Pnt_AddNeighboringPartition(ConnComp* Cco, int idxPar, int idxCco) {
  for (int v = 1; v <= Cco->NbrVoi; v++)
    if (Cco->ParVoi[v] == idxPar && Cco->CcoVoi[v] == idxCco) return;
  if (Cco->NbrVoi >= Cco->NbrVoiMax) Pnt_ReallocConnectedCompVoi(Cco, 2 * Cco->NbrVoiMax);
  Cco->NbrVoi++;
  Cco->ParVoi[Cco->NbrVoi] = idxPar;
  Cco->CcoVoi[Cco->NbrVoi] = idxCco;
}

void Pnt_CorrectPartitionsConnectedComp(int Imprim, int ParIdx, MeshPart* MshPar,
                                        const double* EltWrk, int* NbrCor, int* NbrSkp) {
  Partition* parts = MshPar->Par;
  Partition& par = parts[ParIdx];
  if (par.NbrCco == 1) return;
  for_each_minor_component(par, [&](int c, ConnComp& cc) {
    if (Imprim > 7)
      printf("     ** Try to merge Part %lld Cco %lld with %lld elements and %le work\n",
             static_cast<long long>(ParIdx), static_cast<long long>(c),
             static_cast<long long>(cc.NbrElt), cc.SumWrk);
    int best = 0;
    double bestWrk = 1e100;
    int bestNbe = MshPar->NbrElt + 2;
    for (int v = 1; v <= cc.NbrVoi; v++) {
      const int q = cc.ParVoi[v], r = cc.CcoVoi[v];
      if (r == 0 || r != parts[q].PrmCco) continue;
      if (EltWrk ? parts[q].SumWrk < bestWrk : parts[q].NbrElt < bestNbe) {
        best = v, bestWrk = parts[q].SumWrk, bestNbe = parts[q].NbrElt;
        if (Imprim > 7) {
          if (EltWrk)
            printf("     -> see primary partition %lld (cco %lld) with wrk %le\n",
                   static_cast<long long>(q), static_cast<long long>(r), parts[q].SumWrk);
          else
            printf("     -> see primary partition %lld (cco %lld) with nbe %lld\n",
                   static_cast<long long>(q), static_cast<long long>(r),
                   static_cast<long long>(parts[q].NbrElt));
        }
      }
    }
    if (best == 0) {
      (*NbrSkp)++;
      if (Imprim > 7) {
        printf("     ** Cannot merge Part %lld Cco %lld with %lld elements\n",
               static_cast<long long>(ParIdx), static_cast<long long>(c),
               static_cast<long long>(cc.NbrElt));
        printf("        List of elemnts :");
        for (int i = 1; i <= cc.NbrElt; i++) printf(" %lld ", static_cast<long long>(cc.EltLst[i]));
        printf("\n");
      }
      return;
    }
    const int q = cc.ParVoi[best], r = cc.CcoVoi[best];
    if (Imprim > 7)
      printf("     -> can be merge with primary partition %lld with nbe %lld\n",
             static_cast<long long>(q), static_cast<long long>(parts[q].NbrElt));
    (*NbrCor)++;
    ConnComp& into = parts[q].Cco[r];
    for (int i = 1; i <= cc.NbrElt; i++) {
      const int e = cc.EltLst[i];
      move_element(MshPar, e, q);
      MshPar->EltCco[e] = r;
      into.NbrElt++;
      if (MshPar->EltWrk) into.SumWrk += MshPar->EltWrk[e];
    }
    cc.SumWrk = 0;
    cc.NbrElt = 0;
  });
}

}  // extern "C"
