#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/multilevel.h"
#include "core/kernel/generation/multilevel/multilevel_forms.h"
#include "core/kernel/services/metric_algebra/density.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/volume/volume_services/metric_filter.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace dravik::detail {

namespace {

namespace ff = ffmt;

void print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// Positions of the largest, middle and smallest of three eigenvalues.
struct Order {
  int large, middle, small;
};

Order largest_first(const double* l) {
  if (l[0] >= l[1] && l[0] >= l[2]) return l[2] <= l[1] ? Order{0, 1, 2} : Order{0, 2, 1};
  if (l[1] >= l[0] && l[1] >= l[2]) return l[2] <= l[0] ? Order{1, 0, 2} : Order{1, 2, 0};
  return l[1] <= l[0] ? Order{2, 0, 1} : Order{2, 1, 0};
}

Order smallest_first(const double* l) {
  const int small = (l[1] >= l[0] && l[2] >= l[0]) ? 0 : (l[0] >= l[1] && l[2] >= l[1]) ? 1 : 2;
  const int a = (small + 1) % 3, b = (small + 2) % 3;
  const int first = std::min(a, b), second = std::max(a, b);
  return l[first] >= l[second] ? Order{first, second, small} : Order{second, first, small};
}

// The coarsening of one vertex into d; true when it stays anisotropic. Directions already
// coarser than the coarsened finest one are left alone.
bool coarsen(const double* l, double fac, const Order& o, double* d) {
  std::copy(l, l + 3, d);
  const double big = d[o.large] / fac;
  d[o.large] = big;
  if (d[o.small] >= big) {
    d[0] = d[1] = d[2] = big;
    return false;
  }
  if (d[o.middle] >= big) {
    d[o.middle] /= fac;
    d[o.small] = std::min(d[o.middle], d[o.small]);
  }
  return true;
}

double seconds(mytime& t) { return getTime(&t); }

// The tetrahedra and counts the density of a level reads.
ReadOnly<VolumeMesh> surface_and_volume(const int* npoin, const int* nelem, const int* nface,
                                        const double* coord, const int* intmat) {
  return {.ndimn = 3,
          .nnode = 4,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .intmat = intmat};
}

}  // namespace

void coarsen_metrics(int npoin, const LevelMetric& lm, double fac) {
  auto val = table<3>(lm.eigval);
  auto vec = table<9>(lm.eigvec);
  auto metd = table<6>(lm.metd);
  for (int ip = 1; ip <= npoin; ++ip) {
    double d[3];
    const bool aniso = coarsen(val.col(ip), fac, largest_first(val.col(ip)), d);
    if (lm.eigvad != nullptr) std::copy(d, d + 3, lm.eigvad + 3L * (ip - 1));
    if (lm.anisopt != nullptr) lm.anisopt[ip - 1] = aniso ? 1 : 0;
    getmet3(d, vec.col(ip), metd.col(ip));
  }
}

int first_level_factor(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                       const LevelSettings& set, const LevelMetric& lm, int idiag) {
  double& fac = *lm.fac;
  if (fac <= 0) fac = 1;
  const int ndimn = 3, nnode = 4, nnmet = 6;
  for (int nit = 1;; ++nit) {
    fac *= set.fael * set.fael;
    if (fac > set.facm) return 2;
    if (idiag >= 1)
      print("Iteration " + ff::I(nit, 3) + " enmetthres enlarging with factor " +
            ff::F(fac, 15, 1));
    coarsen_metrics(*mesh.npoin, lm, fac);
    *lm.dens1 = metdens(&ndimn, &nnode, &nnmet, mesh.npoin, mesh.nelem, mesh.nface, mesh.intmat,
                        bnd.bface, bnd.lfasu, mesh.coord, lm.metd);
    if (idiag >= 1)
      print("              enmetthres mesh density obtained " + ff::F(*lm.dens1, 15, 1));
    if (*lm.dens1 <= set.dentar) return 0;
  }
}

