// The point filter's merge of close vertices, shared by the start-up filter and the surface
// repairs.
#pragma once

namespace dravik::detail {

// lpnew(i) = the first vertex kept before i within `radius` of it (i itself, then kept, when
// none), the vertices of coord(3, npoin) taken in order inside the box bb.
void merge_close_vertices(const double* bb, int npoin, const double* coord, double radius,
                          int* lpnew, int* filtered, int* kept);

}  // namespace dravik::detail
