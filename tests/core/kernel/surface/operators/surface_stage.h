// The surface stage of a run, set up on a mesh of the fixtures as the adaptation loop leaves it
// for the surface passes: the working mesh with its edge hash, boundary records (germs,
// background faces, normals of surface points, directions of line points) and element measures
// under an isotropic metric; the background surface, a copy of its boundary (no surrogate:
// nnodh = 0) with its ridge lines; the background volume (kr_inibak); the option block of a
// default run. Shared by the surface-operator tests and their benchmark.
#pragma once

#include <string>
#include <vector>

#include "cavity_mesh.h"

namespace dravik::test {

struct SurfaceStage {
  CavityMesh c;
  int nopt = 500;
  std::vector<int> iopt = std::vector<int>(500, 0);
  std::vector<double> dopt = std::vector<double>(500, 0.0);
  int oncad = 0;

  // Background surface.
  int npoib = 0, nboub = 0, nfacb = 0, nedgb = 0, np2ed = 0, nnodh = 0, nnoeh = 0, markb = 0;
  std::vector<double> coorb, rfacb, bbonr;
  std::vector<int> bfacb, lfasb, fsufb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, pmarb, fmarb,
      emarb, fbasb, inpohb = std::vector<int>(2, 0), bhacb = std::vector<int>(7, 0);
  // Background volume.
  int npobk = 0, nbobk = 0, nelbk = 0, nfabk = 0, marbk = 0;
  std::vector<double> coobk, bcrbk, metbk, rfabk, dirbk;
  std::vector<int> lpbbk, bcibk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, tmrbk, fmrbk;
  // State of a surface pass.
  std::vector<int> base, fxsurf, taglin, tagvol = std::vector<int>(1, 1), tagsrf;
  std::vector<int> memspa = std::vector<int>(8, 0), inser = std::vector<int>(1100, 0);
  std::vector<int> lffro, lfwrk, edlon, edsho;
  std::vector<double> velon, vesho;
  int nffro = 0, nfwrk = 0, nelon = 0, nesho = 0, ndomn = 1, nline = 0, icrit = 0, imem = 0;
  int nins = 0, nrem = 0, nop = 0, nrej = 0, merror = 1100;
  double htar2 = -1, gqmax = 0;

  // mesh: a fixture mesh; points: room for that many more vertices; h: the size of the metric.
  SurfaceStage(KernelMesh mesh, int points, double h);

  KernelMesh& m() { return c.m(); }
  int con(int row, int ip) { return c.d.bconi[6 * (c.d.lpoib[ip - 1] - 1) + row - 1]; }
  double* normal(int ip) { return &c.bconr[5 * (c.d.lpoib[ip - 1] - 1) + 2]; }
  // Sets the metric of every vertex to I / h^2 (the measures follow).
  void set_size(double h);
  // The metric length of mesh edge (a, b).
  double length(int a, int b);
  // Lists the surface edges (face, local edge), each once, longer than lmin (edlon, decreasing)
  // or shorter than lmax (edsho, increasing).
  void list_long_edges(double lmin);
  void list_short_edges(double lmax);
  // One call of the operator on the lists.
  void inssrfedge();
  void remsrfedge();
  // cmpmsh4 on the whole mesh.
  void compact();
  // getfacenormalp3 on the triangle tri of surface isurf with unit normal nor; returns ierglo.
  int face_normals(int isurf, const int* tri, const double* nor, double* bfnor);
  // kr_chkgeoapp1 of point ip over the cavity faces; returns ierro.
  int new_faces(int ip, const std::vector<int>& cavity, double* gqmax, double* geoap);
  // A live face whose three vertices are surface points; 0 when none.
  int plain_face();
  // kr_rprtgeoapp; report_geoapp returns what it printed.
  void rprtgeoapp();
  std::string report_geoapp();
  // check() of the cavity mesh plus the volume, chkvoi on every tetrahedron and checkhashefr on
  // every face; "" when sound.
  std::string check(double volume);
};

// A mesh of tests/data.
KernelMesh mesh_file(const std::string& name);
// The value a report of kr_rprtgeoapp gives after "  -- Geometric deviation  " (-9 when none).
double deviation(const std::string& report);

}  // namespace dravik::test
