// Selection lists and per-surface tables read from small text files.
#include "core/io/selection_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "capture.h"
#include "tests/core/io/work_dir.h"
#include "tests/trellio/fixture.h"

using dravik::test::capture_stdout;
using dravik::test::WorkDir;
using trellio_test::read_file;
using trellio_test::write_text;

namespace {

using Named = void (*)(const char*, int*, int*, int*, int);

struct Selected {
  std::vector<int> tags;
  std::string out;
};

Selected select_named(Named reader, const char* name, int nsurf) {
  Selected s;
  s.tags.assign(nsurf, 7);
  int msurf = nsurf;
  s.out = capture_stdout([&] {
    reader(name, &msurf, &nsurf, s.tags.data(), name ? static_cast<int>(std::strlen(name)) : 0);
  });
  return s;
}

TEST(SelectionFiles, ListsSelectTheirNumbersAndCountThem) {
  WorkDir wd;
  ASSERT_TRUE(wd.entered());
  struct Case {
    const char* text;
    std::vector<int> tags;
    int count;
  } cases[] = {
      {"3\n# comment 4\n5\n", {0, 0, 1, 0, 1, 0}, 2},
      {"\n3\n", {0, 0, 0, 0, 0, 0}, 0},
      {"2 0.5\n9\n-1\n0\n6 x\nend\n1\n", {0, 1, 0, 0, 0, 1}, 2},
      {"4\n4\n", {0, 0, 0, 1, 0, 0}, 2},
      {"#only a comment\n", {0, 0, 0, 0, 0, 0}, 0},
      {"  1\n", {1, 0, 0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_text("adap.surf", c.text);
    const Selected s = select_named(readsurfname, nullptr, 6);
    EXPECT_EQ(s.tags, c.tags);
    EXPECT_EQ(s.out, "  % adap.surf OPENED \n   " + std::to_string(c.count) +
                         " surface patch(es) selectionned for adaptation \n");
  }
}

TEST(SelectionFiles, NameBasedListComesFirstAndAReadOnlyFileIsRead) {
  WorkDir wd;
  write_text("adap.surf", "1\n");
  write_text("wing.surf", "2\n");
  ASSERT_EQ(chmod("wing.surf", 0444), 0);
  Selected s = select_named(readsurfname, "wing.meshb", 3);
  EXPECT_EQ(s.tags, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(s.out, "  % wing.surf OPENED \n   1 surface patch(es) selectionned for adaptation \n");
  s = select_named(readsurfname, "other.mesh", 3);
  EXPECT_EQ(s.tags, (std::vector<int>{1, 0, 0}));
}

TEST(SelectionFiles, EachListHasItsFilesAndMessages) {
  WorkDir wd;
  struct Case {
    Named reader;
    const char* ext;
    const char* fixed;
    std::string opened;
    std::string counted;  // printed with 1 for one selected entry
  } cases[] = {
      {readvolname, ".vol", "adap.vol", "  % m.vol OPENED \n",
       "   2 volume domain(s) selectionned for adaptation \n"},
      {readlinename, ".line", "adap.line", "  % m.line OPENED \n",
       "   1 line patch(es) selectionned for adaptation \n"},
      {readbodysurf2, ".body", "body.surf", "",
       "   1 surface patch(es) selectionned for body definition \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed);
    write_text(std::string("m") + c.ext, "2 3\n");
    Selected s = select_named(c.reader, "m.mesh", 3);
    EXPECT_EQ(s.tags, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(s.out, c.opened + c.counted);
    std::remove((std::string("m") + c.ext).c_str());
    write_text(c.fixed, "3\n");
    s = select_named(c.reader, "m.mesh", 3);
    EXPECT_EQ(s.tags, (std::vector<int>{0, 0, 1}));
    std::remove(c.fixed);
  }
}

TEST(SelectionFiles, WithoutAFileEverythingIsSelected) {
  WorkDir wd;
  struct Case {
    Named reader;
    std::string message;
  } cases[] = {
      {readsurfname, "   4 surface patch(es) selectionned for adaptation \n"},
      {readvolname, "   5 volume domains(s) selectionned for adaptation \n"},
      {readlinename, "   4 line patch(es) selectionned for adaptation \n"},
      {readbodysurf2, "   4 surface patch(es) selectionned for body definition \n"},
  };
  for (const Case& c : cases) {
    const Selected s = select_named(c.reader, "none.mesh", 4);
    EXPECT_EQ(s.tags, std::vector<int>(4, 1));
    EXPECT_EQ(s.out, c.message);
  }
  int msurf = 3, nsurf = 3;
  std::vector<int> tags(3, 0);
  EXPECT_EQ(capture_stdout([&] { readsurf(&msurf, &nsurf, tags.data()); }),
            "   3 surface patch(es) selectionned for adaptation \n");
  EXPECT_EQ(tags, std::vector<int>(3, 1));
  tags.assign(3, 0);
  EXPECT_EQ(capture_stdout([&] { readmetsurf(&msurf, &nsurf, tags.data()); }),
            "   3 surface patch(es) selectionned for metric-size prescription \n");
  EXPECT_EQ(tags, std::vector<int>(3, 1));
}

TEST(SelectionFiles, MetricSurfacesNeedAPositiveValue) {
  WorkDir wd;
  write_text("adap.metsurf", "4\n7 0.5\n2 -1\n3 0\n");
  int msurf = 8, nsurf = 8;
  std::vector<int> tags(8, 5);
  EXPECT_EQ(capture_stdout([&] { readmetsurf(&msurf, &nsurf, tags.data()); }),
            "   1 surface patch(es) selectionned for adaptation \n");
  EXPECT_EQ(tags, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST(SelectionFiles, BodySizesNeedAllThreeValues) {
  WorkDir wd;
  write_text("body.surf", "1 0 2.5\n2 0\n3 1 -4\n");
  int msurf = 3, nsurf = 3;
  std::vector<int> tags(3);
  std::vector<double> rsurf(3, 9.0);
  capture_stdout([&] { readbodysurf3("x.mesh", &msurf, &nsurf, tags.data(), rsurf.data(), 6); });
  EXPECT_EQ(tags, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(rsurf, (std::vector<double>{2.5, 9.0, 9.0}));
}

TEST(SelectionFiles, BodyTagsGoToTheThirdEntryOfTheSurfaceRows) {
  WorkDir wd;
  write_text("plane.body", "2 1\n3 -1\n9 1\n1\n");
  int nsurf = 3, ntag = -1;
  std::vector<int> bsurf(12, 0);
  const std::string out =
      capture_stdout([&] { readbodysurfname("plane.meshb", &nsurf, bsurf.data(), &ntag, 11); });
  EXPECT_EQ(ntag, 2);
  EXPECT_EQ(bsurf, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0}));
  EXPECT_EQ(out,
            "  % plane.body OPENED \n\n   2 surface patch(es) selectionned for body definition \n");

  write_text("body.surf", "1 1\n");
  bsurf.assign(12, 0);
  EXPECT_EQ(capture_stdout([&] { readbodysurf(&nsurf, bsurf.data(), &ntag); }),
            "\n   1 surface patch(es) selectionned for body definition \n");
  EXPECT_EQ(ntag, 1);
  EXPECT_EQ(bsurf[2], 1);

  std::remove("body.surf");
  ntag = 5;
  EXPECT_EQ(capture_stdout([&] { readbodysurf(&nsurf, bsurf.data(), &ntag); }), "");
  EXPECT_EQ(ntag, 0);
}

TEST(SelectionFiles, BoundaryLayerSizes) {
  WorkDir wd;
  int nsurf = 3;
  std::vector<double> bl(3, -2.0);
  EXPECT_EQ(capture_stdout([&] { readblsize(&nsurf, bl.data()); }), "");
  EXPECT_EQ(bl, std::vector<double>(3, -2.0));
  write_text("bl.size", "1 0.001\n3\n4 2\n2 1e-5\n");
  readblsize(&nsurf, bl.data());
  EXPECT_EQ(bl, (std::vector<double>{0.001, 1e-5, -2.0}));
}

TEST(SelectionFiles, SurfaceSourcesRoundTrip) {
  WorkDir wd;
  int msurf = 5, nsurf = 5;
  std::vector<double> size{0.5, -1.0, 0.0, 0.125, 3.0};
  EXPECT_EQ(capture_stdout([&] { writesurfsource(&msurf, &nsurf, size.data()); }),
            "  % adap.surf CREATED \n   3 surface sources written \n");
  const auto bytes = read_file("adap.surf");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1 0.5 \n4 0.125 \n5 3 \n");
  std::vector<double> back(5, 7.0);
  EXPECT_EQ(capture_stdout([&] { readsurfsource(&msurf, &nsurf, back.data()); }),
            "  % adap.surf OPENED \n   3 surface sources read \n");
  EXPECT_EQ(back, (std::vector<double>{0.5, -1.0, -1.0, 0.125, 3.0}));
  // The file is a selection list too.
  std::vector<int> tags(5);
  capture_stdout([&] { readsurf(&msurf, &nsurf, tags.data()); });
  EXPECT_EQ(tags, (std::vector<int>{1, 0, 0, 1, 1}));
}

TEST(SelectionFiles, SurfaceSourcesThatCannotBeWrittenAreReported) {
  WorkDir wd;
  std::filesystem::create_directory("adap.surf");
  int msurf = 1, nsurf = 1;
  double size = 1.0;
  EXPECT_EQ(capture_stdout([&] { writesurfsource(&msurf, &nsurf, &size); }),
            "  ## ERROR: CANNOT CREATE FILE \n");
  std::vector<double> back(1, 7.0);
  std::filesystem::remove("adap.surf");
  EXPECT_EQ(capture_stdout([&] { readsurfsource(&msurf, &nsurf, back.data()); }), "");
  EXPECT_EQ(back[0], -1.0);
}

struct Sources {
  int msource;
  int nsource = -1;
  std::vector<int> srctp, srcref, srclin;
  std::vector<double> src;
  std::string out;
  explicit Sources(int m)
      : msource(m), srctp(m, -9), srcref(m, -9), srclin(20 * m, -9), src(6 * m, -9.0) {}
  void read() {
    out = capture_stdout([&] {
      readlnsource(&msource, &nsource, srctp.data(), srcref.data(), srclin.data(), src.data());
    });
  }
};

std::string line_numbers(int n) {
  std::string s = std::to_string(n);
  for (int k = 1; k <= n; ++k) s += " " + std::to_string(100 + k);
  return s + "\n";
}

TEST(SelectionFiles, LineSources) {
  WorkDir wd;
  Sources none(2);
  none.read();
  EXPECT_EQ(none.out, "   ## INFO: READLNSOURCE: NO LINE SOURCE DEFINED ! \n");
  EXPECT_EQ(none.nsource, 0);

  write_text("line.source",
             "line sources\nhow many\n3\n"
             "first\n1 0.5 9 9\nits lines\n2 11 12\n"
             "second\n2 1 2 3 4 5 6\nits lines\n" +
                 line_numbers(20) + "third\n1 7\nits lines\n1 5\n");
  Sources two(2);
  two.read();
  EXPECT_EQ(two.nsource, 2);
  EXPECT_EQ(two.out,
            "  reading line.source   ## WARNING: READLNSOURCE: TOO MUCH SOURCES DEFINED MAX = 50 \n"
            "  2 sources defined, 22 line numbers read\n");
  EXPECT_EQ(two.srctp, (std::vector<int>{1, 2}));
  EXPECT_EQ(two.srcref, (std::vector<int>{2, 20}));
  EXPECT_EQ(std::vector<double>(two.src.begin(), two.src.begin() + 6),
            (std::vector<double>{0.5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<double>(two.src.begin() + 6, two.src.end()),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(two.srclin[0], 11);
  EXPECT_EQ(two.srclin[1], 12);
  EXPECT_EQ(two.srclin[2], -9);
  EXPECT_EQ(two.srclin[20 + 19], 120);

  write_text("line.source", "a\nb\n1\nc\n2 1 1 1 1 1 1\nd\n" + line_numbers(21));
  Sources many(1);
  many.read();
  EXPECT_EQ(many.out,
            "  reading line.source "
            "  ## WARNING: READLNSOURCE: TOO MUCH LINES, SPLIT THE SOURCE MAX = 20 \n"
            "  1 sources defined, 20 line numbers read\n");
  EXPECT_EQ(many.srcref[0], 20);
  EXPECT_EQ(many.srclin[19], 120);

  write_text("line.source", "a\nb\n0\n");
  Sources zero(1);
  zero.read();
  EXPECT_EQ(zero.out, "  reading line.source   no sources defined\n");
  EXPECT_EQ(zero.nsource, 0);

  // A file that ends inside its second source keeps the first.
  write_text("line.source", "a\nb\n2\nc\n1 3\nd\n1 4\ne\n");
  Sources cut(2);
  cut.read();
  EXPECT_EQ(cut.nsource, 1);
  EXPECT_EQ(cut.srctp[1], -9);
}

}  // namespace
