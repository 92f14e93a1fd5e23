#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/fast_compaction.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/volume_operators/earlier_edges.h"
#include "core/kernel/volume/volume_operators/remesh_lists.h"

namespace dravik::detail {
namespace {

constexpr int kFrontFaces[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
constexpr int kFrozen = 1000;
constexpr int kEmptyCavity = 80;
constexpr int kCavityRoom = 50000;
constexpr int kRingRoom = 1024;
constexpr int kStatCount = 10;

}  // namespace

// The edge lists of the classification, with their room.
struct EdgeLists {
  int medge = 0;
  int *nelon = nullptr, *ielon = nullptr;
  double* velon = nullptr;
  int *nesho = nullptr, *iesho = nullptr;
  double* vesho = nullptr;
};

// Appends (ie, j, len) to a list; false (after the message) when it is full.
static bool append_edge(int medge, int& n, int* ied, double* ved, int ie, int j, double len) {
  if (n >= medge) {
    (say("  ## ERROR: LONEDGVO: INCREASE MEDGE ") << medge).write();
    return false;
  }
  ied[2 * n] = ie;
  ied[2 * n + 1] = j;
  ved[n] = len;
  ++n;
  return true;
}

void classify_front_edges(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                          const Stamps& st, int nefro, const int* lefro, double upsiz, double dosiz,
                          const EdgeLists& out, int* istat, double* rstat, int& nedge, int& imem) {
  const auto intmat = table<4>(mesh.intmat);
  const auto coord = table<3>(mesh.coord);
  const auto meten = table(met.met, met.nnmet);
  rstat[0] = 0, rstat[1] = 1e25, rstat[2] = rstat[3] = 0;
  const int mark = ++*st.mark;
  imem = 0, nedge = 0;
  for (int k = 0; k < 4; ++k) istat[k] = 0;
  *out.nelon = *out.nesho = 0;
  std::vector<int> ring(kRingRoom);
  const int one = 1, room = kRingRoom;
  bool full = false;
  for (int k = 1; k <= nefro && !full; ++k) {
    const int ie = lefro[k - 1];
    if (intmat(1, ie) < 1) continue;
    for (int j = 1; j <= 6 && !full; ++j) {
      const auto& e = dravik::kernel::lnoed_oriented[j - 1];
      const int p1 = intmat(e[0], ie), p2 = intmat(e[1], ie), p4 = intmat(e[3], ie);
      int p3 = intmat(e[2], ie), iopen = 0, nerng = 0, ierro = 0;
      if (cmpedge(&mesh.nnode, mesh.nelem, mesh.npoin, &ie, &p1, &p2, &p3, &p4, mesh.intmat,
                  mesh.esuel, &iopen, &mark, st.tmark, &room, &nerng, ring.data(), &ierro) == 0)
        continue;
      double x[3];
      for (int c = 1; c <= 3; ++c) x[c - 1] = coord(c, p1) - coord(c, p2);
      const double sq = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
      if (sq < 1e-20) {
        // Reported and measured all the same: a library call never waits for a key.
        say("  ## ERROR: LONEDGVO: INVALID TETS ").write();
        (say("  NULL LENGHTH EDGE ") << sq).write();
        say("  REPORT CASE ").write();
      }
      const double len = getlenedg(x, meten.col(p1), meten.col(p2), &one);
      if (len > 0.71 && len < 1.41) ++istat[3];
      ++istat[0];
      ++nedge;
      rstat[0] = std::max(rstat[0], len);
      rstat[1] = std::min(rstat[1], len);
      if (len >= upsiz) {
        ++istat[1];
        full = !append_edge(out.medge, *out.nelon, out.ielon, out.velon, ie, j, len);
      } else if (len <= dosiz) {
        ++istat[2];
        full = !append_edge(out.medge, *out.nesho, out.iesho, out.vesho, ie, j, len);
      }
    }
    st.tmark[ie - 1] = mark;
  }
  if (full) imem = 1;
  (say(" edges-length ") << istat[3] << *out.nelon << *out.nesho).write();
}

// The two fronts, as findinifr fills them.
struct InitialFronts {
  int mpfro = 0, mefro = 0;
  int *npfro = nullptr, *lpfro = nullptr, *nefro = nullptr, *lefro = nullptr;
  int* lelay = nullptr;
  const int* coltet = nullptr;
};

// 1 when a front was full.
int build_initial_fronts(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                         const Stamps& st, const InitialFronts& f) {
  const auto intmat = table<4>(mesh.intmat);
  const auto esuel = table<4>(mesh.esuel);
  const auto bface = table<4>(bnd.bface);
  const auto fsufa = table<4>(bnd.fsufa);
  const auto coltet = vec(f.coltet);
  const auto pmark = vec(st.pmark);
  *f.npfro = *f.nefro = 0;
  for (int ie = 0; ie < *mesh.nelem; ++ie) f.lelay[ie] = 0;
  const int mark = ++*st.mark;
  auto add_point = [&](int ip) {
    if (pmark(ip) == mark) return true;
    if (*f.npfro >= f.mpfro) return false;
    pmark(ip) = mark;
    f.lpfro[(*f.npfro)++] = ip;
    return true;
  };
  for (int fc = 1; fc <= *mesh.nface; ++fc) {
    const int t = bface(4, fc);
    if (bface(1, fc) <= 0 || t <= 0) continue;
    const int other = fsufa(4, fc);
    if (coltet(t) == 0 || (other > 0 && other <= *mesh.nelem && coltet(other) == 0))
      for (int k = 1; k <= 3; ++k)
        if (!add_point(bface(k, fc))) return 1;
  }
  for (int e = 1; e <= *mesh.nelem; ++e) {
    if (intmat(1, e) <= 0 || coltet(e) == 0) continue;
    for (int i = 1; i <= 4; ++i) {
      const int n = esuel(i, e);
      if (n <= 0 || coltet(n) != 0) continue;
      for (int v : kFrontFaces[i - 1])
        if (!add_point(intmat(v, e))) return 1;
    }
  }
  for (int e = 1; e <= *mesh.nelem; ++e) {
    if (intmat(1, e) <= 0 || coltet(e) != 0) continue;
    bool touches = false;
    for (int k = 1; k <= 4; ++k) touches = touches || pmark(intmat(k, e)) == mark;
    if (!touches) continue;
    if (*f.nefro >= f.mefro) return 1;
    f.lefro[(*f.nefro)++] = e;
    st.tmark[e - 1] = mark;
  }
  return 0;
}

// What the two edge drivers share: the mesh records, the cavity operator's option record and
// work lists, the tallies, and the compaction that keeps the edge lists' tetrahedra current.
struct EdgeDriver {
  int64_t* izor = nullptr;
  VolumeMesh mesh;
  Boundary bnd;
  Metric met;
  Measures meas;
  Stamps st;
  const int* nsurf = nullptr;
  const int* fxsurf = nullptr;
  double htar2 = -1;
  int *nelon = nullptr, *edlon = nullptr, *nesho = nullptr, *edsho = nullptr;
  double *velon = nullptr, *vesho = nullptr;
  int* gerbk = nullptr;
  int merror = 0;
  int* errors = nullptr;
  int *ndone = nullptr, *nop = nullptr, *nrej = nullptr;
  int itag = 0;
  int* ltag = nullptr;
  int* memspa = nullptr;
  int* imem = nullptr;
  int mfsup = 0;

