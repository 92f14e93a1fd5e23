#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/generation/multilevel/front_operators.h"
#include "core/kernel/generation/multilevel/front_operators_forms.h"
#include "core/kernel/volume/volume_services/reduction_rules.h"

namespace {

using dravik::detail::say;

// A stack that disagrees with the list it indexes is a fault of the operator, not of the
// input: the run ends.
[[noreturn]] void stack_fault(const char* what, int a, int b, bool two) {
  auto line = say(what) << a;
  if (two) line << b;
  line.write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

}  // namespace

namespace dravik::detail {

int reduce_cavity_by_stack(const CavityOptionRecord& opts, const ReadOnly<VolumeMesh>& mesh,
                           const ReadOnly<Metric>& metric, const ReadOnly<Measures>& meas,
                           const Stamps& stamps, int ipnew, double htar2,
                           const StackedCavity& cav) {
  const ReductionOptions o = reduction_options(opts.niopt, opts.iiopt, opts.diopt);
  const int m1 = *stamps.mark + 1, n0 = *cav.nesup, ip = ipnew;
  auto el = vec(cav.elsup);
  auto tm = vec(stamps.tmark);
  auto pm = vec(stamps.pmark);
  auto im = table<4>(mesh.intmat);
  auto es = table<4>(mesh.esuel);
  int& nesup = *cav.nesup;
  // Members carry m1 + position, above every stamp given before this call; mark ends past
  // the last of them so that no later stamp is mistaken for one.
  auto member = [&](int n) { return n > 0 && tm(n) > m1; };
  auto done = [&](int code) {
    *stamps.mark = m1 + n0;
    return code;
  };
  // Squeezes out the zero entries, keeping the order; lesup(i) the new place of entry i.
  auto squeeze = [&] {
    int k = 0;
    for (int i = 1; i <= nesup; ++i) {
      cav.lesup[i - 1] = 0;
      if (el(i) == 0) continue;
      cav.lesup[i - 1] = ++k;
      el(k) = el(i);
    }
    nesup = k;
  };
  for (int i = 1; i <= n0; ++i) {
    const int e = el(i);
    // An entry above nelem would be stamped outside tmark.
    if (e <= 0 || e > *mesh.nelem) return done(1);
    tm(e) = m1 + i;
  }
  auto open_face = [&](int e, int j) { return !member(es(j, e)); };

  if (o.norempts >= 1 || o.noremconspts >= 1) {
    for (int i = 1; i <= n0; ++i)
      for (int j = 1; j <= 4; ++j)
        if (open_face(el(i), j))
          for (int k = 0; k < 3; ++k) pm(im(kernel::lnofa[j - 1][k], el(i))) = m1;
    pm(ip) = m1;
    for (int i = n0; i >= 1; --i) {
      const int e = el(i);
      for (int k = 1; k <= 4; ++k) {
        const int v = im(k, e);
        if (pm(v) == m1) continue;
        pm(v) = m1;
        if (!(o.norempts == 1 || (o.noremconspts == 1 && meas.colpoi[v - 1] != 0))) continue;
        if (i <= cav.nemin) {
          squeeze();
          return done(1);
        }
        // That vertex now lies on a face of the cavity boundary.
        tm(e) = 0;
        el(i) = 0;
        break;
      }
    }
  }

  for (int i = 1; i <= n0; ++i) cav.esumar[i - 1] = 0;
  int nstack = 0;
  for (int i = 1; i <= n0; ++i) {
    const int e = el(i);
    if (e == 0) continue;
    bool open = false;
    for (int j = 1; j <= 4 && !open; ++j) open = open_face(e, j);
    if (!open) continue;
    if (nstack >= cav.mstack) return done(5);
    cav.stack[nstack++] = i;
    cav.esumar[i - 1] = 1;
  }
  *stamps.mark = m1;

  while (nstack > 0) {
    const int i = cav.stack[--nstack];
    if (i < 1 || i > nesup) stack_fault("err 1", i, nesup, true);
    cav.esumar[i - 1] = 0;
    const int ie = el(i);
    if (ie <= 0) stack_fault("err 2", ie, 0, false);
    if (tm(ie) <= m1) stack_fault("err 3", tm(ie), m1, true);
    const double qk = meas.qelem[ie - 1];
    const bool good = for_each_joined_face(
        mesh.intmat, mesh.esuel, ie, ip, [&](int n) { return !member(n); },
        [&](int, const int* tet) {
          return !bad_joined_tet(o, mesh.ndimn, mesh.nnode, *mesh.npoin, tet, mesh.coord,
                                 metric.met, qk, htar2);
        });
    if (good) continue;
    if (i <= cav.nemin) {
      squeeze();
      return done(3);
    }
    tm(ie) = 0;
    for (int j = 1; j <= 4; ++j) {
      const int n = es(j, ie);
      if (!member(n) || cav.esumar[tm(n) - m1 - 1] != 0) continue;
      if (nstack >= cav.mstack) {
        say("INCREASE MSTACK IN VREDCAV").write();
        return done(6);
      }
      cav.stack[nstack++] = tm(n) - m1;
      cav.esumar[tm(n) - m1 - 1] = 1;
    }
  }

  // Stable: every open face now gives a valid tetrahedron. Gaps of the stack phase are filled
  // from the end, those of the vertex protection squeezed out in order.
  for (int i = nesup; i >= 1; --i) {
    if (el(i) > 0 && !member(el(i))) {
      el(i) = el(nesup);
      --nesup;
    }
  }
  squeeze();
  return done(0);
}

}  // namespace dravik::detail

extern "C" {

void kr_vredcav_stack(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                      const int* nnode, const int* npoin, const int* nface, const int* nelem,
                      const double* coord, const double* met, const int* /*lpoib*/,
                      const int* conpo, const int* intmat, const int* esuel, const int* /*bface*/,
                      const int* /*fsufa*/, const int* /*lfasu*/, const double* /*velem*/,
                      const double* qelem, const double* /*helem*/, int* mark, int* pmark,
                      int* /*fmark*/, int* tmark, const int* ipnew, const double* htar2,
                      const int* /*mfsup*/, int* /*nfsup*/, int* /*fasup*/, const int* mesup,
                      const int* nemin, int* nesup, int* elsup, int* lesup, const int* mstack,
                      int* stack, int* esumar, int* ierro) {
  namespace dd = dravik::detail;
  *ierro = dd::reduce_cavity_by_stack(
      {.niopt = niopt, .iiopt = iiopt, .diopt = diopt},
      dd::tet_mesh_of(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel), {.met = met},
      {.qelem = qelem, .colpoi = conpo}, {.pmark = pmark, .tmark = tmark, .mark = mark}, *ipnew,
      *htar2,
      {.mesup = *mesup,
       .nemin = *nemin,
       .nesup = nesup,
       .elsup = elsup,
       .lesup = lesup,
       .mstack = *mstack,
       .stack = stack,
       .esumar = esumar});
}

}  // extern "C"
