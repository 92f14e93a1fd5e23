#include "core/foundation/exchange.h"

#include <utility>

extern "C" {

void swr(double* a, double* b) { std::swap(*a, *b); }

void swi(int* a, int* b) { std::swap(*a, *b); }

void swrtab(double* l1, double* l2, const int* n) {
  for (int i = 0; i < *n; ++i) std::swap(l1[i], l2[i]);
}

void switab(int* l1, int* l2, const int* n) {
  for (int i = 0; i < *n; ++i) std::swap(l1[i], l2[i]);
}

}  // extern "C"
