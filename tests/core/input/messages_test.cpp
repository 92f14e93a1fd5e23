#include "core/input/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/input/parser.h"

#include "capture.h"

namespace {

TEST(Help, BannerThenUsageText) {
  const std::string banner = dravik::test::capture_stdout([] { dravik_welcome(); });
  const std::string help = dravik::test::capture_stdout([] { dravik_help(); });
  ASSERT_EQ(help.rfind(banner, 0), 0u) << "the banner comes first";
  const std::string usage = help.substr(banner.size());
  EXPECT_EQ(usage.rfind("\nusage : dravik -in file [options..]\n"
                        "\n** Required input \n"
                        " -in   file   : name of the input mesh file, format .mesh or .meshb \n"
                        "\n** Optional \n"
                        " -met  file         : name of the input metric field file,"
                        "                    format .sol  or .solb \n",
                        0),
            0u);
  for (const char* row : {
           " -itp  file         : name of the solution file to be interpolated on the final mesh, "
           "format .sol  or .solb \n",
           " -imem  int         : adjust allocated memory according to the maximal number of "
           "points\n                      mem 1   -> 100 000 points max., mem = 100 -> 10 000 000 "
           "point max.,  etc... \n",
           " -prepro            : preprocessing module \n      -surf 1       : use surface error "
           "estimate \n",
           " -pk   int          : curved mesh: -pk 2 curves the interior edges of a plane mesh, "
           "its boundary edges stay straight; -cad without -in meshes a model's surface curved "
           "(degrees 2 to 4); no road curves a volume mesh\n",
           " -empty             : adapt the surface and create no volume point: the volume keeps "
           "the input's interior points, fills with no new one and needs a size as any run\n\n** "
           "Boundary Layer mesh generation options : \n -bl-surf-ids          : germ "
           "surface ids\n",
           " -bl-no-optbllay       : skip BL interface optimization\n\n to adap only some "
           "subdomains : use \n -adap-domn-ids 1,2-10,150   to adap domains 1 2 to 10 and 150 \n",
       })
    EXPECT_NE(usage.find(row), std::string::npos) << row;
  // The rows of the other words follow the partial adaptation rows.
  EXPECT_NE(usage.find(" -adap-line-ids 1,2-10,150   to adap lines 1 2 to 10 and 150 \n"
                       "\n** Sizes and memory \n"),
            std::string::npos);
}

// The option words a help row names: those before its " : ", or the first word of a row
// without one (the partial adaptation rows).
std::set<std::string> help_words(const std::string& usage) {
  std::set<std::string> words;
  std::istringstream lines(usage);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(" : ");
    std::istringstream head(colon == std::string::npos ? line : line.substr(0, colon));
    std::string w;
    while (head >> w) {
      if (!w.empty() && w.back() == ',') w.pop_back();
      if (w.size() > 1 && w[0] == '-' && std::islower(static_cast<unsigned char>(w[1])))
        words.insert(w);
      if (colon == std::string::npos) break;
    }
  }
  return words;
}

// Help and parser cannot drift: every word the help names is one the parser takes, every word
// the parser takes has a row, and the words the host refuses (-parallel always, -vold on every
// road that remeshes the volume, the exact-error test modules, the unbuilt -zz and
// -exit-source: their refusals are tested with the launch and the host) have none.
TEST(Help, NamesEveryWordTheParserTakesAndTheHostRuns) {
  const std::string help = dravik::test::capture_stdout([] { dravik_help(); });
  const std::set<std::string> listed = help_words(help);
  const char* table[400];
  const int n = dravik::detail::parser_words(table, 400);
  ASSERT_LE(n, 400);
  const std::set<std::string> parsed(table, table + n);
  const std::set<std::string> refused = {"-parallel", "-vold", "-err-sphere", "-err-sphere-diff",
                                         "-err-cube", "-zz",   "-exit-source"};
  for (const std::string& w : listed) {
    EXPECT_EQ(parsed.count(w), 1u) << w << " is listed but no option";
    EXPECT_EQ(refused.count(w), 0u) << w << " is refused by the host";
  }
  for (const std::string& w : parsed) {
    if (refused.count(w) == 0) {
      EXPECT_EQ(listed.count(w), 1u) << w << " has no help row";
    }
  }
  for (const char* w : {"-pk", "-gen2d", "-cad", "-snew", "-line-only", "-nproc", "-v", "-logfile",
                        "-bl-sym-ids", "-met-from", "-pkgeom", "-fullpk"})
    EXPECT_EQ(listed.count(w), 1u) << w;
  for (const char* group : {"\n** Sizes and memory \n", "\n** Metric and error estimate \n",
                            "\n** Modes \n", "\n** More boundary layer options \n",
                            "\n** Curved meshes \n", "\n** CAD \n", "\n** Output and messages \n",
                            "\n** Run \n"})
    EXPECT_NE(help.find(group), std::string::npos) << group;
}

TEST(MemoryEstimates, RecordForATetrahedronCount) {
  const double gib = 1073741824.0;
  const double one_unit = (100000000.0 + 6000.0) / gib;
  EXPECT_DOUBLE_EQ(dravik_memelem(0), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(-5), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(549999), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(550000), one_unit);
  EXPECT_DOUBLE_EQ(dravik_memelem(1100000), (200000000.0 + 6000.0) / gib);
  // 3904 units of tetrahedra do not fit 32-bit counts; the estimate itself must not wrap.
  EXPECT_DOUBLE_EQ(dravik_memelem(2147483647), (3904.0 * 100000000.0 + 6000.0) / gib);
}

TEST(MemoryEstimates, MeshOfGivenCounts) {
  const double gib = 1073741824.0;
  int np = 1, ne = 0, nf = 0, nb = 0;
  EXPECT_DOUBLE_EQ(dravik_getmem(&np, &ne, &nf, &nb), (240.0 + 40.0) / gib);
  np = 10, ne = 50, nf = 4, nb = 6;
  EXPECT_DOUBLE_EQ(dravik_getmem(&np, &ne, &nf, &nb),
                   (240.0 * 10 + 56.0 * 4 + 40.0 * 50 + 64.0 * 56) / gib);
  np = ne = nf = nb = 2000000000;
  EXPECT_DOUBLE_EQ(dravik_getmem(&np, &ne, &nf, &nb), 2000000000.0 * (240 + 56 + 40 + 128) / gib);
}

}  // namespace
