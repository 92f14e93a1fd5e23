#include "core/input/parser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/input/messages.h"
#include "kovala/kovala.h"
#include "parse_helper.h"

namespace {

using dravik::test::parse;
using P = DravikParser;

const std::string kW = "  ## WARNING: DRAVIK: PARSER: ";

std::string ignoring(const std::string& word) {
  return "  ## WARNING: Ignoring command line argument: " + word + " \n";
}

// The option words of the command line, as documented for users.
const char* const kVocabulary[] = {
    "-active-fields",
    "-adap-domn-ids",
    "-adap-line-ids",
    "-adap-surf-ids",
    "-allproc",
    "-allprocs",
    "-back",
    "-bdryhess-map",
    "-bl",
    "-bl-acc-factor",
    "-bl-angle-freeze",
    "-bl-data",
    "-bl-fixed-layer",
    "-bl-freeze",
    "-bl-grow-factor",
    "-bl-hessian-correction",
    "-bl-hybrid",
    "-bl-initial-spacing",
    "-bl-line-ids",
    "-bl-max-factor",
    "-bl-max-layer",
    "-bl-met-freeze",
    "-bl-no-freeze",
    "-bl-no-met-freeze",
    "-bl-no-normal-smoothing",
    "-bl-no-optbllay",
    "-bl-no-optim",
    "-bl-no-swap",
    "-bl-no-swapbllay",
    "-bl-no-update-normal",
    "-bl-normal-smoothing",
    "-bl-prepro",
    "-bl-report",
    "-bl-surf-ids",
    "-bl-sym-ids",
    "-bl-update-normal",
    "-blcut",
    "-blend-domn-ids",
    "-blgrad",
    "-blprepro",
    "-c",
    "-cad",
    "-cart3d",
    "-cart3d-only",
    "-cfac",
    "-cfacaniso",
    "-check-surf",
    "-check-surf-eps",
    "-cmax",
    "-complexity-fields",
    "-cubic-projection",
    "-dir",
    "-dirfun",
    "-discard-hessian-domn-ids",
    "-discard-hessian-yplus",
    "-dist",
    "-domn",
    "-egads",
    "-empty",
    "-err",
    "-err-cube",
    "-err-sphere",
    "-err-sphere-diff",
    "-error-fields",
    "-exact-grad",
    "-exact-hess",
    "-exit-source",
    "-fit-memory",
    "-frontal",
    "-fullpk",
    "-fun",
    "-gen2d",
    "-gen3d",
    "-geoapp",
    "-geoapp-allsurf-ids",
    "-geoapp-surf-ids",
    "-geodev",
    "-geotol",
    "-gmem",
    "-green",
    "-hess-map",
    "-hgrad",
    "-hgrad-map",
    "-hmax",
    "-hmax-fields",
    "-hmin",
    "-hmin-fields",
    "-hmsh",
    "-hmsh-line",
    "-hmsh-surf",
    "-hnor",
    "-hnor-max",
    "-hnor-mean",
    "-hnor-min",
    "-hstrict",
    "-htar",
    "-hybrid-domn-ids",
    "-ignore-corners",
    "-ignore-domn-ids",
    "-ignore-edges",
    "-ignore-negative-surf",
    "-ignore-surf-ids",
    "-ignore-tref",
    "-ignore-vol",
    "-imem",
    "-in",
    "-insert",
    "-inv-back",
    "-iso",
    "-itf-ref",
    "-itp",
    "-keep-domn-ids",
    "-keep-line-ids",
    "-keep-surf-ids",
    "-l2proj",
    "-line-only",
    "-linear-projection",
    "-logfile",
    "-lp-fields",
    "-lsq",
    "-mem",
    "-met",
    "-met-from",
    "-mpi",
    "-no-bdryhess",
    "-no-edg",
    "-no-geoapp-surf",
    "-no-hopt",
    "-no-htar",
    "-no-line",
    "-no-line-ridge-detection",
    "-no-quality-smoothing",
    "-no-rdg",
    "-no-ref",
    "-no-ridge-detection",
    "-no-smoothing",
    "-no-snew",
    "-no-sort",
    "-no-surf",
    "-no-surf-met",
    "-no-surf-ridge-detection",
    "-no-surface-smoothing",
    "-no-surface-swap",
    "-no-swap",
    "-no-vol",
    "-no-volume-spwap",
    "-nocor",
    "-noedg",
    "-nogather",
    "-nohopt",
    "-nohstrict",
    "-nohtar",
    "-noline",
    "-nolineridge",
    "-nolinrdg",
    "-nordg",
    "-noref",
    "-normalize-fields",
    "-nosmoothing",
    "-nosnew",
    "-nosort",
    "-nosplit",
    "-nosrfrdg",
    "-nosurf",
    "-nosurfridge",
    "-noswap",
    "-novol",
    "-npart",
    "-nproc",
    "-nrun",
    "-numdom",
    "-nunit",
    "-onebody",
    "-orient-vol",
    "-out",
    "-p",
    "-parallel",
    "-periodic-line",
    "-periodic-lines",
    "-periodic-surf",
    "-pk",
    "-pkgeom",
    "-prepro",
    "-propagate-surf-metric",
    "-pthread",
    "-q-surf-optim",
    "-q-surf-smoothing",
    "-q-surf-swap",
    "-q-vol-optim",
    "-q-vol-smoothing",
    "-q-vol-swap",
    "-qcavity-swap",
    "-qcavity-swap-remove",
    "-qno-smoothing",
    "-qno-surf-smoothing",
    "-qno-surf-swap",
    "-qno-vol-smoothing",
    "-qno-vol-swap",
    "-qreinsert",
    "-qstandard-swap",
    "-qtolqua-smoothing",
    "-quality-tolqua-smoothing",
    "-quality-uncheck-surf-smoothing",
    "-quality-uncheck-surf-swap",
    "-quality-uncheck-swap",
    "-quality-uncheck-vol-smoothing",
    "-qunchk-surf-smoothing",
    "-qunchk-surf-swap",
    "-qunchk-swap",
    "-qunchk-vol-smoothing",
    "-rdg-tol",
    "-rdgtol",
    "-recover-allsurf-ids",
    "-recover-surf-ids",
    "-reeb",
    "-repatch",
    "-restart-gid",
    "-ridge-tolerance",
    "-rmax",
    "-rmax-fields",
    "-sd",
    "-set-ref-line",
    "-signal",
    "-snew",
    "-sol",
    "-source",
    "-split-hybrid-domn",
    "-split-with",
    "-steiner",
    "-surf",
    "-surface-smoothing",
    "-surface-swap",
    "-tunit",
    "-ucad",
    "-v",
    "-vol",
    "-vold",
    "-volume-smoothing",
    "-volume-swap",
    "-wucad",
    "-yplus",
    "-zz",
};

TEST(ParserVocabulary, TableHoldsExactlyTheDocumentedWords) {
  const char* words[400];
  const int n = dravik::detail::parser_words(words, 400);
  ASSERT_LE(n, 400);
  std::multiset<std::string> table(words, words + n);
  std::set<std::string> expected(std::begin(kVocabulary), std::end(kVocabulary));
  EXPECT_EQ(expected.size(), 242u);
  EXPECT_EQ(table.size(), expected.size()) << "a word appears twice in the table";
  for (const auto& w : expected) EXPECT_EQ(table.count(w), 1u) << w;
  for (const auto& w : table) EXPECT_EQ(expected.count(w), 1u) << w;
}

// Each option word the help shows, read from its text, is one the parser takes.
TEST(ParserVocabulary, EveryWordOfTheHelpIsInTheTable) {
  const std::string help = dravik::test::capture_stdout([] { dravik_help(); });
  const char* words[400];
  const int n = dravik::detail::parser_words(words, 400);
  const std::set<std::string> table(words, words + n);
  std::istringstream text(help);
  int shown = 0;
  for (std::string token; text >> token;) {
    if (!token.empty() && token.back() == ',') token.pop_back();  // a row of aliases
    if (token.size() < 2 || token[0] != '-' || !std::isalpha(static_cast<unsigned char>(token[1])))
      continue;
    ++shown;
    EXPECT_EQ(table.count(token), 1u) << token;
  }
  EXPECT_GT(shown, 20);
}

TEST(ParserVocabulary, EveryWordIsTaken) {
  for (const char* w : kVocabulary) {
    if (strcmp(w, "-wucad") == 0) continue;  // ends the run; tested below
    std::unique_ptr<dravik::test::Record> r;
    dravik::test::capture_stderr([&] {
      dravik::test::capture_stdout([&] { r = parse({w, "v"}); });
    });
    EXPECT_EQ(r->warnings().find(ignoring(w)), std::string::npos) << w;
  }
}

struct Case {
  std::vector<std::string> words;
  std::function<bool(const P&)> holds;
  std::string warnings = "";
};

std::string describe(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) s += w + " ";
  return s;
}

void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    auto r = parse(c.words);
    EXPECT_TRUE(c.holds(r->p)) << describe(c.words);
    EXPECT_EQ(r->warnings(), c.warnings) << describe(c.words);
  }
}

