// Removal of Steiner points: interior vertices numbered above a given count, inserted only to
// unblock an operation, go again when their ball can be re-filled from one of its hull
// vertices (after a reduction of the ball if need be). Also one Jacobi sweep that relaxes the
// free interior vertices towards unit edges, and the mean displacement between two sweeps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/point_removal/point_removal.h"
#include "core/kernel/volume/point_removal/point_removal_forms.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"

namespace dravik::detail {

namespace {

// Lists of one candidate's ball and hull; the operator's option record and statistics.
constexpr int kBall = 2056, kHullPoints = 512, kHullFaces = 1024;
constexpr int kCavityOptions = 500, kStats = 100, kReport = 10;
// Ball reductions tried on one candidate before it is given up.
constexpr int kReductions = 64;

const char* const kRule = " -------------------------------------- ";

// The domains the removal reports on: tagged alive tetrahedra stamped with a fresh mark.
void mark_tagged(const VolumeMesh& mesh, const Measures& meas, const Stamps& st, int ndomn,
                 const int* tagvol) {
  ++*st.mark;
  const auto tets = dravik::table<4>(mesh.intmat);
  for (int ie = 1; ie <= *mesh.nelem; ++ie) {
    if (tets(1, ie) <= 0) continue;
    const int c = meas.coltet[ie - 1];
    if (c >= 1 && c <= ndomn && tagvol[c - 1] == 1) st.tmark[ie - 1] = *st.mark;
  }
}

void quality_report(const VolumeMesh& mesh, const Measures& meas, const Stamps& st,
                    const char* title) {
  say("     ").write();
  say(kRule).write();
  say(title).write();
  say(kRule).write();
  const int nstat = kReport;
  double rstat[kReport] = {};
  histelmquamrk(mesh.npoin, mesh.nelem, mesh.coord, meas.velem, meas.qelem, meas.helem, mesh.intmat,
                st.mark, st.tmark, &nstat, rstat);
}

// The mesh and metric as they stand, when the kernel's debug flag asks for them.
void picture(const VolumeMesh& mesh, const Boundary& bnd, const ReadOnly<Metric>& metric,
             const Measures& meas) {
  if (dbugf <= 0) return;
  static const char kMesh[] = "before-optim.meshb", kMet[] = "before-optim.solb";
  zmfwrtmsh3(kMesh, &mesh.ndimn, mesh.npoin, mesh.nelem, mesh.nface, mesh.coord, meas.colpoi,
             mesh.intmat, meas.coltet, bnd.bface, bnd.lfasu, static_cast<int>(sizeof kMesh - 1));
  zmfwrtmet(kMet, &mesh.ndimn, mesh.npoin, metric.met, static_cast<int>(sizeof kMet - 1));
}

bool holds(const int* v, int ip) { return v[0] == ip || v[1] == ip || v[2] == ip || v[3] == ip; }

}  // namespace

// Removes the candidates npoi0+1 .. npoin; returns {removed, given up}.
std::pair<int, int> remove_steiner_points(int64_t* izor, const VolumeMesh& mesh,
                                          const Boundary& bnd, const ReadOnly<Metric>& metric,
                                          const Measures& meas, const Stamps& st, int ndomn,
                                          const int* tagvol, const int* nsurf, int npoi0) {
  // The cavity operator works volume only, with every surface passed as fixed.
  const int niopt = kCavityOptions, one = 1, zero = 0;
  std::vector<int> iiopt(kCavityOptions, 0), fxsurf(std::max(*nsurf, 1), 1);
  std::vector<double> diopt(kCavityOptions, 0.0);
  inssetopt(&niopt, iiopt.data(), diopt.data());
  inssetiblsrf(&niopt, iiopt.data(), diopt.data(), &one);
  insseticol(&niopt, iiopt.data(), diopt.data(), &one);
  inssetivolonly(&niopt, iiopt.data(), diopt.data(), &one);
  inssetngwstp(&niopt, iiopt.data(), diopt.data(), &zero);
  // Any hull vertex that gives positive volumes would do otherwise, flat tetrahedra included.
  const double ceiling = dravik::cavity::kRemovalQualityCeiling;
  inssetqemax(&niopt, iiopt.data(), diopt.data(), &ceiling);

  const auto tets = dravik::table<4>(mesh.intmat);
  mark_tagged(mesh, meas, st, ndomn, tagvol);
  for (int ie = 1; ie <= *mesh.nelem; ++ie)
    if (tets(1, ie) > 0)
      for (int j = 1; j <= 4; ++j) st.base[tets(j, ie) - 1] = ie;
  quality_report(mesh, meas, st, "           RENST QUALITY              ");
  picture(mesh, bnd, metric, meas);

  int removed = 0, rejected = 0;
  std::vector<int> elsup(kBall), ilsup(kBall), fasup(kBall), posup(kHullPoints),
      facav(2 * kHullFaces), istat(kStats);
  std::vector<double> rstat(kStats);
  const int mesup = kBall, mpsup = kHullPoints, mfcav = kHullFaces, nstat = kStats;
  const int ngefa = 0, nogerm = 0, nocolour = 0;
  const int npoin = *mesh.npoin;
  if (npoi0 < npoin) ++*st.mark;
  for (int ip = npoi0 + 1; ip <= npoin; ++ip) {
    if (bnd.lpoib[ip - 1] != 0) continue;
    int ie = st.base[ip - 1];
    if (ie < 1 || tets(1, ie) < 1 || !holds(tets.col(ie), ip)) continue;
    bool done = false;
    for (int attempt = 0; attempt <= kReductions && !done; ++attempt) {
      int nesup = 0, nfsup = 0, npsup = 0, nfcav = 0, ierro = 0;
      inivolcav0(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.nface, mesh.intmat, mesh.esuel, &ip, &ie,
                 st.mark, st.tmark, &mesup, &nesup, elsup.data(), ilsup.data(), &ierro);
      if (ierro != 0) break;
      bryvolcav(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.nface, mesh.intmat, mesh.esuel, bnd.bface,
                bnd.fsufa, bnd.lfasu, st.mark, st.pmark, st.tmark, st.fmark, &nesup, elsup.data(),
                &mesup, &nfsup, fasup.data(), &mpsup, &npsup, posup.data(), &mfcav, &nfcav,
                facav.data(), &ierro);
      if (ierro != 0) break;
      int ipins = 0;
      double qmaxi = 0.0;
      bstinsvolcav(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, mesh.nface, mesh.coord,
                   metric.met, mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu, &ipins,
                   &qmaxi, st.mark, st.pmark, st.tmark, st.fmark, &nesup, elsup.data(), &nfsup,
                   fasup.data(), &npsup, posup.data(), &nfcav, facav.data(), &ierro);
      if (ipins == 0 || qmaxi >= ceiling) {
        // No hull vertex sees the whole hull, or the best one only with flat tetrahedra: reduce
        // the ball edge by edge and try again.
        int ieger = 0, nredu = 0;
        reduce_ball(
            cavity_mesh(izor, &niopt, iiopt.data(), diopt.data(), mesh, bnd, metric, meas, st,
                        {.ngefa = ngefa,
                         .gefac = &nogerm,
                         .nsurf = nsurf,
                         .blref = fxsurf.data(),
                         .colpoi = meas.colpoi,
                         .colfac = &nocolour}),
            {.istra = 0,
             .ipoin = ip,
             .nebal = nesup,
             .elbal = elsup.data(),
             .base = st.base,
             .nredu = &nredu,
             .ieger = &ieger});
        if (nredu < 1 || ieger < 1) break;
        ie = ieger;
        continue;
      }
      const int nele0 = *mesh.nelem;
      int imem = 0;
      insert_point(
          cavity_mesh(izor, &niopt, iiopt.data(), diopt.data(), mesh, bnd, metric, meas, st,
                      {.ipoi1 = ipins,
                       .ngefa = ngefa,
                       .gefac = &nogerm,
                       .nsurf = nsurf,
                       .blref = fxsurf.data(),
                       .colpoi = meas.colpoi,
                       .colfac = &nocolour}),
          {.mfsup = kBall,
           .nfsup = &nfsup,
           .fasup = fasup.data(),
           .mesup = kBall,
           .nesup = &nesup,
           .elsup = elsup.data(),
           .imem = &imem,
           .nstat = nstat,
           .istat = istat.data(),
           .rstat = rstat.data(),
           .ierro = &ierro});
      if (ierro != 0 || imem != 0) break;
      for (int t = nele0 + 1; t <= *mesh.nelem; ++t)
        for (int j = 1; j <= 4; ++j) st.base[tets(j, t) - 1] = t;
      done = true;
    }
    if (done)
      ++removed;
    else
      ++rejected;
  }

  mark_tagged(mesh, meas, st, ndomn, tagvol);
  quality_report(mesh, meas, st, "           RENST QUALITY                ");
  (say("") << removed << "  steiner point removed  ! ").write();
  (say("") << rejected << "  steiner point rejected ! ").write();
  return {removed, rejected};
}

// The diagnostics of the Steiner removal: quality of the tagged domains, flat tetrahedra and
// interior vertices close to the boundary surface (those of a flat tetrahedron listed).
// Returns the two counts.
std::pair<int, int> steiner_diagnostics(const VolumeMesh& mesh, const Boundary& bnd,
                                        const ReadOnly<Metric>& metric, const Measures& meas,
                                        const Stamps& st, int ndomn, const int* tagvol,
                                        double hflat) {
  using ffmt::F;
  using ffmt::I;
  const auto tets = dravik::table<4>(mesh.intmat);
  const auto faces = dravik::table(bnd.bface, mesh.nnode);
  const auto xyz = dravik::table(static_cast<const double*>(mesh.coord), mesh.ndimn);
  mark_tagged(mesh, meas, st, ndomn, tagvol);
  quality_report(mesh, meas, st, "           RENST QUALITY              ");
  for (int f = 1; f <= *mesh.nface; ++f)
    if (faces(1, f) > 0) gnorfa(mesh.npoin, mesh.coord, faces.col(f), bnd.rface + 3L * (f - 1));
  picture(mesh, bnd, metric, meas);

  const auto flat = [&](int ie) { return meas.helem[ie - 1] <= hflat; };
  int nflat = 0;
  for (int ie = 1; ie <= *mesh.nelem; ++ie) {
    if (tets(1, ie) <= 0 || !flat(ie)) continue;
    double ledge[18], lnorm[12], height[12], m[6] = {0, 0, 0, 0, 0, 0};
    int ierro = 0;
    tetheight(mesh.npoin, mesh.coord, tets.col(ie), ledge, lnorm, height, &ierro);
    for (int j = 1; j <= 4; ++j)
      for (int k = 0; k < 6; ++k) m[k] += 0.25 * metric.met[6L * (tets(j, ie) - 1) + k];
    double len2 = 1e300;
    for (int j = 1; j <= 4; ++j) {
      double h[3];
      for (int d = 0; d < 3; ++d) h[d] = xyz(d + 1, tets(j, ie)) - height[3 * (j - 1) + d];
      len2 = std::min(len2, tumu3(h, m));
    }
    (say(" ielem ") << ie << " len " << std::sqrt(len2) << " qelem "
                    << meas.qelem[ie - 1] * 0.048112522432468816)
        .write();
    ++nflat;
  }
  (say(" nclose ") << nflat).write();

  // The kernel's walks move the stamp: this sweep keeps its own value.
  const int stamp = ++*st.mark;
  const int three = 3, idist = 1, iref = 0, iprt = 0;
  const double nonorm[3] = {0, 0, 0};
  int nclose = 0;
  for (int f = 1; f <= *mesh.nface; ++f) {
    if (faces(1, f) <= 0) continue;
    for (const int ie : {faces(4, f), bnd.fsufa[4L * (f - 1) + 3]}) {
      if (ie < 1 || ie > *mesh.nelem || tets(1, ie) <= 0) continue;
      for (int j = 1; j <= 4; ++j) {
        const int v = tets(j, ie);
        if (bnd.lpoib[v - 1] != 0 || st.pmark[v - 1] == stamp) continue;
        int ifclo = 0, ierro = 1;
        double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
        kr_surloc0(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.coord, bnd.bface,
                   bnd.lfasu, bnd.fsufa, bnd.rface, st.mark, st.fmark, xyz.col(v), &faces(1, f),
                   nonorm, &iref, &f, &ifclo, ifbar, coon, &ifdst, &iprt, &ierro);
        if (ierro != 0 || ifclo < 1) continue;
        const double bsum = ifbar[0] + ifbar[1] + ifbar[2];
        for (double& b : ifbar) b /= bsum;
        double mproj[6];
        interpmet(mesh.npoin, &three, faces.col(ifclo), metric.met, ifbar, mproj);
        const double len = getlenedg3(coon, mproj, xyz.col(v), metric.met + 6L * (v - 1), &idist);
        if (len > 0.3) continue;
        st.pmark[v - 1] = stamp;
        if (!flat(ie)) continue;
        ++nclose;
        (say(" face ") << f << " ifclo " << ifclo).write();
        std::printf(
            "  ** warning : point %s too close to surface  length %s distance %s Height %s %s\n",
            I(v, 10).c_str(), F(len, 20, 12).c_str(), F(ifdst, 20, 12).c_str(),
            F(meas.helem[ie - 1], 20, 12).c_str(), F(hflat, 20, 12).c_str());
      }
    }
  }
  (say(" nclose ") << nclose).write();
  return {nflat, nclose};
}

}  // namespace dravik::detail

