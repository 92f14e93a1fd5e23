#include "core/kernel/generation/meshers/cavity_tessellation.h"

#include <algorithm>
#include <vector>

#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/meshers/generation_forms.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/services/topology/shell_lists.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/volume_operators/volume_operators.h"
#include "core/kernel/volume/volume_operators/volume_operators_view.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"
#include "core/kernel/volume/volume_services/delaunay.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"

namespace {

using dravik::detail::say;

// A barycentric coordinate this small puts the point on the opposite face.
constexpr double kOnFace = 1e-5;

// Causes of a failed insertion, counted beside the cavity operator's own codes.
constexpr int kNoBase = 73, kNotLocated = 74, kNoInitialCavity = 75, kNoDelaunayCavity = 76,
              kNoReducedCavity = 79;
constexpr int kTallySize = 1024;
constexpr int kMaxPasses = 60;
constexpr int kProgressEvery = 100000;

int tessel_stride(int pass) {
  static constexpr int strides[] = {37, 13, 7, 5, 3};
  return pass <= 5 ? strides[pass - 1] : 1;
}

struct TesselTimers {
  mytime loc, del, cor, ins, tot;
  TesselTimers() {
    for (mytime* t : {&loc, &del, &cor, &ins, &tot}) initTime(t);
  }
  void print(bool with_total) {
    const char* labels[] = {"   loc cpu time ", "   del cpu time ", "   cor cpu time ",
                            "   ins cpu time ", "   tot cpu time "};
    mytime* all[] = {&loc, &del, &cor, &ins, &tot};
    for (int k = 0; k < (with_total ? 5 : 4); ++k) (say(labels[k]) << getTime(all[k])).write();
  }
};

void print_tessel_pass(int nins, int nrej, int nrem, const std::vector<int>& tally) {
  (say("") << nins << " inserted  " << nrej << " rejected " << nrem << " removed ").write();
  for (int code = 1; code < kTallySize; ++code)
    if (tally[code] != 0) (say("    error ") << code << ": " << tally[code]).write();
}

}  // namespace

extern "C" {

void cavbase(const int* nnode, const int* /*npoin*/, const int* nelem, const int* intmat,
             const int* esuel, const int* /*ipins*/, const int* inear, double* bary, int* mark,
             int* tmark, const int* mesup, int* nesup, int* elsup, int* ierro) {
  double sum = 0.0;
  for (int j = 0; j < 4; ++j) {
    bary[j] = std::max(bary[j], 0.0);
    sum += bary[j];
  }
  if (sum > 0.0)
    for (int j = 0; j < 4; ++j) bary[j] /= sum;
  *ierro = 0;
  int small[4], nmin = 0;
  for (int j = 1; j <= 4; ++j)
    if (bary[j - 1] <= kOnFace) small[nmin++] = j;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int ie = *inear;
  if (nmin == 1) {
    const int je = ev(small[0], ie);
    if (je <= 0) return;
    if (*nesup >= *mesup) {
      *ierro = 1;
      return;
    }
    elsup[(*nesup)++] = je;
  } else if (nmin == 2) {
    // The point lies on the edge of the two other vertices.
    int ends[2], k = 0;
    for (int j = 1; j <= 4; ++j)
      if (j != small[0] && j != small[1]) ends[k++] = im(j, ie);
    int seed = ie;
    addshltet2(&ends[0], &ends[1], &seed, nnode, nelem, intmat, esuel, mark, tmark, mesup, nesup,
               elsup, ierro);
    if (*ierro != 0) say(" ##### error !!! ").write();
  }
}

}  // extern "C"

