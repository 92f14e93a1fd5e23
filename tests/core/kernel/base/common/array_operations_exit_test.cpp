// outmarkpts builds its file name and text in strings; a file that cannot be opened ends the
// run after those strings are released, so thousands of forced exits leak nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/kernel_state.h"
#include "host_jump.h"

namespace {

using dravik::test::host_jump;

TEST(OutMarkedPointsExit, UnopenableFileJumpsToTheHostEveryTime) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string dir = dravik::test::temp_dir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Process 1 of 2 writes marked.points.p0001 (a name long enough to live on the heap);
  // a directory of that name cannot be opened for writing, whoever runs the test.
  const MppInfo saved = mpp_info;
  mpp_info.nproc = 2;
  mpp_info.iproc = 1;
  ASSERT_EQ(mkdir("marked.points.p0001", 0755), 0);
  std::vector<double> coord{0, 0, 0, 1, 1, 1};
  std::vector<int> mark{1, 1};
  int ndimn = 3, npoin = 2, wrong = 0;
  std::string out = dravik::test::capture_stdout([&] {
    for (int round = 0; round < 2000; ++round)
      wrong += host_jump([&] { outmarkpts(&ndimn, &npoin, mark.data(), coord.data()); }) !=
               DRAVIK_EXIT_IO;
  });
  mpp_info = saved;
  rmdir("marked.points.p0001");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(out.find("  ## ERROR: OUTMARKPTS: CANNOT OPEN marked.points.p0001"), std::string::npos)
      << out.substr(0, 300);
  EXPECT_EQ(dravik::detail::entry_depth(), 0);
}

}  // namespace
