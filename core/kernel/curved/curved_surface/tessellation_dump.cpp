// The sample tessellation of a face inversion as a mesh and its weights, for looking at where
// the samples went.
#include <string>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"

extern "C" {

void aux_wrttessel(const int* ndimw, const int* nfacl, const int* npool, const double* coorl,
                   const int* bfacl, const double* weigh, const int* iprt, const double* barex,
                   int* ierro) {
  (void)iprt;
  const int nd = *ndimw, np = *npool, nf = *nfacl;
  const int nv = np + 1;
  std::vector<double> coord(3 * static_cast<size_t>(nv), 0.0);
  std::vector<double> sol(static_cast<size_t>(nv), 0.0);
  for (int p = 0; p < np; ++p) {
    coord[3 * p] = coorl[nd * p];
    coord[3 * p + 1] = coorl[nd * p + 1];
    sol[p] = weigh[p];
  }
  coord[3 * np] = barex[0];
  coord[3 * np + 1] = barex[1];
  std::vector<int> faces(4 * static_cast<size_t>(nf), 0);
  for (int f = 0; f < nf; ++f) {
    for (int j = 0; j < 3; ++j) faces[4 * f + j] = bfacl[3 * f + j];
  }
  const std::string stem = "tess" + std::to_string(np);
  const std::string mesh = stem + ".meshb", solb = stem + ".solb";
  const int two = 2, none = 0, one = 1;
  const int wm = zmfwrtmsh(mesh.c_str(), &two, &nv, &none, &nf, coord.data(), nullptr, faces.data(),
                           static_cast<int>(mesh.size()));
  const int ws =
      zmfwrtsol(solb.c_str(), &two, &one, &nv, sol.data(), static_cast<int>(solb.size()));
  if (wm != DRAVIK_WRITE_OK || ws != DRAVIK_WRITE_OK) *ierro = 1;
}

}  // extern "C"
