#include "core/kernel/layers/layer_insertion/insertion_pass.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_insertion/layer_detail.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace {

using dravik::detail::say;
using namespace dravik::layer;

constexpr int kOptionSlots = 500;
constexpr int kPassCavity = 60000;
constexpr int kPassFaces = 300;
// A tetrahedron a layer point makes whose smallest height is below this share of the point's
// step along its normal is flat, and the cavity gives it up: the points of one layer above a
// plane wall lie in one plane up to rounding, so a face of that plane joined to another of its
// points has a volume of rounding sign; a point a hair off a plain side wall makes slivers with
// the wall's faces.
constexpr double kFlatStepShare = 1e-3;

struct PassWork {
  int iiopt[kOptionSlots];
  double diopt[kOptionSlots];
  int elsup[kPassCavity], ilsup[kPassCavity], fasup[kPassFaces], ifsup[kPassFaces];
};
struct PassLists : dravik::WorkUse<PassWork> {
  static constexpr char name[] = "KR_INSMULTI LISTS";
};

// The diagnostic files of a pass: fixed names, so only when they were asked for.
void write_pass_files(const dravik::detail::MeshView& v, const dravik::detail::LayerGrowth& g) {
  if (!dravik::detail::layer_dumps_wanted(v.opt.iopt)) return;
  bool ok = false;
  {
    const std::string mesh = dravik::detail::layer_dump(g.folder, "smoo.meshb"),
                      surf = dravik::detail::layer_dump(g.folder, "intsurf.meshb"),
                      sol = dravik::detail::layer_dump(g.folder, "intsurf.solb");
    const int one = 1;
    ok = (mesh.empty() ||
          zmfwrtmshgeo2col(v.opt.izor, mesh.c_str(), &v.mesh.ndimn, &v.mesh.mpoin, &v.mesh.melem,
                           &v.mesh.mface, v.mesh.coord, v.bnd.lpoib, v.mesh.intmat, v.mesh.esuel,
                           v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi,
                           v.bnd.bconr, v.meas.colpoi, v.meas.coltet,
                           static_cast<int>(mesh.size())) == 0) &&
         (surf.empty() ||
          zmfwrtmshblsurfref(surf.c_str(), &v.mesh.ndimn, &v.mesh.mpoin, v.layer.nfabo,
                             v.mesh.coord, v.meas.colpoi, g.bldno, v.stamps.mark, v.stamps.pmark,
                             v.layer.bfabo, g.la.lfabo, static_cast<int>(surf.size())) == 0) &&
         (sol.empty() || zmfwrtsol(sol.c_str(), &v.mesh.ndimn, &one, &v.mesh.mpoin, v.work.dispw,
                                   static_cast<int>(sol.size())) == 0);
  }
  if (!ok) dravik::raise_exit(DRAVIK_EXIT_IO);
}

}  // namespace

