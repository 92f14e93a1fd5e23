// The cavity operator on caller memory: the layout of the single work array, the same script of
// insertions and removals through the three forms giving the same mesh, and caller memory that
// does not fit refused before any change.
#include "core/kernel/cavity/insmetgen_work.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/cavity/work_sizes.h"
#include "core/kernel/topology/topology.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

TEST(InsmetgenWork, LayoutOfOneMultiplier) {
  const int n = 1;
  int pos = 0;
  struct Where {
    void (*getter)(const int*, const int*, int*);
    int pos;
  };
  for (const Where& w :
       {Where{getinswrkmfacel, 1}, Where{getinswrkmedgl, 2}, Where{getinswrkmridp1, 23},
        Where{getinswrkbfacel, 25}, Where{getinswrkfsufal, 153}, Where{getinswrkhead, 25 + 768},
        Where{getinswrkbfbak, 25 + 1664}, Where{getinswrklridp1, 1741}}) {
    w.getter(nullptr, &n, &pos);
    EXPECT_EQ(pos, w.pos);
  }
  // lridp1 (4 n entries) ends the 24 + 1720 n entries; at 256 the face lists hold 8192.
  const int big = 256;
  int first = 0, second = 0;
  getinswrkbfacel(nullptr, &big, &first);
  getinswrkfsufal(nullptr, &big, &second);
  EXPECT_EQ(second - first, 4 * 8192);
}

enum class Form { main, work, locwk };

// Runs insmetgen on ip with the cavity in c.elsup / c.fasup through one form.
struct Forms {
  std::vector<int> work, lcsrf, lcnew, lchsh, lwork;
  int multsize = 256, mcsrf = 0, mcnew = 0, mchsh = 0, mhash = 0, wksiz = 0;
  Forms() {
    // The single array: header filled with the layout's capacities.
    work.assign(24 + 1720 * multsize, 0);
    const int per[23] = {32, 32, 32, 32, 32, 4,  4, 4, 16, 4, 4, 4,
                         4,  16, 16, 16, 16, 32, 4, 4, 4,  4, 4};
    for (int k = 0; k < 23; ++k) work[k] = per[k] * multsize;
    std::array<int, 16> sizes{};
    deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &multsize, sizes.data());
    lcsrf.assign(mcsrf, 0);
    lcnew.assign(mcnew, 0);
    lchsh.assign(mchsh, 0);
    lwork.assign(wksiz, 0);
    std::copy(sizes.begin(), sizes.end(), lwork.begin());
  }
  int run(Form f, CavityMesh& c, int ip) {
    KernelMesh& k = c.m();
    const int ndimn = 3, nnode = 4, nconi = 6, nstat = static_cast<int>(c.istat.size());
    int ierro = 0;
    switch (f) {
      case Form::main:
        return c.insert(ip);
      case Form::work:
        insmetgen_work(c.izor(), &kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode,
                       &nconi, &c.nconr, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin,
                       &c.d.nboun, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
                       k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
                       c.d.lpoib.data(), c.lpoin.data(), c.d.bconi.data(), c.bconr.data(), &ip,
                       c.met.data(), &c.ngefa, c.gefac.data(), c.velem.data(), c.helem.data(),
                       c.qelem.data(), c.aface.data(), c.qface.data(), c.pmark.data(),
                       c.fmark.data(), c.tmark.data(), &c.mark, &c.nsurf, c.blref.data(),
                       c.colpoi.data(), c.coltet.data(), c.colfac.data(), &c.mfsup, &c.nfsup,
                       c.fasup.data(), &c.mesup, &c.nesup, c.elsup.data(), &c.imem, &nstat,
                       c.istat.data(), c.rstat.data(), &ierro, work.data(), &multsize);
        return ierro;
      case Form::locwk:
        insmetgen_locwk(c.izor(), &kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode,
                        &nconi, &c.nconr, &c.melem, &c.mpoin, &c.mboun, &c.mface, &k.npoin,
                        &c.d.nboun, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
                        k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
                        c.d.lpoib.data(), c.lpoin.data(), c.d.bconi.data(), c.bconr.data(), &ip,
                        c.met.data(), &c.ngefa, c.gefac.data(), c.velem.data(), c.helem.data(),
                        c.qelem.data(), c.aface.data(), c.qface.data(), c.pmark.data(),
                        c.fmark.data(), c.tmark.data(), &c.mark, &c.nsurf, c.blref.data(),
                        c.colpoi.data(), c.coltet.data(), c.colfac.data(), &c.mfsup, &c.nfsup,
                        c.fasup.data(), &c.mesup, &c.nesup, c.elsup.data(), &c.imem, &nstat,
                        c.istat.data(), c.rstat.data(), &ierro, &mcsrf, &mcnew, lcsrf.data(),
                        lcnew.data(), &mchsh, &mhash, lchsh.data(), lwork.data(), &wksiz);
        return ierro;
    }
    return -1;
  }
};

