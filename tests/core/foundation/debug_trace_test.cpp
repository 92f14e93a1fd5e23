#include "core/foundation/debug_trace.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csetjmp>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;

struct Jump {
  int code = 0;
  std::string out;
};

// Runs fn where it may jump back to the host's point; the point is set inside the capture so
// the redirection is undone either way.
template <class Fn>
Jump host(Fn fn) {
  Jump j;
  j.out = capture_stdout([&] {
    volatile int code = setjmp(ex_buf__);
    if (code == 0) fn();
    j.code = code;
  });
  return j;
}

const char* kTail =
    "  last key in function 0 \n"
    "  last values stored  0.000000e+00 0.000000e+00 0.000000e+00 \n"
    "  ... exiting dravik \n";

TEST(DebugTrace, HandlerReportsBreadcrumbsAndHandsBackCode13) {
  double coord[6] = {0, 0, 0, 1.5, 2.5, 3.5};
  double met[12] = {1, 0, 0, 1, 0, 1, 4, 0, 0, 4, 0, 4};
  int intmat[4] = {1, 2, 1, 2};
  clear_signal(coord, intmat, met);

  // A real signal, before any breadcrumb: p2 is still -1.
  Jump j = host([] { raise(SIGFPE); });
  EXPECT_EQ(j.code, DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(j.out, std::string("  ## ERROR: SIGNAL 8 RECEIVED\n") +
                       "   occurs in routine 0 \n   parameters p1 0 p2 -1 \n" + kTail);

  // The signal is caught again after the jump, with the breadcrumbs of an edge split.
  int fun = 2, p1 = 2, p2 = 1, key = 7;
  double q = 0.5, v = -1.0, sum = 3.0;
  dbgmsg(&fun, &p1, &p2);
  dbgkey(&key);
  dbgdble(&q, &v, &sum);
  j = host([] { raise(SIGABRT); });
  EXPECT_EQ(j.code, DRAVIK_EXIT_INTERNAL);
  EXPECT_EQ(j.out,
            "  ## ERROR: SIGNAL 6 RECEIVED\n"
            "   occurs in routine 2 \n   parameters p1 2 p2 1 \n"
            " Point 2 [1.500000e+00 2.500000e+00 3.500000e+00] Met [4.000000e+00 0.000000e+00 "
            "0.000000e+00 4.000000e+00 0.000000e+00 4.000000e+00 ]\n"
            " Point 1 [0.000000e+00 0.000000e+00 0.000000e+00] Met [1.000000e+00 0.000000e+00 "
            "0.000000e+00 1.000000e+00 0.000000e+00 1.000000e+00 ]\n"
            "  last key in function 7 \n"
            "  last values stored  5.000000e-01 -1.000000e+00 3.000000e+00 \n"
            "  ... exiting dravik \n");

  // A vertex number that names no vertex prints no point line.
  p1 = 0;
  p2 = -4;
  dbgmsg(&fun, &p1, &p2);
  j = host([] { sighandler(SIGFPE); });
  EXPECT_EQ(j.out.find(" Point"), std::string::npos);

  // Entries 4 to 9 still say which signal; the 10th says no more; later ones say neither.
  for (int entry = 4; entry <= 11; ++entry) {
    j = host([] { sighandler(SIGFPE); });
    EXPECT_EQ(j.code, DRAVIK_EXIT_INTERNAL);
    bool error_line = j.out.find("  ## ERROR: SIGNAL 8 RECEIVED\n") == 0;
    bool no_more = j.out.find("  ## NO MORE EXECPTIONS RAISED \n") == 0;
    EXPECT_EQ(error_line, entry < 10) << entry;
    EXPECT_EQ(no_more, entry == 10) << entry;
    EXPECT_NE(j.out.find("  ... exiting dravik \n"), std::string::npos);
  }
  signal(SIGFPE, SIG_DFL);
  signal(SIGABRT, SIG_DFL);
}

int a[10], b[DRAVIK_MAX_ARRAYS], c[10];

int check(const char* name, void* ini, void* end, int len, std::string* out) {
  int code = 0;
  *out = capture_stdout([&] { code = dravik::catch_exit([&] { chkarray(name, ini, end, len); }); });
  return code;
}

TEST(ArrayRegistry, CheckFindsMovedArrays) {
  dravik::detail::clear_array_registry();
  addarray("coordXX", a, a + 9, 5);  // only the first five characters are the name
  addarray("intmat", b, b + 9, 6);
  std::string out;
  EXPECT_EQ(check("coord", a, a + 9, 5, &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(check("intmat", b, b + 9, 6, &out), 0);

  EXPECT_EQ(check("intmat", c, b + 9, 6, &out), DRAVIK_EXIT_INTERNAL);
  char want[256];
  snprintf(want, sizeof want, "  ##### array intmat  wrong ini pointer %p <> %p \n", (void*)b,
           (void*)c);
  EXPECT_EQ(out, want);

  EXPECT_EQ(check("intmat", c, c + 9, 6, &out), DRAVIK_EXIT_INTERNAL);
  EXPECT_NE(out.find("wrong ini pointer"), std::string::npos);
  EXPECT_NE(out.find("wrong end pointer"), std::string::npos);

  EXPECT_EQ(check("intmat", b, b + 8, 6, &out), DRAVIK_EXIT_INTERNAL);
  snprintf(want, sizeof want, "  ##### array intmat  wrong end pointer %p <> %p \n", (void*)(b + 9),
           (void*)(b + 8));
  EXPECT_EQ(out, want);

  EXPECT_EQ(check("metricXYZ", a, a, 6, &out), 0);
  EXPECT_EQ(out, "array metric   not found \n");

  // A name of length 0 agrees with the first entry.
  EXPECT_EQ(check("", a, a + 9, 0, &out), 0);
  EXPECT_EQ(out, "");
}

TEST(ArrayRegistry, OverflowIsAClearBufferExit) {
  dravik::detail::clear_array_registry();
  std::string name(100, 'n');
  int code = 0;
  std::string err = capture_stderr(
      [&] { code = dravik::catch_exit([&] { addarray(name.c_str(), a, a, 100); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(err.find("## ERROR: ARRAY REGISTRY: NAME TOO LONG"), std::string::npos);
  // The longest name that fits is kept whole.
  addarray(name.c_str(), a, a + 1, 99);
  std::string out;
  EXPECT_EQ(check(name.c_str(), a, a + 1, 99, &out), 0);
  EXPECT_EQ(out, "");

  for (int k = 1; k < DRAVIK_MAX_ARRAYS; ++k) {
    std::string n = "arr" + std::to_string(k);
    addarray(n.c_str(), b, b + k, int(n.size()));
  }
  EXPECT_EQ(check("arr499", b, b + 499, 6, &out), 0);
  err = capture_stderr([&] { code = dravik::catch_exit([&] { addarray("extra", c, c, 5); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_NE(err.find("## ERROR: ARRAY REGISTRY: FULL (500 ARRAYS): extra"), std::string::npos);
  dravik::detail::clear_array_registry();
}

TEST(DebugTrace, PrintPointer) {
  char want[64];
  snprintf(want, sizeof want, " pointer %p \n", (void*)a);
  EXPECT_EQ(capture_stdout([] { printpointer(a); }), want);
}

}  // namespace
