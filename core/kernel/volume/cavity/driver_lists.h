// Where the cavity operator's driver keeps its face and edge lists: in per-thread work storage
// (the main operator) or in memory its caller hands over (the work-memory forms). One driver
// serves both; only the origin of these lists differs.
#pragma once

#include <cstdint>

#include "core/kernel/volume/cavity/cavity_records.h"

namespace dravik::detail {

// The form of the operator that runs: the main one, a work-memory form with its few
// differences of behaviour (no stamp reset, 101 on a surface mesh, its own capacity reports),
// or the explicit-argument form for a patch of boundary triangles (one pass of steps 1 and 2,
// no widening across rim edges, every reached triangle seen by the point, full lists 100).
enum class CavityForm { main, full, locwk, patch };

// Lists the steps keep inside, with their capacities: leased per thread by the main operator,
// handed over by the work-memory forms. A null list is leased by the step itself.
struct StepLists {
  int mneg = 0;  // step 1: negative faces, (2, mneg)
  int* negfac = nullptr;
  int mlist = 0;  // flood of one surface component
  int* ltri = nullptr;
  int mremed = 0, madded = 0, mtyped = 0, mridge = 0;  // edge-hash step, records of 4
  int *remedg = nullptr, *addedg = nullptr, *typedg = nullptr, *ridge = nullptr;
  int mstack = 0;  // connectivity search
  int* stack = nullptr;
  int mver = 0;  // faces around one edge of the new surface
  int *lver = nullptr, *lfer = nullptr;
  int mridp1 = 0;  // ridge points at the point
  int* lridp1 = nullptr;
  int mneg2 = 0;  // rim edges queued by the widening, (2, mneg2)
  int* negedg = nullptr;
  int merng = 0;  // the shell of one edge
  int* lerng = nullptr;
  int mernl = 0;  // one side of a shell walk, and its records
  int *lefwd = nullptr, *bsfwd = nullptr, *bffwd = nullptr;
  int *lebak = nullptr, *bsbak = nullptr, *bfbak = nullptr;
  // Step 3: the non-manifold records, the face shell of one edge, the walk around a point and
  // the faces on one edge of the edge links.
  int mfvoi = 0, mednm = 0, mfanm = 0;
  int *lfvoi = nullptr, *edgnm = nullptr, *facnm = nullptr;
  int mfsul = 0;
  int* fasul = nullptr;
  int mfsul2 = 0, mfvoi2 = 0;
  int *fasul2 = nullptr, *ilsul2 = nullptr, *lfvoi2 = nullptr;
};

// The step lists of the surface step and of the reconnection from the caller's items, in the
// order the caller-array twins take them.
void fill_surface_lists(StepLists& lists, const int* mridge, int* ridge, const int* mremed,
                        int* remedg, const int* madded, int* addedg, const int* mtyped, int* typedg,
                        const int* mlist, int* ltri, const int* mneg2, int* negedg,
                        const int* merng, int* lerng, const int* mernl, int* lefwd, int* bsfwd,
                        int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver, int* lver,
                        int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1);
void fill_link_lists(StepLists& lists, const int* mfvoi, int* lfvoi, const int* mednm, int* edgnm,
                     const int* mfanm, int* facnm, const int* mfsul, int* fasul, const int* mfsul2,
                     int* fasul2, int* ilsul2, const int* mfvoi2, int* lfvoi2);

// The read-only form (what the reconnection and the widening take) sees the lists the surface
// step builds through const; lfnew, lfacn and lelen, which the reconnection reworks, stay
// writable in both.
template <bool W>
struct DriverListsOf {
  int mfacel = 0, mcomp = 0, mhash = 0, medgl = 0;
  int mfnew = 0;  // room of the new faces: mfacel in the driver
  // Local copy of the face cavity: bfacel, fsufal (nnode, mfacel), lfasul, fmarkl, lflpo1.
  Ptr<W, int> bfacel = nullptr, fsufal = nullptr, lfasul = nullptr, fmarkl = nullptr,
              lflpo1 = nullptr;
  // New faces: fanew, fsnew (nnode, mfacel), lfnew, mknew, fmnew, lfacn, lelen.
  Ptr<W, int> fanew = nullptr, fsnew = nullptr;
  int* lfnew = nullptr;
  Ptr<W, int> mknew = nullptr, fmnew = nullptr;
  int *lfacn = nullptr, *lelen = nullptr;
  // Surface components (mcomp each).
  Ptr<W, int> cmpco = nullptr, cmpge = nullptr, cmpip = nullptr;
  // Edge hash of the new faces: head (mhash), ledge (6, medgl), lifa (3, medgl).
  Ptr<W, int> head = nullptr, ledge = nullptr, lifa = nullptr;
  CavityForm form = CavityForm::main;
  const StepLists* steps = nullptr;

