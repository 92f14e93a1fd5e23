// Accumulating stopwatches (wall, user and system time) and their compact printed forms.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  double gStart; /* wall clock at the last start, s */
  double gEnd;   /* wall clock at the last stop, s */
  double gDiff;  /* accumulated wall time, s */
  struct timeval rutim;
  struct rusage ru;
  double UsrStart; /* user time at the last start, us */
  double UsrEnd;
  double UsrDiff;  /* accumulated user time, s */
  double SysStart; /* system time at the last start, us */
  double SysEnd;
  double SysDiff; /* accumulated system time, s */
  double cDiff;   /* accumulated cpu time (user + system), s */
  double cNow;    /* wall length of the last start-stop interval, s */
  int NbrCal;     /* stops since the last reset */
} mytime;

/* Room sprintsec needs: every duration it writes fits, NUL included. */
#define DRAVIK_SPRINTSEC_SIZE 32

void initTime(mytime* tim);
/* cmode 0 reset, 1 start, 2 stop; anything else does nothing. */
void chrono(int cmode, mytime* tim);
/* Accumulated cpu time (user + system), seconds. */
double getTime(mytime* tim);

void printTime(mytime* tim);
void fprintTimef(FILE* out, mytime* tim);
void printUserTime(mytime* tim);
void printSysTime(mytime* tim);
void printRealTime(mytime* tim);
void fprintRealTimef(FILE* out, mytime* tim);
void fprintUserTimef(FILE* out, mytime* tim);
void fprintSysTimef(FILE* out, mytime* tim);
void printChrono(mytime* cputot);
void fprintChronof(FILE* out, mytime* cputot);

/* Long form (1m15s (75.500s), 1h2m5s) and short form (75.500s, 1h2mn) of a duration. */
void fprintsec(FILE* out, double sec);
int sprintsec(char* buf, double sec); /* buf holds DRAVIK_SPRINTSEC_SIZE bytes */
void fprintsec1(FILE* out, double sec);

/* Kernel handle timers: the handle is the record's address, 0 for none. */
void fchrono2(int* cmode, int64_t* ichrono);
void fchrono2_gettimes(int64_t* ichrono, double* cpu);
void fchrono2_prttimes(int64_t* ichrono, char* str, int* ilen, int len);
void fprinttime2(const char* nam, int64_t* ichrono, int len);

/* Older kernel timer entries: they do nothing, whatever they are handed. */
void fchrono(const void* cmode, const void* itim);
void fprinttime(const void* itim);
void fprintusertime(const void* itim);
void fprintsystime(const void* itim);
void fprintrealtime(const void* itim);
void fgetTime(const void* itim, double* rtime);
void finittime(const void* itim);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstddef>
#include <string>

namespace dravik {

// A kernel handle timer, created and reset at construction and released however the scope
// that owns it ends.
class HandleTimer {
 public:
  HandleTimer() {
    mode(-2);
    mode(0);
  }
  ~HandleTimer() { mode(-1); }
  HandleTimer(const HandleTimer&) = delete;
  HandleTimer& operator=(const HandleTimer&) = delete;
  void start() { mode(1); }
  void stop() { mode(2); }
  void reset() { mode(0); }
  int64_t* handle() { return &h_; }
  // The times as fchrono2_prttimes writes them.
  std::string text() {
    char buf[256];
    int n = 0;
    fchrono2_prttimes(&h_, buf, &n, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
  }
  double real() {
    double cpu[3] = {0, 0, 0};
    fchrono2_gettimes(&h_, cpu);
    return cpu[0];
  }
  // Stops the timer and prints `label` with its times.
  template <std::size_t N>
  void report(const char (&label)[N]) {
    stop();
    fprinttime2(label, &h_, static_cast<int>(N - 1));
  }

 private:
  void mode(int m) { fchrono2(&m, &h_); }
  int64_t h_ = 0;
};

}  // namespace dravik
#endif