TEST(Parser, SwitchesStoreTheirConstants) {
  run_cases({
      {{"-fit-memory"}, [](const P& p) { return p.FitMem == 1; }},
      {{"-no-ref"}, [](const P& p) { return p.NoRef == 1; }},
      {{"-ignore-surf-ids"}, [](const P& p) { return p.NoRef == 1; }},
      {{"-ignore-negative-surf"}, [](const P& p) { return p.IgnoreNegRef == 1; }},
      {{"-ignore-edges"}, [](const P& p) { return p.NoEdg == 1; }},
      {{"-nocor"}, [](const P& p) { return p.NoCor == 1; }},
      {{"-no-sort"}, [](const P& p) { return p.NoSort == 1; }},
      {{"-nordg"}, [](const P& p) { return p.RdgLin == 0 && p.RdgSrf == 0; }},
      {{"-nolinrdg"}, [](const P& p) { return p.RdgLin == 0 && p.RdgSrf == 1; }},
      {{"-nosurfridge"}, [](const P& p) { return p.RdgLin == 1 && p.RdgSrf == 0; }},
      {{"-bl"}, [](const P& p) { return p.BlTyp == 1; }},
      {{"-prepro"}, [](const P& p) { return p.Prepo == 1; }},
      {{"-novol"}, [](const P& p) { return p.Vol == -1; }},
      {{"-novol", "-vol"}, [](const P& p) { return p.Vol == 1; }},
      {{"-no-swap"}, [](const P& p) { return p.Swap == -1; }},
      {{"-nosurf"}, [](const P& p) { return p.SkipSrf == 1; }},
      {{"-noline"}, [](const P& p) { return p.SkipLin == 1; }},
      {{"-line-only"}, [](const P& p) { return p.SkipLin == 2; }},
      {{"-ignore-domn-ids"}, [](const P& p) { return p.TetRef == 0; }},
      {{"-split-hybrid-domn"}, [](const P& p) { return p.SplitHybrid == 1; }},
      {{"-hnor-max"}, [](const P& p) { return p.hnor == -2.0 && p.HnorSet == 1; }},
      {{"-hnor-mean"}, [](const P& p) { return p.hnor == -3.0; }},
      {{"-hmsh-surf"}, [](const P& p) { return p.hmsh == 2; }},
      {{"-hmsh-line"}, [](const P& p) { return p.hmsh == 3; }},
      {{"-no-htar"}, [](const P& p) { return p.htar == -1; }},
      {{"-zz"}, [](const P& p) { return p.HesTyp == 4; }},
      {{"-lsq"}, [](const P& p) { return p.HesTyp == 3; }},
      {{"-no-bdryhess"}, [](const P& p) { return p.bdryHes == 0; }},
      {{"-iso"}, [](const P& p) { return p.Aniso == 0; }},
      {{"-q-surf-optim", "-q-vol-optim"}, [](const P& p) { return p.Optim == 3; }},
      {{"-qno-vol-smoothing"}, [](const P& p) { return p.VolSmo == 0; }},
      {{"-no-volume-spwap"}, [](const P& p) { return p.VolSwp == 0; }},
      {{"-surface-swap"}, [](const P& p) { return p.SrfSwp == 1; }},
      {{"-qstandard-swap"}, [](const P& p) { return p.VolSwpCav == 0; }},
      {{"-qcavity-swap"}, [](const P& p) { return p.VolSwpCav == 1; }},
      {{"-bl-hessian-correction"}, [](const P& p) { return p.BlHessCor == 4.0; }},
      {{"-bl-no-optim", "-bl-no-swap"}, [](const P& p) { return !p.BLOptbllay && !p.BLSwapbllay; }},
      {{"-bl-no-optbllay"}, [](const P& p) { return !p.BLOptbllay && p.BLSwapbllay; }},
      {{"-bl-no-swapbllay"}, [](const P& p) { return p.BLOptbllay && !p.BLSwapbllay; }},
      {{"-bl-no-update-normal"}, [](const P& p) { return p.BLUpdateNormal == 0; }},
      {{"-bl-angle-freeze"}, [](const P& p) { return p.BLAngFreeze == 1; }},
      {{"-err-sphere"}, [](const P& p) { return p.Module == 1 && p.nrm == 1.0 && p.cmp == 100.0; }},
      {{"-err-sphere-diff"},
       [](const P& p) { return p.Module == 2 && p.nrm == 0.0 && p.cmp == -1.0; }},
      {{"-err-cube"}, [](const P& p) { return p.Module == 3 && p.nrm == 1.0 && p.cmp == 100.0; }},
      {{"-cart3d-only"}, [](const P& p) { return p.Cart3d == 1; }},
      {{"-frontal"}, [](const P& p) { return p.Cart3d == 3; }},
      {{"-gen2d"}, [](const P& p) { return p.GenVol == 2; }},
      {{"-linear-projection"}, [](const P& p) { return p.P3Proj == 0; }},
      {{"-nohstrict"}, [](const P& p) { return p.hStrict == 0; }},
      {{"-vold"}, [](const P& p) { return p.VolNew == 0; }},
      {{"-snew", "-nosnew"}, [](const P& p) { return p.SrfNew == 0; }},
      {{"-pthread"}, [](const P& p) { return p.UseFork == 0; }},
      {{"-nosplit", "-nogather"}, [](const P& p) { return p.split == 0 && p.gather == 0; }},
      {{"-mpi", "-parallel"}, [](const P& p) { return p.mpi == 1 && p.autop == 1; }},
      {{"-recover-allsurf-ids"}, [](const P& p) { return p.AllRecMetSurf == 1; }},
  });
}

TEST(Parser, SynonymsAndTheOtherWords) {
  auto list_is = [](const int* l, int n, std::vector<int> v) {
    return n == static_cast<int>(v.size()) && std::equal(v.begin(), v.end(), l);
  };
  run_cases({
      {{"-noref"}, [](const P& p) { return p.NoRef == 1; }},
      {{"-noedg"}, [](const P& p) { return p.NoEdg == 1; }},
      {{"-no-edg"}, [](const P& p) { return p.NoEdg == 1; }},
      {{"-ignore-corners"}, [](const P& p) { return p.NoCor == 1; }},
      {{"-nosort"}, [](const P& p) { return p.NoSort == 1; }},
      {{"-no-rdg"}, [](const P& p) { return p.RdgLin == 0 && p.RdgSrf == 0; }},
      {{"-no-ridge-detection"}, [](const P& p) { return p.RdgLin == 0 && p.RdgSrf == 0; }},
      {{"-no-line-ridge-detection"}, [](const P& p) { return p.RdgLin == 0 && p.RdgSrf == 1; }},
      {{"-nolineridge"}, [](const P& p) { return p.RdgLin == 0 && p.RdgSrf == 1; }},
      {{"-no-surf-ridge-detection"}, [](const P& p) { return p.RdgSrf == 0 && p.RdgLin == 1; }},
      {{"-nosrfrdg"}, [](const P& p) { return p.RdgSrf == 0 && p.RdgLin == 1; }},
      {{"-no-vol"}, [](const P& p) { return p.Vol == -1; }},
      {{"-no-surf"}, [](const P& p) { return p.SkipSrf == 1; }},
      {{"-no-line"}, [](const P& p) { return p.SkipLin == 1; }},
      {{"-check-surf"}, [](const P& p) { return p.CheckSrf == 1; }},
      {{"-orient-vol"}, [](const P& p) { return p.OriVol == 1; }},
      {{"-ignore-vol"}, [](const P& p) { return p.IgnoreVol == 1; }},
      {{"-inv-back"}, [](const P& p) { return p.InvBack == 1; }},
      {{"-ignore-tref"}, [](const P& p) { return p.TetRef == 0; }},
      {{"-nohopt"}, [](const P& p) { return p.nohopt == 1; }},
      {{"-no-hopt"}, [](const P& p) { return p.nohopt == 1; }},
      {{"-green"}, [](const P& p) { return p.HesTyp == 2; }},
      {{"-green", "-l2proj"}, [](const P& p) { return p.HesTyp == 1; }},
      {{"-bdryhess-map"}, [](const P& p) { return p.bdryHesMap == 1; }},
      {{"-hess-map"}, [](const P& p) { return p.HesMap == 1; }},
      {{"-exact-grad", "-exact-hess"},
       [](const P& p) { return p.ExactGra == 1 && p.ExactHes == 1; }},
      {{"-no-surf-met"}, [](const P& p) { return p.SurfMet == 0; }},
      {{"-propagate-surf-metric"}, [](const P& p) { return p.SrfMetVol == 1; }},
      {{"-no-smoothing"}, [](const P& p) { return p.Smoo == 0; }},
      {{"-qno-smoothing"}, [](const P& p) { return p.VolSmo == 0; }},
      {{"-no-quality-smoothing"}, [](const P& p) { return p.VolSmo == 0; }},
      {{"-qno-smoothing", "-q-vol-smoothing"}, [](const P& p) { return p.VolSmo == 1; }},
      {{"-qno-smoothing", "-volume-smoothing"}, [](const P& p) { return p.VolSmo == 1; }},
      {{"-qno-vol-swap"}, [](const P& p) { return p.VolSwp == 0; }},
      {{"-qno-vol-swap", "-q-vol-swap"}, [](const P& p) { return p.VolSwp == 1; }},
      {{"-qno-vol-swap", "-volume-swap"}, [](const P& p) { return p.VolSwp == 1; }},
      {{"-q-surf-smoothing"}, [](const P& p) { return p.SrfSmo == 1; }},
      {{"-surface-smoothing", "-qno-surf-smoothing"}, [](const P& p) { return p.SrfSmo == 0; }},
      {{"-surface-smoothing", "-no-surface-smoothing"}, [](const P& p) { return p.SrfSmo == 0; }},
      {{"-surface-smoothing"}, [](const P& p) { return p.SrfSmo == 1; }},
      {{"-q-surf-swap"}, [](const P& p) { return p.SrfSwp == 1; }},
      {{"-q-surf-swap", "-qno-surf-swap"}, [](const P& p) { return p.SrfSwp == 0; }},
      {{"-q-surf-swap", "-no-surface-swap"}, [](const P& p) { return p.SrfSwp == 0; }},
      {{"-qstandard-swap", "-qcavity-swap-remove"}, [](const P& p) { return p.VolSwpCav == 2; }},
      {{"-quality-uncheck-vol-smoothing", "-2"}, [](const P& p) { return p.VolCritSmo == 2.0; }},
      {{"-qunchk-surf-smoothing", "3"}, [](const P& p) { return p.SrfCritSmo == 3.0; }},
      {{"-quality-uncheck-surf-smoothing", "4"}, [](const P& p) { return p.SrfCritSmo == 4.0; }},
      {{"-quality-uncheck-swap", "5"}, [](const P& p) { return p.VolCritSwa == 5.0; }},
      {{"-qunchk-surf-swap", "-6"}, [](const P& p) { return p.SrfCritSwa == 6.0; }},
      {{"-quality-uncheck-surf-swap", "7"}, [](const P& p) { return p.SrfCritSwa == 7.0; }},
      {{"-bl-hybrid"}, [](const P& p) { return p.blHybrid == 1; }},
      {{"-bl-freeze", "5", "-bl-no-freeze"}, [](const P& p) { return p.BLFreeze == 0; }},
      {{"-bl-met-freeze", "2", "-bl-no-met-freeze"}, [](const P& p) { return p.BLMetFreeze == 0; }},
      {{"-bl-no-normal-smoothing"}, [](const P& p) { return p.BLNorSmo == 0; }},
      {{"-bl-no-normal-smoothing", "-bl-normal-smoothing"},
       [](const P& p) { return p.BLNorSmo == 1; }},
      {{"-bl-no-update-normal", "-bl-update-normal"},
       [](const P& p) { return p.BLUpdateNormal == 1; }},
      {{"-domn"}, [](const P& p) { return p.DravikFile == 1; }},
      {{"-reeb"}, [](const P& p) { return p.Reeb == 1; }},
      {{"-sd"}, [](const P& p) { return p.Sd == 1; }},
      {{"-set-ref-line"}, [](const P& p) { return p.SetRefLin == 1; }},
      {{"-repatch"}, [](const P& p) { return p.Repatch == 1; }},
      {{"-empty"}, [](const P& p) { return p.EmptyMesh == 1; }},
      {{"-signal"}, [](const P& p) { return p.Signal == 1; }},
      {{"-cart3d"}, [](const P& p) { return p.Cart3d == 2; }},
      {{"-gen3d"}, [](const P& p) { return p.GenVol == 1; }},
      {{"-pkgeom"}, [](const P& p) { return p.PkGeom == 1; }},
      {{"-linear-projection", "-cubic-projection"}, [](const P& p) { return p.P3Proj == 1; }},
      {{"-nohstrict", "-hstrict"}, [](const P& p) { return p.hStrict == 1; }},
      {{"-snew", "-no-snew"}, [](const P& p) { return p.SrfNew == 0; }},
      {{"-egads"}, [](const P& p) { return p.Egads == 1; }},
      {{"-onebody"}, [](const P& p) { return p.OneBody == 1; }},
      {{"-allproc"}, [](const P& p) { return p.nproc == GetNumberOfCores(); }},
      {{"-restart-gid"}, [](const P& p) { return p.ResGid == 1; }},
      {{"-geoapp-allsurf-ids"}, [](const P& p) { return p.AllGeoMetSurf == 1; }},
      {{"-no-geoapp-surf"}, [](const P& p) { return p.AllGeoMetSurf == -1; }},
      {{"-adap-line-ids", "4-6"},
       [=](const P& p) {
         return list_is(p.AdapLineId, p.NbrAdapLine, {4, 5, 6});
       }},
      {{"-hybrid-domn-ids", "2"},
       [=](const P& p) { return list_is(p.HybridDomnId, p.NbrHybridDomn, {2}); }},
      {{"-bl-line-ids", "1,3"},
       [=](const P& p) {
         return list_is(p.BlLineId, p.NbrBlLine, {1, 3});
       }},
      {{"-bl-sym-ids", "7"}, [=](const P& p) { return list_is(p.BlSymId, p.NbrBlSym, {7}); }},
      {{"-blend-domn-ids", "1-2"},
       [=](const P& p) {
         return list_is(p.BlendDomnId, p.NbrBlendDomn, {1, 2});
       }},
      {{"-discard-hessian-domn-ids", "9"},
       [=](const P& p) { return list_is(p.DisHesDomnId, p.NbrDisHesDomn, {9}); }},
      {{"-geoapp-surf-ids", "3,1"},
       [=](const P& p) {
         return list_is(p.GeoMetSurfId, p.NbrGeoMetSurf, {3, 1});
       }},
      {{"-recover-surf-ids", "5"},
       [=](const P& p) { return list_is(p.RecMetSurfId, p.NbrRecMetSurf, {5}); }},
      {{"-keep-line-ids", "8"},
       [=](const P& p) { return list_is(p.KeepLineId, p.NbrKeepLine, {8}); }},
      {{"-keep-surf-ids", "2,4"},
       [=](const P& p) {
         return list_is(p.KeepSurfId, p.NbrKeepSurf, {2, 4});
       }},
      {{"-active-fields", "1,0"},
       [=](const P& p) {
         return list_is(p.ActSol, p.NbrActSol, {1, 0});
       }},
      {{"-error-fields", "0.1"}, [](const P& p) { return p.NbrErrSol == 1 && p.ErrSol[0] == 0.1; }},
  });
}

