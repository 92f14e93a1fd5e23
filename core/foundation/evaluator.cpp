#include "core/foundation/evaluator.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Code { kOk = 0, kSyntax = 2, kUndefined = 3, kNoMemory = 8, kDivZero = 9 };

enum Kind : char {
  kOpen = 0,
  kClose = 1,
  kVariable = 2,
  kNumber = 3,
  kPlus = 4,
  kMinus = 5,
  kTimes = 6,
  kImplicit = 7,
  kDivide = 8,
  kRemainder = 9,
  kPower = 10,
  kLogAnd = 11,
  kLogOr = 12,
  kBitAnd = 13,
  kBitOr = 14,
  kXor = 15,
  kEqual = 16,
  kNotEqual = 17,
  kLess = 18,
  kGreater = 19,
  kLessEq = 20,
  kGreaterEq = 21,
  kShiftLeft = 22,
  kShiftRight = 23,
  kAssign = 24,
  kNegate = 25,
  kFunction = 26,
  kLogNot = 27,
  kBitNot = 28,
};

// A function takes the operand after it with any implicit product that follows (cos 2x is
// cos(2x)), and stops at every written operator: sin(x)+1 is sin(x) plus 1 and sin(x)**2
// squares the sine. So it sits just under implicit multiplication, level with the unary
// operators. (At the precedence of ")" it would take everything up to the end of its level.)
constexpr int kFunctionPrecedence = 13;

constexpr int kPrecedence[] = {1,  2,  0, 0, 10, 10, 11, 14, 11,
                               11, 12, 4, 4, 6,  5,  5,  7,  7,
                               8,  8,  8, 8, 9,  9,  3,  13, kFunctionPrecedence,
                               13, 13};

int precedence(char kind) { return kPrecedence[static_cast<int>(kind)]; }

const char* const kOperatorText[] = {"( ",  ") ",  "",    "",    "+ ",  "- ",  "* ",  "*i ",
                                     "/ ",  "% ",  "** ", "&& ", "|| ", "& ",  "| ",  "^ ",
                                     "== ", "!= ", "< ",  "> ",  "<= ", ">= ", "<< ", ">> ",
                                     "",    "_ ",  "",    "! ",  "~ "};

const char* const kFunctions[] = {"acos", "asin", "atan", "cos",  "cosh",
                                  "exp",  "ln",   "log",  "sin",  "sinh",
                                  "sqr",  "sqrt", "tan",  "tanh", "distanceMap"};
constexpr int kNumFunctions = sizeof kFunctions / sizeof kFunctions[0];

// Character classes. A constant table: no process-wide state to prepare.
enum Class { kInvalid, kLetter, kDigit, kBlank, kOperatorChar, kEnd };

Class classify(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return kLetter;
  if ((u >= '0' && u <= '9') || u == '.' || u == '$') return kDigit;
  if (u == ' ' || u == '\t' || u == '\n' || u == '\r') return kBlank;
  if (u == ';') return kEnd;
  if (u != 0 && strchr("()+-*/%&|^~!<>=", u)) return kOperatorChar;
  return kInvalid;
}

