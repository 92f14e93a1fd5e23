#include <cmath>
#include <memory>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/earlier_entries.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/topology/topology.h"

namespace dravik::detail {

namespace {

// The shell of edge (ipoi1, ipoi2) from iele0; ierro from the shell walk, with its message.
struct Shell {
  static constexpr int kCap = 1000;
  int nesue = 0, elsue[kCap], ilsue[kCap];
  int walk(const int* ipoi1, const int* ipoi2, const int* iele0, const int* nnode, const int* nelem,
           const int* intmat, const int* esuel, int* mark, int* tmark) {
    const int mesue = kCap, idiag = 0, npoin = 0;
    int ierro = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
    shell3(nnode, &npoin, nelem, intmat, esuel, tmark, mark, ipoi1, ipoi2, iele0, &mesue, &nesue,
           elsue, ilsue, &ierro, &idiag, &iopen, optet, opfac);
    if (ierro != 0)
      (say("  ## ERROR: ADDSHELL: SHELL3 FAILS IN ADDSHLTET ") << *ipoi1 << *ipoi2).write();
    return ierro;
  }
};

// A diagnostic mesh of the vertices with the candidates as corners.
void frontal_dump(const char* name, int len, int npoin, int nface, int nelem, const double* coord,
                  const int* intmat, const int* coltet, const int* bface, const int* lfasu) {
  if (dbugf < 1) return;  // a fixed name: only when debugging was asked for
  const int three = 3, mpoin = npoin + nface;
  zmfwrtmsh_cor(name, &three, &mpoin, &npoin, &nelem, &nface, coord, intmat, coltet, bface, lfasu,
                len);
}

}  // namespace

}  // namespace dravik::detail

