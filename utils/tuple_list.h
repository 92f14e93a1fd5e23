// Growable lists of integers and reals kept as chains of fixed nodes, and the parsing of
// option lists such as "1,2-10,150" into arrays.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define UTI_TUPLE_NODE 1024

/* A list is a chain of nodes; the first node is the most recently created one. */
typedef struct UtiTuple {
  int size;
  int tuple[UTI_TUPLE_NODE];
  struct UtiTuple* nxt;
} UtiTuple;

typedef struct UtiRealTuple {
  int size;
  double tuple[UTI_TUPLE_NODE];
  struct UtiRealTuple* nxt;
} UtiRealTuple;

UtiTuple* uti_NewTuple(void);
UtiTuple* uti_AddTuple(int iEnt, UtiTuple* head);
int uti_GetTupleSize(UtiTuple* head);
/* Values node by node from the first node, each node in insertion order; null when empty. */
int* uti_GetTupleArray(UtiTuple* head, int* size);
UtiTuple* uti_FreeTuple(UtiTuple* head);

UtiRealTuple* uti_NewRealTuple(void);
UtiRealTuple* uti_AddRealTuple(double iEnt, UtiRealTuple* head);
int uti_GetRealTupleSize(UtiRealTuple* head);
double* uti_GetRealTupleArray(UtiRealTuple* head, int* size);
UtiRealTuple* uti_FreeRealTuple(UtiRealTuple* head);
void uti_PrintRealTuple(UtiRealTuple* head);

/* Parsed lists belong to the caller (free), values in the order written. Empty input: size 0
   and null. A list with a token that is not wholly a value (a finite real; an int, or a range
   a-b or a:b of ints) is refused whole with a message: size 0 and null. */
int* uti_String2Array(const char* str, int* size);
double* uti_String2RealArray(const char* str, int* size);

/* The longest list uti_String2Array builds; a longer one is refused with a message. */
#define UTI_MAX_LIST_VALUES (1 << 24)

#ifdef __cplusplus
}

#include <cstddef>

namespace dravik::detail {
// Why a list was refused: its first unreadable token (length bytes at token), or, with no
// token, too many values (total).
struct ListRefusal {
  const char* token = nullptr;
  std::size_t length = 0;
  long long total = 0;
};
// The parsing of uti_String2Array and uti_String2RealArray without their message: false, null
// and size 0 on a refused list, with the reason in why.
bool read_int_list(const char* str, int** out, int* size, ListRefusal* why);
bool read_real_list(const char* str, double** out, int* size, ListRefusal* why);
}  // namespace dravik::detail
#endif
