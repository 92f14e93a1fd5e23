#include "core/kernel/surface/surface_pass/frontal_optimisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/cad/cad_services.h"
#include "core/cad/user_cad.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/room_notes.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/surface/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/surface/surrogate/projection/projection.h"
#include "core/kernel/volume/relocation/relocation.h"
#include "core/kernel/volume/relocation/relocation_targets.h"

namespace {

using dravik::detail::kFaceQualityScale;
using dravik::detail::say;
namespace ffmt = dravik::ffmt;

// Ball faces of a vertex, its neighbours in kr_optimsurf and in kr_frtopolen, and the
// relocation operator's tetrahedra.
constexpr int kBallFaces = 2054, kNeighbours = 8192, kLevelNeighbours = 512, kMoveTets = 8192;
// Relaxation towards the start position of the successive attempts.
constexpr double kRelax[4] = {0.0, 0.1, 0.2, 0.4};
// Anisotropy ratio of the tangential metric above which a surface vertex stays put.
constexpr double kAnisotropic = 4.0;

// Freezes the surface vertices whose metric restricted to the tangent plane is anisotropic;
// returns how many.
int freeze_anisotropic(int nconi, int nconr, int nboun, const int* bconi, const double* bconr,
                       const double* met, int* ledge) {
  int nfix = 0;
  for (int ib = 1; ib <= nboun; ++ib) {
    const int* rec = bconi + nconi * (ib - 1);
    if (rec[3] != 2) continue;
    const int ip = rec[0];
    double frame[9];
    frenet3(bconr + nconr * (ib - 1) + 2, frame);
    const double* t1 = frame + 3;
    const double* t2 = frame + 6;
    const double* m = met + 6 * (ip - 1);
    const double m2[3] = {tumu3(t1, m), tumv3(t1, m, t2), tumu3(t2, m)};
    double val[2], vec[4];
    eigen2(m2, val, vec);
    if (val[1] >= kAnisotropic * val[0]) {
      ledge[ip - 1] = 0;
      ++nfix;
    }
  }
  return nfix;
}

}  // namespace

namespace dravik::detail {
namespace {

enum class Move { kSkipped, kMoved, kRejected };

// kr_frtopolen; returns the vertex with more surface neighbours than the front's list holds,
// where the front stopped (0 otherwise).
int level_front(const int* nnode, const int* nconi, const int* npoin, const int* nface,
                const int* nboun, const int* bface, const int* fsufa, const int* bconi, int* base,
                const int* mfsup, int* fasup, int* ifsup, int* pmark, int* fmark, int* mark,
                int* nfro, int* ledg1, int* ledg2) {
  setbasefr(nnode, npoin, nface, bface, base);
  const int zero = 0;
  ifilvc(npoin, ledg1, &zero);
  *nfro = 0;
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int ip = bconi[*nconi * (ib - 1)];
    if (bconi[*nconi * (ib - 1) + 3] <= 1 && base[ip - 1] != 0) {
      ledg1[ip - 1] = 1;
      ledg2[(*nfro)++] = ip;
    }
  }
  int bedge[kLevelNeighbours], belem[kLevelNeighbours];
  const int mbedg = kLevelNeighbours;
  int first = 0;
  int overflow = 0;
  bool failed = false;
  while (first < *nfro && !failed) {
    const int last = *nfro;
    for (int k = first; k < last; ++k) {
      const int ip = ledg2[k];
      int nfsup = 0, degfr = 0, nbedg = 0, ierro = 0;
      edgefr2(nnode, npoin, nface, bface, fsufa, pmark, fmark, mark, &ip, &base[ip - 1], mfsup,
              &nfsup, fasup, ifsup, &degfr, &mbedg, &nbedg, bedge, belem, &ierro);
      if (ierro != 0) {
        say("  ## ERROR: EDGEFR FAILS IN KR_FRTOPOLEN ").write();
        (say("  FOR POINT ") << ip).write();
        // The vertices not listed yet are never smoothed: the surface is left part done.
        dravik::detail::note_operator_failure();
        if (degfr >= 0) overflow = ip;
        failed = true;
        break;
      }
      for (int n = 0; n < nbedg; ++n) {
        const int jp = bedge[n];
        if (ledg1[jp - 1] != 0) continue;
        ledg1[jp - 1] = ledg1[ip - 1] + 1;
        ledg2[(*nfro)++] = jp;
      }
    }
    first = last;
  }
  if (failed) return overflow;
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int ip = bconi[*nconi * (ib - 1)];
    if (base[ip - 1] != 0 && ledg1[ip - 1] == 0) {
      ledg1[ip - 1] = -1;
      ledg2[(*nfro)++] = ip;
    }
  }
  return 0;
}

