#include "core/kernel/services/normals/vertex_normals.h"

#include <cmath>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::detail::say;
using dravik::ffmt::I;

constexpr int kSurfacePoint = 2;
constexpr int kWarnLines = 5;
constexpr int kFaceErrorLines = 10;

void skip_warning() { say("  ## WARNING: NO BOUNDARY FACE: NORMALS COMPUTATION SKIPPED ").write(); }

double norm2(const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

void add_to(double* v, const double* w, double s = 1.0) {
  for (int i = 0; i < 3; ++i) v[i] += s * w[i];
}

void scale_to_unit(double* v) {
  const double l = std::sqrt(norm2(v));
  for (int i = 0; i < 3; ++i) v[i] /= l;
}

// The averaging routines' view of the boundary: vertex normals sit in bconr(3:5, lpoib(v)); a
// vertex without a record in 1..nboun has no slot, and is left out.
struct Boundary {
  int npoin, nboun;
  dravik::DynTable<const int> bc;
  dravik::DynTable<double> br;
  const int* lpoib;
  double* normal(int v) const {
    if (v < 1 || v > npoin) return nullptr;
    const int ib = lpoib[v - 1];
    return ib >= 1 && ib <= nboun ? br.col(ib) + 2 : nullptr;
  }
  void clear(int first_row, int last_row) const {
    for (int ib = 1; ib <= nboun; ++ib)
      for (int j = first_row; j <= last_row; ++j) br(j, ib) = 0;
  }
};

struct Names {
  const char* warn;   // routine named in the vertex warnings
  const char* faces;  // routine named in the face errors
};

// kr_cheapnor2 and kr_cheapnor3: one body, the triangles weighted by 1 or by twice their area.
void average(const Boundary& bd, const double* coord, const dravik::DynTable<const int>& bf,
             int nface, double* rface, int* mark, int* pmark, bool by_area, const Names& names) {
  bd.clear(3, 5);
  if (nface == 0) {
    skip_warning();
    return;
  }
  const auto rf = dravik::table<3>(rface);
  dravik::kernel::for_each_live_face(bf, nface, [&](int f) {
    double w = 1.0, coog[3];
    if (by_area)
      gnorfa2(&bd.npoin, coord, bf.col(f), rf.col(f), coog, &w);
    else
      gnorfa(&bd.npoin, coord, bf.col(f), rf.col(f));
    for (int k = 1; k <= 3; ++k)
      if (double* n = bd.normal(bf(k, f))) add_to(n, rf.col(f), w);
  });
  ++*mark;
  int nwarn = 0;
  for (int ib = 1; ib <= bd.nboun; ++ib) {
    double* n = bd.br.col(ib) + 2;
    if (norm2(n) > 0) {
      scale_to_unit(n);
      continue;
    }
    if (bd.bc(4, ib) < 0) continue;
    const int v = bd.bc(1, ib);
    ++nwarn;
    if (v >= 1 && v <= bd.npoin) pmark[v - 1] = *mark;
    if (nwarn <= kWarnLines) {
      say((std::string("  ## WARNING: ") + names.warn + ": FOR POINT " + I(v, 10) + " TYPE " +
           I(bd.bc(4, ib), 4) + " CANNOT FIND A VALID NORMAL ")
              .c_str())
          .write();
      if (nwarn == kWarnLines) say(" --- NO MORE WARNINGS PRINTED ").write();
    }
  }
  if (nwarn > 0) {
    // Warnings of a run that goes on: no error tag, which a caller would take for its failure.
    (say(" ## WARNING: ") << names.warn << ": " << nwarn << " WARNINGS DETECTED ").write();
    auto marked = [&](int v) { return v >= 1 && v <= bd.npoin && pmark[v - 1] == *mark; };
    // In place: a marked vertex may take up a partial sum made earlier in the loop.
    dravik::kernel::for_each_live_face(bf, nface, [&](int f) {
      const int a = bf(1, f), b = bf(2, f), c = bf(3, f);
      double *na = bd.normal(a), *nb = bd.normal(b), *nc = bd.normal(c);
      const double zero[3] = {0, 0, 0};
      auto val = [&](const double* n) { return n != nullptr ? n : zero; };
      if (marked(a) && na) add_to(na, val(nc)), add_to(na, val(nb));
      if (marked(b) && nb) add_to(nb, val(nc)), add_to(nb, val(na));
      if (marked(c) && nc) add_to(nc, val(nb)), add_to(nc, val(na));
    });
    int mended = 0;
    for (int ib = 1; ib <= bd.nboun; ++ib) {
      double* n = bd.br.col(ib) + 2;
      if (!marked(bd.bc(1, ib)) || !(norm2(n) > 0)) continue;
      scale_to_unit(n);
      ++mended;
    }
    (dravik::ffmt::List() << mended << " normal(s) corrected ").write();
  }
  int nbad = 0;
  dravik::kernel::for_each_live_face(bf, nface, [&](int f) {
    const double s = norm2(rf.col(f));
    if (!(std::fabs(1 - s) > 0.001)) return;
    if (++nbad <= kFaceErrorLines)
      (say("  ## ERROR: ") << names.faces << ": INVALID/SLIVER FACE" << f << " NORMAL "
                           << std::sqrt(s))
          .write();
    else if (nbad == kFaceErrorLines + 1)
      say("  -- NO MORE ERRORS PRINTED ").write();
  });
  if (nbad > 0)
    (say("  ## ERROR: ") << names.faces << ": " << nbad << " INVALID FACES DETECTED ").write();
}

}  // namespace

