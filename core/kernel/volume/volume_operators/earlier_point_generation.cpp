#include "core/kernel/volume/volume_operators/earlier_point_generation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/symmetric_eigen.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/volume_operators/earlier_edges.h"
#include "core/kernel/volume/volume_operators/remesh_lists.h"

namespace dravik::detail {
namespace {

constexpr int kCandidateRing = 1024;
constexpr int kCandidateBox = 4096;
constexpr double kCandidateClose = 0.7;
constexpr int kEmptyingRoom = 50000;
constexpr int kEmptyingStats = 10;

}  // namespace

// The candidate and short-edge lists of genpoedg, with their room.
struct EdgeCandidates {
  int melon = 0, mesho = 0;
  int *nelon = nullptr, *lelon = nullptr;
  int *nesho = nullptr, *lesho = nullptr;
  double* vesho = nullptr;
};

// Where genpoedg appends its points (the coordinates the mesh record reads).
struct CandidatePoints {
  int mpoin = 0;
  int* npoin = nullptr;
  double* coord = nullptr;
};

// Returns npoi0 (npoin on entry).
int generate_edge_candidates(const ReadOnly<VolumeMesh>& mesh, const CandidatePoints& pts,
                             const ReadOnly<Metric>& met, const Stamps& st, int nefro,
                             const int* lefro, double upsiz, double dosiz,
                             const EdgeCandidates& out, int* istat, double* rstat) {
  const auto intmat = table<4>(mesh.intmat);
  const auto coord = table<3>(pts.coord);
  const auto meten = table(met.met, met.nnmet);
  rstat[0] = 0, rstat[1] = 1e25, rstat[2] = rstat[3] = 0;
  const int mark = ++*st.mark;
  const int npoi0 = *pts.npoin;
  for (int k = 0; k < 4; ++k) istat[k] = 0;
  *out.nesho = *out.nelon = 0;
  std::vector<int> ring(kCandidateRing);
  const int one = 1, room = kCandidateRing;
  for (int k = 1; k <= nefro; ++k) {
    const int ie = lefro[k - 1];
    if (intmat(1, ie) <= 0) continue;
    for (const auto& e : dravik::kernel::lnoed_oriented) {
      const int p1 = intmat(e[0], ie), p2 = intmat(e[1], ie), p4 = intmat(e[3], ie);
      int p3 = intmat(e[2], ie), iopen = 0, nerng = 0, ierro = 0;
      if (cmpedge(&mesh.nnode, mesh.nelem, mesh.npoin, &ie, &p1, &p2, &p3, &p4, mesh.intmat,
                  mesh.esuel, &iopen, &mark, st.tmark, &room, &nerng, ring.data(), &ierro) == 0)
        continue;
      double x[3];
      for (int c = 1; c <= 3; ++c) x[c - 1] = coord(c, p1) - coord(c, p2);
      const double sq = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
      if (sq < 1e-20) {
        say("  ## ERROR: LONEDGVO: INVALID TETS ").write();
        (say("  NULL LENGHTH EDGE ") << sq).write();
        say("  REPORT CASE ").write();
      }
      const double len = getlenedg(x, meten.col(p1), meten.col(p2), &one);
      if (len >= 0.71 && len <= 1.41) {
        ++istat[3];
        continue;
      }
      ++istat[0];
      rstat[0] = std::max(rstat[0], len);
      rstat[1] = std::min(rstat[1], len);
      const int j = static_cast<int>(&e - dravik::kernel::lnoed_oriented) + 1;
      if (len > upsiz) {
        ++istat[1];
        if (*out.nelon >= out.melon || *pts.npoin >= pts.mpoin) continue;
        const int ip = ++*pts.npoin;
        for (int c = 1; c <= 3; ++c) coord(c, ip) = 0.5 * (coord(c, p1) + coord(c, p2));
        out.lelon[2 * *out.nelon] = ie;
        out.lelon[2 * *out.nelon + 1] = j;
        ++*out.nelon;
      } else if (len < dosiz) {
        ++istat[2];
        if (*out.nesho >= out.mesho) continue;
        out.lesho[2 * *out.nesho] = ie;
        out.lesho[2 * *out.nesho + 1] = j;
        out.vesho[*out.nesho] = len;
        ++*out.nesho;
      }
    }
    st.tmark[ie - 1] = mark;
  }
  (say(" number of created points ") << *pts.npoin - npoi0).write();
  (say(" edges-length ") << istat[3]).write();
  return npoi0;
}

// The caller's point octree in scaled coordinates.
struct CandidateOctree {
  int ndimn = 3, npoci = 0, npocr = 0, nocta = 0;
  const int* locta = nullptr;
  const double* rocta = nullptr;
  const double* comin = nullptr;
  double icosca = 1;
};

int filter_candidates(const VolumeMesh& mesh, const Boundary& bnd, const ReadOnly<Metric>& met,
                      const CandidateOctree& oct, int npoi0, int* nelon, int* lelon, int* lkeep) {
  const auto coord = table<3>(mesh.coord);
  const auto metp = table<6>(met.met);
  const int npoin = *mesh.npoin;
  int ierro = 0;
  for (int ip = 0; ip < npoin; ++ip) lkeep[ip] = 1;
  std::vector<int> lclop(kCandidateBox);
  const int mclop = kCandidateBox, one = 1, quiet = 0;
  int ndisc = 0;
  for (int ip = npoi0 + 1; ip <= npoin; ++ip) {
    double lam[3], vec[9], bmin[3], bmax[3];
    eigen3(metp.col(ip), lam, vec);
    for (int i = 0; i < 3; ++i) {
      double ext = 0;
      for (int k = 0; k < 3; ++k) {
        const double h = lam[k] > 0 ? 1 / std::sqrt(lam[k]) : 0;
        ext = std::max(ext, h * std::fabs(vec[3 * k + i]));
      }
      const double xs = (coord(i + 1, ip) - oct.comin[i]) * oct.icosca;
      bmin[i] = xs - oct.icosca * ext;
      bmax[i] = xs + oct.icosca * ext;
    }
    int nclop = 0;
    closp30(&oct.ndimn, &oct.npoci, &oct.npocr, &mclop, &nclop, &oct.nocta, lclop.data(), oct.locta,
            oct.rocta, bmin, bmax, &ierro, &quiet);
    for (int k = 0; k < nclop; ++k) {
      const int iv = lclop[k];
      if (iv == ip || lkeep[iv - 1] <= 0) continue;
      double x[3];
      for (int c = 1; c <= 3; ++c) x[c - 1] = coord(c, ip) - coord(c, iv);
      if (getlenedg(x, metp.col(ip), metp.col(iv), &one) < kCandidateClose) {
        lkeep[ip - 1] = 0;
        ++ndisc;
        break;
      }
    }
  }
  (say(" number of discarded ") << ndisc << npoin - npoi0).write();
  (say(" remaining ") << npoin - npoi0 - ndisc).write();
  if (npoin - npoi0 != *nelon) say("  ### ERROR !!!!!!!! ").write();
  int kept = 0;
  for (int ip = npoi0 + 1; ip <= npoin; ++ip) {
    if (lkeep[ip - 1] == 0) continue;
    const int to = npoi0 + ++kept, j = ip - npoi0;
    for (int c = 1; c <= 3; ++c) coord(c, to) = coord(c, ip);
    if (j <= *nelon) {
      lelon[2 * (kept - 1)] = lelon[2 * (j - 1)];
      lelon[2 * (kept - 1) + 1] = lelon[2 * (j - 1) + 1];
    }
    bnd.lpoib[to - 1] = 0;
  }
  *mesh.npoin = npoi0 + kept;
  *nelon = kept;
  return ierro;
}

void smooth_point(int npoin, double* coord_p, const ReadOnly<Metric>& met, int ipoin, int nevoi,
                  const int* levoi, double* xnew) {
  const auto coord = table<3>(coord_p);
  xnew[0] = xnew[1] = xnew[2] = 0;
  if (nevoi < 1) return;
  const int two = 2, one = 1;
  const double half[2] = {0.5, 0.5};
  for (int step = 1; step <= 10; ++step) {
    // Each step averages its own targets only: sums from earlier steps would pull the point
    // back towards where it started.
    double sum[3] = {0, 0, 0}, weight = 0;
    int count = 0;
    for (int k = 0; k < nevoi; ++k) {
      const int is = levoi[k];
      double x[3];
      for (int c = 1; c <= 3; ++c) x[c - 1] = coord(c, is) - coord(c, ipoin);
      const int idx[2] = {ipoin, is};
      double m[6];
      interpmet(&npoin, &two, idx, met.met, half, m);
      const double n = std::sqrt(std::fabs(tumu3(x, m)));
      if (n < 1e-10) continue;
      double xi = 1 - 1 / n;
      int ierro = 0;
      const double len = getlenedg2(&npoin, coord_p, met.met, &ipoin, &is, &xi, &ierro);
      (say(" ite ") << step).write();
      (say(" is ") << is).write();
      (say(" len ") << len).write();
      double p[3], d[3];
      for (int c = 0; c < 3; ++c) {
        p[c] = coord(c + 1, ipoin) + xi * x[c];
        sum[c] += p[c];
        d[c] = coord(c + 1, is) - p[c];
      }
      weight += 1;
      ++count;
      // Reported only: a library call never waits for the Enter key.
      (say(" lennew ") << getlenedg(d, m, m, &one)).write();
    }
    if (count == 0) return;
    for (int c = 0; c < 3; ++c) {
      coord(c + 1, ipoin) = 0.6 * coord(c + 1, ipoin) + 0.4 * (sum[c] / weight);
      xnew[c] = coord(c + 1, ipoin);
    }
  }
}

bool centroid_within_unit(const double* coord_p, const int* quad, const double* coop,
                          const double* metip) {
  const auto coord = table<3>(coord_p);
  double u[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) u[c] += 0.25 * coord(c + 1, quad[i]);
  for (int c = 0; c < 3; ++c) u[c] -= coop[c];
  return tumu3(u, metip) < 1;
}

// What emptymesh0 keeps across its points: the records, its tallies and its free list.
struct MeshEmptying {
  int64_t* izor = nullptr;
  VolumeMesh mesh;
  Boundary bnd;
  ReadOnly<Metric> met;
  Measures meas;
  Stamps st;
  const int* nsurf = nullptr;
  const int* fxsurf = nullptr;
  double htar2 = -1;
  int *nfree = nullptr, *lfree = nullptr;
  int *nrem = nullptr, *nop = nullptr, *nrej = nullptr;
  int merror = 0;
  int* mrger = nullptr;
  int* memspa = nullptr;
  int *icomp = nullptr, *imem = nullptr;
};

void empty_interior_points(const MeshEmptying& r) {
  const auto intmat = table<4>(r.mesh.intmat);
  const auto lpoib = vec(r.bnd.lpoib);
  const auto base = vec(r.st.base);
  *r.nrem = *r.nrej = *r.icomp = 0;
  const int niopt = 500, one = 1, steps = 10;
  std::vector<int> iiopt(niopt);
  std::vector<double> diopt(niopt);
  inssetopt(&niopt, iiopt.data(), diopt.data());
  inssetiblsrf(&niopt, iiopt.data(), diopt.data(), &one);
  insseticol(&niopt, iiopt.data(), diopt.data(), &one);
  inssetngwstp(&niopt, iiopt.data(), diopt.data(), &steps);
  // A collapse that re-fills the ball with nearly flat tetrahedra is refused.
  const double ceiling = dravik::cavity::kRemovalQualityCeiling;
  inssetqemax(&niopt, iiopt.data(), diopt.data(), &ceiling);
  setbase(&r.mesh.nnode, r.mesh.npoin, r.mesh.nelem, r.mesh.intmat, r.st.base);
  std::vector<int> elsup(kEmptyingRoom), ilsup(kEmptyingRoom), fasup(kEmptyingRoom);
  std::vector<int> colfac(std::max(r.mesh.mface, 1), 0);
  int istat[kEmptyingStats] = {};
  double rstat[kEmptyingStats] = {};
  const int npoin = *r.mesh.npoin;
  for (int ip = 1; ip <= npoin; ++ip) {
    const int e = base(ip);
    if (e <= 0) continue;
    if (intmat(1, e) <= 0) {
      base(ip) = 0;
      continue;
    }
    const int mark = ++*r.st.mark;
    r.st.tmark[e - 1] = mark;
    int failed = 0;
    bool again = false;
    for (int lv = 1; lv <= 4; ++lv) {
      const int v = intmat(lv, e);
      if (lpoib(v) != 0) continue;
      int nesup = 0, nfsup = 0, ierro = 0;
      const int room = kEmptyingRoom;
      ball3(&r.mesh.nnode, r.mesh.npoin, r.mesh.nelem, r.mesh.intmat, r.mesh.esuel, r.st.tmark,
            r.st.mark, &v, &e, &room, &nesup, elsup.data(), ilsup.data(), &ierro);
      if (r.htar2 > 0) {
        double h = r.htar2;
        for (int k = 0; k < nesup; ++k)
          if (elsup[k] > 0) h = std::min(h, r.meas.helem[elsup[k] - 1]);
        inssethtar2(&niopt, iiopt.data(), diopt.data(), &h);
      }
      const int nel0 = *r.mesh.nelem;
      ierro = 0;
      *r.imem = 0;
      if (nesup > 0) {
        const CavityMesh cm = cavity_mesh(r.izor, &niopt, iiopt.data(), diopt.data(), r.mesh, r.bnd,
                                          r.met, r.meas, r.st,
                                          {.ipoi1 = ip,
                                           .nsurf = r.nsurf,
                                           .blref = r.fxsurf,
                                           .colpoi = r.meas.colpoi,
                                           .colfac = colfac.data()});
        const InsertionLists lists{.mfsup = kEmptyingRoom,
                                   .nfsup = &nfsup,
                                   .fasup = fasup.data(),
                                   .mesup = kEmptyingRoom,
                                   .nesup = &nesup,
                                   .elsup = elsup.data(),
                                   .imem = r.imem,
                                   .nstat = kEmptyingStats,
                                   .istat = istat,
                                   .rstat = rstat,
                                   .ierro = &ierro};
        insert_point(cm, lists);
      } else {
        ierro = 80;  // an empty ball: nothing to rebuild
      }
      (say(" collpase, ipins ") << ip).write();
      (say(" ierro ") << ierro << istat[1]).write();
      (say(" imem ") << *r.imem).write();
      if (*r.imem == 1) {
        if (*r.nfree >= istat[4] && *r.nfree > 0) {
          *r.icomp = 1;
          (say(" nfree ") << *r.nfree).write();
          int nefro = 0, lefro = 0;
          fill_free_slots(r.izor, r.mesh.ndimn, r.mesh.nnode, *r.mesh.npoin, 0, *r.mesh.nelem,
                          *r.mesh.nface, r.mesh.coord, r.mesh.intmat, r.mesh.esuel, r.bnd.bface,
                          r.bnd.fsufa, r.bnd.lfasu, r.st.mark, r.st.tmark, r.meas.coltet, r.st.base,
                          r.meas.velem, r.meas.qelem, r.meas.helem, nefro, &lefro, nullptr,
                          *r.nfree, r.lfree, r.memspa);
          *r.icomp = 0;
          again = true;
          break;
        }
        say("   ").write();
        say("  ## ERROR: ADAPVOLGLO: REMVOLEDGE: NO MORE/ENOUGH SPACE AVAILABLE ").write();
        say("   ").write();
        *r.imem = 1;
        return;
      }
      if (ierro != 0) {
        failed = ierro;
        continue;
      }
      failed = 0;
      ++*r.nop;
      *r.nrem += istat[0] + istat[1];
      r.st.lpoin[ip - 1] = ip;
      for (int t = nel0 + 1; t <= *r.mesh.nelem; ++t)
        for (int c = 1; c <= 4; ++c) base(intmat(c, t)) = t;
      for (int k = 0; k < nesup; ++k) r.lfree[(*r.nfree)++] = elsup[k];
      break;
    }
    if (again) {
      --ip;  // the same point again, after the compaction
    } else if (failed != 0) {
      ++*r.nrej;
      count_error(r.mrger, r.merror, failed);
    }
  }
  // Reported only: a library call never waits for the Enter key.
  (say(" nrem ,nrej ") << *r.nrem << *r.nrej).write();
}

}  // namespace dravik::detail

