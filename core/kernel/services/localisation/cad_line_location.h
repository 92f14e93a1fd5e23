// The discrete CAD of the working mesh paired with the background's: corners matched by
// place (a 16 x 16 x 16 bucket over the box of all corners), the lines of both meshes
// recovered from their face references, the background lines walked between the corners
// matched with the working lines' ends, and a report of where each interior working line point
// falls on the segments of its background line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* seed(2, npoin): entry 1 of a working corner receives its background corner. dlin1 / dlin2
   (ndin1 lines, ndin2 points) and blin1 / blin2 (nbin1, nbin2) receive the line tables;
   ledge is a work array of max(npoin, npoib) entries. ierro 1, with a report, when the corner
   counts differ, exceed 2000, or a working corner or line end has no background corner.
   stack is not read. Under the kernel debug flag dbugf, "dline.mesh" and "bline.mesh" receive
   the vertices of each mesh and the first line of each set; otherwise nothing is written. */
void kr_findbkcad(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
                  const int* nelem, const int* nface, const int* nboun, const double* coord,
                  const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                  const int* fsufa, const int* lpoib, const int* bconi, const int* base,
                  const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, const int* mlin1,
                  const int* mlin2, int* ndin1, int* ndin2, int* dlin1, int* dlin2,
                  const int* npoib, const int* neleb, const int* nfacb, const double* coorb,
                  const int* intmab, const int* esueb, const int* bfacb, const int* lfasb,
                  const int* fsufb, int* pmarb, int* fmarb, int* tmarb, int* nbin1, int* nbin2,
                  int* blin1, int* blin2, int* stack, int* seed, const int* medge, int* ledge,
                  int* ierro);
/* pn = the projection of p on the line through a and b, lambda its parameter
   ((p - a) . (b - a) / |b - a|^2); printed on every call. */
void inseg(const double* p, const double* a, const double* b, double* pn, double* lambda);

#ifdef __cplusplus
}
#endif
