#include "core/kernel/surface/operators/geometric_approximation.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace dravik::detail {

namespace {

using kernel::tri_lnoed;

// The smallest cosine between nor and the three geometry normals of the triangle tri of
// surface isurf; false (and no value) when the normals cannot be had.
bool worst_cosine(const BoundaryRecords& w, const double* coord, const BackSurface& b, int oncad,
                  int isurf, const int* tri, const double* nor, double* cmin) {
  double bfnor[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int ierglo = geometry_normals(w, coord, b, oncad, isurf, tri, nor, bfnor);
  *cmin = std::min({dot3(bfnor, nor), dot3(bfnor + 3, nor), dot3(bfnor + 6, nor)});
  return ierglo == 0;
}

}  // namespace

double geoapp_of_faces(const WorkSurface& s, const BoundaryRecords& w, const BackSurface& b,
                       int oncad, int nfsup, const int* fasup) {
  if (b.nfacb <= 0) return 1;
  double geoap = 1;
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    if (!s.live(f)) continue;
    double nor[3];
    int ierro = 0;
    gnorfaeps(&s.npoin, s.coord, s.face(f), nor, &ierro);
    // The error of the normals is not looked at: an unserved vertex counts a zero normal.
    double c = 0;
    worst_cosine(w, s.coord, b, oncad, s.lfasu[f - 1], s.face(f), nor, &c);
    geoap = std::min(geoap, c);
  }
  return geoap;
}

int geoapp_of_new_faces(const WorkSurface& s, const BoundaryRecords& w, const BackSurface& b,
                        int oncad, int* mark, int* pmark, int* fmark, int ipnew, int iconi,
                        int nfsup, const int* fasup, int nline, const int* line, double* gqmax,
                        double* geoap) {
  if (b.nfacb < 1) {
    *gqmax = 1;
    *geoap = 1;
    return 0;
  }
  *gqmax = 0;
  *geoap = 1;
  const int m = ++*mark;
  for (int i = 0; i < nfsup; ++i)
    if (s.live(fasup[i])) fmark[fasup[i] - 1] = m;
  for (int l = 0; l < nline; ++l) pmark[line[2 * l] - 1] = pmark[line[2 * l + 1] - 1] = m;
  auto listed = [&](int a, int c) {
    for (int l = 0; l < nline; ++l) {
      const int p = line[2 * l], q = line[2 * l + 1];
      if ((p == a && q == c) || (p == c && q == a)) return true;
    }
    return false;
  };
  const int icrit = 1;
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    if (!s.live(f)) continue;
    for (int j = 1; j <= 3; ++j) {
      const int ifoi = s.link(j, f);
      const int is1 = s.v(tri_lnoed[j - 1][0], f), is2 = s.v(tri_lnoed[j - 1][1], f);
      if (ifoi >= 1 && fmark[ifoi - 1] == m) continue;
      if (ifoi < 1 && iconi <= 1 && listed(is1, is2)) continue;
      if (is1 == ipnew || is2 == ipnew) continue;
      const int tri[3] = {ipnew, is1, is2};
      double area = 0, quality = 0;
      qualfa0(&s.ndimn, &s.nnode, &s.npoin, tri, s.coord, s.met, &area, &quality, &icrit);
      *gqmax = std::max(*gqmax, quality);
      double nor[3];
      int ierro = 0;
      gnorfaeps(&s.npoin, s.coord, tri, nor, &ierro);
      DRAVIK_PASS_IERRO_AS(ierro, 2);
      for (int p : tri) {
        const int ib = w.record(p);
        if (ib < 1) {
          (say(" ## internal : geoapp1 : inserting ")
           << ipnew << " cavity " << nfsup << " nline " << nline)
              .write();
          (say(" ## internal : invalid triangle ") << tri[0] << tri[1] << tri[2]).write();
          (say(" ## internal : lpoib ") << w.record(tri[0]) << w.record(tri[1]) << w.record(tri[2]))
              .write();
          // Its record would be read at 0: the new faces cannot be judged.
          *geoap = -1;
          return 4;
        }
        if (w.con(4, ib) == 2) *geoap = std::min(*geoap, dot3(nor, w.normal(ib)));
      }
      double c = 0;
      if (!worst_cosine(w, s.coord, b, oncad, s.lfasu[f - 1], tri, nor, &c)) {
        *geoap = -1;
        return 4;
      }
      *geoap = std::min(*geoap, c);
      if (*geoap <= 0) return 5;
    }
  }
  return 0;
}

