// Step-by-step pauses that diagnostic branches of the kernel call after writing a file, so
// that a person could look at it before the run goes on. A library must not block on its
// caller's standard input (an embedding program may be reading it, or a batch run hang), so
// these pause nothing: they neither read standard input nor print the prompt, which would
// ask for a key nobody needs to press. Callable from the kernel (arguments by address).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void bystep(void);
/* The pause of one chosen iteration, i == cpt. */
void bystepcpt(const int* i, const int* cpt);

#ifdef __cplusplus
}
#endif
