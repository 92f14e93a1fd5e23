// The grid-generator input file: list-directed records, the sizing pass and the reader on a
// hand-written unit cube, the optional tail, and the refusals of bad files (code, message,
// channel 40 closed).
#include "core/io/generator_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/foundation/list_reader.h"
#include "host_jump.h"
#include "in_folder.h"
#include "tests/core/io/cube_ggen.h"

namespace dravik::test {
namespace ggen_input {

// ---- List-directed records ----

struct ReadCase {
  const char* text;
  int nvalues;
  std::vector<double> want;  // -7 marks a value left as it was
  bool ok;
};

TEST(ListReader, RecordsRunOverLinesRepeatAndEndEarly) {
  const ReadCase cases[] = {
      {"1 2 3 9 9\n", 3, {1, 2, 3}, true},  // what is left on the last line is dropped
      {"1,\n\n 2\n3\n", 3, {1, 2, 3}, true},
      {"3*2.5\n", 3, {2.5, 2.5, 2.5}, true},
      {"1 2*\n", 3, {1, -7, -7}, true},
      {"1,,3\n", 3, {1, -7, 3}, true},
      {"1 /\n5 5\n", 3, {1, -7, -7}, true},
      {"1.5d1 -2E-1\n", 2, {15, -0.2}, true},
      {"1 x\n", 2, {1}, false},
      {"1 nan\n", 2, {1}, false},
      {"1 0*3\n", 2, {1}, false},
      {"1 2\n", 3, {1, 2}, false},  // the file ends inside the record
  };
  for (const ReadCase& c : cases) {
    FILE* f = fmemopen(const_cast<char*>(c.text), std::strlen(c.text), "r");
    ffmt::ListReader in(f);
    in.begin();
    std::vector<double> got(c.nvalues, -7);
    bool ok = true;
    for (double& v : got) ok = ok && in.get(v);
    EXPECT_EQ(ok, c.ok) << c.text;
    for (size_t k = 0; k < c.want.size(); ++k) EXPECT_EQ(got[k], c.want[k]) << c.text;
    std::fclose(f);
  }
}

TEST(ListReader, TitlesAreCutAt80AndLinesAreBounded) {
  const std::string text = std::string(100, 'a') + "\n7\n" + std::string(40, '1') + "\n";
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ffmt::ListReader in(f, 32);
  std::string title;
  ASSERT_TRUE(in.title(&title));
  EXPECT_EQ(title, std::string(80, 'a'));
  int v = 0;
  in.begin();
  ASSERT_TRUE(in.get(v));
  EXPECT_EQ(v, 7);
  in.begin();
  EXPECT_FALSE(in.get(v));  // 40 characters over a bound of 32
  std::fclose(f);
}

// ---- The unit cube ----

const char* kFullTail =
    "settings\n0 1.0 2.2 2 0 0.0 1 0 0\ntolerances\n0.8 0 0 0 0 0\noutput\n1\n"
    "periodicity\n0\nrevolution\n0\nbackground refinement\n0 20 0 1e12 1.5 0 50 0 15 0\n"
    "asking\n0 0 0.0 1 0\n";

struct Sizes {
  int mpoli = 0, mline = 0, msurf = 0, mtrsf = 0, mfdsc = 0, irans = 0, nemsh = 0, mpoib = 0,
      msoub = 0;
};

struct Outcome {
  int code = 0;
  std::string out;
};

Outcome size_file(Sizes& z, int nfrun = 0) {
  const int iopen = 1;
  Outcome r;
  r.out = capture_stdout([&] {
    r.code = host_jump([&] {
      arr_sizeggen(&nfrun, &z.mpoli, &z.mline, &z.msurf, &z.mtrsf, &z.mfdsc, &z.irans, &z.nemsh,
                   &iopen, &z.mpoib, &z.msoub);
    });
  });
  return r;
}

// The reader's arrays, sized from the sizing pass as the boundary driver sizes them.
struct Tables {
  int ndimn = 3, nnode = 4, nremi = 1, nungg = 13, nusou = 14;
  int mpoli, mline, mstol, msurf, mstos, mdomn = 10, mfdsc, meleb = 5, mpoib, msoub, mpdef = 3,
                                         msrev = 3;
  int npoli = 0, nline = 0, nstol = 0, nbcop = 0, nbcol = 0, nsurf = 0, nstos = 0, nfdsc = 0,
      neleb = 0, npoib = 0, nsoub = 0, npdef = 0, nsrev = 0;
  std::vector<int> llin1, llin2, bendp, bline, blibe, bsurf, lsur1, lsur2, bsubl, bsudo, bfdsc,
      intmab, inremb, lsoub, lpdef, lsrev;
  std::vector<double> cooli, rlibe, rsubl, coorb, unknb, sourb, displ, disli, dissu, disdo, rpdef,
      rsrev;
  double cincr, cfacl, cfblw, toscc, tolo5, tolo6, tolo7, tolo10, anref, dmibg, dmabg, cinbg,
      ardbg1, drdbg1, ardbg2, drdbg2, dcart;
  int nhref, nimpp, nblow, ntblw, ncrsu, ncrsv, nblmn, nforo, nmxre, nedbg, niask, ncart, navce,
      nemsh;