  static constexpr int niopt = 500;
  std::vector<int> iiopt = std::vector<int>(niopt);
  std::vector<double> diopt = std::vector<double>(niopt);
  std::vector<int> elsup = std::vector<int>(kCavityRoom), ilsup = std::vector<int>(kCavityRoom);
  std::vector<int> fasup = std::vector<int>(), colfac = std::vector<int>();
  int istat[kStatCount] = {};
  double rstat[kStatCount] = {};

  void set_options(int iblmet) {
    const int n = niopt, zero = 0, steps = 5;
    inssetopt(&n, iiopt.data(), diopt.data());
    inssetiblsrf(&n, iiopt.data(), diopt.data(), &iblmet);
    insseticol(&n, iiopt.data(), diopt.data(), &zero);
    inssetngwstp(&n, iiopt.data(), diopt.data(), &steps);
    fasup.assign(mfsup, 0);
    colfac.assign(std::max(mesh.mface, 1), 0);
  }
  void height_target(int nesup) {
    if (htar2 <= 0) return;
    double h = htar2;
    for (int k = 0; k < nesup; ++k)
      if (elsup[k] > 0) h = std::min(h, meas.helem[elsup[k] - 1]);
    const int n = niopt;
    inssethtar2(&n, iiopt.data(), diopt.data(), &h);
  }
  void count_failure(int code) {
    count_error(errors, merror, code);
    ++*nrej;
  }
  void compact() {
    int nefro = 0, nefr1 = 0, none = 0;
    compact_edge_step(izor, false, mesh, bnd, st, met, meas, gerbk,
                      {.nelon = nelon,
                       .edlon = edlon,
                       .nesho = nesho,
                       .edsho = edsho,
                       .nefro = &nefro,
                       .lefro = ltag,
                       .nefr1 = &nefr1,
                       .lefr1 = &none},
                      memspa);
  }
  // The cavity operator on the cavity elsup(1:nesup) of point ip; its status.
  int reconnect(int ip, int npoin_seen, int& nesup) {
    int nfsup = 0, ierro = 0;
    const int n = niopt;
    const CavityMesh cm = cavity_mesh(
        izor, &n, iiopt.data(), diopt.data(), &mesh.ndimn, &mesh.nnode, &mesh.nconi, &mesh.nconr,
        &mesh.melem, &mesh.mface, &npoin_seen, mesh.nboun, mesh.nelem, mesh.nface, mesh.coord,
        mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu, bnd.lpoib, bnd.bconi, bnd.bconr,
        met.met, meas.velem, meas.helem, meas.qelem, meas.aface, meas.qface, st.pmark, st.fmark,
        st.tmark, st.mark, meas.coltet,
        {.ipoi1 = ip,
         .nsurf = nsurf,
         .blref = fxsurf,
         .colpoi = meas.colpoi,
         .colfac = colfac.data()});
    const InsertionLists lists{.mfsup = mfsup,
                               .nfsup = &nfsup,
                               .fasup = fasup.data(),
                               .mesup = kCavityRoom,
                               .nesup = &nesup,
                               .elsup = elsup.data(),
                               .imem = imem,
                               .nstat = kStatCount,
                               .istat = istat,
                               .rstat = rstat,
                               .ierro = &ierro};
    insert_point(cm, lists);
    return ierro;
  }
  void tag_created(int nel0) {
    for (int ie = nel0 + 1; ie <= *mesh.nelem; ++ie) ltag[ie - 1] = itag;
  }
  // One more operation; true when the mesh was compacted.
  bool account() {
    const int n = kStatCount;
    addmemspace(&n, istat, memspa);
    if (dotass(memspa) != 1) return false;
    compact();
    return true;
  }
};

void remove_short_edges(EdgeDriver& d) {
  const auto intmat = table<4>(d.mesh.intmat);
  const auto lpoib = vec(d.bnd.lpoib);
  bool retried = false;
  for (int i = 1; i <= *d.nesho;) {
    const int ielem = d.edsho[2 * (i - 1)], j = d.edsho[2 * (i - 1) + 1];
    auto next = [&] { ++i, retried = false; };
    if (ielem <= 0 || j < 1 || j > 6) {
      next();
      continue;
    }
    if (ielem > *d.mesh.nelem) {
      // An entry past the mesh is reported and skipped: its slot holds no tetrahedron.
      (say("  ## ERROR: REMVOLEDGE ") << ielem << " > NELEM = " << *d.mesh.nelem).write();
      next();
      continue;
    }
    if (intmat(1, ielem) <= 0) {
      next();
      continue;
    }
    const int p1 = intmat(dravik::kernel::lnoed_oriented[j - 1][0], ielem),
              p2 = intmat(dravik::kernel::lnoed_oriented[j - 1][1], ielem);
    if (lpoib(p1) != 0 && lpoib(p2) != 0) {
      next();
      continue;
    }
    const int iprem = lpoib(p2) == 0 ? p2 : p1, ipins = iprem == p2 ? p1 : p2;
    int nesup = 0, ierro = 0;
    const int room = kCavityRoom;
    ball3(&d.mesh.nnode, d.mesh.npoin, d.mesh.nelem, d.mesh.intmat, d.mesh.esuel, d.st.tmark,
          d.st.mark, &iprem, &ielem, &room, &nesup, d.elsup.data(), d.ilsup.data(), &ierro);
    if (ierro != 0) {
      say("  ## ERROR: REMVOLEDGE: BALL3 FAILS ").write();
      (say("  POINT ") << iprem << "ELEM " << ielem).write();
      next();
      continue;
    }
    d.height_target(nesup);
    if (nesup == 0) {
      d.count_failure(kEmptyCavity);
      next();
      continue;
    }
    const int nel0 = *d.mesh.nelem;
    *d.imem = 0;
    ierro = d.reconnect(ipins, *d.mesh.npoin, nesup);
    if (*d.imem == 1) {
      if (!retried && d.memspa[4] >= d.istat[4] && d.memspa[6] >= d.istat[5]) {
        d.compact();
        *d.imem = 0;
        retried = true;
        continue;
      }
      say("  ## ERROR: ADAPVOL: MERVOLEDGE: NO MORE AVAILABLE SPACE").write();
      *d.imem = 1;
      return;
    }
    if (ierro != 0) {
      d.count_failure(ierro);
      next();
      continue;
    }
    d.st.lpoin[ipins - 1] = ipins;
    d.tag_created(nel0);
    ++*d.ndone, ++*d.nop;
    // After a compaction the same position again, as the list now reads.
    if (d.account()) continue;
    next();
  }
}

// The extra records of the insertion: the background the new points take their metric from.
struct EdgeSplitBackground {
  const int *npobk, *nelbk;
  const double *coobk, *metbk;
  const int *intbk, *esubk;
  int *marbk, *tmrbk;
};

// Whether every edge of tetrahedron ie has length in [0.7, 1.4].
static bool unit_tetrahedron(const EdgeDriver& d, int ie) {
  const auto intmat = table<4>(d.mesh.intmat);
  const auto coord = table<3>(d.mesh.coord);
  const auto met = table<6>(d.met.met);
  const int one = 1;
  for (const auto& e : dravik::kernel::lnoed_oriented) {
    const int a = intmat(e[0], ie), b = intmat(e[1], ie);
    double x[3];
    for (int c = 1; c <= 3; ++c) x[c - 1] = coord(c, a) - coord(c, b);
    const double len = getlenedg(x, met.col(a), met.col(b), &one);
    if (len < 0.7 || len > 1.4) return false;
  }
  return true;
}

void split_long_edges(EdgeDriver& d, const EdgeSplitBackground& bk) {
  const auto intmat = table<4>(d.mesh.intmat);
  bool retried = false;
  for (int i = 1; i <= *d.nelon;) {
    const int ielem = d.edlon[2 * (i - 1)], j = d.edlon[2 * (i - 1) + 1];
    auto next = [&] { ++i, retried = false; };
    if (ielem > *d.mesh.nelem) {
      // Reported and skipped: past the mesh there is no tetrahedron to split.
      (say("  ## ERROR: INSVOLEDGE ") << ielem << " > NELEM = " << *d.mesh.nelem).write();
      next();
      continue;
    }
    if (ielem <= 0 || j < 1 || j > 6 || intmat(1, ielem) <= 0) {
      next();
      continue;
    }
    const int p1 = intmat(dravik::kernel::lnoed_oriented[j - 1][0], ielem),
              p2 = intmat(dravik::kernel::lnoed_oriented[j - 1][1], ielem);
    const int ipnew = *d.mesh.npoin + 1;
    if (ipnew > d.mesh.mpoin) {
      if (!retried && d.memspa[2] > 0) {
        d.compact();
        retried = true;
        continue;
      }
      say("  ## ERROR: KR_ADAPVOL: INVOLEDGE: ").write();
      (say("  CANNOT INSERT NEW POINT ") << *d.mesh.npoin).write();
      *d.imem = 1;
      return;
    }
    const int one = 1;
    edgnewpvol(&d.mesh.ndimn, &d.mesh.nnode, &d.mesh.mpoin, d.mesh.coord, d.bnd.lpoib,
               d.meas.colpoi, d.met.met, &p1, &p2, &ipnew, &one, bk.npobk, bk.nelbk, bk.coobk,
               bk.metbk, bk.intbk, bk.esubk, bk.marbk, bk.tmrbk, d.gerbk);
    int nesup = 0, ierro = 0, idiag = 0, iopen = 0, optet[2] = {}, opfac[2] = {};
    const int room = kCavityRoom;
    shell3(&d.mesh.nnode, d.mesh.npoin, d.mesh.nelem, d.mesh.intmat, d.mesh.esuel, d.st.tmark,
           d.st.mark, &p1, &p2, &ielem, &room, &nesup, d.elsup.data(), d.ilsup.data(), &ierro,
           &idiag, &iopen, optet, opfac);
    if (ierro != 0) {
      say("  ## ERROR: INSVOLEDGE: SHELL(3) FAILS ").write();
      (say("  POINT ") << ipnew << "FACE " << 0).write();
      next();
      continue;
    }
    if (iopen != 0) {
      (say("  ## ERROR: INSVOLEDGE: EDGE ") << p1 << p2).write();
      say("  IS A SURFACE EDGE ").write();
      next();
      continue;
    }
    d.height_target(nesup);
    {
      int icrit = 0, iwarn = 0, z = 0;
      double dz = 0;
      quaselvo(&d.mesh.ndimn, &d.mesh.nnode, &z, &z, &ipnew, &z, d.mesh.nelem, &z, d.mesh.coord,
               nullptr, nullptr, nullptr, d.mesh.intmat, d.mesh.esuel, nullptr, nullptr, nullptr,
               d.met.met, &ipnew, nullptr, nullptr, nullptr, d.st.tmark, d.st.mark, &dz, &dz, &dz,
               &dz, &dz, &icrit, &d.htar2, &room, &nesup, d.elsup.data(), nullptr, &iopen, &iwarn,
               &ierro);
    }
    if (nesup == 0) {
      d.count_failure(kEmptyCavity);
      next();
      continue;
    }
    const int nel0 = *d.mesh.nelem;
    *d.imem = 0;
    ierro = d.reconnect(ipnew, ipnew, nesup);
    if (*d.imem == 1) {
      if (!retried && d.memspa[4] >= d.istat[4]) {
        d.compact();
        *d.imem = 0;
        retried = true;
        continue;
      }
      say("  ## ERROR: ADAPSURF: INSVOLEDGE: NO MORE AVAILABLE SPACE").write();
      *d.imem = 1;
      return;
    }
    if (ierro != 0) {
      d.count_failure(ierro);
      next();
      continue;
    }
    *d.mesh.npoin = ipnew;
    d.st.pmark[ipnew - 1] = 0;
    d.st.lpoin[ipnew - 1] = ipnew;
    d.tag_created(nel0);
    ++*d.ndone, ++*d.nop;
    for (int ie = nel0 + 1; ie <= *d.mesh.nelem; ++ie)
      if (unit_tetrahedron(d, ie)) d.meas.coltet[ie - 1] = kFrozen;
    if (d.account()) continue;
    next();
  }
}

}  // namespace dravik::detail

using namespace dravik;
using namespace dravik::detail;

extern "C" {

void kr_adapvol(int64_t*, const int*, const int*, int*, double*, const int*, const int*, const int*,
                const int*, const int*, const int*, const int*, const int*, int*, int*, int*, int*,
                double*, int*, int*, int*, int*, int*, int*, double*, const int*, const int*, int*,
                int*, const int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, double*,
                double*, double*, double*, double*, double*, double*, double*, double*,
                const double*, const int*, int*, int*, const double*, const double*, const int*,
                int*, int*, int*, double*, int*, const int*, const int*, const int*, const double*,
                const int*, const int*, const int*, const double*, const int*, const int*,
                const double*, int*, int*, int*, int*, const int*, const int*, const int*, int*,
                double*, double*, double*, double*, const int*, const int*, const int*, const int*,
                const double*, const int*, const int*, const double*, const double*, int*,
                const int*, const int*, const int*, const int*, const int*, const double*, int*,
                int*, int*, const int*, int*, int*, const int*, int*, int*, int*) {
  say("   ###### INCOMPATIBLE CALLS FOR STANDARD OPTIONS !  ").write();
  say("   THIS MODULE CANNOT BE CALLED AS IT ").write();
  say("   INCOMPATIBILITY WITH FASTMSH5 ").write();
  std::fflush(stdout);
  // The entry is disabled: the run ends with its code instead of the process.
  raise_exit(DRAVIK_EXIT_USAGE);
}

void lonedgvo(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
              const int* nelem, const double* coord, const double* meten, const int* intmat,
              const int* esuel, const int* /*coltet*/, int* istat, double* rstat, int* mark,
              int* tmark, const double* upsiz, const double* dosiz, const int* medge, int* nedge,
              int* nelon, int* ielon, double* velon, int* nesho, int* iesho, double* vesho,
              const int* nefro, const int* lefro, int* imem) {
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .npoin = npoin,
                                  .nelem = nelem,
                                  .coord = coord,
                                  .intmat = intmat,
                                  .esuel = esuel};
  const ReadOnly<Metric> met{.nnmet = *nnmet, .met = meten};
  const Stamps st{.tmark = tmark, .mark = mark};
  const EdgeLists out{.medge = *medge,
                      .nelon = nelon,
                      .ielon = ielon,
                      .velon = velon,
                      .nesho = nesho,
                      .iesho = iesho,
                      .vesho = vesho};
  classify_front_edges(mesh, met, st, *nefro, lefro, *upsiz, *dosiz, out, istat, rstat, *nedge,
                       *imem);
}

void findinifr(const int* /*ndimn*/, const int* nnode, const int* /*npoin*/, const int* nface,
               const int* nelem, const int* bface, const int* fsufa, const int* /*lfasu*/,
               const int* intmat, const int* esuel, const int* coltet, int* lelay, int* mark,
               int* pmark, int* /*fmark*/, int* tmark, const int* mpfro, int* npfro, int* lpfro,
               const int* mefro, int* nefro, int* lefro, int* imem) {
  const ReadOnly<VolumeMesh> mesh{
      .nnode = *nnode, .nelem = nelem, .nface = nface, .intmat = intmat, .esuel = esuel};
  const ReadOnly<Boundary> bnd{.bface = bface, .fsufa = fsufa};
  const Stamps st{.pmark = pmark, .tmark = tmark, .mark = mark};
  const InitialFronts f{.mpfro = *mpfro,
                        .mefro = *mefro,
                        .npfro = npfro,
                        .lpfro = lpfro,
                        .nefro = nefro,
                        .lefro = lefro,
                        .lelay = lelay,
                        .coltet = coltet};
  *imem = build_initial_fronts(mesh, bnd, st, f);
}

void remvoledge(int64_t* izor, const int*, int*, double*, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                int* bconi, double* bconr, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem,
                double* helem, double* aface, double* qface, const int* nsurf, const int* fxsurf,
                const int*, const int*, const double*, const double*, const double* htar2,
                const double*, const double*, const double*, const double*, int* nelon, int* edlon,
                double* velon, int* nesho, int* edsho, double* vesho, const int* iblmet,
                int* colpoi, int* coltet, const int*, const int*, const int*, const int*,
                const double*, const int*, const int*, const int*, const double*, const int*,
                const int*, const double*, int*, int*, int*, int*, const int*, const int*,
                const int*, int*, double*, double*, double*, double*, int* nrem, int* nop,
                int* nrej, const int* merror, int* mrger, const int* itag, int* ltag, int* gerbk,
                int* memspa, int* imem) {
  EdgeDriver d{
      .izor = izor,
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .met = {.nnmet = 6, .met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .nsurf = nsurf,
      .fxsurf = fxsurf,
      .htar2 = *htar2,
      .nelon = nelon,
      .edlon = edlon,
      .nesho = nesho,
      .edsho = edsho,
      .velon = velon,
      .vesho = vesho,
      .gerbk = gerbk,
      .merror = *merror,
      .errors = mrger,
      .ndone = nrem,
      .nop = nop,
      .nrej = nrej,
      .itag = *itag,
      .ltag = ltag,
      .memspa = memspa,
      .imem = imem,
      .mfsup = kCavityRoom};
  d.set_options(*iblmet);
  remove_short_edges(d);
}

void insvoledge(int64_t* izor, const int*, int*, double*, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                int* bconi, double* bconr, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem,
                double* helem, double* aface, double* qface, const int* nsurf, const int* fxsurf,
                const int*, const int*, const double*, const double*, const double* htar2,
                const double*, const double*, const double*, const double*, int* nelon, int* edlon,
                double* velon, int* nesho, int* edsho, double* vesho, const int* iblmet,
                int* colpoi, int* coltet, int* iback, const int*, const int*, const int*,
                const double*, const int*, const int*, const int*, const double*, const int*,
                const int*, const double*, int*, int*, int*, int*, const int*, const int*,
                const int*, int*, double*, double*, double*, double*, const int* npobk,
                const int* nelbk, const double* coobk, const double* metbk, int* gerbk,
                const int* intbk, const int* esubk, int* marbk, int* tmrbk, int* nins, int* nop,
                int* nrej, const int* merror, int* inser, const int* itag, int* ltag, int* memspa,
                int* imem) {
  // The driver owns its lists and the splits may end the run: it goes first.
  dravik::run_entry([&] {
    *iback = 1;
    EdgeDriver d{.izor = izor,
                 .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem,
                                                       mface, mboun, npoin, nelem, nface, nboun,
                                                       coord, intmat, esuel),
                 .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
                 .met = {.nnmet = 6, .met = met},
                 .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface,
                                                           colpoi, coltet),
                 .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
                 .nsurf = nsurf,
                 .fxsurf = fxsurf,
                 .htar2 = *htar2,
                 .nelon = nelon,
                 .edlon = edlon,
                 .nesho = nesho,
                 .edsho = edsho,
                 .velon = velon,
                 .vesho = vesho,
                 .gerbk = gerbk,
                 .merror = *merror,
                 .errors = inser,
                 .ndone = nins,
                 .nop = nop,
                 .nrej = nrej,
                 .itag = *itag,
                 .ltag = ltag,
                 .memspa = memspa,
                 .imem = imem,
                 .mfsup = 5096};
    d.set_options(*iblmet);
    const EdgeSplitBackground bk{npobk, nelbk, coobk, metbk, intbk, esubk, marbk, tmrbk};
    split_long_edges(d, bk);
  });
}

}  // extern "C"
