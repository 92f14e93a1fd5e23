#include "core/layer_kit_run/kit_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kit_layer/layer_kit.h"
#include "core/kit_layer/layer_kit_hooks.h"

namespace {

std::string write_file(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

std::vector<int> list_of(const int* list, int n) {
  return n > 0 ? std::vector<int>(list, list + n) : std::vector<int>{};
}

struct Parsed {
  KroBlmOptions o;
  int result;
  std::string out, err;
};

Parsed parse_text(const std::string& text) {
  const std::string path = write_file(dravik::test::temp_dir(), "case.bloom", text);
  Parsed p;
  dravik_allockroblmoptions(&p.o);
  p.err = dravik::test::capture_stderr(
      [&] { p.out = dravik::test::capture_stdout([&] { p.result = dravik_ParseBloomDataFile(path.c_str(), &p.o); }); });
  return p;
}

void release(KroBlmOptions& o) {
  free(o.BLRef);
  free(o.BLsRef);
  dravik_freeBloomOptions(&o);
}

TEST(BloomDataFile, KeywordsSetTheirFields) {
  struct Case {
    const char* text;
    std::function<void(const KroBlmOptions&)> check;
    const char* err;  // expected on the error stream, in order ("" for nothing)
  } cases[] = {
      {"NumberOfLayers 40\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrLay, 40); }, ""},
      // An integer written with a point reads only when nothing but zeros follow it.
      {"maximalnumberoflayers 12.0\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrLay, 12); }, ""},
      {"numberoflayers 12.\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrLay, 12); }, ""},
      {"maximalnumberoflayers 12.5\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrLay, 100); },
       "\n -- Invalid integer 12.5 (unrecognized character=.)"
       "\n -- PROBLEM WHILE READING BLOOM NUMBER OF LAYERS. LAST READ: 12.5"},
      {"growthrate 1.2x\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.GroRat, 1.3); },
       "\n -- Invalid double 1.2x (unrecognized character=x)"
       "\n -- PROBLEM WHILE READING BLOOM GROWTH RATE. LAST READ: 1.2x"},
      {"numberofconstantlayers 0\nmaximaldifferencebllevels -3\nelasticityfrequency 0\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(o.NbrCstBL, 1);
         EXPECT_EQ(o.MaxBLLvl, 0);
         EXPECT_EQ(o.MaxCptLay, 10);
       },
       ""},
      {"blreference 0 numberoflayers 7\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(o.NbrBLRef, 0);
         EXPECT_EQ(o.BLRef, nullptr);
         EXPECT_EQ(o.NbrLay, 7);
       },
       "\n -- INVALID NUMBER OF BL REFERENCES IN DATA FILE 0"},
      {"blperiodicimprintreference -2\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrBLpRef, 0); },
       "\n -- INVALID NUMBER OF BL PERIODIC IMPRINT REFERENCES IN DATA FILE -2"},
      {"blsymmetryreference 1 5\nblimprintreference 2 7 8\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(list_of(o.BLsRef, o.NbrBLsRef), (std::vector<int>{5, 7, 8}));
         EXPECT_EQ(o.NbrBLiRef, 0);
         EXPECT_EQ(o.BLiRef, nullptr);
       },
       ""},
      {"blreference 3 4 x 6\nnumberoflayers 2\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(list_of(o.BLRef, o.NbrBLRef), (std::vector<int>{4, 0, 0}));
         EXPECT_EQ(o.NbrLay, 2);
       },
       "\n -- Invalid integer x (unrecognized character=x)"
       "\n -- PROBLEM WHILE READING BL REFERENCES INDEX. LAST READ: x"},
      {"# numberoflayers 3\nNUMBEROFLAYERS 4 # trailing\n# last\ninitialspacing 1e-3\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(o.NbrLay, 4);
         EXPECT_EQ(o.SizIni, 1e-3);
       },
       ""},
      {"numberoflayers #5\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrLay, 100); },
       "\n -- Invalid integer #5 (unrecognized character=#)"
       "\n -- PROBLEM WHILE READING BLOOM NUMBER OF LAYERS. LAST READ: #5"},
      {"numberoflayers", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrLay, 100); }, ""},
      {"writeblgerms", [](const KroBlmOptions& o) { EXPECT_EQ(o.WriGrm, 0); }, ""},
      {"numberoflayers\n", [](const KroBlmOptions& o) { EXPECT_EQ(o.NbrLay, 100); },
       "\n -- End of file reached."
       "\n -- PROBLEM WHILE READING BLOOM NUMBER OF LAYERS. LAST READ: numberoflayers"},
      {"boundingboxstoppingcriteria 0 1 -2 2 0 3\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(o.BoxStp, 1);
         EXPECT_EQ(std::vector<double>(o.CrdBoxStp, o.CrdBoxStp + 6),
                   (std::vector<double>{0, 1, -2, 2, 0, 3}));
       },
       ""},
      {"singleblreferencevalue 12\nhybrid2boundarylayer\nwriteblgerms\nangqbf 170\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(o.SglRef, 1);
         EXPECT_EQ(o.SetBLRef, 12);
         EXPECT_EQ(o.EltTyp, 2);
         EXPECT_EQ(o.WriGrm, 1);
         EXPECT_EQ(o.angqbf, 170.0);
       },
       ""},
      {"minimallayersizeratio 0.5\nkeshblthickness 2\nruxablthickness 3\nunknownword 4\n",
       [](const KroBlmOptions& o) {
         EXPECT_EQ(o.MinLaySizRat, 0.5);
         EXPECT_EQ(o.BLThkQzt, 2.0);
         EXPECT_EQ(o.BLThk, 3.0);
       },
       ""},
  };
  for (const Case& c : cases) {
    Parsed p = parse_text(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(p.result, 0);
    c.check(p.o);
    EXPECT_EQ(p.err, c.err);
    release(p.o);
  }
}

