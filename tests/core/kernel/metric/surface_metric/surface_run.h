// A mesh ready for the surface metric driver: its database and edge hash, unit face normals,
// kernel options at their defaults, an option record that flags surfaces, and the work arrays
// the driver is handed.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/metric/surface_metric/curved_surface_metric.h"
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/mesh/options.h"
#include "host_jump.h"
#include "surface_fixture.h"

namespace dravik::test {

struct SurfaceRun {
  LinkedMesh lm;
  KernelMesh& m = lm.m;
  std::vector<double> rface, bconr, metsurf, metfabo, vedge, vedg1;
  std::vector<int> base, lpoin, pmark, tmark, fmark, inpoed, ledge, ledg1, ledg2, ledg3;
  std::vector<int> iopt = std::vector<int>(DRAVIK_NOPT, 0);
  std::vector<double> dopt = std::vector<double>(DRAVIK_NOPT, 0.0);
  std::vector<int> geo, rec;  // listed references
  DravikParser par{};
  int nsurf = 0, medge = 0, mark = 1, ntagsrf = -1;
  std::string text;

  // nsurf_: at least this many surfaces; heads: chains of the edge hash.
  explicit SurfaceRun(KernelMesh mesh, int nsurf_ = 0, int heads = 4096)
      : lm(std::move(mesh), heads) {
    nsurf = nsurf_;
    for (int r : m.lfasu) nsurf = std::max(nsurf, r);
    rface.assign(3 * static_cast<size_t>(m.nface), 0.0);
    for (int f = 1; f <= m.nface; ++f)
      gnorfa(&m.npoin, m.coord.data(), &m.face(1, f), &rface[3 * (f - 1)]);
    bconr.assign(5 * static_cast<size_t>(std::max(lm.nboun, 1)), 0.0);
    const size_t np = m.npoin;
    metsurf.assign(6 * np, 0.0);
    metfabo.assign(6 * static_cast<size_t>(m.nface), 0.0);
    vedge.assign(np, 0.0);
    vedg1.assign(np, 0.0);
    base.assign(np, 0);
    lpoin.assign(np, 0);
    pmark.assign(np, 0);
    tmark.assign(m.nelem, 0);
    fmark.assign(m.nface, 0);
    medge = 8 * m.npoin + 3 * m.nface;
    inpoed.assign(2 * static_cast<size_t>(medge), 0);
    for (auto* w : {&ledge, &ledg1, &ledg2, &ledg3}) w->assign(np, 0);
    int ndimn = 3, isrf = 0, nopt = DRAVIK_NOPT, npoin = m.npoin;
    kr_setopt(&ndimn, &npoin, m.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
    io(DRAVIK_IOPT_VERBOSITY) = 1;            // the host's default: the reports the tests read
    dopt[DRAVIK_DOPT_SIZE_FACTOR - 1] = 1.0;  // dopt(85)
    par.ipar = reinterpret_cast<int64_t>(&par);
    par.AllGeoMetSurf = -1;  // no surface sized by its curvature unless a test asks
  }
  SurfaceRun(const SurfaceRun&) = delete;
  SurfaceRun& operator=(const SurfaceRun&) = delete;

  int& io(int slot) { return iopt[slot - 1]; }
  double& dp(int slot) { return dopt[slot - 1]; }
  void approximate_all() { par.AllGeoMetSurf = 1; }
  void recover_all() { par.AllRecMetSurf = 1; }
  void approximate(std::vector<int> ids) {
    par.AllGeoMetSurf = 0;
    geo = std::move(ids);
    par.GeoMetSurfId = geo.data();
    par.NbrGeoMetSurf = static_cast<int>(geo.size());
  }
  void recover(std::vector<int> ids) {
    rec = std::move(ids);
    par.RecMetSurfId = rec.data();
    par.NbrRecMetSurf = static_cast<int>(rec.size());
  }

  // Runs the driver (kr_surfmp2, the curved road, when curved); the exit code it raised, 0 when
  // it returned. Its output goes to text, or straight to standard output when not captured.
  int run(bool capture = true, bool curved = false) {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6, zero = 0;
    int nopt = DRAVIK_NOPT;
    int code = 0;
    auto call = [&] {
      code = host_jump([&] {
        if (curved) {
          const int nnodh = 3;
          kr_surfmp2("x", lm.izor(), &par.ipar, &nopt, iopt.data(), dopt.data(), &ndimn, &nnode,
                     &nnodh, &nconi, &nconr, &nnmet, &m.npoin, &m.nelem, &m.nface, &lm.nboun,
                     &m.npoin, &m.nelem, &m.nface, &lm.nboun, m.coord.data(), m.intmat.data(),
                     m.esuel.data(), m.bface.data(), nullptr, m.lfasu.data(), m.fsufa.data(),
                     rface.data(), lm.bconi.data(), bconr.data(), &zero, &zero, &zero, &zero,
                     &nsurf, nullptr, nullptr, nullptr, nullptr, nullptr, lm.lpoib.data(),
                     base.data(), lpoin.data(), pmark.data(), tmark.data(), fmark.data(), &mark,
                     &zero, &zero, nullptr, metsurf.data(), metfabo.data(), &medge, inpoed.data(),
                     ledge.data(), ledg1.data(), ledg2.data(), ledg3.data(), vedge.data(),
                     vedg1.data(), &ntagsrf, 1);
          return;
        }
        kr_surfm("x", lm.izor(), &par.ipar, &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi,
                 &nconr, &nnmet, &m.npoin, &m.nelem, &m.nface, &lm.nboun, &m.npoin, &m.nelem,
                 &m.nface, &lm.nboun, m.coord.data(), m.intmat.data(), m.esuel.data(),
                 m.bface.data(), m.lfasu.data(), m.fsufa.data(), rface.data(), lm.bconi.data(),
                 bconr.data(), &zero, &zero, &zero, &zero, &nsurf, nullptr, nullptr, nullptr,
                 nullptr, nullptr, lm.lpoib.data(), base.data(), lpoin.data(), pmark.data(),
                 tmark.data(), fmark.data(), &mark, &zero, &zero, nullptr, metsurf.data(),
                 metfabo.data(), &medge, inpoed.data(), ledge.data(), ledg1.data(), ledg2.data(),
                 ledg3.data(), vedge.data(), vedg1.data(), &ntagsrf, 1);
      });
    };
    if (capture)
      text = capture_stdout(call);
    else
      call();
    return code;
  }

  const double* met(int ip) const { return &metsurf[6 * (ip - 1)]; }
  bool boundary(int ip) const { return lm.lpoib[ip - 1] != 0; }
  // The three sizes of the metric of ip, increasing.
  std::array<double, 3> sizes(int ip) const {
    double val[3], vec[9];
    eigen3(met(ip), val, vec);
    std::array<double, 3> h{};
    for (int k = 0; k < 3; ++k) h[k] = 1 / std::sqrt(val[k]);
    std::sort(h.begin(), h.end());
    return h;
  }
};

}  // namespace dravik::test
