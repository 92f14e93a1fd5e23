// Launches with extra arguments, the call forms they select, and the kernel-callable entry
// points (every argument by reference).
#include <array>
#include <cstdarg>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace dravik::kovala {

namespace {

template <std::size_t>
using Ptr = void*;

// prc(&first, &last, &thread, a1, ..., aN)
template <std::size_t... I>
void call_by_ref(void* prc, int* beg, int* end, int* pth, void* const* ext,
                 std::index_sequence<I...>) {
  using Fn = void (*)(int*, int*, int*, Ptr<I>...);
  reinterpret_cast<Fn>(prc)(beg, end, pth, ext[I]...);
}
// prc(first, last, thread, a1, ..., aN)
template <std::size_t... I>
void call_by_val(void* prc, int beg, int end, int pth, void* const* ext,
                 std::index_sequence<I...>) {
  using Fn = void (*)(int, int, int, Ptr<I>...);
  reinterpret_cast<Fn>(prc)(beg, end, pth, ext[I]...);
}
// prc(a1, ..., aN)
template <std::size_t... I>
void call_args(void* prc, void* const* ext, std::index_sequence<I...>) {
  using Fn = void (*)(Ptr<I>...);
  reinterpret_cast<Fn>(prc)(ext[I]...);
}

template <std::size_t N>
void ref_entry(void* prc, int* beg, int* end, int* pth, void* const* ext) {
  call_by_ref(prc, beg, end, pth, ext, std::make_index_sequence<N>{});
}
template <std::size_t N>
void val_entry(void* prc, int beg, int end, int pth, void* const* ext) {
  call_by_val(prc, beg, end, pth, ext, std::make_index_sequence<N>{});
}
template <std::size_t N>
void args_entry(void* prc, void* const* ext) {
  call_args(prc, ext, std::make_index_sequence<N>{});
}

template <std::size_t... N>
constexpr auto ref_table(std::index_sequence<N...>) {
  return std::array{&ref_entry<N>...};
}
template <std::size_t... N>
constexpr auto val_table(std::index_sequence<N...>) {
  return std::array{&val_entry<N>...};
}
template <std::size_t... N>
constexpr auto args_table(std::index_sequence<N...>) {
  return std::array{&args_entry<N>...};
}

constexpr auto RefCalls = ref_table(std::make_index_sequence<MaxExtArg + 1>{});
constexpr auto ValCalls = val_table(std::make_index_sequence<MaxExtArg + 1>{});
constexpr auto ArgCalls = args_table(std::make_index_sequence<MaxExtArg + 1>{});

// Stores the NmbArg pointers that follow in the context's table of extra arguments.
void store_args(ParSct* par, int NmbArg, va_list ap) {
  for (int i = 0; i < NmbArg; i++) par->ExtArgTab[i] = va_arg(ap, void*);
}

}  // namespace

void call_loop(ParSct* par, void* prc, int BegIdx, int EndIdx, int PthIdx, void* arg) {
  if (par->NmbRefArg) {
    int beg = BegIdx, end = EndIdx, pth = PthIdx;
    RefCalls[par->NmbRefArg](prc, &beg, &end, &pth, par->ExtArgTab);
  } else if (par->NmbVarArg) {
    ValCalls[par->NmbVarArg](prc, BegIdx, EndIdx, PthIdx, par->ExtArgTab);
  } else {
    reinterpret_cast<KovalaLoopPrc>(prc)(BegIdx, EndIdx, PthIdx, arg);
  }
}

void call_pipeline(void* prc, int NmbArg, void* const* ExtArgTab, void* arg) {
  if (NmbArg)
    ArgCalls[NmbArg](prc, ExtArgTab);
  else
    reinterpret_cast<KovalaPipPrc>(prc)(arg);
}

}  // namespace dravik::kovala

using namespace dravik::kovala;

extern "C" {

float LaunchParallelMultiArg(int64_t ParIdx, int TypIdx1, int TypIdx2, void* prc, int NmbArg, ...) {
  ParSct* par = context(ParIdx);
  if (!par || NmbArg > MaxExtArg || NmbArg < 0) return -1.0f;
  va_list ap;
  va_start(ap, NmbArg);
  store_args(par, NmbArg, ap);
  va_end(ap);
  par->NmbVarArg = NmbArg;
  int code;
  float res = launch(par, TypIdx1, TypIdx2, prc, nullptr, &code);
  par->NmbVarArg = 0;
  if (code) dravik::raise_exit(code);
  return res;
}

int64_t initparallel(int* NmbCpu) { return InitParallel(*NmbCpu); }
void stopparallel(int64_t* ParIdx) { StopParallel(*ParIdx); }
int newtype(int64_t* ParIdx, int* NmbLin) { return NewType(*ParIdx, *NmbLin); }
void freetype(int64_t* ParIdx, int* TypIdx) { FreeType(*ParIdx, *TypIdx); }
int begindependency(int64_t* ParIdx, int* TypIdx1, int* TypIdx2) {
  return BeginDependency(*ParIdx, *TypIdx1, *TypIdx2);
}
void adddependency(int64_t* ParIdx, int* idx1, int* idx2) { AddDependency(*ParIdx, *idx1, *idx2); }
void enddependency(int64_t* ParIdx, float* DepSta) { EndDependency(*ParIdx, DepSta); }

float launchparallel(int64_t* ParIdx, int* typ1, int* typ2, void* prc, int* NmbArg, ...) {
  ParSct* par = context(*ParIdx);
  // The argument table holds 20 pointers; a count of 0 would silently pick the plain form.
  if (!par || *NmbArg < 1 || *NmbArg > MaxExtArg) return -1.0f;
  va_list ap;
  va_start(ap, NmbArg);
  store_args(par, *NmbArg, ap);
  va_end(ap);
  par->NmbRefArg = *NmbArg;
  int code;
  float res = launch(par, *typ1, *typ2, prc, nullptr, &code);
  par->NmbRefArg = 0;
  if (code) dravik::raise_exit(code);
  return res;
}

int launchpipeline(int64_t* ParIdx, int* NmbDep, int* DepTab, void* prc, int* NmbArg, ...) {
  ParSct* par = context(*ParIdx);
  if (!par || *NmbArg < 1 || *NmbArg > MaxExtArg) return 0;
  va_list ap;
  va_start(ap, NmbArg);
  store_args(par, *NmbArg, ap);
  va_end(ap);
  par->NmbRefArg = *NmbArg;
  int idx = LaunchPipeline(*ParIdx, reinterpret_cast<KovalaPipPrc>(prc), nullptr, *NmbDep, DepTab);
  par->NmbRefArg = 0;
  return idx;
}

void waitpipeline(int64_t* ParIdx) { WaitPipeline(*ParIdx); }

void parallelmemclear(int64_t* ParIdx, void* array, int* siz) {
  if (*siz > 0) ParallelMemClear(*ParIdx, array, static_cast<size_t>(*siz));
}

void getkovalainformation(int64_t* ParIdx, int* NmbCpu, int* NmbTyp) {
  GetKovalaInformation(*ParIdx, NmbCpu, NmbTyp);
}
int getnumberofcores(void) { return GetNumberOfCores(); }
double getwallclock(void) { return GetWallClock(); }

}  // extern "C"
