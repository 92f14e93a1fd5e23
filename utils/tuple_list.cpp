#include "utils/tuple_list.h"

#include <cerrno>
#include <climits>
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

// Calls fn(token) for each token of str split at blanks and commas; the token is copied into a
// bounded, terminated buffer so that reading a number never runs into the next token.
template <class Fn>
void for_each_token(const char* str, Fn&& fn) {
  char tok[128];
  const char* s = str;
  while (*s != '\0') {
    while (*s != '\0' && is_separator(*s)) ++s;
    const char* beg = s;
    while (*s != '\0' && !is_separator(*s)) ++s;
    if (s == beg) continue;
    std::size_t len = static_cast<std::size_t>(s - beg);
    if (len >= sizeof(tok)) len = sizeof(tok) - 1;
    std::memcpy(tok, beg, len);
    tok[len] = '\0';
    fn(static_cast<const char*>(tok));
  }
}

int read_int(const char* s, char** end) {
  errno = 0;
  const long v = std::strtol(s, end, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The range a token stands for: "a" is a..a; "a", any character, "b" is a..b.
void token_range(const char* tok, int* beg, int* end) {
  char* rest = nullptr;
  *beg = read_int(tok, &rest);
  *end = *rest != '\0' ? read_int(rest + 1, nullptr) : *beg;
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
  *size = 0;
  if (str == nullptr) return nullptr;
  // Count first: a range such as 1-2000000000 must be refused before any value is stored.
  long long total = 0;
  for_each_token(str, [&](const char* tok) {
    int beg = 0, end = 0;
    token_range(tok, &beg, &end);
    if (end >= beg) total += static_cast<long long>(end) - beg + 1;
  });
  if (total > UTI_MAX_LIST_VALUES) {
    std::printf("  ## ERROR: LIST TOO LONG: %lld VALUES (AT MOST %d): %s \n", total,
                UTI_MAX_LIST_VALUES, str);
    return nullptr;
  }
  UtiTuple* list = nullptr;
  for_each_token(str, [&](const char* tok) {
    int beg = 0, end = 0;
    token_range(tok, &beg, &end);
    for (long long v = beg; v <= end; ++v) list = uti_AddTuple(static_cast<int>(v), list);
  });
  int* a = uti_GetTupleArray(list, size);
  uti_FreeTuple(list);
  return a;
}

double* uti_String2RealArray(const char* str, int* size) {
  *size = 0;
  if (str == nullptr) return nullptr;
  UtiRealTuple* list = nullptr;
  for_each_token(str, [&](const char* tok) { list = uti_AddRealTuple(std::atof(tok), list); });
  double* a = uti_GetRealTupleArray(list, size);
  uti_FreeRealTuple(list);
  return a;
}

}  // extern "C"
