// The lines that end a run reach their stream in one write. A launch stands in for the
// process's streams unbuffered and passes each write on as it comes: a line written in pieces
// takes in, between them, what a host's thread prints meanwhile.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/error_lines.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/kernel_print.h"
#include "core/input/messages.h"

namespace {

// An unbuffered stream that keeps each write it is handed apart.
struct WriteLog {
  std::vector<std::string> writes;
};

ssize_t keep_write(void* cookie, const char* buf, size_t n) {
  static_cast<WriteLog*>(cookie)->writes.emplace_back(buf, n);
  return static_cast<ssize_t>(n);
}

// The writes `print` makes on standard output (fd 1) or standard error (fd 2).
std::vector<std::string> writes_of(int fd, const std::function<void()>& print) {
  std::fflush(stdout);
  std::fflush(stderr);
  WriteLog log;
  const cookie_io_functions_t io{nullptr, &keep_write, nullptr, nullptr};
  FILE* stand = fopencookie(&log, "w", io);
  EXPECT_NE(stand, nullptr);
  if (stand == nullptr) return {};
  std::setvbuf(stand, nullptr, _IONBF, 0);
  FILE*& stream = fd == 1 ? stdout : stderr;
  FILE* const saved = stream;
  stream = stand;
  print();
  stream = saved;
  std::fclose(stand);
  return log.writes;
}

TEST(LineWrites, EachClosingLineIsOneWrite) {
  const std::string why = "  ## ERROR: DRAVIK: bad.mesh: ROW 3 HOLDS A VALUE THAT IS NO NUMBER ";
  const std::string banner14 = dravik::exit_banner(14, dravik::BannerHost::launch, false);
  const struct {
    const char* what;
    int fd;
    std::function<void()> print;
    std::string text;
  } cases[] = {
      {"a list-directed kernel line", 1,
       [] { (dravik::ffmt::List() << "  ## ERROR: KR_BLPRISM: LAYER " << 3).write(); },
       "  ## ERROR: KR_BLPRISM: LAYER            3\n"},
      {"a kernel print", 1,
       [] {
         int one = 1, face = 12;
         const char text[] = "  ## ERROR: FACE %d IS FLAT\\n";
         kro_print(text, &one, &face, static_cast<int>(sizeof text - 1));
       },
       "  ## ERROR: FACE 12 IS FLAT \n"},
      {"an error line", 2, [&] { dravik::detail::say_error(why + "\n"); }, why + "\n"},
      {"the reason the launch repeats, and the banner", 2,
       [&] { dravik::print_exit_reason(4, "", true, why); },
       why + "\n\n  ## FATAL ERROR: DRAVIK: EXIT CODE 4 (a kernel operator failed) \n"},
      {"the banner after a reason already said", 2,
       [&] { dravik::print_exit_reason(14, banner14, false, why); }, banner14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> writes = writes_of(c.fd, c.print);
    ASSERT_EQ(writes.size(), 1u) << (writes.empty() ? "" : writes[0]);
    EXPECT_EQ(writes[0], c.text);
  }
}

}  // namespace
