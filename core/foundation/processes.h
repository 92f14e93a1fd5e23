// Message-passing entries of a build without a message-passing launcher: one process.
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
int dvp_mpiinit(int* argc, char*** argv);
int dvp_nbrmpi(void);
/* A new copy of logFile (null for null); the caller releases it. */
char* dvp_mpilogfile(const char* logFile);
void dvp_release(void);
void dvp_mpiend(void);
#ifdef __cplusplus
}
#endif
