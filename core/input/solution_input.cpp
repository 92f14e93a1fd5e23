#include "core/input/solution_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/io/metric_readers.h"
#include "core/io/solution_file.h"
#include "core/kernel/metric/estimate/analytic_fields.h"
#include "core/kernel/services/quality/volume.h"
#include "core/mesh/mesh_sizing.h"
#include "trellio/file_names.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::SolFile;

constexpr int kInvalidShown = 9;

template <class T>
T* fresh(T*& p, int64_t n, const char* label) {
  std::free(p);
  p = static_cast<T*>(std::calloc(static_cast<size_t>(std::max<int64_t>(n, 1)), sizeof(T)));
  dravik_checkAlloc(label, p);
  return p;
}

template <class T>
void fill_n(T* p, int n, T v) {
  std::fill(p, p + std::max(n, 1), v);
}

// The placeholders and counts every solution case sets: no boxes, no turbulence, netot
// scalars a vertex in unkno (mpoin rows).
void set_solution_arrays(DravikMesh* msh, int netot) {
  msh->nhrbx = 0;
  fresh(msh->lhrbx, 1, "lhrbx");
  fresh(msh->chrbx, 1, "chrbx");
  msh->ntype = msh->neqns = msh->nttur = 0;
  msh->netot = netot;
  fresh(msh->unkno, static_cast<int64_t>(std::max(netot, 1)) * std::max(msh->mpoin, 1), "unkno");
  fresh(msh->untur, 1, "untur");
}

// Reals a field of kind typ takes on a line in dimension d; 0 for an unknown kind.
int field_size(int typ, int d) {
  switch (typ) {
    case ZmfSca:
      return 1;
    case ZmfVec:
      return d;
    case ZmfSymMat:
      return d * (d + 1) / 2;
    case ZmfMat:
      return d * d;
    default:
      return 0;
  }
}

// The fields of a solution keyword fit its lines: known kinds, at least one field.
bool fields_fit(const SolFile& f) {
  if (f.nlin < 0 || f.nlin > INT32_MAX) return false;
  if (f.nlin == 0) return true;
  int used = 0;
  for (int k = 0; k < f.ntyp; ++k) {
    const int n = field_size(f.typ[k], f.dim);
    if (n == 0) return false;
    used += n;
  }
  return f.ntyp >= 1 && used <= f.siz;
}

[[noreturn]] void unreadable(const std::string& name) {
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: CANNOT READ SOLUTION FILE %s \n", name.c_str());
  dravik::raise_invalid_input();
}

// The nine per-field arrays (at least one entry each) with their defaults; returns the count.
int set_field_defaults(int NbrTyp, DravikMesh* msh) {
  const int n = std::max(NbrTyp, 0);
  msh->nuref = n;
  fresh(msh->luref, n, "luref");
  fresh(msh->ruref, n, "ruref");
  fresh(msh->rcref, n, "rcref");
  fresh(msh->reref, n, "reref");
  fresh(msh->doref, n, "doref");
  fresh(msh->hmaxref, n, "hmaxref");
  fresh(msh->hminref, n, "hminref");
  fresh(msh->rmaxref, n, "rmaxref");
  fresh(msh->lpref, n, "lpref");
  for (int k = 0; k < n; ++k) msh->luref[k] = -(k + 1);
  fill_n(msh->ruref, n, 0.0);
  fill_n(msh->rcref, n, -1.0);
  fill_n(msh->reref, n, -1.0);
  fill_n(msh->doref, n, 1);
  fill_n(msh->hmaxref, n, -1.0);
  fill_n(msh->hminref, n, -1.0);
  fill_n(msh->rmaxref, n, -1.0);
  fill_n(msh->lpref, n, -1.0);
  return n;
}

bool has_target(const DravikParser* par) {
  const bool norm = par->nrm >= 1 || par->NbrLpSol > 0;
  const bool target = par->cmp >= 0 || par->err >= 0 || par->NbrCmpSol != 0 || par->NbrErrSol != 0;
  return norm && target;
}

