// A mesh set up for a whole run, as the in-memory run road does it: option record, mesh record
// read from a file of tests/data (copied into a fresh working folder), the background copy with
// its surrogate located by its octree, and kr_main called with the binding of the run entry
// points (dravik::detail::run_kernel). Between reading and running, a test may change the
// metric and the kernel option block. Shared by the kernel-driver tests and benchmark, and by
// the host and scripting-module tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/background/background_record.h"
#include "core/kernel/driver/kernel_entry.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::test {

struct KernelRun {
  DravikParser par{};
  DravikMesh msh{};
  DravikBackMesh bak{};
  DravikOctree oct{};
  std::string dir;  // working folder: the mesh copy, and every file the run writes
  int imod = 1;     // run mode handed to kr_main (1 from every driver)
  // The entry's road: kr_main's, the second-order entry's (over msh.nnodh and msh.bfaho), or
  // kr_main's with the local-work-space loop.
  dravik::detail::EntryRoad road = dravik::detail::EntryRoad::kMain;

  // Room for about `points` vertices (and six tetrahedra a vertex). Verbosity 1.
  explicit KernelRun(int points = 20000);
  ~KernelRun();
  KernelRun(const KernelRun&) = delete;
  KernelRun& operator=(const KernelRun&) = delete;

  // Reads tests/data/<mesh> into the record and builds and locates the background. Returns the
  // exit code (0 when all went well); the printed text goes to *out when given.
  int read(const std::string& mesh = "cube.mesh", std::string* out = nullptr);
  // usrmet1 = lambda I at every vertex (size 1/sqrt(lambda)).
  void set_metric(double lambda);
  // Slot n (1-based) of the kernel option block.
  int& iopt(int n) { return msh.iopt[n - 1]; }
  double& dopt(int n) { return msh.dopt[n - 1]; }
  // kr_main (the second-order entry when asked) inside the working folder, as a host calls it;
  // returns the exit code (0: returned).
  int run(std::string* out = nullptr);

  // What the adapted mesh looks like.
  double volume() const;          // sum of the signed volumes of the live tetrahedra
  int non_positive() const;       // live tetrahedra of volume <= 0
  std::string faults() const;     // one line per failed database check, "" when sound
  double plane_distance() const;  // largest distance of a boundary vertex to its cube plane
  int corners_kept() const;       // unit-cube corners that are vertices
  // Share of the edges of the live tetrahedra whose metric length lies in [lo, hi]; total edges.
  double unit_share(double lo, double hi, long long* edges = nullptr) const;
  int live_tets() const;
};

}  // namespace dravik::test
