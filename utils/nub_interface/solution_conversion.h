// The conversion of high-order solutions to the uniform node basis, in the form the solution
// reader calls: it tells a failed allocation apart from the conversions that are skipped.
#pragma once

#include <cstdint>

#include "utils/nub_interface/nub_object.h"

namespace dravik::detail::nub {

// Converts the nbrSol fields from sol in place from the node positions of keyword `code` of
// the open file. 0 when converted or skipped (a singular matrix, with its message, or a degree
// or node count the conversion does not cover); 2 when memory ran out, values as read.
int convert_to_uniform(int64_t InpSol, int code, nub_solution* sol, int nbrSol);

}  // namespace dravik::detail::nub
