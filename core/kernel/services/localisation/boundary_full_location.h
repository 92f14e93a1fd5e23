// Every boundary vertex of the working mesh placed on the background boundary without a germ
// known beforehand: surface vertices on the background triangles, ridge-line vertices on the
// background ridge edges. Germs come from exhaustive scans; every other vertex is placed by a
// short walk from a located neighbour, and walked again when a neighbour less than 0.8 of its
// distance away offers a better start (the queue of kr_findbkfull).
//
//   bconi(nconi, nboun): 1 the vertex, 4 the kind (0 corner, 1 ridge line, 2 surface),
//   5 the line or surface reference; bconr(nconr, nboun) entries 3..5 the unit normal.
//   Background: bfacb(4, nfacb), lfasb, fsufb, rfacb(3, nfacb) unit normals; ridge edges
//   inpoeb(4, nedgb) with references ledgb.
//   seed: the closest background face (surface) or ridge edge (lines), 0 not located;
//   dispw: its distance (1e30 not reached, 0 for vertices that are not sought);
//   facwp: the face as seed (surface driver).
// itopo non-zero keeps a vertex on its own surface (line). A vertex no scan can place (no
// background face of its reference) is set aside and counted as not treated. Nothing is
// written to disk unless the kernel debug flag dbugf asks for it; a broken queue ends the run
// with the topology code.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Surface driver. The surface edges are listed in inpoed(2, medge) (ierro = 1 when they do
   not fit); base is rebuilt from the boundary faces. ibdry, ledge and ledg2 are not read. */
void kr_findbkfullsrf(const int* itopo, const int* ibdry, const int* ndimn, const int* nnode,
                      const int* nconi, const int* nconr, const int* npoin, const int* nelem,
                      const int* nface, const int* nboun, const double* coord, const int* bconi,
                      const double* bconr, const int* intmat, const int* esuel, const int* bface,
                      const int* lfasu, const int* fsufa, const int* lpoib, int* base, int* pmark,
                      int* tmark, int* fmark, int* mark, const int* npoib, const int* nboub,
                      const int* neleb, const int* nfacb, const double* coorb, const int* lpobb,
                      const int* bboni, const double* bbonr, const int* intmab, const int* esueb,
                      const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                      int* markb, int* pmarb, int* tmarb, int* fmarb, int* stack, int* seed,
                      double* dispw, int* facwp, const int* medge, int* inpoed, int* ledge,
                      int* ledg2, int* ierro);
/* The first boundary vertex from row nbou0 on with base > 0, no seed and kind 2, placed on
   its closest background face whose normal agrees with the vertex normal (the closest
   disagreeing one, with a warning, when that is nearer). ipoin / iboun = the vertex and its
   row (0 when none is left). */
void findgermfullsrf(const int* itopo, const int* ndimn, const int* nnode, const int* nconi,
                     const int* nconr, const int* npoin, const int* nbou0, const int* nboun,
                     const double* coord, const int* bconi, const double* bconr, const int* lpoib,
                     const int* base, int* seed, int* lpger, double* dispw, int* facwp,
                     const double* bb, const int* npoib, const int* nfacb, const int* neleb,
                     const double* coorb, const int* bfacb, const int* fsufb, const double* rfacb,
                     const int* lfasb, const int* intmab, int* markb, int* fmarb, int* ipoin,
                     int* iboun, int* ierro);
/* Ridge driver over the working ridge edges inpoed(4, nedge). With update > 0 the seeds given
   are checked (one beyond nedgb is warned about and cleared, so its vertex is located
   afresh), their distances recomputed, and kept. */