void analytic_solution(DravikParser* par, DravikMesh* msh) {
  dravik_setsoloptions(1, par, msh);
  set_solution_arrays(msh, 1);
  dravik_checkAlloc("field", msh->field);

  std::printf("\n\n  analytical function : %d\n", par->Fun);
  kr_printfun(&par->Fun);
  for (int v = 1; v <= msh->npoin; ++v) {
    double val = 0.0;
    kr_evalfun(&par->Fun, msh->coord[v - 1], &val);
    msh->unkno[v - 1] = msh->field[v - 1] = val;
  }
  if (par->SolNam != nullptr) {
    int ok = 0;
    zmfreadmetname2(par->SolNam, &msh->ndimn, &msh->npoin, msh->lpoin, &msh->usrmet3[0][0], &ok,
                    static_cast<int>(std::strlen(par->SolNam)));
    if (ok == 1) par->HesTyp = 10;
  }
  if (!has_target(par)) {
    std::puts("  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE");
    std::puts(
        "  RUN dravik with -p -c or -p -err options provided ==> only exports the solution "
        "file \n");
    dravik::raise_exit(DRAVIK_EXIT_NORMAL);
  }
}

void no_solution(DravikMesh* msh) {
  set_field_defaults(0, msh);
  set_solution_arrays(msh, 0);
}

}  // namespace

