#include "core/kernel/surface/surface_pass/cad_projection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/cad/cad_services.h"
#include "core/cad/user_cad.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/mesh_walks/line_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/edge_insertion.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"
#include "core/kernel/surface/surface_pass/cad_localisation.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/surface/surrogate/projection/projection.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

// The ball and cavity lists of one point, and its ridge edges.
constexpr int kTets = 8192, kFaces = 2054, kRidgeEdges = 128;
constexpr int kNiopt = 500;
// Moves below this are no moves.
constexpr double kOnGeometry = 1e-12;
// Quality loss reported (not undone) beyond this factor.
constexpr double kHugeDegradation = 100;
constexpr int kWarningLines = 15;

struct ProjTets : dravik::WorkUse<int> {
  static constexpr char name[] = "PROJCAD TETS";
};
struct ProjTetPlaces : dravik::WorkUse<int> {
  static constexpr char name[] = "PROJCAD TET PLACES";
};
struct ProjFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "PROJCAD FACES";
};
struct ProjFacePlaces : dravik::WorkUse<int> {
  static constexpr char name[] = "PROJCAD FACE PLACES";
};

// Six times the volume of tetrahedron v(1:4).
double volume6(const double *coord, const int *v) {
  const double *a = coord + 3 * (v[0] - 1);
  double e[3][3];
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) e[k][c] = coord[3 * (v[k + 1] - 1) + c] - a[c];
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
         e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

