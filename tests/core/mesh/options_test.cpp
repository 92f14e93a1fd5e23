#include "core/mesh/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "parse_helper.h"

namespace {

using dravik::test::Record;

TEST(OptionRecord, DefaultsAfterInitialisation) {
  Record r;
  const DravikParser& p = r.p;
  EXPECT_EQ(p.ipar, reinterpret_cast<int64_t>(&r.p));
  EXPECT_EQ(p.ErrStrSiz, 2056);
  ASSERT_NE(p.ErrStr, nullptr);
  EXPECT_STREQ(p.ErrStr, "");
  EXPECT_EQ(p.ErrSkip, 0);
  EXPECT_EQ(p.InpNam, nullptr);
  EXPECT_EQ(p.UcadNam, nullptr);
  EXPECT_EQ(p.AdapSurfId, nullptr);
  EXPECT_EQ(p.NbrAdapSurf, 0);
  EXPECT_STREQ(p.BLDataFileName, "");

  struct IntDefault {
    const char* name;
    int value, expected;
  };
  const IntDefault ints[] = {
      {"MemCoef", p.MemCoef, -1},
      {"RdgLin", p.RdgLin, 1},
      {"RdgSrf", p.RdgSrf, 1},
      {"SurfTyp", p.SurfTyp, 3},
      {"Vol", p.Vol, 1},
      {"Swap", p.Swap, 1},
      {"nunit", p.nunit, 1},
      {"BLOptbllay", p.BLOptbllay, 1},
      {"BLSwapbllay", p.BLSwapbllay, 1},
      {"BLUpdateNormal", p.BLUpdateNormal, 1},
      {"BLNorSmo", p.BLNorSmo, 1},
      {"htar", p.htar, 1},
      {"HesTyp", p.HesTyp, 1},
      {"bdryHes", p.bdryHes, 1},
      {"Aniso", p.Aniso, 1},
      {"Verbose", p.Verbose, 1},
      {"Smoo", p.Smoo, 1},
      {"VolSwpCav", p.VolSwpCav, 2},
      {"VolSmo", p.VolSmo, 1},
      {"VolSwp", p.VolSwp, 1},
      {"SrfSmo", p.SrfSmo, 0},
      {"VolNew", p.VolNew, 1},
      {"Steiner", p.Steiner, 2},
      {"hStrict", p.hStrict, 1},
      {"UseFork", p.UseFork, 1},
      {"P3Proj", p.P3Proj, 1},
      {"TetRef", p.TetRef, 1},
      {"SurfMet", p.SurfMet, 1},
      {"split", p.split, 1},
      {"gather", p.gather, 1},
      {"itfref", p.itfref, -1},
      {"SmpMod", p.SmpMod, -1},
      {"nproc", p.nproc, 0},
      {"GenVol", p.GenVol, 0},
      {"HnorSet", p.HnorSet, 0},
  };
  for (const auto& d : ints) EXPECT_EQ(d.value, d.expected) << d.name;

  struct RealDefault {
    const char* name;
    double value, expected;
  };
  const RealDefault reals[] = {
      {"MaxGb", p.MaxGb, -1.0},
      {"RdgTol", p.RdgTol, 160.0},
      {"cfac", p.cfac, 1.0},
      {"tunit", p.tunit, 0.94},
      {"CheckSrfEps", p.CheckSrfEps, 1e-12},
      {"hmax", p.hmax, 1e30},
      {"hmin", p.hmin, 0.0},
      {"rmax", p.rmax, -1.0},
      {"hnor", p.hnor, -1.0},
      {"htarVal", p.htarVal, -1.0},
      {"hgra", p.hgra, -1.0},
      {"cmp", p.cmp, -1.0},
      {"nrm", p.nrm, 0.0},
      {"GeoApp", p.GeoApp, 0.8},
      {"GeoTol", p.GeoTol, -1.0},
      {"blAccFac", p.blAccFac, 1.0},
      {"blFac", p.blFac, -1.0},
      {"VolCritSmo", p.VolCritSmo, -1.0},
      {"Yplus", p.Yplus, -1.0},
      {"BlHessCor", p.BlHessCor, 0.0},
  };
  for (const auto& d : reals) EXPECT_EQ(d.value, d.expected) << d.name;
}

TEST(OptionRecord, NullRecordsAreIgnored) {
  dravik_IniParser(nullptr);
  dravik_FreeParser(nullptr);
  Record r;
  dravik_CopyParser(nullptr, &r.p);
  dravik_CopyParser(&r.p, nullptr);
}

TEST(OptionRecord, CopyOwnsItsNamesAndCarriesSettingsButNotLists) {
  auto src = dravik::test::parse({"-in", "wing", "-hmax", "2.5", "-bl-data", "layers.txt",
                                  "-adap-surf-ids", "1,2", "-insert", "pts", "-exit-source",
                                  "-fullpk", "-hnor-min"});
  src->p.UcadNam = strdup("user.so");  // as a host that loaded the library itself would
  src->p.Bloom = 1;
  src->p.MemCoef = 7;

  Record des;
  dravik_CopyParser(&des.p, &src->p);
  ASSERT_NE(des.p.InpNam, nullptr);
  EXPECT_STREQ(des.p.InpNam, "wing");
  EXPECT_NE(des.p.InpNam, src->p.InpNam);
  ASSERT_NE(des.p.UcadNam, nullptr);
  EXPECT_STREQ(des.p.UcadNam, "user.so");
  EXPECT_NE(des.p.UcadNam, src->p.UcadNam);
  EXPECT_EQ(des.p.hmax, 2.5);
  EXPECT_EQ(des.p.MemCoef, 7);
  EXPECT_EQ(des.p.HnorSet, 1);
  EXPECT_STREQ(des.p.BLDataFileName, "layers.txt");

  // Not carried by a copy.
  EXPECT_EQ(des.p.ipar, reinterpret_cast<int64_t>(&des.p));
  EXPECT_EQ(des.p.AdapSurfId, nullptr);
  EXPECT_EQ(des.p.NbrAdapSurf, 0);
  EXPECT_EQ(des.p.InsNam, nullptr);
  EXPECT_EQ(des.p.ExitSrc, 0);
  EXPECT_EQ(des.p.FullPk, 0);
  EXPECT_EQ(des.p.Bloom, 0);
  EXPECT_STREQ(des.p.ErrStr, "");
  // Both records are released by their destructors: two different strings, no double free.
}

TEST(OptionRecord, CopyOverNamesAlreadyHeldReplacesThem) {
  auto src = dravik::test::parse({"-in", "a"});
  auto des = dravik::test::parse({"-in", "b", "-out", "keep"});
  dravik_CopyParser(&des->p, &src->p);
  EXPECT_STREQ(des->p.InpNam, "a");
  EXPECT_STREQ(des->p.OutNam, "keep");  // src has none: des keeps its own
}

TEST(OptionRecord, ReleaseTwiceIsHarmlessAndAllowsReinitialisation) {
  auto r = dravik::test::parse({"-in", "x", "-keep-domn-ids", "3-5", "-lp-fields", "2,4"});
  ASSERT_EQ(r->p.NbrKeepDomn, 3);
  ASSERT_EQ(r->p.NbrLpSol, 2);
  dravik_FreeParser(&r->p);
  EXPECT_EQ(r->p.ipar, 0);
  EXPECT_EQ(r->p.InpNam, nullptr);
  EXPECT_EQ(r->p.ErrStr, nullptr);
  EXPECT_EQ(r->p.KeepDomnId, nullptr);
  EXPECT_EQ(r->p.NbrKeepDomn, 0);
  EXPECT_EQ(r->p.LpSol, nullptr);
  EXPECT_EQ(r->p.NbrLpSol, 0);
  dravik_FreeParser(&r->p);
  dravik_IniParser(&r->p);
  EXPECT_EQ(r->p.ipar, reinterpret_cast<int64_t>(&r->p));
}

}  // namespace