  using ReadOnly = DriverListsOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using DriverLists = DriverListsOf<true>;

// Step 1 (inccavvol) in the given form on the negative-face list negfac (2, mneg); null: its
// own per-thread list.
void volume_step(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                 const int* nnode, const int* npoin, const int* ipoi1, const int* ibou1,
                 const double* coord, const int* nsurf, const int* blref, const int* nface,
                 const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
                 const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
                 const int* colpoi, const int* coltet, const int* colfac, const int* mfsup,
                 int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup, int* ierro,
                 CavityForm form, int mneg, int* negfac);

// Counts of the driver's own lists, which the steps move: the initial faces of the cavity,
// the local surface, the new faces (nfnews of them on the surface), the components and the new
// faces' edge hash; restart = 1 asks for steps 1 and 2 again.
template <bool W>
struct DriverCountsOf {
  Ptr<W, int> nfsup0 = nullptr, nfacel = nullptr, nfnew = nullptr, nfnews = nullptr;
  Ptr<W, int> ncomp = nullptr, nhash = nullptr, nedgl = nullptr, nlifa = nullptr;
  Ptr<W, int> restart = nullptr;

  using ReadOnly = DriverCountsOf<false>;
  operator ReadOnly() const requires W { return std::bit_cast<ReadOnly>(*this); }
};
using DriverCounts = DriverCountsOf<true>;

// The surface step (adpsurf2) in the form and with the step lists of w (null: its own). It
// reads the mesh and writes only the stamps, the cavity lists and the edge hash; it reads no
// element or face measure.
void surface_step(const ReadOnly<CavityMesh>& m, const CavityRidges& r, const InsertionLists& cav,
                  const DriverLists& w, const DriverCounts& n);

// The driver's lists of the exported surface steps, in the given form with its step lists.
DriverLists surface_lists(const int* mfacel, int* bfacel, int* fsufal, int* lfasul, int* fmarkl,
                          int* lflpo1, const int* mfnew, int* fanew, int* fsnew, int* lfnew,
                          int* mknew, int* fmnew, const int* mcomp, int* cmpco, int* cmpge,
                          int* cmpip, const int* mhash, int* head, const int* medgl, int* ledge,
                          int* lifa, CavityForm form, const StepLists* steps);

// The surface step's mesh record from the exported surface steps' arguments (no measures).
ReadOnly<CavityMesh> surface_mesh(
    int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mface,
    const int* npoin, const int* nboun, const double* coord, const int* ipoi1, const int* ngefa,
    const int* gefac, const int* nsurf, const int* blref, const int* nface, const int* nelem,
    const int* lpoib, const int* bconi, const double* bconr, const int* bface, const int* fsufa,
    const int* lfasu, const int* intmat, const int* esuel, int* mark, int* pmark, int* fmark,
    int* tmark, const int* colpoi, const int* coltet, const int* colfac, const double* met);

// Step 3 (inscavity): the cavity is replaced by the ball of m.ipoi1. The non-manifold records
// and the edge-link lists are those of given when it holds them (edgnm set), otherwise the
// step's own.
void reconnect_cavity(const CavityMesh& m, const ReadOnly<InsertionLists>& cav,
                      const ReadOnly<DriverLists>& w, const ReadOnly<DriverCounts>& n,
                      const StepLists* given);

// The reconnection's mesh record from the exported reconnections' arguments.
CavityMesh reconnection_mesh(int64_t* izor, const int* ndimn, const int* nnode, const int* ipoi1,
                             const int* npoin, const int* mface, const int* melem, int* nface,
                             int* nelem, const double* coord, const int* lpoib, int* bface,
                             int* fsufa, int* lfasu, int* intmat, int* esuel, int* coltet,
                             int* mark, int* pmark, int* fmark, int* tmark, double* velem,
                             double* aface);

// The reconnection's lists from the exported reconnections' arguments.
ReadOnly<DriverLists> reconnection_lists(const int* bfacel, const int* fsufal, const int* lfasul,
                                         const int* fmarkl, const int* cmpco, const int* fanew,
                                         const int* fsnew, int* lfnew, const int* mknew, int* lfacn,
                                         int* lelen, const int* head, const int* ledge,
                                         const int* lifa);

// The reconnection's cavity, status and counts from the exported reconnections' arguments.
ReadOnly<InsertionLists> reconnection_cavity(const int* nfsup, const int* fasup, const int* nesup,
                                             const int* elsup, int* imem, const int* nstat,
                                             int* istat, int* ierro);
ReadOnly<DriverCounts> reconnection_counts(const int* nfacel, const int* nfnew, const int* nfnews,
                                           const int* ncomp, const int* nhash, const int* nedgl,
                                           const int* nlifa);

// The widening of the surface step (addedge): the apex npoi1 of the tested triangles, the kind
// of m.ipoi1's boundary (2: its ridge lines do not stop the growth), the colour check and the
// angle limit; iprt = 1 traces the first scan.
struct Widening {
  int npoi1 = 0, iconi = 1, icol = 0, iprt = 0;
  double angm = 0;
};

// Grows the cavity's surface part across rim edges whose new triangles would be bad, on the
// nfacel local faces of w; restart = 1 when the cavity must be rebuilt. The queue and shell
// lists are those of given when it holds them (negedg set, and then the edges queued are
// reported), otherwise the step's own.
void widen_cavity(const ReadOnly<CavityMesh>& m, const CavityRidges& r, const InsertionLists& cav,
                  const ReadOnly<DriverLists>& w, const Widening& o, int nfacel, int* restart,
                  const StepLists* given);

// The cavity lists, status and statistics from the exported routines' arguments.
InsertionLists cavity_lists(const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup,
                            int* elsup, int* imem, const int* nstat, int* istat, double* rstat,
                            int* ierro);

}  // namespace dravik::detail
