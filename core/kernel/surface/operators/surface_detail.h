// What the surface operators share inside this area: the background surface and background
// volume groups of their argument lists gathered into one record each, the boundary records of
// the working mesh, and small vector helpers. Not exported.
#pragma once

#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The background surface (the frozen input boundary) as the surface passes hand it on:
// coorb(3, npoib), bfacb / fsufb(nnode, nfacb), lfasb, rfacb(3, nfacb), the line edges
// inpoeb(4, nedgb) with ledgb, the boundary rows lpobb, bboni(nconi, *), bbonr(nconr, *), the
// stamps, fbasb, and the surrogate tables bhacb(nnodh, nfacb), inpohb(nnoeh, nedgb). The point to
// line-edge lists (np2ed, hp2ed, lp2ed) and the metric metbb are null where a routine does not
// get them.
struct BackSurface {
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0;
  int npoib = 0, nboub = 0, nfacb = 0, nedgb = 0;
  const double* coorb = nullptr;
  const int* bfacb = nullptr;
  const int* lfasb = nullptr;
  const int* fsufb = nullptr;
  const double* rfacb = nullptr;
  const int* inpoeb = nullptr;
  const int* ledgb = nullptr;
  const int* lpobb = nullptr;
  const int* bboni = nullptr;
  const double* bbonr = nullptr;
  int* markb = nullptr;
  int* pmarb = nullptr;
  int* fmarb = nullptr;
  int* emarb = nullptr;
  const int* fbasb = nullptr;
  int nnodh = 0, nnoeh = 0;
  const int* inpohb = nullptr;
  const int* bhacb = nullptr;
  int np2ed = 0;
  const int* hp2ed = nullptr;
  const int* lp2ed = nullptr;
  const double* metbb = nullptr;

  // A cubic surrogate needs the seven control nodes of each face.
  bool surrogate() const { return nnodh >= 7; }
  const int* face(int f) const { return bfacb + static_cast<std::ptrdiff_t>(nnode) * (f - 1); }
  const double* normal(int f) const { return rfacb + 3 * static_cast<std::ptrdiff_t>(f - 1); }
  const int* patch(int f) const { return bhacb + static_cast<std::ptrdiff_t>(nnodh) * (f - 1); }
};

// The background surface of an exported argument list, from its group npoib .. bhacb and the
// sizes of the working mesh's rows.
inline BackSurface back_surface_arguments(
    int ndimn, int nnode, int nconi, int nconr, const int* npoib, const int* nboub,
    const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb) {
  return BackSurface{.ndimn = ndimn,
                     .nnode = nnode,
                     .nconi = nconi,
                     .nconr = nconr,
                     .npoib = *npoib,
                     .nboub = *nboub,
                     .nfacb = *nfacb,
                     .nedgb = *nedgb,
                     .coorb = coorb,
                     .bfacb = bfacb,
                     .lfasb = lfasb,
                     .fsufb = fsufb,
                     .rfacb = rfacb,
                     .inpoeb = inpoeb,
                     .ledgb = ledgb,
                     .lpobb = lpobb,
                     .bboni = bboni,
                     .bbonr = bbonr,
                     .markb = markb,
                     .pmarb = pmarb,
                     .fmarb = fmarb,
                     .emarb = emarb,
                     .fbasb = fbasb,
                     .nnodh = *nnodh,
                     .nnoeh = *nnoeh,
                     .inpohb = inpohb,
                     .bhacb = bhacb};
}

// The background surface of a pass's records (without the point to line-edge lists and metbb).
inline BackSurface back_surface(const ReadOnly<VolumeMesh>& m,
                                const ReadOnly<BackgroundSurface>& b) {
  return back_surface_arguments(m.ndimn, m.nnode, m.nconi, m.nconr, b.npoib, b.nboub, b.nfacb,
                                b.nedgb, b.coorb, b.bfacb, b.lfasb, b.fsufb, b.rfacb, b.inpoeb,
                                b.ledgb, b.lpobb, b.bboni, b.bbonr, b.markb, b.pmarb, b.fmarb,
                                b.emarb, b.fbasb, b.nnodh, b.nnoeh, b.inpohb, b.bhacb);
}

