// The partition record, its part and component records, the per-part element lists and the
// balance statistics.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "pintaro/internal.h"

namespace dravik::pintaro {

namespace {
[[noreturn]] void vfail(FILE* out, int code, const char* fmt, va_list ap) {
  vfprintf(out, fmt, ap);
  fflush(out);
  raise_exit(code);
}
}  // namespace

void fail(int code, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfail(stderr, code, fmt, ap);
}

void fail_out(int code, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfail(stdout, code, fmt, ap);
}

void* alloc(size_t bytes) {
  void* p = malloc(bytes > 0 ? bytes : 1);
  if (!p) fail(DRAVIK_EXIT_MEMORY, "  ## ERROR: pintaro: cannot allocate %zu bytes\n", bytes);
  return p;
}

void* alloc_zero(size_t count, size_t size) {
  void* p = calloc(count > 0 ? count : 1, size);
  if (!p)
    fail(DRAVIK_EXIT_MEMORY, "  ## ERROR: pintaro: cannot allocate %zu bytes\n", count * size);
  return p;
}

void* resize(void* p, size_t bytes) {
  void* q = realloc(p, bytes > 0 ? bytes : 1);
  if (!q) fail(DRAVIK_EXIT_MEMORY, "  ## ERROR: pintaro: cannot allocate %zu bytes\n", bytes);
  return q;
}

void print_part_lines(const MeshPart* m) {
  for (int i = 1; i <= m->NbrPar; i++)
    printf("     Partition[%lld] contains %lld elements and work is %le\n",
           static_cast<long long>(i), static_cast<long long>(m->Par[i].NbrElt), m->Par[i].SumWrk);
}

}  // namespace dravik::pintaro

using namespace dravik::pintaro;

