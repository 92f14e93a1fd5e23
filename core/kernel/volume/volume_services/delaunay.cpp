#include "core/kernel/volume/volume_services/delaunay.h"

#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using dravik::detail::say;

constexpr double kIdentity[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 1.0};

// Metric times vector for a packed symmetric metric.
inline void metric_times(const double* m, const double* u, double* mu) {
  mu[0] = m[0] * u[0] + m[1] * u[1] + m[2] * u[2];
  mu[1] = m[1] * u[0] + m[3] * u[1] + m[4] * u[2];
  mu[2] = m[2] * u[0] + m[4] * u[1] + m[5] * u[2];
}

// Circumcentre c and squared radius of the sphere through x1..x4 in metric m: the centre is
// equidistant in m, (xi - x1)^T m c = (di - d1)/2 with di = xi^T m xi, solved by Cramer.
void circumsphere(const double* const x[4], const double* m, double* c, double* r2) {
  double a[3][3], b[3];
  const double d1 = tumu3(x[0], m);
  for (int i = 0; i < 3; ++i) {
    const double u[3] = {x[i + 1][0] - x[0][0], x[i + 1][1] - x[0][1], x[i + 1][2] - x[0][2]};
    metric_times(m, u, a[i]);
    b[i] = tumu3(x[i + 1], m) - d1;
  }
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  const double ud = 1.0 / (2.0 * det);
  c[0] = ud * (b[0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (b[1] * a[2][2] - a[1][2] * b[2]) +
               a[0][2] * (b[1] * a[2][1] - a[1][1] * b[2]));
  c[1] = ud * (a[0][0] * (b[1] * a[2][2] - a[1][2] * b[2]) -
               b[0] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * b[2] - b[1] * a[2][0]));
  c[2] = ud * (a[0][0] * (a[1][1] * b[2] - b[1] * a[2][1]) -
               a[0][1] * (a[1][0] * b[2] - b[1] * a[2][0]) +
               b[0] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]));
  const double e[3] = {x[0][0] - c[0], x[0][1] - c[1], x[0][2] - c[2]};
  *r2 = tumu3(e, m);
}

struct Tet {
  const double* x[4];
};

inline Tet tet_points(int ndimn, const double* coord, const int* intmat) {
  auto co = dravik::table(coord, ndimn);
  return Tet{{co.col(intmat[0]), co.col(intmat[1]), co.col(intmat[2]), co.col(intmat[3])}};
}

// Squared metric distance of p to the centre over the squared radius.
inline double sphere_ratio(const double* p, const double* m, const double* c, double r2) {
  const double e[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  return tumu3(e, m) / r2;
}

// Sum of the candidate's metric and the four vertex metrics: the ratio makes it the mean.
void summed_metric(const double* met, const double* metp, const int* intmat, double* mets) {
  auto mt = dravik::table<6>(met);
  for (int k = 0; k < 6; ++k) mets[k] = metp[k];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 6; ++k) mets[k] += mt(k + 1, intmat[i]);
}

// Calls visit(ie, x_opp, c, r2) for every face of the live tetrahedra iele0..iele1 whose
// neighbour points back, with the vertex of the neighbour opposite the shared face and the
// unit-metric circumsphere of ie. visit returns false to leave ie.
template <class Start, class Visit>
void for_each_neighbour_vertex(int ndimn, const double* coord, const int* intmat, const int* esuel,
                               int iele0, int iele1, Start start, Visit visit) {
  auto im = dravik::table<4>(intmat);
  auto es = dravik::table<4>(esuel);
  auto co = dravik::table(coord, ndimn);
  for (int ie = iele0; ie <= iele1; ++ie) {
    start(ie);
    if (im(1, ie) <= 0) continue;
    const Tet t = tet_points(ndimn, coord, im.col(ie));
    double c[3], r2;
    circumsphere(t.x, kIdentity, c, &r2);
    for (int j = 1; j <= 4; ++j) {
      const int v = es(j, ie);
      if (v <= 0) continue;
      int k = 1;
      while (k <= 4 && es(k, v) != ie) ++k;
      if (k > 4) continue;
      if (!visit(ie, co.col(im(k, v)), c, r2)) break;
    }
  }
}

}  // namespace