using namespace dravik;
using namespace dravik::detail;

extern "C" {

void kr_countcoltet(const int*, const int*, const int*, const int*) {}

void genpoedg(const int* ndimn, const int* nnode, const int* nnmet, const int* mpoin, int* npoi0,
              int* npoin, const int* nelem, double* coord, const double* meten, const int* intmat,
              const int* esuel, const int* /*coltet*/, int* istat, double* rstat, int* mark,
              int* tmark, const double* upsiz, const double* dosiz, const int* nefro,
              const int* lefro, const int* melon, int* nelon, int* lelon, const int* mesho,
              int* nesho, int* lesho, double* vesho, int* imem) {
  const ReadOnly<VolumeMesh> mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .mpoin = *mpoin,
                                  .npoin = npoin,
                                  .nelem = nelem,
                                  .coord = coord,
                                  .intmat = intmat,
                                  .esuel = esuel};
  const CandidatePoints pts{.mpoin = *mpoin, .npoin = npoin, .coord = coord};
  const ReadOnly<Metric> met{.nnmet = *nnmet, .met = meten};
  const Stamps st{.tmark = tmark, .mark = mark};
  const EdgeCandidates out{.melon = *melon,
                           .mesho = *mesho,
                           .nelon = nelon,
                           .lelon = lelon,
                           .nesho = nesho,
                           .lesho = lesho,
                           .vesho = vesho};
  *imem = 0;
  *npoi0 = generate_edge_candidates(mesh, pts, met, st, *nefro, lefro, *upsiz, *dosiz, out, istat,
                                    rstat);
}

