// What the surface edge operators (insertion, collapse) share: their common argument block
// gathered into one record, the compaction that renumbers their edge and front lists, the
// appending of new faces to the front lists and the check of the boundary-edge hash after an
// operation. Not exported.
#pragma once

#include <stdint.h>

#include <cstddef>

#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace dravik::detail {

// The work lists of one operation (shell or ball of tetrahedra and faces, their local slots, a
// copy of the faces): per thread, 50000 entries each; an operator leases them for its call.
inline constexpr int kStepList = 50000;
// The most faces a surface cavity of edge insertion may grow to. A point whose cavity would take
// more lies in a metric far finer than the surface around it: its cavity spans whole patches and
// the rim checks refuse it almost always, after work that grows with the cavity. Refused at once,
// it comes back in a later pass, once its neighbours have been refined.
inline constexpr int kSurfaceCavityFaces = 1000;
struct StepTets : WorkUse<int> {
  static constexpr char name[] = "SURFACE STEP TETRAHEDRA";
};
struct StepTetSlots : WorkUse<int> {
  static constexpr char name[] = "SURFACE STEP TETRAHEDRON SLOTS";
};
struct StepFaces : WorkUse<int> {
  static constexpr char name[] = "SURFACE STEP FACES";
};
struct StepFaceSlots : WorkUse<int> {
  static constexpr char name[] = "SURFACE STEP FACE SLOTS";
};
struct StepFaceCopy : WorkUse<int> {
  static constexpr char name[] = "SURFACE STEP FACE COPY";
};

// The lists of an operation's shell or ball (tetrahedra, faces, their local slots, a copy of
// the faces), leased together for its call. An operator that runs inside another's call leases
// them under its own uses.
template <class Tets, class TetSlots, class Faces, class FaceSlots, class FaceCopy>
struct ShellLists {
  explicit ShellLists(std::size_t n) : elsup(n), ilsup(n), fasup(n), ifsup(n), gefac(n) {}
  WorkLease<Tets> elsup;
  WorkLease<TetSlots> ilsup;
  WorkLease<Faces> fasup;
  WorkLease<FaceSlots> ifsup;
  WorkLease<FaceCopy> gefac;
};
using StepShell = ShellLists<StepTets, StepTetSlots, StepFaces, StepFaceSlots, StepFaceCopy>;

// The edge and front lists of a step: long (split) and short (collapse) edges with their
// lengths, the front and its work copy, and the used counts of the memory areas.
struct EdgeStepLists {
  int *nelon = nullptr, *edlon = nullptr;
  const double* velon = nullptr;
  int *nesho = nullptr, *edsho = nullptr;
  const double* vesho = nullptr;
  int *nffro = nullptr, *lffro = nullptr, *nfwrk = nullptr, *lfwrk = nullptr;
  int* memspa = nullptr;
};

// What an edge operator's step reads and writes: the records of the view it works on, the germs
// of its points in the background volume, and its lists.
struct StepMesh {
  Options opt = {};
  VolumeMesh mesh = {};
  Boundary bnd = {};
  Stamps stamps = {};
  Metric metric = {};
  Measures meas = {};
  int* gerbk = nullptr;
  EdgeStepLists lists = {};

  int verbosity() const { return opt.iopt[DRAVIK_IOPT_VERBOSITY - 1]; }
};

}  // namespace dravik::detail