void dravik::detail::error_target_rule(const DravikParser* par) {
  if (has_target(par)) return;
  // The refusal and what to give instead go together, where errors go.
  std::fflush(stdout);
  std::fputs("  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE \n", stderr);
  std::fprintf(stderr, "  RUN dravik with -p -c or -p -err options provided -p %g -c %g -err %g\n",
               par->nrm, par->cmp, par->err);
  std::fputs("  Optional parameters may be -hgrad -hmax -hmin, see help below  \n", stderr);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

namespace {

void vertex_solution(DravikParser* par, DravikMesh* msh, SolFile& f, const std::string& name) {
  const int nf = f.ntyp;
  dravik_setsoloptions(nf, par, msh);
  set_solution_arrays(msh, nf);
  const bool metric = nf == 1 && f.typ[0] == ZmfSymMat;
  dravik_checkAlloc("field", msh->field);
  if (metric) dravik_checkAlloc("usrmet3", msh->usrmet3);
  if (msh->npoin > 0 && !f.start()) unreadable(name);
  std::vector<double> s(static_cast<size_t>(std::max(nf, 1)));
  long long invalid = 0;
  for (int i = 1; i <= msh->npoin; ++i) {
    const double* line = f.next();
    if (line == nullptr) unreadable(name);
    for (int k = 0; k < f.siz; ++k) {
      if (std::isfinite(line[k])) continue;
      ++invalid;
      std::fflush(stdout);
      if (invalid <= kInvalidShown)
        std::fprintf(stderr,
                     "  ## ERROR: DRAVIK_READSOL: INVALID %dth SOLUTION FOR POINT %10d %lg \n",
                     k + 1, i, line[k]);
      else if (invalid == kInvalidShown + 1)
        std::fputs("  -- NO MORE ERROR PRINTED \n", stderr);
    }
    const int v = msh->lpoin[i - 1];
    if (v < 1 || v > msh->npoin) unreadable(name);
    convSoltoScalar(f.dim, nf, f.typ.data(), line, s.data());
    for (int k = 0; k < nf; ++k) msh->unkno[static_cast<int64_t>(v - 1) * nf + k] = s[k];
    msh->field[v - 1] = s[0];
    if (metric) {
      // File order 11 21 22 31 32 33 into the kernel's m11 m12 m13 m22 m23 m33.
      double* m = msh->usrmet3[v - 1];
      m[0] = line[0];
      m[1] = line[1];
      m[3] = line[2];
      if (f.dim == 3) {
        m[2] = line[3];
        m[4] = line[4];
        m[5] = line[5];
      }
    }
  }
  if (metric) par->HesTyp = 10;
  std::printf("   %% Input %s sol ndimn=%d, netot=%d, mpoin=%d\n", name.c_str(), msh->ndimn, f.siz,
              msh->npoin);
  std::fflush(stdout);
  if (invalid > 0) dravik::raise_invalid_input();
  f.close();
  dravik::detail::error_target_rule(par);
}

// Tetrahedron solutions averaged onto the vertices, weighted by volume. Line i of the file
// belongs to the tetrahedron read at line i of the mesh file (leold), so that a tetrahedron
// discarded at input takes its line with it.
void element_solution(DravikParser* par, DravikMesh* msh, SolFile& f, const std::string& name) {
  const int64_t nvert = f.nlin;
  f.use(ZmfSolAtTetrahedra);
  if (!fields_fit(f)) unreadable(name);
  const int64_t m = f.nlin;
  const int nelem = std::max(msh->nelem, 0);
  auto line_of = [&](int e) { return msh->leold != nullptr ? msh->leold[e - 1] : e; };
  int64_t nneed = 0;
  for (int e = 1; e <= nelem; ++e) nneed = std::max<int64_t>(nneed, line_of(e));
  std::vector<int> element_of(static_cast<size_t>(nneed) + 1, 0);  // input line -> tetrahedron
  for (int e = 1; e <= nelem; ++e)
    if (line_of(e) >= 1) element_of[static_cast<size_t>(line_of(e))] = e;
  if (m < nneed) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: ZMFREADSOL: WRONG NUMBER OF POINTS   %lld %lld\n"
                 "  ## ERROR: ZMFREADSOL: WRONG NUMBER OF ELEMENTS %lld %lld\n",
                 static_cast<long long>(nvert), static_cast<long long>(msh->npoin),
                 static_cast<long long>(m), static_cast<long long>(nneed));
    dravik::raise_invalid_input();
  }
  if (m > nneed)
    std::printf(
        "  ## WARNING: ZMFREADSOL: WRONG NUMBER OF ELEMENTS %lld > %lld SOME SOLUTIONS "
        "DISCARDED\n",
        static_cast<long long>(m), static_cast<long long>(nneed));

  const int nf = std::max(f.ntyp, 1);
  dravik_setsoloptions(nf, par, msh);
  set_solution_arrays(msh, nf);
  dravik_checkAlloc("vpoin", msh->vpoin);
  dravik_checkAlloc("velem", msh->velem);
  std::fill(msh->vpoin, msh->vpoin + msh->npoin, 0.0);
  if (nelem >= 1) {
    int one = 1, idiag = 0, iroff = 0;
    voltetloc(&msh->ndimn, &msh->nnode, &msh->npoin, &msh->nelem, &one, &msh->nelem,
              &msh->intmat[0][0], &msh->coord[0][0], msh->velem, &idiag, &iroff);
  }
  std::vector<double> s(static_cast<size_t>(nf), 0.0);
  if (nneed > 0 && !f.start()) unreadable(name);
  for (int64_t i = 1; i <= nneed; ++i) {
    const double* line = f.next();
    if (line == nullptr) unreadable(name);
    const int e = element_of[static_cast<size_t>(i)];
    if (e < 1) continue;
    convSoltoScalar(f.dim, f.ntyp, f.typ.data(), line, s.data());
    const double V = std::fabs(msh->velem[e - 1]);
    for (int j = 0; j < 4; ++j) {
      const int w = msh->intmat[e - 1][j];
      double* u = msh->unkno + static_cast<int64_t>(w - 1) * nf;
      for (int k = 0; k < nf; ++k) u[k] += V * s[k];
      msh->vpoin[w - 1] += V;
    }
  }
  for (int w = 1; w <= msh->npoin; ++w) {
    if (!(msh->vpoin[w - 1] > 0)) continue;
    double* u = msh->unkno + static_cast<int64_t>(w - 1) * nf;
    for (int k = 0; k < nf; ++k) u[k] /= msh->vpoin[w - 1];
  }
  f.close();
  dravik::detail::error_target_rule(par);
}