// The background volume: the copy of the input volume mesh in which new points are located
// and from whose logarithmic metric metbk(6, npobk) they take theirs. gerbk(ip) is the germ
// tetrahedron of working point ip.
struct BackVolume {
  int npobk = 0, nbobk = 0, nelbk = 0, nfabk = 0;
  const double* coobk = nullptr;
  const int* lpbbk = nullptr;
  const int* bcibk = nullptr;
  const double* bcrbk = nullptr;
  const double* metbk = nullptr;
  int* gerbk = nullptr;
  const int* intbk = nullptr;
  const int* esubk = nullptr;
  const int* bfabk = nullptr;
  const int* fsubk = nullptr;
  const int* lfabk = nullptr;
  const double* rfabk = nullptr;
  int* marbk = nullptr;
  int* tmrbk = nullptr;
  int* fmrbk = nullptr;
};

// The background volume of a pass's records.
inline BackVolume back_volume(const ReadOnly<BackgroundMesh>& b) {
  return BackVolume{.npobk = *b.npobk,
                    .nbobk = *b.nbobk,
                    .nelbk = *b.nelbk,
                    .nfabk = *b.nfabk,
                    .coobk = b.coobk,
                    .lpbbk = b.lpbbk,
                    .bcibk = b.bcibk,
                    .bcrbk = b.bcrbk,
                    .metbk = b.metbk,
                    .gerbk = b.gerbk,
                    .intbk = b.intbk,
                    .esubk = b.esubk,
                    .bfabk = b.bfabk,
                    .fsubk = b.fsubk,
                    .lfabk = b.lfabk,
                    .rfabk = b.rfabk,
                    .marbk = b.marbk,
                    .tmrbk = b.tmrbk,
                    .fmrbk = b.fmrbk};
}

// The boundary records of the working mesh: point ip has record lpoib(ip) (0: none), of kind
// bconi(4, ib) (0 corner, 1 line point, 2 surface point) and, for a surface point, unit normal
// bconr(3:5, ib).
struct BoundaryRecords {
  int nconi, nconr;
  const int* lpoib;
  const int* bconi;
  const double* bconr;

  int record(int ip) const { return lpoib[ip - 1]; }
  int con(int row, int ib) const {
    return bconi[static_cast<std::ptrdiff_t>(nconi) * (ib - 1) + row - 1];
  }
  int kind_of(int ip) const { return con(4, record(ip)); }
  const double* normal(int ib) const {
    return bconr + static_cast<std::ptrdiff_t>(nconr) * (ib - 1) + 2;
  }
};

// The working surface: the boundary triangles with their links and references, the points and their
// metrics: coord(3, *), bface / fsufa(nnode, *), lfasu, met(6, *).
struct WorkSurface {
  int ndimn, nnode, npoin;
  const double* coord;
  const int* bface;
  const int* fsufa;
  const int* lfasu;
  const double* met;
  const int* face(int f) const { return bface + static_cast<std::ptrdiff_t>(nnode) * (f - 1); }
  int v(int k, int f) const { return bface[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + k - 1]; }
  int link(int k, int f) const {
    return fsufa[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + k - 1];
  }
  bool live(int f) const { return f >= 1 && v(1, f) > 0; }
};

// The boundary edge (ipoi1, ipoi2) of surfaces isur0, isur1 split by point ipnew with boundary
// record ibnew; norm1, norm2 the normals at its ends.
struct EdgeSplit {
  int ipoi1 = 0, ipoi2 = 0, isur0 = 0, isur1 = 0;
  const double *norm1 = nullptr, *norm2 = nullptr;
  int ipnew = 0, ibnew = 0;
};
// edgnewpsurf over its records (insgrad: the insertion gradation option); returns ierro.
int edge_split_point(int insgrad, int nconi, int mpoin, int mboun, double* coord, const int* lpoib,
                     int* bconi, double* meten, const EdgeSplit& e, double* normal,
                     const BackVolume& bk);

