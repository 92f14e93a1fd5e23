#include "utils/tuple_list.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"

namespace {

// A node that cannot be had ends the run like every other failed allocation of the driver side.
template <class Node>
Node* new_node(const char* label) {
  Node* t = static_cast<Node*>(std::malloc(sizeof(Node)));
  if (t == nullptr) {
    std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", label, static_cast<void*>(t));
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  t->size = 0;
  t->nxt = nullptr;
  return t;
}

template <class Node, class V>
Node* add_value(V v, Node* head, const char* label) {
  if (head == nullptr || head->size >= UTI_TUPLE_NODE) {
    Node* t = new_node<Node>(label);
    t->nxt = head;
    head = t;
  }
  head->tuple[head->size++] = v;
  return head;
}

template <class Node>
int total_size(const Node* head) {
  int n = 0;
  for (; head != nullptr; head = head->nxt) n += head->size;
  return n;
}

template <class Node, class V>
V* to_array(const Node* head, int* size) {
  *size = total_size(head);
  if (*size == 0) return nullptr;
  V* a = static_cast<V*>(std::malloc(static_cast<std::size_t>(*size) * sizeof(V)));
  if (a == nullptr) {
    std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", "tuple array",
                static_cast<void*>(a));
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  int k = 0;
  for (; head != nullptr; head = head->nxt) {
    std::memcpy(a + k, head->tuple, static_cast<std::size_t>(head->size) * sizeof(V));
    k += head->size;
  }
  return a;
}

template <class Node>
Node* free_nodes(Node* head) {
  while (head != nullptr) {
    Node* nxt = head->nxt;
    std::free(head);
    head = nxt;
  }
  return nullptr;
}

bool is_separator(char c) { return c == ' ' || c == ','; }

// Calls take(token, length) on each token of str split at blanks and commas, in order, without
// copying or cutting it; stops at the first token take refuses and returns it (null when none).
template <class Take>
const char* each_token(const char* str, Take&& take) {
  const char* s = str;
  while (*s != '\0') {
    while (is_separator(*s)) ++s;
    if (*s == '\0') break;
    const char* beg = s;
    while (*s != '\0' && !is_separator(*s)) ++s;
    if (!take(beg, static_cast<std::size_t>(s - beg))) return beg;
  }
  return nullptr;
}

// The int written at s, ending at or before stop; false when there is none or int cannot hold it.
bool leading_int(const char* s, const char* stop, int* v, const char** end) {
  if (s >= stop || std::isspace(static_cast<unsigned char>(*s))) return false;
  char* e = nullptr;
  errno = 0;
  const long x = std::strtol(s, &e, 10);
  if (e == s || e > stop || errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
  *v = static_cast<int>(x);
  *end = e;
  return true;
}

// An integer token: n, or the range a-b or a:b (empty when b < a).
bool int_token(const char* tok, std::size_t len, int* beg, int* end) {
  const char* stop = tok + len;
  const char* p = nullptr;
  if (!leading_int(tok, stop, beg, &p)) return false;
  if (p == stop) {
    *end = *beg;
    return true;
  }
  if (*p != '-' && *p != ':') return false;
  const char* q = nullptr;
  return leading_int(p + 1, stop, end, &q) && q == stop;
}

// A real token: a finite number and nothing else, as a size or a factor must be.
bool real_token(const char* tok, std::size_t len, double* v) {
  if (std::isspace(static_cast<unsigned char>(*tok))) return false;
  char* e = nullptr;
  const double x = std::strtod(tok, &e);
  if (e != tok + len || !std::isfinite(x)) return false;
  *v = x;
  return true;
}

template <class V>
V* new_array(long long n) {
  if (n == 0) return nullptr;
  V* a = static_cast<V*>(std::malloc(static_cast<std::size_t>(n) * sizeof(V)));
  if (a == nullptr) {
    std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", "list array",
                static_cast<void*>(a));
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  return a;
}

// Prints why uti_String2Array or uti_String2RealArray refused their list.
void report(const dravik::detail::ListRefusal& why, const char* str) {
  if (why.token != nullptr) {
    std::printf("  ## ERROR: LIST VALUE %.*s CANNOT BE READ: %s \n", static_cast<int>(why.length),
                why.token, str);
  } else {
    std::printf("  ## ERROR: LIST TOO LONG: %lld VALUES (AT MOST %d): %s \n", why.total,
                UTI_MAX_LIST_VALUES, str);
  }
}

}  // namespace

extern "C" {

UtiTuple* uti_NewTuple(void) { return new_node<UtiTuple>("UtiTuple"); }
UtiTuple* uti_AddTuple(int iEnt, UtiTuple* head) { return add_value(iEnt, head, "UtiTuple"); }
int uti_GetTupleSize(UtiTuple* head) { return total_size(head); }
int* uti_GetTupleArray(UtiTuple* head, int* size) { return to_array<UtiTuple, int>(head, size); }
UtiTuple* uti_FreeTuple(UtiTuple* head) { return free_nodes(head); }

UtiRealTuple* uti_NewRealTuple(void) { return new_node<UtiRealTuple>("UtiRealTuple"); }
UtiRealTuple* uti_AddRealTuple(double iEnt, UtiRealTuple* head) {
  return add_value(iEnt, head, "UtiRealTuple");
}
int uti_GetRealTupleSize(UtiRealTuple* head) { return total_size(head); }
double* uti_GetRealTupleArray(UtiRealTuple* head, int* size) {
  return to_array<UtiRealTuple, double>(head, size);
}
UtiRealTuple* uti_FreeRealTuple(UtiRealTuple* head) { return free_nodes(head); }

void uti_PrintRealTuple(UtiRealTuple* head) {
  int n = 0;
  double* a = uti_GetRealTupleArray(head, &n);
  for (int i = 0; i < n; ++i) std::printf(" %lg ", a[i]);
  std::printf("\n");
  std::free(a);
}

int* uti_String2Array(const char* str, int* size) {
  int* a = nullptr;
  dravik::detail::ListRefusal why;
  if (!dravik::detail::read_int_list(str, &a, size, &why)) report(why, str);
  return a;
}

double* uti_String2RealArray(const char* str, int* size) {
  double* a = nullptr;
  dravik::detail::ListRefusal why;
  if (!dravik::detail::read_real_list(str, &a, size, &why)) report(why, str);
  return a;
}

}  // extern "C"

namespace dravik::detail {

bool read_int_list(const char* str, int** out, int* size, ListRefusal* why) {
  *out = nullptr;
  *size = 0;
  *why = ListRefusal{};
  if (str == nullptr) return true;
  // Count first: a range such as 1-2000000000 is refused before anything is stored.
  long long total = 0;
  why->token = each_token(str, [&](const char* tok, std::size_t len) {
    int beg = 0, end = 0;
    if (!int_token(tok, len, &beg, &end)) {
      why->length = len;
      return false;
    }
    if (end >= beg) total += static_cast<long long>(end) - beg + 1;
    return true;
  });
  why->total = total;
  if (why->token != nullptr || total > UTI_MAX_LIST_VALUES) return false;
  int* a = new_array<int>(total);
  int n = 0;
  each_token(str, [&](const char* tok, std::size_t len) {
    int beg = 0, end = 0;
    int_token(tok, len, &beg, &end);
    for (long long v = beg; v <= end; ++v) a[n++] = static_cast<int>(v);
    return true;
  });
  *out = a;
  *size = n;
  return true;
}

bool read_real_list(const char* str, double** out, int* size, ListRefusal* why) {
  *out = nullptr;
  *size = 0;
  *why = ListRefusal{};
  if (str == nullptr) return true;
  long long total = 0;
  why->token = each_token(str, [&](const char* tok, std::size_t len) {
    double v = 0.0;
    if (!real_token(tok, len, &v)) {
      why->length = len;
      return false;
    }
    ++total;
    return true;
  });
  why->total = total;
  if (why->token != nullptr || total > UTI_MAX_LIST_VALUES) return false;
  double* a = new_array<double>(total);
  int n = 0;
  each_token(str, [&](const char* tok, std::size_t len) {
    real_token(tok, len, &a[n++]);
    return true;
  });
  *out = a;
  *size = n;
  return true;
}

}  // namespace dravik::detail
