#include "core/foundation/kernel_print.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"

namespace {

constexpr int kMaxConversion = 8;  // "%" included
// The length follows the addresses, so reaching it walks the count through the argument list:
// the cap bounds a count that exceeds what the caller passed.
constexpr int kMaxAddresses = 128;
// A conversion that matches no form becomes literal text, printed as it was written.
constexpr GenericType kUnmatched = gt_substr;

bool is_table(GenericType t) {
  return t == gt_itab || t == gt_ftab || t == gt_dtab || t == gt_litab;
}

int addresses_taken(GenericType t) {
  if (t == kUnmatched) return 0;
  return is_table(t) ? 2 : 1;
}

// Flags, width and precision only: whatever else sits between "%" and the letter (a "*" that
// would read a missing argument, an "n" that would write through a value) makes the
// conversion unmatched, printed as it was typed.
bool plain_printf_spec(const char* c, int n) {
  int i = 1;
  while (i < n && strchr("-+#0", c[i])) ++i;
  while (i < n && isdigit(static_cast<unsigned char>(c[i]))) ++i;
  if (i < n && c[i] == '.') {
    ++i;
    while (i < n && isdigit(static_cast<unsigned char>(c[i]))) ++i;
  }
  return i == n;
}

// printf is handed the element's format and one value. "%%" pairs only print a "%"; a lone
// "%" must open a plain conversion that runs to the modifier or letter at spec_end.
bool safe_format(const char* c, int n, int spec_end) {
  for (int i = 0; i < n;) {
    if (c[i] != '%') {
      ++i;
    } else if (i + 1 < n && c[i + 1] == '%') {
      i += 2;
    } else {
      return i < spec_end && plain_printf_spec(c + i, spec_end - i);
    }
  }
  return true;
}

// The element type of a complete conversion c[0..n) ("%" ... letter).
GenericType classify(const char* c, int n) {
  char last = c[n - 1];
  char prev = n >= 2 ? c[n - 2] : '%';
  bool l = prev == 'l', L = prev == 'L';
  GenericType t = kUnmatched;
  switch (last) {
    case 'd':
      t = l ? gt_lint : L ? kUnmatched : gt_int;
      break;
    case 'D':
      t = (l || L) ? gt_litab : gt_itab;
      break;
    case 'f':
    case 'e':
    case 'g':
      t = l ? gt_dbl : L ? kUnmatched : gt_flt;
      break;
    case 'F':
    case 'E':
    case 'G':
      t = (l || L) ? gt_dtab : gt_ftab;
      break;
    case 'c':
      t = (l || L) ? kUnmatched : gt_char;
      break;
    case 's':
      t = (l || L) ? kUnmatched : gt_str;
      break;
    default:
      break;
  }
  if (t == kUnmatched) return t;
  int spec_end = (l || L) ? n - 2 : n - 1;
  return safe_format(c, n, spec_end) ? t : kUnmatched;
}

// One left-to-right pass over the kernel's text. The sink receives literal text and
// conversions in order; it decides whether to count or to print.
template <class Sink>
void scan(const char* s, int end, Sink& sink) {
  bool last_is_text = false;  // false: no element yet, or a conversion
  auto text = [&](const char* p, int n) {
    sink.text(p, n);
    last_is_text = true;
  };
  int i = 0;
  while (i < end) {
    char c = s[i];
    if (c == '\\' && i + 1 < end && strchr("nrt", s[i + 1]) && s[i + 1] != '\0') {
      // The backslash becomes a blank, kept only when it can join literal text.
      if (last_is_text) text(" ", 1);
      static const char kCtl[] = {'\n', '\r', '\t'};
      text(&kCtl[strchr("nrt", s[i + 1]) - "nrt"], 1);
      i += 2;
      continue;
    }
    if (c != '%') {
      int j = i + 1;
      while (j < end && s[j] != '%' && s[j] != '\\') ++j;
      text(s + i, j - i);
      i = j;
      continue;
    }
    int j = i + 1;
    bool complete = false;
    while (j < end && j - i < kMaxConversion && s[j] != ' ') {
      char l = static_cast<char>(tolower(static_cast<unsigned char>(s[j++])));
      if (strchr("dfcegs", l) && l != '\0') {
        complete = true;
        break;
      }
    }
    if (!complete) {
      if (last_is_text) text("%", 1);
      ++i;
      continue;
    }
    GenericType t = classify(s + i, j - i);
    if (t == kUnmatched) {
      text(s + i, j - i);
    } else {
      GenericElement e{};
      e.type = t;
      for (int k = 0; k < j - i; ++k)
        e.format[k] = static_cast<char>(tolower(static_cast<unsigned char>(s[i + k])));
      sink.conversion(e);
      last_is_text = false;
    }
    i = j;
  }
}

struct Counter {
  int needed = 0;
  void text(const char*, int) {}
  void conversion(const GenericElement& e) { needed += addresses_taken(e.type); }
};

template <class T>
T widen(T v) {
  return v;
}
double widen(float v) { return v; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Appends one value printed with the element's format.
template <class T>
void append(std::string& out, const char* fmt, T v) {
  char small[64];
  const int n = snprintf(small, sizeof small, fmt, v);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
    return;
  }
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(n) + 1);
  snprintf(&out[at], static_cast<size_t>(n) + 1, fmt, v);
  out.resize(at + static_cast<size_t>(n));
}