// What a Steiner operator works on: the mesh it adds a point to and re-meshes (volume, boundary
// faces, vertex records, metric, measures, stamps and colours), beside what it only reads (the
// boundary count, the vertex kinds and normals, the vertex map, the surfaces and the wall
// references). base is null where the routine does not get it.
struct SteinerMesh {
  int64_t* izor = nullptr;
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0;
  int mpoin = 0, mboun = 0, mface = 0, melem = 0;
  int* npoin = nullptr;
  const int* nboun = nullptr;
  int *nface = nullptr, *nelem = nullptr;
  double *coord = nullptr, *met = nullptr;
  int* lpoib = nullptr;
  const int* lpoin = nullptr;
  int* base = nullptr;
  const int* bconi = nullptr;
  const double* bconr = nullptr;
  int *bface = nullptr, *fsufa = nullptr, *lfasu = nullptr, *intmat = nullptr, *esuel = nullptr;
  double *velem = nullptr, *helem = nullptr, *qelem = nullptr, *aface = nullptr, *qface = nullptr;
  int *pmark = nullptr, *fmark = nullptr, *tmark = nullptr, *mark = nullptr;
  const int *nsurf = nullptr, *blref = nullptr;
  int *colpoi = nullptr, *coltet = nullptr;
};

// The Steiner record of a pass's records; nsurf and blref are the surfaces and the wall
// references the cavity operator protects.
inline SteinerMesh steiner_mesh(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                                const Metric& metric, const Measures& meas, const Stamps& stamps,
                                const int* nsurf, const int* blref) {
  return SteinerMesh{.izor = opt.izor,
                     .ndimn = mesh.ndimn,
                     .nnode = mesh.nnode,
                     .nconi = mesh.nconi,
                     .nconr = mesh.nconr,
                     .mpoin = mesh.mpoin,
                     .mboun = mesh.mboun,
                     .mface = mesh.mface,
                     .melem = mesh.melem,
                     .npoin = mesh.npoin,
                     .nboun = mesh.nboun,
                     .nface = mesh.nface,
                     .nelem = mesh.nelem,
                     .coord = mesh.coord,
                     .met = metric.met,
                     .lpoib = bnd.lpoib,
                     .lpoin = stamps.lpoin,
                     .base = stamps.base,
                     .bconi = bnd.bconi,
                     .bconr = bnd.bconr,
                     .bface = bnd.bface,
                     .fsufa = bnd.fsufa,
                     .lfasu = bnd.lfasu,
                     .intmat = mesh.intmat,
                     .esuel = mesh.esuel,
                     .velem = meas.velem,
                     .helem = meas.helem,
                     .qelem = meas.qelem,
                     .aface = meas.aface,
                     .qface = meas.qface,
                     .pmark = stamps.pmark,
                     .fmark = stamps.fmark,
                     .tmark = stamps.tmark,
                     .mark = stamps.mark,
                     .nsurf = nsurf,
                     .blref = blref,
                     .colpoi = meas.colpoi,
                     .coltet = meas.coltet};
}

// The failed operation a Steiner point answers: the boundary point ipins, the squared height
// target htar2 (<= 0: none), the surface cavity gefac(1:ngefa) of ipins (kr_insteiner3 alone)
// and the lists of the operation, faces fasup(1:nfsup) and tetrahedra elsup(1:nesup) with their
// room.
struct SteinerCavity {
  int ipins = 0;
  double htar2 = 0;
  int ngefa = 0;
  const int* gefac = nullptr;
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr;
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr;
};