namespace dravik::detail {

LayerGrowth layer_growth_of(const int* mldat, const int* nlcob, const int* mplay, const int* mlnor,
                            const int* mpris, int* nplay, int* nlnor, int* npris, int* bldat,
                            int* bllnk, double* blnor, int* blcob, int* blpris, int* blnxt,
                            int* blprv, double* blsiz, double* blfac, double* rface, int* fbase,
                            int* esufa, int* bfnor, int* colfac, int* lfabo, const int* mfabo,
                            int* reflay, int* ilayer, double* bldno, const int* blref) {
  LayerGrowth g;
  layer::LayerArrays& la = g.la;
  la.mldat = *mldat;
  la.nlcob = *nlcob;
  la.mplay = *mplay;
  la.mlnor = *mlnor;
  la.mpris = *mpris;
  la.nplay = nplay;
  la.nlnor = nlnor;
  la.npris = npris;
  la.bldat = bldat;
  la.bllnk = bllnk;
  la.blnxt = blnxt;
  la.blprv = blprv;
  la.fbase = fbase;
  la.blcob = blcob;
  la.blnor = blnor;
  la.blsiz = blsiz;
  la.blfac = blfac;
  la.esufa = esufa;
  la.rface = rface;
  la.bfnor = bfnor;
  la.colfac = colfac;
  la.lfabo = lfabo;
  la.blpris = blpris;
  g.mfabo = mfabo;
  g.reflay = reflay;
  g.ilayer = ilayer;
  g.bldno = bldno;
  g.blref = blref;
  return g;
}

NormalRecords normal_records_of(const layer::LayerArrays& la) {
  return {.mldat = la.mldat,
          .nplay = la.nplay,
          .bldat = la.bldat,
          .bllnk = la.bllnk,
          .nlcob = la.nlcob,
          .nlnor = la.nlnor,
          .blcob = la.blcob};
}

std::string layer_file(const char* folder, const char* leaf) {
  return std::string(folder != nullptr ? folder : "") + leaf;
}

std::string layer_dump(const char* folder, const std::string& leaf) {
  std::string name = dump_name(leaf);
  return name == leaf ? layer_file(folder, leaf.c_str()) : name;
}

bool layer_dumps_wanted(const int* iopt) {
  return iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3 || dbugf > 0;
}

void grow_layer_normals(MeshView& v, const LayerGrowth& g, int nnins, const int* lnins) {
  if (nnins == 0) return;
  const LayerArrays& la = g.la;
  const auto im = dravik::table<4>(v.mesh.intmat);
  const auto bf = dravik::table<4>(v.layer.bfabo);
  int* ledge = v.edges.ledge;
  int* fbabo = v.edges.ledg1;
  dravik::run_entry([&] {
    dravik::WorkLease<PassLists> lease(1);
    PassWork& w = lease[0];
    const int niopt = kOptionSlots;
    inssetopt(&niopt, w.iiopt, w.diopt);
    const double angm = 180.0, qdotm = -1.0, geoapp = -1.0;
    const int mdomn = 1;
    inssetangm(&niopt, w.iiopt, w.diopt, &angm);
    inssetqdotm(&niopt, w.iiopt, w.diopt, &qdotm);
    inssetgeoapp(&niopt, w.iiopt, w.diopt, &geoapp);
    inssetmdomn(&niopt, w.iiopt, w.diopt, &mdomn);

    for (int f = 1; f <= *v.layer.nfabo; ++f)
      if (bf(1, f) > 0)
        for (int s = 1; s <= 3; ++s) fbabo[bf(s, f) - 1] = f;
    const int nele_entry = *v.mesh.nelem;
    const int clayer = g.reflay[*g.ilayer - 1];
    const int iblnd = 0, iprt = 0;
    const Options opt{.izor = v.opt.izor, .nopt = niopt, .iopt = w.iiopt, .dopt = w.diopt};
    const ReadOnly<LinesSurfaces> lines = v.lines;
    const NormalRecords nrm = normal_records_of(la);
    int nesup = 0, nfsup = 0;
    const LayerCavityLists cav{.mesup = kPassCavity,
                               .nesup = &nesup,
                               .elsup = w.elsup,
                               .ilsup = w.ilsup,
                               .mfsup = kPassFaces,
                               .nfsup = &nfsup,
                               .fasup = w.fasup};

    int inserted = 0, rejected = 0;
    do {
      inserted = rejected = 0;
      for (int k = 0; k < nnins; ++k) {
        const int inor = lnins[k];
        const int ip = la.normal(kNormalBase, inor), q = la.normal(kNormalNewVertex, inor);
        if (ip < 1 || q < 1) continue;
        const int live = v.stamps.base[q - 1];
        if (live != 0 && im(1, live) > 0) continue;
        nesup = nfsup = 0;
        int imem = 0, icode = 0;
        const double* xp = v.mesh.coord + 3 * (ip - 1);
        const double* xq = v.mesh.coord + 3 * (q - 1);
        const double step2 = (xq[0] - xp[0]) * (xq[0] - xp[0]) + (xq[1] - xp[1]) * (xq[1] - xp[1]) +
                             (xq[2] - xp[2]) * (xq[2] - xp[2]);
        const double htar2 = kFlatStepShare * kFlatStepShare * step2;
        inssethtar2(&niopt, w.iiopt, w.diopt, &htar2);
        const int ierro = insert_normal(opt, v.mesh, v.bnd, lines, v.metric, v.meas, v.stamps,
                                        v.layer, g, fbabo, nrm, cav,
                                        {.iblnd = iblnd,
                                         .ilayer = *g.ilayer,
                                         .clayer = clayer,
                                         .ip = ip,
                                         .npoi1 = q,
                                         .inor = inor,
                                         .iprt = iprt},
                                        &imem, &icode);
        if (ierro == 0) {
          ++inserted;
          ledge[q - 1] = 0;
          la.blprv[q - 1] = ip;
          v.meas.colpoi[q - 1] = v.meas.colpoi[ip - 1] + 1;
        } else {
          ++rejected;
          ledge[q - 1] = ierro;
        }
      }
      if (g.verbosity >= 2)
        (ffmt::List() << inserted << " inserted " << rejected << " rejected ").write();
    } while (rejected > 0 && inserted > 0);

    if (v.opt.iopt[DRAVIK_IOPT_BL_REPORT - 1] == 1) {
      int nlay = 0;
      double hmin = 1e20;
      for (int e = nele_entry + 1; e <= *v.mesh.nelem; ++e)
        if (im(1, e) > 0 && layer_colour(v.lines.tagvol, v.meas.coltet[e - 1])) {
          ++nlay;
          hmin = std::min(hmin, v.meas.helem[e - 1]);
        }
      if (nlay > 0) {
        int nin = 0, nrej = 0, lmin = 10000, lmax = -1;
        for (int k = 0; k < nnins; ++k) {
          const int q = la.normal(kNormalNewVertex, lnins[k]);
          if (q < 1) continue;
          if (ledge[q - 1] == 0) {
            ++nin;
            lmin = std::min(lmin, v.meas.colpoi[q - 1]);
            lmax = std::max(lmax, v.meas.colpoi[q - 1]);
          } else {
            (say(" point ") << q << " rejected " << ledge[q - 1]).write();
            ++nrej;
          }
        }
        const std::string line = ffmt::I(*la.nplay, 10) + " points " + ffmt::I(nlay, 10) +
                                 " elements " + ffmt::I(nin, 10) + " normal(s) inserted " +
                                 ffmt::I(nrej, 10) + " normal(s) rejected " + ffmt::E(hmin, 12, 4) +
                                 " min. height " + ffmt::I(lmin, 5) + "/" + ffmt::I(lmax, 5) +
                                 " min/max layers";
        std::fputs((line + "\n").c_str(), stdout);
        if (g.report != nullptr) {
          std::fputs((line + "\n").c_str(), g.report);
          std::fflush(g.report);
        }
        write_pass_files(v, g);
      }
    }
    write_pass_files(v, g);
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_insmulti(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                 int* nconi, int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun,
                 int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
                 int* esuel, int* bface, int* lfasu, int* fsufa, int* esufa, int* bconi,
                 double* bconr, int* nsurf, int* bsurf, int* blref, int* irefnew, int* ndomn,
                 int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, double* velem, double* helem, double* qelem,
                 double* aface, double* qface, int* mfabo, int* nfabo, int* bfabo, int* fsubo,
                 int* lfabo, int* bfnor, int* nlayer, double* sizlay, int* reflay, int* ilayer,
                 double* hmin, int* mldat, int* nlcob, int* mplay, int* mlnor, int* mpris,
                 int* nplay, int* nlnor, int* npris, int* bldat, int* bllnk, double* blnor,
                 int* blcob, int* blpris, int* blnxt, int* blprv, double* blsiz, double* blfac,
                 double* rface, double* bldno, double* dispw, int* colpoi, int* coltet, int* colfac,
                 int* medge, int* inpoed, int* ledge, int* ledg1, int* nnins, int* lnins) {
  (void)irefnew, (void)nlayer, (void)sizlay, (void)hmin;
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .bsurf = bsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.nnmet = *nnmet, .met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1},
      .work = {.dispw = dispw},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}};
  dravik::detail::LayerGrowth g = dravik::detail::layer_growth_of(
      mldat, nlcob, mplay, mlnor, mpris, nplay, nlnor, npris, bldat, bllnk, blnor, blcob, blpris,
      blnxt, blprv, blsiz, blfac, rface, fbase, esufa, bfnor, colfac, lfabo, mfabo, reflay, ilayer,
      bldno, blref);
  g.verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  dravik::detail::grow_layer_normals(v, g, *nnins, lnins);
}

}  // extern "C"
