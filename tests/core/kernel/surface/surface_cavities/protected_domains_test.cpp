// The guard of cavities against protected volume domains.
#include "core/kernel/surface/surface_cavities/protected_domains.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Rejectbl, ProtectedWhenAnyTetrahedronIsOutsideTheRemeshableDomains) {
  const int ndomn = 3, nnode = 4, nelem = 6;
  const std::vector<int> tagvol = {1, 0, 1};
  // Colours of tetrahedra 1..6; 0 and 4 name no domain.
  const std::vector<int> coltet = {1, 3, 2, 0, 4, 1};
  struct Case {
    std::vector<int> elsup;
    int want;
  };
  for (const Case& c : std::vector<Case>{{{}, 0},
                                          {{1, 2, 6}, 0},
                                          {{1, 3}, -1},
                                          {{4}, -1},
                                          {{6, 5}, -1}}) {
    const int nesup = static_cast<int>(c.elsup.size());
    EXPECT_EQ(rejectbl(&ndomn, tagvol.data(), &nnode, &nelem, &nesup, c.elsup.data(),
                       coltet.data()),
              c.want);
  }
}

}  // namespace
