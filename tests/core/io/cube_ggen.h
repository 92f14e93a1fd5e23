// A generator input file of the unit cube, written by hand: 8 corners, 12 two-point lines,
// 6 surfaces of 4 signed lines, no boundary condition, size, background element or source.
#pragma once

#include <string>

namespace dravik::test {

// Sections in file order; a test swaps one to make its case.
struct CubeFile {
  std::string points =
      "points\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0 1 1\n";
  std::string lines =
      "lines\n1 1 2 1 2\n2 1 2 2 3\n3 1 2 3 4\n4 1 2 4 1\n5 1 2 5 6\n6 1 2 6 7\n7 1 2 7 8\n"
      "8 1 2 8 5\n9 1 2 1 5\n10 1 2 2 6\n11 1 2 3 7\n12 1 2 4 8\n";
  std::string surfaces =
      "surfaces\n1 1 4 1 2 3 4 1 0 0 0 0 0.0 1 0\n2 1 4 5 6 7 8 2 0 0 0 0 0.0 1 0\n"
      "3 1 4 1 10 -5 -9 3 0 0 0 0 0.0 1 0\n4 1 4 2 11 -6 -10 4 0 0 0 0 0.0 1 0\n"
      "5 1 4 3 12 -7 -11 5 0 0 0 0 0.0 1 0\n6 1 4 4 9 -8 -12 6 0 0 0 0 0.0 1 0\n";
  std::string bc_lines = "lines with special b.c.\n0\n";
  std::string bc_points = "points with special b.c.\n0\n";
  std::string sizes = "point sizes\n0\nline sizes\n0\nsurface sizes\n0\ndomain sizes\n0\n";
  std::string faces = "discrete faces\n0\n";
  std::string background = "background grid\nsecond\n0 0\nelements\npoints\nvalues\n";
  std::string sources = "sources\n0\n";
  std::string tail;
  std::string header = "unit cube\nsecond title\n 3 8 12 6\n";
  std::string text() const {
    return header + points + lines + surfaces + bc_lines + bc_points + sizes + faces + background +
           sources + tail;
  }
};

}  // namespace dravik::test
