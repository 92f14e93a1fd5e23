// Array routines of the numeric kernel: fills, copies, gathers, element-wise operations
// with a constant, sums and extrema, list compression, and a few small utilities.
// Every argument by address; a length <= 0 leaves the outputs untouched unless stated.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void ifilvc(const int* n, int* lva, const int* lc);
void ifilvc_s(const int* n, int* lva, const int* lc);
void rfilvc(const int* n, double* rva, const double* rc);
void ifilvv(const int* n, int* iva, const int* ivb);
void rfilvv(const int* n, double* rva, const double* rvb);
void igather(const int* na, int* lva, const int* kva, const int* nb, const int* lvb);
void rgather(const int* na, double* rva, const int* lva, const int* nb, const double* rvb);
void imaxcv(const int* n, int* iva, const int* ivb, const int* ic);
void imincv(const int* n, int* iva, const int* ivb, const int* ic);
void imincv_s(const int* n, int* iva, const int* ivb, const int* ic);
void iadcv_s(const int* n, int* iva, const int* ivb, const int* ic);
void radcv(const int* n, double* rva, const double* rvb, const double* rc);
void rmucv(const int* n, double* rva, const double* rvb, const double* rc);
void iadv(const int* n, int* ia, const int* iva);
void iadv_s(const int* n, int* ia, const int* iva);
void radv(const int* n, double* ra, const double* rva);
void rmimav(const int* n, double* rmia, double* rmaa, const double* rva);
/* With n <= 0: imia = 2147483647, imaa = ia = -2147483647. */
void imimav(const int* n, int* imia, int* imaa, const int* iva);
void imaxv(const int* n, int* ia, const int* iva);
/* iva(i) = ivb(i) - ivc(i). */
void isuvv(const int* n, int* iva, const int* ivb, const int* ivc);

/* List compression: iva(1:ntra) = the indices i whose value passes the test ioptn against
   ic (-2: v < ic, -1: v != ic, 1: v == ic, 2: v > ic). icmpresp sets *nprol = 1 first. */
void icmpresp(const int* na, int* iva, const int* ivb, const int* ioptn, const int* ic, int* ntra,
              int* nprol);
void icmpresp_p(const int* na, int* iva, const int* ivb, const int* ioptn, const int* ic,
                int* ntra);
/* The same on component ib of ivb(nb, na), cut into nprol pieces (1..512). */
void icmpresmp(const int* na, int* iva, const int* nb, const int* ib, const int* ivb,
               const int* ioptn, const int* ic, int* ntra, const int* nprol);
void icmpresmp_p(const int* na, int* iva, const int* nb, const int* ib, const int* ivb,
                 const int* ioptn, const int* ic, int* ntra);

/* Flushes output unit ichan (6: standard output, 0: standard error, other: every stream). */
void myflush(const int* ichan);

/* Copies the live faces of selected surfaces (bsurf(1,r) != 10 and bsurf(3,r) > 0). */
void ovl_fifabo(const int* nbfai, const int* mfabo, const int* nface, int* nfabo, const int* bface,
                const int* lfasu, int* bfabo, int* lface, int* lfabo, const int* nsurf,
                const int* bsurf);

/* Writes the vertices with lmarp(ip) = 1 to "marked.points" (".pNNNN" per process). */
void outmarkpts(const int* ndimn, const int* npoin, const int* lmarp, const double* coord);

/* The direction that makes the smallest cosine with ncoun unit vectors as large as it can. */
void bestnoco(const int* ncoun, const double* rcoun, double* cscmx, double* rnxmx, double* rnymx,
              double* rnzmx);

#ifdef __cplusplus
}
#endif