// 500 operations on a 4 x 4 x 4 cube: interior insertions at random points (cavity: the
// tetrahedron holding the point) and, every fourth, the removal of an interior vertex (its ball
// as the cavity of a neighbour put back).
std::vector<int> script(CavityMesh& c, Forms& forms, Form f) {
  std::mt19937 rng(53);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  std::vector<int> codes;
  KernelMesh& k = c.m();
  for (int op = 0; op < 500; ++op) {
    c.nfsup = c.ngefa = 0;
    if (op % 4 == 3) {
      // An interior vertex still alive, taken in a fixed order.
      int p = 0;
      for (int q = 1 + static_cast<int>(rng() % k.npoin); q <= k.npoin && !p; ++q)
        if (c.d.lpoib[q - 1] == 0 && c.lpoin[q - 1] == q) p = q;
      if (!p) continue;
      int e = 0;
      for (int t = 1; t <= k.nelem && !e; ++t)
        if (k.tet(1, t) > 0)
          for (int s = 1; s <= 4; ++s)
            if (k.tet(s, t) == p) e = t;
      int ierro = 0, four = 4, ilsup[2000];
      ball3(&four, &k.npoin, &k.nelem, k.intmat.data(), k.esuel.data(), c.tmark.data(), &c.mark, &p,
            &e, &c.mesup, &c.nesup, c.elsup.data(), ilsup, &ierro);
      if (ierro != 0) continue;
      int keep = 0;
      for (int s = 1; s <= 4 && !keep; ++s) {
        const int v = k.tet(s, c.elsup[0]);
        if (v != p) keep = v;
      }
      const int r = forms.run(f, c, keep);
      if (r == 0) c.lpoin[p - 1] = keep;
      codes.push_back(r);
      continue;
    }
    const double x[3] = {u(rng), u(rng), u(rng)};
    const int t = c.locate(x);
    if (t == 0 || k.npoin == c.mpoin) continue;
    const int ip = c.add_point(x);
    for (int s = 0; s < 6; ++s) c.met[6 * (ip - 1) + s] = (s == 0 || s == 3 || s == 5) ? 16 : 0;
    c.nesup = 1;
    c.elsup[0] = t;
    codes.push_back(forms.run(f, c, ip));
  }
  return codes;
}

TEST(InsmetgenWork, OneScriptThroughTheThreeFormsGivesTheSameMesh) {
  Forms forms;
  CavityMesh a(4, 600), b(4, 600), l(4, 600);
  const auto ca = script(a, forms, Form::main);
  const auto cb = script(b, forms, Form::work);
  const auto cl = script(l, forms, Form::locwk);
  EXPECT_EQ(ca, cb);
  EXPECT_EQ(ca, cl);
  int done = 0;
  for (int r : ca) {
    done += r == 0;
    // No list of a form was full: no capacity code.
    EXPECT_TRUE(r != 100 && r != 113 && r != 114 && r != 115 && r != 117) << r;
  }
  EXPECT_GT(done, 300);
  EXPECT_TRUE(MeshSnapshot(a) == MeshSnapshot(b));
  EXPECT_TRUE(MeshSnapshot(a) == MeshSnapshot(l));
  EXPECT_EQ(a.lpoin, b.lpoin);
  EXPECT_EQ(a.lpoin, l.lpoin);
  EXPECT_EQ(a.check(), "");
  EXPECT_EQ(l.check(), "");
}

// Caller memory that does not fit what the operation needs ends the run with the buffer code
// before anything changes, where the forms used to write past it or stop with status 0.
TEST(InsmetgenWork, MemoryThatDoesNotFitIsRefusedBeforeAnyChange) {
  struct Case {
    const char* what;
    Form form;
    std::function<void(Forms&)> spoil;
    const char* says;
  };
  const Case cases[] = {
      {"header capacity beyond its region", Form::work, [](Forms& f) { f.work[0] = 32 * 256 + 1; },
       "HEADER CAPACITY"},
      {"work multiplier below 1", Form::work, [](Forms& f) { f.multsize = 0; }, "MULTSIZE"},
      {"new-face lists one short", Form::locwk, [](Forms& f) { f.mcnew = 11 * f.lwork[0] - 1; },
       "memory problem"},
      {"local-surface lists one short", Form::locwk,
       [](Forms& f) { f.mcsrf = 10 * f.lwork[0] - 1; }, "memory problem"},
      {"stack one short", Form::locwk,
       [](Forms& f) {
         const int m = f.lwork[0];
         const int s2 = 17 + m + 2 * f.lwork[1] + f.lwork[11] + 26 * f.lwork[12];
         f.wksiz = s2 - 1;
       },
       "WORK EXCEEDED !!!"},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Forms forms;
    CavityMesh c(3, 10);
    cs.spoil(forms);
    const double x[3] = {0.51, 0.52, 0.53};
    const int t = c.locate(x);
    const int ip = c.add_point(x);
    c.nesup = 1;
    c.elsup[0] = t;
    c.nfsup = c.ngefa = 0;
    MeshSnapshot before(c);
    int code = 0;
    const std::string out =
        capture_stdout([&] { code = host_jump([&] { forms.run(cs.form, c, ip); }); });
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find(cs.says), std::string::npos) << out;
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
  // The exact sizes pass.
  Forms forms;
  forms.mcnew = 11 * forms.lwork[0];
  forms.mcsrf = 10 * forms.lwork[0];
  CavityMesh c(3, 10);
  const double x[3] = {0.51, 0.52, 0.53};
  const int t = c.locate(x);
  const int ip = c.add_point(x);
  c.nesup = 1;
  c.elsup[0] = t;
  c.nfsup = c.ngefa = 0;
  EXPECT_EQ(forms.run(Form::locwk, c, ip), 0);
  EXPECT_EQ(c.check(), "");
}

}  // namespace
}  // namespace dravik::test
