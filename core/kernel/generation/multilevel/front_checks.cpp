#include "core/foundation/hilbert.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/multilevel.h"
#include "core/kernel/generation/multilevel/multilevel_forms.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/volume_services/delaunay.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"

namespace dravik::detail {

namespace {

// The filter's closeness: the length it keeps candidates apart by.
constexpr double kCloseLength = 0.71;

class FilterCloseness {
 public:
  FilterCloseness(const double* coord, const double* metd)
      : x_(table<3>(coord)), m_(table<6>(metd)) {}
  bool operator()(int ip, int iq) const {
    return getlenedgfast3(x_.col(ip), m_.col(ip), x_.col(iq), m_.col(iq)) <= kCloseLength;
  }

 private:
  Table<const double, 3> x_;
  Table<const double, 6> m_;
};

}  // namespace

int verify_filter_front(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                        const ReadOnly<Metric>& metd, const Stamps& st, const PointFront& front,
                        const CheckList& chk) {
  const int npoin = *mesh.npoin, npoi0 = front.npoi0;
  const FilterCloseness close(mesh.coord, metd.met);
  auto base = vec(front.base);
  auto lpoib = vec(bnd.lpoib);
  auto lpfro = vec(front.lpfro);
  auto pmark = vec(st.pmark);
  const int stamp = ++*st.mark;
  for (int i = 1; i <= front.npfro; ++i) pmark(lpfro(i)) = stamp;
  const auto kept = [&](int j) { return base(j) > 0 || pmark(j) == stamp; };
  const auto near_wall = [&](int f) {
    for (int ip = 1; ip <= npoi0; ++ip)
      if (lpoib(ip) > 0 && close(f, ip)) return true;
    return false;
  };
  const auto near_kept = [&](int f) {
    for (int j = npoi0 + 1; j <= npoin; ++j)
      if (j != f && kept(j) && close(f, j)) return true;
    return false;
  };
  // Front entries among the candidates are stamped, so near_kept has seen them.
  const auto near_front = [&](int f) {
    for (int i = 1; i <= front.npfro; ++i)
      if (lpfro(i) <= npoi0 && close(f, lpfro(i))) return true;
    return false;
  };

  for (int i = 1; i <= front.npfro; ++i) {
    const int f = lpfro(i);
    if (near_wall(f)) return 1;
    if (near_kept(f)) return 2;
  }

  int ierro = 0;
  for (int f = npoi0 + 1; f <= npoin; ++f) {
    if (kept(f) || near_wall(f) || near_kept(f) || near_front(f)) continue;
    if (*chk.nchk >= chk.mchk) return 4;
    ierro = 3;
    chk.lchk[(*chk.nchk)++] = f;
    (say("ipoin wrongfully filtered? ") << f).write();
  }
  return ierro;
}

int check_front_balls(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                      const Stamps& st, const PointFront& front, const BallRoom& ball, int& nndel) {
  nndel = 0;
  const int ndimn = 3, nnode = 4;
  auto intmat = table<4>(mesh.intmat);
  auto esuel = table<4>(mesh.esuel);
  auto coord = table<3>(mesh.coord);
  auto metv = table<6>(met.met);
  auto base = vec(front.base);
  for (int i = 1; i <= front.npfro; ++i) {
    const int ipoin = front.lpfro[i - 1];
    (say("base") << base(ipoin)).write();
    if (base(ipoin) < 1) continue;
    const int ielem = base(ipoin);
    if (ielem > *mesh.nelem || intmat(1, ielem) < 1) return 1;
    int nesup = 0, ierro = 0;
    ball3(&nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &ipoin,
          &ielem, &ball.mesup, &nesup, ball.elsup, ball.ilsup, &ierro);
    (ffmt::List() << nesup << "nesup" << ipoin).write();
    if (ierro != 0) return ierro + 100;
    for (int k = 0; k < nesup; ++k) {
      const int ie = ball.elsup[k];
      for (int j = 1; j <= 4; ++j) {
        if (intmat(j, ie) != ipoin) continue;
        const int iele2 = esuel(j, ie);
        if (iele2 <= 0) break;
        int insert = 0;
        delcrit(&ndimn, &nnode, mesh.npoin, mesh.coord, met.met, coord.col(ipoin), metv.col(ipoin),
                intmat.col(iele2), &insert);
        if (insert != 0) {
          ++nndel;
          (say("should have added iele2") << iele2).write();
        }
        break;
      }
    }
  }
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void sortfro(const int* npoin, const int* npfro, const double* coord, int* lpfro,
             const int* /*icrit*/, int* ierro) {
  kro_insertorderfro(npoin, npfro, coord, lpfro, ierro);
}

void verifyfro(const int* npoin, const int* npoi0, const int* base, const int* lpoib,
               const double* metd, const double* coord, const int* npfro, const int* lpfro,
               int* pmark, int* mark, const int* mchk, int* nchk, int* lchk, int* ierro) {
  namespace dd = dravik::detail;
  *ierro = dd::verify_filter_front(
      dd::ReadOnly<dd::VolumeMesh>{.ndimn = 3, .npoin = npoin, .coord = coord},
      dd::ReadOnly<dd::Boundary>{.lpoib = lpoib}, dd::ReadOnly<dd::Metric>{.met = metd},
      dd::Stamps{.pmark = pmark, .mark = mark},
      {.npoi0 = *npoi0, .base = base, .npfro = *npfro, .lpfro = lpfro},
      {.mchk = *mchk, .nchk = nchk, .lchk = lchk});
}

void delchkfro(const int* npoin, const int* nelem, const int* intmat, const double* coord,
               const int* esuel, const int* base, const double* met, int* tmark, int* mark,
               const int* npfro, const int* lpfro, const int* mesup, int* elsup, int* ilsup,
               int* nndel, int* ierro) {
  namespace dd = dravik::detail;
  *ierro = dd::check_front_balls(dd::ReadOnly<dd::VolumeMesh>{.ndimn = 3,
                                                              .nnode = 4,
                                                              .npoin = npoin,
                                                              .nelem = nelem,
                                                              .coord = coord,
                                                              .intmat = intmat,
                                                              .esuel = esuel},
                                 dd::ReadOnly<dd::Metric>{.met = met},
                                 dd::Stamps{.tmark = tmark, .mark = mark},
                                 {.base = base, .npfro = *npfro, .lpfro = lpfro},
                                 {.mesup = *mesup, .elsup = elsup, .ilsup = ilsup}, *nndel);
}

}  // extern "C"
