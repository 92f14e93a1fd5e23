// Linear interpolation of vertex fields from the background volume onto the working mesh: a
// boundary vertex takes the values of the background triangle found by a surface walk from its
// germ triangle bconi(6), an interior vertex those of the background tetrahedron holding it,
// found from its germ gebak(v) by a volume walk when it moved out. The weights are the
// barycentric coordinates clipped at 0 and normalised, so a vertex outside its element takes
// the values of the nearest part of it, never an extrapolation.
//
//   unkno(netot, npoin) output, unkbk(netot, npoib) the background values; bconi(nconi, nboun)
//   rows: 1 the vertex, 4 the kind (2 inside one surface, whose reference is row 5), 6 the germ
//   triangle. Background arrays as the background volume of the mesh record holds them.
// A germ outside 1..nfacb (a live triangle) or 1..neleb (a live tetrahedron) is invalid: the
// first eleven are printed, the vertex gets 0 for every field, and the total closes the call.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void kr_itpbk(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
              const int* nboun, const int* netot, const double* coord, const int* lpoib,
              const int* bconi, double* unkno, const int* gebak, const int* npoib, const int* nfacb,
              const int* neleb, const double* coobk, const int* bfabk, const int* fsubk,
              const int* lfabk, const double* rfabk, const int* intbk, const int* esubk, int* fmrbk,
              int* tmrbk, int* marbk, const double* unkbk);
/* Boundary vertices only, each in its triangle gebak(v) without a walk. */
void kr_itp(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
            const int* nboun, const int* netot, const double* coord, const int* lpoib,
            const int* bconi, double* unkno, const int* gebak, const int* npoib, const int* nfacb,
            const int* neleb, const double* coobk, const int* bfabk, const int* fsubk,
            const int* lfabk, const double* rfabk, const int* intbk, const int* esubk, int* fmrbk,
            int* tmrbk, int* marbk, const double* unkbk);

#ifdef __cplusplus
}

namespace dravik::detail {

// The background surface the boundary vertices are interpolated on.
struct BackSurface {
  int ndimn, nnode, npoib, nfacb;
  const double* coobk;
  const int* bfabk;
  const int* fsubk;
  const int* lfabk;
  const double* rfabk;
  int* fmrbk;
  int* marbk;
};

// Counts the invalid germs of one call and prints the first eleven.
struct InvalidGerms {
  int count = 0;
  void report(const char* text, int germ);
};

// The triangle (face) and weights w(3) at which the vertex of boundary row ib (row: its nconi
// integers, x: its coordinates) takes its values; false when its germ triangle is not valid.
bool surface_weights(const BackSurface& s, int ib, const int* row, const double* x, int& face,
                     double* w);

// found(ib, v, face, w) for every boundary row ib of bconi(nconi, nboun) whose vertex v
// (1..npoin) is placed on the background surface; a row whose germ is not valid is reported
// under `text` and handed to invalid(v).
template <class Found, class Invalid>
void for_each_placed_vertex(const BackSurface& s, const int* bconi, int nconi, int nboun,
                            const double* coord, int npoin, const char* text, InvalidGerms& errors,
                            Found&& found, Invalid&& invalid) {
  for (int ib = 1; ib <= nboun; ++ib) {
    const int* row = bconi + static_cast<long long>(nconi) * (ib - 1);
    const int v = row[0];
    if (v < 1 || v > npoin) continue;
    int face = 0;
    double w[3];
    if (surface_weights(s, ib, row, coord + 3LL * (v - 1), face, w)) {
      found(ib, v, face, w);
    } else {
      errors.report(text, row[5]);
      invalid(v);
    }
  }
}

// kr_itpbk; returns the number of vertices with an invalid germ.
int interpolate_fields(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
                       const int* nboun, const int* netot, const double* coord, const int* lpoib,
                       const int* bconi, double* unkno, const int* gebak, const int* npoib,
                       const int* nfacb, const int* neleb, const double* coobk, const int* bfabk,
                       const int* fsubk, const int* lfabk, const double* rfabk, const int* intbk,
                       const int* esubk, int* fmrbk, int* tmrbk, int* marbk, const double* unkbk);

}  // namespace dravik::detail
#endif
