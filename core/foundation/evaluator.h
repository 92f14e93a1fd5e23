// Evaluator of arithmetic expressions given as text: integers and reals, variables kept in a
// table between calls (or read from the environment), assignments, statements separated by
// ";", the operators of C with "**" for powers, and a few named functions. Precedence is not
// quite C's: "&&" and "||" share one level, as do "|" and "^" (a || b && c is (a || b) && c),
// and "**" groups from the left.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct val {
  int64_t ival;
  double rval;
  char type; /* 0 integer (ival), 1 real (rval) */
} val;

typedef struct memh {
  struct memh* next;
  void* ptr; /* the payload that follows this link */
} memh;

typedef struct var {
  struct var* next;
  struct val val;
  char* name;
} var;

typedef struct vartable {
  struct var* first; /* the most recent first */
  struct memh* mh;   /* holds the variables and their names */
} vartable;

typedef struct tok {
  struct tok* next;
  struct var* var; /* of a variable or an assignment */
  struct val val;  /* of a number */
  char token;      /* kind, 0 .. 28 */
  char funcid;     /* function index */
  char* name;      /* a name's first character in the work copy */
  char* name_end;  /* just after it */
} tok;

/* 0 success, 2 syntax error, 3 undefined variable, 8 out of memory, 9 division by zero. */
int evaluate(const char* expr, val* result, vartable* vartable);

vartable* create_vartable(void);
void free_vartable(vartable* vartable);
var* get_var(vartable* vartable, const char* name);
var* put_var(vartable* vartable, const char* name, const val* value);
void dump_vars(vartable* vartable);

void prt_tok(const tok* t);
void prt_lst(const tok* first);
void prt_stk(const tok* const* stk, int n);

memh* create_mem(void);
void* mem_alloc(memh* mh, size_t len);
void free_mem(memh* mh);

int same_str(const char* a, const char* b);
int same_str_len(const char* a, const char* b, int n);

#ifdef __cplusplus
}
#endif
