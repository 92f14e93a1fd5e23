#include "core/kernel/boundary_layer/layer_generator.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/dumps/layer_dumps.h"
#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/boundary_layer/layer_args.h"
#include "core/kernel/boundary_layer/layer_growth.h"
#include "core/kernel/boundary_layer/layer_rules.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/layer_adaptation/layer_adaptation.h"
#include "core/kernel/layer_body/layer_body.h"
#include "core/kernel/layer_insertion/layer_insertion.h"
#include "core/kernel/layer_normals/layer_normals.h"
#include "core/kernel/mesh_walks/wall_distance.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/options/option_slots.h"

namespace {

using dravik::detail::say;
namespace ly = dravik::layer;

constexpr int kLayerTimer = 93;
constexpr int kPrismTimer = 94;
constexpr int kGenNoLayerKind = 10;

// A diagnostic file that was asked for and could not be written ends the run (the writer has
// named it).
void require_written(bool written) {
  if (!written) dravik::raise_exit(DRAVIK_EXIT_IO);
}

void layer_switch(int value, const char* on, const char* off) {
  say(value == 1 ? on : off).write();
}

// Broken vertex-to-boundary links are reported, not repaired.
void check_links(const char* sub, int npoin, int nboun, int nconi, const int* lpoib,
                 const int* bconi) {
  for (int ip = 1; ip <= npoin; ++ip)
    if (lpoib[ip - 1] > nboun)
      (say("  ## ERROR ") << sub << " CHKLIN " << ip << lpoib[ip - 1] << nboun).write();
  for (int ip = 1; ip <= npoin; ++ip) {
    const int ib = lpoib[ip - 1];
    if (ib > 0 && ib <= nboun && bconi[nconi * (ib - 1)] != ip) {
      (say("  ## ERROR: ") << sub << " CHKLIN: IP " << ip << " LPOIB " << ib).write();
      (say("  BCONI(1,LPOIB(IP)) = ") << bconi[nconi * (ib - 1)]).write();
    }
  }
}

void check_links(const dravik::detail::MeshView& v, const char* sub) {
  check_links(sub, *v.npoin, *v.nboun, *v.nconi, v.lpoib, v.bconi);
}

void print_surfaces(const char* title, const int* blref, int nsurf, int role, bool wrap) {
  std::string line = title;
  int on_line = 0;
  for (int s = 1; s <= nsurf; ++s) {
    if (blref[s - 1] != role) continue;
    if (wrap && on_line == 10) {
      std::printf("%s\n", line.c_str());
      line = std::string(22, ' ');
      on_line = 0;
    }
    line += dravik::ffmt::I(s, 5);
    ++on_line;
  }
  std::printf("%s\n", line.c_str());
}

}  // namespace

