// The interpolating cubic-net writers without memory for their work arrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/kernel/surface/surrogate/cubic_net_writers.h"
#include "flat_cube.h"
#include "host_jump.h"
#include "memory_limit.h"
#include "tests/core/io/writer_fixture.h"

namespace dravik::test {
namespace {

using writer_test::len_of;
using writer_test::tmp;

// The interpolating writers convert the net in work arrays of their own: with none to be had
// the run ends with the memory code.
TEST(CubicNetWriterDeathTest, NoRoomForTheNodesEndsTheRunWithCode5) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#endif
  SurrogateBoundary s = flat_cube();
  const double coop[3] = {0, 0, 0}, coon[3] = {1, 1, 1};
  const std::string name = tmp("nomemp3.meshb");
  for (const bool located : {false, true}) {
    SCOPED_TRACE(located);
    const auto call = [&] {
      if (located)
        zmfwrtmshp3loc(name.c_str(), &s.ndimn, &s.npoin, &s.nline, &s.nface, s.coord.data(),
                       s.bline.data(), s.bliho.data(), s.ledge.data(), s.bface.data(),
                       s.bfaho.data(), s.lfasu.data(), coop, coon, len_of(name));
      else
        zmfwrtmshp3(name.c_str(), &s.ndimn, &s.npoin, &s.nline, &s.nface, s.coord.data(),
                    s.bline.data(), s.bliho.data(), s.ledge.data(), s.bface.data(), s.bfaho.data(),
                    s.lfasu.data(), len_of(name));
    };
    EXPECT_EXIT(
        {
          limit_memory_to_current();
          std::_Exit(host_jump([&call] { call(); }));
        },
        testing::ExitedWithCode(5), "");
  }
  EXPECT_FALSE(writer_test::exists(name));
}

}  // namespace
}  // namespace dravik::test
