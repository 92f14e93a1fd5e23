#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

constexpr int kGeometricFaces = 1024;

struct LayerCavityFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "INSBLCAVITY FACES";
};

void dump_interface(const char* name, int len, const int* ndimn, const int* npoin, const int* nfabo,
                    const double* coord, const int* bfabo, const int* lfabo) {
  zmfwrtmshsurfref(name, ndimn, npoin, nfabo, coord, bfabo, lfabo, len);
}

}  // namespace

namespace dravik::detail {

int insert_in_layer_cavity(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                           const ReadOnly<LinesSurfaces>& lines, const Metric& metric,
                           const Measures& meas, const Stamps& st, const LayerSurfaces& lay,
                           const LayerGrowth& g, int* fbabo, const LayerCavityLists& cav,
                           const LayerCavityInsertion& ins, int* imem) {
  int status = 0;
  const bool trace = ins.iprt == 1;
  const int ip = ins.ipins;
  static constexpr char kBefore[] = "intsurf0.meshb";
  static constexpr char kAfter[] = "intsurf1.meshb";
  dravik::run_entry([&] {
    if (trace) {
      say("**************************************").write();
      (say(" debugging insblcavity ipins = ") << ip << " lpoib " << bnd.lpoib[ip - 1]).write();
      for (int i = 0; i < ins.nlist; ++i) {
        const int f = ins.list[i];
        (say(" fabo ") << f << lay.bfabo[4 * (f - 1)] << lay.bfabo[4 * (f - 1) + 1]
                       << lay.bfabo[4 * (f - 1) + 2])
            .write();
      }
      dump_interface(kBefore, sizeof kBefore - 1, &mesh.ndimn, mesh.npoin, lay.nfabo, mesh.coord,
                     lay.bfabo, g.la.lfabo);
    }
    dravik::WorkLease<LayerCavityFaces> gefac(kGeometricFaces);
    int ngefa = 0;
    if (bnd.lpoib[ip - 1] > 0) {
      for (int i = 0; i < *cav.nfsup && ngefa < kGeometricFaces; ++i) {
        const int f = cav.fasup[i];
        const int r = f > 0 ? bnd.lfasu[f - 1] : 0;
        if (f <= 0 || (r >= 1 && g.blref[r - 1] == 1)) continue;
        gefac[ngefa++] = f;
        if (trace) (say(" gefac ") << f << " lfasu " << bnd.lfasu[f - 1]).write();
      }
      if (trace) (say(" ngefa ") << ngefa).write();
    }
    *cav.nfsup = 0;
    if (trace) {
      const int on = 1;
      inssetdebug(&opt.nopt, opt.iopt, opt.dopt, &on);
      (say(" clayer ") << ins.clayer).write();
    }
    const int nele0 = *mesh.nelem, nfac0 = *mesh.nface;
    const int nstat = 10;
    int istat[10] = {0};
    double rstat[10] = {0};
    dravik::detail::insert_point(dravik::detail::cavity_mesh(opt.izor, &opt.nopt, opt.iopt,
                                                             opt.dopt, mesh, bnd, metric, meas, st,
                                                             {.ipoi1 = ins.ipins,
                                                              .ngefa = ngefa,
                                                              .gefac = gefac.data(),
                                                              .nsurf = lines.nsurf,
                                                              .blref = g.blref,
                                                              .colpoi = meas.colpoi,
                                                              .colfac = g.la.colfac}),
                                 {.mfsup = cav.mfsup,
                                  .nfsup = cav.nfsup,
                                  .fasup = cav.fasup,
                                  .mesup = cav.mesup,
                                  .nesup = cav.nesup,
                                  .elsup = cav.elsup,
                                  .imem = imem,
                                  .nstat = nstat,
                                  .istat = istat,
                                  .rstat = rstat,
                                  .ierro = &status});
    if (trace) (say(" insblcavity ") << ip << " ierro " << status).write();
    if (status == 0) {
      blupdatebase(&mesh.nnode, mesh.npoin, mesh.nboun, &nele0, mesh.nelem, &nfac0, mesh.nface,
                   mesh.intmat, meas.coltet, bnd.bface, g.la.colfac, bnd.lpoib, st.base,
                   g.la.fbase);
      if (bnd.lpoib[ip - 1] > 0 && g.la.fbase[bnd.lpoib[ip - 1] - 1] == 0) {
        (say("  ## ERROR: KR_INSNORMA: SURFACE POINT NOT CONNECTED ") << ip).write();
        if (trace || dbugf >= 1)
          dump_interface(kAfter, sizeof kAfter - 1, &mesh.ndimn, mesh.npoin, lay.nfabo, mesh.coord,
                         lay.bfabo, g.la.lfabo);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      const int ivol = blinsgetivol(&opt.nopt, opt.iopt, opt.dopt);
      if (g.tracing()) (say(" nline ") << ins.nline).write();
      status = update_interface(mesh, bnd, lines, meas, st, lay, g, fbabo, cav,
                                {.ilayer = ins.ilayer,
                                 .clayer = ins.clayer,
                                 .iblnd = ins.iblnd,
                                 .nele0 = nele0,
                                 .nfac0 = nfac0,
                                 .ip = ins.ipins,
                                 .nlist = ins.nlist,
                                 .list = ins.list,
                                 .nline = ins.nline,
                                 .line = ins.line,
                                 .ivol = ivol,
                                 .iprt = ins.iprt});
    }
    if (trace) {
      (say(" leaving insblcavity: ierro ") << status << " point " << ip).write();
      dump_interface(kAfter, sizeof kAfter - 1, &mesh.ndimn, mesh.npoin, lay.nfabo, mesh.coord,
                     lay.bfabo, g.la.lfabo);
      say("******************************").write();
    }
    // Every column, not only the touched ones: a local fault shows where it was made.
    if (g.tracing())
      say("*** TOFIX: insblcavity quadratic check !!! to be removed in bfabo ! ").write();
    static constexpr char kName[] = "insblcavity";
    for (int f = 1; f <= *lay.nfabo; ++f) {
      int err = 0;
      chkitffa(kName, &mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, lay.nfabo, mesh.coord,
               mesh.intmat, mesh.esuel, meas.coltet, lay.bfabo, lay.fsubo, g.la.lfabo, lines.ndomn,
               lines.tagvol, &f, &err, static_cast<int>(sizeof kName - 1));
      if (err != 0) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  });
  return status;
}

}  // namespace dravik::detail

extern "C" {

void insblcavity(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* iblnd,
                 const int* /*icol*/, const int* ilayer, const int* clayer, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* mboun, const int* melem, const int* mface, int* npoin, int* nboun,
                 int* nelem, int* nface, const int* nsurf, const int* ndomn, double* coord,
                 double* met, int* lpoib, int* lpoin, int* bconi, double* bconr, const int* ipins,
                 int* bface, int* fsufa, int* lfasu, const int* blref, const int* tagvol,
                 int* intmat, int* esuel, int* coltet, int* colfac, int* colpoi, double* velem,
                 double* helem, double* qelem, double* aface, double* qface, const int* mfabo,
                 int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* fbase, int* base, int* fbabo,
                 int* mark, int* pmark, int* fmark, int* tmark, const int* mesup, int* nesup,
                 int* elsup, int* ilsup, const int* mfsup, int* nfsup, int* fasup, int* /*ifsup*/,
                 const int* nlist, const int* list, const int* nline, const int* line,
                 const int* iprt, int* imem, int* ierro) {
  using namespace dravik::detail;
  const LayerGrowth g{
      .la = {.fbase = fbase, .colfac = colfac, .lfabo = lfabo}, .mfabo = mfabo, .blref = blref};
  *ierro = insert_in_layer_cavity(
      {.izor = izor, .nopt = *niopt, .iopt = iiopt, .dopt = diopt},
      {.ndimn = *ndimn,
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
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol}, {.nnmet = 6, .met = met},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .colpoi = colpoi,
       .coltet = coltet},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}, g, fbabo,
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .ilsup = ilsup,
       .mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup},
      {.iblnd = *iblnd,
       .ilayer = *ilayer,
       .clayer = *clayer,
       .ipins = *ipins,
       .nlist = *nlist,
       .list = list,
       .nline = *nline,
       .line = line,
       .iprt = *iprt},
      imem);
}

}  // extern "C"