namespace dravik::detail {

void reserve_layer_domains(int nlayer, int* ndomn, int mdomn, int* tagvol, int* reflay) {
  if (nlayer <= 0) {
    (say("  ## ERROR: BL_PRISM: INVALID NUMBER OF LAYERS ") << nlayer).write();
    say("  CORRECT YOUR DATA FILE OR CREATE .bl  FILE ").write();
    raise_exit(DRAVIK_EXIT_IO);
  }
  if (*ndomn + nlayer > mdomn) {
    (say("  ## ERROR: KR_BLPRISM: INCREASE MDOMN ") << mdomn << " NEEDED " << *ndomn + nlayer)
        .write();
    raise_exit(DRAVIK_EXIT_MEMORY);
  }
  for (int k = 1; k <= nlayer; ++k) {
    reflay[k - 1] = *ndomn + k;
    tagvol[*ndomn + k - 1] = 2;
  }
  *ndomn += nlayer;
}

void insert_layer(const MeshView& v, const LayerGrowth& g, const LayerInsertion& s) {
  const ly::LayerArrays& la = g.la;
  int npoi0 = *v.npoin, nele0 = *v.nelem, nfac0 = *v.nface;
  blsetbase(v.nnode, v.ndomn, v.tagvol, v.nboun, v.npoin, v.nelem, v.nface, v.intmat, v.esuel,
            v.coltet, v.bface, v.lpoib, v.base, la.fbase);
  const int one = 1;
  for (int kind : {2, 0, 1, 0}) {
    int npnor = 0;
    kr_norlist(&kind, &la.mldat, v.npoin, la.nplay, la.bldat, &la.nlcob, la.nlnor, la.blcob, &npnor,
               v.ledg2, &one);
    if (kind == 2) (ffmt::List() << npnor << " merged-normals ").write();
    grow_layer_normals(v, g, npnor, v.ledg2);
  }
  const int* io = v.iopt;
  if (layer_dumps_wanted(io)) {
    const std::string name = layer_file(g.folder, "before-optim.meshb");
    require_written(zmfwrtmshgeo3col(v.izor, name.c_str(), v.ndimn, v.npoin, v.nelem, v.nface,
                                     v.coord, v.lpoib, v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu,
                                     v.nboun, v.bconi, v.bconr, v.colpoi, v.coltet,
                                     static_cast<int>(name.size())) == 0);
  }
  // The runs both layer passes take.
#define DRAVIK_BLLAY_HEAD                                                                         \
  v.izor, v.nopt, v.iopt, v.dopt, v.ndimn, v.nnode, v.nconi, v.nconr, v.nnmet, v.mpoin, v.melem,  \
      v.mface, v.mboun, &npoi0, &nele0, &nfac0, v.npoin, v.nelem, v.nface, v.nboun, v.coord,      \
      v.intmat, v.esuel, v.bface, v.lfasu, v.fsufa, w.esufa, v.bconi, v.bconr, v.nsurf, v.bsurf,  \
      v.blref, s.irefnew, v.ndomn, v.tagvol, v.lpoib, v.base, w.fbase, v.lpoin, v.pmark, v.tmark, \
      v.fmark, v.mark, v.met, v.velem, v.helem, v.qelem, v.aface, v.qface, g.mfabo, v.nfabo,      \
      v.bfabo, v.fsubo, w.lfabo, w.bfnor, s.nlayer, s.sizlay, g.reflay, g.ilayer, s.hmin,         \
      &w.mldat, &w.nlcob, &w.mplay, &w.mlnor, w.nplay, w.nlnor, w.bldat, w.bllnk, w.blnor,        \
      w.blcob, w.blnxt, w.blprv, w.blsiz, w.blfac, w.rface
#define DRAVIK_BLLAY_BACK                                                                        \
  v.colpoi, v.coltet, w.colfac, v.vpoin, v.vpoi1, v.medge, v.inpoed, v.ledge, v.ledg1, v.ledg2,  \
      v.ledg3, v.vedge, v.vedg1, v.iback, v.npoib, v.nboub, v.nfacb, v.nedgb, v.np2ed, v.coorb,  \
      v.bfacb, v.lfasb, v.fsufb, v.rfacb, v.inpoeb, v.ledgb, v.hp2ed, v.lp2ed, v.lpobb, v.bboni, \
      v.bbonr, v.markb, v.pmarb, v.fmarb, v.emarb, v.fbasb, v.nnodh, v.nnoeh, v.inpohb, v.bhacb, \
      v.npobk, v.nelbk, v.nfabk, v.coobk, v.metbk, v.gerbk, v.intbk, v.esubk, v.bfabk, v.fsubk,  \
      v.lfabk, v.rfabk
  ly::LayerArrays w = la;  // the routines below take the capacities by address
  if (io[DRAVIK_IOPT_BL_OPTIMISE_INTERFACE - 1] == 1)
    kr_optbllay(DRAVIK_BLLAY_HEAD, g.bldno, v.dispw, DRAVIK_BLLAY_BACK, s.disbk, v.marbk, v.tmrbk,
                v.fmrbk);
  if (io[DRAVIK_IOPT_BL_SWAP - 1] == 1)
    kr_swapbllay(DRAVIK_BLLAY_HEAD, DRAVIK_BLLAY_BACK, v.marbk, v.tmrbk, v.fmrbk);
#undef DRAVIK_BLLAY_HEAD
#undef DRAVIK_BLLAY_BACK
  layer_statistics({v.iopt,   *v.nnode, *v.npoin, *v.nelem, v.coord,  v.intmat, v.helem,
                    *v.nfabo, v.bfabo,  v.fsubo,  v.fmark,  v.mark,   g.reflay, *g.ilayer,
                    la.mldat, la.bldat, la.bllnk, v.colpoi, v.coltet, g.folder});
}

void grow_prism_layers(const MeshView& caller, PrismState& p) {
  // Every routine below reads the surface flags written here, not the caller's surface table.
  MeshView v = caller;
  v.blref = p.blref;
  ly::LayerArrays& la = p.g.la;
  int* io = v.iopt;
  int timer = kPrismTimer, layer_timer = kLayerTimer, mode = 0;
  finittime(&timer);
  fchrono(&mode, &timer);
  mode = 1;
  fchrono(&mode, &timer);
  int nlayer = p.nlayer;
  double sizlay[ly::kMaxLayers] = {};
  getlaysiz(v.nopt, v.iopt, v.dopt, &nlayer, sizlay);
  if (*v.nsurf > ly::kSurfaceSlots) {
    (say("  ## ERROR: KR_BLPRISM: INCREASE MREF ") << ly::kSurfaceSlots).write();
    (say("  NEEDED ") << *v.nsurf).write();
    raise_exit(DRAVIK_EXIT_MEMORY);
  }
  auto bs = dravik::table<4>(v.bsurf);
  for (int s = 1; s <= *v.nsurf; ++s) {
    if (bs(1, s) != kGenNoLayerKind && bs(3, s) > 0)
      p.blref[s - 1] = ly::kLayerSurface;
    else
      p.blref[s - 1] = bs(3, s) == -1 ? ly::kSymmetrySurface : ly::kOtherSurface;
  }
  print_surfaces("        BL surfaces : ", p.blref, *v.nsurf, ly::kLayerSurface, true);
  print_surfaces("        BL imprints : ", p.blref, *v.nsurf, ly::kSymmetrySurface, false);
  layer_switch(io[DRAVIK_IOPT_BL_OPTIMISE_INTERFACE - 1],
               "        BL tangential optimization  : on ",
               "        BL tangential optimization  : off ");
  layer_switch(io[DRAVIK_IOPT_BL_SWAP - 1], "        BL layer swapping           : on ",
               "        BL layer swapping           : off ");
  layer_switch(io[DRAVIK_IOPT_BL_FREEZE - 1], "        BL freeze layers            : on ",
               "        BL freeze layers            : off ");
  layer_switch(io[DRAVIK_IOPT_BL_UPDATE_NORMAL - 1], "        BL update normals           : on ",
               "        BL update normals           : off  ");

  int ilay = 1, nedge = 0, mplay = la.mplay, mlnor = la.mlnor, nlcob = la.nlcob, mldat = la.mldat,
      nnmet = 6;
  *p.g.ilayer = ilay;
  kr_blprep(v.izor, v.ndimn, v.nnode, v.nconi, v.nconr, v.mpoin, v.mboun, v.mface, v.melem, v.medge,
            v.npoin, v.nboun, v.nface, v.nelem, &nedge, v.coord, v.bconi, v.bconr, v.intmat,
            v.esuel, v.bface, v.fsufa, v.lfasu, v.nsurf, p.blref, v.ndomn, v.tagvol, v.nfabo,
            v.bfabo, v.fsubo, la.lfabo, la.esufa, la.bfnor, la.rface, v.inpoed, v.ledge, v.vedge,
            v.lpoib, v.base, la.fbase, v.mark, v.pmark, v.tmark, v.fmark, v.colpoi, v.coltet,
            la.colfac, &nlayer, sizlay, &ilay, &mldat, &mplay, &mlnor, &nlcob, la.nplay, la.nlnor,
            la.bldat, la.bllnk, la.blprv, la.blnxt, la.blnor, la.blsiz, la.blfac, la.blcob,
            p.g.bldno, v.ledg1, v.ledg2, v.ledg3);
  kr_blsrcmetsurf(v.ndimn, v.nnode, &nnmet, v.npoin, v.nfabo, v.coord, v.bfabo, v.mark, v.pmark,
                  p.metfd);
  std::vector<double> disbk(static_cast<size_t>(*v.npobk > 0 ? *v.npobk : 1), 0.0);
  std::vector<int> facbk(disbk.size(), 0);
  auto bo = dravik::table(v.bfabo, *v.nnode);
  for (int i = 1; i <= *v.nfabo; ++i) {
    gnorfa(v.npoin, v.coord, &bo(1, i), la.rface + 3 * (i - 1));
    v.ledg2[i - 1] = 1;
  }
  const double dsmax = -1.0;
  impdistfabo(v.ndimn, v.nnode, v.npobk, v.nelbk, v.nfabk, v.coobk, v.intbk, v.esubk, v.bfabk,
              v.fsubk, v.lfabk, v.npoin, v.nfabo, v.coord, v.gerbk, v.bfabo, v.fsubo, la.rface,
              v.ledg2, v.mark, v.fmark, &dsmax, disbk.data(), facbk.data(), v.medge, v.inpoed,
              v.ledge, v.ledg1);
  const bool dumps = layer_dumps_wanted(io);
  const char* folder = p.g.folder;
  const int one = 1;
  if (dumps) {
    const std::string mesh = layer_file(folder, "dist.meshb"),
                      sol = layer_file(folder, "dist.solb");
    const int no_boundary = 0;
    require_written(zmfwrtmshgeo(nullptr, mesh.c_str(), v.ndimn, v.npobk, v.nelbk, v.nfabk, v.coobk,
                                 v.intbk, v.esubk, v.bfabk, v.fsubk, v.lfabk, &no_boundary, v.bconi,
                                 v.bconr, static_cast<int>(mesh.size())) == 0);
    require_written(zmfwrtsol(sol.c_str(), v.ndimn, &one, v.npobk, disbk.data(),
                              static_cast<int>(sol.size())) == 0);
  }

  // Every surface's last-layer height, which the normal smoothing reads.
  const std::vector<double> blsrf(static_cast<size_t>(std::max(*v.nsurf, 1)),
                                  nlayer >= 1 ? sizlay[nlayer - 1] : 0.0);
  mode = 0;
  fchrono(&mode, &layer_timer);
  int irefnew = 0, ierro = 0, imem = 0;
  double hmin = 0.0;
  for (ilay = 1; ilay <= nlayer; ++ilay) {
    *p.g.ilayer = ilay;
    say("-----------------------").write();
    (say("--- (V) Layer ") << ilay).write();
    say("-----------------------").write();
    if (*v.nfabo == 0) break;
    say("--- (V) Calling kr_blbody").write();
    kr_blbody(v.izor, v.nopt, v.iopt, v.dopt, v.ndimn, v.nnode, v.nconi, v.nconr, v.mpoin, v.mboun,
              v.mface, v.melem, v.medge, v.npoin, v.nboun, v.nface, v.nelem, &nedge, v.coord,
              v.bconi, v.bconr, v.intmat, v.esuel, v.bface, v.fsufa, v.lfasu, v.nsurf, p.blref,
              v.ndomn, v.tagvol, v.nfabo, v.bfabo, v.fsubo, la.lfabo, la.esufa, la.bfnor, la.rface,
              v.inpoed, v.ledge, v.vedge, v.lpoib, v.base, la.fbase, v.mark, v.pmark, v.tmark,
              v.fmark, v.colpoi, v.coltet, la.colfac, &nlayer, sizlay, &ilay, &mldat, &mplay,
              &mlnor, &nlcob, la.nplay, la.nlnor, la.bldat, la.lopen, la.lclose, la.bllnk, la.blprv,
              la.blnxt, la.blnor, la.blsiz, la.blfac, la.blcob, p.g.bldno, v.ledg1, v.ledg2,
              v.ledg3);
    if (io[DRAVIK_IOPT_BL_NORMAL_SMOOTHING - 1] == 1)
      norsmo(v.ndimn, v.nnode, v.npoin, v.nface, v.nboun, v.coord, v.bface, v.lfasu, v.fsufa,
             v.lpoib, v.base, v.lpoin, v.pmark, v.fmark, v.mark, v.nfabo, v.bfabo, la.lfabo,
             v.fsubo, la.rface, &mldat, &nlcob, la.nplay, &mlnor, la.nlnor, la.bldat, la.lopen,
             la.lclose, la.bllnk, la.blnor, la.blfac, la.blsiz, la.blcob, v.nsurf, p.blref,
             blsrf.data(), v.vpoin, v.medge, v.ledg1, v.ledg2, v.ledg3);
    // A step along a ridge point's leaning normal stands lower above the faces it leans on: the
    // height factor keeps the layer its height there, taken on the normals as they will grow.
    kr_cornorsiz(v.ndimn, v.nnode, v.npoin, v.nfabo, &nedge, v.coord, v.bfabo, v.fsubo, la.esufa,
                 la.rface, la.lfabo, v.mark, v.pmark, v.fmark, v.inpoed, v.ledge, &mldat, la.nplay,
                 la.nlnor, la.bldat, la.bllnk, la.blnor, la.blsiz, la.blfac);
    if (ilay == 1)
      for (int ipl = 1; ipl <= *la.nplay; ++ipl) {
        const int ip = la.point(ly::kPointVertex, ipl), inor = la.point(ly::kPointFirstNormal, ipl);
        v.dispw[ip - 1] = 0.0;
        if (inor >= 1)
          for (int i = 0; i < 3; ++i) p.g.bldno[3 * (ip - 1) + i] = la.direction(inor)[i];
      }
    if (dumps) {
      const std::string body = layer_file(folder, "intsurf-ini.meshb"),
                        dist = layer_file(folder, "intsurf-ini.solb"),
                        normals = layer_file(folder, "intsurfnor.meshb");
      require_written(zmfwrtmshblsurfref(body.c_str(), v.ndimn, v.npoin, v.nfabo, v.coord, v.colpoi,
                                         p.g.bldno, v.mark, v.pmark, v.bfabo, la.lfabo,
                                         static_cast<int>(body.size())) == 0);
      require_written(zmfwrtsol(dist.c_str(), v.ndimn, &one, v.npoin, v.dispw,
                                static_cast<int>(dist.size())) == 0);
      // The normals in use: entries past nlnor hold nothing.
      require_written(zmfwrtblnorbodyfull(normals.c_str(), v.ndimn, v.npoin, v.nfabo, v.coord,
                                          v.colpoi, v.bfabo, la.lfabo, la.nplay, la.bldat, la.nlnor,
                                          la.blsiz, la.blfac, la.blnor, la.blcob, &nedge, v.inpoed,
                                          v.ledge, static_cast<int>(normals.size())) == 0);
    }
    say("--- (V) Calling extrudelay").write();
    const int npoi0 = *v.npoin;
    check_links(v, "EXTRUDELAY");
    ExtrusionStep step;
    step.la = la;
    step.nlayer = nlayer;
    step.ilayer = ilay;
    step.nedge = nedge;
    step.sizlay = sizlay;
    step.disbk = disbk.data();
    step.irefnew = &irefnew;
    step.ierro = &ierro;
    step.imem = &imem;
    step.folder = folder;
    extrude_layer(v, step);
    // A partial layer is not inserted: a full mesh ends the run.
    if (imem != 0) {
      say("  ## ERROR: KR_BLPRISM: LAYER EXTRUSION OUT OF MEMORY ").write();
      raise_exit(DRAVIK_EXIT_MEMORY);
    }
    if (dumps) {
      const std::string name =
          layer_file(folder, ("intsurf." + std::to_string(ilay) + ".meshb").c_str());
      require_written(zmfwrtblnorbody(name.c_str(), v.ndimn, v.npoin, v.nfabo, v.coord, v.colpoi,
                                      v.bfabo, la.nplay, la.bldat, la.nlnor, la.blsiz, la.blfac,
                                      la.blnor, la.blcob, &nedge, v.inpoed, v.ledge,
                                      static_cast<int>(name.size())) == 0);
    }
    if (*v.npoin == npoi0) break;
    if (io[DRAVIK_IOPT_BL_ANGLE_FREEZE - 1] == 1)
      freeze_sharp_edges(v.ndimn, v.nnode, v.npoin, v.coord, v.nfabo, v.bfabo, v.fsubo, la.rface,
                         &mldat, la.bldat, la.bllnk, la.blnxt);
    say("--- (V) Calling kr_dolayer").write();
    check_links(v, "DOLAYER");
    LayerInsertion s;
    s.nlayer = &nlayer;
    s.sizlay = sizlay;
    s.irefnew = &irefnew;
    s.hmin = &hmin;
    s.disbk = disbk.data();
    insert_layer(v, p.g, s);
    if (dumps) {
      const std::string mesh = layer_file(folder, "layer.meshb"),
                        met = layer_file(folder, "layer.solb");
      require_written(zmfwrtmshgeo2col(v.izor, mesh.c_str(), v.ndimn, v.npoin, v.nelem, v.nface,
                                       v.coord, v.lpoib, v.intmat, v.esuel, v.bface, v.fsufa,
                                       v.lfasu, v.nboun, v.bconi, v.bconr, v.colpoi, v.coltet,
                                       static_cast<int>(mesh.size())) == 0);
      require_written(
          zmfwrtmet(met.c_str(), v.ndimn, v.npoin, v.met, static_cast<int>(met.size())) == 0);
    }
  }
  mode = 2;
  fchrono(&mode, &layer_timer);
  fchrono(&mode, &timer);
  std::printf("\n");
  say("  cpu time for prismatic layer creation/optimization ").write();
  std::fflush(stdout);
  fprinttime(&timer);
}

}  // namespace dravik::detail

