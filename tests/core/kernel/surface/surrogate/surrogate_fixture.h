// A boundary as the background reader hands it to the surrogate builders: its points
// numbered 1..nboun in their own coordinate array (room for the control points after them),
// the faces with their links and references, the line edges between references linked into
// lines and cut at corners, boundary records (kind 0 corner, 1 line point, 2 surface point)
// and area-weighted normals.
#pragma once

#include <string>
#include <vector>

#include "mesh_fixtures.h"

namespace dravik::test {

struct SurrogateBoundary {
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnodh = 7, nnoeh = 2;
  int npoin = 0, nboun = 0, mboun = 0, nface = 0, nline = 0, mpoin = 0, medge = 0, mark = 0;
  int ierro = -1;
  std::vector<double> coord, bconr, rface;
  std::vector<int> lpoib, pmark, bconi, bface, fsufa, lfasu, bfaho, bline, bliho, fmark, emark;
  std::vector<int> inpoed, ledge, ledg1, ledg2;

  // The boundary of the mesh file (its tetrahedra orient the faces), lines kept or dropped.
  static SurrogateBoundary from_file(const std::string& file, bool lines);
  // The boundary of a surface given as points and faces (vertex numbers 1..), no line.
  static SurrogateBoundary from_surface(const KernelMesh& m);

  // Capacities as the reader gives them, for the current counts.
  void size_as_reader();
  void cadp1();
  void cadp3();

  int& kind(int ip) { return bconi[nconi * (ip - 1) + 3]; }
  double* normal(int ip) { return &bconr[nconr * (ip - 1) + 2]; }
  const double* x(int ip) const { return &coord[3 * (ip - 1)]; }
  int face(int j, int f) const { return bface[nnode * (f - 1) + j - 1]; }
  int& slot(int j, int f) { return bfaho[nnodh * (f - 1) + j - 1]; }
  int line(int j, int e) const { return bline[4 * (e - 1) + j - 1]; }
  int lslot(int j, int e) const { return bliho[nnoeh * (e - 1) + j - 1]; }
  // The vertices and the seven slots of face f: V1 V2 V3 b1 ... b7.
  std::vector<int> net(int f) const;
};

// |a - b| over three coordinates.
double distance(const double* a, const double* b);

}  // namespace dravik::test
