#include "core/foundation/timer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Durations beyond what the minute and hour forms can count (or not a number) print in
// exponent form, so no form ever overflows its integers or DRAVIK_SPRINTSEC_SIZE.
bool countable(double s) { return s > -1e9 && s < 3600.0 * INT_MAX; }

int long_form(char* buf, size_t cap, double s) {
  if (!countable(s)) return snprintf(buf, cap, "%.3es", s);
  if (s < 10) return snprintf(buf, cap, "%4.3lfs", s);
  if (s < 60) return snprintf(buf, cap, "%5.3lfs", s);
  if (s < 3600) {
    int mm = static_cast<int>(s / 60);
    int ss = static_cast<int>(s - 60.0 * mm);
    const char* f = s < 100    ? "%dm%ds (%5.3lfs)"
                    : s < 1000 ? "%dm%ds (%6.3lfs)"
                               : "%dm%ds (%7.3lfs)";
    return snprintf(buf, cap, f, mm, ss, s);
  }
  int hh = static_cast<int>(s / 3600);
  int mm = static_cast<int>((s - 3600.0 * hh) / 60);
  int ss = static_cast<int>(s - 3600.0 * hh - 60.0 * mm);
  return snprintf(buf, cap, "%dh%dm%ds", hh, mm, ss);
}

int short_form(char* buf, size_t cap, double s) {
  if (!countable(s)) return snprintf(buf, cap, "%.3es", s);
  if (s < 10) return snprintf(buf, cap, "%4.3lfs", s);
  if (s < 100) return snprintf(buf, cap, "%5.3lfs", s);
  if (s < 300) return snprintf(buf, cap, "%6.3lfs", s);
  if (s < 3600) {
    int mm = static_cast<int>(s / 60);
    return snprintf(buf, cap, "%dmn%ds", mm, static_cast<int>(s - 60.0 * mm));
  }
  int hh = static_cast<int>(s / 3600);
  return snprintf(buf, cap, "%dh%dmn", hh, static_cast<int>((s - 3600.0 * hh) / 60));
}

struct Text {
  char s[DRAVIK_SPRINTSEC_SIZE];
};

Text long_text(double s) {
  Text t;
  long_form(t.s, sizeof t.s, s);
  return t;
}

void now(mytime* tim, double* wall, double* usr, double* sys) {
  gettimeofday(&tim->rutim, nullptr);
  *wall = tim->rutim.tv_sec + tim->rutim.tv_usec * 1e-6;
  getrusage(RUSAGE_SELF, &tim->ru);
  *usr = tim->ru.ru_utime.tv_sec * 1e6 + tim->ru.ru_utime.tv_usec;
  *sys = tim->ru.ru_stime.tv_sec * 1e6 + tim->ru.ru_stime.tv_usec;
}

mytime* record(const int64_t* ichrono) {
  return ichrono == nullptr ? nullptr : reinterpret_cast<mytime*>(static_cast<intptr_t>(*ichrono));
}

// " real %s usr %s sys %s" of a record, into buf.
int times_line(char* buf, size_t cap, const mytime* t) {
  return snprintf(buf, cap, " real %s usr %s sys %s", long_text(t->gDiff).s,
                  long_text(t->UsrDiff).s, long_text(t->SysDiff).s);
}

}  // namespace

