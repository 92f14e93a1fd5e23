// The filter of a candidate volume point against the boundary and the domain interfaces of
// its tetrahedron: too close, in the metric, to one of them and it is dropped.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Candidate ipins located in tetrahedron inear: for each face of inear on the boundary
   (bface(4, nface), faces clamped to the triangle) or towards a tetrahedron of another colour
   coltet, the metric length from the closest point of the face (metric met(6, *) interpolated
   there) to the candidate. One below hcrit rejects it: ifilt = 1 and base(ipins) = -1; else
   ifilt = 0. Faces towards the same colour are not looked at. */
void kr_filtersurfdomn(const int* mpoin, const int* npoin, const int* nelem, const int* intmat,
                       const double* coord, int* base, const int* esuel, const double* met,
                       const int* coltet, const int* inear, const int* ipins, const int* nface,
                       const int* bface, const double* hcrit, int* ifilt);

#ifdef __cplusplus
}
#endif
