// Frontal regeneration of one surface: its corner and line points are the front from which new
// points are proposed along the metric; they go into the mesh in the order of their generation,
// and the old points they make superfluous are collapsed away, with face swaps, until a cycle
// removes nothing.
//
// Kernel routine, every argument by address, arrays 1-based; the background-surface group
// (npoib .. bhacb) and the background-mesh group (npobk .. fmrbk) are those of the view
// (mesh_records.h).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Regenerates surface isurf. The front lpfro(1:npfro) takes the corners and line points around
   the surface (base on the surface, conpo 1), the face front lefro(1:nefro) the faces reached
   from them; without front point, " ### warning no point in front => todo use internal points as
   germ " and the first vertex of the first live face of the surface, with all its faces. New
   points come from kr_poifrontalsrf (kr_poifrontalsrfp2 when iopt(70) is 1) with the point
   filter locta/rocta and the direction heap in ledge/vedge (medge/7 entries), and go in by
   generation (inssrfpoin0, with conpo as colours and the freed faces in lfree, room mface); then
   the old surface points of the front's faces (conpo < 1) are removed (remsrfpoin1) and the
   faces swapped (optsrfgapp) until a cycle removes none. The work-space counters of the
   insertion and swaps start from the counts at entry. nins, nop, nrej: the counts of the
   insertion and of the last removal cycle; inser and mrger count failures by code. bsurf,
   npsrf, psrfi, psrfr, disbk and nfree on entry are not read; imem is the operators'. */
void kr_cartsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, int* niopt, int* iiopt,
                double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                int* melem, int* mface, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                int* bconi, double* bconr, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* metsrf, double* velem,
                double* qelem, double* helem, double* aface, double* qface, int* nsurf, int* fxsurf,
                int* isurf, int* ndomn, int* tagvol, int* bsurf, int* npsrf, int* psrfi,
                double* psrfr, int* icrit, double* htar2, int* iblmet, int* colpoi, int* coltet,
                int* lgerm, int* conpo, int* npfro, int* lpfro, int* nefro, int* lefro, int* nfree,
                int* lfree, int* medg2, int* medge, int* inpoed, double* vedge, int* ledge,
                int* npoci, int* npocr, int* mocta, int* nocta, int* locta, double* rocta,
                int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed,
                double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb,
                int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni,
                double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
                int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nbobk, int* nelbk,
                int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
                int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
                double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* disbk, double* dirbk,
                int* nins, int* nop, int* nrej, int* merror, int* inser, int* mrger, int* imem);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/surface/operators/frontal_detail.h"

namespace dravik::detail {

// The surface a regeneration works on and what it keeps between surfaces: the cavity-operator
// record, the germs and generation numbers, the point front and face front (room mboun and
// mface), the freed faces (room mface), the germ-link room of the edge table and the point
// filter.
struct SurfaceRegeneration {
  int isurf = 0;
  const int* niopt = nullptr;
  int* iiopt = nullptr;
  double* diopt = nullptr;
  double htar2 = 0;
  int* icrit = nullptr;
  int *lgerm = nullptr, *conpo = nullptr;
  int *npfro = nullptr, *lpfro = nullptr, *nefro = nullptr, *lefro = nullptr;
  int *nfree = nullptr, *lfree = nullptr;
  int medg2 = 0;
  PointFilter filter = {};
};
// Its counts and failure tables (codes beyond merror not counted).
struct RegenerationTally {
  int *nins = nullptr, *nop = nullptr, *nrej = nullptr;
  int merror = 0;
  int *inser = nullptr, *mrger = nullptr, *imem = nullptr;
};

// kr_cartsrf over a view: the edge work arrays give the direction heap (ledge, vedge) and the
// germ links (inpoed); the lines give the surfaces and domains.
void regenerate_surface(MeshView& v, const SurfaceRegeneration& g, const RegenerationTally& t);

}  // namespace dravik::detail
#endif
