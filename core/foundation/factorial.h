// Integer factorial, shared by the CAD derivative code, the high-order element kernel and the
// viewer-format solution conversion.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* n! for 0 <= n <= 12. A negative n prints "No negative factorial !" on stderr and gives 0;
   n > 12 does not fit an int and gives 0 as well. */
int factorial(int n);

#ifdef __cplusplus
}
#endif
