// The kernel's mesh state as typed records. Each record groups what one kind of datum needs
// (a mesh with its counts and capacities, a metric with its size, a work list with its room), so
// that a pass hands an operator the records it works on, not a run of arguments. A record owns
// nothing: its members point at the caller's arrays under the kernel's names for them.
// Dimensions and capacities are values (nothing changes them during a run); counts are pointers,
// because the caller reads them back.
// A record's writable form (`VolumeMesh`) converts to its read-only form
// (`ReadOnly<VolumeMesh>`), which points at the same arrays through const: an operator that only
// reads a datum says so in its signature, and an entry whose own arguments are const fills the
// read-only form. The marks and guesses of the background records are work arrays every reader
// writes: they stay writable in both forms (the lines' fixed-surface marks in `MarkedLines`).
// Not exported.
#pragma once

#include <stdint.h>

#include <bit>
#include <type_traits>

namespace dravik::detail {

template <bool Writable, class T>
using Ptr = std::conditional_t<Writable, T, const T>*;

template <class Record>
using ReadOnly = typename Record::ReadOnly;

// The run's handle and its option block.
template <bool W>
struct OptionsOf {
  Ptr<W, int64_t> izor = nullptr;
  int nopt = 0;
  Ptr<W, int> iopt = nullptr;
  Ptr<W, double> dopt = nullptr;

  using ReadOnly = OptionsOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using Options = OptionsOf<true>;

// Vertices and elements: the sizes of a row, the room, the counts and the arrays.
template <bool W>
struct VolumeMeshOf {
  int ndimn = 0, nnode = 0, nconi = 0, nconr = 0;
  int mpoin = 0, melem = 0, mface = 0, mboun = 0;
  Ptr<W, int> npoin = nullptr, nelem = nullptr, nface = nullptr, nboun = nullptr;
  Ptr<W, double> coord = nullptr;
  Ptr<W, int> intmat = nullptr, esuel = nullptr;

  using ReadOnly = VolumeMeshOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using VolumeMesh = VolumeMeshOf<true>;

// Boundary faces, their links to the elements and the boundary vertex records.
template <bool W>
struct BoundaryOf {
  Ptr<W, int> bface = nullptr, lfasu = nullptr, fsufa = nullptr;
  Ptr<W, double> rface = nullptr;
  Ptr<W, int> bconi = nullptr;
  Ptr<W, double> bconr = nullptr;
  Ptr<W, int> lpoib = nullptr;

  using ReadOnly = BoundaryOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using Boundary = BoundaryOf<true>;

// Ridge lines, surfaces and volume domains with their tags. The surfaces a pass keeps fixed
// (fxsurf) are its own marks: the form `MarkedLines` reads the tables and writes those marks.
template <bool W, bool Marks = W>
struct LinesSurfacesOf {
  Ptr<W, int> npoli = nullptr, nstol = nullptr, nline = nullptr, nstos = nullptr, nsurf = nullptr;
  Ptr<W, int> llin1 = nullptr, llin2 = nullptr, lsur1 = nullptr, lsur2 = nullptr, bsurf = nullptr,
              tagsrf = nullptr;
  Ptr<Marks, int> fxsurf = nullptr;
  Ptr<W, int> taglin = nullptr;
  int mdomn = 0;
  Ptr<W, int> ndomn = nullptr, tagvol = nullptr;

  using ReadOnly = LinesSurfacesOf<false>;
  // Only towards fewer writable members: the tables, then the marks.
  template <bool W2, bool Marks2>
  operator LinesSurfacesOf<W2, Marks2>() const
      requires((W || !W2) && (Marks || !Marks2) && (W != W2 || Marks != Marks2)) {
    return std::bit_cast<LinesSurfacesOf<W2, Marks2>>(*this);
  }
};
using LinesSurfaces = LinesSurfacesOf<true>;
using MarkedLines = LinesSurfacesOf<false, true>;

// The vertex metric, its surface and Hessian companions, and the metric work array.
template <bool W>
struct MetricOf {
  int nnmet = 0;
  Ptr<W, double> met = nullptr, metsrf = nullptr, hessf = nullptr, mettmp = nullptr;
  Ptr<W, int> iblmet = nullptr;

  using ReadOnly = MetricOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using Metric = MetricOf<true>;

// Element and face measures, and the colours that freeze vertices and elements.
template <bool W>
struct MeasuresOf {
  Ptr<W, double> velem = nullptr, qelem = nullptr, helem = nullptr, aface = nullptr,
                 qface = nullptr;
  Ptr<W, int> colpoi = nullptr, coltet = nullptr;

  using ReadOnly = MeasuresOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using Measures = MeasuresOf<true>;

// Per-entity marks and maps the passes stamp and clear.
template <bool W>
struct StampsOf {
  Ptr<W, int> base = nullptr, lpoin = nullptr, pmark = nullptr, tmark = nullptr, fmark = nullptr,
              mark = nullptr;

