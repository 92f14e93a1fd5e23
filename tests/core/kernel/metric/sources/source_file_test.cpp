// The size-source file: kinds, keywords, reference lists, regions and sizes, library sources,
// and the older point-source file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/metric/sources/sources.h"
#include "host_jump.h"
#include "source_mesh.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::host_jump;
using dravik::test::temp_dir;
using dravik::test::write_file;

// The records a source file defines, and what reading it printed.
struct Read {
  DravikMesh msh;
  std::string out, err;
  explicit Read(const std::string& text, bool final_line_end = true) {
    dravik_NullifyMesh(&msh);
    const std::string path =
        write_file(temp_dir(), "sizes.src", text + (final_line_end ? "\n" : ""));
    err = capture_stderr([&] { out = capture_stdout([&] { dravik_readsource(path.c_str(), &msh); }); });
  }
  // The record releases its sources with everything else it owns.
  ~Read() { dravik_FreeMesh(&msh); }
  const DravikSource& operator[](int k) const { return msh.src[k]; }
  std::vector<int> refs(int k) const { return {msh.src[k].lref, msh.src[k].lref + msh.src[k].nref}; }
};

TEST(SourceFile, KindsAndCounts) {
  const Read comments("# nothing\n   \n#surface 3 h 1");
  EXPECT_EQ(comments.msh.nsrc, 0);
  EXPECT_NE(comments.msh.src, nullptr) << "an empty array all the same";
  EXPECT_NE(comments.out.find("  0 source(s) defined \n"), std::string::npos) << comments.out;

  const Read r("boundarylayer\nsphere 1 h 2\nsurface 2 -5 h 0.1\nvolume h 1 2 3");
  EXPECT_NE(r.out.find(" ## ERROR: DRAVIK_READSOURCE: UNKNOWN SOURCE TYPE : sphere \n"),
            std::string::npos)
      << r.out;
  ASSERT_EQ(r.msh.nsrc, 3);
  EXPECT_EQ(r[0].type, DRAVIK_SRC_SURFACE);
  EXPECT_EQ(r.refs(0), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(r[0].h[2], 0.1);
  EXPECT_EQ(r[1].type, DRAVIK_SRC_VOLUME);
  EXPECT_EQ(r[1].h[1], 2.0);
  EXPECT_EQ(r[1].bbtyp, 0);
  EXPECT_EQ(r[2].type, DRAVIK_SRC_EMPTY) << "the boundary-layer line keeps the last record empty";
  EXPECT_EQ(r[2].active, 0);
}

TEST(SourceFile, LastLineWithoutLineEndIsRead) {
  const Read r("volume h 1\nvolume h 2", false);
  ASSERT_EQ(r.msh.nsrc, 2);
  EXPECT_EQ(r[1].h[0], 2.0);
}

TEST(SourceFile, RegionsAndSizes) {
  struct Case {
    const char* line;
    int bbtyp;
    double bb3, h0;
    const char* message;
  };
  const Case cases[] = {
      {"volume boundingbox 0 1 2 3 4 5 h 0.5", 1, 3, 0.5, nullptr},
      {"volume boundingbox 1 2 3 0.5 h 0.5", 2, 0.25, 0.5, nullptr},
      {"volume boundingbox 1 2 3 4 5 h 0.5", 0, 0, 0.5,
       " ## ERROR: DRAVIK_READSOURCE: INVALID BOUNDING BOX FOR SOURCE :  1 2 3 4 5 "},
      {"volume h 0.1 0.2", 0, 0, 0, " ## ERROR: DRAVIK_READSOURCE: INVALID SIZE(S) FOR SOURCE :  0.1 0.2 \n"},
      {"volume h 0", 0, 0, 0, " ## ERROR: DRAVIK_READSOURCE: INVALID SIZE(S) FOR SOURCE :  0 \n"},
      {"volume boundingbox 0 1 0 1 0 1", 1, 1, 0, " ## ERROR: DRAVIK_READSOURCE: INVALID SIZE(S)"},
  };
  for (const Case& c : cases) {
    const Read r(c.line);
    ASSERT_EQ(r.msh.nsrc, 1) << c.line;
    EXPECT_EQ(r[0].bbtyp, c.bbtyp) << c.line;
    EXPECT_EQ(r[0].bb[3], c.bb3) << c.line;
    EXPECT_EQ(r[0].h[0], c.h0) << c.line;
    if (c.message != nullptr)
      EXPECT_NE(r.out.find(c.message), std::string::npos) << c.line << "\n" << r.out;
    else
      EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    // A source without valid sizes imposes nothing.
    double met[6];
    const double bary[4] = {};
    EXPECT_EQ(dravik_src2met(&r[0], 0.5, 0.5, 0.5, 0, bary, met), c.h0 > 0 ? 1 : 0) << c.line;
  }
}

// A box whose bounds on an axis are written max first covers the same points as the box
// written min first.
TEST(SourceFile, BoxBoundsInEitherOrder) {
  const Read in_order("volume boundingbox 0.2 0.6 0.1 0.9 0.3 0.4 h 0.5");
  const Read reversed("volume boundingbox 0.6 0.2 0.9 0.1 0.4 0.3 h 0.5");
  ASSERT_EQ(reversed.msh.nsrc, 1);
  EXPECT_EQ(reversed.out.find("ERROR"), std::string::npos) << reversed.out;
  for (int k = 0; k < 6; ++k) EXPECT_EQ(reversed[0].bb[k], in_order[0].bb[k]) << k;
  const double inside[3] = {0.4, 0.5, 0.35};
  EXPECT_EQ(dravik_isinbb(inside[0], inside[1], inside[2], reversed[0].bbtyp, reversed[0].bb), 1);
  double met[6];
  const double bary[4] = {};
  EXPECT_EQ(dravik_src2met(&reversed[0], inside[0], inside[1], inside[2], 0, bary, met), 1);
  EXPECT_NEAR(met[0], 4.0, 1e-12);  // h 0.5
}

TEST(SourceFile, ReferenceLists) {
  struct Case {
    const char* list;
    std::vector<int> refs;
  };
  const Case cases[] = {{"3 -8", {3, 4, 5, 6, 7, 8}},
                        {"-3 7", {1, 2, 3, 7}},
                        {"2 -4 9 -10", {2, 3, 4, 9, 10}},
                        {"5 -3", {5}},  // a range running down stands for nothing
                        {"4 x 5", {4}}};
  for (const Case& c : cases) {
    const std::string s = c.list;
    EXPECT_EQ(dravik_parsenlist(s.data(), s.data() + s.size()), static_cast<int>(c.refs.size()))
        << c.list;
    std::vector<int> got(c.refs.size() + 2, -1);
    int n = -1;
    dravik_parselist(s.data(), s.data() + s.size(), static_cast<int>(c.refs.size()), &n,
                     got.data());
    got.resize(static_cast<size_t>(n));
    EXPECT_EQ(got, c.refs) << c.list;
  }
  // The list is never written past mlist.
  const std::string s = "1 -100";
  int list[3] = {0, 0, -7}, n = 0;
  dravik_parselist(s.data(), s.data() + s.size(), 2, &n, list);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(list[2], -7);
}

TEST(SourceFile, KeywordsAreWholeWords) {
  int idx[24];
  const std::string line = "library /opt/hfun/h.so fun funmet h 1\n";
  EXPECT_EQ(dravik_splitkw(line.c_str(), idx), static_cast<int>(line.size()) - 1);
  EXPECT_EQ(idx[3 * 6], 0);                              // library
  EXPECT_EQ(idx[3 * 7], static_cast<int>(line.find(" fun ")) + 1);  // fun, not inside hfun
  EXPECT_EQ(idx[3 * 4], static_cast<int>(line.rfind(" h ")) + 1);   // h, not inside a name
  EXPECT_EQ(idx[3 * 6 + 2], idx[3 * 7]);
  EXPECT_EQ(idx[3 * 5], -1);  // no distfun
  EXPECT_EQ(idx[3 * 5 + 2], -1);
}

TEST(SourceFile, TwoHundredSources) {
  std::string text;
  for (int k = 1; k <= 200; ++k) text += "volume h " + std::to_string(k) + "\n";
  const Read r(text);
  ASSERT_EQ(r.msh.nsrc, 200);
  EXPECT_EQ(r[199].h[0], 200.0);
  EXPECT_EQ(r[127].h[0], 128.0);
}

TEST(SourceFile, ReadOnlyFileIsReadAndMissingFileEndsTheRun) {
  const std::string path = write_file(temp_dir(), "ro.src", "volume h 0.5\n");
  chmod(path.c_str(), 0444);
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  capture_stdout([&] { dravik_readsource(path.c_str(), &msh); });
  ASSERT_EQ(msh.nsrc, 1);
  EXPECT_EQ(msh.src[0].h[0], 0.5);
  std::free(msh.src);

  DravikMesh none;
  dravik_NullifyMesh(&none);
  // The name is built outside the jump, which skips the destructors of its frames.
  const std::string absent = temp_dir() + "/absent.src";
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { dravik_readsource(absent.c_str(), &none); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_IO);
  EXPECT_NE(out.find("CANNOT OPEN SOURCE FILE"), std::string::npos) << out;
  EXPECT_EQ(none.src, nullptr);
}

TEST(LibrarySource, LoadsByPathWhateverTheDirectoryIsCalled) {
  // A directory whose name holds the keywords h and fun.
  const std::string dir = temp_dir() + "/hfun";
  mkdir(dir.c_str(), 0755);
  const std::string lib = dir + "/size_library.so";
  ASSERT_EQ(symlink(DRAVIK_SIZE_LIBRARY, lib.c_str()), 0);
  for (const std::string order : {" fun funmet distfun dstfun surface 5", " distfun dstfun fun funmet surface 5"}) {
    const Read r("library " + lib + order);
    ASSERT_EQ(r.msh.nsrc, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r[0].type, DRAVIK_SRC_DISTANCE) << order;
    EXPECT_NE(r[0].handle, nullptr);
    EXPECT_NE(r[0].fun, nullptr) << order;
    EXPECT_NE(r[0].dfun, nullptr) << order;
    EXPECT_NE(reinterpret_cast<void*>(r[0].fun), reinterpret_cast<void*>(r[0].dfun)) << order;
    EXPECT_EQ(r.refs(0), std::vector<int>{5});
    EXPECT_NE(r.out.find(" library  name " + lib + " \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" source type 5 \n"), std::string::npos) << r.out;
  }
}

TEST(LibrarySource, BareNameComesFromTheWorkingDirectoryOnly) {
  const std::string dir = temp_dir();
  ASSERT_EQ(symlink(DRAVIK_SIZE_LIBRARY, (dir + "/size_library.so").c_str()), 0);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  {
    const Read found("library size_library.so fun funmet");
    EXPECT_NE(found[0].fun, nullptr) << found.err;
    EXPECT_EQ(found[0].type, DRAVIK_SRC_LIBRARY);
    // A library the loader would find on its search path is not taken.
    const Read system("library libm.so.6 fun cos");
    EXPECT_EQ(system[0].handle, nullptr);
    EXPECT_EQ(system.err.rfind("  ## ERROR: LIBRARY SOURCE : ", 0), 0u) << system.err;
  }
  ASSERT_EQ(chdir(here), 0);
}

TEST(PointSources, AdapVolSpheresAndBoxes) {
  const std::string dir = temp_dir();
  write_file(dir, "adap.vol",
             "# x y z hx hy hz r\n"
             "0 0 0 0.5 0.5 0.5 1\n"
             "1 2 3 4 5 6 7 8\n"
             "2 2 2 3 3 3 0.25 0.25 0.25\n"
             "\n"
             "9 9 9 1 1 1 1\n");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  int typ[4] = {}, n = -1;
  const int cap = 4;
  double src[36] = {};
  capture_stdout([&] { readvolsource(&cap, &n, typ, src); });
  EXPECT_EQ(n, 2) << "the 8-number line is skipped, the blank line ends the file";
  EXPECT_EQ(typ[0], 1);
  EXPECT_EQ(src[3], 1.0);
  EXPECT_EQ(src[6], 0.5);
  EXPECT_EQ(typ[1], 2);
  EXPECT_EQ(src[9 + 3], 3.0);

  // (0.1, 0, 0) is in the sphere; (2.5, 2.5, 2.5) in the box; (5, 5, 5) in neither.
  const int ndimn = 3, nnmet = 6, npoin = 3;
  const double coord[9] = {0.1, 0, 0, 2.5, 2.5, 2.5, 5, 5, 5};
  double met[18] = {1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1};
  const std::string out = capture_stdout([&] { applysource(&ndimn, &nnmet, &npoin, coord, met); });
  EXPECT_NE(out.find("           2  points corrected (volume source) "), std::string::npos) << out;
  EXPECT_TRUE(dravik::test::is_diag(met, 4, 4, 4, 1e-12));
  EXPECT_TRUE(dravik::test::is_diag(met + 6, 16, 16, 16, 1e-12));
  EXPECT_TRUE(dravik::test::is_diag(met + 12, 1, 1, 1));

  write_file(dir, "adap.vol", "0 0 0 0.5 0 0.5 1\n");
  int code = 0;
  const std::string bad = capture_stdout(
      [&] { code = host_jump([&] { applysource(&ndimn, &nnmet, &npoin, coord, met); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_IO);
  EXPECT_NE(bad.find("  ## ERROR: INVALID SOURCE SIZE "), std::string::npos) << bad;
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace
