// Chains of boundary-layer normals that grow one common vertex: a doubly linked list threaded
// through the normal records blcob(nlcob, nlnor), entry 4 the previous normal (0 at the head),
// entry 5 the next (0 at the tail), entry 3 the vertex grown along the normal, entry 6 the
// vertex it stands on. Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* head: the first normal of the chain of ino; left as it was, after an error line, when
   ino < 1. */
void normalhead(const int* nlcob, const int* nlnor, const int* blcob, const int* ino, int* head);
/* tail: the last normal of the chain of ino; as normalhead otherwise. */
void normaltail(const int* nlcob, const int* nlnor, const int* blcob, const int* ino, int* tail);
/* ido: the vertex ino stands on; iup: the vertex grown by its chain (that of the chain's head). */
void normalvertex(const int* nlcob, const int* nlnor, const int* blcob, const int* ino, int* ido,
                  int* iup);

#ifdef __cplusplus
}
#endif