TEST(BloomDataFile, FallsBackToTheDefaultFileThenToTheDefaults) {
  const std::string dir = dravik::test::temp_dir();
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  Parsed none;
  dravik_allockroblmoptions(&none.o);
  none.out = dravik::test::capture_stdout([&] { none.result = dravik_ParseBloomDataFile("", &none.o); });
  write_file(dir, "DEFAULT.bloom", "numberoflayers 8\n");
  Parsed fallback;
  dravik_allockroblmoptions(&fallback.o);
  fallback.out = dravik::test::capture_stdout(
      [&] { fallback.result = dravik_ParseBloomDataFile("missing.bloom", &fallback.o); });
  ASSERT_EQ(chdir(old), 0);

  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.out,
            "\n  -- Parse Bloom data file\n -- NO PARAMETER FILE FOUND FOR BLOOM MODULE. USE DEFAULT "
            "VALUES");
  KroBlmOptions defaults;
  dravik_allockroblmoptions(&defaults);
  EXPECT_EQ(none.o.NbrLay, 100);
  EXPECT_EQ(none.o.GroRat, 1.3);
  EXPECT_EQ(none.o.NbrCstBL, 1);
  EXPECT_EQ(none.o.MinBLMovRej, 0.6);
  EXPECT_EQ(none.o.CrdBoxStp[5], 1e30);
  EXPECT_EQ(none.o.SetBLRef, -1);
  EXPECT_EQ(fallback.result, 0);
  EXPECT_EQ(fallback.out, "\n  -- Parse Bloom data file\n  %% DEFAULT.bloom OPENED\n");
  EXPECT_EQ(fallback.o.NbrLay, 8);
}

