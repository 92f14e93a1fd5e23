// The angles of one surface triangle, the test the surface steps use to tell a cap (a vertex
// lying on its opposite edge) from a usable triangle.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* angle(1:3): the angles in degrees at the vertices bface(1), bface(2), bface(3) (coordinates
   three per vertex). An edge of zero length gives 180, 180, 180 and ierro = 1, else ierro = 0. */
void trisli(const int* npoin, const double* coord, const int* bface, double* angle, int* ierro);

#ifdef __cplusplus
}
#endif