TEST(Parser, ValuesAreReadAndCorrected) {
  run_cases({
      {{"-imem", "12"}, [](const P& p) { return p.MemCoef == 12; }},
      {{"-mem", "3x"}, [](const P& p) { return p.MemCoef == 3; }},
      {{"-gmem", "1.5"}, [](const P& p) { return p.MaxGb == 1.5; }},
      {{"-hgrad", "0.5"}, [](const P& p) { return p.hgra == 1.0; }},
      {{"-hgrad", "-1.3"}, [](const P& p) { return p.hgra == 1.3; }},
      {{"-blgrad", "0.2"}, [](const P& p) { return p.blHgra == 1.0; }},
      {{"-tunit", "3"}, [](const P& p) { return p.tunit == 1.0; }},
      {{"-tunit", "-2"}, [](const P& p) { return p.tunit == 0.0; }},
      {{"-tunit", "0.5"}, [](const P& p) { return p.tunit == 0.5; }},
      {{"-nproc", "-8"}, [](const P& p) { return p.nproc == 8; }},
      {{"-nunit", "-4"}, [](const P& p) { return p.nunit == 4; }},
      {{"-rdg-tol", "45.7"}, [](const P& p) { return p.RdgTol == 45.0; }},
      {{"-ridge-tolerance", "-30"}, [](const P& p) { return p.RdgTol == 30.0; }},
      {{"-blprepro", "3.9"}, [](const P& p) { return p.BLPrepo == 3; }},
      {{"-c", "-2000"}, [](const P& p) { return p.cmp == 2000.0; }},
      {{"-p", "-2"}, [](const P& p) { return p.nrm == 2.0; }},
      {{"-qunchk-swap", "-0.5"}, [](const P& p) { return p.VolCritSwa == 0.5; }},
      {{"-hmax", "-3"}, [](const P& p) { return p.hmax == -3.0; }},
      {{"-hmin", "abc"}, [](const P& p) { return p.hmin == 0.0; }},
      {{"-hmin", "nan"}, [](const P& p) { return p.hmin == 0.0; }},
      {{"-imem", "99999999999"}, [](const P& p) { return p.MemCoef == 2147483647; }},
      {{"-hnor", "0.25"}, [](const P& p) { return p.hnor == 0.25 && p.HnorSet == 1; }},
      {{"-v", "4"}, [](const P& p) { return p.Verbose == 4; }},
      {{"-surf", "2"}, [](const P& p) { return p.SurfTyp == 2; }},
      {{"-pk", "2"}, [](const P& p) { return p.GenPk == 2; }},
      {{"-itf-ref", "-3"}, [](const P& p) { return p.itfref == -3; }},
      {{"-geotol", "0.001"}, [](const P& p) { return p.GeoTol == 0.001; }},
      {{"-bl-grow-factor", "1.3"}, [](const P& p) { return p.blFac == 1.3; }},
      {{"-bl-grow-factor", "0.5"},
       [](const P& p) { return p.blFac == 1.0; },
       kW + "INVALID LAYER GROWING RATIO PROVIDED, SHOULD BE >= 1 AND IS 0.5 \n"},
      {{"-numdom", "7", "3"}, [](const P& p) { return p.NumDom[0] == 3 && p.NumDom[1] == 7; }},
      {{"-numdom", "7"}, [](const P& p) { return p.NumDom[0] == 0; }, ignoring("7")},
      {{"-htar", "0.2"}, [](const P& p) { return p.htar == 2 && p.htarVal == 0.2; }},
      {{"-htar", "-v", "2"}, [](const P& p) { return p.htar == 1 && p.Verbose == 2; }},
      {{"-htar", "0"}, [](const P& p) { return p.htar == 1; }, ignoring("0")},
      {{"-htar"}, [](const P& p) { return p.htar == 1; }},
      {{"-bl-freeze", "-bl-report"}, [](const P& p) { return p.BLFreeze == 1 && p.BLReport == 1; }},
      {{"-bl-freeze", "3"}, [](const P& p) { return p.BLFreeze == 3; }},
      {{"-bl-met-freeze"}, [](const P& p) { return p.BLMetFreeze == 1; }},
      {{"-allprocs", "-v", "0"},
       [](const P& p) { return p.nproc == GetNumberOfCores() && p.nproc > 0 && p.Verbose == 0; }},
      {{"-split-with", "hilbert"}, [](const P& p) { return p.SmpMod == 1 && p.NoSort == 0; }},
      {{"-split-with", "natural"}, [](const P& p) { return p.SmpMod == 1 && p.NoSort == 1; }},
      {{"-split-with", "bfs"}, [](const P& p) { return p.SmpMod == 2; }},
      {{"-split-with", "bfs-restart"}, [](const P& p) { return p.SmpMod == 3; }},
      {{"-split-with", "tet-ref"}, [](const P& p) { return p.SmpMod == 4; }},
      {{"-split-with", "metis", "-v", "3"},
       [](const P& p) { return p.SmpMod == -1 && p.Verbose == 3; },
       kW + "UNKNOWN PARTITIONNING METHOD metis\n"},
  });
}

TEST(Parser, NamesAreCopiedAndGuarded) {
  run_cases({
      {{"-in", "a.mesh", "-in", "b.mesh"},
       [](const P& p) { return strcmp(p.InpNam, "a.mesh") == 0; },
       ignoring("-in") + ignoring("b.mesh")},
      {{"-cad", "m.egads", "-dist", "d.sol"},
       [](const P& p) { return p.DstNam == nullptr && strcmp(p.CadNam, "m.egads") == 0; },
       ignoring("-dist") + ignoring("d.sol")},
      {{"-dist", "d.sol", "-cad", "m.egads"},
       [](const P& p) { return strcmp(p.DstNam, "d.sol") == 0; }},
      {{"-met", "m.sol", "-met-from", "x"},
       [](const P& p) { return p.MetFromNam == nullptr; },
       ignoring("-met-from") + ignoring("x")},
      {{"-met-from", "x", "-met", "m.sol"},
       [](const P& p) { return strcmp(p.MetFromNam, "x") == 0 && strcmp(p.MetNam, "m.sol") == 0; }},
      {{"-periodic-lines", "l.txt", "-periodic-line", "k.txt"},
       [](const P& p) { return strcmp(p.PerLin, "l.txt") == 0; },
       ignoring("-periodic-line") + ignoring("k.txt")},
      {{"-in", "-out", "x"},
       [](const P& p) { return p.InpNam == nullptr && strcmp(p.OutNam, "x") == 0; },
       kW + "NO FILE NAME GIVEN \n"},
      {{"-insert", "-v", "2"},
       [](const P& p) { return p.InsNam == nullptr && p.Verbose == 2; },
       kW + "NO FILE NAME GIVEN FOR INSERTION\n"},
      {{"-in"},
       [](const P& p) { return p.InpNam == nullptr; },
       "  ## WARNING : DRAVIK: PARSER: NO FILE NAME GIVEN \n"},
      {{"-insert"},
       [](const P& p) { return p.InsNam == nullptr; },
       "  ## WARNING : DRAVIK: PARSER: NO FILE NAME GIVEN FOR INSERTION\n"},
      {{"-bl-data", "layers.dat"},
       [](const P& p) { return strcmp(p.BLDataFileName, "layers.dat") == 0; }},
  });
}

