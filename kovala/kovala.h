/* kovala: loop parallelism on a pool of worker threads.
 *
 * A context (64-bit handle, 0 = none) owns NmbCpu pool threads. Entity types are numbered
 * sets of lines 1..NmbLin cut into blocks; a launch runs a loop procedure over a type on the
 * pool and returns when every line is done. Dependency-aware launches keep blocks that touch
 * the same lines of another type from running at once; pipelines are independent tasks with
 * completion dependencies; the Hilbert renumbering orders points along a space-filling curve.
 *
 * Fatal exits raised by a loop or pipeline procedure are caught on the worker and raised
 * again on the thread that launched the work (the launch, WaitPipeline or StopParallel).
 */
#ifndef KOVALA_KOVALA_H
#define KOVALA_KOVALA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A loop procedure: lines BegIdx..EndIdx (1-based, inclusive), thread PthIdx (from 0). */
typedef void (*KovalaLoopPrc)(int BegIdx, int EndIdx, int PthIdx, void *arg);
/* A pipeline procedure launched without extra arguments. */
typedef void (*KovalaPipPrc)(void *arg);

/* Context, pool and plain loops. */
int GetNumberOfCores(void);
int64_t InitParallel(int NmbCpu);
int64_t InitParallelAttr(int NmbCpu, size_t StkSiz);
int NewType(int64_t ParIdx, int NmbLin);
int ResizeType(int64_t ParIdx, int TypIdx, int NmbLin);
void FreeType(int64_t ParIdx, int TypIdx);
float LaunchParallel(int64_t ParIdx, int TypIdx1, int TypIdx2, KovalaLoopPrc prc, void *PtrArg);
int ParallelMemClear(int64_t ParIdx, void *PtrArg, size_t siz);
void GetKovalaInformation(int64_t ParIdx, int *NmbCpu, int *NmbTyp);
double GetWallClock(void);
void StopParallel(int64_t ParIdx);

/* Block dependencies. */
int BeginDependency(int64_t ParIdx, int TypIdx1, int TypIdx2);
int AddDependency(int64_t ParIdx, int idx1, int idx2);
void AddDependencyFast(int64_t ParIdx, int NmbTyp1, const int *TabIdx1, int NmbTyp2,
                       const int *TabIdx2);
int UpdateDependency(int64_t ParIdx, int TypIdx1, int TypIdx2, int idx1, int idx2);
void UpdateDependencyFast(int64_t ParIdx, int TypIdx1, int NmbTyp1, const int *TabIdx1, int TypIdx2,
                          int NmbTyp2, const int *TabIdx2);
int EndDependency(int64_t ParIdx, float *DepSta);
void GetDependencyStats(int64_t ParIdx, int TypIdx1, int TypIdx2, float *DepSta);
int GetBlkIdx(int64_t ParIdx, int typ, int idx);
int ChkBlkDep(int64_t ParIdx, int TypIdx, int blk1, int blk2);

/* Pipelines. prc is a KovalaPipPrc, or with extra arguments a procedure of NmbArg pointers. */
int LaunchPipeline(int64_t ParIdx, KovalaPipPrc prc, void *PtrArg, int NmbDep, const int *DepTab);
int LaunchPipelineMultiArg(int64_t ParIdx, int NmbDep, const int *DepTab, void *prc, int NmbArg,
                           ...);
void WaitPipeline(int64_t ParIdx);

/* Launch with NmbArg extra pointers: prc(BegIdx, EndIdx, PthIdx, a1, ..., an). */
float LaunchParallelMultiArg(int64_t ParIdx, int TypIdx1, int TypIdx2, void *prc, int NmbArg, ...);

/* Hilbert renumbering. crd: point i at crd[3*i] (2*i in 2D), row 0 unused. idx: NmbLin+1 rows
 * of two unsigned 64-bit integers; on return idx[i][0] is the new number of point i and
 * idx[k][1] the old number of the point numbered k. box: (xmin, ymin, zmin, xmax, ymax, zmax),
 * in 2D (xmin, ymin, xmax, ymax). */
int HilbertRenumbering(int64_t ParIdx, int NmbLin, const double *box, const double *crd,
                       uint64_t (*idx)[2]);
int HilbertRenumbering2D(int64_t ParIdx, int NmbLin, const double *box, const double *crd,
                         uint64_t (*idx)[2]);
void ParallelQsort(int64_t ParIdx, void *base, size_t nel, size_t width,
                   int (*compar)(const void *, const void *));
int CmpPrc(const void *a, const void *b);
void PipSrt(void *arg);

/* Kernel-callable forms: every argument by reference. */
int64_t initparallel(int *NmbCpu);
void stopparallel(int64_t *ParIdx);
int newtype(int64_t *ParIdx, int *NmbLin);
void freetype(int64_t *ParIdx, int *TypIdx);
int begindependency(int64_t *ParIdx, int *TypIdx1, int *TypIdx2);
void adddependency(int64_t *ParIdx, int *idx1, int *idx2);
void enddependency(int64_t *ParIdx, float *DepSta);
float launchparallel(int64_t *ParIdx, int *typ1, int *typ2, void *prc, int *NmbArg, ...);
int launchpipeline(int64_t *ParIdx, int *NmbDep, int *DepTab, void *prc, int *NmbArg, ...);
void waitpipeline(int64_t *ParIdx);
void parallelmemclear(int64_t *ParIdx, void *array, int *siz);
void getkovalainformation(int64_t *ParIdx, int *NmbCpu, int *NmbTyp);
int getnumberofcores(void);
double getwallclock(void);
double hilbertrenumbering(int64_t *ParIdx, int *NmbLin, double *box, double *crd,
                          uint64_t *Old2New);
void hilbertrenumbering2d(int64_t *ParIdx, int *NmbLin, double *box, double *crd, uint64_t *idx);

#ifdef __cplusplus
}
#endif

#endif
