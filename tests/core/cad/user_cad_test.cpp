// The user CAD library: the template compiled unchanged, names opened as paths, a library
// lacking an entry point, a missing library, and the bounded name copy of kr_ucadopen.
#include "core/cad/user_cad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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
