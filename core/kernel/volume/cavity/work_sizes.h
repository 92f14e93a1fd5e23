// Sizing of the caller memory of the cavity operator's work-memory forms, and the sizing aid
// that reports what the main operator's face and edge lists take. Kernel routines: every
// argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The standard sizing from one multiplier n = multsize (n >= 1): sizes(1:16) = 32n, 32n, 4n, 4n,
   4n, 16n, 16n, 16n, 16n, 16n, 32n, 4n, 4n, 4n, 4n, 4n (the size record of the operator on
   local work memory), mcsrf = 320n, mcnew = 352n, mhash (when <= 0 on entry) the smallest power
   of two not below 32n, mchsh = mhash + 288n, wksiz = 252n + 16. A multiplier below 1 is a
   usage fault; sizes no integer holds end the run with the buffer code. */
void deflocwksize(int* wksiz, int* mcsrf, int* mcnew, int* mchsh, int* mhash, const int* multsize,
                  int* sizes);

/* Prints the memory of the main operator's fifteen face and edge lists for the face capacity
   mfacel: " local memory needed for cavity operator " (8 bytes an entry, in Mb) and
   " size of integer array ". */
void insmetgenwork(const int* mfacel);
/* The same for 65536 faces, and fills lists of that size (on the heap). */
void insmetgentest(void);

#ifdef __cplusplus
}
#endif