  using ReadOnly = StampsOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using Stamps = StampsOf<true>;

// The edge table and the edge work lists, with their room.
template <bool W>
struct EdgeWorkOf {
  int medge = 0;
  Ptr<W, int> inpoed = nullptr, ledge = nullptr, ledg1 = nullptr, ledg2 = nullptr, ledg3 = nullptr;
  Ptr<W, double> vedge = nullptr, vedg1 = nullptr;

  using ReadOnly = EdgeWorkOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using EdgeWork = EdgeWorkOf<true>;

// Vertex work arrays, the wall distance, and element and face supports with their room.
template <bool W>
struct VertexWorkOf {
  Ptr<W, double> vpoin = nullptr, vpoi1 = nullptr, dispw = nullptr;
  Ptr<W, int> facwp = nullptr;
  int mesup = 0, mfsup = 0;
  Ptr<W, int> esup1 = nullptr, fsup1 = nullptr, esup2 = nullptr;

  using ReadOnly = VertexWorkOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using VertexWork = VertexWorkOf<true>;

// The boundary-layer surfaces: the wall references and the layer's own boundary faces.
template <bool W>
struct LayerSurfacesOf {
  Ptr<W, int> blref = nullptr;
  Ptr<W, int> nfabo = nullptr, bfabo = nullptr, fsubo = nullptr;

  using ReadOnly = LayerSurfacesOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using LayerSurfaces = LayerSurfacesOf<true>;

// Solution fields and the references that select them.
template <bool W>
struct SolutionOf {
  Ptr<W, int> nuref = nullptr, luref = nullptr;
  Ptr<W, double> ruref = nullptr;
  Ptr<W, int> nhrbx = nullptr, lhrbx = nullptr;
  Ptr<W, double> chrbx = nullptr;
  Ptr<W, int> ntype = nullptr, neqns = nullptr, netot = nullptr, nttur = nullptr;
  Ptr<W, double> unkno = nullptr, untur = nullptr, field = nullptr, gradf = nullptr;

  using ReadOnly = SolutionOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using Solution = SolutionOf<true>;

// The background surface the boundary is projected on.
template <bool W>
struct BackgroundSurfaceOf {
  int* iback = nullptr;  // the generator switches projection on through it
  Ptr<W, int> npoib = nullptr, nboub = nullptr, nfacb = nullptr, nedgb = nullptr, np2ed = nullptr;
  Ptr<W, double> coorb = nullptr, metbb = nullptr;
  Ptr<W, int> bfacb = nullptr, lfasb = nullptr, fsufb = nullptr;
  Ptr<W, double> rfacb = nullptr;
  Ptr<W, int> inpoeb = nullptr, ledgb = nullptr, hp2ed = nullptr, lp2ed = nullptr, lpobb = nullptr,
              bboni = nullptr;
  Ptr<W, double> bbonr = nullptr;
  int *markb = nullptr, *pmarb = nullptr, *fmarb = nullptr, *emarb = nullptr;
  Ptr<W, int> fbasb = nullptr, nnodh = nullptr, nnoeh = nullptr, inpohb = nullptr, bhacb = nullptr;

  using ReadOnly = BackgroundSurfaceOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using BackgroundSurface = BackgroundSurfaceOf<true>;

// The octree over the background surface.
struct BackgroundOctree {
  int *npoci = nullptr, *npocr = nullptr, *nocta = nullptr, *locta = nullptr;
  double *rocta = nullptr, *comin = nullptr, *cosca = nullptr, *ocbox = nullptr;
};

// The background volume mesh the metric is interpolated from.
template <bool W>
struct BackgroundMeshOf {
  Ptr<W, int> npobk = nullptr, nbobk = nullptr, nelbk = nullptr, nfabk = nullptr;
  Ptr<W, double> coobk = nullptr;
  Ptr<W, int> lpbbk = nullptr, bcibk = nullptr;
  Ptr<W, double> bcrbk = nullptr, metbk = nullptr;
  int* gerbk = nullptr;
  Ptr<W, int> intbk = nullptr, esubk = nullptr, bfabk = nullptr, fsubk = nullptr, lfabk = nullptr;
  Ptr<W, double> rfabk = nullptr;
  int *marbk = nullptr, *tmrbk = nullptr, *fmrbk = nullptr;
  double* dirbk = nullptr;