void kr_findbkfullefr(const int* itopo, const int* ibdry, const int* update, const int* ndimn,
                      const int* nnode, const int* nconi, const int* nconr, const int* npoin,
                      const int* nelem, const int* nface, const int* nedge, const int* nboun,
                      const double* coord, const int* bconi, const double* bconr, const int* intmat,
                      const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
                      const int* inpoed, const int* ledge, const int* ledg2, const int* lpoib,
                      int* base, int* pmark, int* tmark, int* fmark, int* mark, const int* npoib,
                      const int* neleb, const int* nfacb, const int* nedgb, const int* nboub,
                      const double* coorb, const int* lpobb, const int* bboni, const double* bbonr,
                      const int* intmab, const int* esueb, const int* bfacb, const int* lfasb,
                      const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                      int* markb, int* pmarb, int* tmarb, int* fmarb, int* emarb, int* stack,
                      int* seed, double* dispw, int* ierro);
/* The first boundary vertex from row nbou0 on with base > 0, no seed and kind 1, placed on
   its closest background ridge edge (of its line reference when itopo = 1). */
void findgermfullefr(const int* itopo, const int* ndimn, const int* nnode, const int* nconi,
                     const int* nconr, const int* npoin, const int* nbou0, const int* nboun,
                     const double* coord, const int* bconi, const double* bconr, const int* lpoib,
                     const int* base, int* seed, int* lpger, double* dispw, const double* bb,
                     const int* npoib, const int* nedgb, const int* nfacb, const double* coorb,
                     const int* bfacb, const int* fsufb, const double* rfacb, const int* lfasb,
                     const int* inpoeb, const int* ledgb, int* markb, int* fmarb, int* emarb,
                     int* ipoin, int* iboun, int* ierro);
/* The surface driver as a trace: the lists (lhead / lpsup), germs lpger, box and initial
   seed / dispw / facwp prepared by the caller; every vertex walked is printed, no
   statistics. */
void kr_findbkfullsrfsearch(
    const int* itopo, const int* ibdry, const int* ndimn, const int* nnode, const int* nconi,
    const int* nconr, const int* npoin, const int* nelem, const int* nface, const int* nboun,
    const double* coord, const int* bconi, const double* bconr, const int* lpoib, const int* base,
    int* pmark, int* tmark, int* fmark, int* mark, const double* bb, const int* npoib,
    const int* nboub, const int* neleb, const int* nfacb, const double* coorb, const int* lpobb,
    const int* bboni, const double* bbonr, const int* intmab, const int* esueb, const int* bfacb,
    const int* lfasb, const int* fsufb, const double* rfacb, int* markb, int* pmarb, int* tmarb,
    int* fmarb, int* stack, int* seed, double* dispw, int* facwp, int* lpger, const int* npoi1,
    const int* npsup, const int* lhead, const int* lpsup, int* ierro);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The background mesh the boundary vertices are located on.
struct LocationBackground {
  int npoib = 0, neleb = 0, nfacb = 0, nedgb = 0, nboub = 0;
  const double* coorb = nullptr;
  const int *lpobb = nullptr, *bboni = nullptr;
  const double* bbonr = nullptr;
  const int *intmab = nullptr, *esueb = nullptr, *bfacb = nullptr, *lfasb = nullptr,
            *fsufb = nullptr;
  const double* rfacb = nullptr;
  const int *inpoeb = nullptr, *ledgb = nullptr;
  int *markb = nullptr, *pmarb = nullptr, *tmarb = nullptr, *fmarb = nullptr, *emarb = nullptr;
};

// kr_findbkfullsrf over the records; returns ierro.
int locate_on_surfaces(int itopo, const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                       const Stamps& stamps, const LocationBackground& bk, int* stack, int* seed,
                       double* dispw, int* facwp, int medge, int* inpoed);
// kr_findbkfullefr over the records (the ridge edges inpoed(4, nedge)); returns ierro.
int locate_on_lines(int itopo, int update, const ReadOnly<VolumeMesh>& mesh,
                    const ReadOnly<Boundary>& bnd, const Stamps& stamps, int nedge,
                    const int* inpoed, const LocationBackground& bk, int* stack, int* seed,
                    double* dispw);

}  // namespace dravik::detail
#endif
