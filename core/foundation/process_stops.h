// The fatal branches of the flow-solver file routines and of a few kernel builders: their
// caller has printed why; the run ends with code 4 through the host, never the process.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ierro is not read. */
void stop_gen(const int* ierro);
void stop_vik(void);

#ifdef __cplusplus
}
#endif
