// Row sizes of the kernel's arrays that most kernel tests pass by address. One definition, so
// that the test files of a program can share a translation unit.
#pragma once

namespace dravik::test {

inline constexpr int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;

}  // namespace dravik::test