double distance(const double *a, const double *b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

namespace dravik::detail {
namespace {

// The lists of one point's ball and cavity, leased for the pass: an exit raised below gives
// them back before the jump.
struct ProjectionLists {
  dravik::WorkLease<ProjTets> elsup{kTets};
  dravik::WorkLease<ProjTetPlaces> ilsup{kTets};
  dravik::WorkLease<ProjFaces> fasup{kFaces};
  dravik::WorkLease<ProjFacePlaces> ifsup{kFaces};
  int linep[2 * kRidgeEdges];
};

// What the projection of one boundary vertex works with: its records, ball and target.
struct Projected {
  int ib, ip, kind;
  int *rec;
  double *rr;
  int fgerm, egerm;
  int nesup = 0, nfsup = 0, nlinep = 0;
  double *xip;
  double xold[3], coon[3];
  int ifclo = 0, ieclo = 0;
  double ifbar[3] = {0, 0, 0}, iebar[2] = {0, 0}, ifdst = 0, iedst = 0;
};

// The projection pass: sweeps over the boundary vertices that lie off their geometry, each
// moved onto it and re-inserted by the cavity operator, until a sweep moves or rejects none.
class CadProjection {
 public:
  CadProjection(MeshView &v, int *imem)
      : v(v),
        imem(imem),
        verbose(v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1]),
        ld(v.mesh.nnode),
        lc(v.mesh.nconi),
        lr(v.mesh.nconr),
        iucad(v.opt.iopt[DRAVIK_IOPT_USER_CAD - 1]) {}

  void run();

 private:
  enum class Outcome { kSkipped, kRejected, kMoved, kOutOfRoom };

  bool set_up();
  void insertion_record();
  bool movable(int ib, Projected &p) const;
  Outcome project(int ib, ProjectionLists &l);
  bool surface_target(Projected &p);
  bool line_target(Projected &p);
  Outcome reinsert(Projected &p, ProjectionLists &l);
  void moved(Projected &p, ProjectionLists &l, int nele0, int nfac0, double qref);
  void report() const;
  void dump(const char *sol, const char *msh) const;

  MeshView &v;
  int *imem;
  const int verbose, ld, lc, lr, iucad;
  int oncad = 0;
  bool cadon = false;
  double htar = 0, targeo = 0;
  int niopt = kNiopt, iiopt[kNiopt];
  double diopt[kNiopt];
  static constexpr int mesup = kTets, mfsup = kFaces, mline = kRidgeEdges, nstat = 10, iprt = 0;
  int istat[10];
  double rstat[10];
  int nmoved = 0, nwarn = 0, nrej = 0, ipsrf = 0, iplin = 0;
  double dsrf = 0, dlin = 0;
};

void CadProjection::run() {
  *imem = 0;
  if (!set_up()) return;
  if (verbose >= 3) dump("projcad0.solb", "projcad0.meshb");
  ProjectionLists l;
  for (int pass = 1;; ++pass) {
    int nproj = 0;
    nrej = 0;
    for (int ib = 1; ib <= *v.mesh.nboun; ++ib) {
      const Outcome o = project(ib, l);
      if (o == Outcome::kOutOfRoom) return;
      if (o == Outcome::kRejected) ++nrej;
      if (o == Outcome::kMoved) ++nproj, ++nmoved;
    }
    if (verbose > 0)
      (say("") << pass << " step " << nproj << " projected " << nrej << " rejected ").write();
    if (nrej < 1 || nproj < 1) break;
  }
  report();
}

// The options, the CAD model and the vertices the pass may move; false when it is not to run.
bool CadProjection::set_up() {
  if (verbose > 0) (say(" projcad: nboun = ") << *v.mesh.nboun).write();
  int precad = 0;
  kr_getsrfprecadproj(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &precad);
  if (precad <= 0) {
    if (verbose > 0) say(" projcad: ignored  ").write();
    return false;
  }
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  int iercad = 0;
  dravik_updatecad(v.opt.izor, v.mesh.nboun, v.edges.ledg2, v.edges.ledg3, v.edges.vedge, &iercad);
  cadon = iercad == 0;
  if (!cadon)
    for (int ip = 0; ip < *v.mesh.npoin; ++ip) v.edges.ledg3[ip] = 0;
  if (verbose > 0)
    (say(" projcad: nboun = ") << *v.mesh.nboun << " perform cad projection " << (cadon ? 1 : 0))
        .write();
  htar = *v.mesh.nelem < 1 ? -1.0 : v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  if (!(v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] > 0 ||
        v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] == -7)) {
    say("  CAD projection  skipped ").write();
    return false;
  }

  for (int s = 0; s < *v.lines.nsurf; ++s) v.lines.fxsurf[s] = v.lines.tagsrf[s] == 0 ? 1 : 0;
  const int zero = 0, one = 1;
  ifilvc(v.mesh.npoin, v.stamps.base, &zero);
  setbase(&v.mesh.nnode, v.mesh.npoin, v.mesh.nelem, v.mesh.intmat, v.stamps.base);
  ifilvc(v.mesh.npoin, v.edges.ledg1, &one);
  setbasefr(&v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.bnd.bface, v.edges.ledge);
  for (int f = 1; f <= *v.mesh.nface; ++f) {
    const int *nod = v.bnd.bface + ld * (f - 1);
    if (nod[0] > 0 && v.lines.fxsurf[v.bnd.lfasu[f - 1] - 1] == 1)
      for (int j = 0; j < 3; ++j) v.edges.ledg1[nod[j] - 1] = 0;
  }
  insertion_record();
  return true;
}

void CadProjection::insertion_record() {
  inssetopt(&niopt, iiopt, diopt);
  const int ngwstp = 10, mrestart = 100, one = 1;
  const double nogeo = -1.0;
  inssetiblsrf(&niopt, iiopt, diopt, &one);
  insseticol(&niopt, iiopt, diopt, &one);
  inssetngwstp(&niopt, iiopt, diopt, &ngwstp);
  inssetiblkfa(&niopt, iiopt, diopt, &one);
  inssetmrestart(&niopt, iiopt, diopt, &mrestart);
  inssetgeoapp(&niopt, iiopt, diopt, &nogeo);
}

// A vertex the pass may move: on a ridge or a tagged surface, not fixed, not yet projected,
// outside the layers, with a germ on the background and a live boundary face.
bool CadProjection::movable(int ib, Projected &p) const {
  p.ib = ib;
  p.rec = v.bnd.bconi + lc * (ib - 1);
  p.rr = v.bnd.bconr + lr * (ib - 1);
  p.ip = p.rec[0];
  p.kind = p.rec[3];
  const int *rec = p.rec;
  const int ip = p.ip, kind = p.kind;
  if (kind < 1 || v.edges.ledg1[ip - 1] < 1 || v.edges.ledg3[ib - 1] != 0) return false;
  if (*v.metric.iblmet > 0 && v.meas.colpoi[ip - 1] != 0) return false;
  if (kind == 2 && (rec[4] < 1 || rec[4] > *v.lines.nsurf || v.lines.tagsrf[rec[4] - 1] != 1))
    return false;
  if (rec[1] < 1 || rec[1] > *v.back->npoib || v.back->fbasb[rec[1] - 1] < 1) return false;
  p.fgerm = v.edges.ledge[ip - 1];
  return p.fgerm >= 1 && p.fgerm <= *v.mesh.nface && v.bnd.bface[ld * (p.fgerm - 1)] > 0;
}