TEST(Parser, ListsAreParsedAndReplaced) {
  auto r = parse({"-adap-surf-ids", "9", "-adap-surf-ids", "1,3-5,150", "-hmax-fields", "0.5,2"});
  ASSERT_EQ(r->p.NbrAdapSurf, 5);
  const int expected[] = {1, 3, 4, 5, 150};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r->p.AdapSurfId[k], expected[k]);
  ASSERT_EQ(r->p.NbrHmaxSol, 2);
  EXPECT_EQ(r->p.HmaxSol[0], 0.5);
  EXPECT_EQ(r->p.HmaxSol[1], 2.0);
  EXPECT_EQ(r->warnings(), "");
}

std::vector<int> int_list_of(const int* l, int n) {
  return l != nullptr ? std::vector<int>(l, l + n) : std::vector<int>();
}
std::vector<double> real_list_of(const double* l, int n) {
  return l != nullptr ? std::vector<double>(l, l + n) : std::vector<double>();
}
std::vector<int> iota_list(int first, int last) {
  std::vector<int> v;
  for (int k = first; k <= last; ++k) v.push_back(k);
  return v;
}

TEST(Parser, LongListsKeepTheirOrder) {
  std::string descending, reals;
  std::vector<int> down;
  std::vector<double> halves;
  for (int k = 1500; k >= 1; --k) {
    descending += std::to_string(k) + (k > 1 ? "," : "");
    down.push_back(k);
  }
  for (int k = 0; k < 2000; ++k) {
    reals += std::to_string(k) + ".5 ";
    halves.push_back(k + 0.5);
  }
  struct IntCase {
    std::string word;
    std::vector<int> values;
  };
  const IntCase ints[] = {
      {"1-2000", iota_list(1, 2000)},
      {descending, down},
      {"3000-4100,1-5",
       [] {
         auto v = iota_list(3000, 4100);
         for (int k = 1; k <= 5; ++k) v.push_back(k);
         return v;
       }()},
  };
  for (const auto& c : ints) {
    auto r = parse({"-adap-surf-ids", c.word});
    EXPECT_EQ(int_list_of(r->p.AdapSurfId, r->p.NbrAdapSurf), c.values) << c.word.substr(0, 40);
    EXPECT_EQ(r->warnings(), "");
  }
  auto r = parse({"-error-fields", reals});
  EXPECT_EQ(real_list_of(r->p.ErrSol, r->p.NbrErrSol), halves);
  EXPECT_EQ(r->warnings(), "");
}

TEST(Parser, ListTokensAreReadWhole) {
  const std::string zeros(200, '0');
  struct IntCase {
    std::string word;
    std::vector<int> values;
  };
  const IntCase ints[] = {
      {zeros + "7", {7}}, {"1," + zeros + "12-" + zeros + "14", {1, 12, 13, 14}},
      {"4:6", {4, 5, 6}}, {"-3--1", {-3, -2, -1}},
      {"10-2", {}},       {"5, ,6,", {5, 6}},
  };
  for (const auto& c : ints) {
    auto r = parse({"-keep-surf-ids", c.word});
    EXPECT_EQ(int_list_of(r->p.KeepSurfId, r->p.NbrKeepSurf), c.values) << c.word;
    EXPECT_EQ(r->warnings(), "") << c.word;
  }
  struct RealCase {
    std::string word;
    std::vector<double> values;
  };
  const RealCase reals[] = {
      {"7." + zeros + "1", {7.0}},
      {"0." + zeros + "7", {7e-201}},
      {"1e-3,-2.5", {1e-3, -2.5}},
  };
  for (const auto& c : reals) {
    auto r = parse({"-lp-fields", c.word});
    EXPECT_EQ(real_list_of(r->p.LpSol, r->p.NbrLpSol), c.values) << c.word;
    EXPECT_EQ(r->warnings(), "") << c.word;
  }
}

// A list that cannot be read whole is refused like a scalar value: an error in the buffer, the
// earlier list kept, the words after it parsed.
TEST(Parser, UnreadableListsAreRefusedWhole) {
  auto refused = [](const std::string& option, const std::string& value) {
    return "  ## ERROR: DRAVIK: PARSER: " + option + " VALUE " + value +
           " CANNOT BE READ, IGNORED \n";
  };
  struct Bad {
    std::string word;
    std::string message;
  };
  const Bad reals[] = {
      {"0.5,nan", refused("-hmax-fields", "nan")},
      {"NAN", refused("-hmax-fields", "NAN")},
      {"inf,1", refused("-hmax-fields", "inf")},
      {"1,-Infinity", refused("-hmax-fields", "-Infinity")},
      {"1e999", refused("-hmax-fields", "1e999")},
      {"0.5x", refused("-hmax-fields", "0.5x")},
      {"abc", refused("-hmax-fields", "abc")},
  };
  for (const auto& c : reals) {
    auto r = parse({"-hmax-fields", "1,2", "-hmax-fields", c.word, "-v", "2"});
    EXPECT_EQ(real_list_of(r->p.HmaxSol, r->p.NbrHmaxSol), (std::vector<double>{1, 2})) << c.word;
    EXPECT_EQ(r->p.Verbose, 2) << c.word;
    EXPECT_EQ(r->warnings(), c.message) << c.word;
  }
  const Bad ints[] = {
      {"1,x", refused("-bl-surf-ids", "x")},
      {"1.5", refused("-bl-surf-ids", "1.5")},
      {"7-", refused("-bl-surf-ids", "7-")},
      {"1-2-3", refused("-bl-surf-ids", "1-2-3")},
      {"3;4", refused("-bl-surf-ids", "3;4")},
      {"99999999999", refused("-bl-surf-ids", "99999999999")},
      {"1-2000000000",
       "  ## ERROR: DRAVIK: PARSER: -bl-surf-ids LIST TOO LONG (2000000000 VALUES, AT MOST "
       "16777216), IGNORED \n"},
  };
  for (const auto& c : ints) {
    auto r = parse({"-bl-surf-ids", "8,9", "-bl-surf-ids", c.word, "-v", "2"});
    EXPECT_EQ(int_list_of(r->p.BlSurfId, r->p.NbrBlSurf), (std::vector<int>{8, 9})) << c.word;
    EXPECT_EQ(r->p.Verbose, 2) << c.word;
    EXPECT_EQ(r->warnings(), c.message) << c.word;
  }
}

// Parses words that may hold null entries into a fresh record.
std::unique_ptr<dravik::test::Record> parse_raw(std::vector<const char*> words) {
  auto r = std::make_unique<dravik::test::Record>();
  dravik_Parser0(0, static_cast<int>(words.size()), const_cast<char**>(words.data()), &r->p);
  return r;
}

TEST(Parser, NullWordEndsTheVector) {
  struct NullCase {
    std::vector<const char*> words;
    std::function<bool(const P&)> holds;
    std::string warnings = "";
  };
  const NullCase cases[] = {
      {{nullptr, "-v", "2"}, [](const P& p) { return p.Verbose == 1; }},
      {{"-v", "2", nullptr, "-v", "3"}, [](const P& p) { return p.Verbose == 2; }},
      {{"-hmax", nullptr, "-v", "2"},
       [](const P& p) { return p.hmax == 1e30 && p.Verbose == 1; },
       kW + "NO MAXIMAL SIZE GIVEN \n"},
      {{"-in", nullptr, "a.mesh"},
       [](const P& p) { return p.InpNam == nullptr; },
       "  ## WARNING : DRAVIK: PARSER: NO FILE NAME GIVEN \n"},
      {{"-split-with", nullptr, "bfs"}, [](const P& p) { return p.SmpMod == -1; }},
      {{"-bl-data", nullptr, "x"}, [](const P& p) { return p.BLDataFileName[0] == '\0'; }},
      {{"-numdom", "3", nullptr, "5"},
       [](const P& p) { return p.NumDom[0] == 0 && p.NumDom[1] == 0; },
       ignoring("3")},
      {{"-ucad", nullptr, "x.so"},
       [](const P& p) { return p.ucad == 0; },
       kW + "NO USER-FUNCTION GIVEN FOR -ucad option \n"},
      {{"-bl-freeze", nullptr, "4"}, [](const P& p) { return p.BLFreeze == 1; }},
      {{"-htar", nullptr, "0.5"}, [](const P& p) { return p.htar == 1; }},
      {{"-adap-surf-ids", nullptr, "1"}, [](const P& p) { return p.NbrAdapSurf == 0; }},
  };
  for (const auto& c : cases) {
    std::vector<std::string> shown;
    for (const char* w : c.words) shown.push_back(w != nullptr ? w : "(null)");
    auto r = parse_raw(c.words);
    EXPECT_TRUE(c.holds(r->p)) << describe(shown);
    EXPECT_EQ(r->warnings(), c.warnings) << describe(shown);
  }
}

TEST(Parser, UnknownWordsAreSkippedWithAWarning) {
  auto r = parse({"-foo", "-v", "3", "--hmax", "7", "-HMAX", "1"});
  EXPECT_EQ(r->p.Verbose, 3);
  EXPECT_EQ(r->p.hmax, 1e30);
  EXPECT_EQ(r->warnings(), ignoring("-foo") + ignoring("--hmax") + ignoring("7") +
                               ignoring("-HMAX") + ignoring("1"));
}

