// The check of the kernel arrays against their own counts.
#include "core/kernel/base/common/range_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "topology_fixture.h"

namespace {

using dravik::ffmt::I;
using dravik::test::KernelMesh;
using dravik::test::topo::cube_mesh;

int& at(std::vector<int>& a, int j, int i) { return a[4 * (i - 1) + j - 1]; }

// The check on every array of m: the exit code and what it printed.
int check(KernelMesh& m, std::string& out, bool with_links = true) {
  int code = 0;
  out = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit([&] {
      dravik::detail::check_mesh_ranges("TEST", m.npoin, m.nelem, m.nface, m.im(),
                                        with_links ? m.ev() : nullptr, m.bf(),
                                        with_links ? m.fs() : nullptr);
    });
  });
  return code;
}

TEST(MeshRanges, EveryKindOfNumberIsCheckedAgainstItsOwnBound) {
  struct Case {
    const char* name;
    std::function<int(KernelMesh&)> corrupt;  // returns the bad value
    const char* what;
    const char* where;
    int entity, slot;
    const char* bound;
    bool a_link;  // lives in esuel or fsufa
  };
  const Case cases[] = {
      {"vertex past npoin", [](KernelMesh& m) { return at(m.intmat, 2, 3) = m.npoin + 1; },
       "VERTEX NUMBER", "ELEMENT", 3, 2, "NPOIN", false},
      {"negative vertex", [](KernelMesh& m) { return at(m.intmat, 4, 5) = -7; }, "VERTEX NUMBER",
       "ELEMENT", 5, 4, "NPOIN", false},
      {"first vertex past npoin", [](KernelMesh& m) { return at(m.intmat, 1, 6) = m.npoin + 3; },
       "VERTEX NUMBER", "ELEMENT", 6, 1, "NPOIN", false},
      {"neighbour past nelem", [](KernelMesh& m) { return at(m.esuel, 3, 4) = m.nelem + 1; },
       "NEIGHBOUR", "ELEMENT", 4, 3, "NELEM", true},
      {"boundary face past nface", [](KernelMesh& m) { return at(m.esuel, 1, 1) = -m.nface - 1; },
       "NEIGHBOUR", "ELEMENT", 1, 1, "NFACE", true},
      {"face vertex below 1", [](KernelMesh& m) { return at(m.bface, 2, 5) = -3; }, "VERTEX NUMBER",
       "FACE", 5, 2, "NPOIN", false},
      {"face vertex past npoin", [](KernelMesh& m) { return at(m.bface, 3, 11) = m.npoin + 1; },
       "VERTEX NUMBER", "FACE", 11, 3, "NPOIN", false},
      {"owner past nelem", [](KernelMesh& m) { return at(m.bface, 4, 7) = m.nelem + 2; }, "OWNER",
       "FACE", 7, 4, "NELEM", false},
      {"negative owner", [](KernelMesh& m) { return at(m.bface, 4, 7) = -1; }, "OWNER", "FACE", 7,
       4, "NELEM", false},
      {"face link past nface", [](KernelMesh& m) { return at(m.fsufa, 3, 2) = m.nface + 1; },
       "FACE LINK", "FACE", 2, 3, "NFACE", true},
      {"cycle link past nface", [](KernelMesh& m) { return at(m.fsufa, 1, 9) = -m.nface - 1; },
       "FACE LINK", "FACE", 9, 1, "NFACE", true},
      {"second tetrahedron past nelem",
       [](KernelMesh& m) { return at(m.fsufa, 4, 1) = m.nelem + 1; }, "SECOND ELEMENT", "FACE", 1,
       4, "NELEM", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelMesh m = cube_mesh(1);
    const int bad = c.corrupt(m);
    const std::string bound = c.bound;
    const int limit = bound == "NPOIN" ? m.npoin : bound == "NELEM" ? m.nelem : m.nface;
    std::string out;
    EXPECT_EQ(check(m, out), DRAVIK_EXIT_TOPOLOGY);
    EXPECT_EQ(out, "  ## ERROR: TEST: INVALID " + std::string(c.what) + I(bad, 12) + " IN " +
                       c.where + I(c.entity, 12) + " SLOT" + I(c.slot, 12) + " " + bound +
                       I(limit, 12) + "\n");
    // Links are not looked at when the caller has none yet.
    EXPECT_EQ(check(m, out, false), c.a_link ? 0 : DRAVIK_EXIT_TOPOLOGY);
  }
}

TEST(MeshRanges, TheEndsOfEveryRangeAndDeletedSlotsPass) {
  KernelMesh m = cube_mesh(1);
  std::string out;
  ASSERT_EQ(check(m, out), 0);
  EXPECT_EQ(out, "");
  // The ends of the ranges: any tetrahedron, any face, no owner, no second tetrahedron.
  at(m.esuel, 2, 1) = m.nelem;
  at(m.esuel, 3, 1) = -m.nface;
  at(m.bface, 4, 2) = 0;
  at(m.fsufa, 1, 3) = -m.nface;
  at(m.fsufa, 2, 3) = m.nface;
  at(m.fsufa, 4, 3) = m.nelem;
  EXPECT_EQ(check(m, out), 0);
  // A deleted tetrahedron and a deleted face keep stale numbers of every kind.
  at(m.intmat, 1, 2) = 0;
  at(m.intmat, 3, 2) = m.npoin + 50;
  at(m.esuel, 4, 2) = -m.nface - 50;
  at(m.bface, 1, 4) = -4;
  at(m.bface, 2, 4) = m.npoin + 1;
  at(m.bface, 4, 4) = m.nelem + 1;
  at(m.fsufa, 1, 4) = m.nface + 1;
  at(m.fsufa, 4, 4) = -1;
  EXPECT_EQ(check(m, out), 0);
  EXPECT_EQ(out, "");
}

}  // namespace
