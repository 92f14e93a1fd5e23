// The mesh record's boundary-edge hash follows the cavity's rebuilt surface: edges that
// disappear leave it, new edges from the point enter it, and ridge lines cut by the cavity
// run on through the point. The surface step calls these last, once every check has passed;
// the three edge lists it keeps (removed, retyped, added; records of four integers) let a
// later failure undo what was done. Kernel routines: arguments by address, arrays 1-based.
//
// Local surface: bfacel(4, nfacel) (vertices, global face), fsufal(4, nfacel) (local face
// across each edge, minus a global face outside, 0 none), fmarkl its component, cmpco(c) the
// component type (0 keep, 1 star, 2 constrained). New faces: fanew(4, *), fsnew(4, *),
// lfnew(*), the first nfnews on the surface. Small edge hash of the new faces: head(nhash),
// list(6, *), lifa(3, *) as cavtopo builds it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lists the ridges between two starred components (ridge(4, mridge): ends, smaller and larger
   component) and turns into ridges the rim edges at ipoi1 that continue a ridge ending there;
   each retyped edge is appended to typedg as (smaller, larger, old type, old reference). A
   full list or a rim edge missing from the hash ends the run (codes 2 and 8). */
void extedgtype(int64_t* izor, const int* ipoi1, const int* ndimn, const int* nnode,
                const int* nconi, const int* npoin, const int* nboun, const int* nfnew,
                const int* nfnews, const double* coord, const int* lpoib, const int* bconi,
                const int* fanew, const int* fsnew, const int* lfnew, const int* nfacel,
                const int* bfacel, const int* fsufal, const int* fmarkl, const int* ncomp,
                const int* cmpco, const int* nflpo1, const int* lflpo1, const int* mtyped,
                int* ntyped, int* typedg, const int* mridge, int* nridge, int* ridge, int* ierro);

/* extedgtype as the work-memory forms run it: a retyped rim edge keeps its own reference.
   lridp1 (mridp1) is accepted; the ridge points at ipoi1 are counted, not listed. */
void extedgtype_full(int64_t* izor, const int* ipoi1, const int* ndimn, const int* nnode,
                     const int* nconi, const int* npoin, const int* nboun, const int* nfnew,
                     const int* nfnews, const double* coord, const int* lpoib, const int* bconi,
                     const int* fanew, const int* fsnew, const int* lfnew, const int* nfacel,
                     const int* bfacel, const int* fsufal, const int* fmarkl, const int* ncomp,
                     const int* cmpco, const int* nflpo1, const int* lflpo1, const int* mtyped,
                     int* ntyped, int* typedg, const int* mridge, int* nridge, int* ridge,
                     int* ierro, const int* mridp1, int* lridp1);

/* Removes from the hash, into remedg, the line edges linep(2, nline) and the edges inside the
   starred region. ierro: 89 a non-manifold edge would go while nmi = 0 (nothing removed); 93 a
   line edge missing or not removable; 101 an inner edge not removable. On 93 and 101 the
   removals are put back. */
void remcavedge(int64_t* izor, const int* nmi, const int* nnode, const int* ncomp,
                const int* nfacel, const int* bfacel, const int* fsufal, const int* fmarkl,
                const int* cmpco, const int* nline, const int* linep, const int* mremed,
                int* nremed, int* remedg, int* ierro);

/* Adds the spokes between new starred faces (type 0) and continues the removed ridge chains
   through ipoi1 (their type and reference). ierro: 11 a spoke already in the hash; 92 a ridge
   continuation clashing with an edge that was not retyped; both undo the three lists. A
   refused addition or a full addedg ends the run. pmark is set back to mark. */
void newcavedge(int64_t* izor, const int* ipoi1, const int* nnode, const int* nconi,
                const int* npoin, const int* nboun, const int* nfnew, const int* nfnews,
                const int* lpoib, const int* bconi, const int* fanew, const int* fsnew,
                const int* lfnew, const int* nfacel, const int* bfacel, const int* fsufal,
                const int* fmarkl, const int* nline, const int* linep, const int* mark, int* pmark,
                const int* nhash, const int* nlist, const int* nlifa, const int* head,
                const int* list, const int* lifa, const int* nremed, const int* remedg,
                const int* ntyped, const int* typedg, const int* madded, int* nadded, int* addedg,
                int* ierro);

/* Undoes the lists: removes the added edges, puts the removed ones back, gives the retyped
   ones their old type and reference. ierro: the hash's code of the first undo that failed. */
void rescavedge(int64_t* izor, const int* ipoi1, const int* nremed, const int* remedg,
                const int* ntyped, const int* typedg, const int* nadded, const int* addedg,
                int* ierro);

/* Type of edge edgloc(2) from the number of new surface faces (<= nfnews) on it in the small
   hash: 1 one face, 0 two, 2 three or more. ierro = 1 when it is absent or has none. */
void kr_cavedgtyp(const int* edgloc, const int* nfnews, const int* nhash, const int* nlist,
                  const int* nlifa, const int* head, const int* list, const int* lifa, int* typ,
                  int* ierro);

/* The line edges lnewp(2, mlnew) that ipoi1 makes of linep(2, nline): each end A other than
   ipoi1 keeps its side, (A, ipoi1) for a first end and (ipoi1, A) for a second. ierro = 118
   when lnewp is full. pmark of the line ends is mark on return. */
void adapline(const int* ipoi1, const int* npoin, const int* nline, const int* linep,
              const int* mark, int* pmark, const int* mlnew, int* nlnew, int* lnewp, int* ierro);

/* Diagnostic dump: the local surface to "locsurf.meshb" (components as references) and the
   new faces to "locsurf.new.meshb" (kinds as references). */
void debug_cav(const int* ipoi1, const int* ndimn, const int* nnode, const int* npoin,
               const int* nfacel, const int* nfnew, const double* coord, const int* bfacel,
               const int* fmarkl, const int* fanew, const int* lfnew);

#ifdef __cplusplus
}
#endif