extern "C" {

MeshPart* Pnt_AllocMeshPartition(int Dim, int NbrPar, int NbrElt, int* EltCol, double SumWrk,
                                 double* EltWrk) {
  if (!EltCol)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR: Array to color the partitions is not provided\n");
  if (NbrPar < 1)
    fail(DRAVIK_EXIT_USAGE, "  ## ERROR: Number of partitions must be positive: %d\n", NbrPar);
  if (NbrElt < 1) fail(DRAVIK_EXIT_USAGE, "  ## ERROR: No element to partition: %d\n", NbrElt);
  auto* m = static_cast<MeshPart*>(alloc_zero(1, sizeof(MeshPart)));
  m->Dim = Dim;
  m->Mrk = 0;
  m->NbrElt = NbrElt;
  m->NbrPar = NbrPar;
  m->EltPar = EltCol;
  m->EltCco = static_cast<int*>(alloc_zero(NbrElt + 1, sizeof(int)));
  m->EltMrk = static_cast<int64_t*>(alloc_zero(NbrElt + 1, sizeof(int64_t)));
  m->Par = static_cast<Partition*>(alloc(sizeof(Partition) * (NbrPar + 1)));
  for (int i = 0; i <= NbrPar; i++) Pnt_InitPartition(&m->Par[i]);
  m->SumWrk = 1.001 * SumWrk;
  m->ParWrk = m->SumWrk / NbrPar;
  m->EltWrk = EltWrk;
  return m;
}

void Pnt_FreeMeshPartition(MeshPart* MshPar) {
  if (!MshPar) return;
  free(MshPar->EltCco);
  free(MshPar->EltMrk);
  if (MshPar->Par)
    for (int i = 0; i <= MshPar->NbrPar; i++) Pnt_FreePartition(&MshPar->Par[i]);
  free(MshPar->Par);
  free(MshPar);
}

void Pnt_FreeConnectedComp(ConnComp* Cco) {
  free(Cco->EltLst);
  free(Cco->ParVoi);
  free(Cco->CcoVoi);
  Cco->EltLst = Cco->ParVoi = Cco->CcoVoi = nullptr;
}

void Pnt_FreePartition(Partition* Par) {
  free(Par->EltLst);
  Par->EltLst = nullptr;
  if (Par->Cco) {
    for (int c = 0; c <= Par->NbrCco; c++) Pnt_FreeConnectedComp(&Par->Cco[c]);
    free(Par->Cco);
  }
  Par->Cco = nullptr;
}

void Pnt_InitPartition(Partition* Par) { memset(Par, 0, sizeof *Par); }

void Pnt_InitConnectedComp(ConnComp* Cco) { memset(Cco, 0, sizeof *Cco); }

void Pnt_AllocPartitionsElements(Partition* Par, int NbrElt) {
  Par->NbrEltMax = static_cast<int>(1.1 * NbrElt);
  Par->NbrElt = NbrElt;
  Par->EltLst = alloc_n<int>(static_cast<size_t>(Par->NbrEltMax) + 1);
}

void Pnt_ReallocPartitionsElements(Partition* Par, int NbrElt) {
  if (Par->NbrEltMax < NbrElt) {
    Par->NbrEltMax = static_cast<int>(1.1 * NbrElt);
    Par->EltLst = static_cast<int*>(
        resize(Par->EltLst, sizeof(int) * (static_cast<size_t>(Par->NbrEltMax) + 1)));
  }
  Par->NbrElt = NbrElt;
}

void Pnt_AllocPartitionsConnectedComp(Partition* Par, int NbrCco, int PrmCco) {
  Par->NbrCco = NbrCco;
  Par->PrmCco = PrmCco;
  Par->Cco = alloc_n<ConnComp>(static_cast<size_t>(NbrCco) + 1);
  for (int c = 0; c <= NbrCco; c++) Pnt_InitConnectedComp(&Par->Cco[c]);
}

void Pnt_AllocConnectedCompElt(ConnComp* Cco, int Nbe) {
  Cco->EltLst = alloc_n<int>(static_cast<size_t>(Nbe) + 1);
}

void Pnt_AllocConnectedCompVoi(ConnComp* Cco, int NbvMax) {
  Cco->NbrVoiMax = NbvMax;
  // One spare slot: the pairs are stored from index 1.
  Cco->ParVoi = alloc_n<int>(static_cast<size_t>(NbvMax) + 1);
  Cco->CcoVoi = alloc_n<int>(static_cast<size_t>(NbvMax) + 1);
}

void Pnt_ReallocConnectedCompVoi(ConnComp* Cco, int NbvMax) {
  Cco->NbrVoiMax = NbvMax;
  const size_t bytes = sizeof(int) * (static_cast<size_t>(NbvMax) + 1);
  Cco->ParVoi = static_cast<int*>(resize(Cco->ParVoi, bytes));
  Cco->CcoVoi = static_cast<int*>(resize(Cco->CcoVoi, bytes));
}

void Pnt_SetPartitionsElementsList(int, MeshPart* MshPar) {
  Partition* par = MshPar->Par;
  for (int i = 1; i <= MshPar->NbrPar; i++) {
    if (par[i].EltLst)
      Pnt_ReallocPartitionsElements(&par[i], par[i].NbrElt);
    else
      Pnt_AllocPartitionsElements(&par[i], par[i].NbrElt);
  }
  // Fill counters; a count that disagrees with EltPar would write past a list.
  int* fill = static_cast<int*>(alloc_zero(MshPar->NbrPar + 1, sizeof(int)));
  for (int e = 1; e <= MshPar->NbrElt; e++) {
    const int p = MshPar->EltPar[e];
    if (p < 1 || p > MshPar->NbrPar || fill[p] >= par[p].NbrElt) {
      free(fill);
      fail(DRAVIK_EXIT_TOPOLOGY,
           "  ## ERROR: pintaro: element %d has part %d, which disagrees with the part counts\n", e,
           p);
    }
    par[p].EltLst[++fill[p]] = e;
  }
  free(fill);
}

int Pnt_PartitionsBalancingStatistics(int Imprim, MeshPart* MshPar) {
  const bool work = MshPar->EltWrk != nullptr;
  const int n = MshPar->NbrPar;
  const double avg = work ? MshPar->ParWrk : static_cast<double>(MshPar->NbrElt) / n;
  const double tot = work ? MshPar->SumWrk : static_cast<double>(MshPar->NbrElt);
  double vmin = 1e30, vmax = 0, sumabs = 0, dpos = 0, dneg = 0;
  long long imin = 0, imax = 0;
  for (int i = 1; i <= n; i++) {
    const double v = work ? MshPar->Par[i].SumWrk : static_cast<double>(MshPar->Par[i].NbrElt);
    if (v < vmin) vmin = v, imin = i;
    if (v > vmax) vmax = v, imax = i;
    const double d = v - avg;
    sumabs += std::fabs(d);
    if (d > dpos) dpos = d;
    if (d <= 0 && d < dneg) dneg = d;
  }
  if (Imprim > 0) {
    printf("\n  -- Mesh partitions statistics:\n");
    printf("     - Work      : Avg %10.0lf\tMin %10.0lf (%lld)\tMax %10.0lf (%lld)\n", avg, vmin,
           imin, vmax, imax);
    printf("     - Delta work: Avg %10.0lf\tMin %10.0lf (%lld)\tMax %10.0lf (%lld)\n", sumabs / n,
           dneg, imin, dpos, imax);
    printf("     - Theoretical speed-up %4.2lf for max %4.2lf (Amdahl Law)\n", tot / vmax,
           static_cast<double>(n));
    printf("\n");
  }
  return 100.0 * dpos / avg < 1.0 ? 1 : 0;
}

}  // extern "C"
