#include "source_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "capture.h"
#include "topology_fixture.h"

namespace dravik::test {

SourceMesh::SourceMesh(const char* file) {
  topo::read_mesh(data_path(file).c_str(), km);
  dravik_NullifyMesh(&msh);
  msh.imsh = reinterpret_cast<int64_t>(&msh.imsh);
  msh.ndimn = 3;
  msh.nnode = 4;
  msh.npoin = km.npoin;
  msh.nelem = km.nelem;
  msh.nface = km.nface;
  msh.nboun = km.nboun;
  bconi.assign(6 * static_cast<size_t>(km.nboun), 0);
  for (int ip = 1; ip <= km.npoin; ++ip)
    if (km.lpoib[ip - 1] > 0) bconi[6 * (km.lpoib[ip - 1] - 1)] = ip;
  rface.assign(3 * static_cast<size_t>(km.nface), 0.0);
  usrmet1.assign(6 * static_cast<size_t>(km.npoin), 0.0);
  for (int ip = 0; ip < km.npoin; ++ip) usrmet1[6 * ip] = usrmet1[6 * ip + 3] = usrmet1[6 * ip + 5] = 1;
  msh.coord = reinterpret_cast<kro_double3*>(km.coord.data());
  msh.intmat = reinterpret_cast<kro_int4*>(km.intmat.data());
  msh.esuel = reinterpret_cast<kro_int4*>(km.esuel.data());
  msh.bface = reinterpret_cast<kro_int4*>(km.bface.data());
  msh.fsufa = reinterpret_cast<kro_int4*>(km.fsufa.data());
  msh.lfasu = km.lfasu.data();
  msh.lpoib = km.lpoib.data();
  msh.bconi = reinterpret_cast<kro_int6*>(bconi.data());
  msh.rface = reinterpret_cast<kro_double3*>(rface.data());
  msh.usrmet1 = reinterpret_cast<kro_double6*>(usrmet1.data());
}

SourceMesh::~SourceMesh() {
  if (msh.src != nullptr) {
    for (int k = 0; k < msh.nsrc; ++k) dravik_freesource(&msh.src[k]);
    std::free(msh.src);
  }
}

void SourceMesh::background_is_itself() {
  gerbk.assign(static_cast<size_t>(km.npoin), 0);
  for (int ie = 1; ie <= km.nelem; ++ie)
    for (int k = 1; k <= 4; ++k) gerbk[km.tet(k, ie) - 1] = ie;
  msh.gerbk = gerbk.data();
  msh.npobk = km.npoin;
  msh.nelbk = km.nelem;
  msh.coobk = msh.coord;
  msh.intbk = msh.intmat;
  msh.esubk = msh.esuel;
}

void SourceMesh::read_sources(const std::string& text) {
  const std::string path = write_file(temp_dir(), "sizes.src", text);
  capture_stdout([&] { dravik_readsource(path.c_str(), &msh); });
}

bool is_diag(const double* m, double a, double b, double c, double tol) {
  const double want[6] = {a, 0, 0, b, 0, c};
  const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  for (int k = 0; k < 6; ++k)
    if (std::fabs(m[k] - want[k]) > tol * scale) return false;
  return true;
}

std::string write_file(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

}  // namespace dravik::test
