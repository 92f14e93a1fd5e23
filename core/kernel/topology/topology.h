// Topology queries of the numeric kernel: vertex balls, edge shells, surface balls, face
// cycles at non-manifold edges, edge lists and vertex neighbour tables.
//
// Every argument is passed by address, indices are 1-based, arrays are column-major with
// the leading dimension given first (`nnode` = 4 for intmat, esuel, bface and fsufa).
// Stamping queries advance `mark` themselves; callers never clear stamp arrays.
// A list that would pass its capacity is reported through `ierro` (or `ifull`) and the
// count handed back never exceeds the capacity.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Local edge numbers and face cycles around surface edges. */
int numedge(int* nnode, int* intmat, int* ipoi1, int* ipoi2);
int numedgf(int* nnode, int* bface, int* ipoi1, int* ipoi2);
void shellhe(int* nnode, int* nface, int* bface, int* fsufa, int* ifst, int* ie, int* mfsup,
             int* nfsup, int* fasup, int* ierro);
void ballnvoi(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* fmark, int* mark,
              int* iface, int* nlevl, int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);

/* Edge shells. */
void shell3(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* tmark, int* mark,
            int* ipoi1, int* ipoi2, int* ielem, int* mesue, int* nesue, int* elsue, int* ilsue,
            int* ierro, int* idiag, int* iopen, int* optet, int* opfac);
void shell3nmmc(int* nnode, int* nface, int* nelem, int* bface, int* fsufa, int* intmat, int* esuel,
                int* tmark, int* mark, int* ipoi1, int* ipoi2, int* ielem, int* mesue, int* nesue,
                int* elsue, int* ilsue, int* ierro, int* idiag, int* nopen);
void isbdryed(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* tmark, int* mark,
              int* ipoi1, int* ipoi2, int* ielem, int* iopen, int* iface, int* ierro);

/* Vertex balls and vertex neighbours. */
void ball3(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* tmark, int* mark,
           int* ipoin, int* ielem, int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro);
void ball3nm(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* ipoin, int* ielem,
             int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro);
int findintmatpos(int* nnode, int* intmat, int* ipoin);
void degre3(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* tmark, int* mark,
            int* ipoin, int* ielem, int* mesup, int* nesup, int* elsup, int* ilsup, int* degre,
            int* degfr, int* ierro);
void degre3s(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* tmark, int* mark,
             int* ipoin, int* ielem, int* degre, int* degfr, int* ierro);
void edge3(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* pmark, int* tmark,
           int* mark, int* ipoin, int* ielem, int* mesup, int* nesup, int* elsup, int* ilsup,
           int* degre, int* degfr, int* mhash, int* nhash, int* hash, int* hashfr, int* hashel,
           int* ierro);
void edge3incomplete(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* pmark,
                     int* tmark, int* mark, int* ipoin, int* ielem, int* mesup, int* nesup,
                     int* elsup, int* ilsup, int* degre, int* degfr, int* mhash, int* nhash,
                     int* hash, int* hashfr, int* hashel, int* ifull, int* ierro);
void edge3incompletelen(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* pmark,
                        int* tmark, int* mark, double* coord, double* met, int* ipoin, int* ielem,
                        int* mesup, int* nesup, int* elsup, int* ilsup, int* degre, int* degfr,
                        int* mhash, int* nhash, int* hash, int* hashfr, int* hashel, int* ifull,
                        int* ierro);
void edgefr(int* nnode, int* npoin, int* nelem, int* intmat, int* esuel, int* pmark, int* tmark,
            int* mark, int* ipoin, int* ielem, int* mesup, int* nesup, int* elsup, int* ilsup,
            int* degfr, int* mbedg, int* nbedg, int* bedge, int* belem, int* ierro);

