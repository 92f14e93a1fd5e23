#include "core/kernel/surface/lines/periodic_lines.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/line_location.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/surface/lines/lines_detail.h"

namespace {

using dravik::detail::line_dist2;
using dravik::detail::say;

// The rotation of a condition as a matrix, from side r1. About a coordinate axis it is the
// product Rz(-gamma) Ry(beta) Rx(-alpha) the condition files are written for; that product
// turns about the given axis only when the axis is a coordinate axis, so an oblique vector
// turns by -|v| about the direction (alpha, -beta, gamma), which is the same map on the axes.
void rotation(const double* v, double m[3][3]) {
  const int zeros = (v[0] == 0) + (v[1] == 0) + (v[2] == 0);
  if (zeros >= 2) {
    const double cx = std::cos(v[0]), sx = std::sin(v[0]), cy = std::cos(v[1]), sy = std::sin(v[1]),
                 cz = std::cos(v[2]), sz = std::sin(v[2]);
    const double r[3][3] = {{cy * cz, cx * sz - cz * sy * sx, cx * cz * sy + sx * sz},
                            {-cy * sz, cx * cz + sx * sy * sz, cz * sx - cx * sy * sz},
                            {-sy, -sx * cy, cx * cy}};
    std::copy(&r[0][0], &r[0][0] + 9, &m[0][0]);
    return;
  }
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double u[3] = {v[0] / len, -v[1] / len, v[2] / len};
  const double c = std::cos(-len), s = std::sin(-len), k = 1 - c;
  const double r[3][3] = {
      {c + k * u[0] * u[0], k * u[0] * u[1] - s * u[2], k * u[0] * u[2] + s * u[1]},
      {k * u[1] * u[0] + s * u[2], c + k * u[1] * u[1], k * u[1] * u[2] - s * u[0]},
      {k * u[2] * u[0] - s * u[1], k * u[2] * u[1] + s * u[0], c + k * u[2] * u[2]}};
  std::copy(&r[0][0], &r[0][0] + 9, &m[0][0]);
}

}  // namespace

