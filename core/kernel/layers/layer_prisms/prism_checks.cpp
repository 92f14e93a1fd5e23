#include "core/kernel/layers/layer_prisms/prism_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "core/kernel/layers/layer_prisms/prism_trace.h"
#include "core/kernel/layers/layer_prisms/prism_volumes.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::detail::prism_tracing;
using dravik::detail::say;

// Lateral edge e of the lower triangle as a slot pair; it lies opposite slot e.
constexpr int kLnoed[3][2] = {{2, 3}, {1, 3}, {1, 2}};

const double* point(const double* coord, int nd, int p) { return coord + nd * (p - 1); }

double fold(const double* coord, int nd, int a, int b, int c, int d, int e, int f) {
  double na[3], nb[3];
  grnofa(point(coord, nd, a), point(coord, nd, b), point(coord, nd, c), na);
  grnofa(point(coord, nd, d), point(coord, nd, e), point(coord, nd, f), nb);
  return std::fabs(1.0 - (na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2]));
}

void print_six(const char* head, const int* p) {
  auto line = say(head);
  for (int k = 0; k < 6; ++k) line << p[k];
  line.write();
}

// The prism with its companions, restored when a repair fails.
struct Saved {
  int prism[6], inor[3], ibpt[3];
  Saved(const int* p, const int* n, const int* b) {
    std::memcpy(prism, p, sizeof prism);
    std::memcpy(inor, n, sizeof inor);
    std::memcpy(ibpt, b, sizeof ibpt);
  }
  void restore(int* p, int* n, int* b) const {
    std::memcpy(p, prism, sizeof prism);
    std::memcpy(n, inor, sizeof inor);
    std::memcpy(b, ibpt, sizeof ibpt);
  }
};

// genvol's verdict; the record is rewritten to its element's form.
int validity(const int* ndimn, const int* npoin, const double* coord, int* prism, int* typ,
             double* volel) {
  int iroff = 0;
  genvol(ndimn, npoin, coord, prism, typ, volel, &iroff);
  return iroff;
}

void dump(const char* name, const int* npoin, const double* coord, const int* prism) {
  if (!prism_tracing()) return;
  const int one = 1;
  zmfwrtblpris(name, npoin, &one, coord, prism, static_cast<int>(std::strlen(name)));
}

void trace_verdict(const char* head, int iroff, int typ, const double* volel) {
  if (prism_tracing())
    (say(head) << iroff << " typ  " << typ << " volel " << volel[0] << volel[1] << volel[2])
        .write();
}

}  // namespace

