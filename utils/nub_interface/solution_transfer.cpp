#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/kernel/base/highorder/bezier_tables.h"
#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_topology.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace ho = dravik::highorder;
namespace nub = dravik::detail::nub;

// Nodes per surface entity of degree deg: 0 for a code that is not a surface kind.
int surface_nodes(int typ, int deg) {
  switch (typ) {
    case 4:
    case 12:
    case 19:
    case 26:
      return (deg + 1) * (deg + 2) / 2;
    case 6:
    case 13:
    case 20:
    case 27:
      return (deg + 1) * (deg + 1);
    default:
      return 0;
  }
}

bool is_triangle(int typ) { return typ == 4 || typ == 12 || typ == 19 || typ == 26; }

// The result array (zeroed) after the degree check; null after the message.
double* new_result(int deg, int SrfTyp, int nbrSrf, int* n) {
  *n = surface_nodes(SrfTyp, deg);
  if (*n > 0 && (deg < 0 || deg > 10)) {
    std::fputs("wrong degree in input\n", stderr);
    return nullptr;
  }
  const size_t len = static_cast<size_t>(nbrSrf > 0 ? nbrSrf + 1 : 1) * (*n > 0 ? *n : 1);
  return static_cast<double*>(std::calloc(len, sizeof(double)));
}

// Node numbers of the degree-deg triangle (by its first two lattice integers) and
// quadrilateral (by its pair) orders.
struct LatticeIndex {
  int deg;
  std::vector<int> tri, qua;
  explicit LatticeIndex(int k) : deg(k), tri((k + 1) * (k + 1), -1), qua((k + 1) * (k + 1), -1) {
    const int* t = ho::TrianglesOrderingPtr[k];
    for (int j = 0; j < (k + 1) * (k + 2) / 2; ++j) tri[t[3 * j] * (k + 1) + t[3 * j + 1]] = j;
    const int* q = ho::QuadrilateralsOrderingPtr[k];
    for (int j = 0; j < (k + 1) * (k + 1); ++j) qua[q[2 * j] * (k + 1) + q[2 * j + 1]] = j;
  }
};

// Face node of surface triangle node i under the record's corner positions r[0..2]; -2 after
// the message when the coefficients do not make a lattice point.
int triangle_face_node(const LatticeIndex& L, int i, const int* r) {
  const int k = L.deg;
  const int* alpha = ho::TrianglesOrderingPtr[k] + 3 * i;
  for (int m = 0; m < 3; ++m)
    if (r[m] < 0 || r[m] > 2) {
      std::fputs(" #ERROR :posTri wrong coefficients in input\n", stderr);
      return -2;
    }
  const int a = alpha[r[0]], b = alpha[r[1]], c = alpha[r[2]];
  if (a + b + c != k || a < 0 || b < 0 || c < 0 || a > k || b > k || c > k) {
    std::fputs(" #ERROR :posTri wrong coefficients in input\n", stderr);
    return -2;
  }
  return L.tri[a * (k + 1) + b];
}

// Face node of surface quadrilateral node i under (r4, r5, r6); -1 for an orientation that
// names none, -2 after the message when the coefficients fall outside the lattice.
int quadrilateral_face_node(const LatticeIndex& L, int i, const int* r) {
  const int k = L.deg;
  const int q0 = ho::QuadrilateralsOrderingPtr[k][2 * i],
            q1 = ho::QuadrilateralsOrderingPtr[k][2 * i + 1];
  int a, b;
  if (r[0] == 0 && r[1] == 1 && r[2] >= 0 && r[2] <= 3) {
    const int ab[4][2] = {{q0, q1}, {k - q1, q0}, {k - q0, k - q1}, {q1, k - q0}};
    a = ab[r[2]][0], b = ab[r[2]][1];
  } else if (r[0] == 1 && r[1] == 0 && r[2] >= 0 && r[2] <= 3) {
    const int ab[4][2] = {{q1, q0}, {k - q0, q1}, {k - q1, k - q0}, {q0, k - q1}};
    a = ab[r[2]][0], b = ab[r[2]][1];
  } else {
    return -1;
  }
  if (a < 0 || b < 0 || a > k || b > k) {
    std::fputs(" #ERROR :posQua wrong coefficients in input\n", stderr);
    return -2;
  }
  return L.qua[a * (k + 1) + b];
}