CadProjection::Outcome CadProjection::project(int ib, ProjectionLists &l) {
  Projected p;
  if (!movable(ib, p)) return Outcome::kSkipped;
  const int ip = p.ip;

  // The ball of the point, and the domains it touches.
  p.egerm = v.bnd.bface[ld * (p.fgerm - 1) + 3];
  int ierro = 0;
  ball3mc(&v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.nelem, v.bnd.bface, v.bnd.fsufa,
          v.mesh.intmat, v.mesh.esuel, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &ip, &p.fgerm,
          &p.egerm, &mesup, &p.nesup, l.elsup.data(), l.ilsup.data(), &mfsup, &p.nfsup,
          l.fasup.data(), l.ifsup.data(), &ierro);
  if (ierro != 0) {
    say("  ## ERROR: KR_PROJCAD: BALL3MC FAILS ").write();
    (say("  POINT ") << ip << "ELEM " << p.egerm).write();
    return Outcome::kRejected;
  }
  if (rejectbl(v.lines.ndomn, v.lines.tagvol, &v.mesh.nnode, v.mesh.nelem, &p.nesup, l.elsup.data(),
               v.meas.coltet) != 0)
    return Outcome::kSkipped;

  // The candidate position, from the lowest source to the highest that answers.
  p.xip = v.mesh.coord + 3 * (ip - 1);
  for (int c = 0; c < 3; ++c) p.xold[c] = p.coon[c] = p.xip[c];
  if (!(p.kind == 2 ? surface_target(p) : line_target(p))) return Outcome::kRejected;
  const double move = distance(p.xold, p.coon);
  if (p.kind == 2) {
    if (move > dsrf) dsrf = move, ipsrf = ip;
  } else {
    if (move > dlin) dlin = move, iplin = ip;
  }
  if (move < kOnGeometry) return Outcome::kSkipped;
  return reinsert(p, l);
}

// The point on its background surface, refined by the surrogate, the user's CAD and the model.
bool CadProjection::surface_target(Projected &p) {
  const int *rec = p.rec;
  double *rr = p.rr;
  const int germ = rec[1], fface = rec[2], isurf = rec[4];
  int ierro = 0;
  kr_surloc0(&v.mesh.ndimn, &v.mesh.nnode, v.back->npoib, v.back->nfacb, v.back->coorb,
             v.back->bfacb, v.back->lfasb, v.back->fsufb, v.back->rfacb, v.back->markb,
             v.back->fmarb, p.xold, &germ, rr + 2, &isurf, &fface, &p.ifclo, p.ifbar, p.coon,
             &p.ifdst, &iprt, &ierro);
  if (p.ifclo < 1) {
    (say("  ## internal : kr_projcad: surface projection fails for ip ") << p.ip << fface).write();
    return false;
  }
  // A background without surrogate has nothing to add to its triangles.
  if (*v.back->nnodh >= 1) {
    int ifs = p.ifclo;
    double us = p.ifbar[0], vs = p.ifbar[1], ws = p.ifbar[2], ps[3], ns[3];
    kr_ginvp3eval(&v.mesh.ndimn, &v.mesh.nnode, v.back->nnodh, v.back->npoib, v.back->nfacb,
                  v.back->coorb, v.back->bfacb, v.back->fsufb, v.back->bhacb, v.back->rfacb,
                  v.back->markb, v.back->fmarb, p.coon, &ifs, &us, &vs, &ws, ps, ns, &ierro);
    if (ierro == 0) {
      for (int c = 0; c < 3; ++c) p.coon[c] = ps[c], rr[2 + c] = ns[c];
    } else {
      (say("  ## internal : kr_projcad: surface projection fails for ip ") << p.ip << fface)
          .write();
    }
  }
  if (iucad == 1) {
    double xyzn[3], norn[3];
    kr_ucadproj(&isurf, p.coon, rr + 2, xyzn, norn, &ierro);
    if (ierro == 0)
      for (int c = 0; c < 3; ++c) p.coon[c] = xyzn[c], rr[2 + c] = norn[c];
  }
  if (cadon) {
    double xcad[3];
    cad_evalsurf(v.opt.izor, &isurf, rr, xcad, &ierro);
    if (ierro == 0)
      for (int c = 0; c < 3; ++c) p.coon[c] = xcad[c];
  }
  return true;
}

