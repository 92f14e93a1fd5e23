#include "core/foundation/fortran_format.h"

#include <gtest/gtest.h>

namespace {

using namespace dravik::ffmt;

TEST(FortranFormat, EditDescriptors) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {I(664, 8), "     664"},       {I(-12, 3), "-12"},          {I(12345, 4), "****"},
      {F(3.14159, 12, 5), "     3.14159"}, {F(-0.5, 5, 3), "-.500"}, {F(0.25, 4, 2), "0.25"}, {F(0.25, 3, 2), ".25"},
      {F(1234.5, 5, 2), "*****"},  {E(1234.6, 12, 4), "  0.1235E+04"}, {E(-0.001, 11, 3), " -0.100E-02"},
      {E(0.0, 10, 3), " 0.000E+00"}, {A("abc", 5), "  abc"},     {A("abcdef", 3), "abc"},
      {X(3), "   "},
      {D1P(1.23456, 10, 3), " 1.235D+00"}, {D1P(-0.000125, 10, 3), "-1.250D-04"},
      {D1P(0.0, 10, 3), " 0.000D+00"}, {D1P(0.25, 8, 1), " 2.5D-01"}, {D1P(9.99e5, 8, 1), " 1.0D+06"},
      {D1P(1.5e120, 10, 3), " 1.500+120"}, {D1P(-1.5e120, 9, 3), "*********"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FortranFormat, ListDirectedRecord) {
  List l;
  l << "npoin" << 664;
  EXPECT_EQ(l.str(), " npoin         664");
  List m;
  m << 1 << 2 << "end";
  EXPECT_EQ(m.str(), "           1           2 end");
  List r;
  r << 1.5;
  EXPECT_EQ(r.str(), "   1.5000000000000000     ");
  List big;
  big << 3000000000LL;
  EXPECT_EQ(big.str(), "           3000000000");
}

}  // namespace
