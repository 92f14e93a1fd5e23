#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/volume_services/cavity_faces.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"
#include "core/kernel/volume/volume_services/volume_cavity.h"

namespace {

using dravik::detail::say;

// Capacity of the ball gathered by addibaltet.
constexpr int kBallList = 16384;

struct BallTets : dravik::WorkUse<int> {
  static constexpr char name[] = "ADDIBALTET BALL";
};
struct BallIndices : dravik::WorkUse<int> {
  static constexpr char name[] = "ADDIBALTET BALL INDICES";
};

// Metric length at or below which a cavity vertex goes with the kept point.
constexpr double kSwallow = 0.71;

// Takes the extension elsup(nemin+1:nesup) back out: unstamped, entries cleared.
void withdraw(int nemin, int& nesup, int* elsup, int* tmark) {
  for (int i = nemin; i < nesup; ++i) {
    if (elsup[i] > 0) tmark[elsup[i] - 1] = 0;
    elsup[i] = 0;
  }
  nesup = nemin;
}

}  // namespace

extern "C" {

void addibaltet(const int* ip, const int* ielem, const int* nnode, const int* nelem,
                const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
                int* nesul, int* elsul, int* ierro) {
  *ierro = 0;
  dravik::WorkLease<BallTets> ball(kBallList);
  dravik::WorkLease<BallIndices> local(kBallList);
  int nball = 0, iball = 0;
  const int mball = kBallList;
  // A failed walk is not an error here: what it gathered is appended.
  ball3(nnode, nelem, nelem, intmat, esuel, tmark, mark, ip, ielem, &mball, &nball, ball.data(),
        local.data(), &iball);
  *mark += 1;
  const int stamp = *mark;
  auto el = dravik::vec(elsul);
  auto tm = dravik::vec(tmark);
  dravik::detail::stamp_cavity(*nesul, elsul, tmark, stamp);
  for (int k = 0; k < nball; ++k) {
    const int e = ball[k];
    if (tm(e) == stamp) continue;
    if (*nesul >= *mesul) {
      *nesul = *mesul;
      *ierro = 1;
      return;
    }
    el(++*nesul) = e;
    tm(e) = stamp;
  }
}

void kr_vredcavimc(const int* /*niopt*/, const int* /*iiopt*/, const double* /*diopt*/,
                   const int* ndimn, const int* nnode, const int* npoin, const int* /*nface*/,
                   const int* /*nelem*/, const double* coord, const double* /*met*/,
                   const int* /*lpoib*/, const int* /*conpo*/, const int* intmat, const int* esuel,
                   const int* /*bface*/, const int* /*fsufa*/, const int* /*lfasu*/,
                   const double* /*velem*/, const double* /*qelem*/, const double* /*helem*/,
                   const int* mark, int* /*pmark*/, int* /*fmark*/, int* tmark, const int* ipnew,
                   const double* htar2, const int* /*mfsup*/, int* /*nfsup*/, int* /*fasup*/,
                   const int* /*mesup*/, const int* nemin, int* nesup, int* elsup, int* /*lesup*/,
                   int* ierro) {
  *ierro = 0;
  if (*nemin >= *nesup) return;
  auto el = dravik::vec(elsup);
  auto tm = dravik::vec(tmark);
  bool seen = true;
  for (int i = *nesup; i > *nemin && seen; --i) {
    const int e = el(i);
    if (e <= 0 || tm(e) != *mark) continue;
    seen = dravik::detail::for_each_open_face(
        intmat, esuel, tmark, *mark, e, *ipnew, [&](int, const int* tet) {
          const dravik::detail::JoinedTet t =
              dravik::detail::joined_tet_volume(*ndimn, *nnode, *npoin, tet, coord, *htar2);
          return t.v6 > 0 && t.iroff == 0;
        });
  }
  if (!seen) withdraw(*nemin, *nesup, elsup, tmark);
}

}  // extern "C"