// The largest ratio of the sizes a surface vertex's metric asks for, square root of its
// extreme eigenvalues' ratio.
double largest_surface_size_ratio(int nconi, int nboun, const int* bconi, const double* met) {
  double worst = 1.0;
  for (int ib = 1; ib <= nboun; ++ib) {
    const int ip = bconi[nconi * (ib - 1)];
    double val[3], vec[9];
    int ierro = 0;
    eigen3e(met + 6 * (ip - 1), val, vec, &ierro);
    if (ierro != 0) continue;
    const double lo = std::min({val[0], val[1], val[2]}), hi = std::max({val[0], val[1], val[2]});
    if (lo > 0.0) worst = std::max(worst, std::sqrt(hi / lo));
  }
  return worst;
}

// The front of the passes in ledg2 (its length returned), and the vertices they may not move
// marked 0 in ledge: vertices of faces not to optimise, of tetrahedra in protected domains.
int front_and_frozen(const SmoothingRecords& r, VertexMoveLists& w) {
  const int ld = r.mesh.nnode, lc = r.mesh.nconi, lr = r.mesh.nconr;
  int nfro = 0;
  const int crowded = level_front(
      &r.mesh.nnode, &r.mesh.nconi, r.mesh.npoin, r.mesh.nface, r.mesh.nboun, r.bnd.bface,
      r.bnd.fsufa, r.bnd.bconi, r.stamps.base, &w.mfsup, w.fasup.data(), w.ifsup.data(),
      r.stamps.pmark, r.stamps.fmark, r.stamps.mark, &nfro, r.edges.ledg1, r.edges.ledg2);
  if (crowded > 0) {
    // So many neighbours come from sizes far apart in a few directions, not from a fault of
    // the mesh: say so, and what bounds them.
    const double ratio = largest_surface_size_ratio(lc, *r.mesh.nboun, r.bnd.bconi, r.metric.met);
    char text[256];
    std::snprintf(text, sizeof text,
                  "  ## ERROR: THE METRIC'S ANISOTROPY (SIZE RATIO %.3g) IS BEYOND WHAT THE "
                  "SURFACE CAN HOLD: VERTEX %d HAS MORE THAN %d NEIGHBOURS; -hmax BOUNDS THE "
                  "LARGEST SIZE AND WITH IT THE RATIO ",
                  ratio, crowded, kLevelNeighbours);
    say(text).write();
    dravik::detail::note_run_cause(text);
  }
  for (int ip = 0; ip < *r.mesh.npoin; ++ip) r.edges.ledge[ip] = 1;
  for (int f = 1; f <= *r.mesh.nface; ++f) {
    const int* nod = r.bnd.bface + ld * (f - 1);
    if (nod[0] > 0 && r.lines.tagsrf[r.bnd.lfasu[f - 1] - 1] != 1)
      for (int j = 0; j < 3; ++j) r.edges.ledge[nod[j] - 1] = 0;
  }
  for (int e = 1; e <= *r.mesh.nelem; ++e) {
    const int* nod = r.mesh.intmat + ld * (e - 1);
    if (nod[0] > 0 &&
        !dravik::kernel::remeshable_tet(*r.lines.ndomn, r.lines.tagvol, r.meas.coltet, e))
      for (int j = 0; j < 4; ++j) r.edges.ledge[nod[j] - 1] = 0;
  }
  if (r.opt.iopt[DRAVIK_IOPT_SURFACE_METHOD - 1] != 0) {
    const int nfix = freeze_anisotropic(lc, lr, *r.mesh.nboun, r.bnd.bconi, r.bnd.bconr,
                                        r.metric.met, r.edges.ledge);
    (say("") << nfix << "  fixed-points ").write();
  }
  return nfro;
}

