#include "core/kernel/surface_pass/frontal_optimisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/cad/cad_services.h"
#include "core/cad/user_cad.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/common/array_operations.h"
#include "core/kernel/mesh_walks/surface_walks.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/metric/spectral.h"
#include "core/kernel/options/option_slots.h"
#include "core/kernel/relocation/relocation.h"
#include "core/kernel/relocation/relocation_targets.h"
#include "core/kernel/report/quality_report.h"
#include "core/kernel/surface/geometry_normals.h"
#include "core/kernel/surface/surface_detail.h"
#include "core/kernel/surface_cavities/protected_domains.h"
#include "core/kernel/surface_pass/surface_pass_detail.h"
#include "core/kernel/surface_pass/surface_pass_view.h"
#include "core/kernel/surrogate/projection/projection.h"
#include "core/kernel/topology/topology.h"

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

// The front of the passes in ledg2 (its length returned), and the vertices they may not move
// marked 0 in ledge: vertices of faces not to optimise, of tetrahedra in protected domains.
int front_and_frozen(const MeshView& v, VertexMoveLists& w) {
  const int ld = v.mesh.nnode, lc = v.mesh.nconi, lr = v.mesh.nconr;
  int nfro = 0;
  kr_frtopolen(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, v.mesh.npoin,
               v.mesh.nelem, v.mesh.nface, v.mesh.nboun, v.mesh.coord, v.mesh.intmat, v.mesh.esuel,
               v.bnd.bface, v.bnd.lfasu, v.bnd.fsufa, v.bnd.bconi, v.bnd.bconr, v.bnd.lpoib,
               v.stamps.base, &w.mfsup, w.fasup.data(), w.ifsup.data(), v.stamps.lpoin,
               v.stamps.pmark, v.stamps.tmark, v.stamps.fmark, v.stamps.mark, &nfro, v.edges.ledg1,
               v.edges.ledg2);
  for (int ip = 0; ip < *v.mesh.npoin; ++ip) v.edges.ledge[ip] = 1;
  for (int f = 1; f <= *v.mesh.nface; ++f) {
    const int* nod = v.bnd.bface + ld * (f - 1);
    if (nod[0] > 0 && v.lines.tagsrf[v.bnd.lfasu[f - 1] - 1] != 1)
      for (int j = 0; j < 3; ++j) v.edges.ledge[nod[j] - 1] = 0;
  }
  for (int e = 1; e <= *v.mesh.nelem; ++e) {
    const int* nod = v.mesh.intmat + ld * (e - 1);
    if (nod[0] > 0 &&
        !dravik::kernel::remeshable_tet(*v.lines.ndomn, v.lines.tagvol, v.meas.coltet, e))
      for (int j = 0; j < 4; ++j) v.edges.ledge[nod[j] - 1] = 0;
  }
  if (v.opt.iopt[DRAVIK_IOPT_SURFACE_METHOD - 1] != 0) {
    const int nfix = freeze_anisotropic(lc, lr, *v.mesh.nboun, v.bnd.bconi, v.bnd.bconr,
                                        v.metric.met, v.edges.ledge);
    (say("") << nfix << "  fixed-points ").write();
  }
  return nfro;
}

