#include "core/foundation/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

struct Outcome {
  int code;
  val v;
  std::string trace;
};

Outcome run(const char* expr, vartable* table = nullptr) {
  Outcome r{};
  r.trace = capture_stdout([&] { r.code = evaluate(expr, &r.v, table); });
  return r;
}

constexpr char I = 0, R = 1;

struct Case {
  const char* expr;
  int code;
  char type;
  double value;  // compared exactly for integers, to 1e-12 for reals
};

void expect_case(const Case& c) {
  Outcome r = run(c.expr);
  ASSERT_EQ(r.code, c.code) << c.expr;
  if (c.code != 0) return;
  ASSERT_EQ(r.v.type, c.type) << c.expr;
  if (c.type == I)
    EXPECT_EQ(r.v.ival, static_cast<int64_t>(c.value)) << c.expr;
  else
    EXPECT_NEAR(r.v.rval, c.value, 1e-12) << c.expr;
}

TEST(Evaluator, ArithmeticAndPrecedence) {
  const Case cases[] = {
      {"7/2", 0, R, 3.5},
      {"7%2", 0, I, 1},
      {"7 % 2.9", 0, I, 1},
      {"-7 % 3", 0, I, -1},
      {"2**3**2", 0, R, 64},  // two-operand operators all group from the left
      {"2+3*4", 0, I, 14},
      {"10-2-3", 0, I, 5},
      {"(1+2)*3", 0, I, 9},
      {"1.5+1", 0, R, 2.5},
      {".5*4", 0, R, 2.0},
      {"-2**2", 0, R, 4},  // unary minus binds tighter than "**"
      {"2*-3", 0, I, -6},
      {"x=3; 2x", 0, I, 6},
      {"2(3)", 0, I, 6},
      {"x=2; 1/2x", 0, R, 0.25},  // implicit multiplication binds tightest
      {"(2)(3)", 0, I, 6},
      {"9223372036854775807 + 1", 0, I, double(INT64_MIN)},  // wraps, no overflow
      {"$ff", 0, I, 255},
      {"0xff", 0, I, 255},
      {"$x1F", 0, I, 31},
      {"", 0, I, 0},
      {"a=2;", 0, I, 2},
      {"a=2;   ", 0, I, 2},
      {"a=2;;", 0, I, 0},  // an empty statement leaves zeros
      {"a = b = 3; a + b", 0, I, 6},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(Evaluator, BitwiseLogicalAndComparisons) {
  const Case cases[] = {
      {"5 & 3", 0, I, 1},      {"5 | 3", 0, I, 7},      {"5 ^ 3", 0, I, 6},    {"1 && 0", 0, I, 0},
      {"2 || 0", 0, I, 1},     {"!0", 0, I, 1},         {"!7", 0, I, 0},       {"~0", 0, I, -1},
      {"1 << 65", 0, I, 2},    {"-7 >> 1", 0, I, -4},   {"1 < 2", 0, I, 1},    {"2 <= 1", 0, I, 0},
      {"3 > 2.5", 0, I, 1},    {"3 >= 3", 0, I, 1},     {"3 == 3.0", 0, I, 1}, {"3 != 3", 0, I, 0},
      {"1 + 2 == 3", 0, I, 1}, {"6 & 3 == 3", 0, I, 0},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(Evaluator, LogicalAndBitwisePairsShareALevel) {
  // "&&" with "||", and "|" with "^", group from the left, unlike C.
  const Case cases[] = {
      {"1 || 1 && 0", 0, I, 0},
      {"0 && 1 || 1", 0, I, 1},
      {"1 | 1 ^ 1", 0, I, 0},
      {"1 ^ 1 | 1", 0, I, 1},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(Evaluator, FunctionsBindToTheirOwnOperand) {
  const double x = 0.5;
  const Case cases[] = {
      {"x=0.5; sin(x)+1", 0, R, std::sin(x) + 1},
      {"x=0.5; 2*sin(x)", 0, R, 2 * std::sin(x)},
      {"x=0.5; sin(x)**2 + cos(x)**2", 0, R, 1.0},
      {"x=0.5; sin(x)(2)", 0, R, std::sin(2 * x)},  // the implicit product stays inside
      {"x=0.5; -sin(x)", 0, R, -std::sin(x)},
      {"x=0.5; 1 + SIN(x + 1)", 0, R, 1 + std::sin(x + 1)},
      {"x=0.5; sqrt(sqr(x)+3*x)", 0, R, std::sqrt(x * x + 3 * x)},
      {"acos(0.5)+asin(0.5)+atan(1)", 0, R, std::acos(0.5) + std::asin(0.5) + std::atan(1.0)},
      {"cosh(1)-sinh(1)-exp(-1)", 0, R, std::cosh(1.0) - std::sinh(1.0) - std::exp(-1.0)},
      {"ln(exp(2)) + log(1000)", 0, R, 5.0},
      {"tan(0.25) - tanh(0.25)", 0, R, std::tan(0.25) - std::tanh(0.25)},
      {"sqrt(16)", 0, R, 4},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(Evaluator, FunctionsTakeTheImplicitProductThatFollows) {
  const Case cases[] = {
      {"x=0.5; cos 2x", 0, R, std::cos(1.0)},
      {"x=0.5; cos 2x + 1", 0, R, std::cos(1.0) + 1},
      {"x=0.5; cos 2x*3", 0, R, 3 * std::cos(1.0)},
      {"x=0.5; cos 2x**2", 0, R, std::cos(1.0) * std::cos(1.0)},
      {"x=0.5; 1 - cos 2x", 0, R, 1 - std::cos(1.0)},
      {"x=2; sqrt 8x", 0, R, 4.0},
      {"x=0.5; sin 2(x+1)", 0, R, std::sin(3.0)},
      {"x=0.5; sin cos 2x", 0, R, std::sin(std::cos(1.0))},
      {"x=3; 2 cos x", 0, R, 2 * std::cos(3.0)},
      {"x=0.5; -cos 2x", 0, R, -std::cos(1.0)},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(Evaluator, LiteralsBeyondTheirRangeAreSyntaxErrors) {
  const std::string huge = std::string(400, '9') + ".5";
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string cases[] = {"9223372036854775808",
                               "18446744073709551616",
                               "99999999999999999999",
                               "1 + 123456789012345678901234567890",
                               "0x10000000000000000",
                               "$1ffffffffffffffff",
                               "$x00" + std::string(17, 'f'),
                               huge,
                               "2 * " + huge,
                               tiny};
  for (const std::string& e : cases) EXPECT_EQ(run(e.c_str()).code, 2) << e;

  Outcome r = run("9223372036854775807");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.v.type, I);
  EXPECT_EQ(r.v.ival, INT64_MAX);
  r = run("0xffffffffffffffff");  // sixteen digits: a 64-bit pattern
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.v.ival, -1);
  r = run("$x0000000000000000001");  // leading zeros add no bits
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.v.ival, 1);
  r = run("12345678901234567890123.5");  // a real whose integer part no int64 holds
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.v.type, R);
  EXPECT_DOUBLE_EQ(r.v.rval, 12345678901234567890123.5);
  const std::string largest = "17976931348623157" + std::string(292, '0') + ".0";
  r = run(largest.c_str());
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.v.rval, 1.7976931348623157e308);
}

TEST(Evaluator, ErrorCodes) {
  unsetenv("e");
  unsetenv("y");
  const Case cases[] = {
      {"x=1; x y", 2, I, 0},    {"5 5", 2, I, 0},     {"1e5", 3, I, 0},     {"5.", 2, I, 0},
      {"0x", 2, I, 0},          {"$", 2, I, 0},       {".", 2, I, 0},       {"1/0", 9, I, 0},
      {"1/0.0", 9, I, 0},       {"5%0", 9, I, 0},     {"5 % 0.5", 9, I, 0}, {"#", 2, I, 0},
      {"= 3", 2, I, 0},         {"3 +", 2, I, 0},     {"+3", 2, I, 0},      {"((2)", 2, I, 0},
      {"2)", 2, I, 0},          {"()", 2, I, 0},      {"2 a = 3", 2, I, 0}, {"sin", 2, I, 0},
      {"2 + sin + 1", 2, I, 0}, {"sin = 1", 2, I, 0}, {"1 ! 2", 2, I, 0},   {"a = = 1", 2, I, 0},
      {"1; 2 +; 3", 2, I, 0},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(Evaluator, VariablesPersistInTheTable) {
  vartable* t = create_vartable();
  ASSERT_NE(t, nullptr);
  Outcome r = run("a = 2; b = a*3", t);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.v.ival, 6);
  ASSERT_NE(get_var(t, "A"), nullptr);  // names compare without regard to case
  EXPECT_EQ(get_var(t, "a")->val.ival, 2);
  EXPECT_EQ(get_var(t, "b")->val.ival, 6);
  r = run("B + 0.5", t);
  EXPECT_EQ(r.v.type, R);
  EXPECT_DOUBLE_EQ(r.v.rval, 6.5);
  EXPECT_EQ(capture_stdout([&] { dump_vars(t); }), "'b'=6 'a'=2 \n");
  val half{0, 0.5, 1};
  EXPECT_EQ(put_var(t, "b", &half), get_var(t, "b"));
  EXPECT_EQ(capture_stdout([&] { dump_vars(t); }), "'b'=0.5 'a'=2 \n");
  EXPECT_EQ(put_var(t, nullptr, &half), nullptr);
  EXPECT_EQ(put_var(nullptr, "c", &half), nullptr);
  EXPECT_EQ(get_var(t, "c"), nullptr);
  EXPECT_EQ(get_var(nullptr, "a"), nullptr);
  EXPECT_EQ(capture_stdout([] { dump_vars(nullptr); }), "no vars\n");
  free_vartable(t);
}

TEST(Evaluator, UndefinedVariablesComeFromTheEnvironment) {
  vartable* t = create_vartable();
  setenv("DRAVIKEVALINT", "12", 1);
  setenv("DRAVIKEVALREAL", " 2.5 ", 1);
  setenv("DRAVIKEVALBAD", "twelve", 1);
  Outcome r = run("DRAVIKEVALINT", t);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.v.type, I);
  EXPECT_EQ(r.v.ival, 12);
  ASSERT_NE(get_var(t, "DRAVIKEVALINT"), nullptr);
  EXPECT_EQ(get_var(t, "DRAVIKEVALINT")->val.ival, 12);
  r = run("2 DRAVIKEVALREAL", t);
  EXPECT_EQ(r.v.type, R);
  EXPECT_DOUBLE_EQ(r.v.rval, 5.0);
  EXPECT_EQ(run("DRAVIKEVALBAD", t).code, 2);
  EXPECT_EQ(run("DRAVIKEVALNONE", t).code, 3);
  // Integers read as the evaluator's own numbers: a leading zero is still decimal.
  setenv("DRAVIKEVALLEAD", "010", 1);
  setenv("DRAVIKEVALHEX", "0x10", 1);
  r = run("DRAVIKEVALLEAD", t);
  EXPECT_EQ(r.v.type, I);
  EXPECT_EQ(r.v.ival, 10);
  r = run("DRAVIKEVALHEX", t);
  EXPECT_EQ(r.v.type, I);
  EXPECT_EQ(r.v.ival, 16);
  unsetenv("DRAVIKEVALLEAD");
  unsetenv("DRAVIKEVALHEX");
  free_vartable(t);
  unsetenv("DRAVIKEVALINT");
  unsetenv("DRAVIKEVALREAL");
  unsetenv("DRAVIKEVALBAD");
}

TEST(Evaluator, TraceOfTokensAndOperators) {
  Outcome r = run("1+2.5");
  EXPECT_EQ(r.trace, "1 + 2.5 \n1 + 2.5 + \n");
  unsetenv("x");
  r = run("x = 1; a = 2 ** -x");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.trace,
            "x = 1 \nx = 1 x = \n"
            "a = 2 ** _ x \na = 2 ** _ x _ ** a = \n");
  r = run("distanceMap(7)");
  EXPECT_EQ(r.v.type, R);
  EXPECT_EQ(r.v.rval, 7.0);
  EXPECT_NE(r.trace.find(" distanceMap(7) \n"), std::string::npos);
}

TEST(Evaluator, TokenTexts) {
  char name[] = "abc";
  struct Case {
    char kind;
    const char* text;
  };
  const Case cases[] = {{0, "( "},   {1, ") "},      {4, "+ "},      {5, "- "},   {6, "* "},
                        {7, "*i "},  {8, "/ "},      {9, "% "},      {10, "** "}, {11, "&& "},
                        {12, "|| "}, {13, "& "},     {14, "| "},     {15, "^ "},  {16, "== "},
                        {17, "!= "}, {18, "< "},     {19, "> "},     {20, "<= "}, {21, ">= "},
                        {22, "<< "}, {23, ">> "},    {25, "_ "},     {27, "! "},  {28, "~ "},
                        {2, "abc "}, {24, "abc = "}, {29, "?? (29)"}};
  for (const Case& c : cases) {
    tok t{};
    t.token = c.kind;
    t.name = name;
    t.name_end = name + 3;
    EXPECT_EQ(capture_stdout([&] { prt_tok(&t); }), c.text) << int(c.kind);
  }
  tok n{};
  n.token = 3;
  n.val = val{42, 42.0, 0};
  EXPECT_EQ(capture_stdout([&] { prt_tok(&n); }), "42 ");
  n.val = val{0, 0.25, 1};
  EXPECT_EQ(capture_stdout([&] { prt_tok(&n); }), "0.25 ");
  n.token = 26;
  n.funcid = 14;
  EXPECT_EQ(capture_stdout([&] { prt_tok(&n); }), "distanceMap ");
}

TEST(Evaluator, StringsAndMemoryChains) {
  EXPECT_EQ(same_str("Sin", "sIN"), 1);
  EXPECT_EQ(same_str("sin", "sinh"), 0);
  EXPECT_EQ(same_str(nullptr, "a"), 0);
  EXPECT_EQ(same_str_len("sinh", "SINx", 3), 1);
  EXPECT_EQ(same_str_len("ab", "ab", 10), 1);
  EXPECT_EQ(same_str_len("ab", "ac", 10), 0);
  EXPECT_EQ(same_str_len("ab", "ab", 0), 0);

  memh* mh = create_mem();
  ASSERT_NE(mh, nullptr);
  char* p = static_cast<char*>(mem_alloc(mh, 100));
  char* q = static_cast<char*>(mem_alloc(mh, 1));
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  p[99] = 'x';  // the whole payload is usable (checked under the sanitizer)
  *q = 'y';
  EXPECT_EQ(mh->next->ptr, q);  // the newest link comes right after the head
  EXPECT_EQ(mem_alloc(nullptr, 8), nullptr);
  free_mem(mh);  // every link released (a leak fails the sanitizer build)
}

}  // namespace