// One front vertex pulled towards the unit-length position of its ball, tried at four
// relaxations from its own place and put on its surface; the squared pull of a move in d2moved.
// A vertex that cannot move at any relaxation is frozen.
Move relax_vertex(const SmoothingRecords& r, VertexMoveLists& w, const MoveTests& tests,
                  const MoveBall& ball, int k, int* imem, double* d2moved) {
  const int ld = r.mesh.nnode, lc = r.mesh.nconi, lr = r.mesh.nconr;
  const int iucad = r.opt.iopt[DRAVIK_IOPT_USER_CAD - 1], iproj = 0;
  const int ip = r.edges.ledg2[k];
  if (ip < 1) return Move::kSkipped;
  const int ib = r.bnd.lpoib[ip - 1];
  if (ib < 1) return Move::kSkipped;
  const int* rec = r.bnd.bconi + lc * (ib - 1);
  const int germ = rec[1], isurf = rec[4];
  if (rec[3] < 2 || germ < 1 || r.back->fbasb[germ - 1] < 1) return Move::kSkipped;
  if (r.edges.ledge[ip - 1] == 0 || r.lpoin[ip - 1] != ip || r.meas.colpoi[ip - 1] != 0)
    return Move::kSkipped;
  if (isurf < 1 || isurf > *r.lines.nsurf || r.lines.tagsrf[isurf - 1] != 1) return Move::kSkipped;
  const int iface = r.stamps.base[ip - 1];
  if (iface == 0) {
    r.edges.ledge[ip - 1] = 0;
    return Move::kSkipped;
  }
  int nfsup = 0, degfr = 0, nbedg = 0, ierro = 0;
  edgefr2(&r.mesh.nnode, r.mesh.npoin, r.mesh.nface, r.bnd.bface, r.bnd.fsufa, r.stamps.pmark,
          r.stamps.fmark, r.stamps.mark, &ip, &iface, &w.mfsup, &nfsup, w.fasup.data(),
          w.ifsup.data(), &degfr, &w.mbedg, &nbedg, w.bedge.data(), w.belem.data(), &ierro);
  if (ierro != 0) {
    r.edges.ledge[ip - 1] = 0;
    return Move::kSkipped;
  }
  // Neighbours nearer the ridges pull harder.
  const int level = r.edges.ledg1[ip - 1];
  double xbar[3];
  if (!dravik::detail::unit_length_target(
          ip, nbedg, w.bedge.data(), *r.mesh.npoin, r.mesh.coord, r.metric.met,
          [&](int q, double) { return r.edges.ledg1[q - 1] < level ? 1.2 : 0.8; }, xbar))
    return Move::kSkipped;
  const double* xip = r.mesh.coord + 3 * (ip - 1);
  const double x0[3] = {xip[0], xip[1], xip[2]};
  const double d2 = (x0[0] - xbar[0]) * (x0[0] - xbar[0]) + (x0[1] - xbar[1]) * (x0[1] - xbar[1]) +
                    (x0[2] - xbar[2]) * (x0[2] - xbar[2]);
  double* nor = r.moved.bconr + lr * (ib - 1) + 2;
  for (int a = 0; a < 4; ++a) {
    const double relax = kRelax[a];
    double p[3];
    for (int c = 0; c < 3; ++c) p[c] = relax * x0[c] + (1 - relax) * xbar[c];
    int ifclo = 0, iprt = 0;
    const int ifage = rec[2];
    double ifbar[3], q[3], n[3], ifdst = 0;
    kr_surloc0(&r.mesh.ndimn, &r.mesh.nnode, r.back->npoib, r.back->nfacb, r.back->coorb,
               r.back->bfacb, r.back->lfasb, r.back->fsufb, r.back->rfacb, r.back->markb,
               r.back->fmarb, p, &germ, nor, &isurf, &ifage, &ifclo, ifbar, q, &ifdst, &iprt,
               &ierro);
    if (ierro != 0 || ifclo < 1) {
      (say("  ## internal : kr_optimsurf: surface projection fails for ip ")
       << ip << rec[2] << rec[4])
          .write();
      return Move::kSkipped;
    }
    int ipclo = 0;
    projnormal(&r.mesh.nconi, &r.mesh.nconr, r.back->npoib, r.back->nboub, r.back->lpobb,
               r.back->bboni, r.back->bbonr, r.back->bfacb + ld * (ifclo - 1),
               r.back->rfacb + 3 * (ifclo - 1), ifbar, &ipclo, n, &ierro);
    if (ierro != 0) return Move::kSkipped;
    // Without a surrogate (nnodh < 1) the background triangle stands.
    if (*r.back->nnodh >= 1) {
      int ifs = ifclo;
      double us = ifbar[0], vs = ifbar[1], ws = ifbar[2], ps[3], ns[3];
      kr_ginvp3eval(&r.mesh.ndimn, &r.mesh.nnode, r.back->nnodh, r.back->npoib, r.back->nfacb,
                    r.back->coorb, r.back->bfacb, r.back->fsufb, r.back->bhacb, r.back->rfacb,
                    r.back->markb, r.back->fmarb, p, &ifs, &us, &vs, &ws, ps, ns, &ierro);
      if (ierro == 0)
        for (int c = 0; c < 3; ++c) q[c] = ps[c], n[c] = ns[c];
    }
    if (iucad == 1) {
      double xyzn[3], norn[3];
      kr_ucadproj(&isurf, p, nor, xyzn, norn, &ierro);
      if (ierro == 0)
        for (int c = 0; c < 3; ++c) q[c] = xyzn[c], n[c] = norn[c];
    }
    double cad[5];
    for (int c = 0; c < 5; ++c) cad[c] = r.bnd.bconr[lr * (ib - 1) + c];
    const int iguess = 1;
    int iercad = 0;
    double qcad[3] = {q[0], q[1], q[2]};
    cad_projsurf(r.opt.izor, &isurf, &iguess, cad, qcad, &iercad);
    if (iercad == 0)
      for (int c = 0; c < 3; ++c) q[c] = qcad[c], n[c] = cad[2 + c];
    const VertexMove move{.ipoi1 = ip,
                          .ielem = r.bnd.bface[ld * (iface - 1) + 3],
                          .iface = iface,
                          .coop = q,
                          .conor = n,
                          .iproj = iproj};
    ierro = move_vertex(r.mesh, r.bnd, r.lpoin, r.moved, r.stamps, move, tests, ball, imem);
    if (ierro == 0) {
      if (iercad == 0)
        r.moved.bconr[lr * (ib - 1)] = cad[0], r.moved.bconr[lr * (ib - 1) + 1] = cad[1];
      *d2moved = d2;
      return Move::kMoved;
    }
  }
  r.edges.ledge[r.edges.ledg2[k] - 1] = 0;
  return Move::kRejected;
}

