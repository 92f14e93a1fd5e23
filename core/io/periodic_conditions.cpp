#include "core/io/periodic_conditions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/table.h"
#include "core/io/text_files.h"
#include "core/mesh/mesh_record.h"

namespace {

using dravik::detail::Fields;

struct Kind {
  const char* one;   // "surface " / "line   "
  const char* many;  // "surfaces " / "lines   "
};

// One line of a periodicity file: ref1 ref2 type, then up to seven reals.
struct PeriodicLine {
  int ref1 = 0, ref2 = 0, type = 0;
  double r[7] = {0, 0, 0, 0, 0, 0, 0};
  int values = 0;

  explicit PeriodicLine(const std::string& line) {
    Fields f(line);
    int* ints[3] = {&ref1, &ref2, &type};
    for (int* v : ints) {
      if (!f.integer(*v)) return;
      ++values;
    }
    for (double& x : r) {
      if (!f.real(x)) return;
      ++values;
    }
  }
};

class PeriodicReader {
 public:
  PeriodicReader(Kind kind, int nsurf, int* bsurf, int* npsrf, int* psrfi, double* psrfr)
      : kind_(kind),
        n_(nsurf),
        bsurf_(dravik::table<4>(bsurf, nsurf)),
        npsrf_(npsrf),
        psrfi_(dravik::table<3>(psrfi, nsurf)),
        psrfr_(dravik::table<6>(psrfr, nsurf)) {}

  void take(const PeriodicLine& p, int at) {
    if (p.values == 6 && p.type == 1) {
      if (!refs_valid(p, at, "SURFACE")) return;
      const int c = add(p, at);
      if (c == 0) return;
      for (int k = 1; k <= 3; ++k) psrfr_(k, c) = p.r[k - 1];
      std::printf("  condition %4d : %s: %6d %6d       translation %lg %lg %lg \n", c, kind_.many,
                  p.ref1, p.ref2, p.r[0], p.r[1], p.r[2]);
    } else if (p.values == 10 && p.type == 2) {
      if (!refs_valid(p, at, kind_.one)) return;
      const double s = p.r[3] * p.r[3] + p.r[4] * p.r[4] + p.r[5] * p.r[5];
      const double theta = 3.141592653589793 * p.r[6] / 180.0;
      if (!(s > 0.0) || !(std::fabs(theta) > 0.0)) {
        header(at);
        std::printf("  INVALID AXIS OR ANGLE FOR ROTATION NORM OF AXIS IS %lg ANGLE =IS %lg \n",
                    std::sqrt(s), p.r[6]);
        return;
      }
      const int c = add(p, at);
      if (c == 0) return;
      for (int k = 1; k <= 3; ++k) {
        psrfr_(k, c) = p.r[k - 1];
        psrfr_(k + 3, c) = theta * p.r[k + 2] / std::sqrt(s);
      }
      std::printf(
          "  condition %4d : %s: %6d %6d       rotation point %lg %lg %lg  axis %lg %lg %lg "
          "angle %lg \n",
          c, kind_.many, p.ref1, p.ref2, p.r[0], p.r[1], p.r[2], p.r[3], p.r[4], p.r[5], p.r[6]);
    } else if (p.values == 6 || p.values == 10) {
      header(at);
      std::printf("  ARGUMENT FOR TRANSLATION SHOULD BE : ref1 ref2 1 tx ty tz  \n");
    } else {
      header(at);
      std::printf("  MISSING OR TOO MANY ARGUMENTS \n");
    }
  }

 private:
  void header(int at, const char* word = nullptr) {
    std::printf("  ## ERROR: READING PERIODIC %s AT LINE %d \n", word ? word : kind_.one, at);
  }

  bool refs_valid(const PeriodicLine& p, int at, const char* word) {
    if (p.ref1 >= 1 && p.ref1 <= n_ && p.ref2 >= 1 && p.ref2 <= n_) return true;
    header(at, word);
    std::printf("  INVALID %s NUMBER %d %d SHOULD BE IN [1,%d]\n", kind_.one, p.ref1, p.ref2, n_);
    return false;
  }

