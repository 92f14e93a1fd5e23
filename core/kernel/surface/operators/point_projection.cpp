#include "core/kernel/surface/operators/point_projection.h"

#include <cmath>

#include "core/cad/cad_services.h"
#include "core/cad/user_cad.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/line_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surrogate/projection/projection.h"

namespace dravik::detail {

namespace {

struct NewPoint {
  int nconi, nconr;
  double* coord;
  int* lpoib;
  int* bconi;
  double* bconr;
  int ipnew, ibnew;
  double* x() const { return coord + 3 * (ipnew - 1); }
  int& con(int row) const { return bconi[nconi * (ibnew - 1) + row - 1]; }
  double* real() const { return bconr + nconr * (ibnew - 1); }
  // Row `row` of the record of working point ip (0 for a point without record).
  int con_of(int ip, int row) const {
    const int ib = ip >= 1 ? lpoib[ip - 1] : 0;
    return ib >= 1 ? bconi[nconi * (ib - 1) + row - 1] : 0;
  }
};

// The directions interpolated from a background face or line are null only when its vertices
// carry none: the background was given no normals (or tangents), and every later point of the
// pass would fail the same way. The run ends at the first, with its one report.
[[noreturn]] void end_without_background_direction() {
  say("  ## ERROR: CRENEWPSURF: THE BACKGROUND CARRIES NO NORMAL OR TANGENT THERE: NO NEW POINT "
      "CAN BE PLACED ")
      .write();
  raise_exit(DRAVIK_EXIT_ERROR);
}

// The background surface location of x from germ point ipobb: the face of isur0 the walk ends on
// (also when it fails: the best face met), its weights and projection; true on success.
bool locate_on_surface(const BackSurface& b, const double* x, int ip, int ipobb, int isur0,
                       const double* norm0, int* ifclo, double* ifbar, double* coon) {
  const int iprt = 0;
  int germ = b.fbasb[ipobb - 1], start = germ, ierro = 0;
  kr_guesssurloc2(&b.ndimn, &b.nnode, &b.npoib, &b.nfacb, b.coorb, b.bfacb, b.fsufb, b.lfasb,
                  b.rfacb, b.markb, b.fmarb, x, norm0, &isur0, &germ, &start, &ierro);
  double ifdst = 0;
  kr_surloc0(&b.ndimn, &b.nnode, &b.npoib, &b.nfacb, b.coorb, b.bfacb, b.lfasb, b.fsufb, b.rfacb,
             b.markb, b.fmarb, x, &ip, norm0, &isur0, &start, ifclo, ifbar, coon, &ifdst, &iprt,
             &ierro);
  return ierro == 0 && *ifclo > 0;
}

int project_surface_point(int64_t* izor, int iucad, const NewPoint& p, const BackSurface& b,
                          int ipoi1, int ipoi2, int iconi, int isur0, const double* norm0) {
  int ifclo = 0;
  double ifbar[3] = {0, 0, 0}, coon[3] = {0, 0, 0};
  const int germ1 = p.con_of(ipoi1, 2);
  bool found =
      germ1 > 0 && locate_on_surface(b, p.x(), p.ipnew, germ1, isur0, norm0, &ifclo, ifbar, coon);
  if (!found) {
    const int germ2 = ipoi2 > 0 ? p.con_of(ipoi2, 2) : 0;
    if (germ2 > 0) {
      int f2 = 0;
      double bar2[3] = {0, 0, 0}, con2[3] = {0, 0, 0};
      if (!locate_on_surface(b, p.x(), p.ipnew, germ2, isur0, norm0, &f2, bar2, con2)) {
        (say(" ## internal: crenewpsurf: projection failed on surface (2) ")
         << isur0 << " iconi " << iconi << b.fbasb[germ2 - 1] << 1)
            .write();
        return 3;
      }
      ifclo = f2;
      copy3(bar2, ifbar);
      copy3(con2, coon);
    } else if (ifclo < 1) {
      double* r = p.real();
      r[0] = r[1] = 0;
      copy3(norm0, r + 2);
      return 4;
    }
  }
  double saved[3];
  copy3(p.x(), saved);
  copy3(coon, p.x());
  double* r = p.real();
  for (int c = 0; c < p.nconr; ++c) r[c] = 0;
  int ipclo = 0, ierr = 0;
  projnormal(&b.nconi, &b.nconr, &b.npoib, &b.nboub, b.lpobb, b.bboni, b.bbonr, b.face(ifclo),
             b.normal(ifclo), ifbar, &ipclo, r + 2, &ierr);
  if (ierr != 0) {
    say("  ## WARNING: CRENEWPSURF: INVALID INTERPOLTED NORMAL (2) ").write();
    end_without_background_direction();
  }
  p.con(2) = b.face(ifclo)[ipclo - 1];
  p.con(3) = ifclo;

  int result = 0;
  if (b.surrogate()) {
    int f = ifclo;
    double w[3] = {ifbar[0], ifbar[1], ifbar[2]}, ps[3], ns[3];
    copy3(r + 2, ns);
    kr_ginvp3eval(&b.ndimn, &b.nnode, &b.nnodh, &b.npoib, &b.nfacb, b.coorb, b.bfacb, b.fsufb,
                  b.bhacb, b.rfacb, b.markb, b.fmarb, saved, &f, &w[0], &w[1], &w[2], ps, ns,
                  &ierr);
    if (ierr == 0) {
      copy3(ps, p.x());
      copy3(ns, r + 2);
    } else {
      result = ierr;
    }
  }
  if (iucad == 1) {
    double xyzn[3], norn[3], xyz[3], nor[3];
    copy3(saved, xyz);
    copy3(r + 2, nor);
    kr_ucadproj(&isur0, xyz, nor, xyzn, norn, &ierr);
    if (ierr == 0) {
      copy3(xyzn, p.x());
      copy3(norn, r + 2);
    }
  }
  int iguess = 0;
  if (ipoi1 > 0 && ipoi2 > 0 && p.con_of(ipoi1, 4) == 2 && p.con_of(ipoi2, 4) == 2) {
    const double* r1 = p.bconr + p.nconr * (p.lpoib[ipoi1 - 1] - 1);
    const double* r2 = p.bconr + p.nconr * (p.lpoib[ipoi2 - 1] - 1);
    r[0] = 0.5 * (r1[0] + r2[0]);
    r[1] = 0.5 * (r1[1] + r2[1]);
    iguess = 1;
  }
  double cad[3];
  copy3(saved, cad);
  cad_projsurf(izor, &isur0, &iguess, r, cad, &ierr);
  if (ierr == 0) copy3(cad, p.x());
  return result;
}

int project_line_point(int64_t* izor, int iucad, const NewPoint& p, const BackSurface& b, int ipoi1,
                       int ipoi2, int iconi, int isur0, int isur1, int iline) {
  const int iprt = 0, anyref = 0;
  int ieclo = 0, ierr = 1;
  double iebar[2] = {0, 0}, coon[3] = {0, 0, 0}, iedst = 0;
  for (int end : {ipoi1, ipoi2}) {
    const int ipsta = end > 0 ? p.con_of(end, 2) : 0;
    if (ipsta < 1) continue;
    kr_linloc(&b.ndimn, &b.nnode, &b.nconi, &b.npoib, &b.nboub, &b.np2ed, &b.nedgb, b.coorb,
              b.bboni, b.lpobb, b.inpoeb, b.hp2ed, b.lp2ed, b.markb, b.pmarb, b.emarb, &p.ipnew,
              p.x(), &ipsta, &isur0, &isur1, &anyref, &ieclo, iebar, coon, &iedst, &iprt, &ierr);
    if (ierr == 0 && ieclo > 0) break;
    ierr = 1;
  }
  if (ierr != 0) {
    // On the line itself, from the germ edge of an end that lies on it.
    int iesta = 0;
    for (int end : {ipoi1, ipoi2}) {
      const int e = end > 0 ? p.con_of(end, 3) : 0;
      if (iesta == 0 && e >= 1 && e <= b.nedgb && b.ledgb[e - 1] == iline) iesta = e;
    }
    if (iesta == 0 && ipoi2 > 0) iesta = p.con_of(ipoi2, 3);
    if (iesta >= 1 && iesta <= b.nedgb)
      kr_linloc0(&b.ndimn, &b.nnode, &b.nconi, &b.npoib, &b.nboub, &b.nedgb, b.coorb, b.bboni,
                 b.lpobb, b.inpoeb, b.ledgb, b.markb, b.emarb, &p.ipnew, p.x(), &iesta, &iline,
                 &ieclo, iebar, coon, &iedst, &iprt, &ierr);
    if (ierr != 0 || ieclo < 1) {
      (say("  ## internal: interpolation failed on lines ") << isur0 << isur1 << " iconi " << iconi)
          .write();
      return 3;
    }
  }
  double saved[3];
  copy3(p.x(), saved);
  copy3(coon, p.x());
  double* r = p.real();
  for (int c = 0; c < p.nconr; ++c) r[c] = 0;
  const int* edge = b.inpoeb + 4 * (ieclo - 1);
  for (int k = 0; k < 2; ++k) {
    const int lb = b.lpobb[edge[k] - 1];
    if (lb < 1) continue;
    const double* dir = b.bbonr + b.nconr * (lb - 1) + 2;
    for (int c = 0; c < 3; ++c) r[2 + c] += iebar[k] * dir[c];
  }
  p.con(2) = iebar[1] > iebar[0] ? edge[1] : edge[0];
  p.con(3) = ieclo;
  const double len2 = dot3(r + 2, r + 2);
  if (!(len2 > 0)) {
    (say("  ## ERROR: CRENEWPSURF: INVALID INTERPOLTED NORMAL(1) ") << len2).write();
    end_without_background_direction();
  }
  for (int c = 2; c < 5; ++c) r[c] /= std::sqrt(len2);

  int result = 0;
  if (b.nnoeh >= 2) {
    int e = ieclo;
    double us = iebar[0], vs = iebar[1], ps[3], ts[3];
    kr_ginvp3evallin(&b.ndimn, &b.nnode, &b.nnoeh, &b.npoib, &b.nedgb, b.coorb, b.inpoeb, b.inpohb,
                     b.markb, b.emarb, saved, &e, &us, &vs, ps, ts, &ierr);
    if (ierr == 0)
      copy3(ps, p.x());
    else
      result = ierr;
  }
  if (iucad == 1 && iline != -1) {
    double xyzn[3], norn[3], xyz[3], nor[3];
    copy3(saved, xyz);
    copy3(r + 2, nor);
    kr_ucadline(&iline, xyz, nor, xyzn, norn, &ierr);
    if (ierr == 0) copy3(xyzn, p.x());
  }
  double cad[3];
  copy3(p.x(), cad);
  int iedge = p.con(5);
  cad_projline(izor, &iedge, r, cad, &ierr);
  if (ierr == 0) {
    copy3(cad, p.x());
  } else if (iedge < 1 && isur0 == isur1) {
    // A ridge found by angle inside one face (reference 0) follows no CAD edge: its points go
    // onto that face, not onto the chord of the input's facets. The line keeps its tangent.
    double uvn[5] = {0, 0, 0, 0, 0};
    const int iguess = 0;
    copy3(p.x(), cad);
    cad_projsurf(izor, &isur0, &iguess, uvn, cad, &ierr);
    if (ierr == 0) copy3(cad, p.x());
  }
  return result;
}

}  // namespace

int project_new_point(int64_t* izor, int iucad, int nconi, int nconr, double* coord, int* lpoib,
                      int* bconi, double* bconr, const BackSurface& b, int ipoi1, int ipoi2,
                      int iconi, int isur0, int isur1, int iline, const double* norm0, int ipnew,
                      int ibnew) {
  if (ibnew <= 0) {
    // A record that cannot be written: the point cannot become a boundary point.
    (say("  ## FATAL ERROR: INVALID LINK TO BOUNDARY POINT ") << ipnew << ibnew).write();
    (say("  LPOIB ") << lpoib[ipnew - 1] << " NOT EQUAL TO " << ibnew).write();
    return 5;
  }
  const NewPoint p{nconi, nconr, coord, lpoib, bconi, bconr, ipnew, ibnew};
  lpoib[ipnew - 1] = ibnew;
  p.con(1) = ipnew;
  p.con(2) = p.con(3) = 0;
  p.con(4) = iconi;
  p.con(5) = iconi >= 2 || iline == -1 ? isur0 : iline;
  if (iconi >= 2)
    return project_surface_point(izor, iucad, p, b, ipoi1, ipoi2, iconi, isur0, norm0);
  return project_line_point(izor, iucad, p, b, ipoi1, ipoi2, iconi, isur0, isur1, iline);
}

}  // namespace dravik::detail