// The option record against the file: each case parses `file`, applies `options` to a fresh
// option record and checks both records after the precedence rule.
TEST(BloomPrecedence, CommandLineOverFileAndFileIntoTheOptionRecord) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(DravikParser&)> options;
    std::function<void(const DravikParser&, const KroBlmOptions&)> check;
  } cases[] = {
      {"hybrid wins over the file", "fulltetsboundarylayer\n",
       [](DravikParser& p) { p.blHybrid = 1; },
       [](const DravikParser&, const KroBlmOptions& o) { EXPECT_EQ(o.EltTyp, 1); }},
      {"no hybrid: tetrahedra", "hybrid1boundarylayer\n", [](DravikParser&) {},
       [](const DravikParser&, const KroBlmOptions& o) { EXPECT_EQ(o.EltTyp, 0); }},
      {"maximal rate from the file's rate", "growthrate 1.15\n", [](DravikParser&) {},
       [](const DravikParser& p, const KroBlmOptions& o) {
         EXPECT_EQ(o.MaxGroRat, 1.15);
         EXPECT_EQ(p.blFac, 1.15);
       }},
      {"maximal rate from the option's rate", "growthrate 1.15\n",
       [](DravikParser& p) { p.blFac = 1.4; },
       [](const DravikParser&, const KroBlmOptions& o) {
         EXPECT_EQ(o.GroRat, 1.4);
         EXPECT_EQ(o.MaxGroRat, 1.4);
       }},
      {"given maximal rate", "maximalgrowthrate 2\n", [](DravikParser& p) { p.blMaxFac = 1.7; },
       [](const DravikParser&, const KroBlmOptions& o) { EXPECT_EQ(o.MaxGroRat, 1.7); }},
      {"spacing and layers from the file", "initialspacing 0.02\nnumberoflayers 9\n",
       [](DravikParser&) {},
       [](const DravikParser& p, const KroBlmOptions& o) {
         EXPECT_EQ(p.blSiz, 0.02);
         EXPECT_EQ(p.blNbrLay, 9);
         EXPECT_EQ(p.blNbrFixLay, 1);
         EXPECT_EQ(p.blAccFac, 1.0);
         EXPECT_EQ(o.SizIni, 0.02);
       }},
      {"spacing and layers from the options", "initialspacing 0.02\nnumberoflayers 9\n",
       [](DravikParser& p) {
         p.blSiz = 0.01;
         p.blNbrLay = 3;
         p.blNbrFixLay = 2;
         p.blAccFac = 1.1;
       },
       [](const DravikParser& p, const KroBlmOptions& o) {
         EXPECT_EQ(o.SizIni, 0.01);
         EXPECT_EQ(o.NbrLay, 3);
         EXPECT_EQ(o.NbrCstBL, 2);
         EXPECT_EQ(o.AccGroRat, 1.1);
         EXPECT_EQ(p.blSiz, 0.01);
       }},
      {"the option's wall list replaces the file's", "blreference 2 7 8\n",
       [](DravikParser& p) {
         p.NbrBlSurf = 1;
         p.BlSurfId = static_cast<int*>(malloc(sizeof(int)));
         p.BlSurfId[0] = 5;
       },
       [](const DravikParser& p, const KroBlmOptions& o) {
         EXPECT_EQ(o.BLRef, p.BlSurfId);
         EXPECT_EQ(list_of(o.BLRef, o.NbrBLRef), (std::vector<int>{5}));
       }},
      {"the file's lists go to the option record", "blreference 2 7 8\nblsymmetryreference 1 3\n",
       [](DravikParser&) {},
       [](const DravikParser& p, const KroBlmOptions& o) {
         EXPECT_EQ(p.BlSurfId, o.BLRef);
         EXPECT_EQ(list_of(p.BlSurfId, p.NbrBlSurf), (std::vector<int>{7, 8}));
         EXPECT_EQ(list_of(p.BlSymId, p.NbrBlSym), (std::vector<int>{3}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed f = parse_text(c.file);
    DravikParser par;
    dravik_IniParser(&par);
    c.options(par);
    dravik_setkroblmoptions(&par, &f.o);
    c.check(par, f.o);
    dravik_freeBloomOptions(&f.o);
    dravik_FreeParser(&par);  // owns every list now
  }
}

TEST(BloomParameters, CallsTheKitInItsThirtyThreeSteps) {
  KroBlmOptions o;
  dravik_allockroblmoptions(&o);
  o.EltTyp = 1;
  o.NbrLay = 3;
  o.GroRat = 1.2;
  o.MaxGroRat = 1.2;
  o.SizIni = 0.01;
  int wall[] = {5}, sym[] = {5}, per[] = {9};
  o.NbrBLRef = 1, o.BLRef = wall;
  o.NbrBLsRef = 1, o.BLsRef = sym;
  o.NbrBLpRef = 1, o.BLpRef = per;
  o.angqbf = 120.0;
  const std::string out = dravik::test::capture_stdout([&] { dravik_setbloomparameters(&o); });
  EXPECT_EQ(out, "\n  --- Set bloom3 parameters\n");
  const std::vector<std::string> want = {
      "bloom3_set_mode 1",
      "ug_set_prog_param_function2",
      "bloom3_set_param 1 2",
      "bloom3_set_int_param mmsg 2",
      "bloom3_set_int_param Set_Vol_ID_Flag 1",
      "bloom3_set_char_param Output_Grid_File_Name ruxa.b8.ugrid",
      "bloom3_set_int_param mblelc 1",
      "bloom3_set_int_param nbl 3",
      "bloom3_set_double_param cdfrbl 1.2",
      "bloom3_set_double_param cdfrblm 1.2",
      "bloom3_set_double_param dcdfrbl 1",
      "bloom3_set_int_param iblri 1",
      "bloom3_set_double_param dsdef 0.01",
      "bloom3_set_double_param cblmvmin 0.59999999999999998",
      "bloom3_set_double_param deldef -1",
      "bloom3_set_int_param mblchkv 1",
      "bloom3_set_int_param mblend 0",
      "bloom3_set_int_param nbldiff 0",
      "bloom3_set_int_param_vector BL_IDs 1 5",
      "bloom3_set_int_param_vector Int_IDs 2 5 9",
      "bloom3_set_int_param_vector PS_IDs 1 9",
      "bloom3_set_double_param cblmnr 1",
      "bloom3_set_double_param cblmnrmin 1",
      "bloom3_set_int_param mbv_mode 2",
      "bloom3_set_double_param cbldsm 0",
      "bloom3_set_int_param mw_merged 0",
      "bloom3_set_int_param mw_bl 1",
      "bloom3_set_int_param mw_separate 0",
      "bloom3_set_double_param angblqmax 179.90000000000001",
      "bloom3_set_double_param angblqmaxd 179.90000000000001",
      "bloom3_set_double_param angblqmaxd2 179.90000000000001",
      "bloom3_set_double_param angqbf 179.99000000000001",
      "bloom3_set_double_param angblqfmax 179.99000000000001",
      "bloom3_set_double_param angblqfmax2 179.99000000000001",
      "bloom3_set_double_param angqbf 120",
      "bloom3_check_param",
  };
  EXPECT_EQ(dravik::detail::kit_call_log(), want);
  double d = 0;
  ASSERT_TRUE(dravik::detail::kit_double_param("angqbf", &d));
  EXPECT_EQ(d, 120.0);
  bloom3_cleanup();
}

TEST(BloomParameters, ListsWithoutEntriesHandNoneOnAndGermsOnlyWhenAsked) {
  KroBlmOptions o;
  dravik_allockroblmoptions(&o);
  o.WriGrm = 1;
  o.NbrBLRef = -3;  // a count no list stands behind
  dravik::test::capture_stdout([&] { dravik_setbloomparameters(&o); });
  const auto& log = dravik::detail::kit_call_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "bloom3_set_int_param m_get_inbin 1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "bloom3_set_int_param_vector BL_IDs 0"), log.end());
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("Int_IDs"), std::string::npos);
    EXPECT_EQ(line.find("PS_IDs"), std::string::npos);
  }
  bloom3_cleanup();
}

}  // namespace