// kr_insteiner3 over its records, with the caller's cavity-operator record (iiopt, diopt);
// returns ierro. *iblsf is set to 1.
int insert_steiner_below(const SteinerMesh& m, int* iiopt, double* diopt, const SteinerCavity& c,
                         const BackVolume& bk, int* iblsf, int* imem);
// kr_insteiner, kr_insteiner0 and kr_insteiner1 over their records (stopt(1:2) the strategy and
// strictness); each returns ierro.
int remesh_failed_cavity(const SteinerMesh& m, const int* stopt, const SteinerCavity& c,
                         const BackVolume& bk, int* iblsf);
int remesh_from_cavity_vertex(const SteinerMesh& m, const int* stopt, const SteinerCavity& c);
int remesh_from_point_below(const SteinerMesh& m, const int* stopt, const SteinerCavity& c,
                            const BackVolume& bk, int* iblsf);

// What a boundary-edge swap works on: the volume and boundary it re-meshes around the edge,
// their measures and stamps, beside the points, metric, vertex records, vertex map and tags it
// only reads (fxsurf: the fixed surfaces; ndomn, tagvol: the protected domains).
struct FaceSwapMesh {
  int64_t* izor = nullptr;
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0, melem = 0, mface = 0;
  const int *npoin = nullptr, *nboun = nullptr;
  int *nelem = nullptr, *nface = nullptr;
  const double* coord = nullptr;
  const int *lpoin = nullptr, *lpoib = nullptr, *bconi = nullptr;
  const double *bconr = nullptr, *met = nullptr;
  int *bface = nullptr, *fsufa = nullptr, *lfasu = nullptr, *intmat = nullptr, *esuel = nullptr;
  double *aface = nullptr, *qface = nullptr, *velem = nullptr, *helem = nullptr, *qelem = nullptr;
  const int* colpoi = nullptr;
  int* coltet = nullptr;
  const int *nsurf = nullptr, *fxsurf = nullptr, *ndomn = nullptr, *tagvol = nullptr;
  int *mark = nullptr, *pmark = nullptr, *fmark = nullptr, *tmark = nullptr;
};

// The swap record of a pass's records (fxsurf: the surfaces the pass keeps fixed).
inline FaceSwapMesh face_swap_mesh(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                                   const Metric& metric, const Measures& meas, const Stamps& stamps,
                                   const ReadOnly<LinesSurfaces>& lines, const int* fxsurf) {
  return FaceSwapMesh{.izor = opt.izor,
                      .ndimn = mesh.ndimn,
                      .nnode = mesh.nnode,
                      .nconi = mesh.nconi,
                      .nconr = mesh.nconr,
                      .melem = mesh.melem,
                      .mface = mesh.mface,
                      .npoin = mesh.npoin,
                      .nboun = mesh.nboun,
                      .nelem = mesh.nelem,
                      .nface = mesh.nface,
                      .coord = mesh.coord,
                      .lpoin = stamps.lpoin,
                      .lpoib = bnd.lpoib,
                      .bconi = bnd.bconi,
                      .bconr = bnd.bconr,
                      .met = metric.met,
                      .bface = bnd.bface,
                      .fsufa = bnd.fsufa,
                      .lfasu = bnd.lfasu,
                      .intmat = mesh.intmat,
                      .esuel = mesh.esuel,
                      .aface = meas.aface,
                      .qface = meas.qface,
                      .velem = meas.velem,
                      .helem = meas.helem,
                      .qelem = meas.qelem,
                      .colpoi = meas.colpoi,
                      .coltet = meas.coltet,
                      .nsurf = lines.nsurf,
                      .fxsurf = fxsurf,
                      .ndomn = lines.ndomn,
                      .tagvol = lines.tagvol,
                      .mark = stamps.mark,
                      .pmark = stamps.pmark,
                      .fmark = stamps.fmark,
                      .tmark = stamps.tmark};
}