  explicit Tables(const Sizes& z)
      : mpoli(z.mpoli),
        mline(z.mline),
        mstol(4 * z.mline + z.mtrsf),
        msurf(z.msurf),
        mstos(6 * z.msurf),
        mfdsc(z.mfdsc),
        mpoib(z.mpoib),
        msoub(z.msoub) {
    llin1.resize(mstol), llin2.resize(mline), bendp.resize(4 * mpoli), bline.resize(4 * mline);
    blibe.resize(mline), bsurf.resize(4 * msurf), lsur1.resize(mstos), lsur2.resize(msurf);
    bsubl.resize(2 * msurf), bsudo.resize(2 * msurf), bfdsc.resize(4 * mfdsc);
    intmab.resize(nnode * meleb), inremb.resize(nremi * meleb), lsoub.resize(2 * msoub);
    lpdef.resize(mpdef), lsrev.resize(3 * msrev), cooli.resize(3 * mpoli);
    rlibe.resize(5 * mline), rsubl.resize(msurf), coorb.resize(3 * mpoib);
    unknb.resize(13 * mpoib), sourb.resize(14 * msoub), displ.resize(mpoli);
    disli.resize(mline), dissu.resize(msurf), disdo.resize(mdomn), rpdef.resize(9 * mpdef);
    rsrev.resize(7 * msrev);
  }
  Outcome read() {
    Outcome r;
    r.out = capture_stdout([&] {
      r.code = host_jump([&] {
        inbound(&ndimn, &nnode, &nremi, &nungg, &nusou, &mpoli, &mline, &mstol, &npoli, &nline,
                &nstol, &nbcop, &nbcol, llin1.data(), llin2.data(), bendp.data(), bline.data(),
                blibe.data(), cooli.data(), rlibe.data(), &msurf, &mstos, &nsurf, &nstos, &mdomn,
                bsurf.data(), lsur1.data(), lsur2.data(), bsubl.data(), bsudo.data(), rsubl.data(),
                &mfdsc, &nfdsc, bfdsc.data(), &meleb, &mpoib, &msoub, &neleb, &npoib, &nsoub,
                intmab.data(), inremb.data(), coorb.data(), unknb.data(), lsoub.data(),
                sourb.data(), displ.data(), disli.data(), dissu.data(), disdo.data(), &cincr,
                &cfacl, &nhref, &nimpp, &nblow, &cfblw, &ntblw, &ncrsu, &ncrsv, &toscc, &tolo5,
                &tolo6, &tolo7, &tolo10, &nblmn, &nforo, &mpdef, &npdef, lpdef.data(), rpdef.data(),
                &msrev, &nsrev, lsrev.data(), rsrev.data(), &nmxre, &anref, &dmibg, &dmabg, &cinbg,
                &nedbg, &ardbg1, &drdbg1, &ardbg2, &drdbg2, &niask, &ncart, &dcart, &navce, &nemsh);
      });
    });
    return r;
  }
};

struct GgenDir {
  std::string dir = temp_dir();
  InFolder at{dir};
  explicit GgenDir(const std::string& text, const char* name = "dravik.inp.ggen") {
    std::ofstream(name) << text;
  }
};

// Sizes and reads the file of the working folder; the sizing must succeed.
Outcome size_and_read(std::unique_ptr<Tables>& t) {
  Sizes z;
  const Outcome sized = size_file(z);
  EXPECT_EQ(sized.code, 0) << sized.out;
  t = std::make_unique<Tables>(z);
  return t->read();
}

bool has(const std::string& out, const std::string& line) {
  return out.find(line) != std::string::npos;
}

TEST(GeneratorInput, SizingPassOfTheCube) {
  GgenDir s(CubeFile{}.text());
  Sizes z;
  const Outcome r = size_file(z);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(has(r.out,
                  " exiting arr_sizeggen: mpoli=         1008\n"
                  "                       mline=          212\n"
                  "                       msurf=          106\n"
                  "                       mtrsf=            8\n"
                  "                       mfdsc=          101\n"
                  "                       irans=            0\n"
                  "                       mpoib=           10\n"
                  "                       msoub=           11\n"
                  "                       nemsh=            0\n"))
      << r.out;
  EXPECT_TRUE(detail::generator_input_open());
  // The reader then takes the file again from its first line.
  Tables t(z);
  const Outcome again = t.read();
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_TRUE(has(again.out, "unit cube" + std::string(71, ' ') + "\n")) << again.out;
  EXPECT_FALSE(detail::generator_input_open());
}

TEST(GeneratorInput, SizingPassEdgeCases) {
  struct Case {
    const char* what;
    std::string CubeFile::*section;
    std::string text;
    int code;
    int Sizes::*field;
    int want;
  };
  const std::string surf1 = "surfaces\n1 1 4 1 2 3 4 1 0 0 1 1 ";
  const Case cases[] = {
      {"rsubl 1.0 with both bsubl", &CubeFile::surfaces, surf1 + "1.0 1 0\n", 0, &Sizes::irans, 1},
      {"rsubl 0.999", &CubeFile::surfaces, surf1 + "0.999 1 0\n", 0, &Sizes::irans, 0},
      {"line of 25001 points", &CubeFile::lines, "lines\n1 1 25001 25001*1\n", 0, &Sizes::mtrsf,
       100004},
      {"line of 25002 points", &CubeFile::lines, "lines\n1 1 25002 25002*1\n", DRAVIK_EXIT_BUFFER,
       nullptr, 0},
      {"desired elements from the tail", &CubeFile::tail,
       std::string(kFullTail).replace(std::string(kFullTail).rfind("1 0"), 3, "1 77"), 0,
       &Sizes::nemsh, 77},
      {"the file ends in the points", &CubeFile::points, "points\n1 0 0 0\n", DRAVIK_EXIT_IO,
       nullptr, 0},
  };
  for (const Case& c : cases) {
    CubeFile file;
    file.*c.section = c.text;
    if (c.section == &CubeFile::surfaces) file.header = "unit cube\nsecond\n3 8 12 1\n";
    if (c.section == &CubeFile::lines) file.header = "unit cube\nsecond\n3 8 1 0\n";
    if (c.section == &CubeFile::lines) file.surfaces = file.sizes = file.faces = "";
    if (c.section == &CubeFile::lines) file.sizes = "point sizes\n0\nline sizes\n0\n";
    GgenDir s(file.text());
    Sizes z;
    const Outcome r = size_file(z);
    EXPECT_EQ(r.code, c.code) << c.what << r.out;
    if (c.field != nullptr) {
      EXPECT_EQ(z.*c.field, c.want) << c.what;
    }
    if (c.code != 0) {
      EXPECT_FALSE(detail::generator_input_open()) << c.what;
    }
  }
}

TEST(GeneratorInput, SizingPassOfAnEmptyGeometryAndAMissingFile) {
  {
    CubeFile file;
    file.header = "empty\nsecond\n3 0 0 0\n";
    file.points = "points\n";
    file.lines = "lines\n";
    file.surfaces = file.faces = "";
    file.sizes = "point sizes\n0\nline sizes\n0\n";
    GgenDir s(file.text());
    Sizes z;
    ASSERT_EQ(size_file(z).code, 0);
    EXPECT_EQ(z.mpoli, 1000);
    EXPECT_EQ(z.mline, 200);
    EXPECT_EQ(z.msurf, 100);
    EXPECT_EQ(z.mtrsf, 0);
    EXPECT_EQ(z.mfdsc, 101);
  }
  // Outcome 3 reads "dravik.inp.ggen.3", not the file without the suffix.
  GgenDir s(CubeFile{}.text());
  Sizes z;
  const Outcome r = size_file(z, 3);
  EXPECT_EQ(r.code, DRAVIK_EXIT_IO);
  EXPECT_TRUE(has(r.out,
                  " could not find grid generation input file\n in dravik.inp.ggen\n"
                  " for instantiation/run:            3\n"
                  " please specify file dravik.inp.ggen\n ==> stopped\n"))
      << r.out;
  std::ofstream("dravik.inp.ggen.3") << CubeFile{}.text();
  EXPECT_EQ(size_file(z, 3).code, 0);
}

TEST(GeneratorInput, ReaderPacksTheCube) {
  CubeFile file;
  // The same cube with repeats, a slash and records over lines.
  file.points = "points\n1 3*0\n2 1 2*0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 3*1\n8 0\n1\n1\n";
  file.surfaces.replace(file.surfaces.find("0.0 1 0\n2"), 8, "0.0 /\n2");
  file.tail = kFullTail;
  for (bool repeats : {false, true}) {
    GgenDir s(repeats ? file.text() : CubeFile{}.text());
    std::unique_ptr<Tables> t;
    const Outcome r = size_and_read(t);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(t->nstol, 49);
    EXPECT_EQ(t->nstos, 37);
    EXPECT_EQ(t->nbcol, 1);
    EXPECT_EQ(t->nforo, 1);
    EXPECT_TRUE(has(r.out, " xmin,xmax=     0.00000E+00    0.10000E+01\n")) << r.out;
    // Line i sits at 4(i-1)+1: type, count, its two points; surface k at 6(k-1)+1.
    const int ends[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                             {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (int i = 1; i <= 12; ++i) {
      EXPECT_EQ(t->llin2[i - 1], 4 * i + 1);
      EXPECT_EQ(t->llin1[4 * i - 3], 2);
      EXPECT_EQ(t->llin1[4 * i - 2], ends[i - 1][0]);
      EXPECT_EQ(t->llin1[4 * i - 1], ends[i - 1][1]);
    }
    EXPECT_EQ(t->lsur1[6 * 2 + 4], -5);
    for (int p = 0; p < 8; ++p)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(t->cooli[3 * p + j], (j == 0   ? (p % 4 == 1 || p % 4 == 2)
                                        : j == 1 ? (p % 4 >= 2)
                                                 : p >= 4));
    EXPECT_EQ(t->disdo[9], 1e12);
    EXPECT_FALSE(detail::generator_input_open());
  }
}

TEST(GeneratorInput, TailDefaultsAndPeriodicity) {
  {
    // No tail: its defaults, the closing lines and the extent still printed.
    GgenDir s(CubeFile{}.text());
    std::unique_ptr<Tables> t;
    const Outcome r = size_and_read(t);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(t->nforo, 1);
    EXPECT_EQ(t->navce, 1);
    EXPECT_EQ(t->cincr, 2.2);
    EXPECT_EQ(t->npdef, 1);
    EXPECT_TRUE(has(r.out, " finished reading grid generation input file\n"));
    EXPECT_FALSE(has(r.out, " nr. of h-refinements"));
  }
  {
    // A file ending inside item 1 keeps what that record read; no check of its factors.
    CubeFile file;
    file.tail = "settings\n3 0.00001\n";
    GgenDir s(file.text());
    std::unique_ptr<Tables> t;
    const Outcome r = size_and_read(t);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(t->nhref, 3);
    EXPECT_EQ(t->cfacl, 0.00001);
    EXPECT_EQ(t->cincr, 2.2);
  }
  // Two rotations fill mpdef = 3: the stored count is one more than the definitions.
  CubeFile file;
  file.tail = std::string(kFullTail).replace(
      std::string(kFullTail).find("periodicity\n0"), 13,
      "periodicity\n2\ndefinitions\n1 2 0 0 0 0 0 2 90\n2 1 1 2 3 4 5 6 7\n");
  {
    GgenDir s(file.text());
    std::unique_ptr<Tables> t;
    const Outcome r = size_and_read(t);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(t->npdef, 3);
    EXPECT_EQ(t->rpdef[5], 1.0);  // the axis normalised
    EXPECT_NEAR(t->rpdef[7], -2.05e-10, 1e-12);
    EXPECT_EQ(t->rpdef[8], 1.0);
    EXPECT_EQ(t->rpdef[9 + 3], 4.0);  // a translation keeps its rows
  }
  file.tail.replace(file.tail.find("periodicity\n2"), 13, "periodicity\n3");
  GgenDir s(file.text());
  std::unique_ptr<Tables> t;
  const Outcome r = size_and_read(t);
  EXPECT_EQ(r.code, DRAVIK_EXIT_BUFFER);
  EXPECT_TRUE(has(r.out, " please increase mpdef, needed at least:    3\n")) << r.out;
}

TEST(GeneratorInput, SizeRecordsAssignRanges) {
  CubeFile file;
  file.sizes =
      "point sizes\n3\nrecords\n2 5 0.5\n4 6 0.25\n7 6 9.0\nline sizes\n0\n"
      "surface sizes\n0\ndomain sizes\n1\nrecords\n2 3 0.1\n";
  GgenDir s(file.text());
  std::unique_ptr<Tables> t;
  ASSERT_EQ(size_and_read(t).code, 0);
  const double want[8] = {1e12, 0.5, 0.5, 0.25, 0.25, 0.25, 1e12, 1e12};
  for (int p = 0; p < 8; ++p) EXPECT_EQ(t->displ[p], want[p]) << p + 1;
  EXPECT_EQ(t->disdo[0], 1e12);
  EXPECT_EQ(t->disdo[2], 0.1);
}

TEST(GeneratorInput, BadFilesEndTheRunWithTheirCode) {
  struct Case {
    const char* what;
    std::string CubeFile::*section;
    std::string text;
    int code;
    const char* message;
    int mline = 0;  // a capacity below the sizing pass's, when not 0
  };
  std::string thirteen = "lines with special b.c.\n13\nrecords\n";
  for (int k = 0; k < 13; ++k) thirteen += "1 0 0 0 0 1 2 3 4 5\n";
  const std::string tail = kFullTail;
  auto in_tail = [&](const char* from, const char* to) {
    std::string t = tail;
    return t.replace(t.find(from), std::strlen(from), to);
  };
  const Case cases[] = {
      {"size index 0", &CubeFile::sizes,
       "point sizes\n1\nrecords\n0 1 0.5\nline sizes\n0\nsurface sizes\n0\ndomain sizes\n0\n",
       DRAVIK_EXIT_IO,
       " input error for idspo=           1\n specified ipoli=           0\n"
       " is outside the range of points !\n ==> stopped\n"},
      {"ncart 3", &CubeFile::tail, in_tail("0 0 0.0 1 0", "0 3 0.0 1 0"), DRAVIK_EXIT_IO,
       " error in inbound:\n cartesian core option:            3\n undefined ==> stopped\n"},
      {"nblmn 2", &CubeFile::tail, in_tail("0.8 0 0 0 0 0", "0.8 0 0 0 0 2"), DRAVIK_EXIT_IO,
       " multiple normals indicator=            2\n undefined ==> stopped\n"},
      {"cincr below 1", &CubeFile::tail, in_tail("1.0 2.2", "1.0 0.5"), DRAVIK_EXIT_IO,
       " increase factor cincr= "},
      {"section-5 line above nline", &CubeFile::bc_lines,
       "lines with special b.c.\n1\nrecords\n13 0 0 0 1 1 2 3 4 5\n", DRAVIK_EXIT_IO,
       " specified iline=          13\n is outside the range of lines !\n"},
      {"more section-5 records than bline columns", &CubeFile::bc_lines, thirteen, DRAVIK_EXIT_IO,
       " are fewer than the records !", 12},
      {"a line naming point npoli + 1", &CubeFile::lines,
       CubeFile{}.lines.replace(CubeFile{}.lines.find("12 1 2 4 8"), 10, "12 1 2 4 9"),
       DRAVIK_EXIT_IO, " specified ipoli=           9\n is outside the range of points !\n"},
      {"a surface naming line -13", &CubeFile::surfaces,
       CubeFile{}.surfaces.replace(CubeFile{}.surfaces.find("-12"), 3, "-13"), DRAVIK_EXIT_IO,
       " specified iline=         -13\n"},
      {"a value that is not a number", &CubeFile::points,
       CubeFile{}.points.replace(CubeFile{}.points.find("7 1 1 1"), 7, "7 1 x 1"), DRAVIK_EXIT_IO,
       "  ## ERROR: CANNOT READ dravik.inp.ggen AT LINE"},
  };
  for (const Case& c : cases) {
    CubeFile file;
    file.tail = kFullTail;
    file.*c.section = c.text;
    GgenDir s(file.text());
    Sizes z;
    const Outcome sized = size_file(z);
    Outcome r = sized;
    if (c.mline != 0) z.mline = c.mline;
    if (sized.code == 0) r = Tables(z).read();
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out;
    EXPECT_TRUE(has(r.out, c.message)) << c.what << "\n" << r.out;
    EXPECT_FALSE(detail::generator_input_open()) << c.what;
  }
}

TEST(GeneratorInput, FullCapacityPrintsTheCardHelp) {
  GgenDir s(CubeFile{}.text());
  Sizes z;
  ASSERT_EQ(size_file(z).code, 0);
  z.mpoli = 7;
  const Outcome r = Tables(z).read();
  EXPECT_EQ(r.code, DRAVIK_EXIT_BUFFER);
  EXPECT_TRUE(has(r.out,
                  " please increase mpoli, needed at least:       8\n"
                  "                                current:       7\n"
                  " edit ggen.inp.para or dravik.inp.para and rerun\n"
                  " \n ***************************************************\n"
                  " format for file: ggen.inp.para\n"))
      << r.out;
  EXPECT_FALSE(detail::generator_input_open());
}

}  // namespace ggen_input
}  // namespace dravik::test
