// The user hook library: "./adap.so" of the working directory, and only it, is called.
#include "core/io/user_hooks.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "tests/core/io/work_dir.h"

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::WorkDir;

namespace {

// Two vertices, one tetrahedron, one face: enough for the hooks to see their arguments.
struct Arrays {
  int ndimn = 3, mpoin = 2, melem = 1, mface = 1;
  std::vector<double> coord{0, 0, 0, 1, 0, 0};
  std::vector<int> intmat{1, 2, 1, 2}, bface{1, 2, 1, 0}, lfasu{7}, lpoib{5, 0};
  std::vector<int> bconi{9, 0, 0, 0, 0, 0};
  std::vector<double> met{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

using Hook = void (*)(const char*, int*, int*, int*, int*, double*, int*, int*, int*, double*, int);

void run(Hook hook, Arrays& a, const char* name = "adap.so") {
  hook(name, &a.ndimn, &a.mpoin, &a.melem, &a.mface, a.coord.data(), a.intmat.data(),
       a.bface.data(), a.lfasu.data(), a.met.data(), static_cast<int>(std::strlen(name)));
}

void install(const char* built) {
  std::filesystem::copy_file(built, "adap.so", std::filesystem::copy_options::overwrite_existing);
}

TEST(UserHooks, HackmetDoublesTheMetricThroughTheLibraryOfTheWorkingDirectory) {
  WorkDir wd;
  ASSERT_TRUE(wd.entered());
  install(HOOK_FIXTURE);
  Arrays a;
  const std::vector<double> before = a.met;
  const std::string out = capture_stdout([&] { run(hackmet, a); });
  for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(a.met[k], 2 * before[k]);
  EXPECT_EQ(out, "  % LIB adap.so OPENED \n  % hackmet LOADED \n\n");
  // Loaded afresh at every call point.
  capture_stdout([&] { run(hackmet, a); });
  EXPECT_EQ(a.met[11], 4 * before[11]);
}

TEST(UserHooks, WithoutTheLibraryNothingChangesAndNothingIsPrinted) {
  WorkDir wd;
  Arrays a;
  const std::vector<double> before = a.met;
  std::string err;
  const std::string out = capture_stdout([&] {
    err = capture_stderr([&] {
      for (Hook h : {hackmet, hackmetgrad, hackmetsurf, hackhess, hacksol}) run(h, a);
      hackmetsurf2("adap.so", &a.ndimn, &a.mpoin, &a.melem, &a.mface, a.coord.data(),
                   a.intmat.data(), a.bface.data(), a.lfasu.data(), a.met.data(), a.lpoib.data(),
                   a.bconi.data(), 7);
    });
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(a.met, before);
  EXPECT_EQ(dlerror(), nullptr);
}

TEST(UserHooks, ALibraryOnlyTheLoaderCouldFindIsNotUsed) {
  // The fixture is loaded from the build tree under its soname "adap.so"; a look-up by bare
  // name would hand it back. The working directory has no adap.so.
  void* preloaded = dlopen(HOOK_FIXTURE, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(preloaded, nullptr) << dlerror();
  ASSERT_NE(dlopen("adap.so", RTLD_LAZY | RTLD_NOLOAD), nullptr);
  WorkDir wd;
  Arrays a;
  const std::vector<double> before = a.met;
  const std::string out = capture_stdout([&] { run(hackmet, a); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(a.met, before);
  dlclose(preloaded);
}

TEST(UserHooks, AMissingFunctionSkipsItsCallPointSilently) {
  WorkDir wd;
  install(HOOK_FIXTURE);
  Arrays a;
  const std::vector<double> before = a.met;
  std::string err;
  const std::string out = capture_stdout([&] {
    err = capture_stderr([&] {
      run(hackmetgrad, a);
      run(hacksol, a);
      run(hackmetsurf, a);
    });
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(a.met, before);
  // The hessian hook is there.
  EXPECT_EQ(capture_stdout([&] { run(hackhess, a); }),
            "  % LIB adap.so OPENED \n  % hackhess LOADED \n\n");
  EXPECT_EQ(a.met[0], before[0] + 2);
  EXPECT_EQ(a.met[6], before[6] + 2);
  EXPECT_EQ(a.met[1], before[1]);
}

TEST(UserHooks, SurfaceHookTakesTheBoundaryTablesOrSaysItIsMissing) {
  WorkDir wd;
  install(HOOK_FIXTURE);
  Arrays a;
  auto call = [&] {
    hackmetsurf2("adap.so", &a.ndimn, &a.mpoin, &a.melem, &a.mface, a.coord.data(), a.intmat.data(),
                 a.bface.data(), a.lfasu.data(), a.met.data(), a.lpoib.data(), a.bconi.data(), 7);
  };
  std::string out;
  const std::string err = capture_stderr([&] { out = capture_stdout(call); });
  EXPECT_EQ(err, " ## INFO : FUNCTION hackmetsurf2 NO FOUND IN LIB  \n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(a.met[0], 1.0);

  install(HOOK_FIXTURE_SURF2);
  out = capture_stdout(call);
  EXPECT_EQ(out, "  % LIB adap.so OPENED \n  % hackmetsurf2 LOADED \n\n");
  EXPECT_EQ(a.met[0], 1000.0 + 100.0 + 50.0 + 9.0);
}

TEST(UserHooks, ANameWithAPathIsOpenedAsGiven) {
  WorkDir wd;
  std::filesystem::create_directory("lib");
  std::filesystem::copy_file(HOOK_FIXTURE, "lib/adap.so");
  Arrays a;
  capture_stdout([&] { run(hackmet, a, "lib/adap.so"); });
  EXPECT_EQ(a.met[0], 2.0);
  // The name is taken for its len characters only.
  capture_stdout([&] {
    hackmet("adap.so.extra", &a.ndimn, &a.mpoin, &a.melem, &a.mface, a.coord.data(),
            a.intmat.data(), a.bface.data(), a.lfasu.data(), a.met.data(), 7);
  });
  EXPECT_EQ(a.met[0], 2.0);  // no ./adap.so here
  install(HOOK_FIXTURE);
  capture_stdout([&] {
    hackmet("adap.so.extra", &a.ndimn, &a.mpoin, &a.melem, &a.mface, a.coord.data(),
            a.intmat.data(), a.bface.data(), a.lfasu.data(), a.met.data(), 7);
  });
  EXPECT_EQ(a.met[0], 4.0);
}

}  // namespace
