// How well surface triangles follow their geometry: the smallest cosine between a triangle's
// unit normal and the geometry normals at its vertices (getfacenormalp3), 1 for a perfect fit,
// 0 or less for a fold. The surface operators measure a cavity before a change and the faces
// the change would create, and compare; the drivers report the whole surface.
//
// Kernel routines, every argument by address, arrays 1-based; the background-surface group
// (npoib .. bhacb) is that of geometry_normals.h.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* geoap: the approximation of the live faces fasup(1:nfsup) (entries <= 0 ignored); 1 without
   background surface (nfacb <= 0) or faces. A vertex whose geometry normal cannot be had counts
   a zero normal. fsufa, mark, pmark and fmark are not read. */
void kr_chkgeoapp0(const int* oncad, const int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* npoin, const int* nboun, const int* nface,
                   const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                   const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
                   int* fmark, const int* nfsup, const int* fasup, const int* npoib,
                   const int* nboub, const int* nfacb, const int* nedgb, const double* coorb,
                   const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                   const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
                   const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                   const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                   const int* bhacb, double* geoap);

/* The same for the faces of a curved (P2) mesh, judged by their straight triangles with the
   geometry normals of a mesh not on CAD; bfaho, fsufa and the stamps are not read. */
void kr_chkgeoapp0_p2(const int* ndimn, const int* nnode, const int* nnohf, const int* nconi,
                      const int* nconr, const int* npoin, const int* nboun, const int* nface,
                      const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                      const int* bface, const int* bfaho, const int* fsufa, const int* lfasu,
                      int* mark, int* pmark, int* fmark, const int* nfsup, const int* fasup,
                      const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                      const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                      const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
                      const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                      int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                      const int* inpohb, const int* bhacb, double* geoap);

/* The faces that ipnew (kind iconi, already placed) would form with the rim edges of the cavity
   fasup(1:nfsup): their worst quality in the metric gqmax and their approximation geoap, the
   stored normals of their surface points counting as well. Rim edges that hold ipnew, and for a
   corner or line point the free rim edges listed in line(2, nline), form nothing. ierro: 0; 2 a
   degenerate new face; 4 geometry normals not to be had, or a rim vertex without boundary
   record (geoap -1); 5 geoap <= 0 (a fold). Without background surface gqmax = geoap = 1. mark
   advances; fmark stamps the live cavity faces, pmark the line end points. */
void kr_chkgeoapp1(const int* oncad, int64_t* izor, const int* ndimn, const int* nnode,
                   const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                   const int* nface, const double* coord, const int* lpoib, const int* bconi,
                   const double* bconr, const double* met, const int* bface, const int* fsufa,
                   const int* lfasu, int* mark, int* pmark, int* fmark, const int* ipnew,
                   const int* iconi, const int* nfsup, const int* fasup, const int* nline,
                   const int* line, const int* npoib, const int* nboub, const int* nfacb,
                   const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                   const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                   int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                   const int* inpohb, const int* bhacb, double* gqmax, double* geoap, int* ierro);

/* Prints the worst approximation over the live faces of the measured surfaces (all when
   nsurf < 1; else those above nsurf or tagged tagsrf >= 1): a blank line,
   "  -- Geometric deviation  " with the value and " on cad " oncad, the worst face, and the
   count of " un-checked face " (faces of unmeasured surfaces, or whose geometry normals could
   not be had). A measured face with a vertex that is not a boundary point ends the run with
   code 8 after its report. */
void kr_rprtgeoapp(const int* oncad, const int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* npoin, const int* nboun, const int* nface,
                   const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                   const int* bface, const int* fsufa, const int* lfasu, const int* nsurf,
                   const int* tagsrf, const int* npoib, const int* nboub, const int* nfacb,
                   const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                   const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                   int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                   const int* inpohb, const int* bhacb);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// kr_rprtgeoapp over records: lines.nsurf and lines.tagsrf choose the surfaces measured.
void report_geometric_deviation(int oncad, const ReadOnly<VolumeMesh>& mesh,
                                const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                                const ReadOnly<BackgroundSurface>& back);

}  // namespace dravik::detail
#endif
