// The cavity operator on caller memory: the layout of the single work array, the same script of
// insertions and removals through the three forms giving the same mesh, and caller memory that
// does not fit refused before any change.
#include "core/kernel/volume/cavity/insmetgen_work.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "cavity_mesh.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/driver_lists.h"
#include "core/kernel/volume/cavity/edge_hash_bookkeeping.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/cavity/surface_checks.h"
#include "core/kernel/volume/cavity/work_sizes.h"
#include "host_jump.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

using namespace dravik::cavity;
namespace kernel = dravik::kernel;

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

// Entry k (1-based) of a size record of the local work memory.
struct SizeRecordView {
  const int* work;
  int k(int i) const { return work[i - 1]; }
};

// A point of boundary face f of the unit cube with barycentric weights w, a surface point of
// the face's reference with the cube side's outward normal, with the face and its tetrahedron
// as the cavity and the face as the germ.
int face_point_at(CavityMesh& c, int f, const std::array<double, 3>& w) {
  KernelMesh& k = c.m();
  double x[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
  for (int s = 1; s <= 3; ++s)
    for (int i = 0; i < 3; ++i) x[i] += w[s - 1] * k.xyz(k.face(s, f))[i];
  for (int i = 0; i < 3; ++i)
    if (x[i] == 0 || x[i] == 1) normal[i] = x[i] == 1 ? 1 : -1;
  const int ip = c.add_point(x, 2, k.lfasu[f - 1], normal);
  c.nesup = 1, c.elsup[0] = k.face(4, f);
  c.nfsup = 1, c.fasup[0] = f;
  c.ngefa = 1, c.gefac[0] = f;
  return ip;
}
int face_centre_point(CavityMesh& c, int f) {
  return face_point_at(c, f, {1. / 3, 1. / 3, 1. / 3});
}

// An interior point in the tetrahedron holding x, with that tetrahedron as the cavity.
int interior_point(CavityMesh& c, const double* x) {
  const int t = c.locate(x);
  const int ip = c.add_point(x);
  c.nesup = 1, c.elsup[0] = t;
  c.nfsup = c.ngefa = 0;
  return ip;
}

// The main operator resets the stamps when mark comes near the integer limit; the work-memory
// forms leave that to their caller and go on counting.
TEST(InsmetgenWorkForms, OnlyTheMainFormResetsTheStamps) {
  for (Form f : {Form::main, Form::work, Form::locwk}) {
    SCOPED_TRACE(static_cast<int>(f));
    Forms forms;
    CavityMesh c(2, 1);
    KernelMesh& k = c.m();
    const int start = std::numeric_limits<int>::max() - k.nelem;
    c.mark = start;
    std::fill(c.tmark.begin(), c.tmark.end(), start);
    const double x[3] = {0.3, 0.2, 0.1};
    const int ip = interior_point(c, x);
    int code = -1;
    const std::string out = capture_stdout([&] { code = forms.run(f, c, ip); });
    EXPECT_EQ(code, 0);
    const bool reset = out.find(" ## INFO : RESETTING MARK") != std::string::npos;
    EXPECT_EQ(reset, f == Form::main);
    if (f == Form::main)
      EXPECT_LT(c.mark, 100);
    else
      EXPECT_GT(c.mark, start);
    EXPECT_EQ(c.check(), "");
  }
}

// melem or mface too small: code 1 and imem 1 in every form, the mesh unchanged; the main form
// clears the other count of istat(5:6) and names a short mface, the work-memory forms do
// neither.
TEST(InsmetgenWorkForms, ShortMeshCapacityKeepsTheOtherCount) {
  struct Case {
    const char* what;
    Form form;
    bool tets;  // melem short (an interior point), else mface (a face point)
    int istat5, istat6;
    bool message;
  };
  // An interior point in one tetrahedron makes 4; a face point 3 new boundary faces.
  const Case cases[] = {
      {"melem, main", Form::main, true, 4, 0, true},
      {"melem, work", Form::work, true, 4, 77, true},
      {"melem, locwk", Form::locwk, true, 4, 77, true},
      {"mface, main", Form::main, false, 0, 3, true},
      {"mface, work", Form::work, false, 77, 3, false},
      {"mface, locwk", Form::locwk, false, 77, 3, false},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Forms forms;
    CavityMesh c(3, 4);
    KernelMesh& k = c.m();
    const int two = 2;  // germs star their component in every form
    inssetiblsrf(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &two);
    int ip = 0;
    if (cs.tets) {
      const double x[3] = {0.51, 0.52, 0.53};
      ip = interior_point(c, x);
      c.melem = k.nelem + 3;
    } else {
      ip = face_centre_point(c, 7);
      c.mface = k.nface + 2;
    }
    c.istat[4] = c.istat[5] = 77;
    const MeshSnapshot before(c);
    int code = -1;
    const std::string out = capture_stdout([&] { code = forms.run(cs.form, c, ip); });
    EXPECT_EQ(code, kInsMeshCapacity);
    EXPECT_EQ(c.imem, 1);
    EXPECT_EQ(c.istat[4], cs.istat5);
    EXPECT_EQ(c.istat[5], cs.istat6);
    const char* says = cs.tets ? "  ## ERROR: INSCAVITY: INCREASE MELEM "
                               : "  ## ERROR: INSCAVITY: INCREASE MFACE ";
    EXPECT_EQ(out.find(says) != std::string::npos, cs.message) << out;
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
}

// With iblsrf = 1 the work-memory forms type a component of a free reference by the point
// alone: the germ of a face insertion stays a kept face, and the point on it makes a flat
// tetrahedron (code 9). With another iblsrf the germ is starred in every form alike.
TEST(InsmetgenWorkForms, IblsrfOneTypesFreeFacesByThePointAlone) {
  struct Case {
    Form form;
    int iblsrf, code;
  };
  const Case cases[] = {{Form::main, 1, 0},
                        {Form::work, 1, kInsKeptFaceVolume},
                        {Form::locwk, 1, kInsKeptFaceVolume},
                        {Form::main, 2, 0},
                        {Form::work, 2, 0},
                        {Form::locwk, 2, 0}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(static_cast<int>(cs.form) * 10 + cs.iblsrf);
    Forms forms;
    CavityMesh c(3, 4);
    KernelMesh& k = c.m();
    inssetiblsrf(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &cs.iblsrf);
    const int f = 7, nfac0 = k.nface;
    const int ip = face_centre_point(c, f);
    const MeshSnapshot before(c);
    EXPECT_EQ(forms.run(cs.form, c, ip), cs.code);
    if (cs.code != 0) {
      EXPECT_TRUE(MeshSnapshot(c) == before);
      continue;
    }
    EXPECT_EQ(k.nface, nfac0 + 3);
    EXPECT_EQ(k.face(1, f), 0);
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_EQ(c.check(), "");
  }
}

// A surface without tetrahedra whose whole boundary is starred leaves no new face: the
// work-memory forms refuse it with 101 and change nothing.
TEST(InsmetgenWorkForms, NoNewFaceOnASurfaceMeshIsCode101) {
  for (Form f : {Form::work, Form::locwk}) {
    SCOPED_TRACE(static_cast<int>(f));
    Forms forms;
    CavityMesh c(1, 1);
    KernelMesh& k = c.m();
    const int two = 2;
    inssetiblsrf(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &two);
    k.nelem = 0;
    for (int g = 1; g <= k.nface; ++g) k.face(4, g) = 0;
    const double x[3] = {0.5, 0.5, 0};
    const int ip = c.add_point(x, 2, k.lfasu[0]);
    c.nesup = 0;
    c.nfsup = c.ngefa = k.nface;
    c.gefac.resize(k.nface);
    for (int g = 1; g <= k.nface; ++g) c.fasup[g - 1] = c.gefac[g - 1] = g;
    const MeshSnapshot before(c);
    EXPECT_EQ(forms.run(f, c, ip), kInsLocalHashFull);
    EXPECT_TRUE(MeshSnapshot(c) == before);
  }
}

// A point next to an edge of its face with angm 150: the flat rim triangle on that edge is
// refused and the face across joins the cavity before a restart. The caller-array form queues
// the edge in its negedg list (capacity mneg2 in the header) and says so; an empty list is a
// full queue (106), the mesh unchanged.
TEST(InsmetgenWorkForms, RimEdgesQueueInTheCallersList) {
  struct Case {
    const char* what;
    Form form;
    int mneg2;  // header capacity, -1: as laid out
    int code;
    bool says;
  };
  const Case cases[] = {{"main", Form::main, -1, 0, false},
                        {"work", Form::work, -1, 0, true},
                        {"locwk", Form::locwk, -1, 0, true},
                        {"work, no room", Form::work, 0, kInsEdgeQueueFull, false}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Forms forms;
    if (cs.mneg2 >= 0) forms.work[17] = cs.mneg2;
    CavityMesh c(3, 1);
    KernelMesh& k = c.m();
    const double angm = 150;
    const int two = 2;
    inssetangm(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &angm);
    inssetiblsrf(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &two);
    int f = 1;
    while (c.kind(k.face(1, f)) != 2 && c.kind(k.face(2, f)) != 2) ++f;
    const int a = k.face(1, f), b = k.face(2, f);
    const int ip = face_point_at(c, f, {0.49, 0.49, 0.02});
    const MeshSnapshot before(c);
    int code = -1;
    const std::string out = capture_stdout([&] { code = forms.run(cs.form, c, ip); });
    EXPECT_EQ(code, cs.code);
    EXPECT_EQ(out.find(" nneg edge (genins debug)") != std::string::npos, cs.says) << out;
    if (cs.code != 0) {
      EXPECT_TRUE(MeshSnapshot(c) == before);
      continue;
    }
    EXPECT_EQ(c.d.type_of(a, b), -1);  // the edge went with its two faces
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    EXPECT_EQ(c.check(), "");
  }
}

// A point on a face of an internal wall next to its non-manifold border edge: the reconnection
// records the faces around that edge in the caller's edgnm (capacity mednm in the header). With
// room the caller-array form rebuilds the wall as the main form does; with none the record is
// full, and as the cavity was accepted the run ends (code 4).
TEST(InsmetgenWorkForms, NonManifoldRecordsGoToTheCallersLists) {
  for (const int mednm : {-1, 0}) {
    SCOPED_TRACE(mednm);
    Forms forms;
    if (mednm >= 0) forms.work[6] = mednm;
    CavityMesh m(topo::walled_box_mesh(2), 4), w(topo::walled_box_mesh(2), 4);
    int f = 0;
    for (int g = 1; g <= m.m().nface && f == 0; ++g) {
      if (m.m().link(4, g) == 0) continue;
      for (int s = 1; s <= 3; ++s)
        if (m.d.type_of(m.m().face(s, g), m.m().face(s % 3 + 1, g)) == 2) f = g;
    }
    ASSERT_NE(f, 0);
    const int two = 2;
    for (CavityMesh* c : {&m, &w}) {
      inssetiblsrf(&kernel::nopt, c->iiopt.data(), c->diopt.data(), &two);
      face_centre_point(*c, f);
      c->nesup = 2, c->elsup[1] = c->m().link(4, f);
    }
    const int ip = m.m().npoin;
    ASSERT_EQ(forms.run(Form::main, m, ip), 0);
    int code = -1, exit = -1;
    const std::string out =
        capture_stdout([&] { exit = host_jump([&] { code = forms.run(Form::work, w, ip); }); });
    if (mednm == 0) {
      EXPECT_EQ(exit, 4);
      EXPECT_NE(out.find("  ## ERROR: RECORDNMEDGE: INCREASE MEDNM "), std::string::npos) << out;
      continue;
    }
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(MeshSnapshot(m) == MeshSnapshot(w));
    EXPECT_EQ(w.check(), "");
  }
}

// The steps on local work memory take their blocks from work(wkidx + 1) on: a stack one entry
// short of the largest block ends the run with the buffer code before anything is read.
TEST(LocalWorkSteps, AStackShortOfABlockIsRefused) {
  Forms forms;
  const SizeRecordView r{forms.lwork.data()};
  const int wkidx = 100;
  const int surface = std::max({r.k(10) + 1, 2 * r.k(2) + r.k(12) + 26 * r.k(13), 2 * r.k(14),
                                r.k(15), r.k(16) + 4 * (r.k(9) + r.k(7) + r.k(8))});
  const int links = 2 * r.k(6) + r.k(3);
  struct Case {
    const char* what;
    int wksiz, exit;
    bool surface_step;
  };
  const Case cases[] = {{"step 2, one short", wkidx + surface - 1, 2, true},
                        {"step 3, one short", wkidx + links - 1, 2, false}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    int ierro = 0, idx = wkidx, exit = -1;
    const int mfvoi = r.k(3);
    const std::string out = capture_stdout([&] {
      exit = host_jump([&] {
        if (cs.surface_step)
          adpsurf2_locwk(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ierro, nullptr,
                         nullptr, forms.lwork.data(), &cs.wksiz, &idx);
        else
          inscavity_locwk(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, &ierro, nullptr, nullptr, nullptr, nullptr, &mfvoi, nullptr,
                          nullptr, nullptr, nullptr, nullptr, forms.lwork.data(), &cs.wksiz, &idx);
      });
    });
    EXPECT_EQ(exit, cs.exit);
    EXPECT_NE(out.find("WORK EXCEEDED !!!"), std::string::npos) << out;
  }
}

// The diagnostic mode of the local-memory form also says when each step is past, and that its
// surface step has begun; the main form does not.
TEST(InsmetgenWorkForms, LocalMemoryDiagnosticsTraceTheSteps) {
  for (Form f : {Form::main, Form::locwk}) {
    SCOPED_TRACE(static_cast<int>(f));
    Forms forms;
    CavityMesh c(2, 1);
    const int debug = 1;
    inssetdebug(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &debug);
    const double x[3] = {0.3, 0.2, 0.1};
    const int ip = interior_point(c, x);
    const std::string dir = temp_dir();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    int code = -1;
    const std::string out = capture_stdout([&] { code = forms.run(f, c, ip); });
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(code, 0);
    const bool local = f == Form::locwk;
    const size_t step1 = out.find("got past inccavvol"), step2 = out.find("got past adpsurf");
    const size_t header = out.find(" insmetgen : adapsurf2 ierro = ");
    EXPECT_EQ(step1 != std::string::npos, local);
    EXPECT_EQ(out.find("inside 1") != std::string::npos, local);
    EXPECT_EQ(out.find("got past inscavity") != std::string::npos, local);
    ASSERT_NE(header, std::string::npos);
    if (local) {
      EXPECT_LT(step2, header);
    }
    EXPECT_EQ(step2 != std::string::npos, local);
  }
}

// Three local faces around ip (a, b on a ridge, ip beside a): two starred components meet
// across (ip, b) and (a, b), so the rim edge (ip, a) continues a ridge and turns into one. The
// main step gives it the ridge's reference; the caller-array step leaves its own.
TEST(ExtedgtypeFull, ARetypedRimEdgeKeepsItsReference) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    CavityMesh c(3, 1);
    const auto edges = c.hash_edges();
    // A ridge (a, b) with a reference, ip a surface vertex with an ordinary edge to a, and c a
    // third neighbour of ip.
    int a = 0, b = 0, ip = 0, cc = 0, ref_ab = 0, ref_ia = 0;
    for (const auto& r : edges) {
      if (ip != 0) break;
      if (r[2] != 1 || r[3] <= 0) continue;
      for (const auto& e : edges) {
        if (e[2] != 0 || (e[0] != r[0] && e[1] != r[0]) || e[3] == r[3]) continue;
        const int p = e[0] == r[0] ? e[1] : e[0];
        if (p == r[1]) continue;
        for (const auto& g : edges) {
          const int q = g[0] == p ? g[1] : g[1] == p ? g[0] : 0;
          if (q == 0 || q == r[0] || q == r[1]) continue;
          a = r[0], b = r[1], ip = p, cc = q, ref_ab = r[3], ref_ia = e[3];
          break;
        }
        if (ip != 0) break;
      }
    }
    ASSERT_NE(ip, 0);
    const int y = cc;  // the third vertex of the face beyond (a, b); not looked up
    // Faces (ip, a, b), (ip, b, c), (a, b, y): across edge j, the face opposite vertex j.
    std::vector<int> bfacel = {ip, a, b, 0, ip, b, cc, 0, a, b, y, 0};
    std::vector<int> fsufal = {3, 2, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<int> fmarkl = {1, 2, 3}, cmpco = {1, 1, 1}, lflpo1 = {1, 2};
    const int nnode = 4, nfacel = 3, ncomp = 3, nflpo1 = 2, mtyped = 10, mridge = 10, mridp1 = 10;
    const int ndimn = 3, zero = 0;
    int ntyped = 0, nridge = 0, ierro = -1;
    std::vector<int> typedg(4 * mtyped), ridge(4 * mridge), lridp1(mridp1);
    KernelMesh& k = c.m();
    if (full)
      extedgtype_full(c.izor(), &ip, &ndimn, &nnode, &zero, &k.npoin, &zero, &zero, &zero,
                      k.coord.data(), nullptr, nullptr, nullptr, nullptr, nullptr, &nfacel,
                      bfacel.data(), fsufal.data(), fmarkl.data(), &ncomp, cmpco.data(), &nflpo1,
                      lflpo1.data(), &mtyped, &ntyped, typedg.data(), &mridge, &nridge,
                      ridge.data(), &ierro, &mridp1, lridp1.data());
    else
      extedgtype(c.izor(), &ip, &ndimn, &nnode, &zero, &k.npoin, &zero, &zero, &zero,
                 k.coord.data(), nullptr, nullptr, nullptr, nullptr, nullptr, &nfacel,
                 bfacel.data(), fsufal.data(), fmarkl.data(), &ncomp, cmpco.data(), &nflpo1,
                 lflpo1.data(), &mtyped, &ntyped, typedg.data(), &mridge, &nridge, ridge.data(),
                 &ierro);
    EXPECT_EQ(ierro, 0);
    EXPECT_EQ(nridge, 2);
    EXPECT_EQ(ntyped, 1);
    const auto after = c.hash_edges();
    bool seen = false;
    for (const auto& e : after)
      if ((e[0] == ip && e[1] == a) || (e[0] == a && e[1] == ip)) {
        seen = true;
        EXPECT_EQ(e[2], 1);
        EXPECT_EQ(e[3], full ? ref_ia : ref_ab);
      }
    EXPECT_TRUE(seen);
  }
}

// The connectivity check on the caller's stack: three new triangles around the point in one
// fan, or the third apart; a stack too small for the fan ends the run with the buffer code.
TEST(ChkcavconnFull, FloodsOnTheCallersStack) {
  struct Case {
    const char* what;
    bool connected;
    int mstack, code, exit;
  };
  const Case cases[] = {{"one fan", true, 3, 0, 0},
                        {"third triangle apart", false, 3, kInsDisconnected, 0},
                        {"stack of one", true, 1, 0, 2}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    // Triangles (1, 2, 9), (2, 3, 9), (3, 1, 9) around point 9, neighbours across edges.
    const int nnode = 4, n = 3, ip = 9;
    std::vector<int> fanew = {1, 2, 9, 0, 2, 3, 9, 0, 3, 1, 9, 0};
    std::vector<int> fsnew = {2, 3, 0, 0, 3, 1, 0, 0, 1, 2, 0, 0};
    if (!cs.connected) fsnew = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    const std::vector<int> lfnew = {1, 1, 1};
    std::vector<int> fmarkl(n), stack(cs.mstack);
    int ierro = -1, iprt = 0, zero = 0;
    int exit = -1;
    const std::string out = capture_stdout([&] {
      exit = host_jump([&] {
        chkcavconn_full(&ip, &nnode, &zero, &zero, &zero, &n, &n, nullptr, nullptr, fanew.data(),
                        fsnew.data(), lfnew.data(), fmarkl.data(), &iprt, &ierro, &cs.mstack,
                        stack.data());
      });
    });
    EXPECT_EQ(exit, cs.exit);
    if (cs.exit == 0) {
      EXPECT_EQ(ierro, cs.code);
    } else {
      EXPECT_NE(out.find("  ## ERROR: CHLCAVCONN: INCREASE MSTACK "), std::string::npos);
    }
  }
}

// Step 1 in its three forms. The single-domain test (mdomn 0): the main step makes it for an
// interior point only, the caller-list step for a boundary point too, the patch form never
// (it names the coloured tetrahedra). A boundary triangle the cavity reaches that holds the
// point: the main step takes it in for a boundary point, the patch form refuses it (52). A
// full face list: 103 in the main step, 100 in the patch form.
TEST(InccavvolForms, DomainsReachedTrianglesAndFullLists) {
  using detail::CavityForm;
  enum Setup { kMixedColours, kTriangleAtThePoint, kFaceListFull };
  struct Case {
    const char* what;
    Setup setup;
    CavityForm form;
    int code;  // -1: any code but 1003
    bool names_colour;
  };
  const Case cases[] = {
      {"colours, main", kMixedColours, CavityForm::main, -1, false},
      {"colours, full", kMixedColours, CavityForm::full, kInsMixedDomains, false},
      {"colours, patch", kMixedColours, CavityForm::patch, -1, true},
      {"triangle at the point, main", kTriangleAtThePoint, CavityForm::main, 0, false},
      {"triangle at the point, patch", kTriangleAtThePoint, CavityForm::patch, kInsHiddenBoundary,
       false},
      {"face list full, main", kFaceListFull, CavityForm::main, kInsInitialFacesFull, false},
      {"face list full, patch", kFaceListFull, CavityForm::patch, kInsCavityTooLarge, false},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    CavityMesh c(3, 4);
    KernelMesh& k = c.m();
    auto boundary_faces_of = [&](int t) {
      int n = 0;
      for (int j = 1; j <= 4; ++j) n += k.esuel[4 * (t - 1) + j - 1] < 0;
      return n;
    };
    int ip = 0;
    switch (cs.setup) {
      case kMixedColours: {
        const int f = 7, owner = k.face(4, f);
        int other = 0;
        for (int j = 1; j <= 4 && other == 0; ++j)
          other = std::max(k.esuel[4 * (owner - 1) + j - 1], 0);
        ASSERT_GT(other, 0);
        ip = face_centre_point(c, f);
        c.coltet[other - 1] = c.coltet[owner - 1] + 1;
        c.nesup = 2, c.elsup[0] = owner, c.elsup[1] = other;
        break;
      }
      case kTriangleAtThePoint: {
        // An existing surface vertex of face 7 put back with the face's tetrahedron alone.
        const int f = 7;
        for (int s = 1; s <= 3 && ip == 0; ++s)
          if (c.kind(k.face(s, f)) == 2) ip = k.face(s, f);
        ASSERT_GT(ip, 0);
        c.nesup = 1, c.elsup[0] = k.face(4, f);
        c.nfsup = c.ngefa = 0;
        break;
      }
      case kFaceListFull: {
        // A face whose tetrahedron has a second boundary face, and room for the first only.
        int f = 1;
        while (boundary_faces_of(k.face(4, f)) < 2) ++f;
        ip = face_centre_point(c, f);
        c.mfsup = 1;
        break;
      }
    }
    const int ndimn = 3, nnode = 4, ibou1 = c.d.lpoib[ip - 1];
    int ierro = -1;
    const std::string out = capture_stdout([&] {
      detail::volume_step(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &k.npoin,
                          &ip, &ibou1, k.coord.data(), &c.nsurf, c.blref.data(), &k.nface, &k.nelem,
                          k.bface.data(), k.fsufa.data(), k.lfasu.data(), k.intmat.data(),
                          k.esuel.data(), &c.mark, c.fmark.data(), c.tmark.data(), c.colpoi.data(),
                          c.coltet.data(), c.colfac.data(), &c.mfsup, &c.nfsup, c.fasup.data(),
                          &c.mesup, &c.nesup, c.elsup.data(), &ierro, cs.form, 0, nullptr);
    });
    if (cs.code < 0)
      EXPECT_NE(ierro, kInsMixedDomains);
    else
      EXPECT_EQ(ierro, cs.code);
    EXPECT_EQ(out.find(" ***** color tet ") != std::string::npos, cs.names_colour) << out;
  }
}

// The caller's negative-face list and the domain test of the caller-list step, through its
// exported name.
TEST(InccavvolFull, TestsTheDomainsOfABoundaryPointToo) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    CavityMesh c(3, 4);
    KernelMesh& k = c.m();
    const int f = 7, owner = k.face(4, f);
    int other = 0;
    for (int j = 1; j <= 4 && other == 0; ++j)
      other = std::max(k.esuel[4 * (owner - 1) + j - 1], 0);
    ASSERT_GT(other, 0);
    const int ip = face_centre_point(c, f);
    c.coltet[other - 1] = c.coltet[owner - 1] + 1;
    c.nesup = 2, c.elsup[0] = owner, c.elsup[1] = other;
    const int ndimn = 3, nnode = 4, ibou1 = c.d.lpoib[ip - 1], mneg = 20000;
    std::vector<int> negfac(2 * mneg);
    int ierro = -1;
    auto run = [&](auto step, auto... tail) {
      step(&kernel::nopt, c.iiopt.data(), c.diopt.data(), &ndimn, &nnode, &k.npoin, &ip, &ibou1,
           k.coord.data(), &c.nsurf, c.blref.data(), &k.nface, &k.nelem, k.bface.data(),
           k.fsufa.data(), k.lfasu.data(), k.intmat.data(), k.esuel.data(), &c.mark, c.fmark.data(),
           c.tmark.data(), c.colpoi.data(), c.coltet.data(), c.colfac.data(), &c.mfsup, &c.nfsup,
           c.fasup.data(), &c.mesup, &c.nesup, c.elsup.data(), &ierro, tail...);
    };
    if (full)
      run(inccavvol_full, &mneg, negfac.data());
    else
      run(inccavvol);
    EXPECT_EQ(ierro == kInsMixedDomains, full) << ierro;
  }
}

}  // namespace
}  // namespace dravik::test
