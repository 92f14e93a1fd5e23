// cube.mesh as a run hands it to the background code: the mesh record with its boundary rows
// (corner 0, line 1, surface 2 with its reference), outward normals, identity metric and
// ridges; a background read from a file or copied from the record, located through
// dravik_locateBak; and copies of cube.mesh's surface written moved or re-referenced.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boundary_fixture.h"
#include "capture.h"
#include "core/background/background_reader.h"
#include "core/background/boundary_localisation.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/mesh/hash_ridges.h"
#include "host_jump.h"
#include "topology_fixture.h"
#include "trellio/trellio.h"

namespace dravik::test {

template <class T>
inline T* fresh(long long n) {
  return static_cast<T*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
}

// The mesh record of cube.mesh as mesh input leaves it: kernel arrays, boundary rows with
// their kinds (corner 0 at three references, line 1 at two, surface 2 with its reference),
// outward normals, the identity metric and the ridges in the edge hash.
struct Work {
  KernelMesh k;
  DravikMesh m{};
  std::vector<std::set<int>> refs;  // per vertex, the references around it
  explicit Work(int medge = 2000) {
    EXPECT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), k));
    dravik_NullifyMesh(&m);
    m.ndimn = 3, m.nnode = 4, m.nconi = 6, m.nconr = 5, m.nnmet = 6;
    m.npoin = m.mpoin = k.npoin;
    m.nelem = m.melem = k.nelem;
    m.nface = m.mface = k.nface;
    m.nboun = m.mboun = k.nboun;
    m.nsurf = 6;
    m.medge = medge;
    m.coord = fresh<kro_double3>(k.npoin);
    std::copy(k.coord.begin(), k.coord.end(), m.coord[0]);
    m.intmat = fresh<kro_int4>(k.nelem);
    std::copy(k.intmat.begin(), k.intmat.end(), m.intmat[0]);
    m.esuel = fresh<kro_int4>(k.nelem);
    std::copy(k.esuel.begin(), k.esuel.end(), m.esuel[0]);
    m.bface = fresh<kro_int4>(k.nface);
    std::copy(k.bface.begin(), k.bface.end(), m.bface[0]);
    m.fsufa = fresh<kro_int4>(k.nface);
    std::copy(k.fsufa.begin(), k.fsufa.end(), m.fsufa[0]);
    m.lfasu = fresh<int>(k.nface);
    std::copy(k.lfasu.begin(), k.lfasu.end(), m.lfasu);
    m.lpoib = fresh<int>(k.npoin);
    std::copy(k.lpoib.begin(), k.lpoib.end(), m.lpoib);
    m.lpoin = fresh<int>(k.npoin);
    for (int i = 0; i < k.npoin; ++i) m.lpoin[i] = i + 1;
    m.gerbk = fresh<int>(k.npoin);
    m.usrmet1 = fresh<kro_double6>(k.npoin);
    m.usrmet2 = fresh<kro_double6>(k.npoin);
    for (int i = 0; i < k.npoin; ++i) m.usrmet1[i][0] = m.usrmet1[i][3] = m.usrmet1[i][5] = 1;
    // As the record keeps them: tagsrf[r] for reference r, entry 0 unused.
    m.tagsrf = fresh<int>(m.nsurf + 1);
    for (int r = 1; r <= m.nsurf; ++r) m.tagsrf[r] = 1;
    m.ledg1 = fresh<int>(medge);
    m.ledg2 = fresh<int>(medge);
    m.bconi = fresh<kro_int6>(k.nboun);
    m.bconr = fresh<kro_double5>(k.nboun);
    refs.assign(k.npoin + 1, {});
    for (int f = 1; f <= k.nface; ++f)
      for (int j = 1; j <= 3; ++j) refs[k.face(j, f)].insert(k.lfasu[f - 1]);
    for (int p = 1; p <= k.npoin; ++p) {
      const int ib = k.lpoib[p - 1];
      if (ib == 0) continue;
      int* row = m.bconi[ib - 1];
      row[0] = p;
      const int n = static_cast<int>(refs[p].size());
      row[3] = n >= 3 ? 0 : (n == 2 ? 1 : 2);
      row[4] = *refs[p].begin();
      double* nr = m.bconr[ib - 1] + 2;
      for (int r : refs[p]) nr[axis(r)] += side(r);
      const double len = std::sqrt(nr[0] * nr[0] + nr[1] * nr[1] + nr[2] * nr[2]);
      for (int i = 0; i < 3; ++i) nr[i] /= len;
    }
    // The ridges: sides between two references.
    m.hshefr = dravik_newHash3Table(64, 256);
    std::map<std::pair<int, int>, std::set<int>> sides;
    for (int f = 1; f <= k.nface; ++f)
      for (int j = 0; j < 3; ++j) {
        const int a = k.face(1 + j, f), b = k.face(1 + (j + 1) % 3, f);
        sides[{std::min(a, b), std::max(a, b)}].insert(k.lfasu[f - 1]);
      }
    for (const auto& [e, r] : sides)
      if (r.size() > 1) {
        const int obj[4] = {e.first, e.second, 1, 1};
        dravik_addHash3Table(m.hshefr, obj);
      }
  }
  ~Work() { dravik_FreeMesh(&m); }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  // The cube's sides: 1..6 as found in cube.mesh, read from a face of that reference.
  int axis(int r) const { return side_of(r).first; }
  double side(int r) const { return side_of(r).second; }
  std::pair<int, double> side_of(int r) const {
    for (int f = 1; f <= k.nface; ++f) {
      if (k.lfasu[f - 1] != r) continue;
      for (int a = 0; a < 3; ++a) {
        const double c = k.xyz(k.face(1, f))[a];
        if (c == k.xyz(k.face(2, f))[a] && c == k.xyz(k.face(3, f))[a])
          return {a, c > 0.5 ? 1.0 : -1.0};
      }
    }
    ADD_FAILURE() << "no side of reference " << r;
    return {0, 0};
  }
};