namespace dravik::detail {

int periodic_subdivide_line(const LinePointRecords& r, const LineLists& l, const LineSpline& sp,
                            const SlaveLine& slave, const PeriodicMaster& m, int* nnewp) {
  const VolumeMesh& mesh = r.mesh;
  auto bcr = dravik::table(r.bnd.bconr, mesh.nconr);
  auto ed = dravik::table<4>(slave.inpoed);
  double* coord = mesh.coord;
  auto X = [&](int ip) { return coord + 3L * (ip - 1); };
  *l.nlina = 0;
  *nnewp = m.nlipp;
  int isur0 = 0, isur1 = 0;
  surface_pair(l.nref, l.lref, &isur0, &isur1);
  const double t0 = sp.splin[0], tfin = sp.splin[static_cast<long>(sp.npasp) * (sp.npoli - 1)];
  auto short_of = [&](const char* what, int cap, long need) {
    if (need <= cap) return false;
    (say("  ## ERROR: KR_SUBLINE: INCREASE ") << what << " " << cap).write();
    (say("  NEEDED ") << need).write();
    (say(" LEN ") << l.lenlin).write();
    return true;
  };
  if (short_of("MPOIN", mesh.mpoin, static_cast<long>(*mesh.npoin) + m.nlipp) ||
      short_of("MBOUN", mesh.mboun, static_cast<long>(*mesh.nboun) + m.nlipp))
    return 1;
  const bool closed = m.linpp[0] == m.linpp[m.nlipp - 1];
  (say(" iclose ") << (closed ? 1 : 0)).write();
  int ierro = 0;
  kr_orienperio(&mesh.ndimn, mesh.npoin, coord, &m.ilgerm, &l.nlinp, l.linep, &m.nlipp, m.linpp,
                &m.nplni, &m.nplnr, m.plini, m.plinr, &ierro);
  int germ = r.lw.lgerm[l.linep[0] - 1];
  const int e1 = l.linep[0], e2 = l.linep[l.nlinp - 1];
  // Appends ip; false when the list is full.
  auto append = [&](int ip, int va, int vb) {
    if (*l.nlina + 1 > l.mlinp) {
      (say("  ## ERROR: KR_SUBLINEPER: INCREASE MLINP ") << l.mlinp).write();
      (say("  RE-COMPILATION NEEDED (3)") << *l.nlina + 1).write();
      (say(" nnewp ") << *nnewp << " dx " << 0 << " t  " << 0 << " lm1 " << 0 << " lm2 " << 0)
          .write();
      if (va > 0 && vb > 0) {
        (say(" is ") << X(va)[0] << X(va)[1] << X(va)[2]).write();
        (say(" is ") << X(vb)[0] << X(vb)[1] << X(vb)[2]).write();
      }
      return false;
    }
    ++*l.nlina;
    l.linea[*l.nlina - 1] = ip;
    l.lposp[*l.nlina - 1] = 0;
    return true;
  };
  for (int k = 1; k <= m.nlipp; ++k) {
    double q[3];
    periocrd(&m.nplni, &m.nplnr, m.plini, m.plinr, &m.ilgerm, X(m.linpp[k - 1]), q, &ierro);
    if (ierro != 0) return ierro;
    if (!closed && (k == 1 || k == m.nlipp)) {
      const double d1 = line_dist2(X(e1), q), d2 = line_dist2(X(e2), q);
      const int end = d2 <= d1 ? e2 : e1;
      if (!append(end, 0, 0)) return 1;
      germ = r.lw.lgerm[end - 1];
      (say(" end point distance ") << d1 << d2).write();
      continue;
    }
    if (closed && k == m.nlipp) {
      if (!append(l.linea[0], 0, 0)) return 1;
      continue;
    }
    int ieclo = 0, ipclo = 0, ierr = 0;
    double bar[2] = {0, 0}, coon[3], dst = 0;
    const int iprt = 0, none = 0;
    kr_flwlin(&mesh.ndimn, &mesh.nnode, &mesh.nconi, mesh.npoin, mesh.nboun, &slave.nedge, coord,
              r.bnd.bconi, r.bnd.lpoib, slave.inpoed, slave.mark, r.pmark, slave.emark, q, &germ,
              &none, &none, &none, &ieclo, &ipclo, bar, coon, &dst, &iprt, &ierr);
    if (ierr != 0 || ieclo < 1) {
      (say("  ## ERROR: SUBLINEPER: CANNOT LOCALIZE A POINT ") << q[0] << q[1] << q[2]).write();
      (say("  ierro ") << ierr << " iedst " << dst).write();
      say("  ... REMESHING OF THIS PERIODIC LINE IS ABORTED ").write();
      (say("  PERIODIC LINES IDS ARE  ") << m.plini[0] << m.plini[1]).write();
      (say("  IREF ") << l.ref << " SURFACES IDs " << isur0 << isur1).write();
      (say("  MASTER POINT ") << m.linpp[k - 1]).write();
      return 2;
    }
    germ = ieclo;
    // The end of the found edge nearer to the image (the walk's own end point may come from
    // another edge it passed).
    ipclo = bar[0] > bar[1] ? ed(1, ieclo) : ed(2, ieclo);
    if (line_dist2(X(ipclo), q) < 1e-15) {
      if (!append(ipclo, 0, 0)) return 1;
      continue;
    }
    const int n = *mesh.npoin + 1, nb = *mesh.nboun + 1;
    if (n > mesh.mpoin || nb > mesh.mboun) {
      if (n > mesh.mpoin)
        (say("  ## ERROR: KR_SUBLINEPER: INCREASE MPOIN ") << mesh.mpoin).write();
      else
        (say("  ## ERROR: KR_SUBLINEPER: INCREASE MBOUN ") << mesh.mboun).write();
      return 1;
    }
    const int va = ed(1, ieclo), vb = ed(2, ieclo);
    const double sum = std::fabs(bar[0]) + std::fabs(bar[1]);
    const double w[2] = {sum > 0 ? bar[0] / sum : 0.5, sum > 0 ? bar[1] / sum : 0.5};
    std::copy(q, q + 3, X(n));
    (say(" dist ") << line_dist2(X(ipclo), q) << " npoin " << n << " master " << ipclo).write();
    const int two = 2, ends[2] = {va, vb};
    for (double* f : {r.metric.met, r.metric.metsrf, r.lw.metlin})
      if (f != nullptr) interpmet(&n, &two, ends, f, w, f + 6L * (n - 1));
    *mesh.npoin = n;
    *mesh.nboun = nb;
    const int ia = r.bnd.lpoib[va - 1], ib = r.bnd.lpoib[vb - 1];
    const double ua = va == l.linep[0] ? t0 : bcr(2, ia);
    const double ub = vb == l.linep[sp.npoli - 1] ? tfin : bcr(2, ib);
    fill_line_point(r, l.ref, n, va, vb, w[0], w[1], ua, ub);
    if (k == 1) r.lw.lgerm[n - 1] = ieclo;
    place_line_point(r, l, n, va, vb, "KR_SUBLINEPER");
    if (!append(n, va, vb)) return 1;
  }
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void periocrd(const int* /*npsfi*/, const int* /*npsfr*/, const int* psrfi, const double* psrfr,
              const int* isur, const double* coord, double* coorp, int* ierro) {
  *ierro = 0;
  const int r1 = psrfi[0], r2 = psrfi[1], type = psrfi[2];
  if (type != 1 && type != 2) {
    (say("  ## ERROR: PERIOCRD: INVALID PERIODICITY TYPE ") << type).write();
    say("  CORRECT YOUR DATA ").write();
    *ierro = 1;
    return;
  }
  if (*isur != r1 && *isur != r2) {
    (say("  ## ERROR: PERIOCRD: INVALID SURFACE/LINE ") << *isur).write();
    (say("  PERIODIC SURFACES/LINES ARE ") << r1 << r2).write();
    *ierro = 1;
    return;
  }
  const bool second = *isur != r1;
  if (type == 1) {
    const double sg = second ? -1.0 : 1.0;
    for (int c = 0; c < 3; ++c) coorp[c] = coord[c] + sg * psrfr[c];
    return;
  }
  const double* z = psrfr;
  double m[3][3];
  const int zeros = (psrfr[3] == 0) + (psrfr[4] == 0) + (psrfr[5] == 0);
  if (zeros >= 2 && second) {
    const double v[3] = {-psrfr[3], -psrfr[4], -psrfr[5]};
    rotation(v, m);
  } else {
    rotation(psrfr + 3, m);
    if (second)
      for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) std::swap(m[i][j], m[j][i]);
  }
  const double d[3] = {coord[0] - z[0], coord[1] - z[1], coord[2] - z[2]};
  for (int i = 0; i < 3; ++i) coorp[i] = z[i] + m[i][0] * d[0] + m[i][1] * d[1] + m[i][2] * d[2];
}

void kr_orienperio(const int* /*ndimn*/, const int* /*npoin*/, const double* coord,
                   const int* iline, const int* nlinp, const int* linep, const int* nlipp,
                   const int* linpp, const int* nplni, const int* nplnr, int* plini,
                   const double* plinr, int* ierro) {
  *ierro = 1;
  if (*nlipp < 1 || *nlinp < 1) return;
  auto X = [&](int ip) { return coord + 3L * (ip - 1); };
  const double* p = X(linpp[0]);
  double a[3], b[3];
  periocrd(nplni, nplnr, plini, plinr, iline, p, a, ierro);
  const int swapped[3] = {plini[1], plini[0], plini[2]};
  periocrd(nplni, nplnr, swapped, plinr, iline, p, b, ierro);
  const double* e1 = X(linep[0]);
  const double* e2 = X(linep[*nlinp - 1]);
  const double da = std::min(line_dist2(e1, a), line_dist2(e2, a)),
               db = std::min(line_dist2(e1, b), line_dist2(e2, b));
  if (da > db) std::swap(plini[0], plini[1]);
}

void kr_sublineper(
    const int* ndimn, const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
    const int* mboun, int* npoin, int* nboun, const int* nface, const int* nedge, double* coord,
    int* base, int* lgerm, int* lpoib, int* bconi, double* bconr, double* met, double* metsrf,
    double* metlin, int* colpoi, int* gerbk, const int* inpoed, int* mark, int* pmark, int* emark,
    int* nnewp, const int* nlinp, const int* linep, const int* iclos, const double* lenlin,
    const int* ref, const int* mlinp, int* nlina, int* linea, int* lposp, const int* ispli,
    const int* npasp, const int* npoli, const double* splin, int* iback, const int* npoib,
    const int* nboub, const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
    const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
    const int* hp2ed, const int* lp2ed, const int* lpobb, const int* bboni, const double* bbonr,
    int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* npobk,
    const int* nfabk, const double* coobk, const double* metbk, const int* bfabk, const int* fsubk,
    const int* lfabk, const double* rfabk, int* marbk, int* fmrbk, const int* nref, const int* lref,
    const int* ilgerm, const int* /*iegerm*/, const int* nplni, const int* nplnr, int* plini,
    const double* plinr, const int* nlipp, const int* linpp, int* ierro) {
  const auto base_ =
      dravik::detail::line_point_base(ndimn, nnode, nconi, nconr, mpoin, mboun, npoin, nboun, coord,
                                      lpoib, bconi, bconr, met, metsrf, lgerm, metlin);
  const auto back = dravik::detail::line_background_surface(
      iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, hp2ed,
      lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb);
  const auto bkm = dravik::detail::line_background_mesh(npobk, nfabk, coobk, metbk, gerbk, bfabk,
                                                        fsubk, lfabk, rfabk, marbk, fmrbk);
  const dravik::detail::LinePointRecords r{base_.mesh, base_.bnd, base_.metric, base_.lw, *nface,
                                           base,       pmark,     colpoi,       back,     bkm};
  const auto l = dravik::detail::line_lists(nlinp, linep, iclos, lenlin, ref, mlinp, nlina, linea,
                                            lposp, nref, lref);
  const dravik::detail::LineSpline sp{
      .ispli = *ispli, .npasp = *npasp, .npoli = *npoli, .splin = splin};
  const dravik::detail::SlaveLine slave{
      .nedge = *nedge, .inpoed = inpoed, .mark = mark, .emark = emark};
  const dravik::detail::PeriodicMaster m{.ilgerm = *ilgerm,
                                         .nplni = *nplni,
                                         .nplnr = *nplnr,
                                         .plini = plini,
                                         .plinr = plinr,
                                         .nlipp = *nlipp,
                                         .linpp = linpp};
  *ierro = dravik::detail::periodic_subdivide_line(r, l, sp, slave, m, nnewp);
}

void kr_getlineperiocdt(void) {}
void kr_storelineperiocdt(void) {}
void kr_steperiocrd(void) {}

}  // extern "C"
