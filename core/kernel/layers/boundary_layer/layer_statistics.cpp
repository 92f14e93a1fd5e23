#include <cmath>
#include <cstdio>
#include <string>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/boundary_layer/layer_growth.h"
#include "core/kernel/layers/boundary_layer/layer_rules.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

namespace ff = dravik::ffmt;
using dravik::detail::say;

constexpr int kBins = 12;
constexpr double kBinLow[kBins] = {0, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240};
constexpr double kBinHigh[kBins] = {40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 360};
constexpr double kPiStats = 3.14159265358979;
constexpr const char* kStatsFile = "blstats.dat";
constexpr int kDumpVerbosity = 3;

// The vertices of edge j of a face (the edge opposite vertex j), in this report's order.
constexpr int kStatEdge[3][2] = {{2, 3}, {1, 3}, {1, 2}};

// Gw.d with the rounding ranges of Fortran's G editing: F form with four trailing blanks in
// [0.1, 10^d), E form outside.
std::string g_edit(double v, int w, int d) {
  const double a = std::fabs(v);
  if (a == 0.0) return ff::F(v, w - 4, d > 0 ? d - 1 : 0) + ff::X(4);
  double low = 0.1 - 0.5 * std::pow(10.0, -d - 1);
  for (int k = 0; k <= d; ++k) {
    const double high = std::pow(10.0, k) - 0.5 * std::pow(10.0, k - d);
    if (a >= low && a < high) return ff::F(v, w - 4, d - k) + ff::X(4);
    low = high;
  }
  return ff::E(v, w, d);
}

[[noreturn]] void broken_interface() {
  say("## ERROR kr_bllaystats : invalid bfabo.").write();
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

struct Counts {
  int nangles = 0, bins[kBins] = {};
  double amin = 1e30, amax = -1.0, sum = 0.0;
  int inserted = 0, rejected = 0;
  double he_min = 1e30, he_max = 0.0;
};

// Appends the layer's line, the header first at layer 1; false when the file fails.
bool write_stats_line(const char* folder, int ilayer, const Counts& c) {
  const std::string name = dravik::detail::layer_dump(folder, kStatsFile);
  if (name.empty()) return true;
  FILE* out = std::fopen(name.c_str(), ilayer == 1 ? "w" : "a");
  if (out == nullptr) return false;
  std::string line;
  if (ilayer == 1)
    line = "# ilayer n_inserted n_rejected helem_min helem_max n_angles histo_angles(x12)\n";
  line += ff::I(ilayer, 3) + " " + ff::I(c.inserted, 3) + " " + ff::I(c.rejected, 3) + " " +
          ff::F(c.he_min, 6, 3) + " " + ff::F(c.he_max, 6, 3) + " " + ff::I(c.nangles, 3);
  for (int b = 0; b < kBins; ++b) (line += ' ') += ff::I(c.bins[b], 3);
  line += "\n";
  const bool ok = std::fputs(line.c_str(), out) >= 0 && std::ferror(out) == 0;
  return std::fclose(out) == 0 && ok;
}

}  // namespace