// The point on its background line, refined by the surrogate, the user's CAD and the model.
bool CadProjection::line_target(Projected &p) {
  int *rec = p.rec;
  const int germ = rec[1], nosurf = 0;
  int ierro = 0;
  kr_linloc(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, v.back->npoib, v.back->nboub,
            v.back->np2ed, v.back->nedgb, v.back->coorb, v.back->bboni, v.back->lpobb,
            v.back->inpoeb, v.back->hp2ed, v.back->lp2ed, v.back->markb, v.back->pmarb,
            v.back->emarb, &p.ip, p.xold, &germ, &nosurf, &nosurf, &nosurf, &p.ieclo, p.iebar,
            p.coon, &p.iedst, &iprt, &ierro);
  if (ierro != 0 || p.ieclo < 1) {
    (say("  ## internal : line projection fails for ip ") << p.ip << germ).write();
    return false;
  }
  if (*v.back->nnodh >= 1) {
    double us = p.iebar[0], vs = p.iebar[1], ps[3], ts[3];
    kr_ginvp3evallin(&v.mesh.ndimn, &v.mesh.nnode, v.back->nnoeh, v.back->npoib, v.back->nedgb,
                     v.back->coorb, v.back->inpoeb, v.back->inpohb, v.back->markb, v.back->emarb,
                     p.coon, &p.ieclo, &us, &vs, ps, ts, &ierro);
    if (ierro == 0)
      for (int c = 0; c < 3; ++c) p.coon[c] = ps[c];
  }
  if (iucad == 1 && rec[4] != -1) {
    double xyzn[3], norn[3];
    kr_ucadline(&rec[4], p.coon, p.rr + 2, xyzn, norn, &ierro);
    if (ierro == 0)
      for (int c = 0; c < 3; ++c) p.coon[c] = xyzn[c];
  }
  if (cadon) {
    double xcad[3];
    cad_evalline(v.opt.izor, &v.edges.ledg2[p.ib - 1], p.rr, xcad, &ierro);
    if (ierro == 0)
      for (int c = 0; c < 3; ++c) p.coon[c] = xcad[c];
  }
  return true;
}

