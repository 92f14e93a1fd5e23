#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kGrowthSteps = 10;
constexpr double kGrowth = 1.5;
constexpr int kBisections = 10;
constexpr double kDistanceTolerance = 0.01;  // of the layer height
constexpr int kRingBall = 500;

struct RingBall : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_BLSMONORBFABO FACES";
};

}  // namespace

extern "C" {

void kr_blbakdis(const int* ndimn, const int* nnode, const double* coop, int* inear, double* dispo,
                 const int* npobk, const int* nelbk, const int*, const double* coobk, const double*,
                 const int* intbk, const int* esubk, const int*, const int*, const int*,
                 const double*, const double* disbk, int* marbk, int* tmrbk, const int*,
                 int* ierro) {
  *dispo = 0;
  *ierro = 0;
  const int one = 1, start = *inear;
  int ibdry = 0;
  double bary[4] = {0, 0, 0, 0};
  kr_search0(ndimn, nnode, &one, coop, &start, npobk, nelbk, coobk, intbk, esubk, tmrbk, marbk,
             inear, bary, &ibdry, ierro);
  if (*inear <= 0) {
    *inear = 0;
    *ierro = 1;
    return;
  }
  *ierro = 0;
  double sum = 0;
  for (double& b : bary) sum += (b = std::max(b, 0.0));
  const int* tet = intbk + static_cast<std::ptrdiff_t>(*nnode) * (*inear - 1);
  for (int k = 0; k < 4; ++k) *dispo += bary[k] / sum * disbk[tet[k] - 1];
}

void kr_blsmonordis(
    int64_t* /*izor*/, const int* /*nopt*/, const int* /*iopt*/, const double* /*dopt*/,
    const int* ndimn, const int* nnode, const int* nconi, const int* /*nconr*/,
    const int* /*mpoin*/, const int* /*mboun*/, const int* /*mface*/, const int* /*melem*/,
    const int* /*medge*/, const int* npoin, const int* /*nboun*/, const int* /*nface*/,
    const int* /*nelem*/, const int* /*nedge*/, const double* coord, const int* bconi,
    const double* /*bconr*/, const int* /*intmat*/, const int* /*esuel*/, const int* /*bface*/,
    const int* /*fsufa*/, const int* /*lfasu*/, const int* /*nsurf*/, const int* /*blref*/,
    const double* /*blsrf*/, const int* /*ndomn*/, const int* /*tagvol*/, const int* nfabo,
    const int* bfabo, const int* fsubo, const int* lfabo, const int* lpoib, const int* /*lpoin*/,
    int* base, const int* /*fbase*/, int* mark, int* pmark, int* /*tmark*/, int* fmark,
    const double* /*met*/, const double* /*velem*/, const double* /*helem*/,
    const double* /*qelem*/, const double* /*aface*/, const double* /*qface*/, const int* colpoi,
    const int* /*coltet*/, const int* /*colfac*/, const int* /*nlayer*/, const double* sizlay,
    const int* /*ilayer*/, const int* mldat, const int* /*nlcob*/, const int* nplay,
    const int* /*nlnor*/, const int* bldat, const double* /*blsim*/, const int* /*bllnk*/,
    const int* /*blprv*/, const int* /*blnxt*/, const double* blnor, double* blsiz, double* blfac,
    const int* /*blcob*/, const double* /*rface*/, const double* bldno, const double* dispw,
    const int* /*inpoed*/, const int* /*ledge*/, const double* /*vedge*/, const int* /*ledg1*/,
    const int* /*ledg2*/, const int* /*ledg3*/, const int* /*iback*/, const int* /*npoib*/,
    const int* /*nboub*/, const int* /*nfacb*/, const int* /*nedgb*/, const int* /*np2ed*/,
    const double* /*coorb*/, const int* /*bfacb*/, const int* /*lfasb*/, const int* /*fsufb*/,
    const double* /*rfacb*/, const int* /*inpoeb*/, const int* /*ledgb*/, const int* /*hp2ed*/,
    const int* /*lp2ed*/, const int* /*lpobb*/, const int* /*bboni*/, const double* /*bbonr*/,
    int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/, int* /*emarb*/, const int* /*fbasb*/,
    const int* /*nnodh*/, const int* /*nnoeh*/, const int* /*inpohb*/, const int* /*bhacb*/,
    const int* npobk, const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
    const int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
    const int* lfabk, const double* rfabk, const double* disbk, int* marbk, int* tmrbk,
    const int* fmrbk, int* ierro, int* imem) {
  (void)npoin, (void)nconi, (void)bconi, (void)fsubo, (void)lfabo, (void)lpoib, (void)base,
      (void)fmark, (void)bldno;
  const auto faces = dravik::table(bfabo, *nnode);
  const auto layer = dravik::table(bldat, *mldat);
  *ierro = 0;
  *imem = 0;
  const int stamp = ++*mark;
  for (int f = 1; f <= *nfabo; ++f)
    if (faces(1, f) > 0)
      for (int j = 1; j <= 3; ++j) pmark[faces(j, f) - 1] = stamp;

  for (int iv = 1; iv <= *nplay; ++iv) {
    const int ip = layer(1, iv), inor = layer(4, iv);
    if (inor <= 0 || pmark[ip - 1] != stamp) continue;
    const double height = sizlay[colpoi[ip - 1] - 1];
    blfac[inor - 1] = 1;
    blsiz[inor - 1] = height;
    const double target = dispw[ip - 1] + height;
    const double* x = coord + 3 * (ip - 1);
    const double* n = blnor + 3 * (inor - 1);
    // The wall distance at factor f along the normal; false when the point is not located.
    double dispo = 0;
    auto distance_at = [&](double f) {
      const double coop[3] = {x[0] + f * height * n[0], x[1] + f * height * n[1],
                              x[2] + f * height * n[2]};
      int inear = gerbk[ip - 1];
      kr_blbakdis(ndimn, nnode, coop, &inear, &dispo, npobk, nelbk, nfabk, coobk, metbk, intbk,
                  esubk, bfabk, fsubk, lfabk, rfabk, disbk, marbk, tmrbk, fmrbk, ierro);
      if (*ierro == 0) return true;
      say("## WARNING kr_blsmonordis : Cannot project point.").write();
      return false;
    };
    double fac = 1, facdo = 0;
    bool located = true;
    for (int step = 0; step < kGrowthSteps; ++step) {
      if (!(located = distance_at(fac))) break;
      if (dispo > target) break;
      facdo = fac;
      fac *= kGrowth;
    }
    if (!located) continue;
    if (target > dispo) {
      blfac[inor - 1] = fac;
      (say("## WARNING kr_blsmonordis : Cannot achieve desired wall distance for point ") << ip)
          .write();
      continue;
    }
    double facmi = fac;
    for (int step = 0; step < kBisections; ++step) {
      facmi = 0.5 * (fac + facdo);
      if (!(located = distance_at(facmi))) break;
      if (std::fabs(dispo - dispw[ip - 1] - height) < kDistanceTolerance * height) break;
      if (dispo < target) {
        facdo = facmi;
      } else if (dispo > target) {
        fac = facmi;
      } else {
        say("## ERROR kr_blsmonordis : bug, to check.").write();
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
    }
    if (located) blfac[inor - 1] = facmi;
  }
}

void kr_blsmonorbfabo(
    int64_t* /*izor*/, const int* /*nopt*/, const int* /*iopt*/, const double* /*dopt*/,
    const int* ndimn, const int* nnode, const int* nconi, const int* /*nconr*/,
    const int* /*mpoin*/, const int* /*mboun*/, const int* /*mface*/, const int* /*melem*/,
    const int* /*medge*/, const int* npoin, const int* /*nboun*/, const int* /*nface*/,
    const int* /*nelem*/, const int* /*nedge*/, const double* coord, const int* bconi,
    const double* /*bconr*/, const int* /*intmat*/, const int* /*esuel*/, const int* /*bface*/,
    const int* /*fsufa*/, const int* /*lfasu*/, const int* /*nsurf*/, const int* /*blref*/,
    const double* /*blsrf*/, const int* /*ndomn*/, const int* /*tagvol*/, const int* nfabo,
    const int* bfabo, const int* fsubo, const int* lfabo, const int* lpoib, const int* /*lpoin*/,
    int* base, const int* /*fbase*/, int* mark, int* pmark, int* /*tmark*/, int* fmark,
    const double* /*met*/, const double* /*velem*/, const double* /*helem*/,
    const double* /*qelem*/, const double* /*aface*/, const double* /*qface*/, const int* colpoi,
    const int* /*coltet*/, const int* /*colfac*/, const int* /*nlayer*/, const double* sizlay,
    const int* /*ilayer*/, const int* mldat, const int* /*nlcob*/, const int* nplay,
    const int* /*nlnor*/, const int* bldat, const double* /*blsim*/, const int* /*bllnk*/,
    const int* /*blprv*/, const int* /*blnxt*/, const double* blnor, double* blsiz, double* blfac,
    const int* /*blcob*/, const double* /*rface*/, const double* bldno, const double* dispw,
    const int* /*inpoed*/, const int* /*ledge*/, const double* /*vedge*/, const int* /*ledg1*/,
    const int* /*ledg2*/, const int* /*ledg3*/, const int* /*iback*/, const int* /*npoib*/,
    const int* /*nboub*/, const int* /*nfacb*/, const int* /*nedgb*/, const int* /*np2ed*/,
    const double* /*coorb*/, const int* /*bfacb*/, const int* /*lfasb*/, const int* /*fsufb*/,
    const double* /*rfacb*/, const int* /*inpoeb*/, const int* /*ledgb*/, const int* /*hp2ed*/,
    const int* /*lp2ed*/, const int* /*lpobb*/, const int* /*bboni*/, const double* /*bbonr*/,
    int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/, int* /*emarb*/, const int* /*fbasb*/,
    const int* /*nnodh*/, const int* /*nnoeh*/, const int* /*inpohb*/, const int* /*bhacb*/,
    const int* npobk, const int* nelbk, const int* nfabk, const double* coobk, const double* metbk,
    const int* gerbk, const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
    const int* lfabk, const double* rfabk, const double* disbk, int* marbk, int* tmrbk,
    const int* fmrbk, int* ierro, int* imem) {
  (void)sizlay, (void)blnor, (void)blsiz, (void)blfac, (void)dispw, (void)npobk, (void)nelbk,
      (void)nfabk, (void)coobk, (void)metbk, (void)gerbk, (void)intbk, (void)esubk, (void)bfabk,
      (void)fsubk, (void)lfabk, (void)rfabk, (void)disbk, (void)marbk, (void)tmrbk, (void)fmrbk;
  const auto faces = dravik::table(bfabo, *nnode);
  const auto layer = dravik::table(bldat, *mldat);
  *ierro = 0;
  *imem = 0;
  // The smoothed field and the ring lease are released when a ring walk ends the run.
  dravik::run_entry([&] {
    std::vector<double> dissmo(*npoin, 0.0);
    const int stamp = ++*mark;
    for (int f = 1; f <= *nfabo; ++f) {
      if (faces(1, f) <= 0) continue;
      fmark[f - 1] = stamp;
      for (int j = 1; j <= 3; ++j) {
        pmark[faces(j, f) - 1] = stamp;
        base[faces(j, f) - 1] = f;
      }
    }
    dravik::WorkLease<RingBall> ball(2 * kRingBall);
    int* fasup = ball.data();
    int* ilsup = fasup + kRingBall;
    const int mfsup = kRingBall;
    int updated = 0;
    for (int iv = 1; iv <= *nplay; ++iv) {
      if (layer(4, iv) <= 0) continue;
      int ip = layer(1, iv);
      const int ib = lpoib[ip - 1];
      if (ib != 0 && bconi[*nconi * (ib - 1) + 3] == 2) continue;
      int germ = base[ip - 1], nfsup = 0, err = 0;
      ballfr(nnode, npoin, nfabo, bfabo, fsubo, fmark, mark, &ip, &germ, &mfsup, &nfsup, fasup,
             ilsup, &err);
      if (err != 0) {
        say("  ## ERROR: BALLFR: BALLFR FAILS ").write();
        (say("  FOR POINT ") << ip).write();
        dravik::raise_exit(nfsup >= mfsup ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
      }
      const int ring = ++*mark;
      for (int i = 0; i < nfsup; ++i) {
        const int f = fasup[i];
        if (f > *nfabo) {
          say("## ERROR kr_blsmonorbfabo : ifabo larger than nfabo").write();
          continue;
        }
        if (faces(1, f) <= 0) continue;
        for (int j = 1; j <= 3; ++j) {
          const int q = faces(j, f);
          if (q != ip && pmark[q - 1] != ring) pmark[q - 1] = ring;
        }
      }
      ++updated;
    }
    // The ring pass computes nothing lasting: its surface and field are for inspection only.
    if (dbugf > 0) {
      zmfwrtmshblsurfref("intsurf-dissmo.meshb", ndimn, npoin, nfabo, coord, colpoi, bldno, mark,
                         pmark, bfabo, lfabo, 20);
      const int one = 1;
      if (const std::string dump = dravik::detail::dump_name("intsurf-dissmo.solb"); !dump.empty())
        zmfwrtsol(dump.c_str(), ndimn, &one, npoin, dissmo.data(), static_cast<int>(dump.size()));
    }
    (say("Normals updated : ") << updated << "out of " << *nplay).write();
  });
}

void gbnorlink(const int* mldat, const int* npoin, const int* nplay, const int* colpoi,
               const int* bldat, const int* blprv, const int* ip, int* ibase, int* inor) {
  *ibase = 0;
  *inor = 0;
  int p = *ip;
  if (colpoi[p - 1] <= 0) return;
  const bool on_wall = colpoi[p - 1] == 1;
  // A column is no taller than the mesh has points: a longer walk is a cycle.
  for (int steps = 0; colpoi[p - 1] != 1; ++steps) {
    const int below = blprv[p - 1];
    if (below <= 0 || below > *npoin || steps >= *npoin || colpoi[p - 1] < 1) {
      (say("  ## ERROR: GNORLINK: WRONG LINK TO BLPRV ") << p).write();
      (say("  PREV IS ") << below << " COLOR " << p << " = " << colpoi[p - 1]).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    p = below;
  }
  const int iv = std::abs(blprv[p - 1]);
  if (iv == 0 || iv > *nplay) {
    (say(on_wall ? "  ## ERROR: GNORLINK: WRONG LINK TO BLDAT "
                 : "  ## ERROR: GNORLINK: WRONG LINK TO BLPRV ")
     << p)
        .write();
    (say("  INDEX RETURNED ") << iv << " MUST BE " << 1 << *nplay).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  *ibase = p;
  *inor = bldat[*mldat * (iv - 1) + 3];
}

}  // extern "C"
