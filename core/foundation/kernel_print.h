// A formatted print for the numeric kernel, which hands every value by address. Besides the
// printf conversions, %D %F %E %G (and %lD, %lF, ...) print a whole table given by the address
// of its length and the address of its first entry; \n, \r and \t arrive as two characters.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
  gt_substr = 0,
  gt_str = 1,
  gt_char = 2,
  gt_int = 3,
  gt_dbl = 4,
  gt_flt = 5,
  gt_lint = 6,
  gt_ptr = 7,
  gt_face = 8,
  gt_tet = 9,
  gt_met = 10,
  gt_itab = 11,
  gt_ftab = 12,
  gt_dtab = 13,
  gt_litab = 14
} GenericType;

/* One piece of a parsed format: literal text, or one conversion with its value. */
typedef struct {
  GenericType type;
  int n;          /* text length, or table length */
  char format[9]; /* lower-cased conversion, NUL-ended */
  union {
    const char* s;
    char c;
    int i;
    int64_t l;
    double d;
    float f;
    const void* p;
    const void* tab;
  } val;
} GenericElement;

/* kro_print(cstr, &narg, addr_1, ..., addr_narg, length of cstr as an int). */
void kro_print(const char* cstr, int* narg, ...);
void print_with_indent(int indent);
/* Demonstration of kro_print; ends the run with the normal-end code. */
void kr_test_print(void);

#ifdef __cplusplus
}
#endif