extern "C" {

void kr_cheapnor2(const int* /*ndimn*/, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nface, const int* nboun, const double* coord,
                  const int* bface, const int* /*lfasu*/, double* rface, const int* bconi,
                  double* bconr, int* mark, int* pmark, const int* lpoib) {
  const Boundary bd{*npoin, *nboun, dravik::table(bconi, *nconi), dravik::table(bconr, *nconr),
                    lpoib};
  average(bd, coord, dravik::table(bface, *nnode), *nface, rface, mark, pmark, false,
          {"KR_CHEAPNOR2", "KR_CHEAPNORM2"});
}

void kr_cheapnor3(const int* /*ndimn*/, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nface, const int* nboun, const double* coord,
                  const int* bface, const int* /*fsufa*/, const int* /*lfasu*/, double* rface,
                  const int* bconi, double* bconr, int* mark, int* pmark, const int* lpoib) {
  const Boundary bd{*npoin, *nboun, dravik::table(bconi, *nconi), dravik::table(bconr, *nconr),
                    lpoib};
  average(bd, coord, dravik::table(bface, *nnode), *nface, rface, mark, pmark, true,
          {"KR_CHEAPNOR3", "KR_CHEAPNORM3"});
}

void kr_cheapnor(const int* /*ndimn*/, const int* nnode, const int* nconi, const int* nconr,
                 const int* npoin, const int* nface, const int* nboun, const double* coord,
                 const int* bface, const int* /*lfasu*/, const int* bconi, double* bconr,
                 const int* lpoib) {
  if (*nface == 0) {
    skip_warning();
    return;
  }
  const Boundary bd{*npoin, *nboun, dravik::table(bconi, *nconi), dravik::table(bconr, *nconr),
                    lpoib};
  bd.clear(1, static_cast<int>(bd.br.ld));
  const auto bf = dravik::table(bface, *nnode);
  // A deleted triangle names no vertex to add to.
  dravik::kernel::for_each_live_face(bf, *nface, [&](int f) {
    double n[3];
    gnorfa(npoin, coord, bf.col(f), n);
    for (int k = 1; k <= 3; ++k)
      if (double* nv = bd.normal(bf(k, f))) add_to(nv, n);
  });
  int nerr = 0;
  for (int ib = 1; ib <= bd.nboun; ++ib) {
    double* n = bd.br.col(ib) + 2;
    const double s = norm2(n);
    if (s > 0) {
      scale_to_unit(n);
      continue;
    }
    if (++nerr > kWarnLines) continue;
    const int v = bd.bc(1, ib);
    say("  ## ERROR: KR_CHEAPNOR: UNCONNECTED BOUNDARY POINT ? ").write();
    (say("  POINT ") << v << " LPOIB " << (v >= 1 && v <= *npoin ? lpoib[v - 1] : 0)
                     << " NRM =" << s)
        .write();
    if (nerr == kWarnLines) say("  --- NO MORE ERRORS PRINTED ").write();
  }
  if (nerr > 0) {
    (say("  ## ERROR: KR_CHEAPNOR: ") << nerr << " ERRORS DETECTED ").write();
    say("  => CHECK SURFACE MESH ? ").write();
  }
}

void kr_norfa(const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
              const double* coord, const int* bface, double* rface) {
  const auto bf = dravik::table(bface, *nnode);
  const auto rf = dravik::table<3>(rface);
  for (int f = 1; f <= *nface; ++f) {
    if (dravik::kernel::is_live_face(bf, f))
      gnorfa(npoin, coord, bf.col(f), rf.col(f));
    else
      rf(1, f) = rf(2, f) = rf(3, f) = 0;
  }
}

void kr_finormal(const int* npoin, const int* nboun, const int* nconi, const int* nconr,
                 const int* lpoib, const int* bconi, const double* bconr, const int* bface,
                 const double* rfcoo, const double* rface, double* rnorm) {
  const auto bc = dravik::table(bconi, *nconi);
  const auto br = dravik::table(bconr, *nconr);
  rnorm[0] = rnorm[1] = rnorm[2] = 0;
  for (int k = 0; k < 3; ++k) {
    const int v = bface[k];
    const int ib = v >= 1 && v <= *npoin ? lpoib[v - 1] : 0;
    const bool surface = ib >= 1 && ib <= *nboun && bc(4, ib) == kSurfacePoint;
    add_to(rnorm, surface ? br.col(ib) + 2 : rface, rfcoo[k]);
  }
  if (norm2(rnorm) > 0) scale_to_unit(rnorm);
}

}  // extern "C"