TEST(Parser, MissingValueBuffersItsMessageAndStops) {
  struct Missing {
    const char* word;
    std::string message;  // empty: stops silently
  };
  const Missing cases[] = {
      {"-out", kW + "NO OUTPUT FILE NAME GIVEN \n"},
      {"-periodic-surf", kW + "NO SURFACE PERIODIC FILE PARAMETER GIVEN \n"},
      {"-periodic-line", kW + "NO LINE PERIODIC FILE PARAMETER GIVEN \n"},
      {"-met", kW + "NO METRIC SOLUTION FILE NAME GIVEN \n"},
      {"-met-from", kW + "NO METRIC SOLUTION FILE NAME GIVEN \n"},
      {"-dir", kW + "NO DIRECTION SOLUTION FILE NAME GIVEN \n"},
      {"-sol", kW + "NO SOLUTION FILE NAME GIVEN \n"},
      {"-back", kW + "NO BACKGROUND MESH FILE NAME GIVEN \n"},
      {"-cad", kW + "NO CAD MODEL FILE NAME GIVEN \n"},
      {"-dist", kW + "NO DISTANCE FILE NAME GIVEN \n"},
      {"-logfile", kW + "NO LOG  FILE NAME GIVEN \n"},
      {"-itp", kW + "NO INTERPOLATION FILE NAME GIVEN \n"},
      {"-source", kW + "NO SOURCE FILE NAME GIVEN \n"},
      {"-bl-initial-spacing", kW + "NO BOUNDARY LAYER SPACING GIVEN \n"},
      {"-bl-grow-factor", kW + "NO BOUNDARY LAYER GROWING RATIO PROVIDED \n"},
      {"-bl-acc-factor", kW + "NO BOUNDARY LAYER ACCELERATING GROWING FACTOR PROVIDED \n"},
      {"-bl-max-factor", kW + "NO BOUNDARY LAYER MAXIMAL GROWING FACTOR PROVIDED \n"},
      {"-bl-fixed-layer", kW + "NO BOUNDARY A FIXED-SIZE BOUNDARY LAYER PROVIDED \n"},
      {"-bl-max-layer", kW + "NO MAXIMAL NUMBER OF BOUNDARY LAYERS PROVIDED \n"},
      {"-discard-hessian-yplus", kW + "NO FACTOR OR Y+ PROVIDED TO DISCARD HESSIAN \n"},
      {"-yplus", kW + "NO Y+=1 VALUE PROVIDED  \n"},
      {"-pk", kW + "NO DEGREE VALUE PROVIDED TO -pk option  \n"},
      {"-active-fields", kW + "NO ACTIVE VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-normalize-fields", kW + "NO NORMALIZTION VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-complexity-fields", kW + "NO COMPLEXITY VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-hmax-fields", kW + "NO HMAX VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-hmin-fields", kW + "NO HMIN VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-rmax-fields", kW + "NO RMAX VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-lp-fields", kW + "NO LP NORM VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-error-fields", kW + "NO ERROR VALUE(S) PROVIDED FOR SOLUTION FIELDS \n"},
      {"-check-surf-eps", kW + "NO MINIMAL SIZE GIVEN FOR SURFACE CHECKING \n"},
      {"-blprepro", kW + "NO NUMBER OF LAYERS PROVIDED \n"},
      {"-bl-prepro", kW + "NO NUMBER OF LAYERS PROVIDED \n"},
      {"-hmin", kW + "NO MINIMAL SIZE GIVEN \n"},
      {"-hmax", kW + "NO MAXIMAL SIZE GIVEN \n"},
      {"-hnor", kW + "NO MAXIMAL SIZE GIVEN \n"},
      {"-rmax", kW + "NO MAXIMAL RATIO GIVEN \n"},
      {"-blcut", kW + "NO CUT OFF SIZE GIVEN \n"},
      {"-cfac", kW + "NO COEFFICIENT FACTOR GIVEN \n"},
      {"-cfacaniso", kW + "NO COEFFICIENT FACTOR GIVEN \n"},
      {"-c", kW + "NO COMPLEXITY GIVEN \n"},
      {"-err", kW + "NO ERROR GIVEN \n"},
      {"-cmax", kW + "NO MAX COMPLEXITY GIVEN \n"},
      {"-blgrad", kW + "NO BL-GRADATION FACTOR GIVEN \n"},
      {"-ucad", kW + "NO USER-FUNCTION GIVEN FOR -ucad option \n"},
      {"-imem", ""},
      {"-mem", ""},
      {"-gmem", ""},
      {"-fun", ""},
      {"-dirfun", ""},
      {"-split-with", ""},
      {"-adap-domn-ids", ""},
      {"-bl-surf-ids", ""},
      {"-bl-data", ""},
      {"-surf", ""},
      {"-steiner", ""},
      {"-nunit", ""},
      {"-tunit", ""},
      {"-v", ""},
      {"-itf-ref", ""},
      {"-p", ""},
      {"-bl-freeze", ""},
      {"-bl-met-freeze", ""},
      {"-htar", ""},
      {"-rdg-tol", ""},
      {"-rdgtol", ""},
      {"-ridge-tolerance", ""},
      {"-nrun", ""},
      {"-npart", ""},
      {"-qunchk-vol-smoothing", ""},
      {"-quality-tolqua-smoothing", ""},
      {"-nproc", ""},
      {"-geoapp", ""},
      {"-geotol", ""},
      {"-geodev", ""},
  };
  for (const auto& c : cases) {
    // The option is the last word; the words before it are kept.
    auto r = parse({"-v", "5", c.word});
    EXPECT_EQ(r->warnings(), c.message) << c.word;
    EXPECT_EQ(r->p.Verbose, 5) << c.word;
  }
  // A value option in the middle takes the next word as its value, whatever it is.
  auto r = parse({"-hmax", "-v", "2"});
  EXPECT_EQ(r->p.hmax, 0.0);
  EXPECT_EQ(r->p.Verbose, 1);
  EXPECT_EQ(r->warnings(), "  ## WARNING: Ignoring command line argument: 2 \n");
}

TEST(Parser, MissingGradationIsPrintedAtOnce) {
  std::unique_ptr<dravik::test::Record> r;
  const std::string out = dravik::test::capture_stdout([&] { r = parse({"-hgrad"}); });
  EXPECT_EQ(out, "  ## WARNING: DRAVIK: PARSER: NO GRADATION FACTOR GIVEN \n");
  EXPECT_EQ(r->warnings(), "");
  EXPECT_EQ(r->p.hgra, -1.0);
}

TEST(Parser, TooLongBoundaryLayerFileNameIsRefused) {
  const std::string fits(2047, 'a');
  auto ok = parse({"-bl-data", fits});
  EXPECT_EQ(std::string(ok->p.BLDataFileName), fits);
  EXPECT_EQ(ok->warnings(), "");

  const std::string too_long(2048, 'b');
  auto r = parse({"-bl-data", too_long, "-v", "2"});
  EXPECT_STREQ(r->p.BLDataFileName, "");
  EXPECT_EQ(r->p.Verbose, 2);
  EXPECT_EQ(r->warnings(),
            "  ## ERROR: DRAVIK: PARSER: -bl-data FILE NAME TOO LONG (2048 CHARACTERS, AT MOST "
            "2047), IGNORED \n");
}

TEST(Parser, OverlongWarningIsCutToOneBufferAndMarked) {
  const std::string word(5000, 'x');
  auto r = parse({word, "-v", "2"});
  const std::string w = r->warnings();
  EXPECT_EQ(w.size(), 2055u);
  EXPECT_EQ(w.rfind("  ## WARNING: Ignoring command line argument: xxx", 0), 0u);
  EXPECT_EQ(w.substr(w.size() - 8), " [...] \n");
  EXPECT_EQ(r->p.Verbose, 2);
  // The buffer is full: the next warning is counted, not written.
  dravik_pprintf(&r->p, "%s", "one more\n");
  EXPECT_EQ(r->p.ErrSkip, 1);
}

TEST(Parser, FullWarningBufferCountsWhatItDrops) {
  std::vector<std::string> words;
  for (int k = 0; k < 100; ++k) words.push_back("-unknown" + std::to_string(k));
  auto r = parse(words);
  const std::string w = r->warnings();
  EXPECT_LT(w.size(), 2056u);
  const int kept = static_cast<int>(std::count(w.begin(), w.end(), '\n'));
  EXPECT_EQ(kept + r->p.ErrSkip, 100);
  EXPECT_GT(r->p.ErrSkip, 0);
  const std::string out = dravik::test::capture_stdout([&] { dravik_errorParser(&r->p); });
  EXPECT_EQ(out, "\n" + w + "  ## WARNING: DRAVIK: " + std::to_string(r->p.ErrSkip) +
                     " MORE ERROR(S) DETECTED IN COMMAND LINE BUT NOT PRINTED \n");
}

TEST(Parser, PprintfWithoutBufferDoesNothing) {
  dravik_pprintf(nullptr, "x");
  dravik::test::Record r;
  free(r.p.ErrStr);
  r.p.ErrStr = nullptr;
  dravik_pprintf(&r.p, "x");
  EXPECT_EQ(r.p.ErrSkip, 0);
  EXPECT_EQ(dravik::test::capture_stdout([&] { dravik_errorParser(&r.p); }), "");
}

TEST(Parser, IsParameter) {
  EXPECT_EQ(isParameter(nullptr), 0);
  EXPECT_EQ(isParameter("-3"), 0);
  EXPECT_EQ(isParameter("3"), 1);
  EXPECT_EQ(isParameter("file"), 1);
}

// dravik_Parser on an argument vector with the program name first.
int full_parse(std::vector<std::string> words, DravikParser* p, void (*usage)(void),
               std::string* out = nullptr) {
  words.insert(words.begin(), "dravik");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  int code = 0;
  std::string printed = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit(
        [&] { dravik_Parser(static_cast<int>(argv.size()), argv.data(), p, usage); });
  });
  if (out != nullptr) *out = printed;
  return code;
}

int usage_calls = 0;
void count_usage() { ++usage_calls; }

