// How the line edges of a mesh chain into lines: for each edge end, the other edge met there.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* inpoed: nedge columns of 4 integers (V1, V2, N1, N2). Fills N1 (across V1) and N2 (across
   V2): e when exactly two edges meet there (e the other one), 0 at a line end, -e where three
   or more meet (e the next edge of a ring over all of them). Returns 1. */
int dravik_TopoLine(int npoin, int nedge, int* inpoed);
void kr_topoline(int* npoin, int* nedge, int* inpoed);

#ifdef __cplusplus
}
#endif
