#include "core/kernel/volume/point_filter.h"

#include "core/foundation/table.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/search/point_octree.h"

namespace {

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
void for_each_leaf_point(int ndimn, int npoci, int npocr, const double* coord, const double* coopo,
                         const int* locta, const double* rocta, Visit visit) {
  const OctantView o{npoci, npocr, locta, rocta};
  const int j = dravik::detail::octant_leaf_at(o, coopo);
  auto li = dravik::table(locta, npoci);
  for (int s = 1; s <= li(npoci, j); ++s) {
    const int ip = li(s, j);
    double p[3];
    octree_point(coord, ndimn, ip, p);
    if (!visit(ip, distance2(p, coopo))) return;
  }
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

int ioctapoi(const int* npoci, const int* npocr, const int* /*nocta*/, const double* coopo,
             const int* locta, const double* rocta) {
  return dravik::detail::octant_leaf_at(OctantView{*npoci, *npocr, locta, rocta}, coopo);
}

void keeppointgeo(const int* ndimn, const int* npoci, const int* npocr, const int* /*mocta*/,
                  const int* /*nocta*/, const int* /*npoin*/, const double* coord,
                  const double* coopo, const int* locta, const double* rocta, int* ikeep,
                  int* ierro) {
  *ierro = 0;
  *ikeep = 1;
  for_each_leaf_point(*ndimn, *npoci, *npocr, coord, coopo, locta, rocta, [&](int ip, double d2) {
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
  for_each_leaf_point(*ndimn, *npoci, *npocr, coord, coopo, locta, rocta, [&](int ip, double d2) {
    if (d2 < *dmin) {
      *dmin = d2;
      *iclos = ip;
    }
    return true;
  });
}

}  // extern "C"