bool is_hex(char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_dec(char c) { return c >= '0' && c <= '9'; }

int64_t to_int(const val& v) {
  if (v.type == 0) return v.ival;
  double r = v.rval;
  if (!(r == r)) return 0;
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  if (r <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

double to_real(const val& v) { return v.type == 0 ? static_cast<double>(v.ival) : v.rval; }

val integer(int64_t i) { return val{i, static_cast<double>(i), 0}; }
val real(double r) {
  val v{0, r, 1};
  v.ival = to_int(v);
  return v;
}

// Integer arithmetic wraps instead of overflowing.
int64_t wrap(uint64_t u) { return static_cast<int64_t>(u); }

struct Statement {
  tok* first = nullptr;
  tok* last = nullptr;
  int count = 0;
};

class Evaluator {
 public:
  Evaluator(memh* mh, vartable* table) : mh_(mh), table_(table) {}

  // Tokenizes the statement that starts at *pos and moves *pos past its ";".
  int tokenize(char** pos, Statement* st);
  int eval(Statement* st, val* result);

 private:
  tok* add(Statement* st, char kind);
  tok* insert_after(Statement* st, tok* prev, char kind);
  int number(char** pos, Statement* st);
  int resolve(tok* t);
  int apply(const tok* op);

  memh* mh_;
  vartable* table_;
  val* values_ = nullptr;
  int nvalues_ = 0;
};

tok* Evaluator::add(Statement* st, char kind) {
  tok* t = static_cast<tok*>(mem_alloc(mh_, sizeof(tok)));
  if (t == nullptr) return nullptr;
  *t = tok{};
  t->token = kind;
  if (st->last)
    st->last->next = t;
  else
    st->first = t;
  st->last = t;
  ++st->count;
  return t;
}

tok* Evaluator::insert_after(Statement* st, tok* prev, char kind) {
  tok* t = static_cast<tok*>(mem_alloc(mh_, sizeof(tok)));
  if (t == nullptr) return nullptr;
  *t = tok{};
  t->token = kind;
  if (prev == nullptr) {
    t->next = st->first;
    st->first = t;
  } else {
    t->next = prev->next;
    prev->next = t;
  }
  if (t->next == nullptr) st->last = t;
  ++st->count;
  return t;
}

int Evaluator::number(char** pos, Statement* st) {
  char* p = *pos;
  tok* t = add(st, kNumber);
  if (t == nullptr) return kNoMemory;
  bool hex = false;
  if (p[0] == '$') {
    p += (p[1] == 'x' || p[1] == 'X') ? 2 : 1;
    hex = true;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    hex = true;
  }
  // A literal that no 64-bit integer or double holds is refused rather than wrapped or
  // zeroed: the evaluator has no range error, so it is a syntax error.
  if (hex) {
    if (!is_hex(*p)) return kSyntax;
    uint64_t u = 0;
    for (; is_hex(*p); ++p) {
      if (u > UINT64_MAX / 16) return kSyntax;
      int d = is_dec(*p) ? *p - '0' : (*p | 0x20) - 'a' + 10;
      u = u * 16 + static_cast<uint64_t>(d);
    }
    // Sixteen hexadecimal digits are a bit pattern: 0xffffffffffffffff is -1.
    t->val = integer(wrap(u));
    *pos = p;
    return kOk;
  }
  char* start = p;
  uint64_t u = 0;
  bool too_big = false;
  for (; is_dec(*p); ++p) {
    const uint64_t d = static_cast<uint64_t>(*p - '0');
    if (u > (static_cast<uint64_t>(INT64_MAX) - d) / 10) too_big = true;
    if (!too_big) u = u * 10 + d;
  }
  if (*p != '.') {
    if (p == start || too_big) return kSyntax;
    t->val = integer(static_cast<int64_t>(u));
    *pos = p;
    return kOk;
  }
  ++p;
  if (!is_dec(*p)) return kSyntax;
  while (is_dec(*p)) ++p;
  // Fixed notation only: "1e5" stays the number 1, the name e and the number 5.
  double r = 0.0;
  if (std::from_chars(start, p, r, std::chars_format::fixed).ec != std::errc()) return kSyntax;
  t->val = real(r);
  if (!too_big) t->val.ival = static_cast<int64_t>(u);
  *pos = p;
  return kOk;
}

int Evaluator::tokenize(char** pos, Statement* st) {
  char* p = *pos;
  for (;;) {
    char c = *p;
    if (c == '\0') break;
    switch (classify(c)) {
      case kInvalid:
        return kSyntax;
      case kBlank:
        ++p;
        continue;
      case kEnd:
        ++p;
        goto done;
      case kLetter: {
        char* start = p;
        while (classify(*p) == kLetter) ++p;
        int len = static_cast<int>(p - start);
        int fid = -1;
        for (int f = 0; f < kNumFunctions && fid < 0; ++f)
          if (static_cast<int>(strlen(kFunctions[f])) == len &&
              same_str_len(start, kFunctions[f], len))
            fid = f;
        tok* t = add(st, fid >= 0 ? kFunction : kVariable);
        if (t == nullptr) return kNoMemory;
        t->funcid = static_cast<char>(fid >= 0 ? fid : 0);
        t->name = start;
        t->name_end = p;
        continue;
      }
      case kDigit: {
        int rc = number(&p, st);
        if (rc != kOk) return rc;
        continue;
      }
      case kOperatorChar:
        break;
    }
    struct Two {
      char a, b, kind;
    };
    static const Two kTwo[] = {
        {'*', '*', kPower},     {'&', '&', kLogAnd},   {'|', '|', kLogOr},
        {'<', '<', kShiftLeft}, {'<', '=', kLessEq},   {'>', '>', kShiftRight},
        {'>', '=', kGreaterEq}, {'!', '=', kNotEqual}, {'=', '=', kEqual}};
    char kind = -1;
    for (const Two& two : kTwo)
      if (c == two.a && p[1] == two.b) kind = two.kind;
    if (kind >= 0) {
      p += 2;
    } else if (c == '=') {
      // An assignment: the name before "=" becomes its target.
      if (st->last == nullptr || st->last->token != kVariable) return kSyntax;
      st->last->token = kAssign;
      ++p;
      continue;
    } else {
      static const char kOne[] = "()+-*/%&|^~!<>";
      static const char kOneKind[] = {kOpen,   kClose, kPlus, kMinus,  kTimes,  kDivide, kRemainder,
                                      kBitAnd, kBitOr, kXor,  kBitNot, kLogNot, kLess,   kGreater};
      kind = kOneKind[strchr(kOne, c) - kOne];
      ++p;
    }
    if (add(st, kind) == nullptr) return kNoMemory;
  }
done:
  *pos = p;
  for (tok* t = st->first; t; t = t->next)
    if (t->name_end) *t->name_end = '\0';
  return kOk;
}

bool is_operand_end(char kind) { return kind == kNumber || kind == kVariable || kind == kClose; }

// Environment values: an integer when the whole text is one, else a real, else nothing.
// Integers read as the evaluator's own numbers do: decimal, or hexadecimal after "0x" (a
// leading zero does not make "010" octal).
bool parse_environment(const char* s, val* v) {
  char* end = nullptr;
  auto rest_blank = [](const char* e) {
    while (*e == ' ' || *e == '\t' || *e == '\n') ++e;
    return *e == '\0';
  };
  const char* digits = s;
  while (*digits == ' ' || *digits == '\t' || *digits == '+' || *digits == '-') ++digits;
  const bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  errno = 0;
  long long i = strtoll(s, &end, hex ? 16 : 10);
  if (end != s && errno == 0 && rest_blank(end)) {
    *v = integer(i);
    return true;
  }
  double r = strtod(s, &end);
  if (end != s && rest_blank(end)) {
    *v = real(r);
    return true;
  }
  return false;
}

int Evaluator::resolve(tok* t) {
  const char* name = t->name;
  t->var = get_var(table_, name);
  if (t->var != nullptr) return kOk;
  val v = integer(0);
  if (t->token == kVariable) {
    const char* env = getenv(name);
    if (env == nullptr) return kUndefined;
    if (!parse_environment(env, &v)) return kSyntax;
  }
  t->var = put_var(table_, name, &v);
  return t->var ? kOk : kNoMemory;
}

int Evaluator::apply(const tok* op) {
  prt_tok(op);
  char k = op->token;
  bool unary = k == kAssign || k == kNegate || k == kFunction || k == kLogNot || k == kBitNot;
  if (nvalues_ < (unary ? 1 : 2)) return kSyntax;
  if (unary) {
    val& a = values_[nvalues_ - 1];
    switch (k) {
      case kAssign:
        op->var->val = a;
        break;
      case kNegate:
        a = a.type == 0 ? integer(wrap(0 - static_cast<uint64_t>(a.ival))) : real(-a.rval);
        break;
      case kLogNot:
        a = integer(!to_int(a));
        break;
      case kBitNot:
        a = integer(~to_int(a));
        break;
      default: {
        double x = to_real(a);
        switch (op->funcid) {
          case 0:
            x = acos(x);
            break;
          case 1:
            x = asin(x);
            break;
          case 2:
            x = atan(x);
            break;
          case 3:
            x = cos(x);
            break;
          case 4:
            x = cosh(x);
            break;
          case 5:
            x = exp(x);
            break;
          case 6:
            x = log(x);
            break;
          case 7:
            x = log10(x);
            break;
          case 8:
            x = sin(x);
            break;
          case 9:
            x = sinh(x);
            break;
          case 10:
            x = x * x;
            break;
          case 11:
            x = sqrt(x);
            break;
          case 12:
            x = tan(x);
            break;
          case 13:
            x = tanh(x);
            break;
          default:
            printf(" distanceMap(%ld) \n", static_cast<long>(a.ival));
            break;
        }
        a = real(x);
        break;
      }
    }
    return kOk;
  }
  val b = values_[--nvalues_];
  val& a = values_[nvalues_ - 1];
  bool ints = a.type == 0 && b.type == 0;
  int64_t i = to_int(a), j = to_int(b);
  double x = to_real(a), y = to_real(b);
  switch (k) {
    case kPlus:
      a = ints ? integer(wrap(static_cast<uint64_t>(i) + static_cast<uint64_t>(j))) : real(x + y);
      break;
    case kMinus:
      a = ints ? integer(wrap(static_cast<uint64_t>(i) - static_cast<uint64_t>(j))) : real(x - y);
      break;
    case kTimes:
    case kImplicit:
      a = ints ? integer(wrap(static_cast<uint64_t>(i) * static_cast<uint64_t>(j))) : real(x * y);
      break;
    case kDivide:
      if (y == 0.0) return kDivZero;
      a = real(x / y);
      break;
    case kPower:
      a = real(pow(x, y));
      break;
    case kRemainder:
      if (j == 0) return kDivZero;
      a = integer(j == -1 ? 0 : i % j);
      break;
    case kLogAnd:
      a = integer(i && j);
      break;
    case kLogOr:
      a = integer(i || j);
      break;
    case kBitAnd:
      a = integer(i & j);
      break;
    case kBitOr:
      a = integer(i | j);
      break;
    case kXor:
      a = integer(i ^ j);
      break;
    case kShiftLeft:
      a = integer(wrap(static_cast<uint64_t>(i) << (j & 63)));
      break;
    case kShiftRight:
      a = integer(i >> (j & 63));
      break;
    case kEqual:
      a = integer(ints ? i == j : x == y);
      break;
    case kNotEqual:
      a = integer(ints ? i != j : x != y);
      break;
    case kLess:
      a = integer(ints ? i < j : x < y);
      break;
    case kGreater:
      a = integer(ints ? i > j : x > y);
      break;
    case kLessEq:
      a = integer(ints ? i <= j : x <= y);
      break;
    case kGreaterEq:
      a = integer(ints ? i >= j : x >= y);
      break;
    default:
      return kSyntax;
  }
  return kOk;
}

int Evaluator::eval(Statement* st, val* result) {
  *result = val{0, 0.0, 0};
  if (st->first == nullptr) return kOk;

  // Unary minus and implicit multiplication, with "(" before the statement.
  char before = kOpen;
  tok* prev = nullptr;
  for (tok* t = st->first; t; prev = t, t = t->next) {
    char k = t->token;
    if (k == kMinus && !is_operand_end(before)) {
      t->token = kNegate;
    } else if ((k == kOpen || k == kVariable || k == kNumber || k == kFunction) &&
               is_operand_end(before)) {
      if ((k == kVariable && before == kVariable) || (k == kNumber && before == kNumber))
        return kSyntax;
      prev = insert_after(st, prev, kImplicit);
      if (prev == nullptr) return kNoMemory;
    }
    before = t->token;
  }

  for (tok* t = st->first; t; t = t->next) {
    prt_tok(t);
    if (t->token == kVariable || t->token == kAssign) {
      int rc = resolve(t);
      if (rc != kOk) return rc;
    }
  }
  prt_lst(st->first);

  // Operator precedence over a value stack and an operator stack, framed by "(" and ")".
  int cap = st->count + 2;
  values_ = static_cast<val*>(mem_alloc(mh_, sizeof(val) * static_cast<size_t>(cap)));
  const tok** ops =
      static_cast<const tok**>(mem_alloc(mh_, sizeof(tok*) * static_cast<size_t>(cap)));
  if (values_ == nullptr || ops == nullptr) return kNoMemory;
  nvalues_ = 0;
  int nops = 0;
  static const tok kFrameOpen = {nullptr, nullptr, {0, 0.0, 0}, kOpen, 0, nullptr, nullptr};
  static const tok kFrameClose = {nullptr, nullptr, {0, 0.0, 0}, kClose, 0, nullptr, nullptr};
  ops[nops++] = &kFrameOpen;
  bool want_operand = true;  // so that a misplaced operator is a syntax error, not a guess
  for (const tok* t = st->first;; t = t->next) {
    if (t == nullptr) t = &kFrameClose;
    if (t != &kFrameClose) prt_tok(t);
    char k = t->token;
    if (k == kNumber || k == kVariable) {
      if (!want_operand) return kSyntax;
      values_[nvalues_++] = k == kNumber ? t->val : t->var->val;
      want_operand = false;
    } else if (k == kOpen || k == kAssign || k == kFunction || k == kNegate || k == kLogNot ||
               k == kBitNot) {
      if (!want_operand) return kSyntax;
      ops[nops++] = t;
    } else {
      if (want_operand) return kSyntax;
      while (nops > 0 && precedence(ops[nops - 1]->token) >= precedence(k)) {
        int rc = apply(ops[--nops]);
        if (rc != kOk) return rc;
      }
      if (k == kClose) {
        if (nops == 0 || ops[nops - 1]->token != kOpen) return kSyntax;
        --nops;
        if (t == &kFrameClose) break;
      } else {
        ops[nops++] = t;
        want_operand = true;
      }
    }
  }
  prt_stk(ops, nops);
  if (nops != 0 || nvalues_ != 1) return kSyntax;
  *result = values_[0];
  return kOk;
}

bool only_blanks(const char* p) {
  while (classify(*p) == kBlank) ++p;
  return *p == '\0';
}

}  // namespace

extern "C" {

memh* create_mem(void) {
  memh* h = static_cast<memh*>(malloc(sizeof(memh)));
  if (h) *h = memh{nullptr, nullptr};
  return h;
}

void* mem_alloc(memh* mh, size_t len) {
  if (mh == nullptr || len > SIZE_MAX - sizeof(memh)) return nullptr;
  memh* link = static_cast<memh*>(malloc(sizeof(memh) + len));
  if (link == nullptr) return nullptr;
  link->ptr = link + 1;
  link->next = mh->next;
  mh->next = link;
  return link->ptr;
}

void free_mem(memh* mh) {
  while (mh) {
    memh* next = mh->next;
    free(mh);
    mh = next;
  }
}

int same_str(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  for (;; ++a, ++b) {
    if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b)))
      return 0;
    if (*a == '\0') return 1;
  }
}