template <class T>
void print_table(std::string& out, const char* fmt, const void* count, const void* tab) {
  if (count == nullptr || tab == nullptr) return;
  int n = *static_cast<const int*>(count);
  const T* v = static_cast<const T*>(tab);
  for (int k = 0; k < n; ++k) append(out, fmt, widen(v[k]));
}

// The text is gathered and written in one call: a line written in pieces takes in what another
// thread prints between them.
struct Printer {
  va_list* args;
  std::string out;
  void text(const char* p, int n) { out.append(p, static_cast<size_t>(n)); }
  void conversion(GenericElement& e) {
    const void* p = va_arg(*args, const void*);
    if (is_table(e.type)) {
      const void* tab = va_arg(*args, const void*);
      switch (e.type) {
        case gt_itab:
          print_table<int>(out, e.format, p, tab);
          break;
        case gt_ftab:
          print_table<float>(out, e.format, p, tab);
          break;
        case gt_dtab:
          print_table<double>(out, e.format, p, tab);
          break;
        default:
          print_table<int64_t>(out, e.format, p, tab);
          break;
      }
      return;
    }
    if (p == nullptr) {
      out += "(null)";
      return;
    }
    switch (e.type) {
      case gt_int:
        append(out, e.format, *static_cast<const int*>(p));
        break;
      case gt_lint:
        append(out, e.format, *static_cast<const int64_t*>(p));
        break;
      case gt_flt:
        append(out, e.format, static_cast<double>(*static_cast<const float*>(p)));
        break;
      case gt_dbl:
        append(out, e.format, *static_cast<const double*>(p));
        break;
      case gt_char:
        out += *static_cast<const char*>(p);
        break;
      case gt_str:
        out += static_cast<const char*>(p);
        break;
      default:
        break;
    }
  }
};
#pragma GCC diagnostic pop

}  // namespace

extern "C" {

void kro_print(const char* cstr, int* narg, ...) {
  int given = narg != nullptr ? *narg : 0;
  if (given > kMaxAddresses) {
    printf("  ** internal error : incomplete prints ! narg = %d max = 128\n", given);
    fflush(stdout);
    return;
  }
  va_list ap, addresses;
  va_start(ap, narg);
  va_copy(addresses, ap);
  for (int k = 0; k < given; ++k) (void)va_arg(ap, const void*);
  int len = given >= 0 ? va_arg(ap, int) : 0;
  va_end(ap);
  // The text is read straight from the caller, so neither its length nor its number of
  // elements has a fixed limit. It must ask for no more addresses than it was given.
  if (cstr != nullptr && len > 0) {
    const void* nul = memchr(cstr, '\0', static_cast<size_t>(len));
    int end = nul ? static_cast<int>(static_cast<const char*>(nul) - cstr) : len;
    Counter count;
    scan(cstr, end, count);
    if (given < 0 || count.needed > given) {
      printf("  ** internal error : incomplete prints ! narg = %d needed = %d\n", given,
             count.needed);
    } else {
      Printer print{&addresses, {}};
      scan(cstr, end, print);
      fwrite(print.out.data(), 1, print.out.size(), stdout);
    }
  }
  va_end(addresses);
  fflush(stdout);
}

void print_with_indent(int indent) { printf("%*s %c", indent > 0 ? indent : 0, "", ' '); }

void kr_test_print(void) {
  int npoin = 664, none = 0, one = 1, two = 2, three = 3, ntab = 4;
  (dravik::ffmt::List() << " npoin " << npoin).write(stdout);
  auto say = [](const char* text, int* n, auto... addr) {
    kro_print(text, n, addr..., static_cast<int>(strlen(text)));
  };
  say("demo print: A simple string, dont t forget to tell there is no argument \\n", &none);
  say("demo print npoin=%d npoin=%10d \\n", &two, &npoin, &npoin);
  say("demo print: tout le monde %\\n", &none);
  int faces[] = {-11, 0, 4, -1000};
  say("demo print: face %d =[%10D]\\n", &three, &npoin, &ntab, faces);
  double quality[] = {1.0, -5.0, 100.0, 1000000.0};
  say("demo print: quality of face %4d =[%10LG]\\n", &three, &npoin, &ntab, quality);
  for (int p = 10; p <= 100; p += 10) say(" progress %3d % \\r", &one, &p);
  int done = 100;
  say(" progress %3d % completed\\n", &one, &done);
  // The demonstration ends the run, as a normal early end handed back to the host.
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

}  // extern "C"
