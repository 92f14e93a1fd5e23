// The tagged passes visit the tetrahedra present at entry only: what a pass creates is numbered
// above that count and waits for the next pass.
#include "core/kernel/volume/volume_operators/tagged_passes.h"

#include <algorithm>
#include <vector>

#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/fast_compaction.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/relocation/relocation.h"
#include "core/kernel/volume/relocation/relocation_targets.h"
#include "core/kernel/volume/swap/swap_drivers.h"

namespace dravik::detail {
namespace {

// Above this verbosity the passes report.
constexpr int kReportVerbosity = 5;
// Below this many tetrahedra used since the last compaction, compacting frees nothing.
constexpr int kFewUsed = 10;
// Work lists of a move: the ball and its faces, and the edges around a vertex.
constexpr int kBall = 50000, kEdges = 15000;
// A move goes this share of the way to the mean target.
constexpr double kTowards = 0.2;
// A target lies at most half an edge away.
constexpr double kHalfEdge = 0.5;

}  // namespace

// What the tagged passes share besides the mesh records.
struct TaggedPass {
  int itag;
  int *ltag, *leswp;
  int *ndone, *nop, *nrej;
  double htar2;
  const double *tolqua, *gqmax, *solqua, *sqmax;
};

void swap_tagged(int64_t* izor, int verbose, const VolumeMesh& v, const Boundary& b,
                 const Stamps& st, const Metric& mt, const Measures& ms, int* gerbk, int merror,
                 const int* swper, int* memspa, int* imem, const TaggedPass& p) {
  HandleTimer timer;
  timer.start();
  const int icrit = 1, nel0 = *v.nelem;
  for (int ie = 1; ie <= nel0; ++ie) {
    if (v.intmat[4 * (ie - 1)] <= 0 || p.leswp[ie - 1] == -2 || p.ltag[ie - 1] != p.itag) continue;
    const int before = *v.nelem;
    int ityp = 0, npos[3] = {0, 0, 0}, ierro = 0;
    swapall(&v.ndimn, &v.nnode, &v.melem, &v.mface, &v.mpoin, &v.mboun, &ie, v.npoin, v.nelem,
            v.nface, v.coord, mt.met, v.intmat, v.esuel, b.bface, b.fsufa, b.lfasu, st.tmark,
            ms.velem, ms.qelem, ms.helem, p.leswp, &ityp, npos, &icrit, &p.htar2, imem, &ierro);
    if (*imem == 1) {
      if (memspa[2 * 2] < kFewUsed) {
        say("  ## ERROR: ADAPSURF: SWPVOLEDGE: NO MORE AVAILABLE SPACE").write();
        return;
      }
      int none = 0;
      compact_edge_step(izor, false, v, b, st, mt, ms, gerbk,
                        {.nelon = &none, .nesho = &none, .nefro = &none, .nefr1 = &none}, memspa);
      return;
    }
    if (ierro != 0) continue;
    ++*p.nop;
    ++*p.ndone;
    auto tag = [&p](int it) {
      p.ltag[it - 1] = p.itag;
      p.leswp[it - 1] = 0;
    };
    if (ityp == 2) {
      for (int it = before + 1; it <= *v.nelem; ++it) tag(it);
    } else {
      for (int it : npos)
        if (it > 0) tag(it);
    }
  }
  if (verbose > kReportVerbosity) {
    (say("  swaps  done  ") << *p.ndone).write();
    for (int i = 1; i <= merror; ++i)
      if (swper[i - 1] > 0) (say("    error ") << i << ": " << swper[i - 1]).write();
    timer.report("     cpu time       ");
  }
}

void smooth_tagged(int verbose, const VolumeMesh& v, const Boundary& b, const Stamps& st,
                   const Metric& mt, const Measures& ms, int* imem, const TaggedPass& p) {
  HandleTimer timer;
  timer.start();
  const int icrit = 1, nel0 = *v.nelem;
  // Visited vertices have a record of their own: edge3 stamps every neighbour in pmark with
  // marks of its own, so a pass stamp there does not survive the next vertex.
  std::vector<unsigned char> visited(*v.npoin, 0);
  std::vector<int> elsup(kBall), ilsup(kBall), fasup(kBall), ifsup(kBall);
  std::vector<double> vlsup(kBall), qlsup(kBall), hlsup(kBall), afsup(kBall), qfsup(kBall);
  std::vector<int> hash(kEdges), hashfr(kEdges), hashel(kEdges);
  const auto im = table<4>(v.intmat);
  const auto co = table<3>(v.coord);
  // The move's records, the same for every vertex of the pass.
  const ReadOnly<VolumeMesh> mesh = v;
  const ReadOnly<Boundary> bnd = b;
  const MovedData out{.coord = v.coord,
                      .bconr = b.bconr,
                      .met = mt.met,
                      .velem = ms.velem,
                      .qelem = ms.qelem,
                      .helem = ms.helem,
                      .aface = ms.aface,
                      .qface = ms.qface};
  const MoveTests tests{.icrit = icrit,
                        .hloc2 = p.htar2,
                        .tolqua = *p.tolqua,
                        .gqmax = *p.gqmax,
                        .solqua = *p.solqua,
                        .sqmax = *p.sqmax};
  int nfsup = 0, nesup = 0;
  const MoveBall ball{.mfsup = kBall,
                      .nfsup = &nfsup,
                      .fasup = fasup.data(),
                      .ifsup = ifsup.data(),
                      .afsup = afsup.data(),
                      .qfsup = qfsup.data(),
                      .mesup = kBall,
                      .nesup = &nesup,
                      .elsup = elsup.data(),
                      .ilsup = ilsup.data(),
                      .vlsup = vlsup.data(),
                      .qlsup = qlsup.data(),
                      .hlsup = hlsup.data()};
  const double conor[3] = {0, 0, 0};
  for (int ie = 1; ie <= nel0; ++ie) {
    if (im(1, ie) <= 0 || p.ltag[ie - 1] != p.itag) continue;
    for (int j = 1; j <= 4; ++j) {
      int ip = im(j, ie);
      if (visited[ip - 1] != 0) continue;
      visited[ip - 1] = 1;
      if (b.lpoib[ip - 1] != 0) continue;
      int degre = 0, degfr = 0, nhash = 0, ierro = 0;
      nesup = 0;
      nfsup = 0;
      edge3(&v.nnode, v.npoin, v.nelem, v.intmat, v.esuel, st.pmark, st.tmark, st.mark, &ip, &ie,
            &kBall, &nesup, elsup.data(), ilsup.data(), &degre, &degfr, &kEdges, &nhash,
            hash.data(), hashfr.data(), hashel.data(), &ierro);
      if (ierro != 0) continue;
      double mean[3] = {0, 0, 0};
      int targets = 0;
      for (int n = 0; n < nhash; ++n) {
        int nb = hash[n];
        double back = 0.0;
        // Measured from the neighbour, the point at unit length from ip: seen from ip, the
        // parameter at which ip's metric distance reaches 1.
        getlenedg2(v.npoin, v.coord, mt.met, &nb, &ip, &back, &ierro);
        if (ierro != 0) continue;
        const double t = std::clamp(1.0 - back, -kHalfEdge, kHalfEdge);
        for (int c = 1; c <= 3; ++c) mean[c - 1] += co(c, ip) + t * (co(c, nb) - co(c, ip));
        ++targets;
      }
      if (targets == 0) continue;
      double xnew[3];
      for (int c = 1; c <= 3; ++c)
        xnew[c - 1] = kTowards * mean[c - 1] / targets + (1.0 - kTowards) * co(c, ip);
      const int ierr = move_vertex(
          mesh, bnd, st.lpoin, out, st,
          {.ipoi1 = ip, .ielem = ie, .iface = 0, .coop = xnew, .conor = conor, .iproj = 0}, tests,
          ball, imem);
      if (ierr != 0) {
        ++*p.nrej;
        continue;
      }
      ++*p.ndone;
      ++*p.nop;
      for (int n = 0; n < nesup; ++n) {
        p.ltag[elsup[n] - 1] = p.itag;
        p.leswp[elsup[n] - 1] = 1;
      }
    }
  }
  *st.mark += 1;
  if (verbose > kReportVerbosity) {
    (say("  moved  done  ") << *p.ndone).write();
    timer.report("     cpu time       ");
  }
}

}  // namespace dravik::detail

