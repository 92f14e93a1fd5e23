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

#include <pthread.h>

namespace dravik::detail {
// A launch given a log writes what its own threads print there, and leaves the process's
// descriptors alone: what the host's other threads print passes through. From set_launch_log
// until set_launch_log(-1, ...): the log's descriptor and the launch's thread.
void set_launch_log(int fd, pthread_t launcher);
// Whether the calling thread prints for the launch made on `launcher`: that thread, a worker
// of its pools, or a thread inside an entry. Async-signal-safe.
bool runs_for(pthread_t launcher);
// The descriptor that takes what the calling thread writes to standard stream fd (1 or 2): the
// running launch's log when the thread prints for it, else fd. For the writes that bypass the
// C streams (signal handlers) and the questions asked of the stream (a terminal?).
// Async-signal-safe.
int run_stream_descriptor(int fd);
// The log file `name` opened (created or emptied) on a descriptor above the standard streams,
// closed on exec; -1 when it cannot be opened, said on standard error.
int open_log(const char* name);
}  // namespace dravik::detail
#endif
