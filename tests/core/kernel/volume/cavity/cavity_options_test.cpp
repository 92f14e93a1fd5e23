// The cavity operator's option record: defaults, slots, the printed options and error texts.
#include "core/kernel/volume/cavity/cavity_options.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"

namespace dravik::test {
namespace {

using IntGet = int (*)(const int*, const int*, const double*);
using IntSet = void (*)(const int*, int*, double*, const int*);
using RealGet = double (*)(const int*, const int*, const double*);
using RealSet = void (*)(const int*, int*, double*, const double*);

struct Record {
  int niopt = 500;
  std::vector<int> iopt = std::vector<int>(500, 77);
  std::vector<double> dopt = std::vector<double>(500, 7.5);
};

TEST(CavityOptions, DefaultsAsPrinted) {
  Record r;
  inssetopt(&r.niopt, r.iopt.data(), r.dopt.data());
  const std::string out =
      capture_stdout([&] { insprtopt(&r.niopt, r.iopt.data(), r.dopt.data()); });
  const std::vector<std::pair<std::string, double>> want = {
      {"  Criteria           ", 1},  {"  Constrained Surfs. ", 1},  {"  Constrained Tets.  ", 1},
      {"  Growing steps      ", 1000}, {"  Symmetry           ", 0}, {"  Volume restart     ", 10},
      {"  Blocking fasup0    ", 0},  {"  Blocking elsup0    ", 0},  {"  Height control     ", -1},
      {"  Angle control      ", 180}, {"  Face  control      ", -1}, {"  Max. Face Q.       ", -1},
      {"  Max  Tet  Q.       ", -1}, {"  Geometric app      ", 0.8},
  };
  std::istringstream in(out);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "  --- Cavity-inserter options ");
  for (const auto& [label, value] : want) {
    ASSERT_TRUE(std::getline(in, line)) << label;
    ASSERT_EQ(line.substr(0, label.size()), label);
    EXPECT_DOUBLE_EQ(std::stod(line.substr(label.size())), value) << label;
  }
  EXPECT_FALSE(std::getline(in, line)) << line;
}

TEST(CavityOptions, DefaultsLeaveTheOtherSlotsAlone) {
  Record r;
  inssetopt(&r.niopt, r.iopt.data(), r.dopt.data());
  const std::vector<int> ints = {1, 1, 1, 1000, 0, 0, 10, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0,    0, 0, 0,  0, 0, 0, 0};
  const std::vector<double> reals = {-1, 180, -1, -1, -1, 0.8, 180, -1};
  for (int k = 0; k < 23; ++k) EXPECT_EQ(r.iopt[k], ints[k]) << "slot " << k + 1;
  for (int k = 0; k < 8; ++k) EXPECT_EQ(r.dopt[k], reals[k]) << "slot " << k + 1;
  for (int k = 23; k < 500; ++k) ASSERT_EQ(r.iopt[k], 77) << "slot " << k + 1;
  for (int k = 8; k < 500; ++k) ASSERT_EQ(r.dopt[k], 7.5) << "slot " << k + 1;
}

// Setter s writes slot s + 1 of its own array and nothing else; its getter reads it back.
template <class T, class Get, class Set>
void check_slots(const std::vector<std::pair<Get, Set>>& fields, std::vector<T> Record::*own,
                 T base) {
  Record r;
  inssetopt(&r.niopt, r.iopt.data(), r.dopt.data());
  for (size_t s = 0; s < fields.size(); ++s) {
    Record want = r;
    const T v = base + static_cast<T>(s);
    (want.*own)[s] = v;
    fields[s].second(&r.niopt, r.iopt.data(), r.dopt.data(), &v);
    EXPECT_EQ(r.iopt, want.iopt) << "setter of slot " << s + 1;
    EXPECT_EQ(r.dopt, want.dopt) << "setter of slot " << s + 1;
    if (fields[s].first) {
      EXPECT_EQ(fields[s].first(&r.niopt, r.iopt.data(), r.dopt.data()), v) << s + 1;
    }
  }
}

TEST(CavityOptions, EachSetterWritesItsSlotAndItsGetterReadsIt) {
  const std::vector<std::pair<IntGet, IntSet>> ints = {
      {insgeticrit, inssetnicrit},         {insgetiblsrf, inssetiblsrf},
      {insgeticol, insseticol},            {insgetngwstp, inssetngwstp},
      {insgetisym, inssetisym},            {insgetipsym, inssetipsym},
      {insgetmrestart, inssetmrestart},    {insgetiblkfa, inssetiblkfa},
      {insgetiblkel, inssetiblkel},        {insgetnorempts, inssetnorempts},
      {insgetnoremconspts, inssetnoremconspts}, {insgetivolonly, inssetivolonly},
      {insgetcheck, inssetcheck},          {insgetisrfonly, inssetisrfonly},
      {insgetdebug, inssetdebug},          {insgeticart, insseticart},
      {insgetaddsliver, inssetaddsliver},  {insgetremsliver, inssetremsliver},
      {insgetnoremline, inssetnoremline},  {blinsgetivol, blinssetivol},
      {blinsgetdebug, blinssetdebug},      {nullptr, blinssetevalnor},
      {insgetmdomn, inssetmdomn},
  };
  const std::vector<std::pair<RealGet, RealSet>> reals = {
      {insgethtar2, inssethtar2}, {insgetangm, inssetangm},       {insgetdotm, inssetqdotm},
      {insgetqfmax, inssetqfmax}, {insgetqemax, inssetqemax},     {insgetgeoapp, inssetgeoapp},
      {insgetangsliver, inssetangsliver}, {insgetremhtar, inssetremhtar},
  };
  check_slots(ints, &Record::iopt, 100);
  check_slots(reals, &Record::dopt, 0.25);
  Record r;
  // The one getter of an integer slot that answers a real.
  const int three = 3;
  blinssetevalnor(&r.niopt, r.iopt.data(), r.dopt.data(), &three);
  const double got = blinsgetevalnor(&r.niopt, r.iopt.data(), r.dopt.data());
  EXPECT_EQ(got, 3.0);
}

TEST(CavityOptions, ErrorTextsOfTheListedCodesOnly) {
  const std::map<int, std::string> texts = {
      {8, "  ## ERROR: INSGEOGEN: A BDRY FACE ADDED IN NEGATIVE FACE \n"},
      {20, "  ## ERROR: INSGEOGEN: INFINITE CYCLE IN INCCAVITY \n"},
      {30, "  ## ERROR: INSGEOGEN: MAXIMAL QUALITY REACH FOR SURFACE  \n"},
      {31, "  ## ERROR: INSGEOGEN: MAXIMAL QUALITY REACH FOR VOLUME   \n"},
      {100, "  ## ERROR: INSGEOGEN: CAVITY TOO LARGE \n"},
      {101, "  ## ERROR: INSGEOGEN: LOCAL HASH TABLE FULL \n"},
      {500, "  ## ERROR: INSGEOGEN: INITIAL CAVITY IS EMPTY \n"},
      {1001,
       "  ## ERROR: INSGEOGEN: ADDFACE(0): ADDING A FACE TO THE CAVITY \n"
       "  LEADS TO A CONSTRAINED TET \n"},
      {1002,
       "  ## ERROR: INSGEOGEN: ADDEDGE: ADDING A SHELL TO THE CAVITY  \n"
       "  LEADS TO A CONSTRAINED TET \n"},
  };
  for (int code = -2; code <= 1100; ++code) {
    const std::string out = capture_stdout([&] { insgenerr(&code); });
    const auto t = texts.find(code);
    EXPECT_EQ(out, t == texts.end() ? "" : t->second) << code;
  }
}

}  // namespace
}  // namespace dravik::test