namespace {

// The largest squared size over every vertex's coarsened eigenvalues.
double largest_size2(int npoin, const double* eigvad) {
  double d2max = 0;
  for (long k = 0; k < 3L * npoin; ++k) d2max = std::max(d2max, 1 / eigvad[k]);
  return d2max;
}

// "iocta, v" for the octants that exist among the first twenty.
void print_octant_volumes(const FilterTree& tree) {
  auto om = table<18>(tree.ocmet);
  auto ao = table<9>(tree.anisoct);
  for (int j = 1; j <= std::min(20, *tree.nocta); ++j) {
    const double v = ao(9, j) == 1 ? om(7, j) * om(8, j) * om(9, j) : std::pow(om(7, j), 3);
    (say("iocta, v") << j << 1 / v).write();
  }
}

struct LevelStats {
  int npfil = 0;
  int kstat[4] = {0, 0, 0, 0};
  mytime keep, ins;
  LevelStats() {
    initTime(&keep);
    initTime(&ins);
  }
  void print(int npfro) {
    const double nrej = npfil - npfro;
    (say("kstat") << kstat[0] << kstat[1] << kstat[2] << kstat[3] << kstat[0] + kstat[2]).write();
    (say("rstat 1") << kstat[0] / nrej << kstat[1] / nrej).write();
    (say("rstat 2") << kstat[2] / static_cast<double>(npfro)
                    << kstat[3] / static_cast<double>(npfro))
        .write();
    (say("istat(2)/istat(1)*100") << 100.0 * kstat[1] / kstat[0]).write();
    (say("istat(2)/istat(1)*100") << 100.0 * kstat[3] / kstat[2]).write();
    (say("tkeep tins") << seconds(keep) << seconds(ins)).write();
  }
};

}  // namespace

int filter_level(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, const Stamps& st,
                 const LevelSettings& set, const LevelMetric& lm, const FilterTree& tree,
                 const KeptFront& front, int& ilast) {
  const int ianiso = set.istrad >= 4 && set.istrad <= 6 ? set.istrad - 4 : 0;
  const int ilocmet = set.istrad >= 4 && set.istrad <= 6 ? 1 : 0;
  const int iskip = 1, ndimn = 3;
  (say("inaniso, ilocmet") << ianiso << ilocmet).write();
  *st.mark += 1;
  *front.npfro = 0;
  ilast = 0;
  int ierro = 0;
  LevelStats stats;
  double& fac = *lm.fac;
  const int npoin = *mesh.npoin;
  auto coord = table<3>(mesh.coord);
  auto metd = table<6>(lm.metd);
  auto eigvad = table<3>(lm.eigvad);
  auto eigvec = table<9>(lm.eigvec);

  bool first = fac < 0;
  for (;;) {
    if (first) {
      fac = 0.5;
      // The first factor tried is 0.5 fael^2; a density never reached leaves the last level.
      first_level_factor(mesh, bnd, set, lm, set.idiag - 1);
      if (set.idiag > 0)
        print("enmetfil first iteration, dentar = " + ff::F(set.dentar, 15, 1) +
              " got fac = " + ff::F(fac, 8, 1));
      first = false;
    } else {
      fac /= set.fael * set.fael;
      if (fac <= 1) {
        fac = 1;
        ilast = 1;
      }
      if (set.idiag > 0) print("enmetfil trying with fac = " + ff::F(fac, 8, 1));
      if (ilast == 0) coarsen_metrics(npoin, lm, fac);
    }

    double d2max = 0;
    if (ilast == 0) {
      say("Computing reference metrics.").write();
      mytime t;
      initTime(&t);
      chrono(1, &t);
      if (ilocmet == 0) {
        d2max = largest_size2(npoin, lm.eigvad);
        (say("d2max") << d2max).write();
      } else {
        equivmetsoct(&tree.npoci, &tree.npocr, tree.nocta, mesh.npoin, mesh.coord, lm.eigvad,
                     lm.eigvec, tree.locta, tree.rocta, tree.ocmet, lm.anisopt, tree.anisoct,
                     st.pmark, st.mark, &tree.nwork, tree.work, &ianiso, &iskip, &ierro);
      }
      chrono(2, &t);
      (say("DONE.") << seconds(t)).write();
      // Without the octants' metrics the search would prune by stale ones: the level stops.
      if (ierro != 0) break;
    }
    print_octant_volumes(tree);

    for (int ip = front.npoi0 + 1; ip <= npoin; ++ip) {
      if (front.base[ip - 1] > 0) continue;
      ++stats.npfil;
      int ikeep = 1, istal[2] = {0, 0};
      chrono(1, &stats.keep);
      if (ilast == 1) {
        ikeep = 1;
      } else if (set.istrad == 1) {
        keeppoint(&ndimn, &tree.npoci, &tree.npocr, &tree.mocta, tree.nocta, mesh.npoin, mesh.coord,
                  lm.metd, coord.col(ip), metd.col(ip), tree.locta, tree.rocta, &ikeep, &ierro);
      } else if (ilocmet == 0) {
        keeppoglomet(&tree.npoci, &tree.npocr, &tree.mocta, tree.nocta, mesh.npoin, mesh.coord,
                     lm.metd, &d2max, coord.col(ip), metd.col(ip), eigvad.col(ip), eigvec.col(ip),
                     tree.locta, tree.rocta, &ikeep, istal, &ierro);
      } else {
        keeppolocmet(&tree.npoci, &tree.npocr, &tree.mocta, tree.nocta, mesh.npoin, mesh.coord,
                     lm.metd, st.pmark, st.mark, coord.col(ip), metd.col(ip), eigvad.col(ip),
                     tree.locta, tree.rocta, tree.ocmet, lm.anisopt, tree.anisoct, &ianiso, &iskip,
                     &ikeep, istal, &ierro);
        const int at = ikeep == 1 ? 2 : 0;
        stats.kstat[at] += istal[0];
        stats.kstat[at + 1] += istal[1];
      }
      chrono(2, &stats.keep);
      if (ierro > 0) break;
      if (ikeep != 1) continue;
      if (*front.npfro >= front.mpfro) {
        ierro = 100;
        break;
      }
      front.lpfro[(*front.npfro)++] = ip;
      chrono(1, &stats.ins);
      if (ilocmet == 1) {
        int info = 0;
        inspoifileqmet(&ndimn, &tree.npoci, &tree.npocr, &tree.mocta, tree.nocta, mesh.npoin, &ip,
                       mesh.coord, lm.eigvad, lm.eigvec, tree.locta, tree.rocta, tree.ocmet,
                       lm.anisopt, tree.anisoct, &set.istras, &ianiso, &iskip, &ierro, &info);
      } else {
        inspoifilter(&ndimn, &tree.npoci, &tree.npocr, &tree.mocta, tree.nocta, mesh.npoin, &ip,
                     mesh.coord, tree.locta, tree.rocta, &ierro);
      }
      chrono(2, &stats.ins);
      if (ierro > 0) break;
    }
    if (ierro > 0) break;

    if (front.npins + *front.npfro == npoin - front.npoi0) ilast = 1;
    if (ilast == 1) {
      if (set.idiag > 0)
        (say("enmetfil reached original metric; npfro = ") << *front.npfro).write();
      break;
    }
    if (*front.npfro > 0) break;
  }
  if (set.idiag > 0)
    print("enmetfil terminated with fac = " + ff::F(fac, 8, 1) + " and " +
          std::to_string(*front.npfro) + " new points");
  stats.print(*front.npfro);
  return ierro;
}

}  // namespace dravik::detail

