#include "core/io/kernel_diagnostics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;
using dravik::raise_exit;
using dravik::run_entry;

// Size of the work arrays the retired searches reserved, in their "Mo" of 4,227,136 bytes.
constexpr double kMo = 4227136.0;

}  // namespace

extern "C" {

int zmfwrtboxtri(const char* name, const int* /*ndimn*/, const double* hex, const double* pt1,
                 const double* pt2, const double* pt3, int len) {
  const WriterName file(name, len);
  std::fflush(stdout);
  return guarded([&] {
    return write_sections(file, 2, 3, [&](OutFile& f) {
      f.keyword(ZmfVertices, 11);
      for (int k = 0; k < 8; ++k)
        f.line(ZmfVertices, hex[3 * k], hex[3 * k + 1], hex[3 * k + 2], 0);
      for (const double* p : {pt1, pt2, pt3}) f.line(ZmfVertices, p[0], p[1], p[2], 1);
      f.keyword(ZmfTriangles, 1);
      f.line(ZmfTriangles, 9, 10, 11, 1);
      static constexpr int kSide[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 3, 7, 6},
                                          {1, 4, 8, 5}, {3, 7, 8, 4}, {1, 2, 6, 5}};
      f.keyword(ZmfQuadrilaterals, 6);
      for (const auto& q : kSide) f.line(ZmfQuadrilaterals, q[0], q[1], q[2], q[3], 2);
    });
  });
}

int dravik_createsolet(DravikMesh* msh) {
  if (msh == nullptr) return DRAVIK_WRITE_NOT_CREATED;
  const int ne = msh->nelem > 0 ? msh->nelem : 0;
  return guarded([&] {
    Scratch<double> val(static_cast<std::size_t>(ne), "soltet");
    for (int e = 0; e < ne; ++e) {
      double c[3] = {0.0, 0.0, 0.0};
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) c[i] += msh->coord[msh->intmat[e][k] - 1][i] / 4.0;
      val[e] = std::cos(c[0] * c[0] * c[1] * c[2]);
    }
    static const char kName[] = "soltet.sol";
    const int one = 1;
    return zmfwrtelsol(kName, &msh->ndimn, &one, &ne, val.data(),
                       static_cast<int>(sizeof kName - 1));
  });
}

void c_setbconi4(const int* /*mpoin*/, const int* mboun, const int* mface, const int* lpoib,
                 const int* bface, const int* lfasu, int* bconi) {
  const int nb = *mboun > 0 ? *mboun : 0, nf = *mface > 0 ? *mface : 0;
  run_entry([&] {
    // Up to three distinct references a boundary vertex, and how many it met.
    Scratch<int> refs(3 * static_cast<std::size_t>(nb) + 1, "c_setbconi4");
    Scratch<int> nref(static_cast<std::size_t>(nb) + 1, "c_setbconi4");
    for (int b = 0; b < nb; ++b) nref[b] = 0;
    for (int f = 0; f < nf; ++f)
      for (int j = 0; j < 3; ++j) {
        const int b = lpoib[bface[4 * f + j] - 1] - 1, r = lfasu[f];
        if (b < 0) continue;
        const int held = nref[b] < 3 ? nref[b] : 3;
        bool known = false;
        for (int k = 0; k < held && !known; ++k) known = refs[3 * b + k] == r;
        if (known) continue;
        if (nref[b] < 3) refs[3 * b + nref[b]] = r;
        ++nref[b];
      }
    int nsurf = 0, nline = 0;
    for (int b = 0; b < nb; ++b) {
      int* row = bconi + 6 * b;
      if (nref[b] == 0) {
        say("  ## ERROR c_setbconi4 : nref %d iVer %d\n", nref[b], row[0]);
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (nref[b] == 1) {
        ++nsurf;
      } else {
        row[3] = 1;
        row[4] = 1;
        ++nline;
      }
    }
    say("  %10d surface points \n", nsurf);
    say("  %10d points on lines \n", nline);
    say("  %10d corner points\n", 0);
  });
}

void getcrossfaces(const int* /*npoin*/, const double* /*coord*/, const int* nface,
                   const int* /*bface*/, int* /*nfacr*/, int* /*lfacr*/, int* /*ierro*/) {
  say("  call of getcrossfaces (slfintrsctfa), allocated %4.2lf Mo\n",
      (52.0 * *nface + 238662548.0) / kMo);
  say(" This routine is deprecated \n");
  raise_exit(DRAVIK_EXIT_USAGE);
}

void getcrossfaces2(const int* ndimn, const int* n2dim, const int* nface, ...) {
  const double nf = *nface;
  say("  call of blchkoc, allocated %4.2lf Mo\n",
      (8.0 * (*n2dim * nf + 2.0 * *ndimn * 2200001.0) + 4.0 * nf + 60.0 * 2200001.0 + 1062440.0) /
          kMo);
  say(" this feature is depreacted ! \n");
  raise_exit(DRAVIK_EXIT_USAGE);
}

void wrtdomainfile(const int*, const int*, const int*, const int*, const int*, const int*,
                   const int*, const double*, const int*, const double*, const int*) {
  say(" this function is deprectad \n");
  raise_exit(DRAVIK_EXIT_USAGE);
}

}  // extern "C"
