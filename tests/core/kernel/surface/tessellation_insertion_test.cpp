// The pass structure of the insertion into a face tessellation: strides 7, 3, 1, the candidates
// that are no boundary points reported at every visit and never counted as refused.
#include "core/kernel/options/option_slots.h"
#include "core/kernel/surface/tessellation_insertion.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

// kr_inssrftess on candidates 1..n that hold no boundary record (nothing else is reached).
std::string run(int n, int verbosity, int* nrej) {
  std::vector<int> iopt(600, 0), lorder(n + 1), lpoib(n + 1, 0), base(n + 1, 0), inser(2000, 0);
  std::vector<double> dopt(600, 0.0);
  iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
  for (int i = 0; i < n; ++i) lorder[i] = i + 1;
  int zero = 0, nopt = 600, npoi0 = 0, npoin = n, npins = n, merror = 2000, nfree = 0;
  int icrit = 0, nins = -1, nop = -1, icomp = -1, imem = 0, memspa[8] = {};
  int niopt = 0, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, npoci = 11, npocr = 6;
  double htar2 = -1, rdummy = 0;
  int idummy = 0;
  int64_t izor = 0;
  return capture_stdout([&] {
    kr_inssrftess(&nopt, iopt.data(), dopt.data(), &izor, &niopt, &idummy, &rdummy, &ndimn, &nnode,
                  &nconi, &nconr, &npoin, &zero, &zero, &npoin, &npoi0, &npoin, &zero, &zero,
                  &zero, &zero, &rdummy, &idummy, &idummy, &idummy, &idummy, &idummy, &idummy,
                  &rdummy, lpoib.data(), base.data(), &idummy, &idummy, &idummy, &idummy, &idummy,
                  &rdummy, &rdummy, &rdummy, &rdummy, &rdummy, &rdummy, &zero, &idummy, &zero,
                  &icrit, &htar2, &zero, &idummy, &idummy, &npins, lorder.data(), &nfree,
                  &idummy, &npoci, &npocr, &npoin, &zero, &idummy, &rdummy, &nins, &nop, nrej,
                  &merror, inser.data(), memspa, &icomp, &imem);
    EXPECT_EQ(icrit, 1);
    EXPECT_EQ(nins, 0);
    EXPECT_EQ(nop, 0);
    EXPECT_EQ(icomp, 0);
  });
}

TEST(TessellationInsertion, VisitsEverySeventhThenThirdThenAll) {
  int nrej = -1;
  const std::string out = run(20, 0, &nrej);
  std::istringstream in(out);
  std::vector<int> visited;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line.substr(line.find("...") + 3));
    int ip = 0;
    w >> ip;
    visited.push_back(ip);
  }
  std::vector<int> want = {1, 8, 15, 1, 4, 7, 10, 13, 16, 19};
  for (int i = 1; i <= 20; ++i) want.push_back(i);
  EXPECT_EQ(visited, want) << out;
  EXPECT_EQ(nrej, 20);  // all left at base 0
}

TEST(TessellationInsertion, NoCandidatesRunsThreeEmptyPasses) {
  int nrej = -1;
  const std::string out = run(0, 1, &nrej);
  std::string want = std::string(" point to be inserted            0\n");
  for (int p = 0; p < 3; ++p) want += " nrej            0\n nins            0\n";
  EXPECT_EQ(out.rfind(want, 0), 0u) << out;
  EXPECT_NE(out.find("           0  total rejected \n"), std::string::npos) << out;
  EXPECT_EQ(nrej, 0);
}

}  // namespace
