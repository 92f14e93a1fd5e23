#include "core/foundation/kernel_print.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

using dravik::test::capture_stdout;

// Calls kro_print as the kernel does: the addresses, then the text length as a value.
template <class... A>
std::string kp(const std::string& text, A*... addr) {
  int n = sizeof...(A);
  return capture_stdout([&] { kro_print(text.c_str(), &n, addr..., int(text.size())); });
}

int npoin = 664;
int ntab = 4;
int faces[] = {-11, 0, 4, -1000};
double quality[] = {1.0, -5.0, 100.0, 1000000.0};
float reals[] = {1.5f, -2.25f, 10.0f};
int nreals = 3;
int64_t big[] = {int64_t{1} << 40, -3};
int nbig = 2;
int64_t lval = int64_t{1} << 35;
double dval = 2.5;
float fval = 0.125f;
char cval = 'Z';
const char* text = "words";

TEST(KernelPrint, Conversions) {
  EXPECT_EQ(kp("demo print: face %d =[%10D]\\n", &npoin, &ntab, faces),
            "demo print: face 664 =[       -11         0         4     -1000] \n");
  EXPECT_EQ(kp("q %4d =[%10LG]\\n", &npoin, &ntab, quality),
            "q  664 =[         1        -5       100     1e+06] \n");
  EXPECT_EQ(kp("[%5.2F]", &nreals, reals), "[ 1.50-2.2510.00]");
  EXPECT_EQ(kp("%lD|%LD", &nbig, big, &nbig, big), "1099511627776-3|1099511627776-3");
  EXPECT_EQ(kp("%ld %lf %.3f %c", &lval, &dval, &fval, &cval), "34359738368 2.500000 0.125 Z");
  EXPECT_EQ(kp("<%10s>", text), "<words>");  // width dropped for texts
  EXPECT_EQ(kp("%5.1le", &dval), "2.5e+00");
}

TEST(KernelPrint, EscapesAndAbandonedPercents) {
  EXPECT_EQ(kp("tout le monde %\\n"), "tout le monde % \n");
  EXPECT_EQ(kp("%d\\n", &npoin), "664\n");  // no text before the escape: its blank goes
  EXPECT_EQ(kp("\\tA\\rB"), "\tA \rB");
  EXPECT_EQ(kp(" progress %3d % \\r", &npoin), " progress 664 %  \r");
  EXPECT_EQ(kp("% x"), " x");                     // nothing before the abandoned "%"
  EXPECT_EQ(kp("a%1234567d"), "a%1234567d");      // no stop letter within 8 characters
  EXPECT_EQ(kp("a%000006d", &npoin), "a000664");  // eight characters: still a conversion
  EXPECT_EQ(kp("\\q"), "\\q");
}

