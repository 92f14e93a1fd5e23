// Operations per second of kr_optbllay: the ball of the layer insertion bench (the cube
// [-1, 1]^3 in n^3 cells pushed onto spheres) grows one layer of half a cell, then its interface
// is adapted to the metric (a n)^2 I, 1/a of the cell size: splits, collapses and swaps. The
// grown mesh is its own background. Usage: bench_kernel_layer_adaptation [n] [a] (default 12
// and 2). The rate falls with n: each insertion checks the whole interface.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/layer_ball.h"
#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "layer_fixture.h"

jmp_buf ex_buf__;

using dravik::bench::Clock;
using dravik::bench::seconds_since;
using dravik::test::KernelMesh;
using dravik::test::LayerFixture;

namespace {

// The first count of the report line holding `text`, summed over the passes.
int report_sum(const std::string& out, const char* text) {
  int sum = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) {
    const size_t start = out.rfind('\n', at);
    sum += std::atoi(out.c_str() + (start == std::string::npos ? 0 : start + 1));
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 12;
  const double a = argc > 2 ? std::atof(argv[2]) : 2.0;
  KernelMesh b = dravik::bench::layer_ball(n);
  const int walls = b.npoin - (n - 1) * (n - 1) * (n - 1);
  // Room for the points, faces and columns the adaptation adds.
  LayerFixture x(std::move(b), 1.0 / n, 20 * walls);
  KernelMesh& k = x.m();
  dravik::layer::LayerArrays& la = x.la;
  dravik::bench::grow_layer(x, 1);
  std::vector<int> iopt(500, 0), bsurf(8, 0), ledg3(x.c.mpoin, 0);
  std::vector<double> dopt(500, 0.0), vpoin(x.c.mpoin, 0.0);
  int nopt = 500, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, irefnew = 0, ndomn = 1;
  double hmin = 0;
  std::printf("sphere layer: %d vertices, %d tetrahedra, %d interface faces\n", k.npoin, k.nelem,
              x.itf.nfabo);

  const int mfabo = 8 * x.c.mface;
  x.itf.mfabo = mfabo;
  x.itf.bfabo.resize(4 * static_cast<size_t>(mfabo), 0);
  x.itf.fsubo.resize(4 * static_cast<size_t>(mfabo), 0);
  x.itf.lfabo.resize(mfabo, 0);
  if (x.c.fmark.size() < static_cast<size_t>(mfabo)) x.c.fmark.resize(mfabo, 0);
  const double m = (a * n) * (a * n);
  for (int p = 0; p < x.c.mpoin; ++p) {
    const double v[6] = {m, 0, 0, m, 0, m};
    std::copy(v, v + 6, x.c.met.begin() + 6 * p);
  }
  KernelMesh bk = k;
  std::vector<double> logs(6 * static_cast<size_t>(bk.npoin), 0.0),
      rfabk(3 * static_cast<size_t>(bk.nface), 0.0), disbk(bk.npoin, 0.0);
  for (int p = 0; p < bk.npoin; ++p) logs[6 * p] = logs[6 * p + 3] = logs[6 * p + 5] = std::log(m);
  std::vector<int> gerbk(x.c.mpoin, 1), tmrbk(bk.nelem, 0), fmrbk(bk.nface, 0);
  // Each vertex starts its background walks from a tetrahedron of its own.
  for (int e = 1; e <= bk.nelem; ++e)
    for (int s = 1; s <= 4 && bk.tet(1, e) > 0; ++s) gerbk[bk.tet(s, e) - 1] = e;
  // Edge lists of the whole interface: a quarter of medge each.
  int medgo = 16 * x.c.mpoin;
  std::vector<int> inpoeo(2 * static_cast<size_t>(medgo), 0), ledgo(medgo, 0);
  std::vector<double> vedgo(medgo, 0.0);
  int marbk = 1, zero = 0;
  int* z = &zero;
  int* nil = nullptr;
  double* dnil = nullptr;
  const int npoin0 = k.npoin;
  const auto t0 = Clock::now();
  const std::string out = dravik::test::capture_stdout([&] {
    kr_optbllay(x.c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &x.c.nconr,
                &nnmet, &x.c.mpoin, &x.c.melem, &x.c.mface, &x.c.mboun, z, z, z, &k.npoin, &k.nelem,
                &k.nface, &x.c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(),
                k.bface.data(), k.lfasu.data(), k.fsufa.data(), la.esufa, x.c.d.bconi.data(),
                x.c.bconr.data(), &x.c.nsurf, bsurf.data(), x.c.blref.data(), &irefnew, &ndomn,
                x.tagvol.data(), x.c.d.lpoib.data(), x.base.data(), x.fbase.data(),
                x.c.lpoin.data(), x.c.pmark.data(), x.c.tmark.data(), x.c.fmark.data(), &x.c.mark,
                x.c.met.data(), x.c.velem.data(), x.c.helem.data(), x.c.qelem.data(),
                x.c.aface.data(), x.c.qface.data(), &x.itf.mfabo, &x.itf.nfabo, x.itf.bfabo.data(),
                x.itf.fsubo.data(), x.itf.lfabo.data(), la.bfnor, &x.nlayer, x.sizlay.data(),
                x.reflay.data(), &x.ilayer, &hmin, &la.mldat, &la.nlcob, &la.mplay, &la.mlnor,
                la.nplay, la.nlnor, la.bldat, la.bllnk, la.blnor, la.blcob, la.blnxt, la.blprv,
                la.blsiz, la.blfac, la.rface, x.bldno.data(), x.dispw.data(), x.c.colpoi.data(),
                x.c.coltet.data(), x.c.colfac.data(), vpoin.data(), vpoin.data(), &medgo,
                inpoeo.data(), x.ledge.data(), x.ledg1.data(), ledgo.data(), ledg3.data(),
                vedgo.data(), vedgo.data(), nil, nil, nil, nil, nil, nil, dnil, nil, nil, nil, dnil,
                nil, nil, nil, nil, nil, nil, dnil, nil, nil, nil, nil, nil, nil, nil, nil, nil,
                &bk.npoin, &bk.nelem, &bk.nface, bk.coord.data(), logs.data(), gerbk.data(),
                bk.intmat.data(), bk.esuel.data(), bk.bface.data(), bk.fsufa.data(),
                bk.lfasu.data(), rfabk.data(), disbk.data(), &marbk, tmrbk.data(), fmrbk.data());
  });
  const double secs = seconds_since(t0);
  if (out.find("NO ROOM") != std::string::npos) std::printf("point capacity reached\n");
  if (std::getenv("BENCH_TRACE")) std::printf("%s", out.c_str());
  const int ins = report_sum(out, " points inserted. in BL"),
            rem = report_sum(out, " points removed   in BL"),
            swa = report_sum(out, " faces swapped    in BL"), ops = ins + rem + swa;
  std::printf(
      "%d inserted, %d removed, %d swapped (%d new vertices) in %.3f s: %.0f operations/s\n", ins,
      rem, swa, k.npoin - npoin0, secs, ops / secs);
  return 0;
}
