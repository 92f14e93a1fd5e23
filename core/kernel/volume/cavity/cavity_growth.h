// Step 1 of the cavity operator: the volume cavity of a point grows, level by level, until the
// point sees every face between the cavity and the rest of the mesh. Only the cavity lists,
// their counts, the stamps and mark change; no mesh array is written. Kernel routines,
// arguments by address, cavity lists 1-based with capacity beside count.
//
// A face of a cavity tetrahedron T is negative when the tetrahedron beyond it is outside the
// cavity, the face does not hold the point, and the face joined to the point (face vertices in
// local face order, then the point) fails the validity test of voltetloc3 with htar2.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Grows elsup(1:nesup) (capacity mesup) and gathers the boundary triangles of its tetrahedra
   into fasup(1:nfsup) (capacity mfsup); mark goes up by one, and everything in the cavity
   carries it in tmark / fmark. ierro: 0, or a code of cavity_options.h (1003, 100, 103, 104,
   105, 52, 1000, 1001, 81, 8, 200). A zero neighbour entry ends the run (topology code).
   nsurf, blref, nface, nelem, bface, fsufa, lfasu, colpoi and colfac are not read. */
void inccavvol(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
               const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
               const double* coord, const int* nsurf, const int* blref, const int* nface,
               const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
               const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
               const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
               int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* ierro);

/* inccavvol on the caller's negative-face list negfac (2, mneg); the cavity must hold one
   domain (1003, option mdomn 0) for a boundary point too. */
void inccavvol_full(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                    const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
                    const double* coord, const int* nsurf, const int* blref, const int* nface,
                    const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
                    const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
                    const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
                    int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* ierro,
                    const int* mneg, int* negfac);
/* The negative faces of the initial cavity: stamps the lists with a new mark, then runs
   addface0 on every live tetrahedron of elsup. lneg(2, mneg) receives (tetrahedron, local
   face) pairs, nneg their count. */
void getnegfac(const int* idebug, const int* ndimn, const int* nnode, const int* npoin,
               const double* coord, const int* ipoi1, const int* ibou1, const int* iblsrf,
               const int* nsurf, const int* blref, const int* nface, const int* nelem,
               const int* bface, const int* fsufa, const int* lfasu, const int* intmat,
               const int* esuel, int* mark, int* fmark, int* tmark, const int* icol,
               const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
               int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, const int* mneg,
               int* nneg, int* lneg, const double* htar2, const int* ivolonly, int* ierro);

/* The four faces of initial tetrahedron ie: boundary triangles join fasup (code 52 when one
   is hidden from an interior point, or always with ivolonly > 0; 103 when fasup is full),
   negative faces join lneg (1000 across two colours when icol is not 0; 100 when full). */
void addface0(const int* idebug, const int* ndimn, const int* nnode, const int* npoin,
              const int* ipoi1, const int* ibou1, const int* nelem, const int* nface,
              const double* coord, const int* ie, const int* intmat, const int* esuel,
              const int* bface, const int* mark, int* tmark, int* fmark, const int* icol,
              const int* colpoi, const int* coltet, const int* colfac, const int* mneg, int* nneg,
              int* lneg, const int* mesup, int* nesup, int* elsup, const int* mfsup, int* nfsup,
              int* fasup, const double* htar2, const int* ivolonly, int* ierro);

/* Adds tetrahedron ie to the cavity (nothing when it is in already or deleted) after
   examining its faces as addface0 does (colour code 1001 with icol = 1 only; 104 when fasup
   is full); 105 when elsup is full. */
void addface(const int* idebug, const int* ndimn, const int* nnode, const int* npoin,
             const int* ipoi1, const int* ibou1, const int* nelem, const int* nface,
             const double* coord, const int* ie, const int* intmat, const int* esuel,
             const int* bface, const int* mark, int* tmark, int* fmark, const int* icol,
             const int* colpoi, const int* coltet, const int* colfac, const int* mneg, int* nneg,
             int* lneg, const int* mesup, int* nesup, int* elsup, const int* mfsup, int* nfsup,
             int* fasup, const double* htar2, const int* ivolonly, int* ierro);

/* Of the two tetrahedra beside a boundary triangle (0: none), the one that lies in the cavity
   (tmark = mark): iele0 when iele1 is 0; iele1 when iele0 is 0 or outside the cavity; 0 when
   both are inside; else iele0. */
int chkitfielem(const int* nelem, const int* mark, const int* tmark, const int* iele0,
                const int* iele1);

#ifdef __cplusplus
}
#endif
