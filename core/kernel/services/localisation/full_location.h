// Every vertex of the working mesh located in a background tetrahedral mesh, with, for a
// vertex outside the background, its distance to the background boundary and the closest
// boundary face. A located vertex offers its tetrahedron to its edge neighbours; a vertex is
// walked again when a neighbour less than 0.8 of its distance away offers a better one.
//
//   Working mesh as for kr_findbk; background coorb, intmab, esueb, bfacb (owner in row 4),
//   fsufb, lfasb, rfacb (unit face normals), stamps markb / pmarb / tmarb / fmarb.
//   seed: background tetrahedron (outside: the owner of the closest face), 0 not reached;
//   dispw: 0 inside, the distance to the background boundary outside, 1e30 not reached;
//   facwp: 0 inside, the closest face outside; stack: a queue of npoin entries.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fills seed, dispw, facwp, base and the edge list inpoed(2, medge) and prints the counts.
   ierro 1 when the edge list does not fit in medge, or when no germ can be had for the
   vertices left (no background tetrahedron holds one and no boundary face was reached);
   ledge and ledg2 are not read. */
void kr_findbkfull(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* npoin, const int* nelem, const int* nface, const int* nboun,
                   const double* coord, const int* bconi, const double* bconr, const int* intmat,
                   const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
                   const int* lpoib, int* base, int* pmark, int* tmark, int* fmark, int* mark,
                   const int* npoib, const int* neleb, const int* nfacb, const double* coorb,
                   const int* intmab, const int* esueb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, int* markb, int* pmarb, int* tmarb,
                   int* fmarb, int* stack, int* seed, double* dispw, int* facwp, const int* medge,
                   int* inpoed, int* ledge, int* ledg2, int* ierro);
/* The next germ from npoi0 on among the interior vertices of live tetrahedra without a seed:
   one a background tetrahedron holds, or, failing that, one placed by its closest background
   boundary face. ipoin = the germ (0 when none is left); ierro = 1 when the vertex taken by the
   surface walks got no face. */
void findgermfull(const int* ndimn, const int* nnode, const int* npoi0, const int* npoin,
                  const double* coord, const int* lpoib, const int* base, int* seed, int* lpger,
                  double* dispw, int* facwp, const double* bb, const int* npoib, const int* nfacb,
                  const int* neleb, const double* coorb, const int* bfacb, const int* fsufb,
                  const double* rfacb, const int* lfasb, const int* intmab, int* markb, int* fmarb,
                  int* ipoin, int* ierro);
/* Queues the neighbours of ipoin (lhead / lpsup) that ipoin may locate better, lpger = ipoin;
   the queue holds npoin entries and is compacted when its end is reached. */
void s_pushfull(const int* npoin, const int* ipoin, const int* base, const int* seed,
                const double* dispw, int* lpger, const int* mark, int* pmark, const int* npoi1,
                const int* npsup, const int* lhead, const int* lpsup, int* ififo, int* nstack,
                int* stack);
/* Moves the unread entries stack(ififo:nstack) to the front. */
void s_compress(const int* mstack, int* nstack, int* ififo, int* stack);
/* 1 when coop lies in the box bb = (xmin, xmax, ymin, ymax, zmin, zmax), bounds included. */
int kr_inbox(const double* coop, const double* bb);

#ifdef __cplusplus
}
#endif