namespace dravik::detail {

double fold_angle(const double* nf, const double* nb, double s) {
  // Bounded on both sides, as rounding takes the product of two unit vectors past -1 too; a
  // NaN from broken coordinates passes through to be reported.
  double dot = nf[0] * nb[0] + nf[1] * nb[1] + nf[2] * nb[2];
  dot = dot < -1.0 ? -1.0 : (dot > 1.0 ? 1.0 : dot);
  const double t = std::acos(dot) * 180.0 / kPiStats;
  return s >= 0.0 ? 180.0 + t : 180.0 - t;
}

void layer_statistics(const LayerStatsInput& in) {
  auto bo = dravik::table(in.bfabo, in.nnode);
  auto so = dravik::table(in.fsubo, in.nnode);
  auto x = [&in](int ip) { return in.coord + 3 * (ip - 1); };
  for (int f = 1; f <= in.nfabo; ++f) in.fmark[f - 1] = *in.mark + 1;
  *in.mark += 2;
  const int visited = *in.mark;
  Counts c;
  for (int f = 1; f <= in.nfabo; ++f) {
    if (bo(1, f) <= 0) continue;
    in.fmark[f - 1] = visited;
    for (int j = 1; j <= 3; ++j) {
      const int b = so(j, f);
      if (b <= 0 || bo(1, b) <= 0 || in.fmark[b - 1] == visited) continue;
      const int e1 = bo(kStatEdge[j - 1][0], f), e2 = bo(kStatEdge[j - 1][1], f), cv = bo(j, f);
      int d = 0;
      for (int k = 1; k <= 3; ++k)
        if (bo(k, b) != e1 && bo(k, b) != e2) d = bo(k, b);
      if (d == 0) broken_interface();
      double nf[3], nb[3];
      gnorfa(&in.npoin, in.coord, &bo(1, f), nf);
      gnorfa(&in.npoin, in.coord, &bo(1, b), nb);
      double u[3], uu = 0.0;
      for (int i = 0; i < 3; ++i) {
        u[i] = x(d)[i] - x(cv)[i];
        uu += u[i] * u[i];
      }
      if (!(uu > 0.0)) broken_interface();
      const double s = (u[0] * nf[0] + u[1] * nf[1] + u[2] * nf[2]) / std::sqrt(uu);
      const double dot = nf[0] * nb[0] + nf[1] * nb[1] + nf[2] * nb[2];
      const double t = std::acos(dot < -1.0 ? -1.0 : (dot > 1.0 ? 1.0 : dot));
      const double a = fold_angle(nf, nb, s);
      if (std::isnan(a)) {
        say("## ERROR : NaN!").write();
        if (in.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= kDumpVerbosity) {
          const int two = 2, mpoin = in.npoin, ndimn = 3, ipoi = e1;
          const int list[2] = {bo(4, f), bo(4, b)};
          zmfwrtmshball3("ball.meshb", &ndimn, &mpoin, &ipoi, in.coord, in.intmat, &two, list, 10);
        }
        (say("Edge ") << e1 << e2).write();
        (say("Angle ") << a).write();
        (say("dot") << dot).write();
        (say("dotpos") << s).write();
        (say("ac ") << t).write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (a <= 0.0 || a > 360.0) {
        say("## ERROR : null angle").write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      ++c.nangles;
      c.amin = std::fmin(c.amin, a);
      c.amax = std::fmax(c.amax, a);
      c.sum += a;
      for (int k = 0; k < kBins; ++k)
        if (a >= kBinLow[k] && a < kBinHigh[k]) ++c.bins[k];
    }
  }
  const int front = in.reflay[in.ilayer - 1] - 1;
  for (int ip = 1; ip <= in.npoin; ++ip) {
    if (in.colpoi[ip - 1] != front) continue;
    const int ipl = in.bllnk[ip - 1];
    if (ipl > 0 && in.bldat[in.mldat * (ipl - 1) + 3] != 0)
      ++c.inserted;
    else
      ++c.rejected;
  }
  const int colour = in.reflay[in.ilayer - 1];
  for (int e = 1; e <= in.nelem; ++e) {
    if (in.intmat[4 * (e - 1)] <= 0 || in.coltet[e - 1] != colour) continue;
    c.he_min = std::fmin(c.he_min, in.helem[e - 1]);
    c.he_max = std::fmax(c.he_max, in.helem[e - 1]);
  }

  // The layer road's progress is printed from verbosity 2.
  if (in.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 2) {
    std::printf(
        "%s\n",
        ("-- Layer " + ff::I(in.ilayer, 3) + " : Histogram of angles of BL interface : ").c_str());
    for (int k = 0; k < kBins; ++k) {
      if (c.bins[k] == 0) continue;
      const double pct = 100.0 * c.bins[k] / c.nangles;
      std::printf("%s\n", ("    " + ff::F(kBinLow[k], 6, 0) + " < A < " + ff::F(kBinHigh[k], 6, 0) +
                           " " + ff::I(c.bins[k], 15) + "       " + ff::F(pct, 6, 2) + " %")
                              .c_str());
    }
    const double avg = c.sum / c.nangles;
    std::printf("%s\n", ("      Min:" + ff::F(c.amin, 6, 1) + "  Max:" + ff::F(c.amax, 6, 1) +
                         "  Avg.:" + ff::F(avg, 6, 1))
                            .c_str());
    std::printf(
        "%s\n",
        ("      Inserted :" + ff::I(c.inserted, 5) + "  Rejected:" + ff::I(c.rejected, 5)).c_str());
    std::printf("%s\n",
                ("      he_min  :" + g_edit(c.he_min, 6, 1) + "   he_max:" + g_edit(c.he_max, 6, 1))
                    .c_str());
    std::fflush(stdout);
  }
  const int* io = in.iopt;
  if (io[DRAVIK_IOPT_VERBOSITY - 1] < kDumpVerbosity && io[DRAVIK_IOPT_BL_DATA_FILE - 1] != 1)
    return;
  if (!write_stats_line(in.folder, in.ilayer, c)) {
    (say("  ## ERROR: KR_BLLAYSTATS: CANNOT WRITE ") << kStatsFile).write();
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_bllaystats(
    int64_t* /*izor*/, int* /*nopt*/, int* iopt, double* /*dopt*/, const int* /*ndimn*/,
    const int* nnode, const int* /*nconi*/, const int* /*nconr*/, const int* /*nnmet*/,
    const int* /*mpoin*/, const int* /*melem*/, const int* /*mface*/, const int* /*mboun*/,
    int* /*npoi0*/, int* /*nele0*/, int* /*nfac0*/, const int* npoin, const int* nelem,
    int* /*nface*/, int* /*nboun*/, const double* coord, const int* intmat, int* /*esuel*/,
    int* /*bface*/, int* /*lfasu*/, int* /*fsufa*/, int* /*esufa*/, int* /*bconi*/,
    double* /*bconr*/, int* /*nsurf*/, int* /*bsurf*/, int* /*blref*/, int* /*irefnew*/,
    int* /*ndomn*/, int* /*tagvol*/, int* /*lpoib*/, int* /*base*/, int* /*fbase*/, int* /*lpoin*/,
    int* /*pmark*/, int* /*tmark*/, int* fmark, int* mark, double* /*met*/, double* /*velem*/,
    const double* helem, double* /*qelem*/, double* /*aface*/, double* /*qface*/, int* /*mfabo*/,
    const int* nfabo, const int* bfabo, const int* fsubo, int* /*lfabo*/, int* /*bfnor*/,
    int* /*nlayer*/, double* /*sizlay*/, const int* reflay, const int* ilayer, double* /*hmin*/,
    const int* mldat, int* /*nlcob*/, int* /*mplay*/, int* /*mlnor*/, int* /*nplay*/,
    int* /*nlnor*/, const int* bldat, const int* bllnk, double* /*blnor*/, int* /*blcob*/,
    int* /*blnxt*/, int* /*blprv*/, double* /*blsiz*/, double* /*blfac*/, double* /*rface*/,
    const int* colpoi, const int* coltet, int* /*colfac*/, double* /*vpoin*/, double* /*vpoi1*/,
    const int* /*medge*/, int* /*inpoed*/, int* /*ledge*/, int* /*ledg1*/, int* /*ledg2*/,
    int* /*ledg3*/, double* /*vedge*/, double* /*vedg1*/, int* /*iback*/, int* /*npoib*/,
    int* /*nboub*/, int* /*nfacb*/, int* /*nedgb*/, int* /*np2ed*/, double* /*coorb*/,
    int* /*bfacb*/, int* /*lfasb*/, int* /*fsufb*/, double* /*rfacb*/, int* /*inpoeb*/,
    int* /*ledgb*/, int* /*hp2ed*/, int* /*lp2ed*/, int* /*lpobb*/, int* /*bboni*/,
    double* /*bbonr*/, int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/, int* /*emarb*/,
    int* /*fbasb*/, int* /*nnodh*/, int* /*nnoeh*/, int* /*inpohb*/, int* /*bhacb*/, int* /*npobk*/,
    int* /*nelbk*/, int* /*nfabk*/, double* /*coobk*/, double* /*metbk*/, int* /*gerbk*/,
    int* /*intbk*/, int* /*esubk*/, int* /*bfabk*/, int* /*fsubk*/, int* /*lfabk*/,
    double* /*rfabk*/, int* /*marbk*/, int* /*tmrbk*/, int* /*fmrbk*/) {
  dravik::detail::layer_statistics({iopt, *nnode, *npoin, *nelem, coord, intmat, helem, *nfabo,
                                    bfabo, fsubo, fmark, mark, reflay, *ilayer, *mldat, bldat,
                                    bllnk, colpoi, coltet});
}

}  // extern "C"
