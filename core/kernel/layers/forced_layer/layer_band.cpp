#include "core/kernel/layers/forced_layer/layer_band.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

// The face ball of a base vertex: its capacity as the layer code has always used it.
constexpr int kBallFaces = 500;
struct BandBallFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER BAND BALL FACES";
};
struct BandBallLinks : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER BAND BALL LINKS";
};

// Local vertices of the face opposite each vertex of a tetrahedron.
constexpr int kFaceOf[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

// The tetrahedron under test: its vertices, those of the next layer (colour ilay2) and the
// successor links.
struct Band {
  const int* v;
  const int* colpoi;
  const int* ledg2;
  int ilay2;
  bool upper(int x) const { return colpoi[x - 1] == ilay2; }
  // Whether some vertex of the tetrahedron in the next layer is the successor of y.
  bool lifts(int y) const {
    for (int k = 0; k < 4; ++k)
      if (upper(v[k]) && ledg2[y - 1] == v[k]) return true;
    return false;
  }
};

// One base vertex: the next-layer vertices of the tetrahedron that succeed a vertex of a base
// face around it; three make the prism's top.
bool one_base(const Band& band, const dravik::DynTable<const int>& fac, const int* faces, int n) {
  for (int k = 0; k < n; ++k) {
    int count = 0;
    for (int x = 0; x < 4; ++x) {
      if (!band.upper(band.v[x])) continue;
      for (int j = 1; j <= 3; ++j)
        if (band.ledg2[fac(j, faces[k]) - 1] == band.v[x]) {
          ++count;
          break;
        }
    }
    if (count == 3) return true;
  }
  return false;
}

// Pairs (y, x) with y a vertex of face f and x a next-layer vertex succeeding it: u of them,
// v of those with y on the base edge h-g. Two pairs off that edge make a layer element.
int edge_pairs(const Band& band, const dravik::DynTable<const int>& fac, int f, int h, int g) {
  int u = 0, w = 0;
  for (int j = 1; j <= 3; ++j) {
    const int y = fac(j, f);
    for (int x = 0; x < 4; ++x) {
      if (!band.upper(band.v[x]) || band.ledg2[y - 1] != band.v[x]) continue;
      ++u;
      if (y == h || y == g) ++w;
    }
  }
  if (u != 2) return -1;  // undecided on this face
  return w != 2 ? 1 : 0;
}

enum class Verdict { out, in, no_ball, no_edge };

// Two base vertices h, g: the first face around h holding g decides, or else its neighbour
// across the edge h-g.
Verdict two_base(const Band& band, const dravik::DynTable<const int>& fac,
                 const dravik::DynTable<const int>& fsu, const int* faces, int n, int h, int g) {
  for (int k = 0; k < n; ++k) {
    const int f = faces[k];
    if (fac(1, f) != g && fac(2, f) != g && fac(3, f) != g) continue;
    int third = 0;
    for (int j = 1; j <= 3 && third == 0; ++j)
      if (fac(j, f) != h && fac(j, f) != g) third = j;
    if (third == 0) return Verdict::no_edge;
    const int here = edge_pairs(band, fac, f, h, g);
    if (here >= 0) return here == 1 ? Verdict::in : Verdict::out;
    // A missing neighbour cannot complete the prism.
    const int across = fsu(third, f);
    if (across <= 0) return Verdict::out;
    return edge_pairs(band, fac, across, h, g) == 1 ? Verdict::in : Verdict::out;
  }
  return Verdict::out;
}

Verdict around_base(const Band& band, const int* nnode, const int* npoin, const int* nface,
                    const int* bface, const int* fsufa, int* fmark, int* mark, const int* basefr,
                    int nbase, int h, int g) {
  // The leases end with this call, before any exit is raised by the caller.
  dravik::WorkLease<BandBallFaces> faces(kBallFaces);
  dravik::WorkLease<BandBallLinks> links(kBallFaces);
  int cap = kBallFaces, n = 0, ierro = 0;
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, &h, &basefr[h - 1], &cap, &n, faces.data(),
         links.data(), &ierro);
  if (ierro != 0) return Verdict::no_ball;
  const auto fac = dravik::table(bface, *nnode);
  if (nbase == 1) return one_base(band, fac, faces.data(), n) ? Verdict::in : Verdict::out;
  return two_base(band, fac, dravik::table(fsufa, *nnode), faces.data(), n, h, g);
}

}  // namespace

