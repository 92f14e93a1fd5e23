// Parallel context: the pool of worker threads, the command protocol between the launching
// thread and the workers, plain launches, parallel clearing and the end of a context.
//
// Locks: the context mutex guards every field of the current operation; each worker's own
// mutex guards only its `wake` flag. The launching thread takes a worker's mutex while it
// holds the context mutex (to wake that worker); a worker never holds its own mutex while it
// takes the context mutex, so the two are always taken in that one order.
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace dravik::kovala {

WrkSct* handout(ParSct* par, PthSct* th);

namespace {

int create_thread(pthread_t* pth, const pthread_attr_t* atr, void* (*fn)(void*), void* arg) {
  return pthread_create(pth, atr, fn, arg);
}

int query_stack_size(std::size_t* siz) {
  pthread_attr_t atr;
  if (pthread_getattr_np(pthread_self(), &atr) != 0) return -1;
  int rc = pthread_attr_getstacksize(&atr, siz);
  pthread_attr_destroy(&atr);
  return rc == 0 ? 0 : -1;
}

// Hands a command to an idle worker.
void wake(PthSct* th) {
  pthread_mutex_lock(&th->mtx);
  th->wake = true;
  pthread_cond_signal(&th->cnd);
  pthread_mutex_unlock(&th->mtx);
}

void report(ParSct* par, PthSct* th, int code) {
  pthread_mutex_lock(&par->ParMtx);
  par->WrkCpt++;
  if (code && !par->ExiCod) par->ExiCod = code;
  th->wrk = nullptr;
  if (par->WrkCpt >= par->NmbCpu) pthread_cond_signal(&par->ParCnd);
  pthread_mutex_unlock(&par->ParMtx);
}

// Runs the intervals of the big block the thread holds, stopping at the first exit.
void run_big(ParSct* par, PthSct* th) {
  const WrkSct* w = th->wrk;
  int code = 0;
  for (int i = 0; i < MaxItl && !code; i++) {
    int beg = w->ItlTab[i][0], end = w->ItlTab[i][1];
    if (beg == 0 || end == 0 || end < beg) continue;
    code = run_caught([&] { call_loop(par, par->prc, beg, end, th->idx, par->arg); });
  }
  report(par, th, code);
}

// Runs small blocks with dependencies, chaining to the next block without sleeping as long
// as one can be handed out.
void run_small(ParSct* par, PthSct* th) {
  WrkSct* w = th->wrk;
  for (;;) {
    int code =
        run_caught([&] { call_loop(par, par->prc, w->BegIdx, w->EndIdx, th->idx, par->arg); });
    pthread_mutex_lock(&par->ParMtx);
    par->WrkCpt++;
    if (code && !par->ExiCod) par->ExiCod = code;
    WrkSct* nex = handout(par, th);
    if (!nex) par->NmbBsy--;
    th->wrk = nex;
    if (nex) {
      if (par->req) pthread_cond_signal(&par->ParCnd);
      pthread_mutex_unlock(&par->ParMtx);
      w = nex;
      continue;
    }
    par->req = 1;
    pthread_cond_signal(&par->ParCnd);
    pthread_mutex_unlock(&par->ParMtx);
    return;
  }
}

void* worker_main(void* ptr) {
  auto* th = static_cast<PthSct*>(ptr);
  ParSct* par = th->par;
  WorkerScope scope;
  pthread_mutex_lock(&par->ParMtx);
  par->WrkCpt++;
  pthread_cond_signal(&par->ParCnd);
  pthread_mutex_unlock(&par->ParMtx);
  for (;;) {
    pthread_mutex_lock(&th->mtx);
    while (!th->wake) pthread_cond_wait(&th->cnd, &th->mtx);
    th->wake = false;
    int cmd = par->cmd;
    pthread_mutex_unlock(&th->mtx);
    switch (cmd) {
      case CmdBig:
        run_big(par, th);
        break;
      case CmdSml:
        run_small(par, th);
        break;
      case CmdClr:
        if (th->ClrSiz) std::memset(th->ClrAdr, 0, th->ClrSiz);
        report(par, th, 0);
        break;
      case CmdStop:
        return nullptr;
      default:
        break;
    }
  }
}

// Stops and joins the first `count` threads (all started and waiting) and releases them.
void stop_threads(ParSct* par, int count) {
  pthread_mutex_lock(&par->ParMtx);
  par->cmd = CmdStop;
  for (int i = 0; i < count; i++) wake(&par->PthTab[i]);
  pthread_mutex_unlock(&par->ParMtx);
  for (int i = 0; i < count; i++) {
    PthSct* th = &par->PthTab[i];
    if (th->started) pthread_join(th->pth, nullptr);
  }
}

void release_thread_records(ParSct* par, int count) {
  for (int i = 0; i < count; i++) {
    PthSct* th = &par->PthTab[i];
    pthread_mutex_destroy(&th->mtx);
    pthread_cond_destroy(&th->cnd);
    if (th->UsrStk) {
      pthread_attr_destroy(&th->atr);
      std::free(th->UsrStk);
    }
  }
}

void release_context(ParSct* par) {
  std::free(par->PthTab);
  std::free(par->TypTab);
  std::free(par->PipWrd);
  std::free(par);
}

int64_t open_context(int NmbCpu, std::size_t StkSiz) {
  if (NmbCpu <= 0) NmbCpu = GetNumberOfCores();
  if (NmbCpu <= 0) return 0;
  NmbCpu = std::min(NmbCpu, MaxPth);

  auto* par = static_cast<ParSct*>(std::calloc(1, sizeof(ParSct)));
  if (!par) return 0;
  par->PthTab = static_cast<PthSct*>(std::calloc(NmbCpu, sizeof(PthSct)));
  par->TypTab = static_cast<TypSct*>(std::calloc(MaxTyp + 1, sizeof(TypSct)));
  par->PipWrd = static_cast<unsigned*>(std::calloc(MaxTotPip / 32 + 1, sizeof(unsigned)));
  if (!par->PthTab || !par->TypTab || !par->PipWrd) {
    release_context(par);
    return 0;
  }
  par->NmbCpu = NmbCpu;
  par->SizMul = GrowthFactor;
  par->StkSiz = StkSiz;
  par->BufMax = NmbCpu < 4 ? 1 : NmbCpu / 4;
  pthread_mutex_init(&par->ParMtx, nullptr);
  pthread_mutex_init(&par->PipMtx, nullptr);
  pthread_cond_init(&par->ParCnd, nullptr);
  pthread_cond_init(&par->PipCnd, nullptr);

  const long page = std::max(sysconf(_SC_PAGESIZE), 4096L);
  int made = 0;
  for (; made < NmbCpu; made++) {
    PthSct* th = &par->PthTab[made];
    th->idx = made;
    th->par = par;
    pthread_mutex_init(&th->mtx, nullptr);
    pthread_cond_init(&th->cnd, nullptr);
    const pthread_attr_t* atr = nullptr;
    if (StkSiz) {
      th->StkSiz = StkSiz;
      if (posix_memalign(&th->UsrStk, page, StkSiz) != 0) {
        th->UsrStk = nullptr;
        made++;
        break;
      }
      pthread_attr_init(&th->atr);
      pthread_attr_setstack(&th->atr, th->UsrStk, StkSiz);
      atr = &th->atr;
    }
    if (hooks().create(&th->pth, atr, worker_main, th) != 0) {
      made++;
      break;
    }
    th->started = true;
  }

  int started = 0;
  for (int i = 0; i < made; i++) started += par->PthTab[i].started;
  pthread_mutex_lock(&par->ParMtx);
  while (par->WrkCpt < started) pthread_cond_wait(&par->ParCnd, &par->ParMtx);
  pthread_mutex_unlock(&par->ParMtx);

  if (started < NmbCpu) {
    std::fprintf(stderr, "  ## ERROR: KOVALA: CANNOT START THREAD %d OF %d \n", started + 1,
                 NmbCpu);
    stop_threads(par, made);
    release_thread_records(par, made);
    pthread_mutex_destroy(&par->ParMtx);
    pthread_mutex_destroy(&par->PipMtx);
    pthread_cond_destroy(&par->ParCnd);
    pthread_cond_destroy(&par->PipCnd);
    release_context(par);
    return 0;
  }
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(par));
}

}  // namespace