// One front vertex pulled towards the unit-length position of its ball, tried at four
// relaxations from its own place and put on its surface; the squared pull of a move in d2moved.
// A vertex that cannot move at any relaxation is frozen.
Move relax_vertex(const MeshView& v, VertexMoveLists& w, int k, int* imem, double* d2moved) {
  const int ld = v.mesh.nnode, lc = v.mesh.nconi, lr = v.mesh.nconr;
  const int iucad = v.opt.iopt[DRAVIK_IOPT_USER_CAD - 1], icrit = 1, iproj = 0;
  const double hloc2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1], off = -1.0, solqua = 1.1;
  const int ip = v.edges.ledg2[k];
  if (ip < 1) return Move::kSkipped;
  const int ib = v.bnd.lpoib[ip - 1];
  if (ib < 1) return Move::kSkipped;
  const int* rec = v.bnd.bconi + lc * (ib - 1);
  const int germ = rec[1], isurf = rec[4];
  if (rec[3] < 2 || germ < 1 || v.back->fbasb[germ - 1] < 1) return Move::kSkipped;
  if (v.edges.ledge[ip - 1] == 0 || v.stamps.lpoin[ip - 1] != ip || v.meas.colpoi[ip - 1] != 0)
    return Move::kSkipped;
  if (isurf < 1 || isurf > *v.lines.nsurf || v.lines.tagsrf[isurf - 1] != 1) return Move::kSkipped;
  const int iface = v.stamps.base[ip - 1];
  if (iface == 0) {
    v.edges.ledge[ip - 1] = 0;
    return Move::kSkipped;
  }
  int nfsup = 0, degfr = 0, nbedg = 0, ierro = 0;
  edgefr2(&v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.bnd.bface, v.bnd.fsufa, v.stamps.pmark,
          v.stamps.fmark, v.stamps.mark, &ip, &iface, &w.mfsup, &nfsup, w.fasup.data(),
          w.ifsup.data(), &degfr, &w.mbedg, &nbedg, w.bedge.data(), w.belem.data(), &ierro);
  if (ierro != 0) {
    v.edges.ledge[ip - 1] = 0;
    return Move::kSkipped;
  }
  // Neighbours nearer the ridges pull harder.
  const int level = v.edges.ledg1[ip - 1];
  double xbar[3];
  if (!dravik::detail::unit_length_target(
          ip, nbedg, w.bedge.data(), *v.mesh.npoin, v.mesh.coord, v.metric.met,
          [&](int q, double) { return v.edges.ledg1[q - 1] < level ? 1.2 : 0.8; }, xbar))
    return Move::kSkipped;
  double* xip = v.mesh.coord + 3 * (ip - 1);
  const double x0[3] = {xip[0], xip[1], xip[2]};
  const double d2 = (x0[0] - xbar[0]) * (x0[0] - xbar[0]) + (x0[1] - xbar[1]) * (x0[1] - xbar[1]) +
                    (x0[2] - xbar[2]) * (x0[2] - xbar[2]);
  double* nor = v.bnd.bconr + lr * (ib - 1) + 2;
  for (int a = 0; a < 4; ++a) {
    const double r = kRelax[a];
    double p[3];
    for (int c = 0; c < 3; ++c) p[c] = r * x0[c] + (1 - r) * xbar[c];
    int ifclo = 0, iprt = 0;
    const int ifage = rec[2];
    double ifbar[3], q[3], n[3], ifdst = 0;
    kr_surloc0(&v.mesh.ndimn, &v.mesh.nnode, v.back->npoib, v.back->nfacb, v.back->coorb,
               v.back->bfacb, v.back->lfasb, v.back->fsufb, v.back->rfacb, v.back->markb,
               v.back->fmarb, p, &germ, nor, &isurf, &ifage, &ifclo, ifbar, q, &ifdst, &iprt,
               &ierro);
    if (ierro != 0 || ifclo < 1) {
      (say("  ## internal : kr_optimsurf: surface projection fails for ip ")
       << ip << rec[2] << rec[4])
          .write();
      return Move::kSkipped;
    }
    int ipclo = 0;
    projnormal(&v.mesh.nconi, &v.mesh.nconr, v.back->npoib, v.back->nboub, v.back->lpobb,
               v.back->bboni, v.back->bbonr, v.back->bfacb + ld * (ifclo - 1),
               v.back->rfacb + 3 * (ifclo - 1), ifbar, &ipclo, n, &ierro);
    if (ierro != 0) return Move::kSkipped;
    // Without a surrogate (nnodh < 1) the background triangle stands.
    if (*v.back->nnodh >= 1) {
      int ifs = ifclo;
      double us = ifbar[0], vs = ifbar[1], ws = ifbar[2], ps[3], ns[3];
      kr_ginvp3eval(&v.mesh.ndimn, &v.mesh.nnode, v.back->nnodh, v.back->npoib, v.back->nfacb,
                    v.back->coorb, v.back->bfacb, v.back->fsufb, v.back->bhacb, v.back->rfacb,
                    v.back->markb, v.back->fmarb, p, &ifs, &us, &vs, &ws, ps, ns, &ierro);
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
    for (int c = 0; c < 5; ++c) cad[c] = v.bnd.bconr[lr * (ib - 1) + c];
    const int iguess = 1;
    int iercad = 0;
    double qcad[3] = {q[0], q[1], q[2]};
    cad_projsurf(v.opt.izor, &isurf, &iguess, cad, qcad, &iercad);
    if (iercad == 0)
      for (int c = 0; c < 3; ++c) q[c] = qcad[c], n[c] = cad[2 + c];
    const int ielem = v.bnd.bface[ld * (iface - 1) + 3];
    int nfmov = 0, nemov = 0;
    ierro = 0;
    movptoemet(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.melem, &v.mesh.mpoin, &v.mesh.mboun,
               &v.mesh.mface, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.mesh.intmat,
               v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, &v.mesh.nconi,
               &v.mesh.nconr, v.bnd.bconi, v.bnd.bconr, v.bnd.lpoib, v.stamps.lpoin, v.metric.met,
               &ip, &ielem, &iface, q, n, &iproj, v.meas.velem, v.meas.qelem, v.meas.helem,
               v.meas.aface, v.meas.qface, &icrit, &hloc2, &off, &off, &solqua, &off,
               v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &w.mfmov, &nfmov, w.fmov.data(),
               w.ifmov.data(), w.afsup(), w.qfsup(), &w.memov, &nemov, w.emov.data(),
               w.iemov.data(), w.vlsup(), w.qlsup(), w.hlsup(), imem, &ierro);
    if (ierro == 0) {
      if (iercad == 0) v.bnd.bconr[lr * (ib - 1)] = cad[0], v.bnd.bconr[lr * (ib - 1) + 1] = cad[1];
      *d2moved = d2;
      return Move::kMoved;
    }
  }
  v.edges.ledge[v.edges.ledg2[k] - 1] = 0;
  return Move::kRejected;
}

