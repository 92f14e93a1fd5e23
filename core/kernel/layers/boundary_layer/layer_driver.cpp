#include "core/kernel/layers/boundary_layer/layer_driver.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/common/missing_routine.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/boundary_layer/layer_generator.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/mesh/hybrid.h"
#include "core/mesh/references.h"
#include "trellio/output_file.h"

namespace {

using dravik::detail::say;

// Largest surface count: the per-surface flags of the prism generator are sized for it.
constexpr int kMref = 6000;
constexpr int kMaxLayers = 100;
// Surfaces of this kind never carry layers.
constexpr int kNoLayerKind = 10;
constexpr int kTimer = 98;
// What a writer returns when its file is complete on disk (DRAVIK_WRITE_OK of the writers'
// frame, whose C++ half clashes with the kernel's message helper).
constexpr int kWritten = 0;

// The run (its number plus one) whose layered mesh stays in memory: 0 for none.
std::atomic<unsigned> memory_run{0};

// Interface slots a face of the wall claims in one layer: every insertion puts new faces in
// place of those it takes, three a face and layer, and the slots taken are not used again.
constexpr int kInterfaceClaimsPerLayer = 4;  // three, and one to spare

// The room of the layers' interface: the wall's nwall faces and what nlayer layers claim, and
// never less than the mesh's face capacity (what -imem raises); the slot tables stay within
// 32-bit indices.
int interface_capacity(int mface, int nwall, int nlayer) {
  const int64_t need = static_cast<int64_t>(nwall) * (1 + kInterfaceClaimsPerLayer * nlayer);
  const int64_t most = INT_MAX / dravik::layer::kFaceRows;
  return static_cast<int>(std::min(std::max(need, static_cast<int64_t>(mface)), most));
}

// The interface arrays of the view (bfabo, fsubo, and the face stamps fmark, which stamp
// interface faces too) at the layers' capacity while they grow, what they hold carried over.
// The view has its own arrays back afterwards, the stamps of the mesh's faces carried back;
// nothing after the layers reads the interface, and a count its arrays cannot hold is none.
class InterfaceRoom {
 public:
  InterfaceRoom(dravik::detail::MeshView& v, int mfabo)
      : v_(v),
        bfabo_(static_cast<std::size_t>(v.mesh.nnode) * mfabo),
        fsubo_(static_cast<std::size_t>(v.mesh.nnode) * mfabo),
        fmark_(static_cast<std::size_t>(mfabo)),
        bfabo0_(v.layer.bfabo),
        fsubo0_(v.layer.fsubo),
        fmark0_(v.stamps.fmark) {
    const std::size_t rows = static_cast<std::size_t>(v.mesh.nnode) * *v.layer.nfabo;
    std::copy(bfabo0_, bfabo0_ + rows, bfabo_.data());
    std::copy(fsubo0_, fsubo0_ + rows, fsubo_.data());
    std::copy(fmark0_, fmark0_ + v.mesh.mface, fmark_.data());
    v.layer.bfabo = bfabo_.data();
    v.layer.fsubo = fsubo_.data();
    v.stamps.fmark = fmark_.data();
  }
  ~InterfaceRoom() {
    std::copy(fmark_.data(), fmark_.data() + v_.mesh.mface, fmark0_);
    v_.layer.bfabo = bfabo0_;
    v_.layer.fsubo = fsubo0_;
    v_.stamps.fmark = fmark0_;
    if (*v_.layer.nfabo > v_.mesh.mface) *v_.layer.nfabo = 0;
  }
  InterfaceRoom(const InterfaceRoom&) = delete;
  InterfaceRoom& operator=(const InterfaceRoom&) = delete;