extern "C" {

void enmeteig(const int* npoin, const double* eigvec, const double* eigval, double* eigvad,
              double* metd, int* anisopt, const double* fac) {
  dravik::detail::coarsen_metrics(
      *npoin,
      {.eigvec = eigvec, .eigval = eigval, .metd = metd, .eigvad = eigvad, .anisopt = anisopt},
      *fac);
}

void enmetei0(const int* npoin, const double* eigvec, const double* eigval, double* metd,
              const double* fac) {
  dravik::detail::coarsen_metrics(*npoin, {.eigvec = eigvec, .eigval = eigval, .metd = metd}, *fac);
}

void enmeteigmk(const int* npoin, const double* eigvec, const double* eigval, int* pmark,
                const int* mark, double* metd, const double* fac, int* newiso) {
  namespace dd = dravik::detail;
  *newiso = 0;
  for (int ip = 1; ip <= *npoin; ++ip) {
    const double* l = eigval + 3L * (ip - 1);
    double d[3];
    if (!dd::coarsen(l, *fac, dd::smallest_first(l), d)) {
      ++*newiso;
      pmark[ip - 1] = *mark;
    }
    getmet3(d, eigvec + 9L * (ip - 1), metd + 6L * (ip - 1));
  }
}

void enmetthres(const int* npoin, const int* nelem, const int* nface, const double* coord,
                const int* intmat, const int* bface, const int* lfasu, int* /*pmark*/, int* mark,
                const double* eigvec, const double* eigval, int* anisopt, const double* facm,
                const double* fael, double* dens1, const double* dentar, double* fac, double* metd,
                double* eigvad, const int* idiag, int* ierro) {
  namespace dd = dravik::detail;
  *mark += 1;
  *ierro = dd::first_level_factor(dd::surface_and_volume(npoin, nelem, nface, coord, intmat),
                                  {.bface = bface, .lfasu = lfasu},
                                  {.facm = *facm, .fael = *fael, .dentar = *dentar},
                                  {eigvec, eigval, metd, eigvad, anisopt, fac, dens1}, *idiag);
}

void enmetfil(const int* npoin, const int* nelem, const int* nface, const double* coord,
              const int* intmat, const int* bface, const int* lfasu, int* pmark, int* mark,
              const int* /*lpoib*/, const int* base, const int* /*lgerm*/, const double* eigvec,
              const double* eigval, const double* /*met*/, const double* facm, const double* fael,
              double* dens1, const double* dentar, double* fac, double* metd, double* eigvad,
              const int* npoi0, const int* npins, const int* mpfro, int* npfro, int* lpfro,
              const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
              double* rocta, double* ocmet, int* anisopt, int* anisoct, const int* nwork, int* work,
              const int* idiag, int* ilast, const int* istras, const int* istrad, int* ierro) {
  namespace dd = dravik::detail;
  *ierro = dd::filter_level(dd::surface_and_volume(npoin, nelem, nface, coord, intmat),
                            {.bface = bface, .lfasu = lfasu}, {.pmark = pmark, .mark = mark},
                            {.facm = *facm,
                             .fael = *fael,
                             .dentar = *dentar,
                             .idiag = *idiag,
                             .istras = *istras,
                             .istrad = *istrad},
                            {eigvec, eigval, metd, eigvad, anisopt, fac, dens1},
                            {.npoci = *npoci,
                             .npocr = *npocr,
                             .mocta = *mocta,
                             .nocta = nocta,
                             .locta = locta,
                             .rocta = rocta,
                             .ocmet = ocmet,
                             .anisoct = anisoct,
                             .nwork = *nwork,
                             .work = work},
                            {.npoi0 = *npoi0,
                             .npins = *npins,
                             .mpfro = *mpfro,
                             .base = base,
                             .npfro = npfro,
                             .lpfro = lpfro},
                            *ilast);
}

void diagdistoct(const int* npoci, const int* npocr, const int* nocta, const int* locta,
                 const double* rocta, const double* ocmet, const int* /*npoin*/,
                 const double* coord, const double* met, const int* mstac, int* stack,
                 const int* pmark, const int* mark, const int* ipoin, int* iocta) {
  namespace dd = dravik::detail;
  auto li = dravik::table(locta, *npoci);
  const double* xp = coord + 3L * (*ipoin - 1);
  const double* mp = met + 6L * (*ipoin - 1);
  if (li(*npoci, *iocta) == 0 && li(*npoci - 1, *iocta) >= 1) *iocta = li(*npoci - 1, *iocta);
  if (*mstac < 1) {
    (dd::say("  ## ERROR: DIAGDISTOCT: INCREASE MSTAC ") << *mstac).write();
    *iocta = -1;
    return;
  }
  int nstac = 1;
  stack[0] = *iocta;
  for (bool split = true; split;) {
    split = false;
    for (int s = 0; s < nstac; ++s) {
      const int j = stack[s];
      if (li(*npoci, j) >= 0) continue;
      if (nstac + 7 > *mstac) {
        (dd::say("  ## ERROR: DIAGDISTOCT: INCREASE MSTAC ") << *mstac).write();
        *iocta = -1;
        return;
      }
      stack[s] = li(1, j);
      for (int k = 2; k <= 8; ++k) stack[nstac++] = li(k, j);
      split = true;
    }
  }
  const int idist = 1;
  for (int s = 0; s < nstac; ++s) {
    const int j = stack[s];
    const int n = li(*npoci, j);
    if (n == 0) continue;
    dd::print("Checking octant " + std::to_string(j) + " (" + std::to_string(li(*npoci - 1, j)) +
              ") with " + std::to_string(n) + " points.");
    if (pmark[*iocta - 1] == *mark) dd::print("    this octant had been seen");
    const double bound = distprect(nocta, npocr, rocta, ocmet, &j, xp, mp, &idist);
    (dd::say("Equivalent distance: ") << bound).write();
    for (int k = 1; k <= n; ++k) {
      const int p = li(k, j);
      const double len = getlenedg3(coord + 3L * (p - 1), met + 6L * (p - 1), xp, mp, &idist);
      (dd::say("  Point ") << p << " distance: " << len).write();
      if (bound > len)
        dd::print("BEWARE ELLIPSES HAVE BEEN WRONGLY COMPUTED -------------------------------");
    }
  }
}

}  // extern "C"