extern "C" {

void faoptpoi0(const int*, const int*, const int* npoin, const double* coord, const int* bface,
               const double*, const double* met, double* coop, double* imet, int*) {
  const int three = 3;
  const double third = 1.0 / 3.0, bary[3] = {third, third, third};
  interpmet(npoin, &three, bface, met, bary, imet);
  double g[3] = {0, 0, 0}, n[3];
  for (int k = 0; k < 3; ++k)
    for (int q = 0; q < 3; ++q) g[q] += coord[3 * (bface[k] - 1) + q] / 3.0;
  gnorfa_out(npoin, coord, bface, n);
  // n' M n with M stored (11, 12, 13, 22, 23, 33).
  const double* m = imet;
  const double nmn = m[0] * n[0] * n[0] + m[3] * n[1] * n[1] + m[5] * n[2] * n[2] +
                     2 * (m[1] * n[0] * n[1] + m[2] * n[0] * n[2] + m[4] * n[1] * n[2]);
  const double h = 0.81649658092772 / std::sqrt(nmn);
  for (int q = 0; q < 3; ++q) coop[q] = g[q] + h * n[q];
}

void addshellcol(const int* ipoi1, const int* ipoi2, const int* iele0, const int* nnode,
                 const int* nelem, const int* intmat, const int* esuel, const int* coltet,
                 int* mark, int* tmark, const int* mesul, int* nesul, int* elsul, int* ierro) {
  using dravik::detail::say;
  dravik::run_entry([&] {
    auto shell = std::make_unique<dravik::detail::Shell>();
    *ierro = shell->walk(ipoi1, ipoi2, iele0, nnode, nelem, intmat, esuel, mark, tmark);
    if (*ierro != 0) return;
    const int stamp = ++*mark;
    for (int k = 0; k < *nesul; ++k) tmark[elsul[k] - 1] = stamp;
    for (int k = 0; k < shell->nesue; ++k) {
      const int t = shell->elsue[k];
      if (tmark[t - 1] == stamp || coltet[t - 1] != 0) continue;
      if (*nesul >= *mesul) {
        (say("  ## ERROR: ADDSHELL: INCREASE MESUL ") << *mesul).write();
        say("  RE-COMPILATION NEEDED ").write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      elsul[(*nesul)++] = t;
      tmark[t - 1] = stamp;
    }
  });
}

void markshellcol(const int* ipoi1, const int* ipoi2, const int* iele0, const int* nnode,
                  const int* nelem, const int* intmat, const int* esuel, int* coltet, int* mark,
                  int* tmark, int* ierro) {
  auto shell = std::make_unique<dravik::detail::Shell>();
  *ierro = shell->walk(ipoi1, ipoi2, iele0, nnode, nelem, intmat, esuel, mark, tmark);
  if (*ierro != 0) return;
  for (int k = 0; k < shell->nesue; ++k) coltet[shell->elsue[k] - 1] = 1;
}

void kr_frontvol(int*, int*, double*, const int* ndimn, const int* nnode, const int*, const int*,
                 const int* mpoin, const int*, const int*, const int*, const int* npoin,
                 const int* nelem, const int* nface, const int*, double* coord, const int* intmat,
                 const int* esuel, const int* bface, const int* lfasu, const int*, const int*,
                 const double*, const int*, const int*, int* lpoib, int* base, const int*, int*,
                 int* tmark, int* fmark, int* mark, double* met, double*, double*, double*, double*,
                 double*, const int*, int*, int* coltet, const int*, int*, int*, int* ledg1,
                 int* ledg2, int* imem) {
  using dravik::detail::say;
  *imem = 0;
  const int np = *npoin, nf = *nface;
  // Checked first, so that a refusal leaves every array as it was.
  if (static_cast<long>(*mpoin) < static_cast<long>(np) + nf) {
    say("  ## ERROR: KR_FRONTAL: NOT ENOUGH MEMORY ").write();
    (say("  INCREASE MPOIN ") << *mpoin).write();
    (say("  NEEDED         ") << np + nf).write();
    *imem = 1;
    return;
  }
  for (int ip = 0; ip < np; ++ip) ledg1[ip] = 0;
  int nbpoi = 0;
  for (int j = 0; j < nf; ++j) {
    if (bface[*nnode * j] <= 0) continue;
    for (int k = 0; k < 3; ++k) {
      const int ip = bface[*nnode * j + k];
      if (ledg1[ip - 1] != 0) continue;
      ledg1[ip - 1] = 1;
      ledg2[nbpoi++] = ip;
    }
  }
  for (int ip = 0; ip < np; ++ip) base[ip] = 0;
  setbase(nnode, npoin, nelem, intmat, base);
  const double hgrad = 1.0;
  const int six = 6;
  for (int j = 1; j <= nf; ++j) {
    const int* tri = bface + *nnode * (j - 1);
    if (tri[0] <= 0) continue;
    const int ip = np + j;
    int ierro = 0;
    faoptpoi0(ndimn, &six, npoin, coord, tri, &hgrad, met, coord + 3 * (ip - 1), met + 6 * (ip - 1),
              &ierro);
    base[ip - 1] = 0;
    lpoib[ip - 1] = 0;
  }
  static constexpr char kFront0[] = "frontal0.meshb", kFront1[] = "frontal1.meshb";
  dravik::detail::frontal_dump(kFront0, sizeof kFront0 - 1, np, nf, *nelem, coord, intmat, coltet,
                               bface, lfasu);
  constexpr int kMesul = 20000, kSweeps = 10;
  std::vector<int> elsul;
  dravik::run_entry(
      [&] {
        elsul.resize(kMesul);
        for (int sweep = 1; sweep <= kSweeps; ++sweep) {
          for (int j = 1; j <= nf; ++j) {
            const int* tri = bface + *nnode * (j - 1);
            if (tri[0] <= 0 || base[np + j - 1] != 0) continue;
            int nesul = 1, ierro = 0;
            elsul[0] = tri[3];
            static constexpr int opposite[3][2] = {{2, 3}, {3, 1}, {1, 2}};
            for (int k = 0; k < 3; ++k) {
              // The face stamps stand for the vertices here: only within their range.
              if (tri[k] > *nface || fmark[tri[k] - 1] != *mark + 1) continue;
              const int a = tri[opposite[k][0] - 1], b = tri[opposite[k][1] - 1];
              addshellcol(&a, &b, &tri[3], nnode, nelem, intmat, esuel, coltet, mark, tmark,
                          &kMesul, &nesul, elsul.data(), &ierro);
            }
            say(" replace insgeogen bt insmetgen ").write();
            // The road of this front stops here: a normal end of the run.
            dravik::raise_exit(DRAVIK_EXIT_NORMAL);
          }
          (say("  rejected ") << 0 << " inserted " << 0).write();
        }
        dravik::detail::frontal_dump(kFront1, sizeof kFront1 - 1, np, nf, *nelem, coord, intmat,
                                     coltet, bface, lfasu);
        dravik::raise_exit(DRAVIK_EXIT_NORMAL);
      },
      [&] { std::vector<int>().swap(elsul); });
}

}  // extern "C"
