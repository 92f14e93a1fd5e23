// The user CAD library: the template compiled unchanged, names opened as paths, a library
// lacking an entry point, a missing library, the bounded name copy of kr_ucadopen, and the
// report of the largest distance of the surface vertices to the library's surfaces.
#include "core/cad/user_cad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

// Runs fn inside a fresh temporary folder, then returns to the folder of the test.
template <class F>
void in_temp_dir(F fn) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string dir = dravik::test::temp_dir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  fn();
  ASSERT_EQ(chdir(here), 0);
}

int project(int isurf) {
  double xyz[3] = {1, 2, 3}, nor[3] = {0, 0, 1}, xyzn[3], norn[3];
  int ierro = -1;
  kr_ucadproj(&isurf, xyz, nor, xyzn, norn, &ierro);
  return ierro;
}

TEST(UserCad, TemplateCompiledUnchangedLoadsFromABareName) {
  in_temp_dir([] {
    capture_stdout([] { ASSERT_EQ(dravik_writeUCad(), 1); });
    std::ifstream in("dravik_ucad.c");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.find("LD_LIBRARY_PATH"), std::string::npos);
    char cc[4096];
    std::snprintf(cc, sizeof cc, "%s -O1 -shared -fPIC dravik_ucad.c -o dravik_ucad.so -lm",
                  DRAVIK_TEST_CC);
    ASSERT_EQ(std::system(cc), 0);
    std::string out = capture_stdout([] { EXPECT_EQ(dravik_openUCad("dravik_ucad.so"), 1); });
    EXPECT_NE(out.find("  % USER CAD LIBRARY  dravik_ucad.so OPENED \n"), std::string::npos);
    EXPECT_NE(out.find("  % FUNCTION cadline LOADED \n"), std::string::npos);
    // The stubs answer 0: the kernel keeps its own geometry.
    EXPECT_EQ(project(1), 1);
    int ierro = -1;
    const std::string name = "dravik_ucad.so";
    capture_stdout([&] { kr_ucadopen(name.data(), &ierro, static_cast<int>(name.size())); });
    EXPECT_EQ(ierro, 0);
    kr_ucadclose();
    EXPECT_EQ(dravik::detail::user_cad(), nullptr);
  });
}

TEST(UserCad, BareNameIsNotLookedUpThroughTheLoaderPath) {
  // libm is on the loader's path; as a bare name it must be found in the working folder only.
  in_temp_dir([] {
    const std::string err = capture_stderr([] { EXPECT_EQ(dravik_openUCad("libm.so.6"), 0); });
    EXPECT_NE(err.find("   ## INFO : DYNAMIC LIB libm.so.6 NOT FOUND \n"), std::string::npos);
  });
}

TEST(UserCad, LibraryWithoutCadlineIsDropped) {
  std::string err;
  const std::string out = capture_stdout([&] {
    err = capture_stderr([] { EXPECT_EQ(dravik_openUCad(DRAVIK_TEST_UCAD_NOCADLINE), 0); });
  });
  EXPECT_NE(out.find("  % FUNCTION cadsurf LOADED \n"), std::string::npos);
  EXPECT_EQ(err, "  ## ERROR : FUNCTION cadline NO FOUND IN LIB  \n");
  EXPECT_EQ(dravik::detail::user_cad(), nullptr);
  EXPECT_EQ(project(1), 1);
}

TEST(UserCad, MissingLibraryPrintsTheLoadersText) {
  const std::string err =
      capture_stderr([] { EXPECT_EQ(dravik_openUCad("/nonexistent/ucad.so"), 0); });
  EXPECT_EQ(
      err.rfind("   ## INFO : DYNAMIC LIB /nonexistent/ucad.so NOT FOUND \n /nonexistent/ucad.so:",
                0),
      0u);
  ASSERT_NE(dravik::detail::user_cad(), nullptr);
  EXPECT_NE(dravik::detail::user_cad()->error, nullptr);
  EXPECT_EQ(project(1), 1);
  kr_ucadclose();
}

