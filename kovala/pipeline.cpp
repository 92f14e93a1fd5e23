// Pipelines: independent tasks, each on a thread of its own, that start once the pipelines
// they wait for have finished and fewer than NmbCpu pipelines are running.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "kovala/kovala.h"
#include "kovala/records.h"

namespace dravik::kovala {

namespace {

constexpr unsigned PollMicroseconds = 1000;

bool finished(const ParSct* par, int n) { return par->PipWrd[n / 32] & (1u << (n % 32)); }

bool may_start(const ParSct* par, const PipSct* pip) {
  if (par->RunPip >= par->NmbCpu) return false;
  for (int i = 0; i < pip->NmbDep; i++)
    if (!finished(par, pip->DepTab[i])) return false;
  return true;
}

void* pipeline_main(void* ptr) {
  auto* pip = static_cast<PipSct*>(ptr);
  ParSct* par = pip->par;
  WorkerScope scope;
  for (;;) {
    pthread_mutex_lock(&par->PipMtx);
    if (may_start(par, pip)) break;
    pthread_mutex_unlock(&par->PipMtx);
    usleep(PollMicroseconds);
  }
  std::size_t siz = 0;
  int code = 0;
  const bool run = hooks().stack_size(&siz) == 0;
  if (!run) {
    // Not worth the process: the task is not run and its launcher gets an internal error.
    std::printf("error in pthread_attr_getstackstate()");
    std::fflush(stdout);
    code = DRAVIK_EXIT_INTERNAL;
  } else {
    std::printf("Thread stack size is %d. (%lg Mb)\n", static_cast<int>(siz),
                static_cast<double>(siz) / (1 << 20));
    par->RunPip++;
  }
  pthread_mutex_unlock(&par->PipMtx);

  if (run)
    code = run_caught([&] { call_pipeline(pip->prc, pip->NmbRefArg, pip->ExtArgTab, pip->arg); });

  pthread_mutex_lock(&par->PipMtx);
  par->PipWrd[pip->idx / 32] |= 1u << (pip->idx % 32);
  par->PenPip--;
  if (run) par->RunPip--;
  if (code && !par->PipExi) par->PipExi = code;
  pip->done = true;
  pthread_mutex_unlock(&par->PipMtx);
  return nullptr;
}

void release_pipeline(PipSct* pip) {
  if (pip->UsrStk) {
    pthread_attr_destroy(&pip->atr);
    std::free(pip->UsrStk);
  }
  std::free(pip);
}

// Joins the threads of the pipelines (all of them, or only those whose procedure returned)
// and releases their records. Only the controlling thread touches the list.
void reap(ParSct* par, bool all) {
  PipSct** lnk = &par->PipLst;
  while (*lnk) {
    PipSct* pip = *lnk;
    pthread_mutex_lock(&par->PipMtx);
    bool done = pip->done;
    pthread_mutex_unlock(&par->PipMtx);
    if (!all && !done) {
      lnk = &pip->nex;
      continue;
    }
    pthread_join(pip->pth, nullptr);
    *lnk = pip->nex;
    release_pipeline(pip);
  }
}

}  // namespace

int await_pipelines(ParSct* par) {
  int pen;
  do {
    pthread_mutex_lock(&par->PipMtx);
    pen = par->PenPip;
    pthread_mutex_unlock(&par->PipMtx);
    usleep(PollMicroseconds);
  } while (pen);
  reap(par, true);
  pthread_mutex_lock(&par->PipMtx);
  int code = par->PipExi;
  par->PipExi = 0;
  pthread_mutex_unlock(&par->PipMtx);
  return code;
}

}  // namespace dravik::kovala

using namespace dravik::kovala;

extern "C" {

int LaunchPipeline(int64_t ParIdx, KovalaPipPrc prc, void* PtrArg, int NmbDep, const int* DepTab) {
  ParSct* par = context(ParIdx);
  if (!par || !prc || NmbDep > MaxPipDep || (NmbDep > 0 && !DepTab)) return 0;
  reap(par, false);
  auto* pip = static_cast<PipSct*>(std::calloc(1, sizeof(PipSct)));
  if (!pip) return 0;
  pip->prc = reinterpret_cast<void*>(prc);
  pip->arg = PtrArg;
  pip->par = par;
  pip->NmbDep = NmbDep > 0 ? NmbDep : 0;
  if (pip->NmbDep) std::memcpy(pip->DepTab, DepTab, sizeof(int) * pip->NmbDep);
  for (int i = 0; i < pip->NmbDep; i++)
    if (pip->DepTab[i] < 1 || pip->DepTab[i] > MaxTotPip) {
      // A number that can never finish would keep the pipeline, and every wait, forever.
      std::free(pip);
      return 0;
    }
  pip->NmbRefArg = par->NmbRefArg;
  if (pip->NmbRefArg) std::memcpy(pip->ExtArgTab, par->ExtArgTab, sizeof(void*) * pip->NmbRefArg);

  const pthread_attr_t* atr = nullptr;
  if (par->StkSiz) {
    const long page = sysconf(_SC_PAGESIZE) > 4096 ? sysconf(_SC_PAGESIZE) : 4096;
    pip->StkSiz = par->StkSiz;
    if (posix_memalign(&pip->UsrStk, page, pip->StkSiz) != 0) {
      std::free(pip);
      return 0;
    }
    pthread_attr_init(&pip->atr);
    pthread_attr_setstack(&pip->atr, pip->UsrStk, pip->StkSiz);
    atr = &pip->atr;
  }

  pthread_mutex_lock(&par->PipMtx);
  if (par->NmbPip >= MaxTotPip) {
    pthread_mutex_unlock(&par->PipMtx);
    release_pipeline(pip);
    return 0;
  }
  pip->idx = ++par->NmbPip;
  par->PenPip++;
  if (hooks().create(&pip->pth, atr, pipeline_main, pip) != 0) {
    par->NmbPip--;
    par->PenPip--;
    pthread_mutex_unlock(&par->PipMtx);
    std::fprintf(stderr, "  ## ERROR: KOVALA: CANNOT START PIPELINE THREAD \n");
    release_pipeline(pip);
    return 0;
  }
  int idx = pip->idx;
  pthread_mutex_unlock(&par->PipMtx);
  pip->nex = par->PipLst;
  par->PipLst = pip;
  return idx;
}

int LaunchPipelineMultiArg(int64_t ParIdx, int NmbDep, const int* DepTab, void* prc, int NmbArg,
                           ...) {
  ParSct* par = context(ParIdx);
  if (NmbArg > MaxExtArg || NmbArg < 0) return -1;
  if (!par) return 0;
  va_list ap;
  va_start(ap, NmbArg);
  for (int i = 0; i < NmbArg; i++) par->ExtArgTab[i] = va_arg(ap, void*);
  va_end(ap);
  par->NmbRefArg = NmbArg;
  int idx = LaunchPipeline(ParIdx, reinterpret_cast<KovalaPipPrc>(prc), nullptr, NmbDep, DepTab);
  par->NmbRefArg = 0;
  return idx;
}

void WaitPipeline(int64_t ParIdx) {
  ParSct* par = context(ParIdx);
  if (!par) return;
  int code = await_pipelines(par);
  if (code) dravik::raise_exit(code);
}

}  // extern "C"