// Where the evaluation of a face's three edges goes (tsted .. ipins of face_swaps.h).
struct FaceSwapEvaluation {
  int* tsted = nullptr;
  double *q0max = nullptr, *q1max = nullptr, *g0app = nullptr, *g1app = nullptr, *dotfo = nullptr,
         *dotfn = nullptr;
  int* ipins = nullptr;
};

// tryfacswp over its records: reads the mesh, boundary, metric (met), fixed surfaces (fxsurf)
// and background surface. The present pair is measured afresh, as the new pair is (mapped
// quality, the same geometry normals): the stored face qualities are not read.
void evaluate_face_swaps(int oncad, int64_t* izor, const ReadOnly<VolumeMesh>& mesh,
                         const ReadOnly<Boundary>& bnd, const double* met, const int* fxsurf,
                         const ReadOnly<BackgroundSurface>& back, int iface,
                         const FaceSwapEvaluation& e);

// The swap of edge ie of face iface from vertex ipins (dofaceswp), with the caller's
// cavity-operator record and statistics; returns ierro.
struct FaceSwapEdge {
  int iface = 0, ipins = 0, ie = 0;
  double q0max = 0, htar2 = 0;
};
int swap_boundary_edge(const FaceSwapMesh& m, const int* niopt, int* iiopt, double* diopt,
                       const FaceSwapEdge& e, int* nele0, int* nfac0, int nstat, int* istat,
                       double* rstat, int* imem, int* memspa);

// The ordering and the targets of a swap sweep (ityp, htar2, targeo of optsrfgapp).
struct FaceSwapSweep {
  int ityp = 0;
  double htar2 = 0, targeo = 0;
};
// optsrfgapp over its records: the faces of the sweep are nfsta .. nface, or the front
// lefro(1:nefro) when nefro >= 1; base follows the new faces.
void sweep_face_swaps(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                      const FaceSwapMesh& m, int* base, int nfsta, const FaceSwapSweep& sw,
                      int* nefro, int* lefro, int* nswp, const ReadOnly<BackgroundSurface>& back,
                      int* memspa, int* imem);

// The candidates of a face's tessellation: npoi0 + 1 .. the point count, npins of them listed in
// lorder; the faces the insertions delete go to lfree(1:nfree).
struct TessellationBatch {
  int npoi0 = 0, npins = 0;
  int* lorder = nullptr;
  int *nfree = nullptr, *lfree = nullptr;
};
// What the insertion of a batch reports (icrit .. imem of kr_inssrftess; codes beyond merror
// not counted).
struct TessellationTally {
  int *icrit = nullptr, *nins = nullptr, *nop = nullptr, *nrej = nullptr;
  int merror = 0;
  int *inser = nullptr, *memspa = nullptr, *icomp = nullptr, *imem = nullptr;
};
// kr_inssrftess over its records: the candidates of surface isurf inserted into the face's
// triangulation, the point octree oct finding their start faces; nsurf and fxsurf the surfaces
// the cavity operator protects.
void insert_tessellation_points(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                                const VolumeMesh& mesh, const Boundary& bnd, const Metric& metric,
                                const Measures& meas, const Stamps& stamps, const int* nsurf,
                                const int* fxsurf, int isurf, const TessellationBatch& batch,
                                const BackgroundOctree& oct, const TessellationTally& tally);