TEST(FullParser, DerivesNamesAndEndsWithoutInput) {
  DravikParser p;
  // The input keeps its extension (mesh input opens exactly that file); the output name is
  // derived from the name without it.
  ASSERT_EQ(full_parse({"-in", "wing.meshb"}, &p, nullptr), 0);
  EXPECT_STREQ(p.InpNam, "wing.meshb");
  EXPECT_STREQ(p.OutNam, "wing.o");
  EXPECT_EQ(p.mpi, 0);
  dravik_FreeParser(&p);

  ASSERT_EQ(full_parse({"-in", "a.mesh.gz", "-out", "b", "-mpi", "-prepro"}, &p, nullptr), 0);
  EXPECT_STREQ(p.InpNam, "a.mesh.gz");
  EXPECT_STREQ(p.OutNam, "b");
  EXPECT_EQ(p.mpi, 0);
  EXPECT_EQ(p.NoSort, 1);
  dravik_FreeParser(&p);

  // Only a trailing extension is one: a folder name holding ".mesh" stays whole.
  ASSERT_EQ(full_parse({"-in", "a.meshes/cube.mesh"}, &p, nullptr), 0);
  EXPECT_STREQ(p.InpNam, "a.meshes/cube.mesh");
  EXPECT_STREQ(p.OutNam, "a.meshes/cube.o");
  dravik_FreeParser(&p);

  ASSERT_EQ(full_parse({"-cad", "m.egads", "-bl-prepro", "2"}, &p, nullptr), 0);
  EXPECT_EQ(p.InpNam, nullptr);
  EXPECT_EQ(p.OutNam, nullptr);
  EXPECT_EQ(p.NoSort, 1);
  dravik_FreeParser(&p);

  usage_calls = 0;
  std::string out;
  EXPECT_EQ(full_parse({"-out", "x"}, &p, count_usage, &out), DRAVIK_EXIT_USAGE);
  EXPECT_EQ(usage_calls, 1);
  EXPECT_EQ(out, "");
  dravik_FreeParser(&p);

  EXPECT_EQ(full_parse({"-out", "x"}, &p, nullptr, &out), DRAVIK_EXIT_USAGE);
  EXPECT_NE(out.find("\nusage : dravik -in file [options..]\n"), std::string::npos);
  dravik_FreeParser(&p);
}

TEST(FullParser, StringFormParsesFromTheFirstWord) {
  DravikParser p;  // the string form initialises the record itself
  dravik_ParseString(&p, "  -in   cube  -hmax 0.5 -v 3  ");
  EXPECT_STREQ(p.InpNam, "cube");
  EXPECT_EQ(p.hmax, 0.5);
  EXPECT_EQ(p.Verbose, 3);
  EXPECT_STREQ(p.ErrStr, "");
  dravik_FreeParser(&p);

  // Every word is parsed, however many: the last -v counts.
  std::string many;
  for (int k = 0; k < 200; ++k) many += "-v 1 ";
  many += "-v 9";
  dravik_ParseString(&p, many.c_str());
  EXPECT_EQ(p.Verbose, 9);
  dravik_FreeParser(&p);

  // Quotes keep a blank inside one word and are dropped.
  dravik_ParseString(&p, "-in \"my dir/cu be\" -out 'o u't");
  EXPECT_STREQ(p.InpNam, "my dir/cu be");
  EXPECT_STREQ(p.OutNam, "o ut");
  dravik_FreeParser(&p);
  dravik_ParseString(nullptr, "-v 2");
}

// Parses line as a host does: its jump point is set first. Returns the exit code, 0 for none.
int host_parse_string(DravikParser* p, const char* line) {
  volatile int code = setjmp(ex_buf__);
  if (code == 0) dravik_ParseString(p, line);
  return code;
}

// The string form checks its words as the host and the handles do: a word no option takes, or a
// value that does not read as its option's, ends the run with the usage code and the record
// initialised (the caller frees it); the words it takes are parsed as before.
TEST(ExitOnParse, StringFormRefusesTheWordsItWouldIgnore) {
  const struct {
    const char* line;
    int code;
    const char* said;  // in standard error
  } cases[] = {
      {"-sool x.sol", 15, "  ## ERROR: DRAVIK: UNKNOWN OPTION -sool (DID YOU MEAN -sol ?) \n"},
      {"-hmx 0.2", 15, "  ## ERROR: DRAVIK: UNKNOWN OPTION -hmx (DID YOU MEAN -hmax ?) \n"},
      {"-hmax 0.2 -hmin", 15, "NO VALUE GIVEN FOR -hmin"},
      {"-hmax 0.2 -sol x.sol -v 0", 0, ""},
  };
  for (const auto& c : cases) {
    DravikParser p;
    int code = -1;
    const std::string err =
        dravik::test::capture_stderr([&] { code = host_parse_string(&p, c.line); });
    EXPECT_EQ(code, c.code) << c.line << "\n" << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.line << "\n" << err;
    if (c.code == 0) {
      EXPECT_EQ(p.hmax, 0.2);
      EXPECT_STREQ(p.SolNam, "x.sol");
    }
    dravik_FreeParser(&p);
  }
}

// The full form, which C hosts call before dravik_run, dravik_runpara or dravik_runbloom, checks
// its words as the string form does: a refused word ends the run with the usage code, naming
// it, the record holding nothing (freeing it again is harmless); the words it takes are parsed.
TEST(ExitOnParse, FullFormRefusesTheWordsItWouldIgnore) {
  const struct {
    std::vector<std::string> words;
    int code;
    const char* said;  // in standard error
  } cases[] = {
      {{"-in", "cube", "-sool", "x.sol"},
       15,
       "  ## ERROR: DRAVIK: UNKNOWN OPTION -sool (DID YOU MEAN -sol ?) \n"},
      {{"-in", "cube", "-hmx", "0.2"},
       15,
       "  ## ERROR: DRAVIK: UNKNOWN OPTION -hmx (DID YOU MEAN -hmax ?) \n"},
      {{"-in", "cube", "-hmax", "0.2", "-hmin"}, 15, "NO VALUE GIVEN FOR -hmin"},
      {{"-in", "cube", "-hmax", "0.2", "-npart", "2", "-sol", "x.sol", "-v", "0"}, 0, ""},
  };
  for (const auto& c : cases) {
    DravikParser p;
    int code = -1;
    const std::string err =
        dravik::test::capture_stderr([&] { code = full_parse(c.words, &p, nullptr); });
    EXPECT_EQ(code, c.code) << c.words[2] << "\n" << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.words[2] << "\n" << err;
    if (c.code == 0) {
      EXPECT_STREQ(p.InpNam, "cube");
      EXPECT_EQ(p.hmax, 0.2);
      EXPECT_EQ(p.npart, 2);
      EXPECT_STREQ(p.SolNam, "x.sol");
    } else {
      EXPECT_EQ(p.InpNam, nullptr);
    }
    dravik_FreeParser(&p);
  }
}

// Runs fn inside a fresh temporary directory, the working directory restored after.
void in_temp_dir(const std::function<void(const std::string&)>& fn) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string dir = dravik::test::temp_dir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  fn(dir);
  ASSERT_EQ(chdir(here), 0);
}

// The words before and after -wucad are long enough to live on the heap in any string copy.
const char* const kLongWucadLine =
    "-in a-rather-long-input-mesh-name-for-the-heap.meshb -out another-long-output-name.meshb "
    "-adap-surf-ids 1-300 -hmax-fields 0.5,0.25 -wucad -v 3 -sol yet-another-long-name.solb";

