// Records of one line being remeshed, shared by the subdivision, the periodic images and the
// insertion of its points. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The old line, the new one being built and the surfaces that meet along it.
struct LineLists {
  int nlinp = 0;
  const int* linep = nullptr;
  int iclos = 0;
  double lenlin = 0;
  int ref = 0;
  int mlinp = 0;
  int* nlina = nullptr;
  int* linea = nullptr;
  int* lposp = nullptr;
  int nref = 0;
  const int* lref = nullptr;
};

// The spline of the old line (splines.h); ispli 0 leaves new points on the chords.
struct LineSpline {
  int ispli = 0, npasp = 13, npoli = 0;
  const double* splin = nullptr;
};

// What every point of the mesh carries for the lines: a line edge through it and the metric
// the line is measured in.
struct LinePointWork {
  int* lgerm = nullptr;
  double* metlin = nullptr;
};

// Everything a created line point is written into.
struct LinePointRecords {
  const VolumeMesh& mesh;
  const Boundary& bnd;
  const Metric& metric;
  const LinePointWork& lw;
  int nface;
  int* base;
  int* pmark;
  int* colpoi;
  ReadOnly<BackgroundSurface> back;
  ReadOnly<BackgroundMesh> bkm;
};

// The records of created line point p between the line points a and b: boundary record
// *mesh.nboun, curve parameter and spline parameter (ua, ub at the ends) by the weights (wa, wb),
// the mean normal, no face yet.
void fill_line_point(const LinePointRecords& r, int ref, int p, int a, int b, double wa, double wb,
                     double ua, double ub);
// Places line point p (created between a and b) on the background surface (bconi(6)) and the
// background lines (bconi(2:3)), reporting as routine `who`; 1 when the background has lines and
// none takes the point.
int place_line_point(const LinePointRecords& r, const LineLists& l, int p, int a, int b,
                     const char* who);

// The point records of an exported line routine's argument list.
struct LinePointBase {
  VolumeMesh mesh;
  Boundary bnd;
  Metric metric;
  LinePointWork lw;
};
inline LinePointBase line_point_base(const int* ndimn, const int* nnode, const int* nconi,
                                     const int* nconr, const int* mpoin, const int* mboun,
                                     int* npoin, int* nboun, double* coord, int* lpoib, int* bconi,
                                     double* bconr, double* met, double* metsrf, int* lgerm,
                                     double* metlin) {
  return {.mesh = {.ndimn = *ndimn,
                   .nnode = *nnode,
                   .nconi = *nconi,
                   .nconr = *nconr,
                   .mpoin = *mpoin,
                   .mboun = *mboun,
                   .npoin = npoin,
                   .nboun = nboun,
                   .coord = coord},
          .bnd = {.bconi = bconi, .bconr = bconr, .lpoib = lpoib},
          .metric = {.nnmet = 6, .met = met, .metsrf = metsrf},
          .lw = {.lgerm = lgerm, .metlin = metlin}};
}
// The background volume surface as the line routines receive it.
inline ReadOnly<BackgroundMesh> line_background_mesh(const int* npobk, const int* nfabk,
                                                     const double* coobk, const double* metbk,
                                                     int* gerbk, const int* bfabk, const int* fsubk,
                                                     const int* lfabk, const double* rfabk,
                                                     int* marbk, int* fmrbk) {
  return {.npobk = npobk,
          .nfabk = nfabk,
          .coobk = coobk,
          .metbk = metbk,
          .gerbk = gerbk,
          .bfabk = bfabk,
          .fsubk = fsubk,
          .lfabk = lfabk,
          .rfabk = rfabk,
          .marbk = marbk,
          .fmrbk = fmrbk};
}

