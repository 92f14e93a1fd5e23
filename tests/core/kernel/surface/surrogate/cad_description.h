// A line-and-surface CAD description assembled by hand for the tests of its tables.
#pragma once

#include <vector>

namespace dravik::test {

// A description assembled line by line and surface by surface.
struct Description {
  int npoli = 0;
  std::vector<int> llin1, llin2, lsur1, lsur2, lsrev{0, 0, 0};
  int nsrev = 1;
  int nline() const { return static_cast<int>(llin2.size()); }
  int nsurf() const { return static_cast<int>(lsur2.size()); }
  void line(int type, std::vector<int> entries) { add(llin1, llin2, type, entries); }
  void surface(int type, std::vector<int> entries) { add(lsur1, lsur2, type, entries); }
  void revolution(int kind, int iline) {
    lsrev.insert(lsrev.end() - 3, {0, kind, iline});
    ++nsrev;
  }
  static void add(std::vector<int>& l1, std::vector<int>& l2, int type, const std::vector<int>& e) {
    l1.push_back(type);
    l1.push_back(static_cast<int>(e.size()));
    l1.insert(l1.end(), e.begin(), e.end());
    l2.push_back(static_cast<int>(l1.size()) + 1);
  }
};

}  // namespace dravik::test