namespace {

// The records of the Steiner removal and its diagnostics, from their arguments.
struct SteinerRecords {
  dravik::detail::VolumeMesh mesh;
  dravik::detail::Boundary bnd;
  dravik::detail::ReadOnly<dravik::detail::Metric> metric;
  dravik::detail::Measures meas;
  dravik::detail::Stamps st;
};

SteinerRecords steiner_records(const int* ndimn, const int* nnode, const int* nconi,
                               const int* nconr, const int* mpoin, const int* melem,
                               const int* mface, const int* mboun, int* npoin, int* nelem,
                               int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                               int* bface, int* lfasu, int* fsufa, double* rface, int* bconi,
                               double* bconr, int* lpoib, int* base, int* lpoin, int* pmark,
                               int* tmark, int* fmark, int* mark, const double* met,
                               const int* iblmet, int* colpoi, int* coltet, double* velem,
                               double* qelem, double* helem, double* aface, double* qface) {
  return {
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
      .metric = {.met = met, .iblmet = iblmet},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark)};
}

}  // namespace

extern "C" {

void kr_remsteiner0(const int* nopt, int* iopt, int64_t* izor, const int* ndimn, const int* nnode,
                    const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                    const int* mface, const int* mboun, const int* npoi0, int* npoin, int* nelem,
                    int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                    int* lfasu, int* fsufa, int* bconi, double* bconr, const int* ndomn,
                    const int* tagvol, const int* nsurf, int* lpoib, int* base, int* lpoin,
                    int* pmark, int* tmark, int* fmark, int* mark, double* met, const int* iblmet,
                    int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
                    double* aface, double* qface) {
  (void)nopt;
  (void)iopt;
  const SteinerRecords r = steiner_records(
      ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem, nface, nboun, coord,
      intmat, esuel, bface, lfasu, fsufa, nullptr, bconi, bconr, lpoib, base, lpoin, pmark, tmark,
      fmark, mark, met, iblmet, colpoi, coltet, velem, qelem, helem, aface, qface);
  dravik::detail::remove_steiner_points(izor, r.mesh, r.bnd, r.metric, r.meas, r.st, *ndomn, tagvol,
                                        nsurf, *npoi0);
}

void optpoin(const int* ndimn, const int* nnode, const int* npoin, const int* lpoib,
             const double* coor0, double* coor1, const double* met, double* met1, const int* npoi1,
             const int* npsup, const int* lhead, const int* lpsup, const int* iblmet,
             const int* colpoi, const int* iback, const int* npobk, const int* nelbk,
             const double* coobk, const double* metbk, const int* intbk, const int* esubk,
             int* marbk, int* tmrbk, int* gerbk) {
  (void)npoi1;
  (void)npsup;
  using dravik::detail::say;
  const int nd = *ndimn, four = 4;
  const auto x0 = [&](int ip) { return coor0 + static_cast<long>(nd) * (ip - 1); };
  int nerror = 0;
  for (int ip = 1; ip <= *npoin; ++ip) {
    double* c1 = coor1 + static_cast<long>(nd) * (ip - 1);
    double* m1 = met1 + 6L * (ip - 1);
    const double* m = met + 6L * (ip - 1);
    std::copy(x0(ip), x0(ip) + nd, c1);
    std::copy(m, m + 6, m1);
    if (lpoib[ip - 1] != 0 || (*iblmet >= 1 && colpoi[ip - 1] != 0)) continue;
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int k = lhead[ip - 1]; k < lhead[ip]; ++k) {
      const int jp = lpsup[k - 1];
      double x[3];
      for (int d = 0; d < 3; ++d) x[d] = x0(jp)[d] - x0(ip)[d];
      const double dx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      if (jp == ip || dx <= 1e-16) {
        (say(" gros pb here ") << ip << jp << " dx = " << dx).write();
        (say(" coor0 ") << x0(ip)[0] << x0(ip)[1] << x0(ip)[2]).write();
        (say(" coor0 ") << x0(jp)[0] << x0(jp)[1] << x0(jp)[2]).write();
      }
      // The vertex's own metric measures its edges.
      const double q = m[0] * x[0] * x[0] + m[3] * x[1] * x[1] + m[5] * x[2] * x[2] +
                       2.0 * (m[1] * x[0] * x[1] + m[2] * x[0] * x[2] + m[4] * x[1] * x[2]);
      const double len = std::sqrt(std::fabs(q));
      if (len < 1e-10) continue;
      // The point of the edge at metric distance 1 from jp.
      const double s = 1.0 - 1.0 / len;
      ++n;
      for (int d = 0; d < 3; ++d) sum[d] += x0(ip)[d] + s * x[d];
    }
    if (n >= 1)
      for (int d = 0; d < 3; ++d) c1[d] = 0.9 * x0(ip)[d] + 0.1 * (sum[d] / n);
    if (*iback == 0) continue;
    int inear = 0, ibdry = 0, ierro = 1;
    double bary[4];
    if (gerbk[ip - 1] >= 1)
      kr_search0(ndimn, nnode, &ip, c1, &gerbk[ip - 1], npobk, nelbk, coobk, intbk, esubk, tmrbk,
                 marbk, &inear, bary, &ibdry, &ierro);
    if (ierro != 0 || inear < 1) {
      ++nerror;
      continue;
    }
    const double bsum =
        std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]);
    for (double& b : bary) b = std::fabs(b) / bsum;
    interpmetlog(npobk, &four, intbk + 4L * (inear - 1), metbk, bary, m1);
    gerbk[ip - 1] = inear;
  }
  (say(" nerror  ") << nerror).write();
}

void kr_remsteiner(const int* nopt, int* iopt, double* dopt, int64_t* izor, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, const int* ndomn,
                   const int* tagvol, const int* nsurf, int* lpoib, int* base, int* lpoin,
                   int* pmark, int* tmark, int* fmark, int* mark, double* met, const int* iblmet,
                   int* colpoi, int* coltet, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, double* rface, const int* medge, int* inpoed,
                   int* ledge, int* ledg1, int* ledg2, double* dispw, int* facwp,
                   const double* qunchknrm) {
  (void)nopt, (void)iopt, (void)izor, (void)nsurf, (void)medge, (void)inpoed, (void)ledge;
  (void)ledg1, (void)ledg2, (void)dispw, (void)facwp, (void)qunchknrm;
  const SteinerRecords r = steiner_records(
      ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem, nface, nboun, coord,
      intmat, esuel, bface, lfasu, fsufa, rface, bconi, bconr, lpoib, base, lpoin, pmark, tmark,
      fmark, mark, met, iblmet, colpoi, coltet, velem, qelem, helem, aface, qface);
  dravik::detail::steiner_diagnostics(r.mesh, r.bnd, r.metric, r.meas, r.st, *ndomn, tagvol,
                                      dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1]);
}

double respoi(const int* ndimn, const int* npoin, const double* coor0, const double* coor1) {
  double s = 0.0;
  for (int i = 0; i < *npoin; ++i) {
    const double* a = coor0 + static_cast<long>(*ndimn) * i;
    const double* b = coor1 + static_cast<long>(*ndimn) * i;
    s += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
  }
  return s / *npoin;
}

}  // extern "C"