extern "C" {

void delmeas(const int* ndimn, const int* /*nnode*/, const int* /*npoin*/, const double* coord,
             const double* /*coop*/, const double* metp, const int* intmat, double* cani,
             double* rani) {
  const Tet t = tet_points(*ndimn, coord, intmat);
  circumsphere(t.x, metp, cani, rani);
}

void delcrit(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
             const double* met, const double* coop, const double* metp, const int* intmat,
             int* insert) {
  double crit, cani[3], rani, mets[6];
  delcritfull(ndimn, nnode, npoin, coord, met, coop, metp, intmat, &crit, cani, &rani, mets,
              insert);
}

void delcritiso(const int* ndimn, const int* /*nnode*/, const int* /*npoin*/, const double* coord,
                const double* /*met*/, const double* coop, const double* /*metp*/,
                const int* intmat, int* insert) {
  const Tet t = tet_points(*ndimn, coord, intmat);
  double c[3], r2;
  circumsphere(t.x, kIdentity, c, &r2);
  *insert = sphere_ratio(coop, kIdentity, c, r2) <= 0.99999999;
}

void delcritfull(const int* ndimn, const int* /*nnode*/, const int* /*npoin*/, const double* coord,
                 const double* met, const double* coop, const double* metp, const int* intmat,
                 double* crit, double* cani, double* rani, double* mets, int* insert) {
  *insert = 0;
  summed_metric(met, metp, intmat, mets);
  const Tet t = tet_points(*ndimn, coord, intmat);
  circumsphere(t.x, mets, cani, rani);
  *crit = sphere_ratio(coop, mets, cani, *rani);
  *insert = *crit <= 1.00000001;
}

void kr_delchk(const int* ndimn, const int* /*nnode*/, const int* /*npoin*/, const int* /*nface*/,
               const int* nelem, const double* coord, const double* /*met*/, const int* /*lpoib*/,
               const int* intmat, const int* esuel, const int* /*bface*/, const int* /*fsufa*/,
               const int* /*lfasu*/, const int* /*mark*/, const int* /*pmark*/,
               const int* /*fmark*/, const int* /*tmark*/, int* /*ierro*/) {
  auto im = dravik::table<4>(intmat);
  int nchk = 0, nviol = 0;
  for_each_neighbour_vertex(
      *ndimn, coord, intmat, esuel, 1, *nelem, [&](int ie) { nchk += im(1, ie) > 0; },
      [&](int, const double* x, const double* c, double r2) {
        // Vertices within 5 % of the radius of the sphere are not counted.
        if (std::sqrt(sphere_ratio(x, kIdentity, c, r2)) <= 0.95) ++nviol;
        return true;
      });
  const char* dash = "  -------------------------------- ";
  say(dash).write();
  say("       DELAUNAY CHECK              ").write();
  say(dash).write();
  (dravik::ffmt::List() << nchk << "  elements checked ").write();
  (dravik::ffmt::List() << nviol << "  points found violating delaunay ").write();
  say(dash).write();
}

void kr_deltag(const int* ndimn, const int* /*nnode*/, const int* /*npoin*/, const int* /*nface*/,
               const int* /*nelem*/, const double* coord, const double* /*met*/, const int* intmat,
               const int* esuel, const int* iele0, const int* iele1, int* lndel, int* /*ierro*/) {
  auto tag = dravik::vec(lndel);
  for_each_neighbour_vertex(
      *ndimn, coord, intmat, esuel, *iele0, *iele1, [&](int ie) { tag(ie) = 0; },
      [&](int ie, const double* x, const double* c, double r2) {
        if (sphere_ratio(x, kIdentity, c, r2) > 0.99998000010000001) return true;
        tag(ie) = 1;
        return false;
      });
}

void criani(const int* /*npoin*/, const int* p, const int* simp, const double* coor,
            const double* poids, int* mettre) {
  auto co = dravik::table<3>(coor);
  auto po = dravik::table<6>(poids);
  double m[6];
  for (int k = 1; k <= 6; ++k)
    m[k - 1] =
        0.2 * (po(k, *p) + po(k, simp[0]) + po(k, simp[1]) + po(k, simp[2]) + po(k, simp[3]));
  const double* x[4] = {co.col(simp[0]), co.col(simp[1]), co.col(simp[2]), co.col(simp[3])};
  double c[3], r2;
  circumsphere(x, m, c, &r2);
  const double* xp = co.col(*p);
  const double e[3] = {xp[0] - c[0], xp[1] - c[1], xp[2] - c[2]};
  *mettre = r2 >= tumu3(e, m);
}

}  // extern "C"