int same_str_len(const char* a, const char* b, int n) {
  if (a == nullptr || b == nullptr || n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
      return 0;
    if (a[i] == '\0') return 1;
  }
  return 1;
}

vartable* create_vartable(void) {
  memh* mh = create_mem();
  if (mh == nullptr) return nullptr;
  vartable* t = static_cast<vartable*>(mem_alloc(mh, sizeof(vartable)));
  if (t == nullptr) {
    free_mem(mh);
    return nullptr;
  }
  t->first = nullptr;
  t->mh = mh;
  return t;
}

void free_vartable(vartable* vartable) {
  if (vartable) free_mem(vartable->mh);
}

var* get_var(vartable* vartable, const char* name) {
  if (vartable == nullptr || name == nullptr) return nullptr;
  for (var* v = vartable->first; v; v = v->next)
    if (same_str(v->name, name)) return v;
  return nullptr;
}

var* put_var(vartable* vartable, const char* name, const val* value) {
  if (vartable == nullptr || name == nullptr || value == nullptr) return nullptr;
  var* v = get_var(vartable, name);
  if (v == nullptr) {
    size_t len = strlen(name);
    v = static_cast<var*>(mem_alloc(vartable->mh, sizeof(var) + len + 1));
    if (v == nullptr) return nullptr;
    v->name = reinterpret_cast<char*>(v + 1);
    memcpy(v->name, name, len + 1);
    v->next = vartable->first;
    vartable->first = v;
  }
  v->val = *value;
  return v;
}

