// A mesh record read as a host reads one, with its metric and its elements as a file holds them.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "capture.h"
#include "command_options.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/mesh_sizing.h"
#include "host_jump.h"
#include "mesh_readback.h"

namespace dravik::test::library {

// A mesh record read as a host reads one, released with the test.
struct Record {
  DravikParser par;
  DravikMesh m{};
  int code = -1;
  explicit Record(std::vector<std::string> words) : par(dravik::test::command_options(words)) {
    dravik_NullifyMesh(&m);
    capture_stdout([&] {
      code = host_jump([&] {
        dravik_IniMesh(&par, &m);
        dravik_ReadMesh(&par, &m, 0, nullptr);
      });
    });
  }
  ~Record() {
    dravik_FreeMesh(&m);
    dravik_FreeParser(&par);
  }
  std::vector<std::array<double, 6>> metric() const {
    std::vector<std::array<double, 6>> out(m.npoin);
    for (int i = 0; i < m.npoin; ++i) std::copy(m.usrmet1[i], m.usrmet1[i] + 6, out[i].begin());
    return out;
  }
  void set_metric(int i, double d) {
    const double k[6] = {d, 0, 0, d, 0, d};
    std::copy(k, k + 6, m.usrmet1[i]);
  }
  void set_metric(double d) {
    for (int i = 0; i < m.npoin; ++i) set_metric(i, d);
  }
  // The tetrahedra and the metric in file order, for the oracles of mesh_readback.
  dravik::test::MeshFile mesh() const {
    dravik::test::MeshFile f;
    f.ok = true;
    for (int i = 0; i < m.npoin; ++i)
      f.ver.push_back({m.coord[i][0], m.coord[i][1], m.coord[i][2]});
    for (int e = 0; e < m.nelem; ++e)
      if (m.intmat[e][0] > 0)
        f.tet.push_back({m.intmat[e][0], m.intmat[e][1], m.intmat[e][2], m.intmat[e][3]});
    return f;
  }
  std::vector<std::array<double, 6>> file_metric() const {
    std::vector<std::array<double, 6>> out;
    for (int i = 0; i < m.npoin; ++i) {
      const auto& k = m.usrmet1[i];  // m11 m12 m13 m22 m23 m33
      out.push_back({k[0], k[1], k[3], k[2], k[4], k[5]});
    }
    return out;
  }
};

}  // namespace dravik::test::library