extern "C" void crenewpsurf(
    int64_t* izor, const int* iucad, const int* ndimn, const int* nnode, const int* nconi,
    const int* nconr, const int* /*mpoin*/, const int* /*mboun*/, const int* /*npoin*/,
    const int* /*nboun*/, const int* /*nface*/, double* coord, int* lpoib, int* bconi,
    double* bconr, const int* /*bface*/, const int* /*fsufa*/, const int* /*lfasu*/,
    const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const int* np2ed, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed,
    const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
    int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
    const int* bhacb, const int* ipoi1, const int* ipoi2, const int* /*iface*/, const int* iconi,
    const int* isur0, const int* isur1, const int* iline, const double* norm0, const int* ipnew,
    const int* ibnew, int* ierro, int* imem) {
  dravik::detail::BackSurface b = dravik::detail::back_surface_arguments(
      *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
      bhacb);
  b.np2ed = *np2ed;
  b.hp2ed = hp2ed;
  b.lp2ed = lp2ed;
  *imem = 0;
  *ierro = dravik::detail::project_new_point(izor, *iucad, *nconi, *nconr, coord, lpoib, bconi,
                                             bconr, b, *ipoi1, *ipoi2, *iconi, *isur0, *isur1,
                                             *iline, norm0, *ipnew, *ibnew);
}
