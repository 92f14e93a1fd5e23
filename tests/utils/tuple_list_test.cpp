#include "utils/tuple_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

// Test programs are the engine's host: keep the support library's jump buffer in the link.
__attribute__((used)) static void* const host_jump_buffer = &ex_buf__;

namespace {

std::vector<int> parse(const char* s) {
  int n = -1;
  int* a = uti_String2Array(s, &n);
  std::vector<int> v(a, a + n);
  if (n == 0) {
    EXPECT_EQ(a, nullptr);
  }
  std::free(a);
  return v;
}

TEST(ListParsing, IntegerLists) {
  struct Case {
    const char* in;
    std::vector<int> out;
  } cases[] = {
      {"1,2-4, 10", {1, 2, 3, 4, 10}},
      {"7", {7}},
      {"", {}},
      {"3-1", {}},
      {"5-3", {}},
      {"4:6", {4, 5, 6}},
      {" ,, 8 ,", {8}},
      {"-2", {-2}},
      {"1,2-10,150", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 150}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.in), c.out) << '"' << c.in << '"';
  int n = -1;
  EXPECT_EQ(uti_String2Array(nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST(ListParsing, ARangeTooLongToHoldIsRefused) {
  int n = -1;
  int* a = nullptr;
  const std::string out =
      dravik::test::capture_stdout([&] { a = uti_String2Array("1-2000000000", &n); });
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_NE(out.find("## ERROR: LIST TOO LONG"), std::string::npos);
  // Many ranges adding up past the limit are refused too.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "1-1000000,";
  dravik::test::capture_stdout([&] { a = uti_String2Array(many.c_str(), &n); });
  EXPECT_EQ(a, nullptr);
}

TEST(ListParsing, LongListsKeepTheirOrder) {
  std::vector<int> v = parse("1-1500");
  ASSERT_EQ(v.size(), 1500u);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(v[i], i + 1);
}

TEST(ListParsing, AListWithAnUnreadableTokenIsRefusedWhole) {
  // A list names fields by position: dropping or truncating one value would shift the others.
  const std::string long_token = std::string(200, '0') + "7";
  const char* int_lists[] = {"abc", "1,2x,3", "7-", "1.5", "1-2-3", "99999999999", "\t4"};
  for (const char* in : int_lists) {
    int n = -1;
    int* a = nullptr;
    const std::string out = dravik::test::capture_stdout([&] { a = uti_String2Array(in, &n); });
    EXPECT_EQ(a, nullptr) << in;
    EXPECT_EQ(n, 0) << in;
    EXPECT_NE(out.find("## ERROR: LIST VALUE"), std::string::npos) << in;
  }
  // A long token is read whole, never cut.
  EXPECT_EQ(parse(long_token.c_str()), std::vector<int>{7});
  const char* real_lists[] = {"nan", "0.5,inf", "1e999", "-inf", "0.5x", "1,,2,abc"};
  for (const char* in : real_lists) {
    int n = -1;
    double* a = nullptr;
    dravik::test::capture_stdout([&] { a = uti_String2RealArray(in, &n); });
    EXPECT_EQ(a, nullptr) << in;
    EXPECT_EQ(n, 0) << in;
  }
}

TEST(ListParsing, RealLists) {
  int n = 0;
  double* a = uti_String2RealArray("0.5, 1e-3,2", &n);
  ASSERT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(a[0], 0.5);
  EXPECT_DOUBLE_EQ(a[1], 0.001);
  EXPECT_DOUBLE_EQ(a[2], 2.0);
  std::free(a);
  std::string two_thousand;
  for (int i = 0; i < 2000; ++i) two_thousand += std::to_string(i) + ".5 ";
  a = uti_String2RealArray(two_thousand.c_str(), &n);
  ASSERT_EQ(n, 2000);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += a[i];
  EXPECT_DOUBLE_EQ(sum, 1999.0 * 2000 / 2 + 1000);
  std::free(a);
  EXPECT_EQ(uti_String2RealArray("", &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST(TupleLists, AppendBeyondOneNode) {
  UtiTuple* t = uti_NewTuple();
  for (int i = 1; i <= 1025; ++i) t = uti_AddTuple(i, t);
  EXPECT_EQ(uti_GetTupleSize(t), 1025);
  int n = 0;
  int* a = uti_GetTupleArray(t, &n);
  ASSERT_EQ(n, 1025);
  EXPECT_EQ(a[0], 1025);
  for (int i = 1; i <= 1024; ++i) ASSERT_EQ(a[i], i);
  std::free(a);
  EXPECT_EQ(uti_FreeTuple(t), nullptr);
  EXPECT_EQ(uti_GetTupleArray(nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST(TupleLists, RealListPrint) {
  UtiRealTuple* t = uti_AddRealTuple(0.5, nullptr);
  t = uti_AddRealTuple(2, t);
  EXPECT_EQ(uti_GetRealTupleSize(t), 2);
  EXPECT_EQ(dravik::test::capture_stdout([&] { uti_PrintRealTuple(t); }), " 0.5  2 \n");
  uti_FreeRealTuple(t);
}

}  // namespace
