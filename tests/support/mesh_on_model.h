// A mesh of tests/data read, in the current folder, with a test model as its CAD file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "capture.h"
#include "core/cad_model/model.h"
#include "core/input/mesh_input.h"
#include "host_jump.h"

namespace dravik::test {

// Copies tests/data/<base>.mesh here, writes the model of recipe (none when null) as
// model.brep and reads both into msh; the exit code of the reading.
inline int read_mesh_on_model(const char* base, const char* recipe, DravikParser& par,
                              DravikMesh& msh) {
  const std::string name = std::string(base) + ".mesh";
  {
    std::ifstream in(data_path(name), std::ios::binary);
    std::ofstream to(name, std::ios::binary);
    to << in.rdbuf();
  }
  dravik_IniParser(&par);
  par.InpNam = strdup(base);
  if (recipe != nullptr) {
    EXPECT_EQ(dravik::detail::cad_write_test_model("model.brep", recipe), CAD_SUCCESS);
    par.CadNam = strdup("model.brep");
  }
  msh.mpoin = 2000;
  msh.melem = 14000;
  msh.mface = 4000;
  msh.mboun = 3000;
  msh.medge = 8 * msh.mpoin + 8 * msh.melem;
  int code = 0;
  capture_stdout([&] {
    dravik_IniMesh(nullptr, &msh);
    code = host_jump([&] { dravik_ReadMesh(&par, &msh, 0, nullptr); });
  });
  return code;
}

}  // namespace dravik::test