void report_geometric_deviation(int oncad, const ReadOnly<VolumeMesh>& mesh,
                                const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                                const ReadOnly<BackgroundSurface>& back) {
  const WorkSurface s{mesh.ndimn, mesh.nnode, *mesh.npoin, mesh.coord,
                      bnd.bface,  bnd.fsufa,  bnd.lfasu,   nullptr};
  const BoundaryRecords w{mesh.nconi, mesh.nconr, bnd.lpoib, bnd.bconi, bnd.bconr};
  const BackSurface b = back_surface(mesh, back);
  double geoapp = 1;
  int worst = 0, unchecked = 0;
  for (int f = 1; f <= *mesh.nface; ++f) {
    if (!s.live(f)) continue;
    const int isurf = bnd.lfasu[f - 1];
    if (*lines.nsurf >= 1 && isurf >= 1 && isurf <= *lines.nsurf && lines.tagsrf[isurf - 1] < 1) {
      ++unchecked;
      continue;
    }
    double nor[3];
    int ierro = 0;
    gnorfaeps(mesh.npoin, mesh.coord, s.face(f), nor, &ierro);
    if (w.record(s.v(1, f)) < 1 || w.record(s.v(2, f)) < 1 || w.record(s.v(3, f)) < 1) {
      say(" ** internal error: invalid surface points !  ").write();
      (say(" FACE  ") << f << "=" << s.v(1, f) << s.v(2, f) << s.v(3, f)).write();
      (say(" LPOIB ") << w.record(s.v(1, f)) << w.record(s.v(2, f)) << w.record(s.v(3, f))).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    double bfnor[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (geometry_normals(w, mesh.coord, b, oncad, isurf, s.face(f), nor, bfnor) != 0) {
      ++unchecked;
      continue;
    }
    const double dot =
        std::min({1.0, dot3(bfnor, nor), dot3(bfnor + 3, nor), dot3(bfnor + 6, nor)});
    if (dot < geoapp) {
      geoapp = dot;
      worst = f;
    }
  }
  say("  ").write();
  (say("  -- Geometric deviation  ") << geoapp << " on cad " << oncad).write();
  if (worst != 0)
    (say("     for face ") << worst << "=" << s.v(1, worst) << s.v(2, worst) << s.v(3, worst))
        .write();
  (say("") << unchecked << " un-checked face ").write();
}

}  // namespace dravik::detail

using dravik::detail::BoundaryRecords;
using dravik::detail::say;
using dravik::detail::WorkSurface;

extern "C" {

void kr_chkgeoapp0(const int* oncad, const int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* npoin, const int* /*nboun*/, const int* /*nface*/,
                   const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                   const int* bface, const int* fsufa, const int* lfasu, int* /*mark*/,
                   int* /*pmark*/, int* /*fmark*/, const int* nfsup, const int* fasup,
                   const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                   const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                   const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
                   const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                   int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                   const int* inpohb, const int* bhacb, double* geoap) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *geoap = dravik::detail::geoapp_of_faces(
      s, w,
      dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                             nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                             ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                             fbasb, nnodh, nnoeh, inpohb, bhacb),
      *oncad, *nfsup, fasup);
}

void kr_chkgeoapp0_p2(const int* ndimn, const int* nnode, const int* /*nnohf*/, const int* nconi,
                      const int* nconr, const int* npoin, const int* /*nboun*/,
                      const int* /*nface*/, const double* coord, const int* lpoib, const int* bconi,
                      const double* bconr, const int* bface, const int* /*bfaho*/, const int* fsufa,
                      const int* lfasu, int* /*mark*/, int* /*pmark*/, int* /*fmark*/,
                      const int* nfsup, const int* fasup, const int* npoib, const int* nboub,
                      const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb,
                      const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                      const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
                      int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
                      const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
                      double* geoap) {
  // The straight triangle under each curved face is what is measured; its nodes are not.
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  const int not_on_cad = 0;
  *geoap = dravik::detail::geoapp_of_faces(
      s, w,
      dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                             nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                             ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                             fbasb, nnodh, nnoeh, inpohb, bhacb),
      not_on_cad, *nfsup, fasup);
}

void kr_chkgeoapp1(const int* oncad, int64_t* /*izor*/, const int* ndimn, const int* nnode,
                   const int* nconi, const int* nconr, const int* npoin, const int* /*nboun*/,
                   const int* /*nface*/, const double* coord, const int* lpoib, const int* bconi,
                   const double* bconr, const double* met, const int* bface, const int* fsufa,
                   const int* lfasu, int* mark, int* pmark, int* fmark, const int* ipnew,
                   const int* iconi, const int* nfsup, const int* fasup, const int* nline,
                   const int* line, const int* npoib, const int* nboub, const int* nfacb,
                   const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                   const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                   int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                   const int* inpohb, const int* bhacb, double* gqmax, double* geoap, int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *ierro = dravik::detail::geoapp_of_new_faces(
      s, w,
      dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                             nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                             ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                             fbasb, nnodh, nnoeh, inpohb, bhacb),
      *oncad, mark, pmark, fmark, *ipnew, *iconi, *nfsup, fasup, *nline, line, gqmax, geoap);
}

void kr_rprtgeoapp(const int* oncad, const int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* npoin, const int* nboun, const int* nface,
                   const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                   const int* bface, const int* fsufa, const int* lfasu, const int* nsurf,
                   const int* tagsrf, const int* npoib, const int* nboub, const int* nfacb,
                   const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                   const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                   int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                   const int* inpohb, const int* bhacb) {
  dravik::detail::report_geometric_deviation(
      *oncad,
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .npoin = npoin,
       .nface = nface,
       .nboun = nboun,
       .coord = coord},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf, .tagsrf = tagsrf},
      dravik::detail::background_surface(nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb,
                                         nullptr, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
                                         nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb,
                                         emarb, fbasb, nnodh, nnoeh, inpohb, bhacb));
}

}  // extern "C"