void dump_vars(vartable* vartable) {
  if (vartable == nullptr) {
    printf("no vars\n");
    return;
  }
  for (const var* v = vartable->first; v; v = v->next) {
    if (v->val.type == 1)
      printf("'%s'=%g ", v->name, v->val.rval);
    else
      printf("'%s'=%ld ", v->name, static_cast<long>(v->val.ival));
  }
  printf("\n");
}

void prt_tok(const tok* t) {
  char k = t->token;
  int nlen = t->name && t->name_end ? static_cast<int>(t->name_end - t->name) : 0;
  switch (k) {
    case kVariable:
      printf("%.*s ", nlen, t->name);
      break;
    case kAssign:
      printf("%.*s = ", nlen, t->name);
      break;
    case kNumber:
      if (t->val.type == 1)
        printf("%g ", t->val.rval);
      else
        printf("%ld ", static_cast<long>(t->val.ival));
      break;
    case kFunction:
      printf("%s ", kFunctions[static_cast<int>(t->funcid)]);
      break;
    default:
      if (k >= 0 && k <= kBitNot && kOperatorText[static_cast<int>(k)][0] != '\0')
        fputs(kOperatorText[static_cast<int>(k)], stdout);
      else
        printf("?? (%d)", k);
      break;
  }
}

void prt_lst(const tok*) { printf("\n"); }

void prt_stk(const tok* const*, int) { printf("\n"); }

int evaluate(const char* expr, val* result, vartable* vartable) {
  if (result == nullptr) return kSyntax;
  *result = val{0, 0.0, 0};
  if (expr == nullptr) return kSyntax;
  memh* mh = create_mem();
  if (mh == nullptr) return kNoMemory;
  struct vartable* table = vartable;
  bool temporary = table == nullptr;
  if (temporary) table = create_vartable();
  size_t len = strlen(expr);
  char* work = static_cast<char*>(mem_alloc(mh, len + 1));
  int rc = (table == nullptr || work == nullptr) ? kNoMemory : kOk;
  if (rc == kOk) {
    memcpy(work, expr, len + 1);
    Evaluator ev(mh, table);
    char* pos = work;
    // Trailing blanks after the last ";" do not make an empty statement.
    while (rc == kOk && !only_blanks(pos)) {
      Statement st;
      rc = ev.tokenize(&pos, &st);
      if (rc == kOk) rc = ev.eval(&st, result);
    }
  }
  if (temporary) free_vartable(table);
  free_mem(mh);
  return rc;
}

}  // extern "C"