void filpoin(const int* ndimn, const int* /*nnode*/, const int* npoi0, int* npoin,
             const int* /*nboun*/, double* coord, const double* met, int* lpoib, const int* npoci,
             const int* npocr, const int* nocta, const int* locta, const double* rocta,
             const double* comin, const double* icosca, const double* /*ocbox*/, int* nelon,
             int* lelon, int* lkeep, int* ierro) {
  const VolumeMesh mesh{.ndimn = *ndimn, .npoin = npoin, .coord = coord};
  const Boundary bnd{.lpoib = lpoib};
  const ReadOnly<Metric> metr{.nnmet = 6, .met = met};
  const CandidateOctree oct{.ndimn = *ndimn,
                            .npoci = *npoci,
                            .npocr = *npocr,
                            .nocta = *nocta,
                            .locta = locta,
                            .rocta = rocta,
                            .comin = comin,
                            .icosca = *icosca};
  *ierro = filter_candidates(mesh, bnd, metr, oct, *npoi0, nelon, lelon, lkeep);
}

void smopoin(const int* /*ndimn*/, const int* npoin, double* coord, const double* met,
             const int* ipoin, const int* nevoi, const int* levoi, double* xnew) {
  const ReadOnly<Metric> metr{.nnmet = 6, .met = met};
  smooth_point(*npoin, coord, metr, *ipoin, *nevoi, levoi, xnew);
}

void sizecrit(const int* /*ndimn*/, const int* /*nnode*/, const int* /*npoin*/, const double* coord,
              const int* intmat, const double* coop, const double* metip, int* insert) {
  *insert = centroid_within_unit(coord, intmat, coop, metip) ? 1 : 0;
}

void emptymesh0(int64_t* izor, const int* /*nopt*/, const int* /*iopt*/, const double* /*dopt*/,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                const double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, const int* nsurf, const int* fxsurf, const int* /*icrit*/,
                const double* htar2, const int* /*iblmet*/, int* colpoi, int* coltet, int* nfree,
                int* lfree, int* nrem, int* nop, int* nrej, const int* merror, int* mrger,
                const int* /*gerbk*/, int* memspa, int* icomp, int* imem) {
  const MeshEmptying r{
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
      .nfree = nfree,
      .lfree = lfree,
      .nrem = nrem,
      .nop = nop,
      .nrej = nrej,
      .merror = *merror,
      .mrger = mrger,
      .memspa = memspa,
      .icomp = icomp,
      .imem = imem};
  empty_interior_points(r);
}

}  // extern "C"
