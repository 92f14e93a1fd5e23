// Volume cavities of point insertion and removal: lists of tetrahedra around a point or an
// edge, their extensions and their hulls. Membership goes by stamps with a fresh mark (tmark
// for tetrahedra, pmark for vertices), so nothing is cleared and each call costs in proportion
// to the cavity. Kernel routines: every argument by address, arrays 1-based, capacity m* beside
// count n*; `ilsup` holds the local index of the centre vertex (1..4) or edge (1..6) of a ball
// or shell.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The initial cavity of the new point ipins (already in coord) from the tetrahedron inear that
   holds it or nearly does, by its barycentric position: inear alone (inside), inear and its
   neighbour (on a face), the edge shell (on an edge), the vertex ball (at a vertex). ierro is
   written on failure only (callers set it to 0): 1 ipins < 1; 2 inear < 1 or deleted; 3 mesup
   too small for the cavity; 5 inear flat (nesup = 0); 6 the point is outside inear (nesup = 0);
   11 it touches all four faces; 12 on a boundary face of inear (both entries stored, the
   second not positive); 200 + c / 300 + c the shell / ball builder failed with c. idiag > 0
   prints the case, and for an outside point a report and the dump "inear.meshb". */
void inivolcav(const int* npoin, const int* nelem, const double* coord, const int* intmat,
               const int* esuel, int* tmark, int* mark, const int* mesup, int* nesup, int* elsup,
               int* ilsup, const int* inear, const int* ipins, const int* idiag, int* ierro);

/* The ball of ipoin from the tetrahedron ielem; ierro: 0, or the code of ball3 after a
   message. */
void inivolcav0(const int* nnode, const int* npoin, const int* nelem, const int* nface,
                const int* intmat, const int* esuel, const int* ipoin, const int* ielem, int* mark,
                int* tmark, const int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro);

/* The shell of the edge (ipoi1, ipoi2) from ielem; iopen = 1 for a boundary edge. ierro: 0, or
   the code of shell3. */
void inivolcav1(const int* nnode, const int* npoin, const int* nelem, const int* nface,
                const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                const int* lfasu, const int* ipoi1, const int* ipoi2, const int* ielem, int* iopen,
                int* mark, int* tmark, int* fmark, const int* mesup, int* nesup, int* elsup,
                int* ilsup, int* ierro);

/* Extends the cavity, breadth-first, by the neighbouring tetrahedra whose four vertices are
   all boundary vertices (lpoib > 0). ierro, left as it was on success: 1 an entry below 1; 2
   the list full on entry; 3 the extension would pass mesup (nesup then stops at mesup and is
   not meaningful). */
void extcavremcst(const int* npoin, const int* nelem, const double* coord, const int* intmat,
                  const int* esuel, const int* base, int* tmark, int* mark, const int* lpoib,
                  const int* mesup, int* nesup, int* elsup, const int* idiag, int* ierro);

/* The points lprem(1:nprem) that lie on the cavity's hull go to lprel(1:nprel) (capacity
   mprel), and the cavity is extended by their balls (from their germs base). ierro: 1 a point
   entry below 1; 2 a cavity entry not positive; 3 mprel <= 0 (nprel = 0 for these three); 4
   lprel full (nprel = mprel); 100 + c a ball failed with c (cavity partly extended). ilsup is
   work space. */
void extcavrempts(const int* npoin, const int* nelem, const double* coord, const int* intmat,
                  const int* esuel, const int* base, int* tmark, int* pmark, int* mark,
                  const int* mesup, int* nesup, int* elsup, int* ilsup, const int* nprem,
                  const int* lprem, const int* mprel, int* nprel, int* lprel, const int* idiag,
                  int* ierro);

/* The hull of the cavity elsup(1:nesup): its boundary faces fasup (as -esuel), its interior
   faces facav(2, *) as (local face, cavity tetrahedron) pairs, and the distinct vertices of
   those interior faces in posup. ierro: 0; 1, 2, 3 when fasup, facav or posup is full (counts
   as reached). */
void bryvolcav(const int* nnode, const int* npoin, const int* nelem, const int* nface,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, int* mark, int* pmark, int* tmark, int* fmark, const int* nesup,
               const int* elsup, const int* mfsup, int* nfsup, int* fasup, const int* mpsup,
               int* npsup, int* posup, const int* mfcav, int* nfcav, int* facav, int* ierro);

/* The largest qelem over elsup(1:nesup) and its position in the list (the first of equal
   values); an empty list gives position 0 and quality 0. */
void qworstvolcav(const int* nelem, const int* nesup, const int* elsup, const double* qelem,
                  int* ieworst, double* qeworst);

#ifdef __cplusplus
}
#endif