/* Surface balls. */
void ballfr(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* fmark, int* mark,
            int* ipoin, int* iface, int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
void ballfri(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* fmark, int* mark,
             int* ipoin, int* iface, int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
void ballfrcon(int64_t* izor, int* nnode, int* nconi, int* npoin, int* nboun, int* nface,
               int* lpoib, int* bconi, int* bface, int* fsufa, int* lfasu, int* fmark, int* mark,
               int* ipoin, int* iface, int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
void ballfr_nm(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* ipoin, int* iface,
               int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
void ballfri_nm(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* ipoin, int* iface,
                int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
void ballfri0_nm(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* ipoin, int* iface,
                 int* mfsup, int* nfsup, int* fasup, int* ierro);
void edgefr2(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* pmark, int* fmark,
             int* mark, int* ipoin, int* iface, int* mfsup, int* nfsup, int* fasup, int* ifsup,
             int* degfr, int* mbedg, int* nbedg, int* bedge, int* belem, int* ierro);
int getpoinface(int* nnode, int* bface, int* ipoin, int* ierro);

/* Non-manifold shells, balls and lines. */
void shell3mc(int* nnode, int* nface, int* nelem, int* bface, int* fsufa, int* intmat, int* esuel,
              int* fmark, int* tmark, int* mark, int* ipoi1, int* ipoi2, int* ifage, int* ielge,
              int* mesue, int* nesue, int* elsue, int* ilsue, int* mfsue, int* nfsue, int* fasue,
              int* ierro, int* idiag, int* iopen);
void ball3mc(int* nnode, int* npoin, int* nface, int* nelem, int* bface, int* fsufa, int* intmat,
             int* esuel, int* fmark, int* tmark, int* mark, int* ipoin, int* ifage, int* ielge,
             int* mesup, int* nesup, int* elsup, int* ilsup, int* mfsup, int* nfsup, int* fasup,
             int* ifsup, int* ierro);
void edgefr2nm(int* nnode, int* npoin, int* nface, int* nelem, int* bface, int* fsufa, int* intmat,
               int* esuel, int* pmark, int* fmark, int* tmark, int* mark, int* ipoin, int* iface,
               int* mfsup, int* nfsup, int* fasup, int* ifsup, int* degfr, int* mesup, int* nesup,
               int* elsup, int* ilsup, int* mbedg, int* nbedg, int* bedge, int* belem, int* ierro);
void line3mc(int* ipoin, int* nnode, int* nface, int* bface, int* fsufa, int* nfsup, int* fasup,
             int* mline, int* nline, int* linep, int* ierro);
void lineedge(int64_t* izor, int* nnode, int* nconi, int* nboun, int* npoin, int* nface, int* bconi,
              int* lpoib, int* bface, int* fsufa, int* ipoin, int* nfsup, int* fasup, int* mline,
              int* nline, int* linep, int* ierro);

/* Edge lists: chained builders. */
void getedgfr_fa(int* ndimn, int* nnode, int* npoin, int* nface, int* medge, int* nedge, int* bface,
                 int* inpoed, int* lhelp, int* ierro);
void getedgfr_famrk(int* ndimn, int* nnode, int* npoin, int* nface, int* medge, int* nedge,
                    int* bface, int* mark, int* fmark, int* inpoed, int* lhelp, int* ierro);
void getedge3_el(int* ndimn, int* nnode, int* npoin, int* nface, int* nelem, int* medge, int* nedge,
                 int* bface, int* intmat, int* inpoed, int* lhelp, int* lhel2, int* ierro);
void getedge3_elf(int* ndimn, int* nnode, int* npoin, int* nface, int* nelem, int* medge,
                  int* nedge, int* bface, int* intmat, int* inpoed, int* ledge, int* lhelp,
                  int* ierro);
void getedge3_elvo(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge,
                   int* lpoib, int* intmat, int* esuel, int* tmark, int* mark, int* inpoed,
                   int* lhelp, int* ierro);
void getedge3_elvonobl(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge,
                       int* lpoib, int* intmat, int* esuel, int* coltet, int* tmark, int* mark,
                       int* inpoed, int* lhelp, int* ierro);
void getedge3_elvomrk(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge,
                      int* lpoib, int* intmat, int* esuel, int* tmark, int* mark, int* inpoed,
                      int* lhelp, int* ierro);

/* Edge lists: per-vertex builders. */
void getedg3(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge, int* intmat,
             int* esuel, int* base, int* pmark, int* tmark, int* mark, int* inpoed, int* ierro);
void getedg3nobl(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge,
                 int* intmat, int* esuel, int* coltet, int* base, int* pmark, int* tmark, int* mark,
                 int* inpoed, int* ierro);
void getedg32(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge, int* intmat,
              int* esuel, int* base, int* pmark, int* tmark, int* mark, int* inpoed, int* ledge,
              int* ierro);
void getedgfr(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge, int* intmat,
              int* esuel, int* lpoib, int* base, int* pmark, int* tmark, int* mark, int* inpoed,
              int* ierro);
void getedgfr2(int* ndimn, int* nnode, int* npoin, int* nelem, int* medge, int* nedge, int* intmat,
               int* esuel, int* lpoib, int* lpoin, int* base, int* pmark, int* tmark, int* mark,
               int* inpoed, int* ledge, int* ierro);

/* Vertex neighbour tables and surface reference lists. */
void kr_psupoin(int* nnode, int* npoi1, int* npoin, int* nedge, int* mpsup, int* npsup, int* inpoed,
                int* lhead, int* lpsup, int* lhelp, int* ierro);
void kr_psupoin_unsym(int* nnode, int* npoi1, int* npoin, int* nedge, int* mpsup, int* npsup,
                      int* inpoed, int* lhead, int* lpsup, int* lhelp, int* seed, int* ierro);
void kr_psurfpoin(int* nnode, int* nnodp, int* npoin, int* nboun, int* nface, int* lpoib,
                  int* bface, int* lfasu, int* lhead, int* mpsrf, int* npsrf, int* lpsrf,
                  int* lpnxt, int* ierro);
void kr_closesurf(int* ndimn, int* nnode, int* npoin, int* mface, int* nface, double* coord,
                  int* bface, int* fsufa, int* lfasu);

/* Surface references, open edges and line junctions. */
void srfspoin(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* lfasu, int* ipoin,
              int* iface, int* mref, int* nref, int* lref, int* lfef, int* ierro);
void srfsedge(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* lfasu, int* mark,
              int* fmark, int* ipoi1, int* ipoi2, int* ifage, int* mref, int* nref, int* lref,
              int* lfef, int* ierro);
int isopenline(int* nnode, int* npoin, int* nface, int* bface, int* fsufa, int* ipoi1, int* ipoi2,
               int* iface, int* ierro);
void edgehe(int* nnode, int* nedge, int* inpoed, int* ie, int* ipoin, int* mfsup, int* nfsup,
            int* fasup, int* ierro);

#ifdef __cplusplus
}
#endif
