#include "core/kernel/surface/operators/surface_cavity.h"

#include <algorithm>

#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_delaunay.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"

namespace dravik::detail {

namespace {

using kernel::tri_lnoed;

// The places of a cavity's faces while its rim is trimmed.
struct RimOrder : WorkUse<int> {
  static constexpr char name[] = "CAVITY RIM ORDER";
};

bool ridge(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w, int nboun, int a, int b) {
  return isridge(izor, &w.nconi, &s.npoin, &nboun, w.lpoib, w.bconi, &a, &b) != 0;
}

// The geometry normals of a new triangle on the rim of cavity face f: getfacenormalp3,
// getfacenormal or the stored normals of f's vertices. False when not to be had.
using NormalsOf = bool (*)(const void* ctx, int f, int isurf, const int* tri, const double* nor,
                           double* bfnor);

struct Reduction {
  int64_t* izor;
  const WorkSurface& s;
  const BoundaryRecords& w;
  int nboun;
  const int* conpo;
  int ipnew;
  double geomin;
  bool trace;
  // Normal of a new triangle: gnorfa2 (and its area test) or gnorfaeps.
  bool p3;
  const void* ctx;
  NormalsOf normals;
};

// The triangle ipnew forms with edge j of cavity face f, were the edge on the rim: too small,
// or its geometry normals not to be had or turned from its own beyond geomin.
bool bad_triangle(const Reduction& r, int f, int j) {
  const WorkSurface& s = r.s;
  const int a = s.v(tri_lnoed[j - 1][0], f), b = s.v(tri_lnoed[j - 1][1], f);
  const int tri[3] = {a, b, r.ipnew};
  double nor[3];
  if (r.p3) {
    const int one = 1;
    double area = 0, coog[3], norm = 0;
    airfaloc(&s.ndimn, &s.nnode, &s.npoin, &one, &one, &one, tri, s.coord, &area);
    gnorfa2(&s.npoin, s.coord, tri, nor, coog, &norm);
    if (area <= 1e-15) return true;
  } else {
    int ierro = 0;
    gnorfaeps(&s.npoin, s.coord, tri, nor, &ierro);
  }
  double bfnor[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const bool served = r.normals(r.ctx, f, s.lfasu[f - 1], tri, nor, bfnor);
  const double dot = std::min({1.0, dot3(nor, bfnor), dot3(nor, bfnor + 3), dot3(nor, bfnor + 6)});
  if (r.trace) (say(" --- face ") << a << b << r.ipnew << " dot " << dot).write();
  return !served || dot < r.geomin;
}

// kr_fredcavp3 / kr_fredcav.
void reduce(const Reduction& r, int* mark, int* pmark, int* fmark, int* nfsup, int* fasup,
            int* lfsup) {
  const WorkSurface& s = r.s;
  const int m = ++*mark;
  const int n = *nfsup;
  for (int i = 0; i < n; ++i) {
    if (fasup[i] > 0)
      fmark[fasup[i] - 1] = m;
    else
      fasup[i] = 0;
  }
  auto in_cavity = [&](int g) { return g > 0 && fmark[g - 1] == m; };
  auto drop = [&](int i) {
    fmark[fasup[i] - 1] = 0;
    fasup[i] = 0;
  };
  // The vertices on the rim of the cavity (and the new point); the others would be deleted.
  for (int i = 0; i < n; ++i) {
    const int f = fasup[i];
    if (f == 0) continue;
    for (int j = 1; j <= 3; ++j)
      if (!in_cavity(s.link(j, f)))
        pmark[s.v(tri_lnoed[j - 1][0], f) - 1] = pmark[s.v(tri_lnoed[j - 1][1], f) - 1] = m;
  }
  pmark[r.ipnew - 1] = m;
  for (int i = n - 1; i >= 0 && r.conpo != nullptr; --i) {
    const int f = fasup[i];
    if (f == 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int v = s.v(k, f);
      if (pmark[v - 1] == m || r.conpo[v - 1] == 0) continue;
      if (r.trace) (say(" removed(1) face ") << f << v).write();
      drop(i);
      // Its vertices are on the rim now: the point is kept.
      for (int c = 1; c <= 3; ++c) pmark[s.v(c, f) - 1] = m;
      break;
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    const int f = fasup[i];
    if (f == 0) continue;
    for (int j = 1; j <= 3; ++j) {
      if (!in_cavity(s.link(j, f))) continue;
      if (ridge(r.izor, s, r.w, r.nboun, s.v(tri_lnoed[j - 1][0], f),
                s.v(tri_lnoed[j - 1][1], f))) {
        drop(i);
        break;
      }
    }
  }
  // The new triangles on the rim must keep the geometry. The face dropped next is always the
  // last one in the list with a rim triangle that does not: a drop changes the rim of its
  // neighbours alone, so only they are looked at again rather than the whole list.
  auto bad_rim = [&](int f) {
    for (int j = 1; j <= 3; ++j) {
      const int a = s.v(tri_lnoed[j - 1][0], f), b = s.v(tri_lnoed[j - 1][1], f);
      if (in_cavity(s.link(j, f)) || a == r.ipnew || b == r.ipnew) continue;
      if (bad_triangle(r, f, j)) return true;
    }
    return false;
  };
  int first = n - 1;
  while (first >= 0 && (fasup[first] == 0 || !bad_rim(fasup[first]))) --first;
  if (first >= 0) {
    int maxf = 0;
    for (int i = 0; i < n; ++i) maxf = std::max(maxf, fasup[i]);
    // Where each face sits in the list, whether its rim is known sound, and the places above
    // the sweep to look at again (at most three per drop), as a max-heap.
    WorkLease<RimOrder> work(static_cast<std::size_t>(maxf) + 1 + 4 * static_cast<std::size_t>(n));
    int* place = work.data();
    int* sound = place + maxf + 1;
    int* again = sound + n;
    int nagain = 0, sweep = first - 1;
    for (int i = 0; i < n; ++i) {
      if (fasup[i] > 0) place[fasup[i]] = i;
      sound[i] = i > first;
    }
    auto drop_at = [&](int i) {
      const int f = fasup[i];
      drop(i);
      for (int j = 1; j <= 3; ++j) {
        const int g = s.link(j, f);
        if (!in_cavity(g)) continue;
        const int k = place[g];
        sound[k] = 0;
        if (k > sweep) {
          again[nagain++] = k;
          std::push_heap(again, again + nagain);
        }
      }
    };
    drop_at(first);
    for (;;) {
      int i;
      if (nagain > 0) {
        std::pop_heap(again, again + nagain);
        i = again[--nagain];
      } else if (sweep >= 0) {
        i = sweep--;
      } else {
        break;
      }
      if (fasup[i] == 0 || sound[i]) continue;
      if (bad_rim(fasup[i]))
        drop_at(i);
      else
        sound[i] = 1;
    }
  }
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (fasup[i] != 0) {
      lfsup[i] = ++kept;
      fasup[kept - 1] = fasup[i];
    }
  *nfsup = kept;
}

// Grows the faces fasup(1:nfsup), stamped m, across edges to faces of the same surface whose
// circle holds ipnew in its metric, never across a ridge. 1 when mfsup is reached (the faces
// appended so far kept).
int grow_cavity(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w, int nboun, int ipnew,
                int m, int* fmark, int mfsup, int* nfsup, int* fasup) {
  const double* x = s.coord + 3 * (ipnew - 1);
  const double* mp = s.met + 6 * (ipnew - 1);
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    for (int j = 1; j <= 3; ++j) {
      const int g = s.link(j, f);
      if (g <= 0 || fmark[g - 1] == m || s.lfasu[g - 1] != s.lfasu[f - 1]) continue;
      if (ridge(izor, s, w, nboun, s.v(tri_lnoed[j - 1][0], f), s.v(tri_lnoed[j - 1][1], f)))
        continue;
      double n[3];
      int ierro = 0;
      gnorfaeps(&s.npoin, s.coord, s.face(g), n, &ierro);
      const double* x1 = s.coord + 3 * (s.v(1, g) - 1);
      const double h = (x[0] - x1[0]) * n[0] + (x[1] - x1[1]) * n[1] + (x[2] - x1[2]) * n[2];
      const double coop[3] = {x[0] - h * n[0], x[1] - h * n[1], x[2] - h * n[2]};
      int insert = 0;
      dslcrit(&s.ndimn, &s.nnode, &s.npoin, s.coord, s.met, coop, mp, n, s.face(g), &insert);
      if (insert == 0) continue;
      if (*nfsup + 1 > mfsup) return 1;
      fmark[g - 1] = m;
      fasup[(*nfsup)++] = g;
    }
  }
  return 0;
}

struct P3Normals {
  const BoundaryRecords& w;
  const double* coord;
  const BackSurface& b;
  int oncad;
};

bool p3_normals(const void* ctx, int /*f*/, int isurf, const int* tri, const double* nor,
                double* bfnor) {
  const auto& c = *static_cast<const P3Normals*>(ctx);
  return geometry_normals(c.w, c.coord, c.b, c.oncad, isurf, tri, nor, bfnor) == 0;
}

// The normals stored in the boundary records of the vertices of f; a vertex without a record
// sets no bound (its normal taken as the new triangle's own).
struct StoredNormals {
  const WorkSurface& s;
  const BoundaryRecords& w;
};

bool stored_normals(const void* ctx, int f, int /*isurf*/, const int* /*tri*/, const double* nor,
                    double* bfnor) {
  const auto& c = *static_cast<const StoredNormals*>(ctx);
  for (int k = 1; k <= 3; ++k) {
    const int ib = c.w.record(c.s.v(k, f));
    copy3(ib >= 1 ? c.w.normal(ib) : nor, bfnor + 3 * (k - 1));
  }
  return true;
}

}  // namespace

int surface_cavity_faces(int64_t* izor, int oncad, double targeo, const WorkSurface& s,
                         const BoundaryRecords& w, const BackSurface& b, int nboun,
                         const int* conpo, int ipnew, int* pmark, int* fmark, int* mark, int mfsup,
                         int* nfsup, int* fasup, int* ifsup) {
  const int m = ++*mark;
  for (int i = 0; i < *nfsup; ++i) fmark[fasup[i] - 1] = m;
  const double geoap0 = geoapp_of_faces(s, w, b, oncad, *nfsup, fasup);
  const double geomin = std::min(targeo, geoap0);
  if (grow_cavity(izor, s, w, nboun, ipnew, m, fmark, mfsup, nfsup, fasup) != 0) return 1;
  if (*nfsup >= 2) {
    const P3Normals ctx{w, s.coord, b, oncad};
    const Reduction r{izor, s, w, nboun, conpo, ipnew, geomin, false, true, &ctx, p3_normals};
    reduce(r, mark, pmark, fmark, nfsup, fasup, ifsup);
  }
  return 0;
}

int surface_cavity_volume(const WorkSurface& s, int nelem, int nface, const int* intmat,
                          const int* esuel, int* pmark, int* fmark, int* tmark, int* mark,
                          const int* nfsup, const int* fasup, int mesup, int* nesup, int* elsup) {
  // The faces carry the current mark, as the reduction or the last filter over them left it.
  int ierro = 0;
  kr_srf2volcav(&s.nnode, &s.npoin, &nface, &nelem, s.bface, s.fsufa, s.lfasu, intmat, esuel, mark,
                pmark, fmark, tmark, nfsup, fasup, &mesup, nesup, elsup, &ierro);
  if (ierro != 0) say(" ** ERROR: kr_srf2volcav FAILED IN delselfa ").write();
  return ierro;
}

int surface_cavity(int64_t* izor, int oncad, double targeo, const WorkSurface& s,
                   const BoundaryRecords& w, const BackSurface& b, int nboun, int nelem, int nface,
                   const int* intmat, const int* esuel, const int* conpo, int ipnew, int* pmark,
                   int* fmark, int* tmark, int* mark, int mfsup, int* nfsup, int* fasup, int* ifsup,
                   int mesup, int* nesup, int* elsup) {
  if (surface_cavity_faces(izor, oncad, targeo, s, w, b, nboun, conpo, ipnew, pmark, fmark, mark,
                           mfsup, nfsup, fasup, ifsup) != 0)
    return 1;
  return surface_cavity_volume(s, nelem, nface, intmat, esuel, pmark, fmark, tmark, mark, nfsup,
                               fasup, mesup, nesup, elsup);
}

int line_cavity(int64_t* izor, int oncad, double targeo, const WorkSurface& s,
                const BoundaryRecords& w, const BackSurface& b, int nboun, int* mark, int* fmark,
                int ipnew, int nline, const int* line, int mfsup, int* nfsup, int* fasup,
                bool trace) {
  int ierro = 0;
  const int m = ++*mark;
  for (int i = 0; i < *nfsup; ++i)
    if (fasup[i] > 0) fmark[fasup[i] - 1] = m;
  // A corner or line point; a point without boundary record is neither.
  auto line_end = [&](int p) { return w.record(p) >= 1 && w.kind_of(p) < 2; };
  auto listed = [&](int a, int c) {
    for (int l = 0; l < nline; ++l) {
      const int p = line[2 * l], q = line[2 * l + 1];
      if ((p == a && q == c) || (p == c && q == a)) return true;
    }
    return false;
  };
  // The worst cosine of a triangle against its geometry normals; sets ierro as the normals went.
  auto cosine = [&](int isurf, const int* tri) {
    double nor[3], bfnor[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int ierr = 0;
    gnorfaeps(&s.npoin, s.coord, tri, nor, &ierr);
    ierro = geometry_normals(w, s.coord, b, oncad, isurf, tri, nor, bfnor);
    return std::min({1.0, dot3(nor, bfnor), dot3(nor, bfnor + 3), dot3(nor, bfnor + 6)});
  };
  int first = 0, last = *nfsup;
  for (int pass = 0;; ++pass) {
    const int before = *nfsup;
    for (int i = first; i < last; ++i) {
      const int f = fasup[i];
      if (f <= 0 || fmark[f - 1] != m) continue;
      for (int j = 1; j <= 3; ++j) {
        const int g = s.link(j, f);
        if (g >= 1 && fmark[g - 1] == m) continue;
        const int a = s.v(tri_lnoed[j - 1][0], f), c = s.v(tri_lnoed[j - 1][1], f);
        if (a == ipnew || c == ipnew) continue;
        if (listed(a, c) && line_end(a) && line_end(c)) continue;
        const int isurf = s.lfasu[f - 1];
        const double dot0 = cosine(isurf, s.face(f));
        const int tri[3] = {a, c, ipnew};
        const double dot = cosine(isurf, tri);
        if (trace) {
          (say(" --- face ") << a << c << ipnew).write();
          (say(" dot0,dot,restart = ") << dot0 << dot << pass).write();
        }
        if (hundredths(dot) < hundredths(dot0) && dot < targeo) {
          if (g < 1) return 2;
          if (ridge(izor, s, w, nboun, a, c)) return 3;
          if (*nfsup >= mfsup) return 1;
          fmark[g - 1] = m;
          fasup[(*nfsup)++] = g;
        }
      }
    }
    if (*nfsup == before) return ierro;
    if (pass + 1 > 20) return 5;
    first = before;
    last = *nfsup;
  }
}

void reduce_by_stored_normals(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w,
                              int nboun, const int* conpo, int ipnew, double geomin, bool trace,
                              int* mark, int* pmark, int* fmark, int* nfsup, int* fasup,
                              int* lfsup) {
  const StoredNormals ctx{s, w};
  const Reduction r{izor, s, w, nboun, conpo, ipnew, geomin, trace, false, &ctx, stored_normals};
  reduce(r, mark, pmark, fmark, nfsup, fasup, lfsup);
}

int plane_cavity(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w, int nboun,
                 const int* conpo, int ipnew, int* pmark, int* fmark, int* mark, int mfsup,
                 int* nfsup, int* fasup, int* ifsup) {
  const int m = ++*mark;
  for (int i = 0; i < *nfsup; ++i) fmark[fasup[i] - 1] = m;
  const int ierro = grow_cavity(izor, s, w, nboun, ipnew, m, fmark, mfsup, nfsup, fasup);
  if (ierro != 0 || *nfsup < 2) return ierro;
  reduce_by_stored_normals(izor, s, w, nboun, conpo, ipnew, 0.0, false, mark, pmark, fmark, nfsup,
                           fasup, ifsup);
  return 0;
}

// kr_fredcav over the gathered records.
void reduce_by_geometry_normals(int64_t* izor, const WorkSurface& s, const BoundaryRecords& w,
                                const BackSurface& b, int nboun, const int* conpo, int ipnew,
                                double geomin, bool trace, int* mark, int* pmark, int* fmark,
                                int* nfsup, int* fasup, int* lfsup) {
  const P3Normals ctx{w, s.coord, b, 0};
  auto normals = [](const void* c, int /*f*/, int isurf, const int* tri, const double* nor,
                    double* bfnor) {
    const auto& g = *static_cast<const P3Normals*>(c);
    const BackSurface& bs = g.b;
    const int npoin = 0, nboun = 0;
    int ierglo = 0;
    getfacenormal(&bs.nnode, &bs.nconi, &bs.nconr, &bs.ndimn, &isurf, tri, nor, bfnor, &npoin,
                  &nboun, g.coord, g.w.lpoib, g.w.bconi, g.w.bconr, &bs.npoib, &bs.nboub, &bs.nfacb,
                  bs.coorb, bs.bfacb, bs.lfasb, bs.fsufb, bs.rfacb, bs.lpobb, bs.bboni, bs.bbonr,
                  bs.markb, bs.pmarb, bs.fmarb, bs.fbasb, &ierglo);
    return ierglo == 0;
  };
  const Reduction r{izor, s, w, nboun, conpo, ipnew, geomin, trace, false, &ctx, normals};
  reduce(r, mark, pmark, fmark, nfsup, fasup, lfsup);
}

}  // namespace dravik::detail

using dravik::detail::BoundaryRecords;
using dravik::detail::WorkSurface;

extern "C" {

void delselfa(int64_t* izor, const int* oncad, const int* /*tryred*/, const double* targeo,
              const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* conpo, const int* intmat, const int* esuel, const int* bface,
              const int* fsufa, const int* lfasu, const double* met, const double* /*metsrf*/,
              const int* ipnew, const int* /*ibnew*/, const int* /*lpoin*/, int* pmark, int* fmark,
              int* tmark, int* mark, const double* /*velem*/, const double* /*helem*/,
              const double* /*qelem*/, const double* /*aface*/, const double* /*qface*/,
              const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
              const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
              const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
              const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
              const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
              const int* bhacb, const int* mfsup, int* nfsup, int* fasup, int* ifsup,
              const int* mesup, int* nesup, int* elsup, int* /*ilsup*/, int* /*iopen*/,
              int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *ierro = dravik::detail::surface_cavity(
      izor, *oncad, *targeo, s, w,
      dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                             nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                             ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                             fbasb, nnodh, nnoeh, inpohb, bhacb),
      *nboun, *nelem, *nface, intmat, esuel, conpo, *ipnew, pmark, fmark, tmark, mark, *mfsup,
      nfsup, fasup, ifsup, *mesup, nesup, elsup);
}

void kr_fredcavp3(int64_t* izor, const int* oncad, const int* ndimn, const int* nnode,
                  const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                  const int* /*nface*/, const double* coord, const int* lpoib, const int* bconi,
                  const double* bconr, const int* conpo, const int* bface, const int* fsufa,
                  const int* lfasu, int* mark, int* pmark, int* fmark, const int* npoib,
                  const int* nboub, const int* nfacb, const int* nedgb, const double* coorb,
                  const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                  const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
                  const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                  const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                  const int* bhacb, const int* ipnew, const double* geomin, const int* /*mfsup*/,
                  int* nfsup, int* fasup, int* lfsup, const int* iprt, int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  const dravik::detail::BackSurface b = dravik::detail::back_surface_arguments(
      *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
      bhacb);
  const dravik::detail::P3Normals ctx{w, coord, b, *oncad};
  const dravik::detail::Reduction r{izor,
                                    s,
                                    w,
                                    *nboun,
                                    conpo,
                                    *ipnew,
                                    *geomin,
                                    *iprt == 1,
                                    true,
                                    &ctx,
                                    dravik::detail::p3_normals};
  dravik::detail::reduce(r, mark, pmark, fmark, nfsup, fasup, lfsup);
  *ierro = 0;
}

void kr_fredcav(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* npoin, const int* nboun, const int* /*nface*/,
                const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                const int* conpo, const int* bface, const int* fsufa, const int* lfasu, int* mark,
                int* pmark, int* fmark, const int* npoib, const int* nboub, const int* nfacb,
                const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* ipnew,
                const double* geomin, const int* /*mfsup*/, int* nfsup, int* fasup, int* lfsup,
                const int* iprt, int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  // The background surface of getfacenormal (its other members null).
  const dravik::detail::BackSurface b{.ndimn = *ndimn,
                                      .nnode = *nnode,
                                      .nconi = *nconi,
                                      .nconr = *nconr,
                                      .npoib = *npoib,
                                      .nboub = *nboub,
                                      .nfacb = *nfacb,
                                      .coorb = coorb,
                                      .bfacb = bfacb,
                                      .lfasb = lfasb,
                                      .fsufb = fsufb,
                                      .rfacb = rfacb,
                                      .lpobb = lpobb,
                                      .bboni = bboni,
                                      .bbonr = bbonr,
                                      .markb = markb,
                                      .pmarb = pmarb,
                                      .fmarb = fmarb,
                                      .fbasb = fbasb};
  dravik::detail::reduce_by_geometry_normals(izor, s, w, b, *nboun, conpo, *ipnew, *geomin,
                                             *iprt == 1, mark, pmark, fmark, nfsup, fasup, lfsup);
  *ierro = 0;
}

void kr_linecav(int64_t* izor, const int* oncad, const double* targeo, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* npoin,
                const int* nboun, const int* /*nface*/, const double* coord, const double* /*met*/,
                const int* lpoib, const int* bconi, const double* bconr, const int* /*conpo*/,
                const int* bface, const int* fsufa, const int* lfasu, int* mark, int* /*pmark*/,
                int* fmark, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                const int* /*np2ed*/, const double* coorb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                const int* /*hp2ed*/, const int* /*lp2ed*/, const int* lpobb, const int* bboni,
                const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                const int* bhacb, const int* ipnew, const int* nline, const int* line,
                const int* mfsup, int* nfsup, int* fasup, int* /*lfsup*/, const int* /*icrit*/,
                const double* /*htar2*/, const int* iprt, int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *ierro = dravik::detail::line_cavity(
      izor, *oncad, *targeo, s, w,
      dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                             nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                             ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                             fbasb, nnodh, nnoeh, inpohb, bhacb),
      *nboun, mark, fmark, *ipnew, *nline, line, *mfsup, nfsup, fasup, *iprt == 1);
}

void kr_fredcav2(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoin, const int* nboun, const int* /*nface*/,
                 const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                 const int* conpo, const int* bface, const int* fsufa, const int* lfasu, int* mark,
                 int* pmark, int* fmark, const int* ipnew, const double* geomin,
                 const int* /*mfsup*/, int* nfsup, int* fasup, int* lfsup, const int* iprt,
                 int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, nullptr};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  dravik::detail::reduce_by_stored_normals(izor, s, w, *nboun, conpo, *ipnew, *geomin, *iprt == 1,
                                           mark, pmark, fmark, nfsup, fasup, lfsup);
  *ierro = 0;
}

void delselfa2(int64_t* izor, const int* /*tryred*/, const double* /*targeo*/, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* npoin,
               const int* nboun, const int* /*nelem*/, const int* /*nface*/, const double* coord,
               const int* bconi, const double* bconr, const int* lpoib, const int* conpo,
               const int* /*intmat*/, const int* /*esuel*/, const int* bface, const int* fsufa,
               const int* lfasu, const double* met, const int* ipnew, const int* /*ibnew*/,
               const int* /*lpoin*/, int* pmark, int* fmark, int* /*tmark*/, int* mark,
               const double* /*velem*/, const double* /*helem*/, const double* /*qelem*/,
               const double* /*aface*/, const double* /*qface*/, const int* mfsup, int* nfsup,
               int* fasup, int* ifsup, const int* /*mesup*/, int* /*nesup*/, int* /*elsup*/,
               int* /*ilsup*/, int* /*iopen*/, int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *ierro = dravik::detail::plane_cavity(izor, s, w, *nboun, conpo, *ipnew, pmark, fmark, mark,
                                        *mfsup, nfsup, fasup, ifsup);
}

}  // extern "C"