Hooks& hooks() {
  static Hooks h{create_thread, query_stack_size};
  return h;
}

float launch_dependent(ParSct* par, TypSct* t1, TypSct* t2, void* prc, void* PtrArg, int* code);

float launch(ParSct* par, int TypIdx1, int TypIdx2, void* prc, void* PtrArg, int* code) {
  *code = 0;
  if (!par || !prc || TypIdx1 < 1 || TypIdx1 > MaxTyp || TypIdx2 < 0 || TypIdx2 > MaxTyp ||
      TypIdx1 == TypIdx2)
    return -1.0f;
  TypSct* t1 = &par->TypTab[TypIdx1];
  if (t1->NmbLin == 0) return -1.0f;
  if (TypIdx2) return launch_dependent(par, t1, &par->TypTab[TypIdx2], prc, PtrArg, code);

  pthread_mutex_lock(&par->ParMtx);
  par->cmd = CmdBig;
  par->prc = prc;
  par->arg = PtrArg;
  par->typ1 = t1;
  par->typ2 = nullptr;
  par->WrkCpt = 0;
  par->ExiCod = 0;
  for (int i = 0; i < par->NmbCpu; i++) {
    par->PthTab[i].wrk = &t1->BigWrkTab[i];
    wake(&par->PthTab[i]);
  }
  while (par->WrkCpt < par->NmbCpu) pthread_cond_wait(&par->ParCnd, &par->ParMtx);
  *code = par->ExiCod;
  par->ExiCod = 0;
  pthread_mutex_unlock(&par->ParMtx);
  return static_cast<float>(par->NmbCpu);
}

