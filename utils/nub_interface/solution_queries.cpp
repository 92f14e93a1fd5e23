// Solutions of a viewer-format object fetched by kind and position in the kind's list, and
// per-node arrays derived from value arrays: norms, determinants, subsets of entities.
#include <cmath>
#include <cstdlib>

#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

// The list of a solution kind (99 vertices, 100..127 elements); null when the kind has none.
nub_solution** kind_list(NubObject* Obj, int SolTyp) {
  nub::KindSlot s;
  if (SolTyp == 99) {
    nub::kind_slot(Obj, 1, &s);
    return s.sol;
  }
  if (SolTyp < 100 || SolTyp > 127) return nullptr;
  const int typ = nub_SolTyp2EntTyp(SolTyp, (SolTyp - 100) / 7 + 1);
  if (!nub::kind_slot(Obj, typ, &s)) return nullptr;
  return s.sol;
}

bool array_kind(int SolTyp) {
  const int shape = (SolTyp - 100) % 7;
  return SolTyp == 99 || (SolTyp >= 100 && SolTyp <= 127 && shape != 0);
}

bool info_kind(int SolTyp) {
  switch (SolTyp) {
    case 99:
    case 101:
    case 103:
    case 108:
    case 110:
    case 115:
    case 117:
      return true;
    default:
      return false;
  }
}

double* new_array(int nbrEnt, int nbrNod) {
  const size_t n = (static_cast<size_t>(nbrEnt > 0 ? nbrEnt : 0) + 1) *
                   static_cast<size_t>(nbrNod > 0 ? nbrNod : 0);
  return static_cast<double*>(std::malloc(sizeof(double) * (n > 0 ? n : 1)));
}

}  // namespace

extern "C" {

int nub_getIthSolInfo(nub_solution* sol, int ith, int* nbrEnt, int* SolAtEntTyp, int* iter,
                      double* tim, int* deg, int* nbrNod, double** solp, NubIntStatus* status) {
  int i = 1;
  while (sol != nullptr && i < ith) {
    sol = sol->nxt;
    ++i;
  }
  if (ith < 1 || sol == nullptr) {
    nub_writestatus(status, "Invalid request to get a solution\n");
    return 2;
  }
  if (nbrEnt) *nbrEnt = sol->NbrSol;
  if (SolAtEntTyp) *SolAtEntTyp = sol->SolTyp;
  if (iter) *iter = sol->Ite;
  if (tim) *tim = sol->Tim;
  if (deg) *deg = sol->Deg;
  if (nbrNod) *nbrNod = sol->NbrNod;
  if (solp) *solp = sol->Sol;
  return 0;
}

double* nub_GetSolutionsArray(NubObject* Obj, int SolTyp, int iSol, int* nbrEnt, int* SolAtEntTyp,
                              int* iter, double* tim, int* deg, int* nbrNod, NubIntStatus* status) {
  if (nbrEnt) *nbrEnt = 0;
  if (SolAtEntTyp) *SolAtEntTyp = 0;
  if (deg) *deg = 0;
  if (nbrNod) *nbrNod = 0;
  if (tim) *tim = 0.0;
  if (Obj == nullptr) {
    nub_writestatus(status, "NULL (NubObject) parameter on input\n");
    return nullptr;
  }
  if (status == nullptr) return nullptr;
  if (SolTyp == 0) return nullptr;
  if (!array_kind(SolTyp)) {
    nub_writestatus(status, " nub_GetSolutionArray is undefined for Typ %d !\n", SolTyp);
    return nullptr;
  }
  double* values = nullptr;
  if (nub_getIthSolInfo(*kind_list(Obj, SolTyp), iSol, nbrEnt, SolAtEntTyp, iter, tim, deg, nbrNod,
                        &values, status) != 0)
    return nullptr;
  return values;
}

int nub_GetSolutionsInfo(NubObject* Obj, int SolTyp, int iSol, int* nbrEnt, int* sizEnt, int* iter,
                         double* time, int* deg, int* nbrNod, NubIntStatus* status) {
  if (nbrEnt) *nbrEnt = 0;
  if (sizEnt) *sizEnt = 0;
  if (iter) *iter = 0;
  if (nbrNod) *nbrNod = 0;
  if (deg) *deg = 0;
  if (time) *time = 0.0;
  if (Obj == nullptr) {
    nub_writestatus(status, "NULL (NubObject) parameter on input\n");
    return 2;
  }
  if (status == nullptr) return 2;
  if (SolTyp == 0) return 2;
  if (!info_kind(SolTyp)) {
    nub_writestatus(status, " nub_GetSolutionInfo is undefined for Typ %d !\n", SolTyp);
    return 2;
  }
  int type = 0;
  const int r = nub_getIthSolInfo(*kind_list(Obj, SolTyp), iSol, nbrEnt, &type, iter, time, deg,
                                  nbrNod, nullptr, status);
  if (r == 0 && sizEnt) *sizEnt = nub::field_width(type, Obj->Dim);
  return r;
}

double* nub_GetSolutionsNormArray(NubObject* Obj, double* solVec, int nbrEnt, int nbrNod) {
  double* out = new_array(nbrEnt, nbrNod);
  if (out == nullptr) return nullptr;
  const int d = Obj->Dim == 2 ? 2 : Obj->Dim;
  for (int e = 1; e <= nbrEnt; ++e)
    for (int k = 0; k < nbrNod; ++k) {
      const size_t at = static_cast<size_t>(e) * nbrNod + k;
      const double* v = solVec + at * d;
      out[at] = d == 2 ? std::sqrt(v[0] * v[0] + v[1] * v[1])
                       : std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
  return out;
}

double* nub_GetSolutionsDetArray(NubObject* Obj, double* solMat, int nbrEnt, int nbrNod,
                                 int SolAtEntTyp) {
  double* out = new_array(nbrEnt, nbrNod);
  if (out == nullptr) return nullptr;
  const int dim = Obj->Dim;
  const bool sym = SolAtEntTyp == 3;
  const int a = sym ? dim * (dim + 1) / 2 : dim * dim;
  for (int e = 1; e <= nbrEnt; ++e)
    for (int k = 0; k < nbrNod; ++k) {
      const size_t at = static_cast<size_t>(e) * nbrNod + k;
      const double* m = solMat + at * a;
      double det;
      if (sym)
        det = dim == 2 ? m[0] * m[2] - m[1] * m[1]
                       : m[0] * (m[3] * m[5] - m[4] * m[4]) + m[1] * (m[4] * m[2] - m[5] * m[1]) +
                             m[2] * (m[4] * m[1] - m[3] * m[2]);
      else
        det = dim == 2 ? m[0] * m[3] - m[1] * m[2]
                       : m[0] * (m[4] * m[8] - m[7] * m[5]) + m[3] * (m[7] * m[2] - m[8] * m[1]) +
                             m[6] * (m[5] * m[1] - m[4] * m[2]);
      out[at] = det;
    }
  return out;
}

double* nub_GetEntitySubArraySolution(double* solEnt, int nbrNod, int nbrSubEnt, int* lstEnt) {
  double* out = new_array(nbrSubEnt, nbrNod);
  if (out == nullptr) return nullptr;
  for (int i = 0; i < nbrSubEnt; ++i)
    for (int j = 0; j < nbrNod; ++j)
      out[static_cast<size_t>(i + 1) * nbrNod + j] =
          solEnt[static_cast<size_t>(lstEnt[i]) * nbrNod + j];
  return out;
}

}  // extern "C"
