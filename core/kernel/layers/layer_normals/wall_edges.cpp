#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/line_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr double kPi = 3.14159265358979;
constexpr double kNearParallel = 0.70710678118654;  // cos 45 degrees
constexpr int kMarkedSurface = -10000;

// Ends of side k of a face (positions in bface) for the wall tagging and the edge numbering.
constexpr int kTagSide[3][2] = {{2, 3}, {1, 3}, {1, 2}};
constexpr int kNumberSide[3][2] = {{2, 3}, {3, 1}, {1, 2}};

// The cosine of the angle between two unit face normals, clamped against rounding.
double normals_cosine(const double* rf, const double* rg) {
  return std::clamp(rf[0] * rg[0] + rf[1] * rg[1] + rf[2] * rg[2], -1.0, 1.0);
}

// Degrees across an edge from the cosine of its face normals: below 180 where the test vertex
// lies behind the first face's right-hand normal.
double edge_angle(double volume, double cosine) {
  const double theta = std::acos(cosine);
  return volume >= 0 ? 180.0 - theta * 180.0 / kPi : (theta + kPi) * 180.0 / kPi;
}

[[noreturn]] void wrong_neighbours(const char* who, dravik::DynTable<const int> bface, int is1,
                                   int is2, int f, int g) {
  (say(who) << "").write();
  (say("  EDGE    ") << is1 << is2).write();
  (say("  FACE 1  ") << bface(1, f) << bface(2, f) << bface(3, f)).write();
  if (g > 0)
    (say("  FACE 2  ") << bface(1, g) << bface(2, g) << bface(3, g)).write();
  else
    (say("  FACE 2  ") << g).write();
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// The side l of face g whose neighbour is f, 0 when g does not link back.
int back_side(dravik::DynTable<const int> fsufa, int g, int f) {
  if (g <= 0) return 0;
  for (int l = 1; l <= 3; ++l)
    if (fsufa(l, g) == f) return l;
  return 0;
}

// Numbers side k of face f and hands the number to the face across; the ends come from the
// side table `sides`. Returns the neighbour face and its side through g and l.
void number_edge(const char* wrong, const int (&sides)[3][2], dravik::DynTable<const int> bface,
                 dravik::DynTable<const int> fsufa, dravik::DynTable<int> esufa, int medge,
                 int& nedge, dravik::Table<int, 2> inpoed, int f, int k, int& g, int& l,
                 const char* full) {
  if (nedge >= medge) {
    (say(full) << medge).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  ++nedge;
  esufa(k, f) = nedge;
  const int is1 = bface(sides[k - 1][0], f), is2 = bface(sides[k - 1][1], f);
  inpoed(1, nedge) = is1;
  inpoed(2, nedge) = is2;
  g = fsufa(k, f);
  l = back_side(fsufa, g, f);
  if (l == 0) wrong_neighbours(wrong, bface, is1, is2, f, g);
  esufa(l, g) = nedge;
}

void check_capacity(const char* who, int medge, int nface) {
  if (medge >= 3 * nface) return;
  (say(who) << medge).write();
  (say("  MUST BE 3*nface ") << 3 * nface).write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace

extern "C" {

void blcad(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
           const double* coord, const int*, const int*, const int* bface_, const int* fsufa_,
           const int* lfasu, const int* nsurf, int* blref, const int*, int*, int*, int*,
           const int* mldat, const int*, const int* nplay, const int*, int* bldat_, const int*,
           const int* blprv, const double* rface_, const int* medge, int* nedge, int* inpoed_,
           int* ledge, int* esufa_, double* vedge) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto esufa = dravik::table(esufa_, *nnode);
  const auto bldat = dravik::table(bldat_, *mldat);
  const auto inpoed = dravik::table<2>(inpoed_);
  const auto rface = dravik::table<3>(rface_);
  const auto xyz = dravik::table<3>(coord);
  const int nf = *nface, np = *nplay;

  check_capacity("  ## ERROR: BLCAD: INCREASE MEDGE ", *medge, nf);
  std::fill(esufa_, esufa_ + static_cast<std::ptrdiff_t>(*nnode) * nf, 0);
  std::fill(ledge, ledge + 3 * nf, 0);
  std::fill(vedge, vedge + 3 * nf, 0.0);
  for (int iv = 1; iv <= np; ++iv) bldat(2, iv) = 0;
  *nedge = 0;

  auto layer_point = [&](int ip) {
    const int iv = std::abs(blprv[ip - 1]);
    if (iv < 1 || iv > np) {
      (say("  ## ERROR: BLCAD: WRONG BLPRV LINK ") << iv).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    return iv;
  };

  bool warned = false;
  for (int f = 1; f <= nf; ++f) {
    if (bface(1, f) <= 0 || blref[lfasu[f - 1] - 1] != 1) continue;
    for (int k = 1; k <= 3; ++k) {
      if (esufa(k, f) != 0) continue;
      int g = 0, l = 0;
      number_edge("  ## ERROR: BLCAD: WRONG FACES, WRONG NEIG. DATA BASE ", kTagSide, bface, fsufa,
                  esufa, *medge, *nedge, inpoed, f, k, g, l, "  ## ERROR: BLCAD: INCRESE MEDGE ");
      const int ie = *nedge;
      const int iv1 = layer_point(inpoed(1, ie)), iv2 = layer_point(inpoed(2, ie));

      const double c = normals_cosine(rface.col(f), rface.col(g));
      const double vol = volsimp(xyz.col(bface(1, f)), xyz.col(bface(2, f)), xyz.col(bface(3, f)),
                                 xyz.col(bface(l, g)));
      const double angle = edge_angle(vol, c);
      vedge[ie - 1] = angle;

      const int rg = lfasu[g - 1];
      const int kind = blref[rg - 1];
      int tag = 2;
      if (kind == 1)
        tag = angle <= 160 ? 5 : angle >= 240 ? 4 : 0;
      else if (kind == -1)
        tag = 3;
      ledge[ie - 1] = tag;
      if (tag != 0) {
        bldat(2, iv1) = std::max(bldat(2, iv1), tag);
        bldat(2, iv2) = std::max(bldat(2, iv2), tag);
      }

      if (kind != 1 && kind != -1 && kind != kMarkedSurface && std::fabs(c) > kNearParallel) {
        const int rf = lfasu[f - 1];
        std::printf("%s%s%s%s\n",
                    dravik::ffmt::A("   ## WARNING: BLCAD: OPEN BOUNDARY LAYER ").c_str(),
                    dravik::ffmt::A("   BETWEEN SURFS ").c_str(),
                    dravik::ffmt::I(std::min(rf, rg), 10).c_str(),
                    dravik::ffmt::I(std::max(rf, rg), 10).c_str());
        blref[rg - 1] = kMarkedSurface;
        warned = true;
      }
    }
  }

  if (warned) {
    say("  ## WARNING: BLCAD: CHECK BODY NUMBERS dravik.inp.ggen OR body.surf FILES  ").write();
    for (int r = 0; r < *nsurf; ++r)
      if (blref[r] == kMarkedSurface) blref[r] = 0;
  }

  if (dbugf > 0) {
    const int none = 0;
    const int mpoin = *npoin;
    zmfwrtmshblpbc("bcpoint2.meshb", ndimn, &mpoin, &none, nface, coord, nullptr, bface_, lfasu,
                   nplay, bldat_, 14);
    say("  ").write();
  }
}

void bledg(const int*, const int* nnode, const int*, const int* nface, const double*, const int*,
           const int*, const int* bface_, const int* fsufa_, const int*, const int*, const int*,
           const int*, int*, int*, int*, const int* medge, int* nedge, int* inpoed_, int* esufa_,
           const int* nfabo, const int* lfabo) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto esufa = dravik::table(esufa_, *nnode);
  const auto inpoed = dravik::table<2>(inpoed_);
  check_capacity("  ## ERROR: BLEDG: INCREASE MEDGE ", *medge, *nface);
  *nedge = 0;
  std::fill(esufa_, esufa_ + static_cast<std::ptrdiff_t>(*nnode) * *nface, 0);
  for (int i = 0; i < *nfabo; ++i) {
    const int f = lfabo[i];
    for (int k = 1; k <= 3; ++k) {
      if (esufa(k, f) != 0) continue;
      int g = 0, l = 0;
      number_edge("  ## ERROR: BLEDG: WRONG FACES, WRONG NEIG. DATA BASE ", kNumberSide, bface,
                  fsufa, esufa, *medge, *nedge, inpoed, f, k, g, l,
                  "  ## ERROR: BLEDG: INCRESE MEDGE ");
    }
  }
}

void bltagp(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
            const int* nface, const double* coord, const int* lpoib, const int* lpoin,
            const int* intmat_, const int* esuel_, const int* bface_, const int* fsufa_,
            const int* lfasu, const int*, const int* blref, const int* base, int* mark, int* pmark,
            int*, int* tmark, const int* mldat, const int* nplay, const int*, int* bldat_,
            const int*, const int* blprv, const double* rface_, const int* medge, int* nedge,
            int* inpoed_, int* ledge, double* vedge) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  const auto bldat = dravik::table(bldat_, *mldat);
  const auto inpoed = dravik::table<2>(inpoed_);
  const auto rface = dravik::table<3>(rface_);
  const auto xyz = dravik::table<3>(coord);

  int ierro = 0;
  getedgfr2(ndimn, nnode, npoin, nelem, medge, nedge, intmat_, esuel_, lpoib, lpoin, base, pmark,
            tmark, mark, inpoed_, ledge, &ierro);
  (say("  blptagp: nedge ") << *nedge).write();
  // A partial listing would leave edges untagged without a word.
  if (ierro != 0) dravik::raise_exit(*nedge >= *medge ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);

  for (int ie = 1; ie <= *nedge; ++ie) {
    const int is1 = inpoed(1, ie), is2 = inpoed(2, ie), e = ledge[ie - 1];
    int iloc = 0, f = 0, j = 0;
    for (int i = 1; i <= 4 && iloc == 0; ++i) {
      if (esuel(i, e) >= 0) continue;
      const int cand = -esuel(i, e);
      for (int k = 1; k <= 3; ++k) {
        const int a = bface(kTagSide[k - 1][0], cand), b = bface(kTagSide[k - 1][1], cand);
        if ((a == is1 && b == is2) || (a == is2 && b == is1)) {
          iloc = i, f = cand, j = k;
          break;
        }
      }
    }
    if (iloc == 0) {
      say(" ## ERROR: BLTAGP: NOT A BDRY TET ").write();
      (say(" EDGE ") << is1 << is2).write();
      (say(" ELEM ") << intmat(1, e) << intmat(2, e) << intmat(3, e) << intmat(4, e)).write();
      (say(" VOIS ") << esuel(1, e) << esuel(2, e) << esuel(3, e) << esuel(4, e)).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const int g = fsufa(j, f);
    const int* a = intmat.col(e);
    const int tri[3] = {a[dravik::kernel::lnofa[iloc - 1][0] - 1],
                        a[dravik::kernel::lnofa[iloc - 1][1] - 1],
                        a[dravik::kernel::lnofa[iloc - 1][2] - 1]};
    const int m = back_side(fsufa, g, f);
    auto wrong = [&](int d) {
      say("  ## ERROR: BLTAGP: WRONG FACES ").write();
      (say("  EDGE    ") << is1 << is2).write();
      (say("  ELEM    ") << a[0] << a[1] << a[2] << a[3]).write();
      (say("  VOIS    ") << esuel(1, e) << esuel(2, e) << esuel(3, e) << esuel(4, e)).write();
      (say("  FACE 1  ") << bface(1, f) << bface(2, f) << bface(3, f)).write();
      if (g > 0) (say("  FACE 2  ") << bface(1, g) << bface(2, g) << bface(3, g)).write();
      (say("  TET-LOC ") << tri[0] << tri[1] << tri[2] << d).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    };
    if (m == 0) wrong(0);
    double angle = 180;
    if (blref[lfasu[f - 1] - 1] != 0 && blref[lfasu[g - 1] - 1] != 0) {
      const double* pa = xyz.col(tri[0]);
      const double* pb = xyz.col(tri[1]);
      const double* pc = xyz.col(tri[2]);
      const double* pd = xyz.col(bface(m, g));
      // Four evaluations in rotated orders: the largest is the least spoilt by rounding.
      const double vol = std::max(std::max(volsimp(pa, pb, pc, pd), volsimp(pb, pc, pa, pd)),
                                  std::max(volsimp(pc, pb, pd, pa), volsimp(pd, pa, pc, pb)));
      const double c = normals_cosine(rface.col(f), rface.col(g));
      angle = edge_angle(vol, c);
    }
    vedge[ie - 1] = angle;
  }

  for (int ie = 1; ie <= *nedge; ++ie) {
    const int iv1 = std::abs(blprv[inpoed(1, ie) - 1]), iv2 = std::abs(blprv[inpoed(2, ie) - 1]);
    if (iv1 == 0 || iv2 == 0) continue;
    if (iv1 > *nplay || iv2 > *nplay) {
      (say("  ## ERROR: BLTAGP: WRONG BLPRV LINK ") << std::max(iv1, iv2)).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const int raise = vedge[ie - 1] <= 160 ? 2 : vedge[ie - 1] >= 240 ? 1 : 0;
    bldat(2, iv1) = std::max(bldat(2, iv1), raise);
    bldat(2, iv2) = std::max(bldat(2, iv2), raise);
  }

  if (dbugf > 0) {
    const int none = 0;
    zmfwrtmshblpbc("bcpoint.meshb", ndimn, npoin, &none, nface, coord, nullptr, bface_, lfasu,
                   nplay, bldat_, 13);
    if (const std::string dump = dravik::detail::dump_name("edge.meshb"); !dump.empty())
      zmfwrtedg2(dump.c_str(), ndimn, npoin, nedge, nface, bface_, lfasu, coord, inpoed_, vedge,
                 static_cast<int>(dump.size()));
  }
}

}  // extern "C"
