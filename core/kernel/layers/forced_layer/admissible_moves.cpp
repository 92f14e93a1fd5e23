#include "core/kernel/layers/forced_layer/admissible_moves.h"

#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kMoveBall = 3000;        // tetrahedra of one ball
constexpr double kUnrestricted = 1.1;  // the fraction of a point no tetrahedron holds back
constexpr int kBins = 11;

// Bin 1 up to 0.1, bin j for (0.1 (j - 1), 0.1 j], bin 11 above 1.
int move_bin(double f) {
  for (int j = 1; j <= 10; ++j)
    if (f <= 0.1 * j) return j;
  return kBins;
}

}  // namespace

extern "C" {

void getmaxmov(const int* /*nnode*/, const int* npoin, const double* coord, const int* intmat,
               const double* volel, const double* coop, const int* ifa, double* maxmov,
               int* ifree) {
  *ifree = 0;
  const int* lf = dravik::kernel::lnofa[*ifa - 1];
  const int face[3] = {intmat[lf[0] - 1], intmat[lf[1] - 1], intmat[lf[2] - 1]};
  double n[3];
  gnorfa_un(npoin, coord, face, n);
  const double* xv = coord + 3L * (intmat[*ifa - 1] - 1);
  double a = 0;
  for (int i = 0; i < 3; ++i) a += (coop[i] - xv[i]) * n[i];
  if (a >= -1e-6) {
    *maxmov = -1;
    *ifree = 1;
    return;
  }
  *maxmov = -*volel / a;
}

}  // extern "C"

namespace dravik::detail {

void report_admissible_moves(const ReadOnly<VolumeMesh>& mesh, const Stamps& st,
                             const double* velem, const TargetMoves& t, int* ledg2) {
  dravik::run_entry([&] {
    setbase(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, st.base);
    const int np = *t.nplay;
    for (int i = 0; i < np; ++i) {
      t.blsiz[i] = kUnrestricted;
      t.vpoin[i] = 0;
    }
    std::vector<int> elsup(kMoveBall), ilsup(kMoveBall);
    const auto dat = dravik::table(t.bldat, t.mldat);
    const auto tets = dravik::table(mesh.intmat, mesh.nnode);
    double smallest = 1.2, longest = 0;
    long long bins[kBins] = {};
    const int mesup = kMoveBall;
    for (int i = 1; i <= np; ++i) {
      const int p = dat(1, i), k = dat(4, i);
      // A point the target mesh did not list has nowhere to go: nothing holds it back.
      if (dat(3, i) != 1 || k < 1 || k > *t.nlnor) {
        ++bins[kBins - 1];
        continue;
      }
      const double* xp = mesh.coord + 3L * (p - 1);
      const double* target = t.blnor + 3L * (k - 1);
      double d = 0;
      for (int c = 0; c < 3; ++c) d += (xp[c] - target[c]) * (xp[c] - target[c]);
      d = std::sqrt(d);
      if (d < 1e-6) {
        dat(2, i) = 1;
        ++bins[kBins - 1];
        continue;
      }
      t.vpoin[i - 1] = d;
      if (d > longest) longest = d;
      int nesup = 0, ierro = 0;
      ball3(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &p,
            &st.base[p - 1], &mesup, &nesup, elsup.data(), ilsup.data(), &ierro);
      if (ierro != 0) {
        (say("  ## ERROR: KR_EXTRBL: WRONG CALL TO BALL3 POINT ") << p).write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      double& f = t.blsiz[k - 1];
      for (int j = 0; j < nesup; ++j) {
        const int ie = elsup[j];
        double maxmov = 0;
        int ifree = 0;
        getmaxmov(&mesh.nnode, mesh.npoin, mesh.coord, &tets(1, ie), &velem[ie - 1], target,
                  &ilsup[j], &maxmov, &ifree);
        // A tetrahedron without a positive volume cannot limit anything.
        if (maxmov > 0 && ifree == 0 && maxmov < f) f = maxmov;
      }
      if (f < smallest) smallest = f;
      ++bins[move_bin(f) - 1];
    }
    for (int j = 1; j <= kBins; ++j)
      (say("") << j << "   " << static_cast<int>(bins[j - 1]) << " perc "
               << 100.0 * static_cast<double>(bins[j - 1]) / np)
          .write();
    (say(" Minimal Max-displacement ") << smallest).write();
    (say(" Maximal un-normalized displacement ") << longest).write();
    int n = np, ierro = 0;
    c_sort_inc(&n, ledg2, t.blsiz, &ierro);
    if (ierro != 0) {
      say("  ## ERROR: CALL TO C_SIRT FAILED ").write();
      dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    }
    for (int r = 0; r < np && r < 10; ++r) {
      const int ipl = ledg2[r];
      (say(" bl-point ") << ipl << "point" << dat(1, ipl) << " size " << t.blsiz[ipl - 1]
                         << " disp " << t.vpoin[ipl - 1])
          .write();
    }
  });
  // The forced mode ends here: it reports and hands no mesh back.
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

}  // namespace dravik::detail

extern "C" {

void kr_extrbl(int* /*nopt*/, int* /*iopt*/, double* /*dopt*/, int* /*ndimn*/, int* nnode,
               int* /*nconi*/, int* /*nconr*/, int* /*mpoin*/, int* /*melem*/, int* /*mface*/,
               int* /*mboun*/, int* npoin, int* nelem, int* /*nface*/, int* /*nboun*/,
               double* coord, int* intmat, int* esuel, int* /*bface*/, int* /*lfasu*/,
               int* /*fsufa*/, int* /*bconi*/, double* /*bconr*/, int* /*npoli*/, int* /*nstol*/,
               int* /*nline*/, int* /*nstos*/, int* /*nsurf*/, int* /*llin1*/, int* /*llin2*/,
               int* /*lsur1*/, int* /*lsur2*/, int* /*bsurf*/, int* /*lpoib*/, int* base,
               int* /*lpoin*/, int* /*pmark*/, int* tmark, int* /*fmark*/, int* mark, double* velem,
               double* /*aface*/, int* mldat, int* nplay, int* nlnor, int* bldat, double* blnor,
               double* blsiz, double* /*dispw*/, double* /*grapw*/, double* /*met*/, int* /*facwp*/,
               int* /*colpoi*/, int* /*coltet*/, int* /*medge*/, int* /*inpoed*/, int* /*ledge*/,
               int* /*ledg1*/, int* ledg2, double* /*fabom*/, double* vpoin, double* /*vpoi1*/,
               double* /*mettmp*/, int* /*imem*/) {
  dravik::detail::report_admissible_moves({.nnode = *nnode,
                                           .npoin = npoin,
                                           .nelem = nelem,
                                           .coord = coord,
                                           .intmat = intmat,
                                           .esuel = esuel},
                                          {.base = base, .tmark = tmark, .mark = mark}, velem,
                                          {.mldat = *mldat,
                                           .nplay = nplay,
                                           .nlnor = nlnor,
                                           .bldat = bldat,
                                           .blnor = blnor,
                                           .blsiz = blsiz,
                                           .vpoin = vpoin},
                                          ledg2);
}

}  // extern "C"