// The quality bounds after a pass, and its line.
void pass_line(const SmoothingRecords& r, int verbose, int nmov, int nrej, double sum) {
  const auto x = stored_extremes(r.mesh, r.bnd, r.meas, *r.metric.iblmet);
  if (verbose >= 1) {
    const std::string line =
        ffmt::I(nmov, 10) + " moved     surface" + ffmt::F(x.qfmin * kFaceQualityScale, 12, 1) +
        ffmt::F(std::min(x.qfmax * kFaceQualityScale, 10000.0), 12, 1) +
        ffmt::E(std::sqrt(sum) / std::max(nmov, 1), 12, 4) + ffmt::I(nrej, 10) + " rejected ";
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

void optimise_surface_front(const SmoothingRecords& r, double* tolqua, double* gqmax, int* imem) {
  // The work lists are leased: an exit raised below gives them back before the jump.
  dravik::run_entry([&] {
    *imem = 0;
    *tolqua = -1.0;
    *gqmax = -1.0;
    const int lpsmooth = r.opt.iopt[DRAVIK_IOPT_SMOOTH_STAGE - 1],
              adapsurf = r.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1],
              verbose = r.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
    if (lpsmooth < 1 || (adapsurf < 1 && adapsurf != -7)) {
      say("  Frontal Surface Mesh optimisation skipped ").write();
      return;
    }
    for (int s = 0; s < *r.lines.nsurf; ++s) r.fxsurf[s] = r.lines.tagsrf[s] == 0 ? 1 : 0;
    if (verbose >= 1) say("  Frontal Surface Mesh optimisation ").write();
    VertexMoveLists w(kBallFaces, kNeighbours, kBallFaces, kMoveTets);
    int nfmov = 0, nemov = 0;
    const MoveBall ball = w.move_ball(&nfmov, &nemov);
    const MoveTests tests{.icrit = 1,
                          .hloc2 = r.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1],
                          .tolqua = -1.0,
                          .gqmax = -1.0,
                          .solqua = 1.1,
                          .sqmax = -1.0};
    const int nfro = front_and_frozen(r, w);
    for (int pass = 1; pass <= 4; ++pass) {
      int nmov = 0, nrej = 0;
      double sum = 0;
      for (int k = 0; k < nfro; ++k) {
        double d2 = 0;
        const Move m = relax_vertex(r, w, tests, ball, k, imem, &d2);
        if (m == Move::kMoved) ++nmov, sum += d2;
        if (m == Move::kRejected) ++nrej;
      }
      pass_line(r, verbose, nmov, nrej, sum);
      if (nmov == 0) break;
    }
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_frtopolen(const int* /*ndimn*/, const int* nnode, const int* nconi, const int* /*nconr*/,
                  const int* npoin, const int* /*nelem*/, const int* nface, const int* nboun,
                  const double* /*coord*/, const int* /*intmat*/, const int* /*esuel*/,
                  const int* bface, const int* /*lfasu*/, const int* fsufa, const int* bconi,
                  const double* /*bconr*/, const int* /*lpoib*/, int* base, const int* mfsup,
                  int* fasup, int* ifsup, const int* /*lpoin*/, int* pmark, int* /*tmark*/,
                  int* fmark, int* mark, int* nfro, int* ledg1, int* ledg2) {
  dravik::detail::level_front(nnode, nconi, npoin, nface, nboun, bface, fsufa, bconi, base, mfsup,
                              fasup, ifsup, pmark, fmark, mark, nfro, ledg1, ledg2);
}

void kr_optimsurf(int64_t* izor, int* /*nopt*/, int* iopt, double* dopt, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                  const int* melem, const int* mface, const int* mboun, const int* npoin,
                  const int* nelem, const int* nface, const int* nboun, double* coord,
                  const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                  const int* fsufa, const int* bconi, double* bconr, const int* /*nline*/,
                  const int* nsurf, const int* ndomn, const int* /*bsurf*/, const int* tagsrf,
                  int* fxsurf, const int* tagvol, const int* lpoib, int* base, const int* lpoin,
                  int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
                  double* qelem, double* helem, double* aface, double* qface, double* tolqua,
                  double* gqmax, const int* iblmet, const int* colpoi, const int* coltet,
                  const int* /*medge*/, const int* /*inpoed*/, int* ledge, int* ledg1, int* ledg2,
                  const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb,
                  const int* /*nedgb*/, const int* /*np2ed*/, const double* coorb, const int* bfacb,
                  const int* lfasb, const int* fsufb, const double* rfacb, const int* /*inpoeb*/,
                  const int* /*ledgb*/, const int* /*hp2ed*/, const int* /*lp2ed*/,
                  const int* lpobb, const int* bboni, const double* bbonr, int* markb,
                  int* /*pmarb*/, int* fmarb, int* /*emarb*/, const int* fbasb, const int* nnodh,
                  const int* /*nnoeh*/, const int* /*inpohb*/, const int* bhacb, int* /*gerbk*/,
                  int* imem) {
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nullptr, nullptr, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
      nullptr, nullptr, nullptr, nullptr, lpobb, bboni, bbonr, markb, nullptr, fmarb, nullptr,
      fbasb, nnodh, nullptr, nullptr, bhacb);
  const dravik::detail::SmoothingRecords r{
      .opt = {.izor = izor, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = *ndimn,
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
      .bnd = {.bface = bface,
              .lfasu = lfasu,
              .fsufa = fsufa,
              .bconi = bconi,
              .bconr = bconr,
              .lpoib = lpoib},
      .lines = {.nsurf = nsurf, .tagsrf = tagsrf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met, .iblmet = iblmet},
      .meas = {.velem = velem,
               .qelem = qelem,
               .helem = helem,
               .aface = aface,
               .qface = qface,
               .colpoi = colpoi,
               .coltet = coltet},
      .lpoin = lpoin,
      .moved = {.coord = coord,
                .bconr = bconr,
                .met = met,
                .velem = velem,
                .qelem = qelem,
                .helem = helem,
                .aface = aface,
                .qface = qface},
      .stamps = {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .fxsurf = fxsurf,
      .edges = {.ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2},
      .back = &back_};
  dravik::detail::optimise_surface_front(r, tolqua, gqmax, imem);
}

// The same pass under a second name: one body, two symbols.
void kr_optimsurf_varsel(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, const int* npoin, const int* nelem, const int* nface, const int* nboun,
    double* coord, const int* intmat, const int* esuel, const int* bface, const int* lfasu,
    const int* fsufa, const int* bconi, double* bconr, const int* nline, const int* nsurf,
    const int* ndomn, const int* bsurf, const int* tagsrf, int* fxsurf, const int* tagvol,
    const int* lpoib, int* base, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* met, double* velem, double* qelem, double* helem, double* aface, double* qface,
    double* tolqua, double* gqmax, const int* iblmet, const int* colpoi, const int* coltet,
    const int* medge, const int* inpoed, int* ledge, int* ledg1, int* ledg2, const int* iback,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed,
    const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
    const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
    int* gerbk, int* imem) __attribute__((alias("kr_optimsurf")));

}  // extern "C"