// The point re-inserted at its target through the cavity operator; a Steiner point may unblock
// it. A failure puts it back where it was.
CadProjection::Outcome CadProjection::reinsert(Projected &p, ProjectionLists &l) {
  const int ip = p.ip, kind = p.kind;
  int *rec = p.rec;
  double *xip = p.xip;
  // No room for the trial slot: the point stays where it is, and the pass ends.
  if (*v.mesh.npoin + 1 > v.mesh.mpoin || *v.mesh.nboun + 1 > v.mesh.mboun) {
    say("  ## ERROR: NOT ENOUGH MEMORY TO PERFORM CAD PROJECTION").write();
    dravik::detail::note_short_of_room();
    *imem = 1;
    return Outcome::kOutOfRoom;
  }
  const int iptry = *v.mesh.npoin + 1, ibtry = *v.mesh.nboun + 1;
  for (int c = 0; c < 3; ++c) v.mesh.coord[3 * (iptry - 1) + c] = p.coon[c];
  v.bnd.lpoib[iptry - 1] = ibtry;
  for (int c = 0; c < lc; ++c) v.bnd.bconi[lc * (ibtry - 1) + c] = rec[c];
  for (int c = 0; c < lr; ++c) v.bnd.bconr[lr * (ibtry - 1) + c] = p.rr[c];
  int ierro = 0;
  if (kind == 1) {
    lineedge(v.opt.izor, &v.mesh.nnode, &v.mesh.nconi, v.mesh.nboun, v.mesh.npoin, v.mesh.nface,
             v.bnd.bconi, v.bnd.lpoib, v.bnd.bface, v.bnd.fsufa, &ip, &p.nfsup, l.fasup.data(),
             &mline, &p.nlinep, l.linep, &ierro);
    // More ridge edges than the list holds: the cavity would not know them all.
    if (ierro != 0) return Outcome::kRejected;
  }

  // The surface cavity of the new position, then the volume behind it and the ball.
  const int np1 = *v.mesh.npoin + 1, nb1 = *v.mesh.nboun + 1;
  const dravik::detail::WorkSurface ws{v.mesh.ndimn, v.mesh.nnode, np1,         v.mesh.coord,
                                       v.bnd.bface,  v.bnd.fsufa,  v.bnd.lfasu, nullptr};
  const dravik::detail::BoundaryRecords wb{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi,
                                           v.bnd.bconr};
  ierro = dravik::detail::line_cavity(v.opt.izor, oncad, targeo, ws, wb,
                                      dravik::detail::back_surface(v.mesh, *v.back), nb1,
                                      v.stamps.mark, v.stamps.fmark, iptry, p.nlinep, l.linep,
                                      mfsup, &p.nfsup, l.fasup.data(), iprt == 1);
  if (ierro != 0) {
    (say(" ierro ") << ierro).write();
    (say(" cannot find a valid cavity ") << ip).write();
    (say(" bconi ") << kind).write();
    (say(" ifclo ") << p.ifclo << " ieclo " << p.ieclo).write();
    (say(" ifdst ") << p.ifdst << " iedst " << p.iedst).write();
    (say(" ifbar ") << p.ifbar[0] << p.ifbar[1] << p.ifbar[2]).write();
    return Outcome::kRejected;
  }
  for (int c = 0; c < 3; ++c) xip[c] = p.coon[c];
  auto put_back = [&] {
    for (int c = 0; c < 3; ++c) xip[c] = p.xold[c];
    return Outcome::kRejected;
  };
  srfvolcav(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, v.mesh.npoin, v.mesh.nboun,
            v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.bnd.bconi, v.bnd.bconr, v.bnd.lpoib,
            v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, &ip, v.stamps.pmark,
            v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &mfsup, &p.nfsup, l.fasup.data(), &mesup,
            &p.nesup, l.elsup.data(), &ierro);
  if (ierro != 0) return put_back();
  addball(&ip, &p.egerm, &v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.nelem, v.bnd.bface,
          v.bnd.fsufa, v.mesh.intmat, v.mesh.esuel, v.stamps.mark, v.stamps.fmark, v.stamps.tmark,
          &mesup, &p.nesup, l.elsup.data(), &ierro);
  if (ierro != 0) return put_back();
  double hloc2 = -1.0, qref = 1.0;
  if (htar > 0 && p.nesup > 0) {
    hloc2 = htar;
    for (int k = 0; k < p.nesup; ++k) hloc2 = std::min(hloc2, v.meas.helem[l.elsup[k] - 1]);
  }
  for (int k = 0; k < p.nesup; ++k) qref = std::max(qref, v.meas.qelem[l.elsup[k] - 1]);
  inssethtar2(&niopt, iiopt, diopt, &hloc2);

  const int nele0 = *v.mesh.nelem, nfac0 = *v.mesh.nface, ngefa = p.nfsup, colfac = kind, mni = 0;
  const int nonline = 0;
  for (int k = 0; k < p.nfsup; ++k) l.ifsup[k] = l.fasup[k];
  int imemop = 0;
  dravik::detail::insert_in_cavity(
      dravik::detail::cavity_mesh(v.opt.izor, &niopt, iiopt, diopt, v.mesh, v.bnd, v.metric, v.meas,
                                  v.stamps,
                                  {.ipoi1 = ip,
                                   .ngefa = ngefa,
                                   .gefac = l.ifsup.data(),
                                   .nsurf = v.lines.nsurf,
                                   .blref = v.lines.fxsurf,
                                   .colpoi = v.meas.colpoi,
                                   .colfac = &colfac}),
      {.mni = mni, .mline = mline, .nline = nonline, .linep = l.linep},
      {.mfsup = mfsup,
       .nfsup = &p.nfsup,
       .fasup = l.fasup.data(),
       .mesup = mesup,
       .nesup = &p.nesup,
       .elsup = l.elsup.data(),
       .imem = &imemop,
       .nstat = nstat,
       .istat = istat,
       .rstat = rstat,
       .ierro = &ierro});
  if (ierro != 0 && *v.mesh.nelem > 0) {
    int iblsf = 1;
    ierro = dravik::detail::insert_steiner_below(
        dravik::detail::steiner_mesh(v.opt, v.mesh, v.bnd, v.metric, v.meas, v.stamps,
                                     v.lines.nsurf, v.lines.fxsurf),
        iiopt, diopt,
        {.ipins = ip,
         .htar2 = htar,
         .ngefa = ngefa,
         .gefac = l.ifsup.data(),
         .mfsup = mfsup,
         .nfsup = &p.nfsup,
         .fasup = l.fasup.data(),
         .mesup = mesup,
         .nesup = &p.nesup,
         .elsup = l.elsup.data()},
        dravik::detail::back_volume(*v.bkm), &iblsf, &imemop);
  }
  if (ierro != 0) {
    put_back();
    // A Steiner point kept after a failed re-insertion was placed with ip at its new
    // position: ip goes back only where the tetrahedra made then stay positive.
    bool fits = true;
    for (int e = nele0 + 1; e <= *v.mesh.nelem && fits; ++e) {
      const int *nod = v.mesh.intmat + ld * (e - 1);
      if (nod[0] > 0 && (nod[0] == ip || nod[1] == ip || nod[2] == ip || nod[3] == ip))
        fits = volume6(v.mesh.coord, nod) > 0;
    }
    if (!fits) {
      for (int c = 0; c < 3; ++c) xip[c] = p.coon[c];
      (say("  ## WARNING: KR_PROJCAD: POINT KEPT ON ITS GEOMETRY AFTER A STEINER POINT ") << ip)
          .write();
    }
    return Outcome::kRejected;
  }
  moved(p, l, nele0, nfac0, qref);
  return Outcome::kMoved;
}

