// Internal forms of the multilevel generation's routines over the kernel's records.
#pragma once

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// A point front over the candidates npoi0+1..npoin: the front lpfro(1..npfro) and the
// insertion state base of every vertex.
struct PointFront {
  int npoi0 = 0;
  const int* base = nullptr;
  int npfro = 0;
  const int* lpfro = nullptr;
};

// A list the checks append to: lchk(1..*nchk), room mchk.
struct CheckList {
  int mchk = 0;
  int* nchk = nullptr;
  int* lchk = nullptr;
};

// Ball storage: elsup(1..mesup) and ilsup beside it.
struct BallRoom {
  int mesup = 0;
  int* elsup = nullptr;
  int* ilsup = nullptr;
};

// The filter check; returns ierro. Stamps: pmark and mark.
int verify_filter_front(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                        const ReadOnly<Metric>& metd, const Stamps& st, const PointFront& front,
                        const CheckList& chk);

// The Delaunay check of the front balls; returns ierro, the count in nndel. Stamps: tmark and
// mark.
int check_front_balls(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                      const Stamps& st, const PointFront& front, const BallRoom& ball, int& nndel);

// How the levels of the multilevel filter are chosen and reported.
struct LevelSettings {
  double facm = 0, fael = 0, dentar = 0;
  int idiag = 0, istras = 0, istrad = 0;
};

// The vertex metric (eigenvalues ascending), its coarsened form and the level's factor.
struct LevelMetric {
  const double* eigvec = nullptr;
  const double* eigval = nullptr;
  double* metd = nullptr;
  double* eigvad = nullptr;
  int* anisopt = nullptr;
  double* fac = nullptr;
  double* dens1 = nullptr;
};

// The point filter with its equivalent metrics and the stack their computation uses.
struct FilterTree {
  int npoci = 0, npocr = 0, mocta = 0;
  int* nocta = nullptr;
  int* locta = nullptr;
  double* rocta = nullptr;
  double* ocmet = nullptr;
  int* anisoct = nullptr;
  int nwork = 0;
  int* work = nullptr;
};

// The candidates of a level and the list of those kept.
struct KeptFront {
  int npoi0 = 0, npins = 0, mpfro = 0;
  const int* base = nullptr;
  int* npfro = nullptr;
  int* lpfro = nullptr;
};

// One level of the multilevel filter; returns ierro.
int filter_level(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, const Stamps& st,
                 const LevelSettings& set, const LevelMetric& lm, const FilterTree& tree,
                 const KeptFront& front, int& ilast);
// The factor of the first level; returns ierro (2 past facm).
int first_level_factor(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                       const LevelSettings& set, const LevelMetric& lm, int idiag);
// Coarsens every vertex metric by fac into lm.metd, lm.eigvad and lm.anisopt where given.
void coarsen_metrics(int npoin, const LevelMetric& lm, double fac);

}  // namespace dravik::detail
