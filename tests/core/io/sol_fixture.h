// Solution files written for the reader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "trellio/trellio.h"

namespace dravik::test {

// A SolAtVertices file of `lines` (each all the reals of one line) with fields `types`;
// version 1 stores single precision.
inline void write_sol(const std::string& path, int ver, int dim, const std::vector<int>& types,
                      const std::vector<std::vector<double>>& lines) {
  int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, dim);
  ASSERT_NE(h, 0) << path;
  ASSERT_EQ(ZmfSetKwd(h, ZmfSolAtVertices, static_cast<int64_t>(lines.size()),
                      static_cast<int>(types.size()), types.data()),
            1);
  for (const auto& l : lines) {
    if (ver == 1) {
      std::vector<float> f(l.begin(), l.end());
      ASSERT_EQ(ZmfSetLin(h, ZmfSolAtVertices, f.data()), 1);
    } else {
      std::vector<double> d = l;
      ASSERT_EQ(ZmfSetLin(h, ZmfSolAtVertices, d.data()), 1);
    }
  }
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

}  // namespace dravik::test
