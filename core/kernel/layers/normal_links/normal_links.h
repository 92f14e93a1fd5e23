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
/* ok = 1 when ino lies on the chain from hed (hed >= 1) onwards along the next links, else 0. */
void islinked(const int* nlcob, const int* nlnor, const int* blcob, const int* hed, const int* ino,
              int* ok);
/* Joins the chains of ino1 and ino2 (nothing when they are one already): the chain whose head
   has the greater kind blcob(1, .) comes first; on equal kinds that of ino1 only when
   lprio(head1) > lprio(head2). The other chain follows the first one's tail. */
void mergenormal(const int* npoin, const int* blnxt, const int* blprv, const int* nlcob,
                 const int* nlnor, int* blcob, const int* lprio, const int* ino1, const int* ino2);
/* lp(1 .. np): the vertices the normals of the chain of ino stand on, from its head. A chain
   of mp normals or more: np = mp, mp - 1 stored, an error line and ierro = 1. */
void normalverlst(const int* nlcob, const int* nlnor, const int* blcob, const int* ino,
                  const int* mp, int* np, int* lp, int* ierro);
/* Prints the chain of ino, a line per normal with the vertex grown along it. */
void normallink(const int* nlcob, const int* nlnor, const int* blcob, const int* ino);

#ifdef __cplusplus
}
#endif
