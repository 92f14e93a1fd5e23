// The records the cavity operator works on: the mesh with its measures and stamps, the ridge
// lines the surface step may not star across, and the cavity lists with the operation's status
// and statistics. A pass fills them from its view and calls the operator's form; the exported
// routines fill them from their arguments. What the operator only reads is const here.
#pragma once

#include <cstdint>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The mesh, the point being inserted, the element and face measures, stamps and colours.
// Sizes and capacities are values; counts are pointers, as the operator moves them. The
// read-only form (`ReadOnly<CavityMesh>`, what the surface step takes) sees the mesh, its
// measures and the current stamp through const; the stamp arrays stay writable in both.
template <bool W>
struct CavityMeshOf {
  int64_t* izor = nullptr;
  const int* niopt = nullptr;  // the option record of cavity_options.h
  const int* iiopt = nullptr;
  const double* diopt = nullptr;
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0;
  int melem = 0, mface = 0;
  const int *npoin = nullptr, *nboun = nullptr;
  Ptr<W, int> nelem = nullptr, nface = nullptr;
  const double* coord = nullptr;
  Ptr<W, int> intmat = nullptr, esuel = nullptr;
  Ptr<W, int> bface = nullptr, fsufa = nullptr, lfasu = nullptr;
  const int *lpoib = nullptr, *bconi = nullptr;
  const double* bconr = nullptr;
  int ipoi1 = 0;  // the point, already in coord
  const double* met = nullptr;
  int ngefa = 0;
  const int* gefac = nullptr;
  Ptr<W, double> velem = nullptr, helem = nullptr, qelem = nullptr, aface = nullptr,
                 qface = nullptr;
  int *pmark = nullptr, *fmark = nullptr, *tmark = nullptr;
  Ptr<W, int> mark = nullptr;
  const int *nsurf = nullptr, *blref = nullptr, *colpoi = nullptr;
  Ptr<W, int> coltet = nullptr;
  const int* colfac = nullptr;

  using ReadOnly = CavityMeshOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using CavityMesh = CavityMeshOf<true>;

// The ridge-line edges linep(2, mline), nline of them, and the multi-connected case mni (0:
// removing a non-manifold edge is refused). The default is no line at all.
inline constexpr int kNoRidgeLine[2] = {0, 0};
struct CavityRidges {
  int mni = 0, mline = 1, nline = 0;
  const int* linep = kNoRidgeLine;
};

// The initial and grown cavity: boundary triangles fasup(1:nfsup) and tetrahedra
// elsup(1:nesup) with their room; the operation's status and statistics. The read-only form
// (what the reconnection takes) sees the cavity through const; the status and statistics stay
// writable in both.
template <bool W>
struct InsertionListsOf {
  int mfsup = 0;
  Ptr<W, int> nfsup = nullptr, fasup = nullptr;
  int mesup = 0;
  Ptr<W, int> nesup = nullptr, elsup = nullptr;
  int* imem = nullptr;
  int nstat = 0;
  int* istat = nullptr;
  double* rstat = nullptr;
  int* ierro = nullptr;

  using ReadOnly = InsertionListsOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using InsertionLists = InsertionListsOf<true>;

template <bool W>
struct DriverListsOf;
using DriverLists = DriverListsOf<true>;

// The cavity operator over its records: grows the cavity of m.ipoi1 from the lists, rebuilds its
// surface part and reconnects it, then measures the new elements and faces (insmetgen0 is its
// adapter). With given lists (the work-memory and patch forms) it works in them, otherwise in
// its own per-thread lists.
void insert_in_cavity(const CavityMesh& m, const CavityRidges& r, const InsertionLists& cav,
                      const DriverLists* given = nullptr);

// What one call adds to a pass's records: the point, its germ faces, and the surfaces and
// colours it runs with.
struct CavityPoint {
  int ipoi1 = 0;
  int ngefa = 0;
  const int* gefac = nullptr;
  const int *nsurf = nullptr, *blref = nullptr, *colpoi = nullptr, *colfac = nullptr;
};

// The operator's mesh record from a pass's records and the operator's option record.
CavityMesh cavity_mesh(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                       const VolumeMesh& mesh, const Boundary& bnd, const ReadOnly<Metric>& metric,
                       const Measures& meas, const Stamps& st, const CavityPoint& p);

// The same from a caller's arrays, as the exported routines take them.
CavityMesh cavity_mesh(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                       const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                       const int* melem, const int* mface, const int* npoin, const int* nboun,
                       int* nelem, int* nface, const double* coord, int* intmat, int* esuel,
                       int* bface, int* fsufa, int* lfasu, const int* lpoib, const int* bconi,
                       const double* bconr, const double* met, double* velem, double* helem,
                       double* qelem, double* aface, double* qface, int* pmark, int* fmark,
                       int* tmark, int* mark, int* coltet, const CavityPoint& p);

// The operator as insmetgen runs it: an interior point drops the face list, and no ridge line
// is kept from the star.
void insert_point(const CavityMesh& m, const InsertionLists& cav);

// The caller's local work memory of insmetgen_locwk: the surface and new-face lists, the edge
// hash of the new faces, and the stack of step regions with its size record in work(1:16).
struct LocalWork {
  int mcsrf, mcnew;
  int *lcsrf, *lcnew;
  int mchsh, mhash;
  int* lchsh;
  int* work;
  int wksiz;
};
// insert_point with every list in that memory (insmetgen_locwk's operator).
void insert_point_locwk(const CavityMesh& m, const InsertionLists& cav, const LocalWork& lw);

}  // namespace dravik::detail
