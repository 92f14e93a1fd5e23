// Log redirection of the standard streams and the fatal-signal handler.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The backups are descriptors above the standard streams, -2 for a stream the host had
   closed (dravik_restoreIO closes it again), -1 when none could be made. */
void dravik_setlogfile(const char* logFile, int* stdout_bak, int* stderr_bak);
void dravik_restoreIO(const char* logFile, int stdout_bak, int stderr_bak);
void dravik_catchsignals(int yes);
void fEXIT(int end);
/* Asks the run in progress to end at its next safe point with code 13, after the engine's
   interruption line; 0 withdraws a request that no run has taken yet. Async-signal-safe, so
   that a host's signal handler may ask. */
void dravik_interrupt(int request);
/* 1 on a worker thread of the engine's pools, else 0. A worker prints for the run that set it
   to work: a host that takes a run's lines by the thread that prints them takes these too. */
int dravik_onworker(void);

#ifdef __cplusplus
}
#endif
