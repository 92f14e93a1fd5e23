// Completes a partial assignment of tetrahedra to parts, layer by layer through face
// neighbours, then corrects the parts that fell apart.
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "pintaro/internal.h"

using namespace dravik::pintaro;

extern "C" {

void Pnt_PropagatePartitionsInsideTheVolume(int Imprim, int NbrPar, int Dim, int NbrNod, int NbrVer,
                                            const double* Crd, int NbrElt, const int* Elt,
                                            const int* EltVoi, int* EltRef, double SumWrk,
                                            double* EltWrk) {
  if (Imprim > 0) printf("\n  -- Propagate partitions inside the volume\n");
  if (is_triangle(Dim, NbrNod))
    fail(DRAVIK_EXIT_USAGE,
         "  ## ERROR: Pnt_PropagatePartitionsInsideTheVolume not yet implemented for planar or "
         "surfacic domain !!!\n");
  if (!EltRef || NbrPar < 1 || NbrElt < 1)
    fail(DRAVIK_EXIT_USAGE,
         "  ## ERROR: Pnt_PropagatePartitionsInsideTheVolume: %d parts, %d elements%s\n", NbrPar,
         NbrElt, EltRef ? "" : ", no part array");
  for (int e = 1; e <= NbrElt; e++)
    if (EltRef[e] < 0 || EltRef[e] > NbrPar)
      fail(DRAVIK_EXIT_USAGE,
           "  ## ERROR: Pnt_PropagatePartitionsInsideTheVolume: element %d has part %d, not in "
           "0..%d\n",
           e, EltRef[e], NbrPar);
  MeshPart* m = nullptr;
  dravik::run_entry(
      [&] {
        std::vector<int> cand(EltRef, EltRef + NbrElt + 1);
        long long assigned = 0;
        for (int e = 1; e <= NbrElt; e++) assigned += EltRef[e] > 0;
        if (Imprim > 1)
          printf(
              "     %lld elements have been assigned to a partition for a total of %lld "
              "elements\n",
              assigned, static_cast<long long>(NbrElt));
        while (assigned < NbrElt) {
          for (int e = 1; e <= NbrElt; e++) {
            if (EltRef[e] == 0) continue;
            for (int i = 0; i < 4; i++) {
              const int n = EltVoi[4 * static_cast<int64_t>(e) + i];
              if (n > 0 && EltRef[n] == 0) cand[n] = EltRef[e];
            }
          }
          long long layer = 0;
          for (int e = 1; e <= NbrElt; e++)
            if (EltRef[e] == 0 && cand[e] != 0) EltRef[e] = cand[e], layer++;
          assigned += layer;
          if (Imprim > 1)
            printf("     %lld tets have been assigned to a partition for a total of %lld tets\n",
                   assigned, static_cast<long long>(NbrElt));
          // Tetrahedra that touch no assigned one would never receive a part.
          if (layer == 0)
            fail(DRAVIK_EXIT_ERROR,
                 "  ## ERROR: Pnt_PropagatePartitionsInsideTheVolume: %lld tetrahedra touch no "
                 "assigned tetrahedron\n",
                 static_cast<long long>(NbrElt) - assigned);
        }
        if (Imprim > 7 && Crd)
          Pnt_WriteMeshPartitions("tata", 0, 0, Imprim, 3, NbrNod, NbrVer, Crd, NbrElt, Elt, EltVoi,
                                  EltRef);
        m = Pnt_AllocMeshPartition(Dim, NbrPar, NbrElt, EltRef, SumWrk, EltWrk);
        for (int e = 1; e <= NbrElt; e++) {
          m->Par[EltRef[e]].NbrElt++;
          if (EltWrk) m->Par[EltRef[e]].SumWrk += EltWrk[e];
        }
        Pnt_SetPartitionsElementsList(Imprim, m);
        Pnt_MergePartitionsConnectedComp(Imprim, NbrNod, m, Elt, EltVoi, EltWrk);
        if (Imprim > 5) print_part_lines(m);
        Pnt_PartitionsBalancingStatistics(Imprim, m);
      },
      [&] { Pnt_FreeMeshPartition(m); });
  Pnt_FreeMeshPartition(m);
}

}  // extern "C"