 private:
  dravik::detail::MeshView& v_;
  dravik::ZeroedBuffer<int> bfabo_, fsubo_, fmark_;
  int *bfabo0_, *fsubo0_, *fmark0_;
};

[[noreturn]] void full(const char* text, int capacity) {
  (say(text) << capacity).write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// The folder of the input mesh, where the layered mesh goes: ending in '/', "" when the name
// holds none.
std::string folder_of(const char* inpnam, int inpnam_len) {
  const std::string name(inpnam, static_cast<size_t>(std::max(inpnam_len, 0)));
  const size_t end = name.find('\0');
  const size_t slash = name.substr(0, end).rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// "BLData.txt" while the layers grow: it appears whole when they are done, or not at all.
class LayerReport {
 public:
  LayerReport(bool wanted, const std::string& folder) {
    if (!wanted) return;
    name_ = dravik::detail::layer_file(folder.c_str(), "BLData.txt");
    file_ = dravik::detail::open_output(&pending_, name_.c_str(), "w");
    if (file_ == nullptr) fail();
  }
  ~LayerReport() {
    if (file_ != nullptr) dravik::detail::abort_output(&pending_, file_);
  }
  LayerReport(const LayerReport&) = delete;
  LayerReport& operator=(const LayerReport&) = delete;
  FILE* file() const { return file_; }
  void finish() {
    if (file_ == nullptr) return;
    FILE* f = file_;
    file_ = nullptr;
    if (!dravik::detail::commit_output(&pending_, f, true)) fail();
  }

 private:
  void fail() const {
    (say("  ## ERROR: KR_BLMAIN: CANNOT WRITE ") << name_.c_str()).write();
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  std::string name_;
  ZmfOutSct pending_{};
  FILE* file_ = nullptr;
};

}  // namespace

namespace dravik::detail {

void layered_mesh_stays_in_memory() {
  memory_run.store(dravik::detail::run_serial() + 1, std::memory_order_relaxed);
}

bool run_in_memory() {
  return memory_run.load(std::memory_order_relaxed) == dravik::detail::run_serial() + 1;
}

void finish_layers(MeshView& v, const LinesSurfaces& lines, const char* inpnam, int inpnam_len,
                   int ndom0) {
  // The layer colours take their references first: the layered mesh carries the user's, as the
  // final one does.
  kro_updatedomnsize(v.opt.izor, &ndom0);
  for (int d = ndom0 + 1; d <= *lines.ndomn; ++d) lines.tagvol[d - 1] = 0;
  if (run_in_memory()) return;
  const DravikMesh* msh = dravik_zor2Mesh(v.opt.izor);
  std::vector<int> refs, surfaces;
  if (msh != nullptr) {
    refs.resize(static_cast<size_t>(std::max(*v.mesh.nelem, 1)));
    for (int e = 0; e < *v.mesh.nelem; ++e) refs[e] = user_domain(*msh, v.meas.coltet[e]);
    // The triangles between the kept domains and the adapted ones carry the run's own
    // interface reference; the layered mesh gives them the user's.
    if (msh->npohy >= 1 && msh->lfasu == v.bnd.lfasu && msh->nface == *v.mesh.nface &&
        msh->npoin == *v.mesh.npoin)
      user_surface_references(*msh, surfaces);
  }
  // The writer takes counts: rows beyond them are not mesh.
  const int ite = 0;
  const bool written =
      zmfwrtmshgeo2itebl(v.opt.izor, inpnam, &ite, &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                         v.mesh.nface, v.mesh.coord, v.bnd.lpoib, v.mesh.intmat, v.mesh.esuel,
                         v.bnd.bface, v.bnd.fsufa, surfaces.empty() ? v.bnd.lfasu : surfaces.data(),
                         v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, v.meas.colpoi,
                         refs.empty() ? v.meas.coltet : refs.data(), inpnam_len) == kWritten;
  // The exit leaves this frame without its destructors.
  std::vector<int>().swap(refs);
  std::vector<int>().swap(surfaces);
  if (!written) raise_exit(DRAVIK_EXIT_IO);
}

}  // namespace dravik::detail

extern "C" {

void bdyfrface(const int* /*ndimn*/, const int* nnode, const int* /*npoin*/, const int* nface,
               const double* /*coord*/, const int* bface, const int* fsufa, const int* lfasu,
               int* mark, int* fmark, const int* mfabo, int* nfabo, int* bfabo, const int* nsurf,
               int* bsurf, const int* mstack, int* stack) {
  auto bf = dravik::table(bface, *nnode);
  auto nb = dravik::table<4>(fsufa);
  auto bs = dravik::table<4>(bsurf);
  auto out = dravik::table(bfabo, *nnode);
  *nfabo = 0;
  const int m = ++*mark;
  int imax = 0;
  for (int s = 1; s <= *nsurf; ++s) imax = std::max(imax, bs(3, s));
  const int iref0 = imax + 1;
  auto layered = [&](int f) {
    const int r = lfasu[f - 1];
    return r > 0 && bs(3, r) >= 0;
  };
  for (int s = 1; s <= *nsurf; ++s) {
    if (bs(1, s) == kNoLayerKind || bs(3, s) <= 0 || bs(3, s) > imax) continue;
    int seed = 0;
    for (int f = 1; f <= *nface && seed == 0; ++f)
      if (bf(1, f) > 0 && lfasu[f - 1] == s && fmark[f - 1] != m) seed = f;
    if (seed == 0) continue;
    (say("  Body definition seed-surface ") << s << " face " << seed).write();
    int top = 0;
    stack[top++] = seed;
    while (top > 0) {
      const int g = stack[--top];
      if (fmark[g - 1] == m) continue;
      fmark[g - 1] = m;
      const int r = lfasu[g - 1];
      if (r > 0 && bs(3, r) != 1) bs(3, r) = iref0;
      if (*nfabo >= *mfabo) full("  ## ERROR:  BDYFRFACE: INCREASE MFABO ", *mfabo);
      ++*nfabo;
      for (int j = 1; j <= 3; ++j) out(j, *nfabo) = bf(j, g);
      out(4, *nfabo) = g;
      for (int j = 1; j <= 3; ++j) {
        // -h names the next triangle around a non-manifold edge, 0 an open edge.
        const int h = std::abs(nb(j, g));
        if (h == 0 || h > *nface || fmark[h - 1] == m || !layered(h)) continue;
        if (top >= *mstack) full("  ## ERROR: BDYFRFACE: INCREASE MSTACK ", *mstack);
        stack[top++] = h;
      }
    }
  }
  for (int s = 1; s <= *nsurf; ++s)
    if (bs(3, s) == iref0) bs(3, s) = 1;
}

}  // extern "C"

namespace dravik::detail {

void grow_layers(MeshView& v, const LinesSurfaces& lines, const char* inpnam, int inpnam_len,
                 double* metfd) {
  int timer = kTimer, mode = 0;
  finittime(&timer);
  fchrono(&mode, &timer);
  mode = 1;
  fchrono(&mode, &timer);
  auto io = [&v](int slot) -> int& { return v.opt.iopt[slot - 1]; };
  if (io(DRAVIK_IOPT_BL_KIND) <= 0) return;

  if (io(DRAVIK_IOPT_BL_INSERTION) < 0 || io(DRAVIK_IOPT_BL_INSERTION) > 2) {
    (say("  ## WARNING: BL_INSERT: WRONG BL OPTION ") << io(DRAVIK_IOPT_BL_INSERTION)).write();
    say("  POSSIBLE OPTIONS ARE {0:recovery,1:global,2:global (with layer) }").write();
    say("  STANDARD OPTION 0 PICKED ").write();
    io(DRAVIK_IOPT_BL_INSERTION) = 0;
  }
  if (io(DRAVIK_IOPT_BL_LAYERS) > kMaxLayers || io(DRAVIK_IOPT_BL_LAYERS) < 1) {
    (say("  ## WARNING: KR_BLADAP: NBR LAYERS TO BIG MAX OR INVALID = ") << kMaxLayers).write();
    io(DRAVIK_IOPT_BL_LAYERS) = kMaxLayers;
  }
  // A record without surface data (a handle's) names no surface to grow layers from.
  if (v.lines.bsurf == nullptr) {
    say("  ## INFO: KR_BLMAIN: NO BODY DEFINED: NO DISTANCE MAP COMPUTED ").write();
    return;
  }
  if (*v.lines.nsurf > kMref) {
    (say("  ## ERROR: KR_BLMAIN: INCREASE MREF ") << kMref << " NEEDED " << *v.lines.nsurf).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  if (io(DRAVIK_IOPT_BODY_FILL) == 1)
    bdyfrface(&v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.coord, v.bnd.bface,
              v.bnd.fsufa, v.bnd.lfasu, v.stamps.mark, v.stamps.fmark, &v.mesh.mface, v.layer.nfabo,
              v.layer.bfabo, lines.nsurf, lines.bsurf, &v.edges.medge, v.edges.ledge);

  ovl_fifabo(&v.mesh.nnode, &v.mesh.mface, v.mesh.nface, v.layer.nfabo, v.bnd.bface, v.bnd.lfasu,
             v.layer.bfabo, v.stamps.fmark, v.edges.ledg1, v.lines.nsurf, v.lines.bsurf);
  auto bo = dravik::table(v.layer.bfabo, v.mesh.nnode);
  for (int i = 1; i <= *v.layer.nfabo; ++i) bo(4, i) = v.edges.ledg1[i - 1];
  if (*v.layer.nfabo == 0) {
    say("  ## INFO: KR_BLMAIN: NO BODY DEFINED: NO DISTANCE MAP COMPUTED ").write();
    return;
  }
  for (int i = 1; i <= *v.layer.nfabo; ++i)
    for (int j = 1; j <= 3; ++j) v.meas.colpoi[bo(j, i) - 1] = 1;

  const int ndom0 = *v.lines.ndomn;
  const bool progress = io(DRAVIK_IOPT_VERBOSITY) >= 2;
  if (progress) say("--- (V) Calling kr_blprism").write();
  // The layer domains first: a run that cannot hold them ends before anything is allocated.
  int reflay[dravik::layer::kMaxLayers] = {};
  reserve_layer_domains(io(DRAVIK_IOPT_BL_LAYERS), lines.ndomn, lines.mdomn, lines.tagvol, reflay);
  int nplay = 0;
  for (int ip = 1; ip <= *v.mesh.npoin; ++ip) nplay += v.meas.colpoi[ip - 1] == 1;
  int mfabo = interface_capacity(v.mesh.mface, *v.layer.nfabo, io(DRAVIK_IOPT_BL_LAYERS));
  InterfaceRoom room(v, mfabo);
  dravik::layer::LayerStorage store(
      dravik::layer::layer_capacities(v.mesh.mboun, io(DRAVIK_IOPT_BL_LAYERS), *v.layer.nfabo),
      v.mesh.mpoin, v.mesh.mboun, mfabo);
  PrismState p;
  p.nlayer = io(DRAVIK_IOPT_BL_LAYERS);
  p.g.reflay = reflay;
  p.g.la = store.arrays();
  *p.g.la.nplay = nplay;
  int ilayer = 0;
  std::vector<int> blref(kMref, 0);
  const std::string folder = folder_of(inpnam, inpnam_len);
  LayerReport report(io(DRAVIK_IOPT_BL_DATA_FILE) == 1, folder);
  p.g.mfabo = &mfabo;
  p.g.ilayer = &ilayer;
  p.g.bldno = v.sol.gradf;
  p.g.folder = folder.c_str();
  p.g.report = report.file();
  p.g.verbosity = io(DRAVIK_IOPT_VERBOSITY);
  p.blref = blref.data();
  p.metfd = metfd;
  grow_prism_layers(v, lines, p);
  report.finish();
  finish_layers(v, lines, inpnam, inpnam_len, ndom0);
  mode = 2;
  fchrono(&mode, &timer);
  if (!progress) return;
  std::printf("\n");
  say("  cpu time for boundary-layer mesh generation ").write();
  std::fflush(stdout);
  fprinttime(&timer);
}

}  // namespace dravik::detail

extern "C" {

void kr_blmain(int64_t* izor, const char* inpnam, int* nopt, int* iopt, double* dopt,
               const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* nnmet, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
               int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
               double* bconr, int* npoli, int* nstol, int* nline, int* nstos, int* nsurf,
               const int* mdomn, int* ndomn, int* tagvol, int* llin1, int* llin2, int* lsur1,
               int* lsur2, int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
               int* fmark, int* mark, double* field, double* met, double* velem, double* qelem,
               double* helem, double* aface, double* qface, int* nfabo, int* bfabo, int* fsubo,
               double* dispw, int* facwp, double* gradf, double* hessf, double* metfd, int* colpoi,
               int* coltet, double* vpoin, double* vpoi1, const int* medge, int* inpoed, int* ledge,
               int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, const int* mesup,
               int* esup1, int* esup2, double* mettmp, int* iback, int* npoib, int* nboub,
               int* nfacb, int* nedgb, int* np2ed, double* coorb, int* bfacb, int* lfasb,
               int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed,
               int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
               int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci,
               int* npocr, int* nocta, int* locta, double* rocta, double* comin, double* cosca,
               double* ocbox, int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk,
               int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
               int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
               int* tmrbk, int* fmrbk, int inpnam_len) {
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back_ =
      dravik::detail::background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr,
                                         bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed,
                                         lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
                                         nnodh, nnoeh, inpohb, bhacb);
  dravik::detail::BackgroundOctree octree_{.npoci = npoci,
                                           .npocr = npocr,
                                           .nocta = nocta,
                                           .locta = locta,
                                           .rocta = rocta,
                                           .comin = comin,
                                           .cosca = cosca,
                                           .ocbox = ocbox};
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  const dravik::detail::LinesSurfaces lines{.npoli = npoli,
                                            .nstol = nstol,
                                            .nline = nline,
                                            .nstos = nstos,
                                            .nsurf = nsurf,
                                            .llin1 = llin1,
                                            .llin2 = llin2,
                                            .lsur1 = lsur1,
                                            .lsur2 = lsur2,
                                            .bsurf = bsurf,
                                            .mdomn = *mdomn,
                                            .ndomn = ndomn,
                                            .tagvol = tagvol};
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = lines,
      .metric = {.nnmet = *nnmet, .met = met, .hessf = hessf, .mettmp = mettmp},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge,
                .vedg1 = vedg1},
      .work = {.vpoin = vpoin,
               .vpoi1 = vpoi1,
               .dispw = dispw,
               .facwp = facwp,
               .mesup = *mesup,
               .esup1 = esup1,
               .esup2 = esup2},
      .layer = {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      .sol = {.field = field, .gradf = gradf},
      .back = &back_,
      .octree = &octree_,
      .bkm = &bkm_};
  dravik::run_entry([&] { dravik::detail::grow_layers(v, lines, inpnam, inpnam_len, metfd); });
}

void swapbltet(int*, int*, int*, double*, int*, int*) {}

}  // extern "C"
