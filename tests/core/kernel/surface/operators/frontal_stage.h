// One surface to regenerate frontally: a fixture mesh as the surface stage leaves it (background
// surface and volume its own copies) under the metric I / h^2 (cube.mesh, h = 0.1 by default),
// surface 1 with its line and corner points as the front (else the vertices of its first face)
// (generation 1, base on the surface, in the point filter), and the arrays of the frontal generator
// and of the insertion of what it creates. Shared by the tests of the generator and of the
// insertion, and by their benchmark.
#pragma once

#include <string>
#include <vector>

#include "surface_stage.h"

namespace dravik::test {

struct FrontalStage {
  SurfaceStage st;
  int isurf = 1, npoi0 = 0, room = 0, imem = 0;
  double plane[4] = {0, 0, 0, 0};  // unit normal and offset of surface 1
  std::vector<double> metbb, metsrf, qorder;
  std::vector<int> front, lgerm, conpo, lorder;
  // The heap and the germ links (negra and the entries beyond medg2 keep their sentinels
  // when not written).
  int mhdir = 0, medg2 = 4000, negra = -5;
  std::vector<int> lhdir;
  std::vector<double> rhdir;
  std::vector<int> inpoed;
  // The point filter.
  int npoci = 11, npocr = 6, mocta = 0, nocta = 0;
  std::vector<int> locta;
  std::vector<double> rocta;

  // points: room for that many new vertices.
  explicit FrontalStage(const std::string& mesh = "cube.mesh", double h = 0.1, int points = 600);
  KernelMesh& m() { return st.m(); }
  CavityMesh& c() { return st.c; }
  int con(int row, int ip) { return st.con(row, ip); }
  double plane_distance(const double* x) const {
    return x[0] * plane[0] + x[1] * plane[1] + x[2] * plane[2] - plane[3];
  }
  // kr_poifrontalsrf (links) or kr_poifrontalsrfp2 on the front; returns what it printed. The
  // vertex room is npoi0 + room when room > 0.
  std::string generate(bool links);
  // kr_poifrontalsrf_varsel at the given verbosity.
  std::string generate_varsel(int verbosity);

  // What the insertion of the created points keeps and counts.
  std::vector<int> lefro, lfree, inser;
  int nfree0 = 0;  // freed faces already listed on entry
  int nefro = 0, nfree = 0, nins = -1, nop = -1, nrej = -1, icomp = -1, merror = 1100;
  // inssrfpoin0 on the points created by generate, in creation order, with face room mface
  // (the stage's when 0); returns what it printed.
  // lfree has 64 entries beyond mface, -9 until written.
  std::string insert(int verbosity = 0, int mface = 0);
  // inslinpoin0 on the same points, with the same lists and counts.
  std::string insert_pending(int mface = 0);
};

}  // namespace dravik::test
