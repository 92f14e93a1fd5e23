// The partitioning entry: colouring, component correction, migration, with reports and times.
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/timer.h"
#include "pintaro/internal.h"

using namespace dravik::pintaro;

extern "C" {

void Pnt_SetPartitionsFromRenumbering(int Imprim, int Lvl, int Mod, int NbrPar, int Dim, int NbrNod,
                                      int NbrVer, const double* Crd, int NbrElt, const int* Elt,
                                      const int* EltVoi, int* EltCol, double SumWrk,
                                      double* EltWrk) {
  mytime tColour, tComp, tMigr, tTotal;
  mytime* timers[4] = {&tColour, &tComp, &tMigr, &tTotal};
  for (mytime* t : timers) initTime(t), chrono(0, t);
  if (!EltCol)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR: Array to color the partitions is not provided\n");
  if (NbrPar == 0) fail(DRAVIK_EXIT_USAGE, "  ## ERROR: Number of partitions is set to zero\n");
  if (NbrPar < 0)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR: Number of partitions is negative: %d\n", NbrPar);
  if (NbrElt < 1) fail(DRAVIK_EXIT_USAGE, "  ## ERROR: No element to partition: %d\n", NbrElt);
  if (Mod < 1 || Mod > 3)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR Pnt_SubdomainColoring: wrong coloring mode\n");
  if (!Elt || !EltVoi)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR: pintaro: elements or neighbours not provided\n");
  chrono(1, &tTotal);
  MeshPart* m = Pnt_AllocMeshPartition(Dim, NbrPar, NbrElt, EltCol, SumWrk, EltWrk);
  auto report = [&](int stage) {
    if (stage > 1 && Imprim > 0) printf("\n  -- Merged partitions\n");
    if (Imprim > 5) print_part_lines(m);
    Pnt_PartitionsBalancingStatistics(Imprim, m);
  };
  dravik::run_entry(
      [&] {
        if (Imprim > 0 && Lvl > 0) printf("\n  === Level %d partitionning\n", Lvl);
        chrono(1, &tColour);
        Pnt_SubdomainColoring(Mod, Dim, NbrNod, NbrPar, NbrElt, Elt, EltVoi, m->ParWrk, EltWrk,
                              m->EltPar, m->Par);
        chrono(2, &tColour);
        Pnt_SetPartitionsElementsList(Imprim, m);
        report(1);
        if (Imprim >= 3 && Lvl > 0 && Crd)
          Pnt_WriteMeshPartitions("partitions_Brut", 0, -1, Imprim, Dim, NbrNod, NbrVer, Crd,
                                  NbrElt, Elt, EltVoi, m->EltPar);
        chrono(1, &tComp);
        Pnt_MergePartitionsConnectedComp(Imprim, NbrNod, m, Elt, EltVoi, EltWrk);
        chrono(2, &tComp);
        report(2);
        if (Imprim > 7 && Dim == 3 && NbrNod == 4 && Lvl > 0 && Crd)
          Pnt_WriteMeshPartitions("partitionsAvt", 0, Lvl, Imprim, Dim, NbrNod, NbrVer, Crd, NbrElt,
                                  Elt, EltVoi, m->EltPar);
        chrono(1, &tMigr);
        Pnt_MigrateElements(Imprim, Dim, NbrNod, NbrElt, Elt, EltVoi, m);
        chrono(2, &tMigr);
        report(3);
        if (Imprim > 7 && Crd)
          Pnt_WriteMeshPartitions("partitions", 1, Lvl, Imprim, Dim, NbrNod, NbrVer, Crd, NbrElt,
                                  Elt, EltVoi, m->EltPar);
      },
      [&] { Pnt_FreeMeshPartition(m); });
  Pnt_FreeMeshPartition(m);
  chrono(2, &tTotal);
  static const char* const labels[4] = {
      "\n    Initial              : ", "\n    CCo correction       : ",
      "\n    Migration            : ", "\n    Total (with stats/IO): "};
  printf("  -- Partitioning computation CPU time:");
  for (int i = 0; i < 4; i++) {
    printf("%s", labels[i]);
    printTime(timers[i]);
    printf("\t  Real ");
    printRealTime(timers[i]);
  }
  printf("\n");
}

}  // extern "C"