TEST(ExitOnParse, RepeatedTemplateExitsLeaveNothingBehind) {
  in_temp_dir([](const std::string&) {
    constexpr int kCalls = 20000;
    int wrong = 0;
    size_t before = 0, after = 0;
    dravik::test::capture_stdout([&] {
      auto round = [&](int calls) {
        for (int k = 0; k < calls; ++k) {
          DravikParser p;
          if (host_parse_string(&p, kLongWucadLine) != DRAVIK_EXIT_NORMAL) ++wrong;
          dravik_FreeParser(&p);
          unlink("dravik_ucad.c");  // a fresh file each time spares the disk a rewrite
        }
      };
      round(100);  // first-use allocations of the C library and the test harness
      before = mallinfo2().uordblks;
      round(kCalls);
      after = mallinfo2().uordblks;
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(dravik::detail::entry_depth(), 0);
    // A leak of even a few bytes a call would show as hundreds of kilobytes here.
    EXPECT_LT(after, before + 64 * 1024) << "in use before " << before << ", after " << after;
#ifdef __SANITIZE_ADDRESS__
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
  });
}

TEST(UserCad, LibraryIsOpenedFromThePathGiven) {
  std::unique_ptr<dravik::test::Record> r;
  std::string out = dravik::test::capture_stdout([&] {
    r = parse({"-ucad", UCAD_FIXTURE, "-ucad", "x"});
  });
  EXPECT_EQ(r->p.ucad, 1);
  EXPECT_STREQ(r->p.UcadNam, UCAD_FIXTURE);
  EXPECT_NE(out.find(std::string("  % USER CAD LIBRARY  ") + UCAD_FIXTURE + " OPENED \n"),
            std::string::npos);
  EXPECT_NE(out.find("  % FUNCTION cadsurf LOADED \n  % FUNCTION cadline LOADED \n"),
            std::string::npos);
  // A second -ucad is not taken once a library is in use.
  EXPECT_EQ(r->warnings(), ignoring("-ucad") + ignoring("x"));
}

// The parse warns and keeps the name with the library not in use: a run refuses it by name.
TEST(UserCad, MissingLibraryOrEntryPointIsAWarning) {
  std::unique_ptr<dravik::test::Record> r;
  std::string err = dravik::test::capture_stderr([&] {
    r = parse({"-ucad", "no-such-ucad.so", "-v", "2"});
  });
  EXPECT_EQ(r->p.ucad, 0);
  EXPECT_STREQ(r->p.UcadNam, "no-such-ucad.so");
  EXPECT_EQ(r->p.Verbose, 2);
  EXPECT_EQ(r->warnings(),
            "  ## WARNING: DRAVIK: CANNOT OPEN/LOCATE USER CAD LIBRARY no-such-ucad.so \n\n");
  EXPECT_EQ(err.rfind("   ## INFO : DYNAMIC LIB no-such-ucad.so NOT FOUND \n", 0), 0u);

  dravik::test::capture_stdout([&] {
    err = dravik::test::capture_stderr([&] { r = parse({"-ucad", UCAD_FIXTURE_NOLINES}); });
  });
  EXPECT_EQ(r->p.ucad, 0);
  EXPECT_EQ(err, "  ## ERROR : FUNCTION cadline NO FOUND IN LIB  \n");
  EXPECT_EQ(r->warnings(),
            std::string("  ## WARNING: DRAVIK: CANNOT OPEN/LOCATE USER CAD LIBRARY ") +
                UCAD_FIXTURE_NOLINES + " \n\n");
}

TEST(UserCad, TemplateIsWrittenAndTheRunEnds) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string dir = dravik::test::temp_dir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  int code = 0;
  const std::string out = dravik::test::capture_stdout([&] {
    code = dravik::catch_exit([] { parse({"-v", "2", "-wucad", "-v", "3"}); });
  });
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(out, "  % dravik_ucad.c CREATED \n");
  std::ifstream in(dir + "/dravik_ucad.c");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("int cadsurf(int isurf"), std::string::npos);
  EXPECT_NE(text.str().find("int cadline(int iline"), std::string::npos);
  EXPECT_NE(text.str().find("-ucad ucad.so"), std::string::npos);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs -wucad in the working directory; returns the exit code and what was printed.
int write_template(std::string* out) {
  int code = 0;
  *out =
      dravik::test::capture_stdout([&] { code = dravik::catch_exit([] { parse({"-wucad"}); }); });
  return code;
}

const char* const kCannotCreate = "  ## ERROR: DRAVIK: CANNOT CREATE FILE dravik_ucad.c \n";

TEST(UserCad, TemplateIsNotWrittenThroughALink) {
  in_temp_dir([](const std::string& dir) {
    { std::ofstream("victim") << "keep"; }
    const std::string elsewhere = dir + "/elsewhere.c";
    struct LinkCase {
      std::string target;
    };
    const LinkCase cases[] = {{"victim"}, {elsewhere}};
    for (const auto& c : cases) {
      ASSERT_EQ(symlink(c.target.c_str(), "dravik_ucad.c"), 0);
      std::string out;
      EXPECT_EQ(write_template(&out), DRAVIK_EXIT_IO) << c.target;
      EXPECT_EQ(out, kCannotCreate) << c.target;
      struct stat st;
      ASSERT_EQ(lstat("dravik_ucad.c", &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.target;
      ASSERT_EQ(unlink("dravik_ucad.c"), 0);
    }
    EXPECT_EQ(file_text("victim"), "keep");
    EXPECT_NE(access(elsewhere.c_str(), F_OK), 0);  // a dangling link creates nothing
  });
}

TEST(UserCad, OnlyARegularFileIsReplaced) {
  in_temp_dir([](const std::string&) {
    // A FIFO without a reader, a FIFO with one, a directory: each refused, none blocks.
    ASSERT_EQ(mkfifo("dravik_ucad.c", 0600), 0);
    std::string out;
    EXPECT_EQ(write_template(&out), DRAVIK_EXIT_IO);
    EXPECT_EQ(out, kCannotCreate);
    const int reader = open("dravik_ucad.c", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write_template(&out), DRAVIK_EXIT_IO);
    EXPECT_EQ(out, kCannotCreate);
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0);  // nothing went into the pipe
    close(reader);
    ASSERT_EQ(unlink("dravik_ucad.c"), 0);

    ASSERT_EQ(mkdir("dravik_ucad.c", 0700), 0);
    EXPECT_EQ(write_template(&out), DRAVIK_EXIT_IO);
    EXPECT_EQ(out, kCannotCreate);
    ASSERT_EQ(rmdir("dravik_ucad.c"), 0);

    // The template written again replaces itself whole.
    EXPECT_EQ(write_template(&out), DRAVIK_EXIT_NORMAL);
    const std::string fresh = file_text("dravik_ucad.c");
    EXPECT_GT(fresh.size(), 1000u);
    EXPECT_EQ(write_template(&out), DRAVIK_EXIT_NORMAL);
    EXPECT_EQ(out, "  % dravik_ucad.c CREATED \n");
    EXPECT_EQ(file_text("dravik_ucad.c"), fresh);
  });
}

// A file at the template's name that is not the template (a user's edited copy: shorter,
// longer, changed within) is not the run's to replace: it stays whole and the run ends with the
// file code, saying why on standard error.
TEST(UserCad, AUsersFileAtTheTemplatesNameIsLeftAlone) {
  in_temp_dir([](const std::string&) {
    std::string out;
    ASSERT_EQ(write_template(&out), DRAVIK_EXIT_NORMAL);
    const std::string fresh = file_text("dravik_ucad.c");
    std::string edited = fresh;
    edited[edited.find("return 0;")] = 'R';
    for (const std::string& text : {std::string(20000, 'x'), fresh + "/* mine */\n",
                                    fresh.substr(0, 100), edited, std::string()}) {
      { std::ofstream("dravik_ucad.c") << text; }
      std::string err;
      int code = 0;
      err = dravik::test::capture_stderr([&] { code = write_template(&out); });
      EXPECT_EQ(code, DRAVIK_EXIT_IO) << text.size();
      EXPECT_EQ(out, "") << text.size();
      EXPECT_EQ(err,
                "  ## ERROR: DRAVIK: dravik_ucad.c IS THERE AND IS NOT THE TEMPLATE: -wucad DOES "
                "NOT WRITE OVER IT (MOVE IT, OR ASK FOR THE TEMPLATE IN ANOTHER FOLDER) \n");
      EXPECT_EQ(file_text("dravik_ucad.c"), text) << text.size();
    }
  });
}

TEST(UserCad, FailedTemplateWriteEndsWithTheFileCode) {
  in_temp_dir([](const std::string&) {
    // A child with a small file-size limit: the write comes up short.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit small = {512, 512};
      setrlimit(RLIMIT_FSIZE, &small);
      if (freopen("/dev/null", "w", stdout) == nullptr) _exit(100);
      const int code = dravik::catch_exit([] { parse({"-wucad"}); });
      fflush(stdout);
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), DRAVIK_EXIT_IO);
  });
}