namespace dravik::detail {

// What a surface edge pass works on: the records it changes, the lines, surfaces and wall
// references it only reads, and the background surface and volume (both present).
struct EdgePassMesh {
  Options opt = {};
  VolumeMesh mesh = {};
  Boundary bnd = {};
  ReadOnly<LinesSurfaces> lines = {};
  Metric metric = {};
  Measures meas = {};
  Stamps stamps = {};
  ReadOnly<LayerSurfaces> layer = {};
  const ReadOnly<BackgroundSurface>* back = nullptr;
  const ReadOnly<BackgroundMesh>* bkm = nullptr;
};

// The records of an edge pass from a view.
inline EdgePassMesh edge_pass_mesh(MeshView& v) {
  return EdgePassMesh{.opt = v.opt,
                      .mesh = v.mesh,
                      .bnd = v.bnd,
                      .lines = v.lines,
                      .metric = v.metric,
                      .meas = v.meas,
                      .stamps = v.stamps,
                      .layer = v.layer,
                      .back = v.back,
                      .bkm = v.bkm};
}

// The step record of an operator of the pass, with its edge lists and fronts.
StepMesh step_mesh(const EdgePassMesh& v, int* nelon, int* edlon, const double* velon, int* nesho,
                   int* edsho, const double* vesho, int* nffro, int* lffro, int* nfwrk, int* lfwrk,
                   int* memspa);
// The background surface of the pass.
BackSurface back_surface(const EdgePassMesh& v);

// The collapse of remsrfedge and the insertion of inssrfedge over the pass's records.
void collapse_surface_edges(const EdgePassMesh& v, int* icrit, const double* htar2, double* gqmax,
                            int* nelon, int* edlon, const double* velon, int* nesho, int* edsho,
                            const double* vesho, int* nrem, int* nop, int* nrej, const int* merror,
                            int* mrger, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa,
                            int* imem);
void insert_surface_edges(const EdgePassMesh& v, int* icrit, const double* htar2, int* nelon,
                          int* edlon, const double* velon, int* nesho, int* edsho,
                          const double* vesho, int* nins, int* nop, int* nrej, const int* merror,
                          int* inser, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa,
                          int* imem);
// The same on a view.
inline void collapse_surface_edges(MeshView& v, int* icrit, const double* htar2, double* gqmax,
                                   int* nelon, int* edlon, const double* velon, int* nesho,
                                   int* edsho, const double* vesho, int* nrem, int* nop, int* nrej,
                                   const int* merror, int* mrger, int* nffro, int* lffro,
                                   int* nfwrk, int* lfwrk, int* memspa, int* imem) {
  collapse_surface_edges(edge_pass_mesh(v), icrit, htar2, gqmax, nelon, edlon, velon, nesho, edsho,
                         vesho, nrem, nop, nrej, merror, mrger, nffro, lffro, nfwrk, lfwrk, memspa,
                         imem);
}
inline void insert_surface_edges(MeshView& v, int* icrit, const double* htar2, int* nelon,
                                 int* edlon, const double* velon, int* nesho, int* edsho,
                                 const double* vesho, int* nins, int* nop, int* nrej,
                                 const int* merror, int* inser, int* nffro, int* lffro, int* nfwrk,
                                 int* lfwrk, int* memspa, int* imem) {
  insert_surface_edges(edge_pass_mesh(v), icrit, htar2, nelon, edlon, velon, nesho, edsho, vesho,
                       nins, nop, nrej, merror, inser, nffro, lffro, nfwrk, lfwrk, memspa, imem);
}

// The cavity-operator record (500 slots) of a surface step: defaults, then blocking of the
// surface 1, colours 1, ngwstp growing steps, blocking of the initial faces 1 and no geometric
// approximation limit (the step checks it itself).
void step_options(int ngwstp, int* iiopt, double* diopt);

// Compacts the mesh (fastmsh5, surface mode): the edge lists and both front lists follow their
// faces, and the used counts of memspa are reset.
void compact_step_mesh(const StepMesh& m);

// Appends the faces nfac0+1 .. nface to both front lists, compacting a list first when it would
// pass mface. False, with nothing appended to a list that still cannot hold them.
bool append_new_faces(const StepMesh& m, int nfac0);

// The boundary-edge hash around the faces after nfac0, once an operation on point ip succeeded.
// On a fault: `report` prints what the operation was, the metric and mesh go to
// "<dump>.solb" / "<dump>.meshb" when the kernel debug flag asks for dumps, and the run ends with
// the topology code.
void check_hash_after(const StepMesh& m, int ip, int nfac0, const char* dump,
                      void (*report)(const void*), const void* ctx);
// The metric to "<dump>.solb" and the whole mesh to "<dump>.meshb", only when the kernel debug
// flag asks for dumps: what a pass leaves behind before it ends the run on a broken edge hash.
void dump_broken_hash(int64_t* izor, const char* dump, int ndimn, const int* npoin,
                      const int* nelem, const int* nface, const double* coord, const int* intmat,
                      const int* coltet, const int* bface, const int* lfasu, const double* met);

// The squared height target of an operation on ip over the cavity elsup(1:nesup): min(htar2, the
// smallest helem there, methtar2 of the metric of ip), or -1 without target or tetrahedra.
double step_height_target(const StepMesh& m, double htar2, int ip, int nesup, const int* elsup);
// The same for the insertion of ip, lowered as refinement_height2 says for the scale of the
// refinement.
double refinement_height_target(const StepMesh& m, double htar2, int ip, int nesup,
                                const int* elsup);
// The same for the collapse of iprem onto ipins, lowered as collapse_height2 says for the metric
// length of the collapsed edge.
double collapse_height_target(const StepMesh& m, double htar2, int ipins, int iprem, int nesup,
                              const int* elsup);

}  // namespace dravik::detail
