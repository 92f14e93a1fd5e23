// Small chained hash tables whose every array belongs to the caller (kernel passes on a
// cavity, a shell or a face list): a head array of nhash entries (a power of two) and a list
// array of fixed columns, 1-based, 0 ending a chain. No allocation. A full list reports 101
// and leaves every count at most at its capacity; an nhash that is not a positive power of
// two reports 102 and touches nothing.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define DRAVIK_HASH_LIST_FULL 101
#define DRAVIK_HASH_BAD_SIZE 102

/* Edges with a use count: list(6, mlist) = (v1, v2, count, ifa, ie, next). */
void kr_inihshefr(int* nhash, int* nlist, int* head);
void kr_addhshefr(int* ipoi1, int* ipoi2, int* ifa, int* ie, int* nhash, int* mlist, int* nlist,
                  int* head, int* list, int* icnt, int* ierro);
void kr_findhshefr(int* ipoi1, int* ipoi2, int* nhash, int* nlist, int* head, int* list, int* icnt,
                   int* ierro);
void kr_prthshefr(int* nhash, int* mlist, int* nlist, int* head, int* list);
void kr_stathshefr(int* nhash, int* nlist, int* head, int* list);

/* Edges with their faces: list(6, mlist) = (v1, v2, type-0 count, count, last face, next),
   lifa(3, mlist) = (ifa, ie, previous face of the edge). */
void kr_inihshefr2(int* nhash, int* nlist, int* nlifa, int* head);
void kr_addhshefr2(int* ipoi1, int* ipoi2, int* ifa, int* ie, int* ityp, int* nhash, int* mlist,
                   int* nlist, int* nlifa, int* head, int* list, int* lifa, int* icnt, int* ierro);

/* Boundary faces: list(6, mlist) = (v1, v2, v3, ie, ifa, next). */
void kr_inihshbfa(int* nhash, int* nlist, int* head);
void kr_addhshbfa(int* ipoi1, int* ipoi2, int* ipoi3, int* ie, int* ifa, int* nhash, int* mlist,
                  int* nlist, int* head, int* list, int* icnt, int* ierro);
void kr_prthshbfa(int* nhash, int* mlist, int* nlist, int* head, int* list);
void kr_stathshbfa(int* nhash, int* nlist, int* head, int* list);

/* A set of elements: elsup(1..nesup) in order of first addition, ilsup chains them. */
void kr_inihshmrk(int* nhash, int* head);
void kr_addhshmrk(int* ie, int* nhash, int* head, int* mesup, int* nesup, int* elsup, int* ilsup,
                  int* ierro);

void hshsort2(int* p0, int* p1);
void hshsort3(int* p0, int* p1, int* p2);

#ifdef __cplusplus
}
#endif