// Dependency-aware launch: the launching thread hands small blocks to idle threads, and
// sleeps while every thread is busy or every remaining block conflicts with a running one.
float launch_dependent(ParSct* par, TypSct* t1, TypSct* t2, void* prc, void* PtrArg, int* code) {
  // Blocks without a slice of dependency words (no declaration, or lines added afterwards)
  // cannot be scheduled safely.
  if (t2->NmbLin == 0 || !t1->DepWrdMat || t1->NmbSmlWrk > t1->DepNmbBlk) return -1.0f;
  pthread_mutex_lock(&par->ParMtx);
  par->arg = PtrArg;
  par->prc = prc;
  par->cmd = CmdSml;
  par->typ1 = t1;
  par->typ2 = t2;
  par->BufCpt = 0;
  par->WrkCpt = 0;
  par->ExiCod = 0;
  par->NmbBsy = 0;
  par->sta[0] = par->sta[1] = 0.0f;
  for (int i = 0; i < par->NmbCpu; i++) par->PthTab[i].wrk = nullptr;
  std::memset(t1->RunDepTab, 0, sizeof(unsigned) * t1->DepWrdLen);
  for (int k = 0; k < t1->NmbSmlWrk; k++) {
    WrkSct* w = &t1->SmlWrkTab[k];
    w->pre = k ? w - 1 : nullptr;
    w->nex = k + 1 < t1->NmbSmlWrk ? w + 1 : nullptr;
  }
  par->NexWrk = t1->SmlWrkTab;

  for (;;) {
    par->req = 0;
    for (int i = 0; i < par->NmbCpu; i++) {
      PthSct* th = &par->PthTab[i];
      if (th->wrk) continue;
      WrkSct* w = handout(par, th);
      if (!w) {
        par->req = 1;
        break;
      }
      th->wrk = w;
      par->NmbBsy++;
      wake(th);
    }
    if (par->WrkCpt == t1->NmbSmlWrk) break;
    // After an exit no block is handed out any more: the launch ends once the running ones
    // are done.
    if (par->ExiCod && par->NmbBsy == 0) break;
    pthread_cond_wait(&par->ParCnd, &par->ParMtx);
  }
  *code = par->ExiCod;
  par->ExiCod = 0;
  float res = par->sta[0] > 0.0f ? par->sta[1] / par->sta[0] : 0.0f;
  pthread_mutex_unlock(&par->ParMtx);
  return res;
}

}  // namespace dravik::kovala

using namespace dravik::kovala;

extern "C" {

int GetNumberOfCores(void) { return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)); }

double GetWallClock(void) {
  struct timeval tp;
  gettimeofday(&tp, nullptr);
  return tp.tv_sec + tp.tv_usec / 1000000.0;
}

int64_t InitParallel(int NmbCpu) { return open_context(NmbCpu, 0); }

int64_t InitParallelAttr(int NmbCpu, size_t StkSiz) {
  return open_context(NmbCpu, std::max<std::size_t>(StkSiz, 16384));
}

float LaunchParallel(int64_t ParIdx, int TypIdx1, int TypIdx2, KovalaLoopPrc prc, void* PtrArg) {
  int code;
  float res =
      launch(context(ParIdx), TypIdx1, TypIdx2, reinterpret_cast<void*>(prc), PtrArg, &code);
  if (code) dravik::raise_exit(code);
  return res;
}

int ParallelMemClear(int64_t ParIdx, void* PtrArg, size_t siz) {
  ParSct* par = context(ParIdx);
  if (!par || !PtrArg || siz < static_cast<std::size_t>(par->NmbCpu)) return 0;
  pthread_mutex_lock(&par->ParMtx);
  par->cmd = CmdClr;
  par->ClrLinSiz = siz / par->NmbCpu;
  par->WrkCpt = 0;
  for (int i = 0; i < par->NmbCpu; i++) {
    PthSct* th = &par->PthTab[i];
    th->ClrAdr = static_cast<char*>(PtrArg) + i * par->ClrLinSiz;
    // The last thread also takes the bytes the even split leaves over.
    th->ClrSiz = i + 1 < par->NmbCpu ? par->ClrLinSiz : siz - i * par->ClrLinSiz;
    wake(th);
  }
  while (par->WrkCpt < par->NmbCpu) pthread_cond_wait(&par->ParCnd, &par->ParMtx);
  pthread_mutex_unlock(&par->ParMtx);
  return 1;
}

void StopParallel(int64_t ParIdx) {
  ParSct* par = context(ParIdx);
  if (!par) return;
  stop_threads(par, par->NmbCpu);
  release_thread_records(par, par->NmbCpu);
  pthread_mutex_destroy(&par->ParMtx);
  pthread_cond_destroy(&par->ParCnd);
  int code = await_pipelines(par);
  pthread_mutex_destroy(&par->PipMtx);
  pthread_cond_destroy(&par->PipCnd);
  for (int t = 1; t <= MaxTyp; t++)
    if (par->TypTab[t].NmbLin) release_type(&par->TypTab[t]);
  release_context(par);
  // A pipeline's exit that nobody awaited still reaches the caller, once all is released.
  if (code) dravik::raise_exit(code);
}

}  // extern "C"