extern "C" {

void checklink(const char* sub, const int* npoin, const int* nboun, const int* nconi,
               const int* lpoib, const int* bconi, const int* /*blnxt*/, int sub_len) {
  const std::string name(sub, static_cast<size_t>(std::max(sub_len, 0)));
  check_links(name.c_str(), *npoin, *nboun, *nconi, lpoib, bconi);
}

void kr_dolayer(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                int* npini, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi,
                double* bconr, int* nsurf, int* bsurf, int* blref, int* irefnew, int* ndomn,
                int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark,
                int* fmark, int* mark, double* field, double* met, double* velem, double* helem,
                double* qelem, double* aface, double* qface, int* mfabo, int* nfabo, int* bfabo,
                int* fsubo, int* lfabo, int* bfnor, double* dispw, int* facwp, double* bldno,
                double* hessf, double* /*metfd*/, int* nlayer, double* sizlay, int* reflay,
                int* ilayer, double* hmin, int* mldat, int* nlcob, int* mplay, int* mlnor,
                int* mpris, int* nplay, int* nlnor, int* npris, int* bldat, int* bllnk,
                double* blnor, int* blcob, int* blpris, int* blnxt, int* blprv, double* blsiz,
                double* blfac, double* rface, int* colpoi, int* coltet, int* colfac, double* vpoin,
                double* vpoi1, int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2,
                int* ledg3, double* vedge, double* vedg1, double* mettmp, DRAVIK_LAYER_BACK_MESH,
                DRAVIK_LAYER_OCTREE, DRAVIK_LAYER_BACKGROUND, double* disbk, int* marbk, int* tmrbk,
                int* fmrbk) {
  dravik::detail::MeshView v{};
  DRAVIK_VIEW_SET(
      v, izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, nnmet, mpoin, melem, mface, mboun,
      npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, nsurf,
      bsurf, blref, ndomn, tagvol, lpoib, base, lpoin, pmark, tmark, fmark, mark, field, met, velem,
      helem, qelem, aface, qface, nfabo, bfabo, fsubo, dispw, facwp, hessf, rface, colpoi, coltet,
      vpoin, vpoi1, medge, inpoed, ledge, ledg1, ledg2, ledg3, vedge, vedg1, mettmp, iback, npoib,
      nboub, nfacb, nedgb, np2ed, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed,
      lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, npoci,
      npocr, nocta, locta, rocta, comin, cosca, ocbox, npobk, nelbk, nfabk, coobk, metbk, gerbk,
      intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  const dravik::detail::LayerGrowth g = dravik::detail::layer_growth_of(
      mldat, nlcob, mplay, mlnor, mpris, nplay, nlnor, npris, bldat, bllnk, blnor, blcob, blpris,
      blnxt, blprv, blsiz, blfac, rface, fbase, esufa, bfnor, colfac, lfabo, mfabo, reflay, ilayer,
      bldno);
  dravik::detail::LayerInsertion s;
  s.nlayer = nlayer;
  s.sizlay = sizlay;
  s.irefnew = irefnew;
  s.hmin = hmin;
  s.disbk = disbk;
  *npini = *npoin;
  dravik::run_entry([&] { dravik::detail::insert_layer(v, g, s); });
}

void kr_blprism(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                int* npoin, int* nelem, int* nface, int* nboun, int* /*npoi0*/, int* /*nele0*/,
                int* /*nfac0*/, int* /*nbou0*/, int* /*npoi1*/, int* /*nele1*/, int* /*nfac1*/,
                int* /*nbou1*/, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
                int* fsufa, int* esufa, int* bconi, double* bconr, int* npoli, int* nstol,
                int* nline, int* nstos, int* nsurf, int* mdomn, int* ndomn, int* llin1, int* llin2,
                int* lsur1, int* lsur2, int* bsurf, int* tagvol, int* blref, int* /*irefnew*/,
                int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark,
                int* mark, double* field, double* met, double* velem, double* helem, double* qelem,
                double* aface, double* qface, int* nfabo, int* bfabo, int* fsubo, int* bfnor,
                int* lfabo, int* lfold, int* lfmid, double* dispw, int* facwp, double* bldno,
                double* hessf, double* metfd, int* mldat, int* nlcob, int* mplay, int* mlnor,
                int* mpris, int* nplay, int* nlnor, int* npris, int* bldat, int* lopen, int* lclose,
                double* blsim, double* blnor, int* blcob, int* blpris, int* bllnk, int* blnxt,
                int* blprv, double* blsiz, double* blfac, double* rface, int* colpoi, int* coltet,
                int* colfac, double* vpoin, double* vpoi1, int* medge, int* inpoed, int* ledge,
                int* ledg1, int* ledg2, int* ledg3, double* vedge, double* vedg1, double* mettmp,
                DRAVIK_LAYER_BACK_MESH, DRAVIK_LAYER_OCTREE, DRAVIK_LAYER_BACKGROUND, int* marbk,
                int* tmrbk, int* fmrbk) {
  dravik::detail::MeshView v{};
  DRAVIK_VIEW_SET(v, izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, nnmet, mpoin, melem, mface,
                  mboun, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa,
                  bconi, bconr, npoli, nstol, nline, nstos, nsurf, mdomn, ndomn, llin1, llin2,
                  lsur1, lsur2, bsurf, tagvol, blref, lpoib, base, lpoin, pmark, tmark, fmark, mark,
                  field, met, velem, helem, qelem, aface, qface, nfabo, bfabo, fsubo, dispw, facwp,
                  hessf, rface, colpoi, coltet, vpoin, vpoi1, medge, inpoed, ledge, ledg1, ledg2,
                  ledg3, vedge, vedg1, mettmp, iback, npoib, nboub, nfacb, nedgb, np2ed, coorb,
                  bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr,
                  markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, npoci, npocr,
                  nocta, locta, rocta, comin, cosca, ocbox, npobk, nelbk, nfabk, coobk, metbk,
                  gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk);
  const int nlayer = iopt[DRAVIK_IOPT_BL_LAYERS - 1];
  // reflay and the layer heights hold kMaxLayers entries.
  if (nlayer > ly::kMaxLayers) {
    (say("  ## ERROR: KR_BLPRISM: INCREASE MLAYER ") << ly::kMaxLayers << " NEEDED " << nlayer)
        .write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  int reflay[ly::kMaxLayers] = {};
  dravik::detail::reserve_layer_domains(nlayer, ndomn, *mdomn, tagvol, reflay);
  dravik::detail::PrismState p;
  p.nlayer = nlayer;
  p.blref = blref;
  p.metfd = metfd;
  int ilayer = 0;
  p.g = dravik::detail::layer_growth_of(mldat, nlcob, mplay, mlnor, mpris, nplay, nlnor, npris,
                                        bldat, bllnk, blnor, blcob, blpris, blnxt, blprv, blsiz,
                                        blfac, rface, fbase, esufa, bfnor, colfac, lfabo, mface,
                                        reflay, &ilayer, bldno);
  ly::LayerArrays& la = p.g.la;
  la.lopen = lopen;
  la.lclose = lclose;
  la.blsim = blsim;
  la.lfold = lfold;
  la.lfmid = lfmid;
  dravik::run_entry([&] { dravik::detail::grow_prism_layers(v, p); });
}

}  // extern "C"