// The bookkeeping of a moved point: germs of its new elements and faces, the measures of the
// faces the operator kept, and a warning on a large loss of quality.
void CadProjection::moved(Projected &p, ProjectionLists &l, int nele0, int nfac0, double qref) {
  const int ip = p.ip;
  v.edges.ledg1[ip - 1] = 0;
  // The face found is the background surface's: it is the point's germ there. Its germ in the
  // background volume's faces (the sixth entry) is another numbering and stays as it was.
  if (p.kind == 2) p.rec[2] = p.ifclo;
  double qnew = 1.0;
  for (int e = nele0 + 1; e <= *v.mesh.nelem; ++e) {
    const int *nod = v.mesh.intmat + ld * (e - 1);
    if (nod[0] <= 0) continue;
    for (int j = 0; j < 4; ++j) v.stamps.base[nod[j] - 1] = e;
    qnew = std::max(qnew, v.meas.qelem[e - 1]);
  }
  for (int f = nfac0 + 1; f <= *v.mesh.nface; ++f) {
    const int *nod = v.bnd.bface + ld * (f - 1);
    if (nod[0] > 0)
      for (int j = 0; j < 3; ++j) v.edges.ledge[nod[j] - 1] = f;
  }
  // Faces of ip that the operator kept still carry the measures of the old position.
  {
    const int fip = v.edges.ledge[ip - 1], nnmet = 6, icrit = 1;
    int nball = 0, ierro = 0;
    ballfr(&v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.bnd.bface, v.bnd.fsufa, v.stamps.fmark,
           v.stamps.mark, &ip, &fip, &mfsup, &nball, l.fasup.data(), l.ifsup.data(), &ierro);
    for (int k = 0; ierro == 0 && k < nball; ++k) {
      const int f = l.fasup[k];
      if (f <= nfac0)
        qualfa(&v.mesh.ndimn, &v.mesh.nnode, &nnmet, v.mesh.npoin, v.mesh.nface, &f, &f,
               v.bnd.bface, v.mesh.coord, v.metric.met, v.meas.aface, v.meas.qface, &icrit);
    }
  }
  if (qnew > kHugeDegradation * qref && ++nwarn <= kWarningLines)
    (say("  ** internal warning Huge degradation ... ") << ip << qnew << qref).write();
}