// Values per element node from vertex values: entity i (from 1) has its nodes at
// Ent[(i - first) * sizEnt]. A node outside 1..NbrVer prints "error" and stays 0.
double* gather(NubObject* Obj, const double* solVer, int NbrVer, int SolTyp, const int* Ent,
               int sizEnt, int NbrEnt, int first) {
  if (Obj == nullptr) return nullptr;
  const int b = nub::field_width(SolTyp, Obj->Dim);
  if (b == 0 || sizEnt < 1 || NbrEnt < 0) return nullptr;
  auto* out = static_cast<double*>(
      std::calloc(static_cast<size_t>(NbrEnt + 1) * sizEnt * b, sizeof(double)));
  for (int i = 1; i <= NbrEnt; ++i)
    for (int j = 0; j < sizEnt; ++j) {
      const int v = Ent[static_cast<size_t>(i - first) * sizEnt + j];
      if (v < 1 || v > NbrVer) {
        std::printf("error\n");
        continue;
      }
      for (int c = 0; c < b; ++c)
        out[(static_cast<size_t>(i) * sizEnt + j) * b + c] = solVer[static_cast<size_t>(v) * b + c];
    }
  return out;
}

}  // namespace

extern "C" {

double* nub_GetCreatedSurfaceSolutionFromVolumeSolution(int deg, int SolTyp, double* solVol,
                                                        int SrfTyp, int nbrSrf, int* Srf2Vol,
                                                        NubIntStatus* status) {
  int n;
  double* out = new_result(deg, SrfTyp, nbrSrf, &n);
  if (out == nullptr || nbrSrf <= 0) return out;
  const int K = nub_SolTyp2NbrNod(SolTyp, deg);
  int siz = 0, loc[121];
  NubIntStatus local{};
  for (int i = 0; i < nbrSrf; ++i) {
    const int iVol = Srf2Vol[3 * i + 1], iFac = Srf2Vol[3 * i + 2];
    if (deg <= 0 && n == 1) {
      out[static_cast<size_t>(i + 1) * n] = solVol[iVol];
      continue;
    }
    if (nub_GetIthEntityTypLocalId(nub_SolTyp2EntTyp(SolTyp, deg), iFac, &siz, loc,
                                   status != nullptr ? status : &local) != 0 ||
        siz != n) {
      std::fputs("incompatibility between surface and volume entities\n", stderr);
      std::free(out);
      return nullptr;
    }
    for (int m = 0; m < n; ++m)
      out[static_cast<size_t>(i + 1) * n + m] = solVol[static_cast<size_t>(iVol) * K + loc[m]];
  }
  return out;
}

double* nub_GetSurfaceSolutionFromVolumeSolution(int deg, int* VolSolTyp, double** solVol,
                                                 int* VolTyp, int nbrVol, int SrfTyp, int nbrSrf,
                                                 int* Srf2Vol, NubIntStatus* status) {
  int n;
  double* out = new_result(deg, SrfTyp, nbrSrf, &n);
  if (out == nullptr || nbrVol < 1) return out;
  const LatticeIndex L(deg >= 1 ? deg : 1);
  const bool tri = is_triangle(SrfTyp), quad = !tri && n > 0;
  int siz = 0, loc[121];
  NubIntStatus local{};
  for (int J = 0; J < nbrVol; ++J) {
    const int K = nub_SolTyp2NbrNod(VolSolTyp[J], deg);
    for (int j = 1; j <= nbrSrf; ++j) {
      const int* rec = Srf2Vol + 6 * static_cast<size_t>(j);
      if (rec[0] != VolTyp[J]) continue;
      const int iVol = rec[1];
      if (deg < 1) {
        out[static_cast<size_t>(j) * n] = solVol[J][iVol];
        continue;
      }
      if (nub_GetIthEntityTypLocalId(nub_SolTyp2EntTyp(VolSolTyp[J], deg), rec[2], &siz, loc,
                                     status != nullptr ? status : &local) != 0 ||
          siz != n) {
        std::fprintf(stderr,
                     "incompatibility between surface and volume entities sizFac %d nbrNod %d "
                     "because deg is %d\n",
                     siz, n, deg);
        std::free(out);
        return nullptr;
      }
      for (int i = 0; i < n; ++i) {
        const int u = tri    ? triangle_face_node(L, i, rec + 3)
                      : quad ? quadrilateral_face_node(L, i, rec + 3)
                             : i;
        if (u == -2) {  // wrong orientation coefficients: the caller's data, not a fatal state
          std::free(out);
          return nullptr;
        }
        if (u < 0) {
          std::printf("invalid Qua2New !!");
          continue;
        }
        out[static_cast<size_t>(j) * n + i] = solVol[J][static_cast<size_t>(iVol) * K + loc[u]];
      }
    }
  }
  return out;
}

double* nub_getSolAtElementsFromSolAtVertices(NubObject* Obj, double* solVer, int NbrVer,
                                              int SolTyp, int* Ent, int sizEnt, int NbrEnt) {
  return gather(Obj, solVer, NbrVer, SolTyp, Ent, sizEnt, NbrEnt, 0);
}

double* nub_getSolAtCreatedElementsFromSolAtVertices(NubObject* Obj, double* solVer, int NbrVer,
                                                     int SolTyp, int* Ent, int sizEnt, int NbrEnt) {
  return gather(Obj, solVer, NbrVer, SolTyp, Ent, sizEnt, NbrEnt, 1);
}

}  // extern "C"
