// The records behind a kovala context handle. Private to the library and its tests.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/foundation/exit.h"
#include "kovala/kovala.h"

namespace dravik::kovala {

constexpr int MaxPth = 1024;       // threads of a context
constexpr int MaxTyp = 100;        // entity types, numbered 1..MaxTyp
constexpr int MaxItl = 32;         // intervals of a big block
constexpr int MaxExtArg = 20;      // extra arguments of a launch
constexpr int MaxBufWrk = 256;     // hand-out buffer of the dependency-aware launch
constexpr int MaxPipDep = 100;     // dependencies of a pipeline
constexpr int MaxTotPip = 65536;   // pipelines in the life of a context
constexpr int SmlWrkPerCpu = 128;  // small blocks a thread
constexpr int DepGrpPerCpu = 512;  // dependency groups a thread
constexpr int GrowthFactor = 2;    // room kept in type tables for growth

struct ParSct;

struct WrkSct {
  int BegIdx, EndIdx;
  int ItlTab[MaxItl][2];
  int NmbDep;
  unsigned* DepWrdTab;
  WrkSct *pre, *nex;
};

struct TypSct {
  int NmbLin, MaxNmbLin, NmbSmlWrk, SmlWrkSiz, DepWrkSiz, NmbDepWrd;
  unsigned* DepWrdMat;
  unsigned* RunDepTab;
  WrkSct* SmlWrkTab;
  WrkSct* BigWrkTab;
  // Room of SmlWrkTab, blocks owning a slice of DepWrdMat, and the words of a slice that
  // launches compare (NmbDepWrd, more once UpdateDependency reached groups of added lines).
  int SmlWrkMax, DepNmbBlk, DepWrdLen;
};

struct PthSct {
  int idx;
  char* ClrAdr;
  std::size_t ClrSiz;  // bytes this thread clears (the last one takes the remainder)
  std::size_t StkSiz;
  void* UsrStk;
  WrkSct* wrk;
  pthread_mutex_t mtx;
  pthread_cond_t cnd;
  pthread_t pth;
  pthread_attr_t atr;
  ParSct* par;
  bool wake;     // a command is waiting for this thread (guarded by mtx)
  bool started;  // pth was created and must be joined
};

struct PipSct {
  int idx, NmbRefArg, NmbDep;
  int DepTab[MaxPipDep];
  void* prc;
  void* arg;
  void* ExtArgTab[MaxExtArg];
  std::size_t StkSiz;
  void* UsrStk;
  pthread_attr_t atr;
  pthread_t pth;
  ParSct* par;
  PipSct* nex;  // list of pipelines whose thread is still to be joined
  bool done;    // the procedure has returned (guarded by PipMtx)
};

struct ParSct {
  int NmbCpu, WrkCpt, NmbPip, PenPip, RunPip, BufMax, BufCpt, req, cmd;
  std::size_t ClrLinSiz;
  unsigned* PipWrd;
  int SizMul, NmbRefArg, NmbVarArg;
  std::size_t StkSiz;
  void* ExtArgTab[MaxExtArg];
  float sta[2];
  void* prc;
  void* arg;
  pthread_cond_t ParCnd, PipCnd;
  pthread_mutex_t ParMtx, PipMtx;
  PthSct* PthTab;
  TypSct* TypTab;
  TypSct *CurTyp, *DepTyp, *typ1, *typ2;
  WrkSct* NexWrk;
  WrkSct* BufWrk[MaxBufWrk];
  // First exit code raised by a loop procedure in the current operation (ParMtx), and by a
  // pipeline not yet reported (PipMtx); threads holding a block now (ParMtx); pipelines
  // to join.
  int ExiCod, PipExi, NmbBsy;
  PipSct* PipLst;
};

enum Cmd { CmdBig = 0, CmdSml = 1, CmdClr = 2, CmdStop = 3 };

inline ParSct* context(int64_t ParIdx) {
  return reinterpret_cast<ParSct*>(static_cast<intptr_t>(ParIdx));
}

inline TypSct* type_of(ParSct* par, int TypIdx) {
  if (!par || TypIdx < 1 || TypIdx > MaxTyp) return nullptr;
  return &par->TypTab[TypIdx];
}

// Runs one operation of the pool; the exported launches raise the returned exit code once
// they have restored the context.
float launch(ParSct* par, int TypIdx1, int TypIdx2, void* prc, void* PtrArg, int* code);
void release_type(TypSct* typ);
// Waits for every pending pipeline, joins their threads and returns the exit code one of
// them raised (0 if none), clearing it.
int await_pipelines(ParSct* par);

// Hooks through which the library starts threads and reads a thread's stack size, so that
// tests can make them fail.
struct Hooks {
  int (*create)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  int (*stack_size)(std::size_t*);
};
Hooks& hooks();

// Calls a loop or pipeline procedure in the form the context's extra arguments select.
void call_loop(ParSct* par, void* prc, int BegIdx, int EndIdx, int PthIdx, void* arg);
void call_pipeline(void* prc, int NmbArg, void* const* ExtArgTab, void* arg);

// Runs body on a worker, returning 0 or the exit code it raised; no exception leaves a
// worker thread, so any other one becomes the closest exit code.
template <class Body>
int run_caught(Body&& body) noexcept {
  try {
    body();
  } catch (const FatalExit& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return DRAVIK_EXIT_MEMORY;
  } catch (...) {
    return DRAVIK_EXIT_INTERNAL;
  }
  return 0;
}

}  // namespace dravik::kovala
