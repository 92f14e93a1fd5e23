#include "core/io/step_pause.h"

extern "C" {

void bystep(void) {}

void bystepcpt(const int* i, const int* cpt) {
  if (*i == *cpt) bystep();
}

}  // extern "C"