extern "C" {

void initTime(mytime* tim) {
  tim->gStart = tim->gEnd = tim->gDiff = 0.0;
  tim->UsrStart = tim->UsrEnd = tim->UsrDiff = 0.0;
  tim->SysStart = tim->SysEnd = tim->SysDiff = 0.0;
  tim->cDiff = tim->cNow = 0.0;
  tim->NbrCal = 0;
}

void chrono(int cmode, mytime* tim) {
  switch (cmode) {
    case 0:
      initTime(tim);
      break;
    case 1:
      now(tim, &tim->gStart, &tim->UsrStart, &tim->SysStart);
      break;
    case 2: {
      now(tim, &tim->gEnd, &tim->UsrEnd, &tim->SysEnd);
      ++tim->NbrCal;
      tim->cNow = tim->gEnd - tim->gStart;
      tim->gDiff += tim->cNow;
      double usr = (tim->UsrEnd - tim->UsrStart) * 1e-6;
      double sys = (tim->SysEnd - tim->SysStart) * 1e-6;
      tim->UsrDiff += usr;
      tim->SysDiff += sys;
      tim->cDiff += usr + sys;
      break;
    }
    default:
      break;
  }
}

double getTime(mytime* tim) { return tim->cDiff; }

void fprintsec(FILE* out, double sec) { fputs(long_text(sec).s, out); }

int sprintsec(char* buf, double sec) { return long_form(buf, DRAVIK_SPRINTSEC_SIZE, sec); }

void fprintsec1(FILE* out, double sec) {
  char buf[DRAVIK_SPRINTSEC_SIZE];
  short_form(buf, sizeof buf, sec);
  fputs(buf, out);
}

void fprintTimef(FILE* out, mytime* tim) { fprintsec1(out, tim->UsrDiff + tim->SysDiff); }
void printTime(mytime* tim) { fprintTimef(stdout, tim); }
void fprintRealTimef(FILE* out, mytime* tim) { fprintsec(out, tim->gDiff); }
void fprintUserTimef(FILE* out, mytime* tim) { fprintsec(out, tim->UsrDiff); }
void fprintSysTimef(FILE* out, mytime* tim) { fprintsec(out, tim->SysDiff); }
void printUserTime(mytime* tim) { fprintUserTimef(stdout, tim); }
void printSysTime(mytime* tim) { fprintSysTimef(stdout, tim); }
void printRealTime(mytime* tim) { fprintRealTimef(stdout, tim); }

void fprintChronof(FILE* out, mytime* cputot) {
  fprintf(out, "  real %s \t user %s \t sys  %s\n", long_text(cputot->gDiff).s,
          long_text(cputot->UsrDiff).s, long_text(cputot->SysDiff).s);
}

void printChrono(mytime* cputot) { fprintChronof(stdout, cputot); }

void fchrono2(int* cmode, int64_t* ichrono) {
  switch (*cmode) {
    case -2: {
      // Timing is never worth ending a run for: without memory the handle stays 0 and every
      // later call on it does nothing.
      mytime* t = static_cast<mytime*>(calloc(1, sizeof(mytime)));
      if (t != nullptr) initTime(t);
      *ichrono = static_cast<int64_t>(reinterpret_cast<intptr_t>(t));
      break;
    }
    case -1:
      free(record(ichrono));
      *ichrono = 0;  // a released handle must not reach a record again
      break;
    case 0:
    case 1:
    case 2:
      if (mytime* t = record(ichrono)) chrono(*cmode, t);
      break;
    default:
      break;
  }
}

void fchrono2_gettimes(int64_t* ichrono, double* cpu) {
  if (const mytime* t = record(ichrono)) {
    cpu[0] = t->gDiff;
    cpu[1] = t->UsrDiff;
    cpu[2] = t->SysDiff;
  }
}

void fchrono2_prttimes(int64_t* ichrono, char* str, int* ilen, int len) {
  const mytime* t = record(ichrono);
  if (t == nullptr) return;
  // The text and its NUL stay inside the len bytes the caller owns; a short buffer gets the
  // beginning of the text.
  if (len <= 0) {
    *ilen = 0;
    return;
  }
  int n = times_line(str, static_cast<size_t>(len), t);
  *ilen = n < len ? n : len - 1;
}

void fprinttime2(const char* nam, int64_t* ichrono, int len) {
  // The label goes out as it is, whatever its length: nothing is copied.
  if (len > 0 && nam != nullptr) printf("%.*s", len, nam);
  if (const mytime* t = record(ichrono)) {
    printf("  real %s\t user %s\t sys  %s\n", long_text(t->gDiff).s, long_text(t->UsrDiff).s,
           long_text(t->SysDiff).s);
  } else {
    printf("\n");
  }
  fflush(stdout);
}

void fchrono(const void*, const void*) {}
void fprinttime(const void*) {}
void fprintusertime(const void*) {}
void fprintsystime(const void*) {}
void fprintrealtime(const void*) {}
void fgetTime(const void*, double*) {}
void finittime(const void*) {}

}  // extern "C"
