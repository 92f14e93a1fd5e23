// Which surfaces of a run carry a boundary layer. Kernel routine, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* blref(r) for r = 1..nsurf from bsurf(4, nsurf) (row 1 the surface type, row 3 its layer
   setting): 1 when the type is not 10 and the setting at least 1, else -1 when the setting is
   -1, else 0. A surface of type 10 never carries a layer. */
void kr_setblref(const int* nsurf, const int* bsurf, int* blref);

#ifdef __cplusplus
}
#endif
