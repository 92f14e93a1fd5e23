// Runs of the roads into the engine that read a file or take arrays, as their hosts make them:
// the option record on a file (dravik_Parser then dravik_run) and the record filled from arrays
// (dravik_MeshFromArray then dravik_runarray). Each returns how the run ended.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/run/run_entries.h"
#include "host_jump.h"
#include "mesh_readback.h"

namespace dravik::test {

// What a road ended with: its code, the vertices it left (written, or in the record), its
// standard error.
struct RoadEnd {
  int code = -1;
  int nv = 0;
  std::string err;
};

// The first error line of a standard error, without its leading blanks and its end of line.
inline std::string first_error(const std::string& err) {
  const size_t at = err.find("## ERROR");
  return at == std::string::npos ? "" : err.substr(at, err.find('\n', at) - at);
}

inline std::vector<std::string> split_words(const std::string& s) {
  std::vector<std::string> w;
  size_t i = 0;
  while ((i = s.find_first_not_of(' ', i)) != std::string::npos) {
    const size_t j = s.find(' ', i);
    w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// dravik_run on the option record of "dravik words", words that name the output road.mesh: the
// file it wrote is read for its vertices, then removed.
inline RoadEnd file_road_run(const std::string& words) {
  std::vector<std::string> w = split_words("dravik " + words);
  std::vector<char*> argv;
  for (auto& s : w) argv.push_back(s.data());
  RoadEnd end;
  // A jump skips the destructors of the frames it leaves: what they own lives here.
  DravikParser par{};
  bool parsed = false;
  end.err = capture_stderr([&] {
    capture_stdout([&] {
      end.code = host_jump([&] {
        dravik_Parser(static_cast<int>(argv.size()), argv.data(), &par, nullptr);
        parsed = true;
        dravik_run(par);
      });
    });
  });
  // The run releases its copy of the names; a parse that ended the run leaves them here.
  if (!parsed) dravik_FreeParser(&par);
  const MeshFile out = read_mesh_file("road.mesh");
  end.nv = out.ok ? static_cast<int>(out.ver.size()) : 0;
  std::remove("road.mesh");
  std::remove("road.sol");
  return end;
}

// dravik_runarray on the record dravik_MeshFromArray fills from the mesh in dimension dim with
// options, the border of its triangles (the edges of one) listed as a plane mesh lists it;
// change, when given, works on the filled record before the run.
// The edges of one triangle of in only (its border), in order.
inline std::vector<std::pair<int, int>> border_edges(const MeshFile& in) {
  std::map<std::pair<int, int>, int> count;
  for (const auto& t : in.tri)
    for (int j = 0; j < 3; ++j) ++count[std::minmax(t[j], t[(j + 1) % 3])];
  std::vector<std::pair<int, int>> border;
  for (const auto& [e, n] : count)
    if (n == 1) border.push_back(e);
  return border;
}

inline RoadEnd array_road_run(const MeshFile& in, const std::string& options, int dim = 3,
                              const std::function<void(DravikMesh&)>& change = {}) {
  std::vector<int> tri, tet, edges;
  for (const auto& t : in.tri) tri.insert(tri.end(), {t[0], t[1], t[2], 0});
  for (const auto& [a, b] : border_edges(in)) edges.insert(edges.end(), {a, b, 1});
  for (const auto& t : in.tet) tet.insert(tet.end(), t.begin(), t.end());
  DravikParser par{};
  DravikMesh msh{};
  dravik_NullifyMesh(&msh);
  RoadEnd end;
  end.err = capture_stderr([&] {
    capture_stdout([&] {
      end.code = host_jump([&] {
        dravik_ParseString(&par, options.c_str());
        dravik_IniMesh(&par, &msh);
        dravik_MeshFromArray(
            &par, &msh, 0, nullptr, dim, static_cast<int>(in.ver.size()),
            static_cast<int>(in.tri.size()), static_cast<int>(in.tet.size()),
            static_cast<int>(edges.size() / 3), 0, 0,
            reinterpret_cast<const kro_double3*>(in.ver.data()), in.verref.data(),
            reinterpret_cast<const kro_int4*>(tri.data()), in.triref.data(),
            reinterpret_cast<const kro_int4*>(tet.data()), in.tetref.data(),
            edges.empty() ? nullptr : reinterpret_cast<const kro_int3*>(edges.data()), nullptr,
            nullptr);
        if (change) change(msh);
        dravik_runarray(par, &msh);
      });
    });
  });
  end.nv = end.code == 0 ? msh.npoin : 0;
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
  return end;
}

}  // namespace dravik::test