// The check of a word list walks the words as the parse takes them: values of every kind,
// optional values, two-value rows, lists; the first fault is the one reported.
TEST(CheckOptions, RefusesTheFirstWordThatIsNotTakenWhole) {
  struct Case {
    std::vector<std::string> words;
    int code;
    const char* err;
  } cases[] = {
      {{"-in", "cube", "-met", "cube", "-hmax", "0.5", "-v", "3", "-out", "-x"}, 0, ""},
      {{"-htar", "-in", "cube", "-bl-freeze", "-nosort", "-numdom", "2", "1"}, 0, ""},
      {{"-htar", "0.2", "-bl-freeze", "4", "-hmin", "1e-3", "-adap-surf-ids", "1,3-5"}, 0, ""},
      // Values in their option's range: the order of the sizes is that of the last of each.
      {{"-hmin", "0", "-hmax", "1e40", "-hgrad", "1", "-nproc", "0", "-tunit", "1"}, 0, ""},
      {{"-hmin", "2", "-hmax", "1", "-hmin", "0.5"}, 0, ""},
      {{"-hmin", "0.1", "-hmax", "1", "-hmax", "0.01"},
       15,
       "  ## ERROR: DRAVIK: -hmin 0.1 IS ABOVE -hmax 0.01 \n"},
      {{"-hmin", "-1e-3"},
       15,
       "  ## ERROR: DRAVIK: -hmin TAKES 0 (NONE) OR A FINITE SIZE >= 1e-30, NOT -0.001 \n"},
      {{"-c", "-5", "-hmax", "x"}, 15, "  ## ERROR: DRAVIK: -c TAKES A COMPLEXITY > 0, NOT -5 \n"},
      {{"-bl-prepro", "-2"},
       15,
       "  ## ERROR: DRAVIK: -bl-prepro TAKES A LAYER COUNT >= 0, NOT -2 \n"},
      {{"-tunit", "1.5"}, 15, "  ## ERROR: DRAVIK: -tunit TAKES A VALUE IN [0, 1], NOT 1.5 \n"},
      // Each field's ratio is judged as -rmax is.
      {{"-rmax-fields", "1,300"}, 0, ""},
      {{"-rmax-fields", "3,0.5,2"},
       15,
       "  ## ERROR: DRAVIK: -rmax-fields TAKES A RATIO >= 1 FOR EACH FIELD, NOT 0.5 \n"},
      {{"-htar", "0"}, 15, "  ## ERROR: DRAVIK: -htar TAKES A FINITE SIZE >= 1e-30, NOT 0 \n"},
      {{"-surf", "0"},
       15,
       "  ## ERROR: DRAVIK: -surf TAKES A SURFACE METRIC MODE 1, 2 OR 3, NOT 0 \n"},
      {{"-numdom", "2", "x"}, 15, "  ## ERROR: DRAVIK: -numdom TAKES AN INTEGER, NOT x \n"},
      {{"-numdom", "2"}, 15, "  ## ERROR: DRAVIK: NO VALUE GIVEN FOR -numdom (AN INTEGER) \n"},
      {{"-htar", "fine"}, 15, "  ## ERROR: DRAVIK: -htar TAKES A REAL, NOT fine \n"},
      {{"-hgrad", "1.5x", "-mett"}, 15, "  ## ERROR: DRAVIK: -hgrad TAKES A REAL, NOT 1.5x \n"},
      {{"-hmax", "nan"}, 15, "  ## ERROR: DRAVIK: -hmax TAKES A REAL, NOT nan \n"},
      {{"-adap-surf-ids", "1,a"},
       15,
       "  ## ERROR: DRAVIK: -adap-surf-ids TAKES A LIST OF INTEGERS, NOT 1,a \n"},
      // A list of no domain to keep was taken as no list: every domain adapted.
      {{"-hybrid-domn-ids", "2,5-6"}, 0, ""},
      {{"-hybrid-domn-ids", ""},
       15,
       "  ## ERROR: DRAVIK: -hybrid-domn-ids \"\" NAMES NO DOMAIN: GIVE THE REFERENCES OF THE "
       "DOMAINS TO KEEP AS THEY ARE \n"},
      {{"-hybrid-domn-ids", ",", "-hmax", "1"},
       15,
       "  ## ERROR: DRAVIK: -hybrid-domn-ids \",\" NAMES NO DOMAIN: GIVE THE REFERENCES OF THE "
       "DOMAINS TO KEEP AS THEY ARE \n"},
      {{"-Hmax", "1"}, 15, "  ## ERROR: DRAVIK: UNKNOWN OPTION -Hmax (DID YOU MEAN -hmax ?) \n"},
      // A request among a run's words: the nearest option was no hint.
      {{"-in", "cube", "-h"},
       15,
       "  ## ERROR: DRAVIK: -h ASKS FOR THE HELP, WHICH A RUN DOES NOT PRINT: dravik -h PRINTS IT "
       "\n"},
      {{"-help", "-in", "cube"},
       15,
       "  ## ERROR: DRAVIK: -help ASKS FOR THE HELP, WHICH A RUN DOES NOT PRINT: dravik -h PRINTS "
       "IT \n"},
      {{"-in", "cube", "-version"},
       15,
       "  ## ERROR: DRAVIK: -version ASKS FOR THE VERSION, WHICH A RUN DOES NOT PRINT: dravik "
       "--version PRINTS IT \n"},
      // Each word's range, a value inside it taken beside the one outside refused; the record's
      // "none" (-1, 0) is no value to give.
      {{"-discard-hessian-yplus", "50", "-geoapp", "0.5", "-geodev", "30", "-hnor", "0.1"}, 0, ""},
      {{"-discard-hessian-yplus", "-1"},
       15,
       "  ## ERROR: DRAVIK: -discard-hessian-yplus TAKES A DEPTH IN HEIGHTS OF y+ = 1 > 0, NOT -1 "
       "\n"},
      {{"-geoapp", "-1"}, 15, "  ## ERROR: DRAVIK: -geoapp TAKES A COSINE IN (0, 1], NOT -1 \n"},
      {{"-geoapp", "1.5"}, 15, "  ## ERROR: DRAVIK: -geoapp TAKES A COSINE IN (0, 1], NOT 1.5 \n"},
      {{"-geodev", "-1"},
       15,
       "  ## ERROR: DRAVIK: -geodev TAKES AN ANGLE IN DEGREES IN (0, 180), NOT -1 \n"},
      {{"-geodev", "180"},
       15,
       "  ## ERROR: DRAVIK: -geodev TAKES AN ANGLE IN DEGREES IN (0, 180), NOT 180 \n"},
      {{"-hnor", "-1"}, 15, "  ## ERROR: DRAVIK: -hnor TAKES A FINITE SIZE >= 1e-30, NOT -1 \n"},
      {{"-hnor-min", "-hnor-max", "-hnor-mean", "-nunit", "3", "-steiner", "0", "-itf-ref", "8"},
       0,
       ""},
      {{"-nunit", "-1"}, 15, "  ## ERROR: DRAVIK: -nunit TAKES AN ITERATION COUNT >= 1, NOT -1 \n"},
      {{"-steiner", "-1"},
       15,
       "  ## ERROR: DRAVIK: -steiner TAKES A STEINER MODE 0, 1 OR 2, NOT -1 \n"},
      {{"-steiner", "3"},
       15,
       "  ## ERROR: DRAVIK: -steiner TAKES A STEINER MODE 0, 1 OR 2, NOT 3 \n"},
      {{"-itf-ref", "-1"},
       15,
       "  ## ERROR: DRAVIK: -itf-ref TAKES A SURFACE REFERENCE >= 1, NOT -1 \n"},
      {{"-ridge-tolerance", "45", "-rdg-tol", "0", "-rdgtol", "180", "-nrun", "2"}, 0, ""},
      {{"-ridge-tolerance", "-1"},
       15,
       "  ## ERROR: DRAVIK: -ridge-tolerance TAKES A RIDGE ANGLE IN DEGREES IN [0, 180], NOT -1 "
       "\n"},
      {{"-rdgtol", "200"},
       15,
       "  ## ERROR: DRAVIK: -rdgtol TAKES A RIDGE ANGLE IN DEGREES IN [0, 180], NOT 200 \n"},
      {{"-nrun", "-1"}, 15, "  ## ERROR: DRAVIK: -nrun TAKES A RUN NUMBER >= 1, NOT -1 \n"},
      {{"-quality-tolqua-smoothing", "0.9", "-qunchk-swap", "4", "-quality-uncheck-surf-swap", "1"},
       0,
       ""},
      {{"-quality-tolqua-smoothing", "-1"},
       15,
       "  ## ERROR: DRAVIK: -quality-tolqua-smoothing TAKES A QUALITY TOLERANCE > 0, NOT -1 \n"},
      {{"-qunchk-vol-smoothing", "0.5"},
       15,
       "  ## ERROR: DRAVIK: -qunchk-vol-smoothing TAKES A QUALITY >= 1, NOT 0.5 \n"},
      {{"-fun", "4", "-fun", "12", "-dirfun", "3", "-v", "0"}, 0, ""},
      {{"-fun", "-1"},
       15,
       "  ## ERROR: DRAVIK: -fun TAKES AN ANALYTIC METRIC 1 TO 6 OR AN ANALYTIC FIELD 10 TO 15, "
       "NOT -1 \n"},
      {{"-fun", "8"},
       15,
       "  ## ERROR: DRAVIK: -fun TAKES AN ANALYTIC METRIC 1 TO 6 OR AN ANALYTIC FIELD 10 TO 15, "
       "NOT 8 \n"},
      {{"-dirfun", "-1"},
       15,
       "  ## ERROR: DRAVIK: -dirfun TAKES AN ANALYTIC DIRECTION FIELD 1, 2 OR 3, NOT -1 \n"},
      {{"-v", "-1"}, 15, "  ## ERROR: DRAVIK: -v TAKES A VERBOSITY >= 0, NOT -1 \n"},
      {{"-error-fields", "0.1,2", "-complexity-fields", "500", "-active-fields", "0,1"}, 0, ""},
      {{"-error-fields", "-1"},
       15,
       "  ## ERROR: DRAVIK: -error-fields TAKES AN ERROR LEVEL > 0 FOR EACH FIELD, NOT -1 \n"},
      {{"-hmin-fields", "0.1,0"},
       15,
       "  ## ERROR: DRAVIK: -hmin-fields TAKES A FINITE SIZE >= 1e-30 FOR EACH FIELD, NOT 0 \n"},
      {{"-lp-fields", "2,0.5"},
       15,
       "  ## ERROR: DRAVIK: -lp-fields TAKES A NORM EXPONENT >= 1 FOR EACH FIELD, NOT 0.5 \n"},
      {{"-active-fields", "1,2"},
       15,
       "  ## ERROR: DRAVIK: -active-fields TAKES 0 (OFF) OR 1 (ON) FOR EACH FIELD, NOT 2 \n"},
      {{"-numdom", "0", "2"},
       15,
       "  ## ERROR: DRAVIK: -numdom TAKES DOMAIN NUMBERS >= 1, NOT 0 \n"},
      {{"-split-with", "bfs-restart", "-split-with", "natural"}, 0, ""},
      {{"-split-with", "-1"},
       15,
       "  ## ERROR: DRAVIK: -split-with TAKES A PARTITIONING METHOD hilbert, natural, bfs, "
       "bfs-restart OR tet-ref, NOT -1 \n"},
      // An input's name: the parse takes no option word for it, nor none at all.
      {{"-insert", "points.mesh", "-in", "cube"}, 0, ""},
      {{"-in", "cube", "-insert"},
       15,
       "  ## ERROR: DRAVIK: NO VALUE GIVEN FOR -insert (A NAME) \n"},
      {{"-insert", "-hmax", "1"},
       15,
       "  ## ERROR: DRAVIK: -insert TAKES A FILE NAME, NOT -hmax \n"},
      // A log is none of the run's files: those its words name, with the names their readers
      // try, and those it writes beside its output (named, or the parse's own).
      {{"-in", "cube", "-out", "o.mesh", "-logfile", "o.log", "-met", "m"}, 0, ""},
      {{"-in", "cube.mesh", "-logfile", "cube.mesh"},
       15,
       "  ## ERROR: DRAVIK: THE LOG FILE cube.mesh WOULD REPLACE cube.mesh, THE FILE -in READS: "
       "NAME THE LOG ANOTHER FILE \n"},
      {{"-in", "cube", "-met", "m", "-logfile", "./m.solb"},
       15,
       "  ## ERROR: DRAVIK: THE LOG FILE ./m.solb WOULD REPLACE m.solb, THE FILE -met READS: NAME "
       "THE LOG ANOTHER FILE \n"},
      {{"-logfile", "o.sol", "-in", "cube", "-out", "o.mesh"},
       15,
       "  ## ERROR: DRAVIK: THE LOG FILE o.sol WOULD REPLACE o.sol, A FILE THIS RUN WRITES BESIDE "
       "ITS OUTPUT o.mesh: NAME THE LOG ANOTHER FILE \n"},
      {{"-in", "cube", "-logfile", "cube.o.meshb"},
       15,
       "  ## ERROR: DRAVIK: THE LOG FILE cube.o.meshb WOULD REPLACE cube.o.meshb, A FILE THIS RUN "
       "WRITES BESIDE ITS OUTPUT cube.o: NAME THE LOG ANOTHER FILE \n"},
      {{"-in", "cube", "-out", "o", "-pkgeom", "-logfile", "o.meshp2.meshb"},
       15,
       "  ## ERROR: DRAVIK: THE LOG FILE o.meshp2.meshb WOULD REPLACE o.meshp2.meshb, A FILE THIS "
       "RUN WRITES BESIDE ITS OUTPUT o: NAME THE LOG ANOTHER FILE \n"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const std::string& w : c.words) argv.push_back(const_cast<char*>(w.c_str()));
    testing::internal::CaptureStderr();
    const int code = dravik_checkOptions(0, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.words[0];
    EXPECT_EQ(code, c.code) << c.words[0];
  }
}

TEST(CheckOptions, HelpAndVersionWordsAnywhere) {
  const char* a[] = {"dravik", "-in", "cube", "-h"};
  const char* b[] = {"dravik", "--version", "--help"};
  // One dash is taken as two: no option is spelt so, and the user meant the request.
  const char* c[] = {"dravik", "-in", "cube", "-help"};
  const char* d[] = {"dravik", "-version", "-in", "cube"};
  const char* e[] = {"dravik", "-in", "cube", "-hmax", "1"};
  EXPECT_EQ(dravik_helpRequest(1, 4, const_cast<char**>(a)), 1);
  EXPECT_EQ(dravik_helpRequest(1, 3, const_cast<char**>(b)), 2);
  EXPECT_EQ(dravik_helpRequest(1, 4, const_cast<char**>(c)), 1);
  EXPECT_EQ(dravik_helpRequest(1, 4, const_cast<char**>(d)), 2);
  EXPECT_EQ(dravik_helpRequest(1, 5, const_cast<char**>(e)), 0);
}

}  // namespace
