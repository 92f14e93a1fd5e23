#include "core/kernel/volume/volume_services/point_filter.h"

#include "core/foundation/bounding_box.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/kernel/volume/volume_services/filter_query.h"

namespace {

using dravik::detail::for_each_leaf_point;
using dravik::detail::OctantArrays;
using dravik::detail::OctantInsert;
using dravik::detail::OctantView;
using dravik::detail::octree_point;
using dravik::detail::say;

double distance2(const double* p, const double* q) {
  return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
         (p[2] - q[2]) * (p[2] - q[2]);
}

// Calls visit(ip, d2) for the points of coopo's leaf in stored order until it returns false.
template <class Visit>
void for_each_own_point(int ndimn, int npoci, int npocr, const double* coord, const double* coopo,
                        const int* locta, const double* rocta, Visit visit) {
  const int j = dravik::detail::octant_leaf_at(OctantView{npoci, npocr, locta, rocta}, coopo);
  for_each_leaf_point(npoci, locta, j, [&](int ip) {
    double p[3];
    octree_point(coord, ndimn, ip, p);
    return visit(ip, distance2(p, coopo));
  });
}

// Keeps, in stored order, the points of leaf j for which keep(ip) holds; returns how many
// went. Slots past the new count are left as they were.
template <class Keep>
int filter_leaf(int npoci, int* locta, int j, Keep keep) {
  auto li = dravik::table(locta, npoci);
  const int n = li(npoci, j);
  int kept = 0;
  for (int s = 1; s <= n; ++s)
    if (keep(li(s, j))) li(++kept, j) = li(s, j);
  li(npoci, j) = kept;
  return n - kept;
}

// filter_leaf over every leaf with points.
template <class Keep>
int filter_leaves(int npoci, int nocta, int* locta, Keep keep) {
  auto li = dravik::table(locta, npoci);
  int nrem = 0;
  for (int j = 1; j <= nocta; ++j)
    if (li(npoci, j) > 0) nrem += filter_leaf(npoci, locta, j, keep);
  return nrem;
}

// Depth of octant j below the root.
int octant_depth(int npoci, const int* locta, int j) {
  auto li = dravik::table(locta, npoci);
  int depth = 0;
  while (li(npoci - 1, j) > 0) {
    j = li(npoci - 1, j);
    ++depth;
  }
  return depth;
}

// Half of fac times the size of the box of the leaf at p, about p.
void leaf_box(int npocr, const double* rocta, int j, const double* p, double fac, double* vmins,
              double* vmaxs) {
  auto ro = dravik::table(rocta, npocr);
  for (int a = 0; a < 3; ++a) {
    const double h = 0.5 * fac * (ro(2 * a + 2, j) - ro(2 * a + 1, j));
    vmins[a] = p[a] - h;
    vmaxs[a] = p[a] + h;
  }
}

bool live_base(int ie, int nelem, const int* intmat, int nnode) {
  return ie > 0 && ie <= nelem && intmat[static_cast<long>(nnode) * (ie - 1)] > 0;
}

}  // namespace