inline double dot3(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void copy3(const double* a, double* b) {
  b[0] = a[0];
  b[1] = a[1];
  b[2] = a[2];
}

// Whole hundredths of a cosine, truncated toward zero: the scale on which the surface passes
// compare geometric approximations.
inline int hundredths(double c) { return static_cast<int>(std::trunc(100.0 * c)); }

// crenewpsurf over a gathered background surface (with its point to line-edge lists); returns
// ierro.
int project_new_point(int64_t* izor, int iucad, int nconi, int nconr, double* coord, int* lpoib,
                      int* bconi, double* bconr, const BackSurface& b, int ipoi1, int ipoi2,
                      int iconi, int isur0, int isur1, int iline, const double* norm0, int ipnew,
                      int ibnew);

double geoapp_of_faces(const WorkSurface& s, const BoundaryRecords& w, const BackSurface& b,
                       int oncad, int nfsup, const int* fasup);
// kr_chkgeoapp1; returns ierro.
int geoapp_of_new_faces(const WorkSurface& s, const BoundaryRecords& w, const BackSurface& b,
                        int oncad, int* mark, int* pmark, int* fmark, int ipnew, int iconi,
                        int nfsup, const int* fasup, int nline, const int* line, double* gqmax,
                        double* geoap);

// kr_bestcoll over the gathered records; returns ipbst.
int best_collapse(int64_t* izor, int oncad, const WorkSurface& s, const BoundaryRecords& w,
                  const BackSurface& b, int* mark, int* pmark, int* fmark, int iprem, int* iconi,
                  int nfsup, const int* fasup, int nline, const int* line, double geoap0,
                  double targeo, double* geobst, double* gqbst, int* ierro);

// getfacenormalp3 over the gathered records; returns ierglo.
int geometry_normals(const BoundaryRecords& w, const double* coord, const BackSurface& b, int oncad,
                     int isurf, const int* tri, const double* norfa, double* bfnor);

// delselfa over the gathered records (conpo null: no point constrained); returns ierro.
int surface_cavity(int64_t* izor, int oncad, double targeo, const WorkSurface& s,
                   const BoundaryRecords& w, const BackSurface& b, int nboun, int nelem, int nface,
                   const int* intmat, const int* esuel, const int* conpo, int ipnew, int* pmark,
                   int* fmark, int* tmark, int* mark, int mfsup, int* nfsup, int* fasup, int* ifsup,
                   int mesup, int* nesup, int* elsup);
// The two halves of surface_cavity, for a caller that filters the faces before the volume
// cavity is worth building: the grown and reduced faces (1 when mfsup is reached), then the
// tetrahedra behind faces that carry the current mark (ierro of kr_srf2volcav, reported).
int surface_cavity_faces(int64_t* izor, int oncad, double targeo, const WorkSurface& s,
                         const BoundaryRecords& w, const BackSurface& b, int nboun,
                         const int* conpo, int ipnew, int* pmark, int* fmark, int* mark, int mfsup,
                         int* nfsup, int* fasup, int* ifsup);
int surface_cavity_volume(const WorkSurface& s, int nelem, int nface, const int* intmat,
                          const int* esuel, int* pmark, int* fmark, int* tmark, int* mark,
                          const int* nfsup, const int* fasup, int mesup, int* nesup, int* elsup);
// delselfa2 over the gathered records (the cavity of a point in a face's own triangulation);
// returns ierro.
int plane_cavity(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w, int nboun,
                 const int* conpo, int ipnew, int* pmark, int* fmark, int* mark, int mfsup,
                 int* nfsup, int* fasup, int* ifsup);
// kr_fredcav2 over the gathered records.
void reduce_by_stored_normals(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w,
                              int nboun, const int* conpo, int ipnew, double geomin, bool trace,
                              int* mark, int* pmark, int* fmark, int* nfsup, int* fasup,
                              int* lfsup);
// kr_fredcav over the gathered records (b: the background surface getfacenormal reads).
void reduce_by_geometry_normals(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w,
                                const BackSurface& b, int nboun, const int* conpo, int ipnew,
                                double geomin, bool trace, int* mark, int* pmark, int* fmark,
                                int* nfsup, int* fasup, int* lfsup);
// kr_linecav over the gathered records; returns ierro.
int line_cavity(int64_t* izor, int oncad, double targeo, const WorkSurface& s,
                const BoundaryRecords& w, const BackSurface& b, int nboun, int* mark, int* fmark,
                int ipnew, int nline, const int* line, int mfsup, int* nfsup, int* fasup,
                bool trace);

}  // namespace dravik::detail