TEST(KernelPrint, PercentPercentStartsAConversionThatTakesAnAddress) {
  int first = 1, second = 2;
  // "%%d" ends on d: it takes the first address and printf shows "%d" for it.
  struct Case {
    const char* text;
    const void* first;
    const char* out;
  } cases[] = {{"a%%d b%d", &first, "a%d b2"}, {"a%%%d b%d", &first, "a%1 b2"},
               {"%%5d|%d", &first, "%5d|2"},   {"%%*d|%d", &first, "%*d|2"},
               {"%%ld|%d", &lval, "%ld|2"},    {"%%s|%d", text, "words|2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string t = c.text;
    int n = 2;
    EXPECT_EQ(capture_stdout([&] { kro_print(t.c_str(), &n, c.first, &second, int(t.size())); }),
              c.out);
  }
  // Without a stop letter within the text, each "%" is abandoned in turn.
  EXPECT_EQ(kp("100%%"), "100%%");
  EXPECT_EQ(kp("100%% \\n"), "100%%  \n");
  // The address it takes is counted: one address is one short here.
  EXPECT_EQ(kp("%%d %d", &first),
            "  ** internal error : incomplete prints ! narg = 1 needed = 2\n");
}

TEST(KernelPrint, UnmatchedConversionsPrintAsWrittenAndTakeNothing) {
  EXPECT_EQ(kp("%Ld %S %lc %d", &npoin), "%Ld %S %lc 664");
  // Forms that would make printf read or write through something else.
  EXPECT_EQ(kp("%nd %*d %hd %d", &npoin), "%nd %*d %hd 664");
  EXPECT_EQ(kp("%5%d %l%d %d", &npoin), "%5%d %l%d 664");
}

TEST(KernelPrint, MissingAddressesAreReportedNotRead) {
  EXPECT_EQ(kp("%d and %d", &npoin),
            "  ** internal error : incomplete prints ! narg = 1 needed = 2\n");
  EXPECT_EQ(kp("table %D", &ntab),
            "  ** internal error : incomplete prints ! narg = 1 needed = 2\n");
}

// Calls kro_print with the addresses of v[0..N) and the count `count`.
template <size_t N>
std::string kp_many(const std::string& fmt, int count, const int (&v)[N]) {
  return capture_stdout([&] {
    [&]<size_t... I>(std::index_sequence<I...>) {
      kro_print(fmt.c_str(), &count, &v[I]..., int(fmt.size()));
    }
    (std::make_index_sequence<N>{});
  });
}

TEST(KernelPrint, AtMost128AddressesButNoTextOrElementLimit) {
  // 128 addresses, 256 elements and more than 1023 characters of text.
  std::string fmt;
  for (int k = 0; k < 128; ++k) fmt += "%d,";
  fmt += std::string(3000, '.') + "\\n";
  int v[128];
  std::string expected;
  for (int k = 0; k < 128; ++k) v[k] = k, expected += std::to_string(k) + ",";
  expected += std::string(3000, '.') + " \n";
  EXPECT_EQ(kp_many(fmt, 128, v), expected);
}

TEST(KernelPrint, CountAboveTheCapPrintsOnlyTheInternalErrorLine) {
  // The length sits after the addresses: a count above the cap must not be walked, whatever
  // was passed.
  int one[1] = {664}, many[129] = {};
  for (int count : {129, 1000, 1 << 30, INT32_MAX}) {
    SCOPED_TRACE(count);
    const std::string line =
        "  ** internal error : incomplete prints ! narg = " + std::to_string(count) +
        " max = 128\n";
    EXPECT_EQ(kp_many("%d", count, one), line);
    EXPECT_EQ(kp_many("%d", count, many), line);
  }
}

TEST(KernelPrint, LengthBoundsTheText) {
  std::string t = "abc %d def";
  int zero = 0, one = 1;
  EXPECT_EQ(capture_stdout([&] { kro_print(t.c_str(), &one, &npoin, 6); }), "abc 664");
  EXPECT_EQ(capture_stdout([&] { kro_print(t.c_str(), &zero, 3); }), "abc");
  EXPECT_EQ(capture_stdout([&] { kro_print(t.c_str(), &zero, 0); }), "");
  EXPECT_EQ(capture_stdout([&] { kro_print("ab\0cd", &zero, 5); }), "ab");
}

TEST(KernelPrint, Indent) {
  EXPECT_EQ(capture_stdout([] { print_with_indent(3); }), "     ");
  EXPECT_EQ(capture_stdout([] { print_with_indent(0); }), "  ");
}

TEST(KernelPrint, DemonstrationEndsTheRunNormally) {
  int code = -1;
  std::string out = capture_stdout([&] { code = dravik::catch_exit([] { kr_test_print(); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_NORMAL);
  EXPECT_NE(out.find(" npoin "), std::string::npos);
  EXPECT_NE(out.find("664\n"), std::string::npos);
  EXPECT_NE(out.find("demo print: A simple string, dont t forget to tell there is no argument  \n"),
            std::string::npos);
  EXPECT_NE(out.find("demo print npoin=664 npoin=       664  \n"), std::string::npos);
  EXPECT_NE(out.find("demo print: tout le monde % \n"), std::string::npos);
  EXPECT_NE(
      out.find("demo print: quality of face  664 =[         1        -5       100     1e+06] \n"),
      std::string::npos);
  EXPECT_NE(out.find(" progress  10 %  \r progress  20 %  \r"), std::string::npos);
  EXPECT_NE(out.find(" progress 100 % completed \n"), std::string::npos);
}

}  // namespace
