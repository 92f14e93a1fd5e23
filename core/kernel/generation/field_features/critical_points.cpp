#include "core/kernel/generation/field_features/critical_points.h"

#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kFieldBall = 1024;  // triangles around one vertex
enum Kind { kMax = 0, kSaddle = 1, kMin = 2 };

void print_point(const char* word, int p, double value) {
  const std::string line = std::string("  Critical ") + word + " point found " +
                           dravik::ffmt::I(p, 10) + " iso-value " + dravik::ffmt::E(value, 12, 5) +
                           "\n";
  std::fputs(line.c_str(), stdout);
}

}  // namespace

extern "C" {

void get_bordernodes(const int*, const int*, const double*, const int*, const int* nnode,
                     const int*, const int* nface, const int* bface, const int* fsufa, const int*,
                     int*, int*, int* bmark, int*) {
  const auto tri = dravik::table(bface, *nnode);
  const auto nbr = dravik::table(fsufa, *nnode);
  for (int f = 1; f <= *nface; ++f)
    for (int j = 1; j <= 3; ++j)
      if (nbr(j, f) == 0) {
        bmark[tri(tri_lnoed[j - 1][0], f) - 1] = 1;
        bmark[tri(tri_lnoed[j - 1][1], f) - 1] = 1;
      }
}

void kro_xtremapoints(const int* /*nopt*/, const int* /*iopt*/, const double* /*dopt*/,
                      const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
                      const double* /*coord*/, const int* bface, const int* fsufa,
                      const int* /*lfasu*/, int* mark, int* base, int* pmark, int* fmark,
                      const double* field, const double* isomn, const double* isomx,
                      const int* mpxmx, int* npxmx, int* lpxmx, int* ltxmx) {
  dravik::detail::find_critical_points(
      {.nnode = *nnode, .npoin = npoin, .nface = nface}, {.bface = bface, .fsufa = fsufa},
      {.base = base, .pmark = pmark, .fmark = fmark, .mark = mark}, field,
      {.isomn = *isomn,
       .isomx = *isomx,
       .mpxmx = *mpxmx,
       .npxmx = npxmx,
       .lpxmx = lpxmx,
       .ltxmx = ltxmx});
}

}  // extern "C"

namespace dravik::detail {

void fill_surface_base(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, int* base) {
  const auto tri = dravik::table(bnd.bface, mesh.nnode);
  for (int p = 0; p < *mesh.npoin; ++p) base[p] = 0;
  for (int f = 1; f <= *mesh.nface; ++f) {
    if (tri(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) base[tri(j, f) - 1] = f;
  }
}

void find_critical_points(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                          const Stamps& st, const double* field, const CriticalPointList& out) {
  *out.npxmx = 0;
  (say(" iso-values min-max ") << out.isomn << out.isomx).write();
  const int np = *mesh.npoin;
  int totmax = 0, totmin = 0, totsad = 0;
  auto record = [&](int p, Kind kind) {
    if (*out.npxmx >= out.mpxmx) {
      (say("  ## ERROR: KRO_XTREMAPOINTS: INCREASE MPXMX ") << out.mpxmx).write();
      say("  RE-COMPILATION NEEDED").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    out.lpxmx[*out.npxmx] = p;
    out.ltxmx[*out.npxmx] = kind;
    ++*out.npxmx;
    print_point(kind == kMax ? "max   " : kind == kMin ? "min   " : "saddle", p, field[p - 1]);
  };
  dravik::run_entry([&] {
    // Border flags, and the vertices that saw three crossings (a saddle split over two
    // vertices of equal value is recognised from the second one).
    std::vector<int> bmark(static_cast<std::size_t>(np), 0);
    std::vector<char> tripled(bmark.size(), 0);
    const auto tri = dravik::table(bnd.bface, mesh.nnode);
    fill_surface_base(mesh, bnd, st.base);
    get_bordernodes(nullptr, nullptr, nullptr, nullptr, &mesh.nnode, mesh.npoin, mesh.nface,
                    bnd.bface, bnd.fsufa, nullptr, nullptr, nullptr, bmark.data(), nullptr);
    int fasup[kFieldBall], ilsup[kFieldBall];
    const int mfsup = kFieldBall;
    for (int p = 1; p <= np; ++p) {
      const double fp = field[p - 1];
      if (st.base[p - 1] <= 0 || fp > out.isomx || fp < out.isomn) continue;
      int nfsup = 0, ierro = 0;
      ballfri_nm(&mesh.nnode, mesh.npoin, mesh.nface, bnd.bface, bnd.fsufa, &p, &st.base[p - 1],
                 &mfsup, &nfsup, fasup, ilsup, &ierro);
      const int vmark = *st.mark + 1, fmark = *st.mark + 2;
      int nvoi = 0, nmax = 0, nmin = 0;
      for (int k = 0; k < nfsup; ++k)
        for (int j = 1; j <= 3; ++j) {
          const int v = tri(j, fasup[k]);
          if (v == p || st.pmark[v - 1] == vmark) continue;
          st.pmark[v - 1] = vmark;
          ++nvoi;
          if (field[v - 1] > fp) ++nmax;
          if (field[v - 1] < fp) ++nmin;
        }
      if (nmin == nvoi && nmax == 0) {
        record(p, kMax);
        ++totmax;
      }
      if (nmax == nvoi && nmin == 0 && bmark[p - 1] == 0) {
        record(p, kMin);
        ++totmin;
      }
      int niso = 0;
      bool partner = false;
      for (int k = 0; k < nfsup; ++k) {
        const int f = fasup[k];
        if (st.fmark[f - 1] == fmark) continue;
        st.fmark[f - 1] = fmark;
        const int i = ilsup[k];
        const double fa = field[tri(tri_lnoed[i - 1][0], f) - 1];
        const double fb = field[tri(tri_lnoed[i - 1][1], f) - 1];
        if ((fa > fp && fp > fb) || (fa < fp && fp < fb)) ++niso;
        if (fa == fp) {
          ++niso;
          if (tripled[tri(tri_lnoed[i - 1][0], f) - 1]) partner = true;
        }
      }
      *st.mark += 2;
      if (niso == 4 || (niso == 3 && partner)) {
        record(p, kSaddle);
        ++totsad;
      } else if (niso >= 3) {
        if (niso == 3) tripled[p - 1] = 1;
        (say(" ## WARNING:  KRO_XTREMAPOINTS:  N-ISOLINE = ") << niso << " POINT " << p).write();
      }
    }
  });
  const int morstest = totmax - totsad + totmin + 1;
  if (morstest != 2)
    (say(" ## WARNING: KRO_XTREMAPOINTS The Morse equality is KO : Sum =") << morstest).write();
  (say(" Number of critical point found = ") << *out.npxmx).write();
  (say(" nb Max =") << totmax << " nb Min =" << totmin << " nb saddle =" << totsad).write();
}

}  // namespace dravik::detail