namespace dravik::detail {

void tessellate_points(const CavityOptions& cav, const TesselMesh& m,
                       const ReadOnly<Metric>& metric, const Measures& meas,
                       const PointFilter& filter, const TesselLists& l) {
  dravik::run_entry([&] {
    TesselTimers tm;
    chrono(1, &tm.tot);
    for (int k = 0; k < *m.nsurf; ++k) m.fxsurf[k] = 1;
    *l.nrejg = 0;
    *l.nfree = 0;
    std::vector<int> tally(kTallySize, 0);
    int nins = 0, nrej = 0, nrem = 0, iprt = 0;
    const auto im = dravik::table(m.intmat, m.nnode);
    auto inserted = [&](int ip) {
      const int b = m.base[ip - 1];
      return b >= 1 && b <= *m.nelem && im(1, b) >= 1;
    };
    const int icrit_del = 2, nemin = 1, nstat = 10, ngefa = 0;
    const double htar2 = -1.0;
    int gefac[1] = {0}, istat[10], imem = 0;
    double rstat[10];
    // The records of the Delaunay growth and of the reduction.
    const dravik::detail::OperatorSettings grow_set{
        .niopt = cav.niopt, .iiopt = cav.iiopt, .diopt = cav.diopt};
    const dravik::detail::CavityOptionRecord opts{
        .niopt = cav.niopt, .iiopt = cav.iiopt, .diopt = cav.diopt};
    const dravik::detail::ReadOnly<dravik::detail::VolumeMesh> mesh = dravik::detail::tet_mesh_of(
        &m.ndimn, &m.nnode, m.npoin, m.nelem, m.nface, m.coord, m.intmat, m.esuel);
    const dravik::detail::ReadOnly<dravik::detail::Boundary> bnd{
        .bface = m.bface, .lfasu = m.lfasu, .fsufa = m.fsufa, .lpoib = m.lpoib};
    const dravik::detail::ReadOnly<dravik::detail::Measures> reduction_meas{.qelem = meas.qelem,
                                                                            .colpoi = m.conpo};
    const dravik::detail::Stamps stamps{
        .pmark = m.pmark, .tmark = m.tmark, .fmark = m.fmark, .mark = m.mark};

    // One point: 0 when inserted, else the cause.
    auto try_point = [&](int ip) -> int {
      const double* xp = m.coord + static_cast<std::ptrdiff_t>(m.ndimn) * (ip - 1);
      int start = 0, ierro = 0;
      chrono(1, &tm.loc);
      findbaseoct(&m.ndimn, &m.nnode, &filter.npoci, &filter.npocr, filter.nocta, m.npoin, m.nelem,
                  m.coord, m.base, m.intmat, xp, &start, filter.locta, filter.rocta, &ierro);
      chrono(2, &tm.loc);
      if (start <= 0) return kNoBase;
      int inear = 0, ibdry = 0;
      double bary[4];
      chrono(1, &tm.loc);
      kr_search2(&m.ndimn, &m.nnode, &ip, xp, &start, m.npoin, m.nface, m.nelem, m.coord, m.bface,
                 m.fsufa, m.intmat, m.esuel, m.tmark, m.mark, &inear, bary, &ibdry, &ierro);
      chrono(2, &tm.loc);
      if (inear <= 0) {
        (say(" ## localization failed ") << ip << "inear " << inear << "ielem " << start).write();
        return kNotLocated;
      }
      int nesup = 1, nfsup = 0;
      l.elsup[0] = inear;
      cavbase(&m.nnode, m.npoin, m.nelem, m.intmat, m.esuel, &ip, &inear, bary, m.mark, m.tmark,
              &l.mesup, &nesup, l.elsup, &ierro);
      if (ierro != 0) return kNoInitialCavity;
      int iwarn = 0;
      chrono(1, &tm.del);
      dravik::detail::grow_delaunay_cavity(
          grow_set, mesh, bnd, {.met = metric.met}, stamps, meas.coltet, m.conpo, l.slver, ip,
          {.icrit = icrit_del, .mesup = l.mesup, .nesup = &nesup, .elsup = l.elsup}, &iwarn,
          &ierro);
      chrono(2, &tm.del);
      if (ierro != 0) return kNoDelaunayCavity;
      chrono(1, &tm.cor);
      ierro = dravik::detail::reduce_cavity(opts, mesh, metric, reduction_meas, stamps, ip, htar2,
                                            nemin, &nesup, l.elsup, l.ilsup);
      chrono(2, &tm.cor);
      if (ierro != 0 || nesup < 1) return kNoReducedCavity;
      const int nelem0 = *m.nelem;
      chrono(1, &tm.ins);
      std::fill(istat, istat + nstat, 0);
      dravik::detail::insert_point(
          dravik::detail::cavity_mesh(m.izor, cav.niopt, cav.iiopt, cav.diopt, &m.ndimn, &m.nnode,
                                      &m.nconi, &m.nconr, &m.melem, m.nface, m.npoin, m.nboun,
                                      m.nelem, m.nface, m.coord, m.intmat, m.esuel, m.bface,
                                      m.fsufa, m.lfasu, m.lpoib, m.bconi, m.bconr, metric.met,
                                      meas.velem, meas.helem, meas.qelem, meas.aface, meas.qface,
                                      m.pmark, m.fmark, m.tmark, m.mark, meas.coltet,
                                      {.ipoi1 = ip,
                                       .ngefa = ngefa,
                                       .gefac = gefac,
                                       .nsurf = m.nsurf,
                                       .blref = m.fxsurf,
                                       .colpoi = m.conpo,
                                       .colfac = meas.coltet}),
          {.mfsup = l.mfsup,
           .nfsup = &nfsup,
           .fasup = l.fasup,
           .mesup = l.mesup,
           .nesup = &nesup,
           .elsup = l.elsup,
           .imem = &imem,
           .nstat = nstat,
           .istat = istat,
           .rstat = rstat,
           .ierro = &ierro});
      chrono(2, &tm.ins);
      if (ierro != 0) return std::clamp(ierro, 1, kTallySize - 1);
      nrem += istat[0] + istat[1];
      inspoifilter(&m.ndimn, &filter.npoci, &filter.npocr, &filter.mocta, filter.nocta, m.npoin,
                   &ip, m.coord, filter.locta, filter.rocta, &ierro);
      for (int ie = nelem0 + 1; ie <= *m.nelem; ++ie)
        for (int j = 1; j <= 4; ++j) m.base[im(j, ie) - 1] = ie;
      // Every element of a cavity is deleted once, so the list never passes melem entries.
      for (int k = 0; k < nesup; ++k) l.lefre[(*l.nfree)++] = l.elsup[k];
      return 0;
    };

    for (int pass = 1;; ++pass) {
      const int stride = tessel_stride(pass);
      int fails = 0, done = 0;
      for (int j = 1; j <= l.npins; j += stride) {
        const int ip = l.lpins[j - 1];
        if (inserted(ip)) continue;
        const int cause = try_point(ip);
        if (cause != 0) {
          ++tally[cause];
          ++nrej;
          ++fails;
          continue;
        }
        ++nins;
        ++done;
        if (++iprt == kProgressEvery) {
          print_tessel_pass(nins, nrej, nrem, tally);
          tm.print(false);
          iprt = 0;
        }
      }
      print_tessel_pass(nins, nrej, nrem, tally);
      const bool again = stride != 1 || (fails > 0 && done > 0 && pass + 1 <= kMaxPasses);
      if (!again) break;
      const int one = 1;
      inssetnoremconspts(cav.niopt, cav.iiopt, cav.diopt, &one);
    }

    for (int j = 1; j <= l.npins; ++j)
      if (!inserted(l.lpins[j - 1])) ++*l.nrejg;
    (say("") << *l.nrejg << "  points discarded ").write();
    histelmqua(m.npoin, m.nelem, m.coord, meas.qelem, m.intmat);
    int ierro = 0;
    kr_delchk(&m.ndimn, &m.nnode, m.npoin, m.nface, m.nelem, m.coord, metric.met, m.lpoib, m.intmat,
              m.esuel, m.bface, m.fsufa, m.lfasu, m.mark, m.pmark, m.fmark, m.tmark, &ierro);
    (say(" nelem ") << *m.nelem).write();
    int nsl33 = 0, nsl42 = 0;
    const int one = 1;
    kr_flagsliver(cav.niopt, cav.iiopt, cav.diopt, &m.ndimn, &m.nnode, m.npoin, m.nelem, m.coord,
                  m.intmat, l.slver, &nsl33, &nsl42, &one, m.nelem);
    (say("") << nsl33 << " 3-3 slivers ").write();
    (say("") << nsl42 << " 4-2 slivers ").write();
    chrono(2, &tm.tot);
    tm.print(true);
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_gentessel(const int* niopt, int* iiopt, double* diopt, const int* npins, const int* lpins,
                  int* nrejg, int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* nconr, const int* nnmet, const int* melem, const int* npoin,
                  int* nelem, int* nface, const int* nboun, const double* coord, int* intmat,
                  int* esuel, int* bface, int* lfasu, int* fsufa, const int* bconi,
                  const double* bconr, const int* nsurf, int* fxsurf, const int* lpoib, int* base,
                  const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                  const double* met, const int* conpo, int* coltet, double* velem, double* qelem,
                  double* helem, double* aface, double* qface, int* nfree, int* lefre,
                  const int* /*iback*/, const int* /*npobk*/, const int* /*nelbk*/,
                  const int* /*nfabk*/, const double* /*coobk*/, const double* /*metbk*/,
                  const double* /*gerbk*/, const int* /*intbk*/, const int* /*esubk*/,
                  const int* /*bfabk*/, const int* /*fsubk*/, const int* /*lfabk*/,
                  const double* /*rfabk*/, int* /*marbk*/, int* /*tmrbk*/, int* /*fmrbk*/,
                  const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
                  double* rocta, const int* mesup, int* elsup, int* ilsup, const int* mfsup,
                  int* fasup, int* /*ifsup*/, int* slver) {
  dravik::detail::tessellate_points({.niopt = niopt, .iiopt = iiopt, .diopt = diopt},
                                    {.izor = izor,
                                     .ndimn = *ndimn,
                                     .nnode = *nnode,
                                     .nconi = *nconi,
                                     .nconr = *nconr,
                                     .melem = *melem,
                                     .npoin = npoin,
                                     .nboun = nboun,
                                     .nelem = nelem,
                                     .nface = nface,
                                     .coord = coord,
                                     .intmat = intmat,
                                     .esuel = esuel,
                                     .bface = bface,
                                     .lfasu = lfasu,
                                     .fsufa = fsufa,
                                     .bconi = bconi,
                                     .bconr = bconr,
                                     .nsurf = nsurf,
                                     .fxsurf = fxsurf,
                                     .lpoib = lpoib,
                                     .base = base,
                                     .lpoin = lpoin,
                                     .pmark = pmark,
                                     .tmark = tmark,
                                     .fmark = fmark,
                                     .mark = mark,
                                     .conpo = conpo},
                                    {.nnmet = *nnmet, .met = met},
                                    {.velem = velem,
                                     .qelem = qelem,
                                     .helem = helem,
                                     .aface = aface,
                                     .qface = qface,
                                     .coltet = coltet},
                                    {.npoci = *npoci,
                                     .npocr = *npocr,
                                     .mocta = *mocta,
                                     .nocta = nocta,
                                     .locta = locta,
                                     .rocta = rocta},
                                    {.npins = *npins,
                                     .lpins = lpins,
                                     .nrejg = nrejg,
                                     .nfree = nfree,
                                     .lefre = lefre,
                                     .mesup = *mesup,
                                     .elsup = elsup,
                                     .ilsup = ilsup,
                                     .mfsup = *mfsup,
                                     .fasup = fasup,
                                     .slver = slver});
}

}  // extern "C"
