// What the surface operators share inside this area: the background surface and background
// volume groups of their argument lists gathered into one record each, the boundary records of
// the working mesh, and small vector helpers. Not exported.
#pragma once

#include <cmath>

#include "core/foundation/table.h"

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
// kr_linecav over the gathered records; returns ierro.
int line_cavity(int64_t* izor, int oncad, double targeo, const WorkSurface& s,
                const BoundaryRecords& w, const BackSurface& b, int nboun, int* mark, int* fmark,
                int ipnew, int nline, const int* line, int mfsup, int* nfsup, int* fasup,
                bool trace);

}  // namespace dravik::detail