  using ReadOnly = BackgroundMeshOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using BackgroundMesh = BackgroundMeshOf<true>;

// The background records of an exported argument list, which hands their arrays in the
// records' own order (null for an array the list does not have). Every adapter fills them here.
inline ReadOnly<BackgroundSurface> background_surface(
    int* iback, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const int* np2ed, const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
    const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb, const int* hp2ed,
    const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr, int* markb,
    int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
    const int* inpohb, const int* bhacb) {
  return {.iback = iback,
          .npoib = npoib,
          .nboub = nboub,
          .nfacb = nfacb,
          .nedgb = nedgb,
          .np2ed = np2ed,
          .coorb = coorb,
          .metbb = metbb,
          .bfacb = bfacb,
          .lfasb = lfasb,
          .fsufb = fsufb,
          .rfacb = rfacb,
          .inpoeb = inpoeb,
          .ledgb = ledgb,
          .hp2ed = hp2ed,
          .lp2ed = lp2ed,
          .lpobb = lpobb,
          .bboni = bboni,
          .bbonr = bbonr,
          .markb = markb,
          .pmarb = pmarb,
          .fmarb = fmarb,
          .emarb = emarb,
          .fbasb = fbasb,
          .nnodh = nnodh,
          .nnoeh = nnoeh,
          .inpohb = inpohb,
          .bhacb = bhacb};
}

// The mesh record of an exported argument list (sizes and capacities by value, counts and
// arrays by address).
inline VolumeMesh argument_mesh(const int* ndimn, const int* nnode, const int* nconi,
                                const int* nconr, const int* mpoin, const int* melem,
                                const int* mface, const int* mboun, int* npoin, int* nelem,
                                int* nface, int* nboun, double* coord, int* intmat, int* esuel) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .mpoin = *mpoin,
          .melem = *melem,
          .mface = *mface,
          .mboun = *mboun,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .nboun = nboun,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel};
}

// The boundary, measure and stamp records of an exported argument list (helem, rface: none).
inline Boundary argument_boundary(int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
                                  int* lpoib) {
  return {.bface = bface,
          .lfasu = lfasu,
          .fsufa = fsufa,
          .bconi = bconi,
          .bconr = bconr,
          .lpoib = lpoib};
}
inline Measures argument_measures(double* velem, double* qelem, double* aface, double* qface,
                                  int* colpoi, int* coltet) {
  return {.velem = velem,
          .qelem = qelem,
          .aface = aface,
          .qface = qface,
          .colpoi = colpoi,
          .coltet = coltet};
}
inline Boundary argument_boundary(int* bface, int* lfasu, int* fsufa, double* rface, int* bconi,
                                  double* bconr, int* lpoib) {
  Boundary b = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib);
  b.rface = rface;
  return b;
}
inline Measures argument_measures(double* velem, double* qelem, double* helem, double* aface,
                                  double* qface, int* colpoi, int* coltet) {
  Measures m = argument_measures(velem, qelem, aface, qface, colpoi, coltet);
  m.helem = helem;
  return m;
}
inline Stamps argument_stamps(int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
                              int* mark) {
  return {
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
}
// The edge, vertex-work and solution records of an exported argument list (facwp: none where
// the entry allocates it).
inline EdgeWork argument_edges(const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                               int* ledg3, double* vedge, double* vedg1) {
  return {.medge = *medge,
          .inpoed = inpoed,
          .ledge = ledge,
          .ledg1 = ledg1,
          .ledg2 = ledg2,
          .ledg3 = ledg3,
          .vedge = vedge,
          .vedg1 = vedg1};
}

inline VertexWork argument_vertex_work(double* vpoin, double* vpoi1, double* dispw, int* facwp,
                                       const int* mesup, const int* mfsup, int* esup1, int* fsup1,
                                       int* esup2) {
  return {.vpoin = vpoin,
          .vpoi1 = vpoi1,
          .dispw = dispw,
          .facwp = facwp,
          .mesup = *mesup,
          .mfsup = *mfsup,
          .esup1 = esup1,
          .fsup1 = fsup1,
          .esup2 = esup2};
}

inline Solution argument_solution(int* nuref, int* luref, double* ruref, int* nhrbx, int* lhrbx,
                                  double* chrbx, int* ntype, int* neqns, int* netot, int* nttur,
                                  double* unkno, double* untur, double* field, double* gradf) {
  return {.nuref = nuref,
          .luref = luref,
          .ruref = ruref,
          .nhrbx = nhrbx,
          .lhrbx = lhrbx,
          .chrbx = chrbx,
          .ntype = ntype,
          .neqns = neqns,
          .netot = netot,
          .nttur = nttur,
          .unkno = unkno,
          .untur = untur,
          .field = field,
          .gradf = gradf};
}

inline ReadOnly<BackgroundMesh> background_mesh(
    const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk,
    const int* lpbbk, const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
    const int* intbk, const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
    const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* dirbk) {
  return {.npobk = npobk,
          .nbobk = nbobk,
          .nelbk = nelbk,
          .nfabk = nfabk,
          .coobk = coobk,
          .lpbbk = lpbbk,
          .bcibk = bcibk,
          .bcrbk = bcrbk,
          .metbk = metbk,
          .gerbk = gerbk,
          .intbk = intbk,
          .esubk = esubk,
          .bfabk = bfabk,
          .fsubk = fsubk,
          .lfabk = lfabk,
          .rfabk = rfabk,
          .marbk = marbk,
          .tmrbk = tmrbk,
          .fmrbk = fmrbk,
          .dirbk = dirbk};
}

}  // namespace dravik::detail