  // The number of a new condition, or 0 when the tables (one condition a reference) are full.
  int add(const PeriodicLine& p, int at) {
    if (*npsrf_ >= n_) {
      header(at);
      std::printf("  TOO MANY PERIODIC CONDITIONS, AT MOST %d \n", n_);
      return 0;
    }
    const int c = ++*npsrf_;
    psrfi_(1, c) = p.ref1;
    psrfi_(2, c) = p.ref2;
    psrfi_(3, c) = p.type;
    for (int k = 1; k <= 6; ++k) psrfr_(k, c) = 0.0;
    bsurf_(1, p.ref1) = c;
    bsurf_(1, p.ref2) = c;
    return c;
  }

  Kind kind_;
  int n_;
  dravik::Table<int, 4> bsurf_;
  int* npsrf_;
  dravik::Table<int, 3> psrfi_;
  dravik::Table<double, 6> psrfr_;
};

void copy_conditions(const DravikMesh& m, int typp, int nsurf, int* bsurf, int npsrf, int* psrfi,
                     double* psrfr) {
  const int nref = typp == 0 ? m.nline : m.nsurf;
  const int ncdt = typp == 0 ? m.nplin : m.npsrf;
  const int(*rows)[4] = typp == 0 ? m.bline : m.bsurf;
  const int(*ci)[3] = typp == 0 ? m.plini : m.psrfi;
  const double(*cr)[6] = typp == 0 ? m.plinr : m.psrfr;
  if (nref != nsurf || ncdt > npsrf) return;
  if (nref > 0 && rows) std::memcpy(bsurf, rows, sizeof(int[4]) * static_cast<size_t>(nref));
  if (ncdt > 0 && ci && cr) {
    std::memcpy(psrfi, ci, sizeof(int[3]) * static_cast<size_t>(ncdt));
    std::memcpy(psrfr, cr, sizeof(double[6]) * static_cast<size_t>(ncdt));
  }
}

}  // namespace

extern "C" {

void readperiosurfname(const char* name, int typp, int* nsurf, int* bsurf, int* npsrf, int* psrfi,
                       double* psrfr, int len) {
  if (!name) return;
  dravik::run_entry([&] {
    const size_t n = len > 0 ? strnlen(name, static_cast<size_t>(len)) : std::strlen(name);
    const std::string file(name, n);
    dravik::detail::TextIn in(file);
    if (!in.is_open()) return;
    const Kind kind = typp == 0 ? Kind{"line   ", "lines   "} : Kind{"surface ", "surfaces "};
    std::printf("\n  %s Periodicity %% %s OPENED \n", typp == 0 ? "Line   " : "surface ",
                file.c_str());
    *npsrf = 0;
    PeriodicReader reader(kind, *nsurf, bsurf, npsrf, psrfi, psrfr);
    std::string line;
    for (int at = 1; in.line(line); ++at) {
      if (!line.empty() && line[0] == '#') continue;
      const PeriodicLine p(line);
      if (p.values == 0) break;
      reader.take(p, at);
    }
    std::printf("   %d periodic boundary condition(s) defined \n\n", *npsrf);
    std::fflush(stdout);
  });
}

void getnumberofperiodiccdt(int64_t* izor, int* typp, int* npsrf) {
  const DravikMesh* m = dravik_zor2Mesh(izor);
  *npsrf = !m ? 0 : *typp == 0 ? m->nplin : m->npsrf;
}

void getperiodiccdt(int64_t* izor, int* typp, int* nsurf, int* bsurf, int* npsrf, int* psrfi,
                    double* psrfr) {
  const DravikMesh* m = dravik_zor2Mesh(izor);
  if (m) copy_conditions(*m, *typp, *nsurf, bsurf, *npsrf, psrfi, psrfr);
}

}  // extern "C"