extern "C" {

void swpvoledge(int64_t* izor, const int* /*nopt*/, const int* iopt, const double* /*dopt*/,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* /*nsurf*/, const int* /*fxsurf*/, const int* /*blref*/, int* icrit,
                const double* /*dosiz*/, const double* /*upsiz*/, const double* htar2,
                const double* /*tolqua*/, const double* /*gqmax*/, const double* /*solqua*/,
                const double* /*sqmax*/, const int* /*iblmet*/, int* colpoi, int* coltet,
                const int* /*iback*/, const int* /*npoib*/, const int* /*nboub*/,
                const int* /*nfacb*/, const double* /*coorb*/, const int* /*bfacb*/,
                const int* /*lfasb*/, const int* /*fsufb*/, const double* /*rfacb*/,
                const int* /*lpobb*/, const int* /*bboni*/, const double* /*bbonr*/,
                const int* /*markb*/, const int* /*pmarb*/, const int* /*fmarb*/,
                const int* /*fbasb*/, const int* /*npoci*/, const int* /*npocr*/,
                const int* /*nocta*/, const int* /*locta*/, const double* /*rocta*/,
                const double* /*comin*/, const double* /*icosca*/, const double* /*ocbox*/,
                int* nswa, int* nop, int* /*nrej*/, const int* merror, const int* swper,
                const int* itag, int* ltag, int* gerbk, int* leswp, int* memspa, int* imem) {
  *icrit = 1;
  namespace dd = dravik::detail;
  const int verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  const dd::VolumeMesh v{.ndimn = *ndimn,
                         .nnode = *nnode,
                         .nconi = *nconi,
                         .nconr = *nconr,
                         .mpoin = *mpoin,
                         .melem = *melem,
                         .mface = *mface,
                         .mboun = *mboun,
                         .npoin = npoin,
                         .nelem = nelem,
                         .nface = nface,
                         .nboun = nboun,
                         .coord = coord,
                         .intmat = intmat,
                         .esuel = esuel};
  const dd::Boundary b{.bface = bface,
                       .lfasu = lfasu,
                       .fsufa = fsufa,
                       .bconi = bconi,
                       .bconr = bconr,
                       .lpoib = lpoib};
  const dd::Stamps st{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  const dd::Metric mt{.met = met};
  const dd::Measures ms{.velem = velem,
                        .qelem = qelem,
                        .helem = helem,
                        .aface = aface,
                        .qface = qface,
                        .colpoi = colpoi,
                        .coltet = coltet};
  dd::swap_tagged(izor, verbose, v, b, st, mt, ms, gerbk, *merror, swper, memspa, imem,
                  {.itag = *itag,
                   .ltag = ltag,
                   .leswp = leswp,
                   .ndone = nswa,
                   .nop = nop,
                   .nrej = nullptr,
                   .htar2 = *htar2,
                   .tolqua = nullptr,
                   .gqmax = nullptr,
                   .solqua = nullptr,
                   .sqmax = nullptr});
}

void movvoledge(
    int64_t* /*izor*/, const int* /*nopt*/, const int* iopt, const double* /*dopt*/,
    const int* ndimn, const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
    const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem, int* nface,
    int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
    int* bconi, double* bconr, int* lpoib, int* /*base*/, int* lpoin, int* pmark, int* tmark,
    int* fmark, int* mark, double* met, double* velem, double* qelem, double* helem, double* aface,
    double* qface, const int* /*nsurf*/, const int* /*fxsurf*/, const int* /*blref*/, int* icrit,
    const double* /*dosiz*/, const double* /*upsiz*/, const double* htar2, const double* tolqua,
    const double* gqmax, const double* solqua, const double* sqmax, const int* /*iblmet*/,
    int* /*colpoi*/, int* /*coltet*/, const int* /*iback*/, const int* /*npoib*/,
    const int* /*nboub*/, const int* /*nfacb*/, const double* /*coorb*/, const int* /*bfacb*/,
    const int* /*lfasb*/, const int* /*fsufb*/, const double* /*rfacb*/, const int* /*lpobb*/,
    const int* /*bboni*/, const double* /*bbonr*/, const int* /*markb*/, const int* /*pmarb*/,
    const int* /*fmarb*/, const int* /*fbasb*/, const int* /*npoci*/, const int* /*npocr*/,
    const int* /*nocta*/, const int* /*locta*/, const double* /*rocta*/, const double* /*comin*/,
    const double* /*icosca*/, const double* /*ocbox*/, int* nmov, int* nop, int* nrej,
    const int* /*merror*/, const int* /*swper*/, const int* itag, int* ltag, int* /*gerbk*/,
    int* leswp, int* /*memspa*/, int* imem) {
  *icrit = 1;
  namespace dd = dravik::detail;
  const int verbose = iopt[DRAVIK_IOPT_VERBOSITY - 1];
  const dd::VolumeMesh v{.ndimn = *ndimn,
                         .nnode = *nnode,
                         .nconi = *nconi,
                         .nconr = *nconr,
                         .mpoin = *mpoin,
                         .melem = *melem,
                         .mface = *mface,
                         .mboun = *mboun,
                         .npoin = npoin,
                         .nelem = nelem,
                         .nface = nface,
                         .nboun = nboun,
                         .coord = coord,
                         .intmat = intmat,
                         .esuel = esuel};
  const dd::Boundary b{.bface = bface,
                       .lfasu = lfasu,
                       .fsufa = fsufa,
                       .bconi = bconi,
                       .bconr = bconr,
                       .lpoib = lpoib};
  const dd::Stamps st{.base = nullptr,
                      .lpoin = lpoin,
                      .pmark = pmark,
                      .tmark = tmark,
                      .fmark = fmark,
                      .mark = mark};
  const dd::Metric mt{.met = met};
  const dd::Measures ms{.velem = velem,
                        .qelem = qelem,
                        .helem = helem,
                        .aface = aface,
                        .qface = qface,
                        .colpoi = nullptr,
                        .coltet = nullptr};
  dd::smooth_tagged(verbose, v, b, st, mt, ms, imem,
                    {.itag = *itag,
                     .ltag = ltag,
                     .leswp = leswp,
                     .ndone = nmov,
                     .nop = nop,
                     .nrej = nrej,
                     .htar2 = *htar2,
                     .tolqua = tolqua,
                     .gqmax = gqmax,
                     .solqua = solqua,
                     .sqmax = sqmax});
}

void kr_rsttagvol(const int* /*iblmet*/, const int* nelem, const int* /*intmat*/,
                  const int* /*esuel*/, const int* /*coltet*/, int* lelem) {
  const int one = 1;
  ifilvc(nelem, lelem, &one);
}

void updatevhq_vol(const int* ndimn, const int* nnode, const double* htar2, const int* npoin,
                   const int* nele0, const int* nfac0, const int* nelem, const int* nface,
                   const double* coord, const double* met, const int* intmat, double* velem,
                   double* helem, double* qelem, const int* bface, double* aface, double* qface,
                   const int* itag, int* ltag, int* leswp) {
  const int nnmet = 6, icrit = 1, iele0 = *nele0 + 1, ifac0 = *nfac0 + 1;
  int iroff = 0;
  if (*nele0 < *nelem)
    qualtet(ndimn, nnode, &nnmet, npoin, nelem, &iele0, nelem, intmat, coord, met, velem, qelem,
            helem, &iroff, &icrit, htar2);
  if (*nfac0 < *nface)
    qualfa(ndimn, nnode, &nnmet, npoin, nface, &ifac0, nface, bface, coord, met, aface, qface,
           &icrit);
  for (int ie = iele0; ie <= *nelem; ++ie) {
    ltag[ie - 1] = *itag;
    leswp[ie - 1] = 1;
  }
}

}  // extern "C"