extern "C" {

void emptypoifilter(const int* ndimn, const int* npoci, const int* /*npocr*/, const int* /*mocta*/,
                    int* nocta, int* locta, double* rocta, const double* bb, int* ierro) {
  *ierro = 0;
  // Only column 1 is written, so its rows stand for npocr.
  const int nbox = 2 * *ndimn;
  dravik::detail::octant_reset(OctantArrays{*npoci, nbox, locta, rocta}, bb, nbox);
  *nocta = 1;
}

void inipoifilterbb(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                    int* nocta, int* locta, double* rocta, const int* npoin, const double* coord,
                    const int* lpoib, int* ierro) {
  *nocta = 0;
  *ierro = 0;
  double bb[6];
  getbb(ndimn, npoin, coord, bb);
  emptypoifilter(ndimn, npoci, npocr, mocta, nocta, locta, rocta, bb, ierro);
  for (int ip = 1; ip <= *npoin; ++ip) {
    if (lpoib != nullptr && lpoib[ip - 1] == 0) continue;
    inspoifilter(ndimn, npoci, npocr, mocta, nocta, npoin, &ip, coord, locta, rocta, ierro);
    DRAVIK_PASS_IERRO(*ierro);
  }
}

void inipoifilter(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  int* nocta, int* locta, double* rocta, const int* npoin, const double* coord,
                  int* ierro) {
  inipoifilterbb(ndimn, npoci, npocr, mocta, nocta, locta, rocta, npoin, coord, nullptr, ierro);
}

void inspoifilter(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  int* nocta, const int* /*npoin*/, const int* ipoin, const double* coord,
                  int* locta, double* rocta, int* ierro) {
  if (*npoci - 3 > dravik::detail::kOctantMaxLeaf) {
    (say("  ## ERROR: INSPOIFILTER: INCREASE MPOLO ") << dravik::detail::kOctantMaxLeaf).write();
    *ierro = 1;
    return;
  }
  *ierro = 0;
  if (dravik::detail::octant_insert(OctantArrays{*npoci, *npocr, locta, rocta}, *mocta, *nocta,
                                    coord, *ndimn, *ipoin) == OctantInsert::stored)
    return;
  (say("  ## ERROR: INSPOIFILTER: INCREASE MOCTA ") << *mocta).write();
  *ierro = 1;
}

void inspoifilterlev(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                     int* nocta, const int* npoin, const int* ipoin, const double* coord,
                     int* locta, double* rocta, int* level, int* ierro) {
  *level = 0;
  inspoifilter(ndimn, npoci, npocr, mocta, nocta, npoin, ipoin, coord, locta, rocta, ierro);
  if (*npoci - 3 > dravik::detail::kOctantMaxLeaf) return;
  // Stored or not, the leaf at the point is the last one the insertion reached.
  double p[3];
  octree_point(coord, *ndimn, *ipoin, p);
  const int j = dravik::detail::octant_leaf_at(OctantView{*npoci, *npocr, locta, rocta}, p);
  *level = octant_depth(*npoci, locta, j);
}

int ioctapoi(const int* npoci, const int* npocr, const int* /*nocta*/, const double* coopo,
             const int* locta, const double* rocta) {
  return dravik::detail::octant_leaf_at(OctantView{*npoci, *npocr, locta, rocta}, coopo);
}

void filcloser0(const int* ndimn, const int* npoci, const int* npocr, const int* mclop, int* nclop,
                const int* nocta, int* lclop, const int* locta, const double* rocta,
                const double* vmins, const double* vmaxs, int* ierro, const int* iprin) {
  // The same query as the kernel octree's, with its 50001-entry lists.
  closp30(ndimn, npoci, npocr, mclop, nclop, nocta, lclop, locta, rocta, vmins, vmaxs, ierro,
          iprin);
}

void cmppoifilter(const int* nnode, const int* npoci, const int* nocta, const int* /*npoin*/,
                  const int* nelem, int* locta, int* mark, int* pmark, const int* intmat,
                  int* nrem) {
  *mark += 1;
  const int stamp = *mark;
  auto im = dravik::table(intmat, *nnode);
  auto pm = dravik::vec(pmark);
  for (int ie = 1; ie <= *nelem; ++ie)
    if (im(1, ie) > 0)
      for (int k = 1; k <= 4; ++k) pm(im(k, ie)) = stamp;
  *nrem = filter_leaves(*npoci, *nocta, locta, [&](int ip) { return pm(ip) == stamp; });
}

void cmppoifilterbase(const int* /*nnode*/, const int* ndimn, const int* npoci, const int* npocr,
                      const int* /*nocta*/, const int* npoi0, const int* npoin,
                      const int* /*nelem*/, int* locta, const double* rocta, const double* coord,
                      const int* base, int* mark, int* pmark, const int* /*intmat*/, int* nrem) {
  *nrem = 0;
  *mark += 1;
  const int stamp = *mark;
  auto bs = dravik::vec(base);
  auto pm = dravik::vec(pmark);
  // Every failed point is stamped first, so that one visit cleans a leaf of all of them.
  for (int ip = *npoi0 + 1; ip <= *npoin; ++ip)
    if (bs(ip) <= 0) pm(ip) = stamp;
  const OctantView o{*npoci, *npocr, locta, rocta};
  for (int ip = *npoi0 + 1; ip <= *npoin; ++ip) {
    if (bs(ip) > 0) continue;
    double p[3];
    octree_point(coord, *ndimn, ip, p);
    const int j = dravik::detail::octant_leaf_at(o, p);
    *nrem += filter_leaf(*npoci, locta, j, [&](int iq) { return pm(iq) != stamp; });
  }
}

void setnewpoiidfilter(const int* npoci, const int* nocta, const int* npoi0, const int* /*npoin*/,
                       int* locta, const int* lpoin) {
  auto li = dravik::table(locta, *npoci);
  auto lp = dravik::vec(lpoin);
  for (int j = 1; j <= *nocta; ++j)
    for (int s = 1; s <= li(*npoci, j); ++s)
      if (li(s, j) > *npoi0) li(s, j) = lp(li(s, j));
}

void rempoifilter(const int* /*nnode*/, const int* npoci, const int* npocr, const int* /*nocta*/,
                  const int* /*npoin*/, int* locta, const double* rocta, const int* ipoin,
                  const double* coopo, int* ierro) {
  const int j = dravik::detail::octant_leaf_at(OctantView{*npoci, *npocr, locta, rocta}, coopo);
  auto li = dravik::table(locta, *npoci);
  bool there = false;
  for (int s = 1; s <= li(*npoci, j); ++s) there = there || li(s, j) == *ipoin;
  if (!there) {
    *ierro = 1;
    return;
  }
  filter_leaf(*npoci, locta, j, [&](int ip) { return ip != *ipoin; });
}

void remsrfpoifilter(const int* /*nnode*/, const int* nconi, const int* npoci, const int* nocta,
                     const int* /*npoin*/, const int* /*nboun*/, const int* lpoib, const int* bconi,
                     int* locta, int* nrem) {
  auto lb = dravik::vec(lpoib);
  auto bc = dravik::table(bconi, *nconi);
  *nrem = filter_leaves(*npoci, *nocta, locta,
                        [&](int ip) { return lb(ip) > 0 && bc(4, lb(ip)) <= 1; });
}

void keeppointgeo(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
                  const int* /*nocta*/, const int* /*npoin*/, const double* coord,
                  const double* coopo, const int* locta, const double* rocta, int* ikeep,
                  int* ierro) {
  *ierro = 0;
  *ikeep = 1;
  for_each_own_point(*ndimn, *npoci, *npocr, coord, coopo, locta, rocta, [&](int ip, double d2) {
    if (!(d2 < 1e-30)) return true;
    *ikeep = -ip;
    return false;
  });
}

void keepcloser(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
                const int* /*nocta*/, const int* /*npoin*/, const double* coord,
                const double* coopo, const int* locta, const double* rocta, int* iclos,
                double* dmin, int* ierro) {
  *ierro = 0;
  *dmin = 1e30;
  *iclos = 0;
  for_each_own_point(*ndimn, *npoci, *npocr, coord, coopo, locta, rocta, [&](int ip, double d2) {
    if (d2 < *dmin) {
      *dmin = d2;
      *iclos = ip;
    }
    return true;
  });
}

void keeppointcad(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  const int* nocta, const int* npoin, const double* coord, const double* /*uvcad*/,
                  const double* copoi, const int* locta, const double* rocta, int* ikeep,
                  int* ierro) {
  int iclos = 0;
  double dmin = 1e30;
  keepcloser(ndimn, npoci, npocr, mocta, nocta, npoin, coord, copoi, locta, rocta, &iclos, &dmin,
             ierro);
  *ikeep = dmin <= 1e-6 ? 0 : 1;
}

void findbaseoct(const int* ndimn, const int* nnode, const int* npoci, const int* npocr,
                 const int* nocta, const int* npoin, const int* nelem, const double* coord,
                 const int* base, const int* intmat, const double* coopo, int* ielem,
                 const int* locta, const double* rocta, int* ierro) {
  *ierro = 0;
  *ielem = 0;
  int nclop = 0;
  auto bs = dravik::vec(base);
  const int j = dravik::detail::octant_leaf_at(OctantView{*npoci, *npocr, locta, rocta}, coopo);
  for_each_leaf_point(*npoci, locta, j, [&](int ip) {
    if (!live_base(bs(ip), *nelem, intmat, *nnode)) return true;
    *ielem = bs(ip);
    return false;
  });
  if (*ielem != 0) return;
  double fac = 1;
  for (int t = 0; t < 6; ++t, fac *= 2) {
    double vmins[3], vmaxs[3];
    leaf_box(*npocr, rocta, j, coopo, fac, vmins, vmaxs);
    findbaseoctcloser(ndimn, nnode, npoci, npocr, nocta, npoin, nelem, coord, base, intmat, coopo,
                      ielem, locta, rocta, vmins, vmaxs, &nclop, ierro);
    if (*ierro == 0) return;
  }
  *ierro = 1;
  *ielem = 0;
}

void findbaseoctcloser(const int* /*ndimn*/, const int* nnode, const int* npoci, const int* npocr,
                       const int* /*nocta*/, const int* /*npoin*/, const int* nelem,
                       const double* /*coord*/, const int* base, const int* intmat,
                       const double* /*coopo*/, int* ielem, const int* locta, const double* rocta,
                       const double* vmins, const double* vmaxs, int* nclop, int* ierro) {
  *nclop = 0;
  *ierro = 1;
  auto li = dravik::table(locta, *npoci);
  if (li(*npoci, 1) == 0) return;
  dravik::detail::FilterLeaves leaves;
  if (!leaves.query(OctantView{*npoci, *npocr, locta, rocta}, vmins, vmaxs)) return;
  auto bs = dravik::vec(base);
  int seen = 0;
  for (int i = 0; i < leaves.size(); ++i) {
    const int j = leaves[i];
    const bool more = for_each_leaf_point(*npoci, locta, j, [&](int ip) {
      if (!live_base(bs(ip), *nelem, intmat, *nnode)) return true;
      *ielem = bs(ip);
      return false;
    });
    if (!more) {
      *nclop = seen;
      *ierro = 0;
      return;
    }
    seen += li(*npoci, j);
  }
  *nclop = seen;
}

void uvguess(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
             const int* nocta, const int* npoin, const double* coord, const double* uvcad,
             const double* copoi, double* uvpoi, const int* locta, const double* rocta,
             int* ierro) {
  *ierro = 1;
  double dstmin = 1e30;
  auto uv = dravik::table<2>(uvcad);
  for_each_own_point(*ndimn, *npoci, *npocr, coord, copoi, locta, rocta, [&](int ip, double d2) {
    if (d2 <= dstmin) {
      uvpoi[0] = uv(1, ip);
      uvpoi[1] = uv(2, ip);
      dstmin = d2;
      *ierro = 0;
    }
    return true;
  });
  if (*ierro == 0) return;
  const int j = dravik::detail::octant_leaf_at(OctantView{*npoci, *npocr, locta, rocta}, copoi);
  double fac = 1;
  for (int t = 0; t < 5; ++t, fac *= 2) {
    double vmins[3], vmaxs[3];
    int nclop = 0, ikeep = 0;
    leaf_box(*npocr, rocta, j, copoi, fac, vmins, vmaxs);
    uvguesscloser(ndimn, npoci, npocr, npoin, nocta, coord, uvcad, locta, rocta, copoi, uvpoi,
                  vmins, vmaxs, &nclop, &ikeep, ierro);
    if (*ierro == 0) return;
  }
  *ierro = 1;
}

void uvguesscloser(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* /*npoin*/,
                   const int* /*nocta*/, const double* coord, const double* uvcad, const int* locta,
                   const double* rocta, const double* copoi, double* uvpoi, const double* vmins,
                   const double* vmaxs, int* nclop, int* ikeep, int* ierro) {
  *ikeep = 0;
  *ierro = 1;
  *nclop = 0;
  auto li = dravik::table(locta, *npoci);
  if (li(*npoci, 1) == 0) return;
  dravik::detail::FilterLeaves leaves;
  if (!leaves.query(OctantView{*npoci, *npocr, locta, rocta}, vmins, vmaxs)) return;
  auto co = dravik::table<3>(coord);
  auto uv = dravik::table<2>(uvcad);
  double dstmin = 1e30;
  for (int i = 0; i < leaves.size(); ++i) {
    const int j = leaves[i];
    for_each_leaf_point(*npoci, locta, j, [&](int ip) {
      const double d2 = distance2(co.col(ip), copoi);
      if (d2 <= dstmin) {
        uvpoi[0] = uv(1, ip);
        uvpoi[1] = uv(2, ip);
        dstmin = d2;
        *ierro = 0;
      }
      return true;
    });
    *nclop += li(*npoci, j);
  }
}

}  // extern "C"