struct Back {
  DravikParser par;
  DravikBackMesh bak;
  DravikOctree oct{};
  Back() {
    dravik_IniParser(&par);
    par.Verbose = 1;
    dravik_IniBackMsh(&bak);
  }
  ~Back() {
    dravik_FreeOctree(&oct);
    dravik_FreeBackMsh(&bak);
    dravik_FreeParser(&par);
  }
  void file(const std::string& name) {
    std::free(par.BakNam);
    par.BakNam = strdup(name.c_str());
  }
  // Reads the background and locates msh on it; the printed report.
  std::string locate(DravikMesh& msh) {
    int code = 0;
    const std::string out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] {
        dravik_ReadBackMsh(&par, &bak, &msh);
        EXPECT_EQ(dravik_locateBak(0, &par, &oct, &msh, &bak), 1);
      });
    });
    EXPECT_EQ(code, 0) << out;
    return out;
  }
};

// cube.mesh with its vertices moved by map, references changed by ref, ridges kept, no
// volume; written to dir/name.
inline std::string write_surface(const std::string& path, const KernelMesh& k,
                                 const std::function<void(const double*, double*)>& map,
                                 const std::function<int(int)>& ref, bool ridges) {
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, 3);
  EXPECT_NE(h, 0);
  ZmfSetKwd(h, ZmfVertices, k.npoin);
  for (int p = 1; p <= k.npoin; ++p) {
    double x[3];
    map(k.xyz(p), x);
    ZmfSetLin(h, ZmfVertices, x[0], x[1], x[2], 0);
  }
  ZmfSetKwd(h, ZmfTriangles, k.nface);
  for (int f = 1; f <= k.nface; ++f)
    ZmfSetLin(h, ZmfTriangles, k.face(1, f), k.face(2, f), k.face(3, f), ref(k.lfasu[f - 1]));
  if (ridges) {
    const auto edges = dravik::test::read_file_edges(dravik::test::data_path("cube.mesh"));
    ZmfSetKwd(h, ZmfEdges, static_cast<int64_t>(edges.size()));
    for (const auto& e : edges) ZmfSetLin(h, ZmfEdges, e[0], e[1], 1);
  }
  EXPECT_EQ(ZmfCloseMesh(h), 1);
  return path;
}

}  // namespace dravik::test
