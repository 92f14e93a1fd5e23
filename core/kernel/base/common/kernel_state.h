// The only state the numeric kernel shares between calls: how work is split (process
// count, process index, number of chunks of element loops) and the debug flag.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MppInfo {
  int nproc; /* number of processes */
  int iproc; /* index of this process */
  int nthrd; /* not read by the kernel loops */
  int nprol; /* number of chunks an element loop is cut into */
} MppInfo;

extern MppInfo mpp_info;

/* Kernel debug flag: 2 turns on the dumps of the element-list builders. */
extern int dbugf;

#ifdef __cplusplus
}
#endif
