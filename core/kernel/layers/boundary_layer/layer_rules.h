// The decisions of the layer growth, apart from the geometry that feeds them.
#pragma once

namespace dravik::detail {

// An edge stops growing when the next layer bends sharply (at most 150 or at least 250
// degrees) and at least 5 % more than the wall below it.
bool bend_freezes(double angle0, double angle1);

// The sweeps of the angle freeze over the body bfabo/fsubo with face normals rfabo.
void freeze_sharp_edges(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
                        const int* nfabo, const int* bfabo, const int* fsubo, const double* rfabo,
                        const int* mldat, int* bldat, const int* bllnk, int* blnxt);

// An edge whose metric length falls outside (0.4, 1.6) is too short or too long to grow on.
inline bool length_freezes(double len) { return len <= 0.4 || len >= 1.6; }

// The angle across an interface edge from the unit normals of its two faces, 180 when flat:
// above 180 when the far vertex of the second face lies on the side the first normal points to
// (s >= 0), below otherwise.
double fold_angle(const double* nf, const double* nb, double s);

}  // namespace dravik::detail