namespace dravik::detail {

void extend_kept_point_cavity(const CavityOptionRecord& opts, const ReadOnly<VolumeMesh>& mesh,
                              const ReadOnly<Boundary>& bnd, const ReadOnly<Metric>& metric,
                              const ReadOnly<Measures>& meas, const Stamps& stamps, int ipnew,
                              int* icrit, double htar2, const CavityWithFaces& cav, int* iwarn,
                              int* ierro) {
  *iwarn = 0;
  *ierro = 0;
  *icrit = 1;
  *stamps.mark += 1;
  const int s = *stamps.mark;
  auto el = dravik::vec(cav.elsup);
  auto tm = dravik::vec(stamps.tmark);
  auto pm = dravik::vec(stamps.pmark);
  auto im = dravik::table<4>(mesh.intmat);
  auto es = dravik::table<4>(mesh.esuel);
  auto co = dravik::table<3>(mesh.coord);
  auto mt = dravik::table<6>(metric.met);
  dravik::detail::stamp_cavity(*cav.nesup, cav.elsup, stamps.tmark, s);
  pm(ipnew) = s;
  const int rule = 1;
  // The list grows while it is swept: positions added by an extension are swept in turn.
  for (int pos = 1; pos <= *cav.nesup; ++pos) {
    const int e = el(pos);
    if (e <= 0) continue;
    for (int j = 1; j <= 4; ++j) {
      const int n = es(j, e);
      // Only into the domain of the element left: other colours stay as they are.
      if (n <= 0 || tm(n) == *stamps.mark || meas.coltet[n - 1] != meas.coltet[e - 1]) continue;
      for (int k = 0; k < 3; ++k) {
        const int m = im(dravik::kernel::lnofa[j - 1][k], e);
        if (bnd.lpoib[m - 1] != 0 || pm(m) == s || m == ipnew || meas.colpoi[m - 1] != 0) continue;
        const double len =
            getlenedgquiet(co.col(m), mt.col(m), co.col(ipnew), mt.col(ipnew), &rule);
        pm(m) = s;
        if (len > kSwallow) continue;
        int nemin = *cav.nesup;
        addibaltet(&m, &e, &mesh.nnode, mesh.nelem, mesh.intmat, mesh.esuel, stamps.mark,
                   stamps.tmark, &cav.mesup, cav.nesup, cav.elsup, ierro);
        DRAVIK_PASS_IERRO(*ierro);
        // A ball reaching into another domain is not the operation's to change.
        bool foreign = false;
        for (int i = nemin + 1; i <= *cav.nesup; ++i)
          foreign = foreign || meas.coltet[el(i) - 1] != meas.coltet[e - 1];
        if (foreign) {
          withdraw(nemin, *cav.nesup, cav.elsup, stamps.tmark);
          continue;
        }
        int lesup = 0, iwith = 0;
        kr_vredcavimc(opts.niopt, opts.iiopt, opts.diopt, &mesh.ndimn, &mesh.nnode, mesh.npoin,
                      mesh.nface, mesh.nelem, mesh.coord, metric.met, bnd.lpoib, meas.colpoi,
                      mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu, meas.velem,
                      meas.qelem, meas.helem, stamps.mark, stamps.pmark, stamps.fmark, stamps.tmark,
                      &ipnew, &htar2, &cav.mfsup, cav.nfsup, cav.fasup, &cav.mesup, &nemin,
                      cav.nesup, cav.elsup, &lesup, &iwith);
      }
    }
  }
  *ierro = 0;
}

}  // namespace dravik::detail

extern "C" {

void remselvo(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
              const int* nnode, const int* /*nconi*/, const int* /*nconr*/, const int* npoin,
              const int* /*nboun*/, const int* nelem, const int* nface, const double* coord,
              const int* /*bconi*/, const double* /*bconr*/, const int* lpoib, const int* intmat,
              const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
              const double* met, const int* ipnew, const int* /*lpoin*/, const int* conpo,
              int* pmark, int* fmark, int* tmark, int* mark, const double* velem,
              const double* helem, const double* qelem, const double* /*aface*/,
              const double* /*qface*/, const int* coltet, int* icrit, const double* htar2,
              const int* mesup, int* nesup, int* elsup, int* /*ilsup*/, int* /*iopen*/,
              const int* mfsup, int* nfsup, int* fasup, int* iwarn, int* ierro) {
  namespace dd = dravik::detail;
  dd::extend_kept_point_cavity(
      {.niopt = niopt, .iiopt = iiopt, .diopt = diopt},
      dravik::detail::tet_mesh_of(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel),
      {.bface = bface, .lfasu = lfasu, .fsufa = fsufa, .lpoib = lpoib}, {.met = met},
      {.velem = velem, .qelem = qelem, .helem = helem, .colpoi = conpo, .coltet = coltet},
      {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, *ipnew, icrit, *htar2,
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup},
      iwarn, ierro);
}

void fastrejsurf(const int* ndimn, const int* nnode, const int* npoin, const int* /*nelem*/,
                 const double* coord, const int* intmat, const int* esuel, const int* /*mark*/,
                 const int* /*tmark*/, const int* ipins, const int* nesup, const int* elsup,
                 const double* htar2, int* ierro) {
  *ierro = 0;
  for (int i = 0; i < *nesup; ++i) {
    const int e = elsup[i];
    if (e <= 0) {
      (say("  ## internal invalid element ") << *ipins << " nesup " << *nesup).write();
      dravik::ffmt::List line = say("  elsup ");
      for (int k = 0; k < *nesup; ++k) line << elsup[k];
      line.write();
      continue;
    }
    const bool seen = dravik::detail::for_each_joined_face(
        intmat, esuel, e, *ipins, [](int n) { return n < 1; },
        [&](int, const int* tet) {
          const dravik::detail::JoinedTet t =
              dravik::detail::joined_tet_volume(*ndimn, *nnode, *npoin, tet, coord, *htar2);
          return t.v6 > 0 && t.iroff == 0;
        });
    if (!seen) {
      *ierro = 52;
      return;
    }
  }
}

}  // extern "C"