// The background geometric mesh as the line routines receive it.
inline ReadOnly<BackgroundSurface> line_background_surface(
    int* iback, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const int* np2ed, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb) {
  return background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb,
                            fsufb, rfacb, inpoeb, nullptr, hp2ed, lp2ed, lpobb, bboni, bbonr, markb,
                            pmarb, fmarb, emarb, fbasb, nullptr, nullptr, nullptr, nullptr);
}
inline LineLists line_lists(const int* nlinp, const int* linep, const int* iclos,
                            const double* lenlin, const int* ref, const int* mlinp, int* nlina,
                            int* linea, int* lposp, const int* nref, const int* lref) {
  return {.nlinp = *nlinp,
          .linep = linep,
          .iclos = *iclos,
          .lenlin = *lenlin,
          .ref = *ref,
          .mlinp = *mlinp,
          .nlina = nlina,
          .linea = linea,
          .lposp = lposp,
          .nref = *nref,
          .lref = lref};
}

// kr_subline over its records; returns ierro.
int subdivide_line(const LinePointRecords& r, const LineLists& l, const LineSpline& sp, int* nnewp);

// Squared distance of two points of three coordinates.
inline double line_dist2(const double* a, const double* b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
         (a[2] - b[2]) * (a[2] - b[2]);
}

// The surface pair a line point is located with: (0, lref1), (lref1, lref2) or (0, 0).
inline void surface_pair(int nref, const int* lref, int* isur0, int* isur1) {
  *isur0 = nref == 2 ? lref[0] : 0;
  *isur1 = nref == 1 || nref == 2 ? lref[nref - 1] : 0;
  if (nref == 2) *isur1 = lref[1];
}

}  // namespace dravik::detail

namespace dravik::detail {

// The remeshed master line of a periodic pair and its condition (plini swapped in place when
// it must be applied the other way).
struct PeriodicMaster {
  int ilgerm = 0;  // the master line reference
  int nplni = 3, nplnr = 6;
  int* plini = nullptr;
  const double* plinr = nullptr;
  int nlipp = 0;
  const int* linpp = nullptr;
};

// The slave's current line edges, where the images are placed.
struct SlaveLine {
  int nedge = 0;
  const int* inpoed = nullptr;
  int* mark = nullptr;
  int* emark = nullptr;
};

// kr_sublineper over its records; returns ierro.
int periodic_subdivide_line(const LinePointRecords& r, const LineLists& l, const LineSpline& sp,
                            const SlaveLine& slave, const PeriodicMaster& m, int* nnewp);

}  // namespace dravik::detail

namespace dravik::detail {

// The line-edge table of the driver with its per-edge and per-point companions.
struct LineEdgeTable {
  int medge = 0;
  int* nedge = nullptr;
  int* inpoed = nullptr;
  int* lrefe = nullptr;
  int* ltype = nullptr;
  int* emark = nullptr;
  int* lgerm = nullptr;
  int* conpo = nullptr;
  int marke = 0;
};

// The remeshed line and the old one it replaces.
struct LineToInsert {
  // iebas: the line edge at linap(1) the walk to the line's first new points starts from. A
  // line closed on a corner starts and ends at the same point, whose germ is the closing edge.
  int iebas = 0;
  int iref = 0, typ = 0, rdg = 0;
  int nlina = 0;
  int* linap = nullptr;
  int nlinp = 0;
  const int* linep = nullptr;
};

// The mesh a line goes into, with the cavity operator's options.
struct LineInsertion {
  int64_t* izor = nullptr;
  int oncad = 0;
  double targeo = 0;
  const int* niopt = nullptr;
  int* iiopt = nullptr;
  double* diopt = nullptr;
  VolumeMesh mesh;
  Boundary bnd;
  Stamps st;
  Metric metric;
  Measures meas;
  const int* nsurf = nullptr;
  const int* fxsrf = nullptr;
  ReadOnly<BackgroundSurface> back;
  int* imem = nullptr;
  bool dump = false;  // "line-fin.meshb" after a refused operation
};

// kr_insline over its records; returns ierro.
int insert_line(const LineInsertion& c, const LineEdgeTable& t, const LineToInsert& l);

}  // namespace dravik::detail
