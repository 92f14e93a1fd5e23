#include "core/mesh/references.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "parse_helper.h"

namespace {

using dravik::test::capture_stderr;
using dravik::test::capture_stdout;
using dravik::test::parse;

// A mesh record that releases what it owns.
struct Rec {
  DravikMesh m;
  Rec() { dravik_NullifyMesh(&m); }
  ~Rec() { dravik_FreeMesh(&m); }
  Rec(const Rec&) = delete;
  Rec& operator=(const Rec&) = delete;
  lint* izor() { return &m.imsh; }
  void set_domains(const std::vector<int>& refs) {
    std::free(m.coltet);
    m.nelem = static_cast<int>(refs.size());
    m.coltet = static_cast<int*>(std::malloc(refs.size() * sizeof(int)));
    for (size_t k = 0; k < refs.size(); ++k) m.coltet[k] = refs[k];
  }
  void set_surfaces(const std::vector<int>& refs) {
    std::free(m.lfasu);
    m.nface = static_cast<int>(refs.size());
    m.lfasu = static_cast<int*>(std::malloc(refs.size() * sizeof(int)));
    for (size_t k = 0; k < refs.size(); ++k) m.lfasu[k] = refs[k];
  }
  std::vector<int> colours() const { return {m.coltet, m.coltet + m.nelem}; }
  std::vector<std::pair<int, int>> pairs() const {
    std::vector<std::pair<int, int>> p;
    for (int c = 1; c <= m.ndomn; ++c) p.emplace_back(m.MapRefDom[c - 1][0], m.MapRefDom[c - 1][1]);
    return p;
  }
  std::vector<int> tagvol() const { return {m.tagvol, m.tagvol + m.ndomn}; }
  int user_ref(int colour, int* ierro) {
    int udomn = -1;
    kro_getmapdomn(izor(), &colour, &udomn, ierro);
    return udomn;
  }
};

std::vector<int> tags(const int* t, int n) { return {t + 1, t + n + 1}; }

// ---- domain colours ----------------------------------------------------------------------

TEST(DomainColours, ColoursInOrderOfFirstAppearance) {
  Rec r;
  r.set_domains({7, 2, 7, 9});
  auto opt = parse({});
  capture_stdout([&] { kro_hashrefdomn(&opt->p, &r.m); });
  EXPECT_EQ(r.colours(), (std::vector<int>{1, 2, 1, 3}));
  EXPECT_EQ(r.m.ndomn, 3);
  EXPECT_EQ(r.m.mdomn, 1003);
  EXPECT_EQ(r.pairs(), (std::vector<std::pair<int, int>>{{7, 0}, {2, 0}, {9, 0}}));
  EXPECT_EQ(r.tagvol(), (std::vector<int>{1, 1, 1}));
  int ierro = -1;
  EXPECT_EQ(r.user_ref(3, &ierro), 9);
  EXPECT_EQ(ierro, 0);
}

TEST(DomainColours, ColourOutsideTheTablesHasNoReference) {
  Rec r;
  r.set_domains({7, 2, 7, 9});
  auto opt = parse({});
  kro_hashrefdomn(&opt->p, &r.m);
  for (int colour : {0, 4, -1}) {
    int ierro = -1;
    EXPECT_EQ(r.user_ref(colour, &ierro), 0) << colour;
    EXPECT_EQ(ierro, 1) << colour;
  }
  int colour = 1, udomn = -1, ierro = -1;
  kro_getmapdomn(nullptr, &colour, &udomn, &ierro);
  EXPECT_EQ(udomn, 0);
  EXPECT_EQ(ierro, 0);
}

TEST(DomainColours, AdaptAndKeepListsTagTheColours) {
  struct Case {
    std::vector<std::string> words;
    std::vector<int> tagvol;  // colours of 7, 2, 9
  };
  const std::vector<Case> cases = {
      {{"-adap-domn-ids", "9"}, {0, 0, 1}},
      {{"-adap-domn-ids", "5,9"}, {0, 0, 1}},  // 5 names no domain
      {{"-keep-domn-ids", "2"}, {1, 0, 1}},
      {{"-adap-domn-ids", "2", "-keep-domn-ids", "7"}, {0, 1, 1}},  // keep resets to all 1
  };
  for (const Case& c : cases) {
    Rec r;
    r.set_domains({7, 2, 7, 9});
    auto opt = parse(c.words);
    kro_hashrefdomn(&opt->p, &r.m);
    EXPECT_EQ(r.tagvol(), c.tagvol) << c.words[0] << " " << c.words[1];
  }
}

TEST(DomainColours, HessianAndBlendingFlagsPerColour) {
  Rec r;
  r.set_domains({7, 2, 7, 9});
  auto opt = parse({"-discard-hessian-domn-ids", "2,4", "-blend-domn-ids", "2,9"});
  kro_hashrefdomn(&opt->p, &r.m);
  EXPECT_EQ(r.pairs(), (std::vector<std::pair<int, int>>{{7, 0}, {2, 0x101}, {9, 0x100}}));
  int n = 3;
  std::vector<int> taghes(3, 7), tagdom(3, 7);
  kro_resethessiandomn(r.izor(), &n, taghes.data());
  kro_blendingdomn(r.izor(), &n, tagdom.data());
  EXPECT_EQ(taghes, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(tagdom, (std::vector<int>{0, 1, 1}));
  // Without a record the tags are still cleared.
  kro_resethessiandomn(nullptr, &n, taghes.data());
  EXPECT_EQ(taghes, (std::vector<int>{0, 0, 0}));
}

TEST(DomainColours, ColouringAgainKeepsTheUserReferences) {
  Rec r;
  r.set_domains({7, 2, 7, 9});
  auto first = parse({});
  kro_hashrefdomn(&first->p, &r.m);
  std::swap(r.m.coltet[0], r.m.coltet[1]);  // colours 2, 1, 1, 3: references 2, 7, 7, 9
  auto second = parse({"-keep-domn-ids", "9"});
  kro_hashrefdomn(&second->p, &r.m);
  EXPECT_EQ(r.colours(), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(r.pairs(), (std::vector<std::pair<int, int>>{{2, 0}, {7, 0}, {9, 0}}));
  EXPECT_EQ(r.tagvol(), (std::vector<int>{1, 1, 0}));
}

TEST(DomainColours, NewColoursTakeTheNextReferences) {
  Rec r;
  r.set_domains({7, 2, 7, 9});
  auto opt = parse({});
  kro_hashrefdomn(&opt->p, &r.m);
  // Boundary-layer tetrahedra in colours 4 and 5.
  r.set_domains({1, 4, 2, 5, 3});
  int ndom0 = 3;
  kro_updatedomnsize(r.izor(), &ndom0);
  EXPECT_EQ(r.m.ndomn, 5);
  EXPECT_EQ(r.pairs(),
            (std::vector<std::pair<int, int>>{{7, 0}, {2, 0}, {9, 0}, {10, 0}, {11, 0}}));
  r.set_domains({6, 1});
  kro_updatedomn(r.izor());
  EXPECT_EQ(r.m.ndomn, 6);
  int ierro = 0;
  EXPECT_EQ(r.user_ref(6, &ierro), 12);
}

// Layers took the references after the domains' (10 and 11 here) where the surfaces carry up to
// 21: a reader keeping one number space for zones and markers took layer 11 for wall 11. New
// colours go above every surface reference too.
TEST(DomainColours, NewColoursTakeReferencesAboveEverySurface) {
  Rec r;
  r.set_domains({7, 2, 7, 9});
  auto opt = parse({});
  kro_hashrefdomn(&opt->p, &r.m);
  r.set_surfaces({11, 21, 3});
  r.set_domains({1, 4, 2, 5, 3});
  int ndom0 = 3;
  kro_updatedomnsize(r.izor(), &ndom0);
  EXPECT_EQ(r.pairs(),
            (std::vector<std::pair<int, int>>{{7, 0}, {2, 0}, {9, 0}, {22, 0}, {23, 0}}));
}

TEST(DomainColours, SurfaceTableListsTheReferencesInOrder) {
  Rec r;
  r.set_surfaces({4, 1, 4, 12, 2});
  r.set_domains({3, 3, 8});
  const std::string out = capture_stdout([&] { kro_hashref(&r.m); });
  EXPECT_EQ(out,
            " Number of triangles references 4 \n"
            " Surface Domain ids. :  1  2  4  12  \n");
  EXPECT_EQ(r.colours(), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(r.pairs(), (std::vector<std::pair<int, int>>{{3, 0}, {8, 0}}));
  EXPECT_EQ(r.m.tagvol, nullptr);
}

// ---- adapted and frozen surfaces and lines -------------------------------------------------

TEST(SurfaceTags, KeepListOverridesAdaptList) {
  Rec r;
  auto opt = parse({"-adap-surf-ids", "3,9", "-keep-surf-ids", "5", "-adap-line-ids", "2"});
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(kro_updateadapsurf(&opt->p, &r.m, 6, 3), 6); });
  EXPECT_EQ(out, " kro_updateadapsurf : nsurf 6 nline 3\n");
  EXPECT_EQ(tags(r.m.tagsrf, 6), (std::vector<int>{1, 1, 1, 1, 0, 1}));
  EXPECT_EQ(tags(r.m.taglin, 3), (std::vector<int>{0, 1, 0}));
  EXPECT_NE(r.m.blref, nullptr);
  EXPECT_NE(r.m.fxsurf, nullptr);
}

TEST(SurfaceTags, SameCountsKeepTheArraysNewCountsReplaceThem) {
  Rec r;
  auto adapt = parse({"-adap-surf-ids", "2"});
  capture_stdout([&] { kro_updateadapsurf(&adapt->p, &r.m, 4, 2); });
  const int* before = r.m.tagsrf;
  auto none = parse({});
  capture_stdout([&] { kro_updateadapsurf(&none->p, &r.m, 4, 2); });
  EXPECT_EQ(r.m.tagsrf, before);
  EXPECT_EQ(tags(r.m.tagsrf, 4), (std::vector<int>{1, 1, 1, 1}));
  // Counts below 1 are found from the mesh: the largest triangle reference, no line.
  r.set_surfaces({3, 8, 1});
  capture_stdout([&] { EXPECT_EQ(kro_updateadapsurf(&adapt->p, &r.m, 0, 0), 8); });
  EXPECT_EQ(r.m.nsurf, 8);
  EXPECT_EQ(r.m.nline, 0);
  EXPECT_EQ(tags(r.m.tagsrf, 8), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(kro_updateadapsurf(nullptr, &r.m, 1, 1), 0);
}

// The tables are indexed by the reference: one huge reference would size them by its value
// (2^31 entries each for 2147483647), so a reference above the bound ends the run with code 7
// and a message naming it, before any table is made.
TEST(SurfaceTags, ReferencesAboveTheBoundAreRefusedBeforeAnyTable) {
  struct Case {
    std::vector<int> surfaces;
    int nsurf, nline, code;
    const char* message;
  };
  const Case cases[] = {
      {{1, 2147483647, 3}, 0, 0, 7, "SURFACE REFERENCE 2147483647 ABOVE THE LARGEST ACCEPTED"},
      {{100000007, 7}, 0, 0, 7, "SURFACE REFERENCE 100000007 ABOVE"},
      {{}, 6, 1200000007, 7, "LINE REFERENCE 1200000007 ABOVE"},
      {{}, DRAVIK_MAX_REFERENCE + 1, 1, 7, "SURFACE REFERENCE 10000001 ABOVE"},
      {{}, DRAVIK_MAX_REFERENCE, DRAVIK_MAX_REFERENCE, 0, ""},
  };
  auto opt = parse({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Rec r;
    if (!c.surfaces.empty()) r.set_surfaces(c.surfaces);
    int code = -1;
    const std::string err = capture_stderr([&] {
      capture_stdout([&] {
        code =
            dravik::test::host_jump([&] { kro_updateadapsurf(&opt->p, &r.m, c.nsurf, c.nline); });
      });
    });
    EXPECT_EQ(code, c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(r.m.tagsrf == nullptr, c.code != 0);
    EXPECT_EQ(r.m.taglin == nullptr, c.code != 0);
  }
}

TEST(SurfaceTags, MetricKindsAddUp) {
  struct Case {
    std::vector<std::string> words;
    std::vector<int> tag;
  };
  const std::vector<Case> cases = {
      {{"-recover-surf-ids", "2,2,4,9", "-geoapp-surf-ids", "4"}, {0, 2, 0, 3, 0}},
      {{"-recover-surf-ids", "1", "-geoapp-allsurf-ids"}, {3, 2, 2, 2, 2}},
      // Every wall keeps its shape by default; one word turns that off, a later one on.
      {{}, {2, 2, 2, 2, 2}},
      {{"-recover-surf-ids", "1", "-no-geoapp-surf"}, {1, 0, 0, 0, 0}},
      {{"-no-geoapp-surf", "-geoapp-allsurf-ids"}, {2, 2, 2, 2, 2}},
      // The walls layers grow from keep their shape as every other wall.
      {{"-bl-surf-ids", "2,4"}, {2, 2, 2, 2, 2}},
      {{"-bl-surf-ids", "2,4", "-no-geoapp-surf"}, {0, 0, 0, 0, 0}},
      {{"-bl-surf-ids", "2,4", "-geoapp-allsurf-ids"}, {2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    auto opt = parse(c.words);
    int n = 5;
    std::vector<int> tag(5, 9);
    kro_tagsurfmetric(&opt->p.ipar, &n, tag.data());
    EXPECT_EQ(tag, c.tag);
  }
  int64_t none = 0;
  int n = 1, tag = 9;
  kro_tagsurfmetric(&none, &n, &tag);
  EXPECT_EQ(tag, 9);
}

TEST(ReferenceCounts, LargestReferences) {
  Rec r;
  EXPECT_EQ(kro_nbrsurf(&r.m), 0);
  EXPECT_EQ(kro_nbrline(&r.m), 0);
  EXPECT_EQ(kro_nbrdomn(nullptr), 0);
  r.set_surfaces({2, 6, 1});
  r.set_domains({4, 11});
  int size = 64, nobj = 64, ierro = 0;
  gloinihashefr(r.izor(), &size, &nobj);
  int e1[4] = {1, 2, 1, 5}, e2[4] = {2, 3, 1, 3};
  glovaddhashefr(r.izor(), e1, &ierro);
  glovaddhashefr(r.izor(), e2, &ierro);
  EXPECT_EQ(kro_nbrsurf(&r.m), 6);
  EXPECT_EQ(kro_nbrline(&r.m), 5);
  EXPECT_EQ(kro_nbrdomn(&r.m), 11);
}

}  // namespace
