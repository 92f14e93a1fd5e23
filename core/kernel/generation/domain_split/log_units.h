// The kernel's numbered output units: 6 (and any unit nobody opened) is standard output, 0
// standard error, any other number a file that a caller opened with opensubdio.
#pragma once

#include <cstdio>
#include <string>

namespace dravik::detail {

// The stream of unit io; stdout for a unit that is not open.
FILE* unit_stream(int io);
// Writes one record (a line break is added) to unit io.
void unit_write(int io, const std::string& record);
// Writes one record to unit io and to standard output.
void unit_write_both(int io, const std::string& record);

// Refuses (code 15) an assignment the routine `who` cannot use: no free sub-domain, no element,
// or an element outside sub-domains 1 .. ndomn.
void check_assignment(const char* who, int ndomn, int ndobl, int nelem, const int* dom);

}  // namespace dravik::detail
