// Step 3 of the cavity operator: the cavity is replaced by the ball of the point. The point is
// joined to every face of the new face set that does not hold it, the new boundary triangles
// are created, every neighbour link the change touches is rebuilt, the old tetrahedra and the
// old faces that are not kept are deleted in place (first entry 0), and the result is checked.
// Also the whole-mesh check and the local-numbering look-ups that other operators share.
// Kernel routines: arguments by address, arrays 1-based, leading dimension nnode.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The reconnection. New tetrahedra are nelem+1.. and new faces nface+1.. on entry; lfnew is
   left holding the internal-surface faces; lfacn and lelen (nfnew each) are work arrays. ierro:
   0, or 1 after the error report (imem = 1 when melem or mface is too small: then nothing has
   changed). ichk, ncomp, cmpco, velem, aface, nstat and istop are not used. */
void inscavity(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode, const int* ncomp,
               const int* nfnew, const int* nfnews, const int* nfacel, const int* ipoi1,
               const int* bfacel, const int* fsufal, const int* lfasul, const int* fmarkl,
               const int* cmpco, const int* fanew, const int* fsnew, int* lfnew, const int* mknew,
               int* lfacn, int* lelen, const int* npoin, const int* mface, const int* melem,
               int* nface, int* nelem, const double* coord, const int* lpoib, int* bface,
               int* fsufa, int* lfasu, int* intmat, int* esuel, int* coltet, int* mark, int* pmark,
               int* fmark, int* tmark, double* velem, double* aface, const int* nesup,
               const int* elsup, const int* nfsup, const int* fasup, const int* nhash,
               const int* nedgl, const int* nlifa, const int* head, const int* ledge,
               const int* lifa, const int* nstat, int* istat, int* ierro, int* imem, int* istop);
/* inscavity on the caller's lists: the non-manifold records edgnm (3, mednm), facnm (3, mfanm),
   the face shell of one edge fasul (mfsul), and for every edge link the walk fasul2, ilsul2
   (mfsul2) and the faces on the edge lfvoi2 (mfvoi2). lfvoi (mfvoi) is accepted. */
void inscavity_full(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                    const int* ncomp, const int* nfnew, const int* nfnews, const int* nfacel,
                    const int* ipoi1, const int* bfacel, const int* fsufal, const int* lfasul,
                    const int* fmarkl, const int* cmpco, const int* fanew, const int* fsnew,
                    int* lfnew, const int* mknew, int* lfacn, int* lelen, const int* npoin,
                    const int* mface, const int* melem, int* nface, int* nelem, const double* coord,
                    const int* lpoib, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel,
                    int* coltet, int* mark, int* pmark, int* fmark, int* tmark, double* velem,
                    double* aface, const int* nesup, const int* elsup, const int* nfsup,
                    const int* fasup, const int* nhash, const int* nedgl, const int* nlifa,
                    const int* head, const int* ledge, const int* lifa, const int* nstat,
                    int* istat, int* ierro, int* imem, int* istop, const int* mfvoi, int* lfvoi,
                    const int* mednm, int* edgnm, const int* mfanm, int* facnm, const int* mfsul,
                    int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
                    int* lfvoi2);
/* Two new faces, one boundary face and the volume face behind it: the cavity goes and the
   tetrahedron outside takes the new face. ierro = 1 on failure. */
void cav3done0(int64_t* izor, const int* ipoi1, const int* ndimn, const int* nnode,
               const int* npoin, const int* mface, int* nface, const int* nelem,
               const double* coord, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel,
               int* mark, int* fmark, int* tmark, const int* nfacel, const int* bfacel,
               const int* fsufal, const int* lfasul, const int* nfnew, const int* fanew,
               const int* fsnew, const int* nesup, const int* elsup, const int* nhash,
               const int* nedgl, const int* nlifa, const int* head, const int* ledge,
               const int* lifa, int* ierro);
/* Hands the tetrahedron lelen(ifa) of face ifa on to its neighbours in the new face set that
   are new triangles or hold ipoi1 and have none yet. */
void chkte2fanei(const int* ipoi1, const int* nnode, const int* nelem, const int* nface,
                 const int* bface, const int* intmat, const int* esuel, const int* nfnew,
                 const int* fanew, const int* fsnew, const int* lfnew, int* lelen, const int* ifa);
/* Links the tetrahedra of faces ifa and ifoi across their common face (edgloc, ipoi1). */
void setintfac(const int* ipoi1, const int* nnode, const int* nelem, const int* nfnew,
               const int* intmat, int* esuel, const int* fanew, const int* fsnew, const int* lelen,
               const int* ifa, const int* ifoi, const int* edgloc, int* ierro);
/* The internal-surface faces litfa(1:nitfa) between two new tetrahedra (from nele0 + 1)
   become face links again, with their two tetrahedra in bface(4) and fsufa(4). */
void insitface(const int* nnode, const int* npoin, const int* nface, const int* nelem,
               const int* nele0, int* bface, int* fsufa, int* intmat, int* esuel, int* mark,
               int* pmark, int* fmark, const int* nitfa, const int* litfa, int* ierro);
/* Local edge (1..3, opposite vertex 1..3) of edge(2) in triangle bface(3); 0 after a message. */
int getvoyedg(const int* bface, const int* edge);
/* First local vertex of tetrahedron intmat(4) outside triangle bface(3); 0 after a message. */
int getvoyfac(const int* intmat, const int* bface);
/* First i with esuel(i) = ielem; 0 after a message. */
int getvoyele(const int* esuel, const int* ielem);
/* The whole mesh: chkvoi on every live tetrahedron, chkitface, then checkhashefr. */
void chkmshfull(const int* ipoi1, int64_t* izor, const int* ndimn, const int* nnode,
                const int* npoin, const int* nface, const int* nelem, const double* coord,
                int* bface, int* fsufa, const int* lfasu, const int* intmat, const int* esuel,
                int* ierro);
/* Debug lines of one tetrahedron or face when it is within the count (tag_len characters). */
void dbgwrtet(const char* tag, const int* iprt, const int* nnode, const int* nelem, const int* itet,
              const int* intmat, const int* esuel, int tag_len);
void dbgwrfac(const char* tag, const int* iprt, const int* nnode, const int* nface, const int* ifac,
              const int* bface, const int* fsufa, int tag_len);

#ifdef __cplusplus
}
#endif