extern "C" {

void isinbl(const int*, const int* nnode, const int* npoin, const int*, const int* nface,
            const double*, const int* intmat, const int* bface, const int* fsufa, int* fmark,
            int* mark, const int* basefr, const int* colpoi, const int* ledg2, const int* ilay1,
            const int* ilay2, int* ans) {
  *ans = 0;
  const int* v = intmat;
  for (int k = 0; k < 4; ++k)
    if (v[k] <= 0 || colpoi[v[k] - 1] == 0) return;
  const Band band{v, colpoi, ledg2, *ilay2};
  int base[4], nbase = 0, nup = 0;
  for (int k = 0; k < 4; ++k) {
    if (colpoi[v[k] - 1] == *ilay1) base[nbase++] = v[k];
    if (band.upper(v[k])) ++nup;
  }
  if (nbase == 4 || nup == 4) return;
  if (nbase == 3) {
    for (int l = 0; l < 4; ++l) {
      if (!band.upper(v[l])) continue;
      for (int j : kFaceOf[l])
        if (ledg2[v[j - 1] - 1] == v[l]) {
          *ans = 1;
          return;
        }
    }
    return;
  }
  if (nbase == 0) {
    say("  ## ERROR: THIS CASE SHOULD NOT EXIT ").write();
    (say(" tet  = [") << v[0] << v[1] << v[2] << v[3] << "]").write();
    (say("color = [") << colpoi[v[0] - 1] << colpoi[v[1] - 1] << colpoi[v[2] - 1]
                      << colpoi[v[3] - 1] << "]")
        .write();
    (say(" ilay1,ilay2 ") << *ilay1 << *ilay2).write();
    (say(" ntyp1 ") << nbase).write();
    (say(" ntyp2 ") << nup).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  const int h = base[0], g = nbase == 2 ? base[1] : 0;
  const Verdict r =
      around_base(band, nnode, npoin, nface, bface, fsufa, fmark, mark, basefr, nbase, h, g);
  if (r == Verdict::no_ball) {
    (say("  ## ERROR: ISINBL: CANNOT GET BALLFR OF POINT ") << h).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  if (r == Verdict::no_edge) {
    (say("  ## ERROR: ISINBL: CANNOT FIND EDGE ") << h << g).write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  *ans = r == Verdict::in ? 1 : 0;
}

void quabl(const int* ndimn, const int* nnode, const int*, const int* npoin, const int* nelem,
           const int* nface, const int* iele0, const int* iele1, const int* intmat,
           const double* coord, const int* bface, const int* fsufa, int* fmark, int* mark,
           const int* basefr, const int* colpoi, int* coltet, const int* ledg2, const int* ilay1,
           const int* ilay2, double* qelem, int* ncol, const int*) {
  *ncol = 0;
  const auto tet = dravik::table(intmat, *nnode);
  dravik::kernel::for_each_live_tet_in(tet, *iele0, *iele1, [&](int ie) {
    int ans = 0;
    isinbl(ndimn, nnode, npoin, nelem, nface, coord, tet.col(ie), bface, fsufa, fmark, mark, basefr,
           colpoi, ledg2, ilay1, ilay2, &ans);
    qelem[ie - 1] = ans == 1 ? 1.0 : 0.0;
    if (ans != 1) return;
    coltet[ie - 1] = 1;
    ++*ncol;
  });
}

}  // extern "C"