extern "C" {

void deviaface(const int* ndimn, const int*, const double* coord, const int* prism, double* q,
               int* imin) {
  const int nd = *ndimn;
  auto p = [prism](int slot) { return prism[slot - 1]; };
  // Quadrilateral j and its two triangles, by slots.
  static constexpr int kQuads[3][4] = {{3, 2, 5, 6}, {1, 3, 6, 4}, {2, 1, 4, 5}};
  static constexpr int kTriangles[3][6] = {
      {3, 2, 5, 3, 5, 6}, {1, 3, 6, 1, 6, 4}, {1, 5, 2, 1, 4, 5}};
  static const char* const kHeads[3] = {"  q1  ", "  q2  ", "  q3  "};
  for (int j = 0; j < 3; ++j) {
    const int* t = kTriangles[j];
    q[j] = fold(coord, nd, p(t[0]), p(t[1]), p(t[2]), p(t[3]), p(t[4]), p(t[5]));
    if (prism_tracing()) {
      (say("  devia-face ") << p(kQuads[j][0]) << p(kQuads[j][1]) << p(kQuads[j][2])
                            << p(kQuads[j][3]))
          .write();
      (say(kHeads[j]) << 1.0 - q[j] << " error " << q[j]).write();
    }
  }
  *imin = q[0] < q[1] ? 1 : 2;
  if (q[2] < q[*imin - 1]) *imin = 3;
}

void pmergedg(const int* ndimn, const int*, const int*, const int*, const int*, const int*,
              const int*, const int*, const double* coord, const int*, const int*, const int*,
              const double*, const double*, const int*, const int*, int* inor, int* ibpt,
              int* prism, const int* i1, const int* i2, int* ierro) {
  const int a = *i1, b = *i2, nd = *ndimn;
  if (a <= 3 || b <= 3) {
    say("  ## ERROR: PMEREDG: MERGING LOWER EDGES ! ").write();
    print_six("  PRISM   ", prism);
    (say("  MERGING ") << prism[a - 1] << prism[b - 1]).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  int p12[6], p21[6];
  std::copy(prism, prism + 6, p12);
  std::copy(prism, prism + 6, p21);
  p12[a - 1] = prism[b - 1];
  p21[b - 1] = prism[a - 1];
  if (prism_tracing()) {
    print_six(" prism12 ", p12);
    print_six(" prism21 ", p21);
  }
  double err[2];
  int* candidates[2] = {p12, p21};
  for (int c = 0; c < 2; ++c) {
    int typ = 0;
    cmpprism(candidates[c], &typ);
    if (typ != 2) {
      say(" not a pyramid ! in merge edge ").write();
      *ierro = 1;
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    const int* q = candidates[c];
    err[c] = fold(coord, nd, q[0], q[1], q[3], q[1], q[2], q[3]);
  }
  if (prism_tracing()) (say(" err21 ") << err[1] << " err12 " << err[0]).write();
  *ierro = 0;
  if (err[0] < err[1]) {
    inor[a - 4] = inor[b - 4];
    ibpt[a - 4] = ibpt[b - 4];
    prism[a - 1] = prism[b - 1];
  } else {
    inor[b - 4] = inor[a - 4];
    ibpt[b - 4] = ibpt[a - 4];
    prism[b - 1] = prism[a - 1];
  }
}

void chkprism1(const int*, const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nplay, const int* mldat, const int* nlcob, const int* nlnor,
               const double* coord, const int* bface, const int* ifa, const int* bldat,
               const double* blnor, const double* blsiz, const int* blcob, const int* inbl,
               int* inor, int* ibpt, int* prism, int* ierro) {
  *ierro = 0;
  const int nd = *ndimn;
  const int* f = bface + *nnode * (*ifa - 1);
  prism[0] = f[0], prism[1] = f[2], prism[2] = f[1];
  for (int k = 0; k < 3; ++k) prism[k + 3] = ibpt[k];
  const Saved saved(prism, inor, ibpt);
  for (int e = 0; e < 3; ++e) {
    const int s1 = kLnoed[e][0], s2 = kLnoed[e][1];
    double a[3], b[3], dot = 0.0, a2 = 0.0, b2 = 0.0;
    for (int d = 0; d < 3; ++d) {
      a[d] = point(coord, nd, prism[s1 - 1])[d] - point(coord, nd, prism[s2 - 1])[d];
      b[d] = point(coord, nd, prism[s1 + 2])[d] - point(coord, nd, prism[s2 + 2])[d];
      dot += a[d] * b[d], a2 += a[d] * a[d], b2 += b[d] * b[d];
    }
    if (prism_tracing()) (say(" dot ") << dot).write();
    if (dot > 0.0) {
      const double alpha = std::sqrt(b2 / a2);
      if (prism_tracing()) (say(" alpha ") << alpha).write();
      // An upper edge shrunk this much wants a merge of its own, which this check does not
      // make: refuse the prism rather than end the run.
      if (alpha < 0.25) {
        if (prism_tracing()) say(" alpha < 1/4 => merge todo ").write();
        saved.restore(prism, inor, ibpt);
        *ierro = 1;
        return;
      }
      continue;
    }
    const int u1 = s1 + 3, u2 = s2 + 3;
    int err = 0;
    pmergedg(ndimn, nnode, npoin, nface, nplay, mldat, nlcob, nlnor, coord, bface, ifa, bldat,
             blnor, blsiz, blcob, inbl, inor, ibpt, prism, &u1, &u2, &err);
  }
  int typ = 0;
  double volel[3];
  const int iroff = validity(ndimn, npoin, coord, prism, &typ, volel);
  if (iroff != 0) {
    saved.restore(prism, inor, ibpt);
    *ierro = 1;
  }
  trace_verdict(" chkprism1: iroff ", iroff, typ, volel);
  dump("prism1.meshb", npoin, coord, prism);
}

void chkprism2(const int*, const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nplay, const int* mldat, const int* nlcob, const int* nlnor,
               const double* coord, const int* bface, const int* ifa, const int* bldat,
               const double* blnor, const double* blsiz, const int* blcob, const int* inbl,
               int* inor, int* ibpt, int* prism, int* ierro) {
  *ierro = 0;
  {
    int probe[6], typ = 0;
    std::copy(prism, prism + 6, probe);
    cmpprism(probe, &typ);
    if (typ != 1) {
      say("  ## ERROR: CHKPRISM2: NOT A PRISM ").write();
      print_six("  PRISM ", prism);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
  }
  const Saved saved(prism, inor, ibpt);
  double q[3];
  int imin = 0;
  deviaface(ndimn, npoin, coord, prism, q, &imin);
  if (prism_tracing()) (say(" imin-best ") << imin).write();
  int typ = 0, iroff = 1;
  double volel[3] = {0, 0, 0};
  for (int partner = 0; partner < 2 && iroff != 0; ++partner) {
    saved.restore(prism, inor, ibpt);
    const int u1 = imin + 3, u2 = kLnoed[imin - 1][partner] + 3;
    if (prism_tracing())
      (say(" chkprism2 merge ") << prism[u1 - 1] << " onto " << prism[u2 - 1]).write();
    int err = 0;
    pmergedg(ndimn, nnode, npoin, nface, nplay, mldat, nlcob, nlnor, coord, bface, ifa, bldat,
             blnor, blsiz, blcob, inbl, inor, ibpt, prism, &u1, &u2, &err);
    iroff = validity(ndimn, npoin, coord, prism, &typ, volel);
    trace_verdict("  chkprism2: iroff ", iroff, typ, volel);
  }
  if (iroff != 0) {
    saved.restore(prism, inor, ibpt);
    *ierro = 1;
  }
  trace_verdict(" chkprism2: iroff ", iroff, typ, volel);
  dump("prism2.meshb", npoin, coord, prism);
}

}  // extern "C"