TEST(UserCad, NamesBeyondTheCopyBufferAreRefused) {
  const std::string name(2057, 'a');
  int ierro = -1;
  const std::string err = capture_stderr([&] { kr_ucadopen(name.data(), &ierro, 2057); });
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(err, "");  // refused before any load
  ierro = -1;
  capture_stderr([&] { kr_ucadopen(name.data(), &ierro, 2056); });
  EXPECT_EQ(ierro, 1);  // in bounds, and simply not there
  kr_ucadclose();
}

}  // namespace

namespace {

// Boundary vertices for the distance report: (vertex, kind, surface) with coordinates.
struct Bound {
  int ip, kind, surf;
  double x, y, z;
};

std::string report(const std::vector<Bound>& pts) {
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 6;
  const int nboun = static_cast<int>(pts.size()), npoin = nboun;
  std::vector<double> coord(3 * npoin), bconr(nconr * nboun, 0.0);
  std::vector<int> bconi(nconi * nboun, 0);
  for (int ib = 0; ib < nboun; ++ib) {
    const Bound& b = pts[ib];
    coord[3 * (b.ip - 1)] = b.x;
    coord[3 * (b.ip - 1) + 1] = b.y;
    coord[3 * (b.ip - 1) + 2] = b.z;
    bconi[nconi * ib] = b.ip;
    bconi[nconi * ib + 3] = b.kind;
    bconi[nconi * ib + 4] = b.surf;
    bconr[nconr * ib + 4] = 1.0;
  }
  const auto before = coord;
  const std::string out = capture_stdout([&] {
    kr_ucadrprt(&ndimn, &nnode, &nconi, &nconr, &nboun, &npoin, coord.data(), bconi.data(),
                bconr.data());
  });
  EXPECT_EQ(coord, before);
  return out;
}

TEST(UserCad, DistanceReportNamesTheFirstFarthestVertex) {
  // The test library projects surface 1 onto z = 0 and refuses every other surface.
  const std::vector<Bound> pts = {
      {1, 2, 1, 0.5, 0.5, 0.1},  {2, 2, 1, 0.2, 0.7, -0.3},
      {3, 2, 1, 0.9, 0.1, 0.3},  {4, 2, 2, 0.0, 0.0, 5.0},  // refused by the library
      {5, 1, 1, 0.0, 0.0, 9.0},                             // a ridge vertex, not measured
      {6, 2, 1, 0.4, 0.4, 0.25},
  };
  // Brute force: the largest |z| among the measured vertices, the first of equals.
  double want = -1;
  int where = 0;
  for (const Bound& b : pts)
    if (b.kind == 2 && b.surf == 1 && std::fabs(b.z) > want) {
      want = std::fabs(b.z);
      where = b.ip;
    }
  ASSERT_EQ(where, 2);
  capture_stdout([] { ASSERT_EQ(dravik_openUCad(DRAVIK_TEST_UCAD), 1); });
  const std::string out = report(pts);
  kr_ucadclose();
  const std::string head = " ####### INFO: MAXIMAL DISTANCE TO CAD ";
  ASSERT_EQ(out.rfind(head, 0), 0u) << out;
  EXPECT_NEAR(std::strtod(out.c_str() + head.size(), nullptr), want, 1e-12);
  const size_t at = out.find(" readched for ip = ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(std::atoi(out.c_str() + at + 19), where);
  EXPECT_NE(out.find(" coord "), std::string::npos);

  // Without a library, or with nothing projected, nothing is said.
  EXPECT_EQ(report(pts), "");
  capture_stdout([] { ASSERT_EQ(dravik_openUCad(DRAVIK_TEST_UCAD), 1); });
  EXPECT_EQ(report({{1, 2, 3, 0, 0, 1}}), "");
  kr_ucadclose();
}

}  // namespace