void CadProjection::report() const {
  if (verbose > 0) {
    (say("") << nmoved << " points re-projected " << nrej << " rejected ").write();
    if (dsrf > 0) (say(" maximal distance  to surface ") << dsrf << " point " << ipsrf).write();
    if (dlin > 0) (say(" maximal ditstance to line    ") << dlin << " point " << iplin).write();
  }
  if (nwarn > 0) (say("  ## ") << nwarn << " WARNINGS ISSUED ").write();
  if (verbose >= 3) dump("projcad.solb", "projcad.meshb");
}

void CadProjection::dump(const char *sol_dump, const char *msh_dump) const {
  const std::string sol = dravik::detail::dump_name(sol_dump);
  const std::string msh = dravik::detail::dump_name(msh_dump);
  if (!sol.empty())
    zmfwrtmet(sol.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.metric.met, static_cast<int>(sol.size()));
  if (!msh.empty())
    zmfwrtmshgeo(v.opt.izor, msh.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem, v.mesh.nface,
                 v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                 v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, static_cast<int>(msh.size()));
}

}  // namespace

void project_on_cad(MeshView &v, int *imem) {
  dravik::run_entry([&] { CadProjection(v, imem).run(); });
}

}  // namespace dravik::detail

// The runs of kr_projcad's arguments its view takes whole (named first_last); the header spells
// the signature out.

extern "C" {

void kr_projcad(int64_t *izor, int *nopt, int *iopt, double *dopt, const int *ndimn,
                const int *nnode, const int *nconi, const int *nconr, const int *mpoin,
                const int *melem, const int *mface, const int *mboun, int *npoin, int *nelem,
                int *nface, int *nboun, double *coord, int *intmat, int *esuel, int *bface,
                int *lfasu, int *fsufa, int *bconi, double *bconr, const int * /*nline*/,
                const int *nsurf, const int *ndomn, const int * /*bsurf*/, const int *tagsrf,
                int *fxsurf, const int *tagvol, int *lpoib, int *base, int *lpoin, int *pmark,
                int *tmark, int *fmark, int *mark, double *met, double *velem, double *qelem,
                double *helem, double *aface, double *qface, const double * /*tolqua*/,
                const double * /*gqmax*/, const int *iblmet, int *colpoi, int *coltet,
                const int * /*medge*/, const int * /*inpoed*/, int *ledge, int *ledg1, int *ledg2,
                int *ledg3, double *vedge, const int * /*iback*/, const int *npoib,
                const int *nboub, const int *nfacb, const int *nedgb, const int *np2ed,
                const double *coorb, const int *bfacb, const int *lfasb, const int *fsufb,
                const double *rfacb, const int *inpoeb, const int *ledgb, const int *hp2ed,
                const int *lp2ed, const int *lpobb, const int *bboni, const double *bbonr,
                int *markb, int *pmarb, int *fmarb, int *emarb, const int *fbasb, const int *nnodh,
                const int *nnoeh, const int *inpohb, const int *bhacb, const int *npobk,
                const int *nbobk, const int *nelbk, const int *nfabk, const double *coobk,
                const int *lpbbk, const int *bcibk, const double *bcrbk, const double *metbk,
                int *gerbk, const int *intbk, const int *esubk, const int *bfabk, const int *fsubk,
                const int *lfabk, const double *rfabk, int *marbk, int *tmrbk, int *fmrbk,
                int *imem) {
  // The layer-metric switch is read-only here: the view points at a copy.
  int iblmet_ = *iblmet;
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh,
      nnoeh, inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines =
          {.nsurf = nsurf, .tagsrf = tagsrf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met, .iblmet = &iblmet_},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2, .ledg3 = ledg3, .vedge = vedge},
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::project_on_cad(v, imem);
}

}  // extern "C"
