// Log redirection of the standard streams and the fatal-signal handler.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void dravik_setlogfile(const char* logFile, int* stdout_bak, int* stderr_bak);
void dravik_restoreIO(const char* logFile, int stdout_bak, int stderr_bak);
void dravik_catchsignals(int yes);
void fEXIT(int end);

#ifdef __cplusplus
}
#endif
