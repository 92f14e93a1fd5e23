// Purging work lists of element numbers (fronts of tetrahedra or of boundary faces) of the
// entries that no longer name a live element: 1 <= e <= nelem and intmat(1, e) > 0, intmat
// with leading dimension nnode (bface with nface serves as well). In place, order kept.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps the live entries of lefro(1:nefro); nefro becomes their number. */
void cmparray(const int* nnode, const int* nelem, int* nefro, const int* intmat, int* lefro);
/* The same; nefr0, the length of the processed head, becomes the number of its entries kept. */
void cmparray1(const int* nnode, const int* nelem, int* nefr0, int* nefro, const int* intmat,
               int* lefro);
/* Keeps the live entries of the tail lefro(nefr0+1:nefro), each once (stamped in tmark with a
   new mark), and moves them to the front; nefro becomes their number, nefr0 is unchanged. */
void cmparrayidx(const int* nnode, const int* nelem, const int* nefr0, int* nefro,
                 const int* intmat, int* mark, int* tmark, int* lefro);

#ifdef __cplusplus
}
#endif