// The quality bounds after a pass, and its line.
void pass_line(const MeshView& v, int verbose, int nmov, int nrej, double sum) {
  double vmin, vmax, qemin, qemax, hemin, amin, amax, qfmin = 0, qfmax = 0;
  kr_prtqua(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, &v.mesh.mpoin,
            &v.mesh.melem, &v.mesh.mface, &v.mesh.mboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface,
            v.mesh.nboun, v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.lfasu,
            v.bnd.fsufa, v.bnd.bconi, v.bnd.bconr, v.metric.iblmet, v.meas.colpoi, v.meas.coltet,
            v.metric.met, v.meas.velem, v.meas.qelem, v.meas.helem, &vmin, &vmax, &qemin, &qemax,
            &hemin, v.meas.aface, v.meas.qface, &amin, &amax, &qfmin, &qfmax);
  if (verbose >= 1) {
    const std::string line =
        ffmt::I(nmov, 10) + " moved     surface" + ffmt::F(qfmin * kFaceQualityScale, 12, 1) +
        ffmt::F(std::min(qfmax * kFaceQualityScale, 10000.0), 12, 1) +
        ffmt::E(std::sqrt(sum) / std::max(nmov, 1), 12, 4) + ffmt::I(nrej, 10) + " rejected ";
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

void optimise_surface_front(const MeshView& v, double* tolqua, double* gqmax, int* imem) {
  // The work lists are leased: an exit raised below gives them back before the jump.
  dravik::run_entry([&] {
    *imem = 0;
    *tolqua = -1.0;
    *gqmax = -1.0;
    const int lpsmooth = v.opt.iopt[DRAVIK_IOPT_SMOOTH_STAGE - 1],
              adapsurf = v.opt.iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1],
              verbose = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
    if (lpsmooth < 1 || (adapsurf < 1 && adapsurf != -7)) {
      say("  Frontal Surface Mesh optimisation skipped ").write();
      return;
    }
    for (int s = 0; s < *v.lines.nsurf; ++s) v.lines.fxsurf[s] = v.lines.tagsrf[s] == 0 ? 1 : 0;
    if (verbose >= 1) say("  Frontal Surface Mesh optimisation ").write();
    VertexMoveLists w(kBallFaces, kNeighbours, kBallFaces, kMoveTets);
    const int nfro = front_and_frozen(v, w);
    for (int pass = 1; pass <= 4; ++pass) {
      int nmov = 0, nrej = 0;
      double sum = 0;
      for (int k = 0; k < nfro; ++k) {
        double d2 = 0;
        const Move m = relax_vertex(v, w, k, imem, &d2);
        if (m == Move::kMoved) ++nmov, sum += d2;
        if (m == Move::kRejected) ++nrej;
      }
      pass_line(v, verbose, nmov, nrej, sum);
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
  if (failed) return;
  for (int ib = 1; ib <= *nboun; ++ib) {
    const int ip = bconi[*nconi * (ib - 1)];
    if (base[ip - 1] != 0 && ledg1[ip - 1] == 0) {
      ledg1[ip - 1] = -1;
      ledg2[(*nfro)++] = ip;
    }
  }
}

// The runs of kr_optimsurf's arguments its view takes whole (named first_last); the header spells
// the signature out.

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
  const dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back_{.npoib = npoib,
                                                                          .nboub = nboub,
                                                                          .nfacb = nfacb,
                                                                          .coorb = coorb,
                                                                          .bfacb = bfacb,
                                                                          .lfasb = lfasb,
                                                                          .fsufb = fsufb,
                                                                          .rfacb = rfacb,
                                                                          .lpobb = lpobb,
                                                                          .bboni = bboni,
                                                                          .bbonr = bbonr,
                                                                          .markb = markb,
                                                                          .fmarb = fmarb,
                                                                          .fbasb = fbasb,
                                                                          .nnodh = nnodh,
                                                                          .bhacb = bhacb};
  dravik::detail::MeshView v{.opt = {.izor = izor, .iopt = iopt, .dopt = dopt},
                             .mesh = {.ndimn = *ndimn,
                                      .nnode = *nnode,
                                      .nconi = *nconi,
                                      .nconr = *nconr,
                                      .mpoin = *mpoin,
                                      .melem = *melem,
                                      .mface = *mface,
                                      .mboun = *mboun,
                                      .npoin = dravik::detail::in_view(npoin),
                                      .nelem = dravik::detail::in_view(nelem),
                                      .nface = dravik::detail::in_view(nface),
                                      .nboun = dravik::detail::in_view(nboun),
                                      .coord = coord,
                                      .intmat = dravik::detail::in_view(intmat),
                                      .esuel = dravik::detail::in_view(esuel)},
                             .bnd = {.bface = dravik::detail::in_view(bface),
                                     .lfasu = dravik::detail::in_view(lfasu),
                                     .fsufa = dravik::detail::in_view(fsufa),
                                     .bconi = dravik::detail::in_view(bconi),
                                     .bconr = bconr,
                                     .lpoib = dravik::detail::in_view(lpoib)},
                             .lines = {.nsurf = dravik::detail::in_view(nsurf),
                                       .tagsrf = dravik::detail::in_view(tagsrf),
                                       .fxsurf = fxsurf,
                                       .ndomn = dravik::detail::in_view(ndomn),
                                       .tagvol = dravik::detail::in_view(tagvol)},
                             .metric = {.met = met, .iblmet = dravik::detail::in_view(iblmet)},
                             .meas = {.velem = velem,
                                      .qelem = qelem,
                                      .helem = helem,
                                      .aface = aface,
                                      .qface = qface,
                                      .colpoi = dravik::detail::in_view(colpoi),
                                      .coltet = dravik::detail::in_view(coltet)},
                             .stamps = {.base = base,
                                        .lpoin = dravik::detail::in_view(lpoin),
                                        .pmark = pmark,
                                        .tmark = tmark,
                                        .fmark = fmark,
                                        .mark = mark},
                             .edges = {.ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2},
                             .back = &back_};
  dravik::detail::optimise_surface_front(v, tolqua, gqmax, imem);
}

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
    int* gerbk, int* imem) {
  kr_optimsurf(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
               npoin, nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
               nline, nsurf, ndomn, bsurf, tagsrf, fxsurf, tagvol, lpoib, base, lpoin, pmark, tmark,
               fmark, mark, met, velem, qelem, helem, aface, qface, tolqua, gqmax, iblmet, colpoi,
               coltet, medge, inpoed, ledge, ledg1, ledg2, iback, npoib, nboub, nfacb, nedgb, np2ed,
               coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr,
               markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb, gerbk, imem);
}

}  // extern "C"
