// The metric tool's command line: options to record, warnings, the output name, the usage.
#include "ruzarezo/tool/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

struct Parsed {
  RuZarezoParser par;
  std::string out;
};

Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "ruzarezo");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  Parsed p;
  p.out = dravik::test::capture_stdout(
      [&] { gpk_parser(static_cast<int>(argv.size()), argv.data(), &p.par); });
  return p;
}

std::string str(const char* s) { return s == nullptr ? "<null>" : s; }

const char* const kIgnoring = "  ## WARNING: RUZAREZO: IGNORING COMMAND LINE ARGUMENT: ";

struct Case {
  std::vector<std::string> args;
  std::string inp, outNam, sol, fun, srf, par;
  int mod, pk, srfMod;
  double cmp, nrm, erp, hmax;
  std::string printed;
};

TEST(CommandLine, OptionsToRecord) {
  const std::string none = "<null>";
  const Case cases[] = {
      {{}, none, none, none, none, none, none, 1, 1, 0, 1.0, 2.0, -1.0, 100.0, ""},
      {{"-in", "a.meshb", "-in", "b.meshb"},
       "a.meshb",
       "a.o",
       none,
       none,
       none,
       none,
       1,
       1,
       0,
       1.0,
       2.0,
       -1.0,
       100.0,
       std::string(kIgnoring) + "-in \n" + kIgnoring + "b.meshb \n"},
      {{"-in"},
       none,
       none,
       none,
       none,
       none,
       none,
       1,
       1,
       0,
       1.0,
       2.0,
       -1.0,
       100.0,
       "  ## WARNING : RUZAREZO: PARSER: NO FILE NAME GIVEN \n"},
      {{"-in", "-out", "x"},
       none,
       "x",
       none,
       none,
       none,
       none,
       1,
       1,
       0,
       1.0,
       2.0,
       -1.0,
       100.0,
       "  ## WARNING: RUZAREZO: PARSER: NO FILE NAME GIVEN \n"},
      {{"-sol", "-pk"}, none, none, "-pk", none, none, none, 1, 1, 0, 1.0, 2.0, -1.0, 100.0, ""},
      {{"-errlp"}, none, none, none, none, none, none, 2, 1, 0, 1.0, 2.0, 2.0, 100.0, ""},
      // An exponent followed by the degree (an option word in its place ends the run).
      {{"-errlp", "3", "-pk", "3"},
       none,
       none,
       none,
       none,
       none,
       none,
       2,
       3,
       0,
       1.0,
       2.0,
       3.0,
       100.0,
       ""},
      {{"-errlp", "2", "-surf", "g.iges"},
       none,
       none,
       none,
       none,
       "g.iges",
       none,
       3,
       1,
       1,
       1.0,
       2.0,
       2.0,
       100.0,
       ""},
      {{"-surf", "g.iges", "-errlp", "2"},
       none,
       none,
       none,
       none,
       "g.iges",
       none,
       2,
       1,
       1,
       1.0,
       2.0,
       2.0,
       100.0,
       ""},
      {{"-lp", "3", "-c", "5000", "-hmax", "1e-30", "-pk", "10"},
       none,
       none,
       none,
       none,
       none,
       none,
       1,
       10,
       0,
       5000.0,
       3.0,
       -1.0,
       1e-30,
       ""},
      {{"-cmax", "4"},
       none,
       none,
       none,
       none,
       none,
       none,
       1,
       1,
       0,
       1.0,
       2.0,
       -1.0,
       100.0,
       std::string(kIgnoring) + "-cmax \n" + kIgnoring + "4 \n"},
      {{"-in", "x.meshb.meshb"},
       "x.meshb.meshb",
       "x.o",
       none,
       none,
       none,
       none,
       1,
       1,
       0,
       1.0,
       2.0,
       -1.0,
       100.0,
       ""},
      {{"-in", "wing.mesh", "-fun", "3", "-pk", "2"},
       "wing.mesh",
       "wing.mesh.o",
       none,
       "3",
       none,
       none,
       1,
       2,
       0,
       1.0,
       2.0,
       -1.0,
       100.0,
       ""},
      {{"-buildSurf", "s.brep", "-par", "p", "-solwrite"},
       none,
       none,
       none,
       none,
       "s.brep",
       "p",
       3,
       1,
       1,
       1.0,
       2.0,
       -1.0,
       100.0,
       ""},
      {{"-pktests", "-c"},
       none,
       none,
       none,
       none,
       none,
       none,
       4,
       1,
       0,
       1.0,
       2.0,
       -1.0,
       100.0,
       "  ## WARNING: RUZAREZO: PARSER: NO COMPLEXITY GIVEN \n"},
      {{"-surf"},
       none,
       none,
       none,
       none,
       none,
       none,
       1,
       1,
       1,
       1.0,
       2.0,
       -1.0,
       100.0,
       "  ## WARNING: RUZAREZO: PARSER: NO GEOMETRY NAME GIVEN \n"},
      // A face index needs the geometry it picks a face from.
      {{"-par", "-surf", "g", "-body", "2", "-face", "3"},
       none,
       none,
       none,
       none,
       "g",
       none,
       1,
       1,
       1,
       1.0,
       2.0,
       -1.0,
       100.0,
       "  ## WARNING: RUZAREZO: PARSER: NO FILE NAME GIVEN FOR PARAMETERS SPACE\n"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    Parsed p = parse(c.args);
    EXPECT_EQ(str(p.par.InpNam), c.inp);
    EXPECT_EQ(str(p.par.OutNam), c.outNam);
    EXPECT_EQ(str(p.par.SolNam), c.sol);
    EXPECT_EQ(str(p.par.FunNam), c.fun);
    EXPECT_EQ(str(p.par.SrfNam), c.srf);
    EXPECT_EQ(str(p.par.ParNam), c.par);
    EXPECT_EQ(str(p.par.HesNam), none);
    EXPECT_EQ(p.par.Mod, c.mod);
    EXPECT_EQ(p.par.pk, c.pk);
    EXPECT_EQ(p.par.srfMod, c.srfMod);
    EXPECT_EQ(p.par.cmp, c.cmp);
    EXPECT_EQ(p.par.nrm, c.nrm);
    EXPECT_EQ(p.par.erp, c.erp);
    EXPECT_EQ(p.par.hmax, c.hmax);
    EXPECT_EQ(p.par.cmpMax, -1.0);
    EXPECT_EQ(p.out, c.printed);
    gpk_freeparser(&p.par);
  }
  Parsed p = parse(
      {"-par", "-surf", "g.iges", "-body", "2", "-face", "3", "-polMod", "2", "-shkMod", "1"});
  EXPECT_EQ(p.par.body, 2);
  EXPECT_EQ(p.par.face, 3);
  EXPECT_EQ(p.par.polMod, 2);
  EXPECT_EQ(p.par.shkMod, 1);
  gpk_freeparser(&p.par);
}

// A value outside what its option takes ends the parse with the usage code, naming the option
// and the word: no sign is dropped, no degree overflows the node counts.
TEST(CommandLine, ValuesOutOfRangeEndTheRun) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-c", "-5"}, "  ## ERROR: RUZAREZO: -c TAKES A COMPLEXITY > 0, NOT -5 \n"},
      {{"-c", "0"}, "-c TAKES A COMPLEXITY > 0, NOT 0 \n"},
      {{"-c", "abc"}, "-c TAKES A COMPLEXITY > 0, NOT abc \n"},
      {{"-lp", "0"}, "-lp TAKES A NORM EXPONENT IN [1, 100], NOT 0 \n"},
      {{"-lp", "-1"}, "-lp TAKES A NORM EXPONENT IN [1, 100], NOT -1 \n"},
      {{"-lp", "-3", "-c", "-5000", "-hmax", "-1"},
       "-lp TAKES A NORM EXPONENT IN [1, 100], NOT -3 \n"},
      // The p-th powers of the errors would leave the doubles.
      {{"-lp", "101"}, "-lp TAKES A NORM EXPONENT IN [1, 100], NOT 101 \n"},
      {{"-lp", "1e300"}, "-lp TAKES A NORM EXPONENT IN [1, 100], NOT 1e300 \n"},
      {{"-hmax", "nan"}, "-hmax TAKES A FINITE SIZE >= 1e-30, NOT nan \n"},
      {{"-hmax", "-1"}, "-hmax TAKES A FINITE SIZE >= 1e-30, NOT -1 \n"},
      {{"-hmax", "inf"}, "-hmax TAKES A FINITE SIZE >= 1e-30, NOT inf \n"},
      {{"-pk", "0"}, "-pk TAKES A DEGREE IN [1, 10], NOT 0 \n"},
      {{"-pk", "11"}, "-pk TAKES A DEGREE IN [1, 10], NOT 11 \n"},
      {{"-pk", "1300"}, "-pk TAKES A DEGREE IN [1, 10], NOT 1300 \n"},
      {{"-pk", "4294967298"}, "-pk TAKES A DEGREE IN [1, 10], NOT 4294967298 \n"},
      {{"-in", "a.meshb", "-pk", "2x"}, "-pk TAKES A DEGREE IN [1, 10], NOT 2x \n"},
      // Modes the metric does not build, and face indices with no geometry to pick them from,
      // would leave the metric as it is.
      {{"-polMod", "5"},
       "-polMod TAKES 2 (THE SECOND-ORDER FACTORIZATION, THE ONLY ONE BUILT), "
       "NOT 5 \n"},
      {{"-polMod", "0"},
       "-polMod TAKES 2 (THE SECOND-ORDER FACTORIZATION, THE ONLY ONE BUILT), "
       "NOT 0 \n"},
      {{"-shkMod", "7"}, "-shkMod TAKES 0 (NO SHOCK DETECTION) OR 1 (SHOCK DETECTION), NOT 7 \n"},
      {{"-in", "a.meshb", "-body", "2"},
       "-body AND -face PICK A FACE OF THE -surf OR -buildSurf "
       "GEOMETRY, WHICH IS NOT GIVEN \n"},
      {{"-face", "3", "-in", "a.meshb"},
       "-body AND -face PICK A FACE OF THE -surf OR -buildSurf "
       "GEOMETRY, WHICH IS NOT GIVEN \n"},
      // The exponent is taken whatever follows: an option word is no exponent.
      {{"-errlp", "-pk", "3"}, "-errlp TAKES A WHOLE NORM EXPONENT IN [1, 100], NOT -pk \n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = c.args;
    words.insert(words.begin(), "ruzarezo");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    RuZarezoParser par;
    int code = 0;
    std::string out;
    const std::string err = dravik::test::capture_stderr([&] {
      out = dravik::test::capture_stdout([&] {
        code = dravik::catch_exit(
            [&] { gpk_parser(static_cast<int>(argv.size()), argv.data(), &par); });
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_USAGE) << c.args[1];
    // Said once, on standard error: a terminal shows both streams.
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(out.find(c.says), std::string::npos) << out;
    gpk_freeparser(&par);
  }
}

TEST(CommandLine, ReleaseTwiceAndNullRecord) {
  Parsed p = parse({"-in", "a.mesh", "-sol", "s", "-fun", "1", "-surf", "g", "-par", "q"});
  gpk_freeparser(&p.par);
  EXPECT_EQ(p.par.InpNam, nullptr);
  EXPECT_EQ(p.par.OutNam, nullptr);
  EXPECT_EQ(p.par.SrfNam, nullptr);
  gpk_freeparser(&p.par);  // nothing left to free
  gpk_freeparser(nullptr);
  gpk_iniparser(nullptr);
}

TEST(CommandLine, EchoAndUsage) {
  char a0[] = "ruzarezo", a1[] = "-in", a2[] = "sq.meshb";
  char* argv[] = {a0, a1, a2};
  EXPECT_EQ(dravik::test::capture_stdout([&] { gpk_commandLine(3, argv); }),
            "\n  Command line:  ruzarezo  -in  sq.meshb \n\n");
  const std::string usage = dravik::test::capture_stdout([] { gpk_usage(); });
  EXPECT_EQ(usage.rfind("\nusage : ruzarezo -in file [options..]\n", 0), 0u);
  EXPECT_NE(usage.find("\n -out        file        : name of the output mesh file,                "
                       "           format .mesh or .meshb \n"),
            std::string::npos);
  EXPECT_NE(usage.find("\n -buildSurf  file        : name of the input parameter mesh           "
                       "             format .mesh or .meshb\n"),
            std::string::npos);
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 22);
}

}  // namespace
