#include "core/kernel/base/common/array_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"

namespace {

using dravik::detail::say;

template <class T>
void fill(int n, T* a, T c) {
  for (int i = 0; i < n; ++i) a[i] = c;
}

template <class T>
void copy(int n, T* a, const T* b) {
  for (int i = 0; i < n; ++i) a[i] = b[i];
}

template <class T, class Op>
void apply(int n, T* a, const T* b, Op op) {
  for (int i = 0; i < n; ++i) a[i] = op(b[i]);
}

template <class T>
T sum(int n, const T* a) {
  T s = 0;
  for (int i = 0; i < n; ++i) s += a[i];
  return s;
}

// The four comparisons of the list compression; false for an unknown option (checked first).
bool passes(int v, int ioptn, int ic) {
  switch (ioptn) {
    case -2:
      return v < ic;
    case -1:
      return v != ic;
    case 1:
      return v == ic;
    case 2:
      return v > ic;
  }
  return false;
}

// An unknown comparison is a caller's fault: report and end the run as a failed operator.
void check_option(int ioptn, const char* head) {
  if (ioptn == -2 || ioptn == -1 || ioptn == 1 || ioptn == 2) return;
  (say(head) << ioptn).write();
  say(" not available ==> stopped").write();
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// Indices 1..na (values at stride nb, from component ib) that pass, written to iva.
int compress(int na, int* iva, int nb, int ib, const int* ivb, int ioptn, int ic) {
  int ntra = 0;
  const int* v = ivb + (ib - 1);
  for (int i = 1; i <= na; ++i, v += nb)
    if (passes(*v, ioptn, ic)) iva[ntra++] = i;
  return ntra;
}

constexpr int mprol = 512;

}  // namespace

extern "C" {

void ifilvc(const int* n, int* lva, const int* lc) { fill(*n, lva, *lc); }
void ifilvc_s(const int* n, int* lva, const int* lc) { fill(*n, lva, *lc); }
void rfilvc(const int* n, double* rva, const double* rc) { fill(*n, rva, *rc); }
void ifilvv(const int* n, int* iva, const int* ivb) { copy(*n, iva, ivb); }
void rfilvv(const int* n, double* rva, const double* rvb) { copy(*n, rva, rvb); }

void igather(const int* na, int* lva, const int* kva, const int* /*nb*/, const int* lvb) {
  for (int i = 0; i < *na; ++i) lva[i] = lvb[kva[i] - 1];
}

void rgather(const int* na, double* rva, const int* lva, const int* /*nb*/, const double* rvb) {
  for (int i = 0; i < *na; ++i) rva[i] = rvb[lva[i] - 1];
}

void imaxcv(const int* n, int* iva, const int* ivb, const int* ic) {
  const int c = *ic;
  apply(*n, iva, ivb, [c](int v) { return std::max(v, c); });
}
void imincv(const int* n, int* iva, const int* ivb, const int* ic) {
  const int c = *ic;
  apply(*n, iva, ivb, [c](int v) { return std::min(v, c); });
}
void imincv_s(const int* n, int* iva, const int* ivb, const int* ic) { imincv(n, iva, ivb, ic); }
void iadcv_s(const int* n, int* iva, const int* ivb, const int* ic) {
  const int c = *ic;
  apply(*n, iva, ivb, [c](int v) { return v + c; });
}
void radcv(const int* n, double* rva, const double* rvb, const double* rc) {
  const double c = *rc;
  apply(*n, rva, rvb, [c](double v) { return v + c; });
}
void rmucv(const int* n, double* rva, const double* rvb, const double* rc) {
  const double c = *rc;
  apply(*n, rva, rvb, [c](double v) { return v * c; });
}

void iadv(const int* n, int* ia, const int* iva) { *ia = sum(*n, iva); }
void iadv_s(const int* n, int* ia, const int* iva) { *ia = sum(*n, iva); }
void radv(const int* n, double* ra, const double* rva) { *ra = sum(*n, rva); }

// The sentinels of an empty vector stay one short of INT_MIN, as the callers expect.
void imimav(const int* n, int* imia, int* imaa, const int* iva) {
  int lo = 2147483647, hi = -2147483647;
  for (int i = 0; i < *n; ++i) {
    lo = std::min(lo, iva[i]);
    hi = std::max(hi, iva[i]);
  }
  *imia = lo;
  *imaa = hi;
}

void imaxv(const int* n, int* ia, const int* iva) {
  int lo;
  imimav(n, &lo, ia, iva);
}

void isuvv(const int* n, int* iva, const int* ivb, const int* ivc) {
  for (int i = 0; i < *n; ++i) iva[i] = ivb[i] - ivc[i];
}

void rmimav(const int* n, double* rmia, double* rmaa, const double* rva) {
  double lo = 1.7976931348623157e308, hi = -1.7976931348623157e308;
  for (int i = 0; i < *n; ++i) {
    lo = std::min(lo, rva[i]);
    hi = std::max(hi, rva[i]);
  }
  *rmia = lo;
  *rmaa = hi;
}

void icmpresp_p(const int* na, int* iva, const int* ivb, const int* ioptn, const int* ic,
                int* ntra) {
  check_option(*ioptn, " error in icmpres_p: ioptn= ");
  *ntra = compress(*na, iva, 1, 1, ivb, *ioptn, *ic);
}

void icmpresp(const int* na, int* iva, const int* ivb, const int* ioptn, const int* ic, int* ntra,
              int* nprol) {
  *nprol = 1;
  icmpresp_p(na, iva, ivb, ioptn, ic, ntra);
}

void icmpresmp_p(const int* na, int* iva, const int* nb, const int* ib, const int* ivb,
                 const int* ioptn, const int* ic, int* ntra) {
  check_option(*ioptn, " error in icmpresmp_p: ioptn= ");
  *ntra = compress(*na, iva, *nb, *ib, ivb, *ioptn, *ic);
}

void icmpresmp(const int* na, int* iva, const int* nb, const int* ib, const int* ivb,
               const int* ioptn, const int* ic, int* ntra, const int* nprol) {
  const int np = *nprol;
  if (np <= 0) {
    (say(" error in icmpresmp: nprol= ") << np).write();
    say(" ==> stopped").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  if (np > mprol) {
    (say(" error in icmpresmp: nprol= ") << np).write();
    (say("                   > mprol= ") << mprol).write();
    say(" please increase mprol").write();
    say(" ==> stopped").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  check_option(*ioptn, " error in icmpresmp_p: ioptn= ");
  // Each piece is compressed in place from its own first index (the pieces could run on
  // their own), then the lists are joined in piece order with global indices.
  const int n = *na;
  const int size = n / np + 1;
  int count[mprol];
  for (int k = 0; k < np; ++k) {
    const int first = size * k + 1;
    const int last = std::min(n, size * (k + 1));
    count[k] = 0;
    if (first > last) continue;
    const int len = last - first + 1;
    const int* v = ivb + static_cast<long>(*nb) * (first - 1);
    count[k] = compress(len, iva + (first - 1), *nb, *ib, v, *ioptn, *ic);
  }
  int total = 0;
  for (int k = 0; k < np; ++k) {
    const int first = size * k + 1;
    for (int j = 0; j < count[k]; ++j) iva[total + j] = iva[first - 1 + j] + (first - 1);
    total += count[k];
  }
  *ntra = total;
}

void myflush(const int* ichan) {
  if (*ichan == 6)
    fflush(stdout);
  else if (*ichan == 0)
    fflush(stderr);
  else
    fflush(nullptr);
}

void ovl_fifabo(const int* nbfai, const int* /*mfabo*/, const int* nface, int* nfabo,
                const int* bface, const int* lfasu, int* bfabo, int* lface, int* lfabo,
                const int* /*nsurf*/, const int* bsurf) {
  auto bf = dravik::table(bface, *nbfai);
  auto bs = dravik::table<4>(bsurf);
  const int nf = *nface;
  for (int f = 1; f <= nf; ++f) {
    lface[f - 1] = 0;
    const int r = lfasu[f - 1];
    if (bf(1, f) > 0 && r > 0 && bs(1, r) != 10 && bs(3, r) > 0) lface[f - 1] = 1;
  }
  const int ioptn = 1, ic = 1;
  int nprol = 1;
  icmpresp(nface, lfabo, lface, &ioptn, &ic, nfabo, &nprol);
  auto out = dravik::table(bfabo, *nbfai);
  for (int k = 1; k <= *nfabo; ++k)
    for (int j = 1; j <= 4; ++j) out(j, k) = bf(j, lfabo[k - 1]);
  fflush(stdout);
}

void outmarkpts(const int* /*ndimn*/, const int* npoin, const int* lmarp, const double* coord) {
  namespace f = dravik::ffmt;
  const int np = *npoin;
  int m = 0;
  for (int ip = 0; ip < np; ++ip) m += lmarp[ip];
  if (m == 0) {
    say(" no marked points ==> no output").write();
    return;
  }
  // The name and the text are strings: the exits below unwind them before the jump.
  dravik::run_entry([&] {
    std::string name = "marked.points";
    if (mpp_info.nproc >= 2 && mpp_info.iproc >= 0 && mpp_info.iproc < 10000) {
      char suffix[16];
      snprintf(suffix, sizeof suffix, ".p%04d", mpp_info.iproc);
      name += suffix;
    }
    say(" writing marked points into file marked.points").write();
    FILE* out = fopen(name.c_str(), "w");
    if (!out) {
      (say("  ## ERROR: OUTMARKPTS: CANNOT OPEN ") << name).write();
      dravik::raise_exit(DRAVIK_EXIT_IO);
    }
    std::string text = " nface npoin (marked faces)\n" + f::I(1, 8) + f::I(m, 8) + "\n bface\n" +
                       f::I(1, 10) + f::I(1, 10) + f::I(std::min(m, 2), 10) +
                       f::I(std::min(m, 3), 10) + "\n coordinates of the points\n";
    bool ok = fputs(text.c_str(), out) >= 0;
    auto xyz = dravik::table<3>(coord);
    int k = 0;
    for (int ip = 1; ip <= np && ok; ++ip) {
      if (lmarp[ip - 1] != 1) continue;
      std::string line = f::I(++k, 8) + f::F(xyz(1, ip), 20, 10) + f::F(xyz(2, ip), 20, 10) +
                         f::F(xyz(3, ip), 20, 10) + "\n";
      ok = fputs(line.c_str(), out) >= 0;
    }
    ok = (fclose(out) == 0) && ok;
    if (!ok) {
      (say("  ## ERROR: OUTMARKPTS: CANNOT WRITE ") << name).write();
      dravik::raise_exit(DRAVIK_EXIT_IO);
    }
  });
}

}  // extern "C"

namespace {

struct Dir {
  double x, y, z;
};

Dir normalise(Dir d) {
  const double l = std::max(1e-12, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  return {d.x / l, d.y / l, d.z / l};
}

// The smallest cosine between n and the vectors, capped at 1.
double min_cosine(Dir n, int ncoun, const double* r) {
  double c = 1.0;
  for (int k = 0; k < ncoun; ++k)
    c = std::min(c, n.x * r[3 * k] + n.y * r[3 * k + 1] + n.z * r[3 * k + 2]);
  return c;
}

}  // namespace

extern "C" void bestnoco(const int* ncoun, const double* rcoun, double* cscmx, double* rnxmx,
                         double* rnymx, double* rnzmx) {
  const int nc = *ncoun;
  Dir s{0, 0, 0};
  for (int k = 0; k < nc; ++k) {
    s.x += rcoun[3 * k];
    s.y += rcoun[3 * k + 1];
    s.z += rcoun[3 * k + 2];
  }
  constexpr double step = 0.0025;
  Dir n = normalise(s);
  double c = min_cosine(n, nc, rcoun);
  for (int it = 1; it <= 40; ++it) {
    const double c0 = c;
    const double gx = min_cosine(normalise({n.x + step, n.y, n.z}), nc, rcoun) - c0;
    const double gy = min_cosine(normalise({n.x, n.y + step, n.z}), nc, rcoun) - c0;
    const double gz = min_cosine(normalise({n.x, n.y, n.z + step}), nc, rcoun) - c0;
    const Dir g = normalise({gx, gy, gz});
    const Dir next = normalise({n.x + step * g.x, n.y + step * g.y, n.z + step * g.z});
    const double cn = min_cosine(next, nc, rcoun);
    if (cn <= c0) break;
    n = next;
    c = cn;
  }
  *cscmx = c;
  *rnxmx = n.x;
  *rnymx = n.y;
  *rnzmx = n.z;
}
