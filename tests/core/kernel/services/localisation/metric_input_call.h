// cube.mesh with a varying anisotropic metric, and the call of kr_itpmet on it from a host.
#pragma once

#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/localisation/metric_input.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test::localisation {

struct Input {
  KernelMesh k;
  std::vector<int> lpoin, inpoed, ledge, ledg1, ledg2, bconi;
  std::vector<double> met, mettmp, dopt, bconr;
  int medge = 2000;
  explicit Input() {
    EXPECT_TRUE(dravik::test::topo::read_mesh(data_path("cube.mesh").c_str(), k));
    for (int p = 1; p <= k.npoin; ++p) lpoin.push_back(p);
    // An anisotropic metric that varies, so that the intersection does something.
    for (int p = 1; p <= k.npoin; ++p) {
      const double* x = k.xyz(p);
      const double m[6] = {200 + 10 * x[0], 1, 0, 30 + x[1], 0, 5 + x[2]};
      met.insert(met.end(), m, m + 6);
    }
    mettmp.assign(met.size(), -1);
    dopt.assign(100, 0);
    dopt[DRAVIK_DOPT_HMAX - 1] = 0.5;
    bconi.assign(6 * static_cast<std::size_t>(k.nboun), 0);
    bconr.assign(5 * static_cast<std::size_t>(k.nboun), 0);
  }
  int run(const std::string& name, std::string& out) {
    int ierro = -1;
    const int code = call(name, out, ierro);
    EXPECT_EQ(code, 0) << out;
    return ierro;
  }
  // The call from a host: the code it jumped back with (0 when it returned).
  int call(const std::string& name, std::string& out, int& ierro) {
    inpoed.assign(2 * static_cast<std::size_t>(medge), 0);
    ledge.assign(medge, 0);
    ledg1.assign(medge, 0);
    ledg2.assign(medge, 0);
    const int nopt = 100, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6;
    std::vector<int> iopt(100, 0);
    ierro = -1;
    int code = 0;
    out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        kr_itpmet(name.c_str(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr,
                  &nnmet, &k.npoin, &k.nelem, &k.nface, &k.nboun, &k.npoin, &k.nelem, &k.nface,
                  &k.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                  k.lfasu.data(), k.fsufa.data(), bconi.data(), bconr.data(), k.lpoib.data(),
                  k.base.data(), lpoin.data(), k.pmark.data(), k.tmark.data(), k.fmark.data(),
                  &k.mark, met.data(), mettmp.data(), &medge, inpoed.data(), ledge.data(),
                  ledg1.data(), ledg2.data(), &ierro, static_cast<int>(name.size()));
      });
    });
    return code;
  }
};

}  // namespace dravik::test::localisation