void file_solution(DravikParser* par, DravikMesh* msh) {
  std::string name;
  int bin = 0;
  std::unique_ptr<SolFile> f = dravik::detail::open_solution(par->SolNam, name, &bin);
  if (f->h == 0) {
    std::printf("  ## ERROR: CANNOT OPEN SOLUTION FILE %s \n", name.c_str());
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  std::printf("\n  %%%% %s OPENED\n", name.c_str());
  if (f->dim != msh->iodim) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: WRONG DIMENSION NUMBER. IGNORED\n");
    dravik::raise_invalid_input();
  }
  if (!fields_fit(*f)) unreadable(name);
  if (f->nlin == msh->npoin) {
    vertex_solution(par, msh, *f, name);
  } else if (f->nlin >= 1) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: WRONG NUMBER OF SOLUTIONS AT VERTICES IN %s, PROVIDED %d MESH NBR. "
                 "OF VERTICES %d \n",
                 name.c_str(), static_cast<int>(f->nlin), msh->npoin);
    dravik::raise_invalid_input();
  } else {
    element_solution(par, msh, *f, name);
  }
}

}  // namespace

namespace dravik::detail {

std::unique_ptr<SolFile> open_solution(const char* SolNam, std::string& name, int* bin) {
  std::unique_ptr<SolFile> f;
  for (std::string& n : dravik::detail::file_candidates(SolNam, ".solb", ".sol")) {
    name = std::move(n);
    *bin = name.ends_with(".solb") ? 1 : 0;
    f = std::make_unique<SolFile>(name);
    if (f->h != 0) break;
  }
  return f;
}

}  // namespace dravik::detail

extern "C" {

void convSoltoScalar(int ioDim, int NbrTyp, const int* TypTab, const double* dblBuf,
                     double* scaBuf) {
  int j = 0;
  for (int k = 0; k < NbrTyp; ++k) {
    const int n = field_size(TypTab[k], ioDim);
    if (TypTab[k] == ZmfSca) {
      scaBuf[k] = dblBuf[j];
    } else {
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += dblBuf[j + i] * dblBuf[j + i];
      scaBuf[k] = std::sqrt(sum);
    }
    j += n;
  }
}

void dravik_setsoloptions(int NbrTyp, DravikParser* par, DravikMesh* msh) {
  if (par == nullptr || msh == nullptr) return;
  const int n = set_field_defaults(NbrTyp, msh);

  // A shorter list is not taken: the run goes on with the defaults and says which list it
  // left, since the count alone does not tell the user which option to mend. A longer one gives
  // values to fields the run does not have: the request is wrong, and the run does not start.
  auto take = [&](int count, const auto* list, auto* dest, const char* option) {
    if (count <= 0) return;
    if (count == n && list != nullptr) {
      for (int k = 0; k < n; ++k) dest[k] = list[k];
      return;
    }
    if (count > n) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: %s GIVES %d VALUES FOR %d SOLUTION FIELD(S): GIVE ONE A "
                   "FIELD \n",
                   option, count, n);
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## WARNING: DRAVIK: %s GIVES %d VALUE(S) FOR %d SOLUTION FIELD(S): THE LIST "
                 "IS IGNORED \n",
                 option, count, n);
  };
  take(par->NbrNrmSol, par->NrmSol, msh->ruref, "-normalize-fields");
  take(par->NbrCmpSol, par->CmpSol, msh->rcref, "-complexity-fields");
  take(par->NbrErrSol, par->ErrSol, msh->reref, "-error-fields");
  take(par->NbrActSol, par->ActSol, msh->doref, "-active-fields");
  take(par->NbrHmaxSol, par->HmaxSol, msh->hmaxref, "-hmax-fields");
  take(par->NbrHminSol, par->HminSol, msh->hminref, "-hmin-fields");
  take(par->NbrRmaxSol, par->RmaxSol, msh->rmaxref, "-rmax-fields");
  take(par->NbrLpSol, par->LpSol, msh->lpref, "-lp-fields");
}

void dravik_ReadSol(DravikParser* par, DravikMesh* msh) {
  if (par == nullptr || msh == nullptr) return;
  dravik::run_entry([&] {
    if (par->Fun >= 10)
      analytic_solution(par, msh);
    else if (par->SolNam == nullptr)
      no_solution(msh);
    else
      file_solution(par, msh);
  });
}

}  // extern "C"
