#include "field_case.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "capture.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/metric/estimate/lp_driver.h"
#include "core/kernel/services/metric_algebra/density.h"
#include "core/kernel/services/topology/topology.h"

namespace dravik::test {

FieldCase::FieldCase(int n) : FieldCase(make_cube(n)) {}

namespace {

KernelMesh read_positive(const std::string& name) {
  KernelMesh k;
  const std::string err = read_mesh(data_path(name), k);
  if (!err.empty()) throw std::runtime_error(name + ": " + err);
  for (int ie = 1; ie <= k.nelem; ++ie) orient_tet(k, ie);
  return k;
}

}  // namespace

FieldCase::FieldCase(const std::string& mesh) : FieldCase(read_positive(mesh)) {}

FieldCase::FieldCase(KernelMesh mesh) : m(std::move(mesh)) {
  build_with_hash(m);
  const int nboun = number_boundary_vertices(m, lpoib);
  bconi.assign(6 * static_cast<size_t>(nboun), 0);
  bconr.assign(5 * static_cast<size_t>(nboun), 0.0);
  for (int v = 1; v <= m.npoin; ++v)
    if (lpoib[v - 1] > 0) bconi[6 * (lpoib[v - 1] - 1)] = v;

  medge = 16 * m.npoin;
  inpoed.assign(2 * static_cast<size_t>(medge), 0);
  std::vector<int> h1(m.npoin + 1), h2(m.npoin + 1);
  int ierro = 0;
  getedge3_el(&ndimn, &nnode, &m.npoin, &m.nface, &m.nelem, &medge, &nedge, m.bface.data(),
              m.intmat.data(), inpoed.data(), h1.data(), h2.data(), &ierro);

  rface.assign(3 * static_cast<size_t>(m.nface), 0.0);
  for (int f = 1; f <= m.nface; ++f) {
    const double *a = m.xyz(m.face(1, f)), *b = m.xyz(m.face(2, f)), *c = m.xyz(m.face(3, f));
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double nr[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                    u[0] * w[1] - u[1] * w[0]};
    const double l = std::sqrt(nr[0] * nr[0] + nr[1] * nr[1] + nr[2] * nr[2]);
    for (int i = 0; i < 3; ++i) rface[3 * (f - 1) + i] = nr[i] / l;
  }
  bsurf.assign(4 * static_cast<size_t>(nsurf), 0);

  // The wall z = 0: each vertex points at a wall triangle holding the vertex below it.
  dispw.resize(m.npoin);
  facwp.assign(m.npoin, 0);
  for (int v = 1; v <= m.npoin; ++v) {
    dispw[v - 1] = m.xyz(v)[2];
    for (int f = 1; f <= m.nface && facwp[v - 1] == 0; ++f) {
      if (m.lfasu[f - 1] != 5) continue;
      for (int k = 1; k <= 3; ++k) {
        const double* p = m.xyz(m.face(k, f));
        if (p[0] == m.xyz(v)[0] && p[1] == m.xyz(v)[1]) facwp[v - 1] = f;
      }
    }
  }

  iopt.assign(nopt, 0);
  dopt.assign(nopt, 0.0);
  int isrf = 0;
  kr_setopt(&ndimn, &m.npoin, m.coord.data(), &nopt, iopt.data(), dopt.data(), &isrf);
  base.assign(m.npoin, 7);
  m.pmark.assign(m.npoin, 0);
  m.tmark.assign(m.nelem, 0);
  m.fmark.assign(m.nface, 0);
}

std::vector<double> FieldCase::sample(const std::function<double(const double*)>& f) const {
  std::vector<double> u(m.npoin);
  for (int v = 1; v <= m.npoin; ++v) u[v - 1] = f(m.xyz(v));
  return u;
}

void FieldCase::metlp(std::vector<double>& field, double lpnrm, double lperr, double lpcmp,
                      double hmax, int aniso, int ihess) {
  const size_t np = m.npoin;
  grads.assign(3 * np, 0.0);
  d2dep.assign(6 * np, 0.0);
  unggp.assign(6 * np, 0.0);
  d0dep.assign(np, 0.0);
  d2dea.assign(np, 0.0);
  grapw.assign(3 * np, 0.0);
  hespw.assign(6 * np, 0.0);
  int64_t izor = 0;
  const double csurf = 0, hmin = 0, grad = 0, poids = 0;
  const int nboun = static_cast<int>(bconi.size() / 6), dobox = 0, npcor = 0, necor = 0;
  int lpcor = 0, inpoc[2] = {0, 0};
  getmetlp(&izor, &nopt, iopt.data(), dopt.data(), &ihess, &lpnrm, &lperr, &lpcmp, &csurf, &hmin,
           &hmax, &grad, &aniso, &ndimn, &nnode, &nnmet, &nconi, &nconr, &m.nelem, &m.npoin, &nboun,
           &m.nface, &nedge, m.coord.data(), lpoib.data(), bconi.data(), bconr.data(),
           m.intmat.data(), m.esuel.data(), m.bface.data(), m.lfasu.data(), rface.data(),
           inpoed.data(), field.data(), grads.data(), d2dep.data(), unggp.data(), d0dep.data(),
           d2dea.data(), &dobox, &poids, base.data(), &m.mark, m.pmark.data(), m.fmark.data(),
           m.tmark.data(), &nsurf, bsurf.data(), &npcor, &lpcor, &necor, inpoc, dispw.data(),
           facwp.data(), grapw.data(), hespw.data());
}

double FieldCase::density(const std::vector<double>& met, bool surface) {
  const int nelem = surface ? 0 : m.nelem;
  return metdens(&ndimn, &nnode, &nnmet, &m.npoin, &nelem, &m.nface, m.intmat.data(),
                 m.bface.data(), m.lfasu.data(), m.coord.data(), met.data());
}

double FieldCase::volume() const {
  double v = 0;
  for (int e = 1; e <= m.nelem; ++e) v += std::fabs(tet_volume6(m, e)) / 6.0;
  return v;
}

}  // namespace dravik::test
