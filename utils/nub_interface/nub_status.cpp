#include "utils/nub_interface/nub_status.h"

#include <cstdarg>
#include <cstdio>

extern "C" {

void nub_writestatus(NubIntStatus* status, const char* format, ...) {
  if (status == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(status->ErrMsg, sizeof status->ErrMsg, format, args);
  va_end(args);
}

void nub_writeinfo(NubIntStatus* status, const char* /*msg*/, const char* text) {
  if (status == nullptr) return;
  std::snprintf(status->InfoMsg, sizeof status->InfoMsg, "%s", text != nullptr ? text : "");
}

}  // extern "C"
