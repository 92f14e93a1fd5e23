// A mesh ready for the growth of one boundary layer: the layer records of the builder (one
// record and one normal per wall vertex, the new vertex of each normal created but not yet
// inserted), the colours (tag 1 free volume, tag 2 layer) and the interface face database with
// its wall faces, bfabo(4, f) = -b for boundary face b. Also the brute-force interface of a
// coloured mesh that the database routines are checked against.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "cavity_mesh.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"

namespace dravik::test {

// The interface face database: bfabo(4, mfabo), fsubo(4, mfabo), lfabo(mfabo), fbabo(mpoin).
struct Interface {
  int mfabo = 0, nfabo = 0;
  std::vector<int> bfabo, fsubo, lfabo, fbabo;
  Interface() = default;
  Interface(int faces, int points);
  int& b(int j, int f) { return bfabo[4 * (f - 1) + j - 1]; }
  int& s(int j, int f) { return fsubo[4 * (f - 1) + j - 1]; }
  int b(int j, int f) const { return bfabo[4 * (f - 1) + j - 1]; }
  int s(int j, int f) const { return fsubo[4 * (f - 1) + j - 1]; }
  // The live faces as sorted vertex triples.
  std::set<std::array<int, 3>> live_triples() const;
};

// Brute force over every tetrahedron face: the faces between a live tetrahedron of colour
// `clayer` and a live tetrahedron whose colour is not of tag 2, in (tetrahedron, local face)
// order, vertices as the owner lists them, with their edge neighbours by edge matching (0 where
// no other face of the set holds the edge) and reference 0.
Interface brute_interface(const KernelMesh& m, const std::vector<int>& coltet,
                          const std::vector<int>& tagvol, int clayer, int mfabo);

// Entries of folder dir other than the dot files: what a run wrote there.
int files_in(const std::string& dir);

struct LayerFixture {
  CavityMesh c;
  Interface itf;
  std::vector<int> tagvol{1, 2};  // colour 1 free volume, colour 2 the layer
  int clayer = 2, ilayer = 1, nlayer = 1;
  std::vector<int> reflay{2};
  std::vector<double> sizlay{0.0};
  layer::LayerStorage store;
  layer::LayerArrays& la;
  std::vector<int> base, fbase;  // per vertex: a live tetrahedron; per boundary vertex: a face
  std::vector<int> ledge, ledg1, ledg2;
  std::vector<double> bldno, dispw;
  std::vector<int> front;  // wall vertices, in record order
  int nwall_faces = 0;

  // sphere.mesh: its surface the wall, one inward radial normal per wall vertex and the new
  // vertex of that normal at `height` along it, a volume vertex with the front's metric.
  explicit LayerFixture(double height);
  // The same on a ball centred at the origin whose boundary triangles are the wall, with room
  // for `points` more vertices.
  LayerFixture(KernelMesh ball, double height, int points);
  KernelMesh& m() { return c.m(); }
  int new_vertex(int inor) const { return la.normal(layer::kNormalNewVertex, inor); }
  // Sum of the volumes of the live tetrahedra of tag 1 and of tag 2.
  std::array<double, 2> volumes_by_tag() const;
};

}  // namespace dravik::test
