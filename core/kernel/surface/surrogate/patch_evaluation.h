// Evaluation of the boundary surrogate: the cubic Bezier triangle of one boundary face
// (vertices bface(1:3), control points bfaho(1:7): two per edge V1-V2, V2-V3, V3-V1, each next
// to its first vertex first, then the interior one), the cubic curve of one line edge (points
// bline(1:2), control points bliho(1:2)) and a quadratic triangle. Weights are taken
// unnormalised and divided by their sum; u goes with V1 (or A), v with V2 (or B), w with V3.
// Coordinates are read three per point.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Point p and unit normal n (zero when the patch degenerates there) of the cubic patch. */
void kr_p3eval(const int* npoin, const double* us, const double* vs, const double* ws,
               const double* coord, const int* bface, const int* bfaho, double* p, double* n);
/* Point p and unit tangent t (pointing from B towards A) of the cubic curve. */
void kr_p3evallin(const int* npoin, const double* us, const double* vs, const double* coord,
                  const int* bline, const int* bliho, double* p, double* t);
/* Point p of the quadratic patch with edge control points bfaho(1:3); n is set to zero. */
void kr_p2eval(const int* npoin, const double* us, const double* vs, const double* ws,
               const double* coord, const int* bface, const int* bfaho, double* p, double* n);
/* coop2(3, 6): the quadratic net through the vertices and the cubic edge midpoints. */
void kr_p3top2(const int* npoin, const double* coord, const int* bface, const int* bfaho,
               double* coop2);

#ifdef __cplusplus
}

namespace dravik::detail {

// The ten points of a cubic face, V1 V2 V3 b1 ... b7, three coordinates each.
struct CubicNet {
  double x[10][3];
};
CubicNet cubic_net(const double* coord, const int* bface, const int* bfaho);

// The patch at normalised weights (u, v, w): the point, the derivatives along V3->V1 (d1) and
// V3->V2 (d2), and, when second is set, the second derivatives along them.
struct PatchJet {
  double p[3], d1[3], d2[3], d11[3], d22[3], d12[3];
};
void patch_jet(const CubicNet& net, double u, double v, double w, bool second, PatchJet& jet);

// The four points of a cubic curve, A C1 C2 B.
struct CubicArc {
  double x[4][3];
};
CubicArc cubic_arc(const double* coord, const int* bline, const int* bliho);
// The curve at normalised weights (u, v): point, derivative along B->A and its derivative.
void arc_jet(const CubicArc& arc, double u, double v, double* p, double* d, double* dd);

// a := b / |b|, or b itself when its length is 0.
void unit_or_raw(const double* b, double* a);

}  // namespace dravik::detail
#endif
