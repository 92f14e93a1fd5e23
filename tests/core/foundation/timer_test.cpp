#include "core/foundation/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "capture.h"

namespace {

using dravik::test::capture_stdout;

std::string long_form(double s) {
  char buf[DRAVIK_SPRINTSEC_SIZE];
  int n = sprintsec(buf, s);
  EXPECT_EQ(n, static_cast<int>(strlen(buf)));
  return buf;
}

std::string short_form(double s) {
  return capture_stdout([&] { fprintsec1(stdout, s); });
}

TEST(TimerFormats, LongAndShortFamilies) {
  struct Case {
    double s;
    const char* lng;
    const char* shrt;
  };
  const Case cases[] = {
      {0.0, "0.000s", "0.000s"},
      {5.25, "5.250s", "5.250s"},
      {9.9999, "10.000s", "10.000s"},  // the format rounds, the threshold does not
      {45.5, "45.500s", "45.500s"},
      {75.5, "1m15s (75.500s)", "75.500s"},
      {150.0, "2m30s (150.000s)", "150.000s"},
      {299.0, "4m59s (299.000s)", "299.000s"},
      {1500.25, "25m0s (1500.250s)", "25mn0s"},
      {3599.5, "59m59s (3599.500s)", "59mn59s"},
      {3725.0, "1h2m5s", "1h2mn"},
      {90061.0, "25h1m1s", "25h1mn"},
      {1e20, "1.000e+20s", "1.000e+20s"},
      {std::nan(""), "nans", "nans"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(long_form(c.s), c.lng) << c.s;
    EXPECT_EQ(short_form(c.s), c.shrt) << c.s;
    EXPECT_EQ(capture_stdout([&] { fprintsec(stdout, c.s); }), c.lng) << c.s;
  }
}

mytime sample() {
  mytime t;
  initTime(&t);
  t.gDiff = 75.5;
  t.UsrDiff = 3725.0;
  t.SysDiff = 1.0;
  return t;
}

TEST(TimerFormats, RecordPrints) {
  mytime t = sample();
  EXPECT_EQ(capture_stdout([&] { printChrono(&t); }),
            "  real 1m15s (75.500s) \t user 1h2m5s \t sys  1.000s\n");
  EXPECT_EQ(capture_stdout([&] { printTime(&t); }), "1h2mn");
  EXPECT_EQ(capture_stdout([&] { printUserTime(&t); }), "1h2m5s");
  EXPECT_EQ(capture_stdout([&] { printSysTime(&t); }), "1.000s");
  EXPECT_EQ(capture_stdout([&] { printRealTime(&t); }), "1m15s (75.500s)");
  EXPECT_EQ(capture_stdout([&] {
              fprintRealTimef(stdout, &t);
              fprintUserTimef(stdout, &t);
              fprintSysTimef(stdout, &t);
              fprintTimef(stdout, &t);
            }),
            "1m15s (75.500s)1h2m5s1.000s1h2mn");
}

void burn_cpu(double seconds) {
  mytime t;
  chrono(0, &t);
  volatile double x = 0;
  do {
    chrono(1, &t);
    for (int i = 0; i < 200000; ++i) x = x + std::sqrt(double(i));
    chrono(2, &t);
  } while (t.UsrDiff + t.SysDiff < seconds);
}

TEST(Stopwatch, AccumulatesIntervalsAndResets) {
  mytime t;
  chrono(0, &t);
  chrono(1, &t);
  burn_cpu(0.02);
  chrono(2, &t);
  EXPECT_EQ(t.NbrCal, 1);
  EXPECT_GT(t.gDiff, 0.0);
  EXPECT_EQ(t.cNow, t.gDiff);
  EXPECT_GE(t.UsrDiff + t.SysDiff, 0.015);
  EXPECT_LT(t.gDiff, 60.0);
  EXPECT_DOUBLE_EQ(getTime(&t), t.UsrDiff + t.SysDiff);

  double first = t.gDiff, cpu = getTime(&t);
  chrono(1, &t);
  burn_cpu(0.01);
  chrono(2, &t);
  EXPECT_EQ(t.NbrCal, 2);
  EXPECT_NEAR(t.gDiff, first + t.cNow, 1e-9);
  EXPECT_GT(getTime(&t), cpu);

  chrono(7, &t);  // unknown mode: nothing happens
  EXPECT_EQ(t.NbrCal, 2);
  chrono(0, &t);
  EXPECT_EQ(t.NbrCal, 0);
  EXPECT_EQ(t.gDiff, 0.0);
  EXPECT_EQ(t.UsrDiff, 0.0);
  EXPECT_EQ(t.SysDiff, 0.0);
  EXPECT_EQ(getTime(&t), 0.0);
}

TEST(Stopwatch, StopWithoutStartCountsFromTheClockOrigin) {
  mytime t;
  initTime(&t);
  chrono(2, &t);
  EXPECT_GT(t.gDiff, 1e9);  // seconds since the epoch
}

TEST(KernelTimers, HandleLifecycle) {
  int64_t h = 0;
  int mode = -2;
  fchrono2(&mode, &h);
  ASSERT_NE(h, 0);
  mode = 1;
  fchrono2(&mode, &h);
  burn_cpu(0.005);
  mode = 2;
  fchrono2(&mode, &h);
  double cpu[3] = {-1, -1, -1};
  fchrono2_gettimes(&h, cpu);
  EXPECT_GT(cpu[0], 0.0);
  EXPECT_GE(cpu[1], 0.0);
  EXPECT_GE(cpu[2], 0.0);
  mode = -1;
  fchrono2(&mode, &h);
  EXPECT_EQ(h, 0);
  // A released handle reaches no record: every call on it does nothing.
  double untouched[3] = {7, 7, 7};
  fchrono2_gettimes(&h, untouched);
  EXPECT_EQ(untouched[0], 7.0);
  mode = 1;
  fchrono2(&mode, &h);
  char str[8] = "keep";
  int ilen = -5;
  fchrono2_prttimes(&h, str, &ilen, sizeof str);
  EXPECT_STREQ(str, "keep");
  EXPECT_EQ(ilen, -5);
}

TEST(KernelTimers, PrintTimesStaysInsideTheCallersText) {
  mytime t = sample();
  int64_t h = static_cast<int64_t>(reinterpret_cast<intptr_t>(&t));
  const std::string full = " real 1m15s (75.500s) usr 1h2m5s sys 1.000s";
  char big[128];
  int ilen = 0;
  fchrono2_prttimes(&h, big, &ilen, sizeof big);
  EXPECT_EQ(std::string(big), full);
  EXPECT_EQ(ilen, static_cast<int>(full.size()));

  char small[16];
  memset(small, '#', sizeof small);
  fchrono2_prttimes(&h, small, &ilen, 10);
  EXPECT_EQ(std::string(small), full.substr(0, 9));
  EXPECT_EQ(ilen, 9);
  for (size_t k = 10; k < sizeof small; ++k) EXPECT_EQ(small[k], '#') << k;
}

TEST(KernelTimers, LabelOfAnyLength) {
  mytime t = sample();
  int64_t h = static_cast<int64_t>(reinterpret_cast<intptr_t>(&t));
  std::string label(600, 'L');
  label += "END";
  std::string out = capture_stdout([&] {
    fprinttime2(label.c_str(), &h, static_cast<int>(label.size()) - 3);  // length cuts "END"
  });
  EXPECT_EQ(out, std::string(600, 'L') + "  real 1m15s (75.500s)\t user 1h2m5s\t sys  1.000s\n");
}

TEST(KernelTimers, OlderEntriesDoNothing) {
  int64_t slot = 42;
  int mode = 1;
  double rtime = 3.5;
  std::string out = capture_stdout([&] {
    finittime(&slot);
    fchrono(&mode, &slot);
    fprinttime(&slot);
    fprintusertime(&slot);
    fprintsystime(&slot);
    fprintrealtime(&slot);
    fgetTime(&slot, &rtime);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(rtime, 3.5);
  EXPECT_EQ(slot, 42);
}

}  // namespace
