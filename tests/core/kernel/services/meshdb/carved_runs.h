// What the compaction tests share around a call: its exit code and what it printed.
#pragma once

#include <string>

#include "capture.h"
#include "carved_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/compaction.h"

namespace dravik::test {

struct Outcome {
  int code = -1;
  std::string out;
};

// Runs body as an entry point would: the exit code it raised (0 when none) and its stdout.
template <class Body>
Outcome run(Body&& body) {
  Outcome r;
  r.out = capture_stdout([&] { r.code = catch_exit(body); });
  return r;
}

// cmpmsh4 on the whole database of a carved mesh, with its stamps as the maps.
inline Outcome run_cmpmsh4(CarvedMesh& c) {
  KernelMesh& m = c.d.m;
  return run([&] {
    cmpmsh4(&c.nopt, c.iopt.data(), c.d.izor(), &c.d.ndimn, &c.d.nnode, &m.npoin, &c.d.nboun,
            &m.nelem, &m.nface, &c.d.nconi, &c.nconr, m.coord.data(), m.intmat.data(),
            m.esuel.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), c.d.lpoib.data(),
            c.d.bconi.data(), c.bconr.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
            c.fmark.data(), &c.mark, c.base.data(), c.colpoi.data(), c.coltet.data(), c.met.data(),
            c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(), c.qface.data(),
            c.ledge.data(), c.gerbk.data());
  });
}

// "" when a run that ended early left the mesh as it was, else what changed.
inline std::string moved(const KernelMesh& now, const KernelMesh& was) {
  std::string out;
  if (now.npoin != was.npoin || now.nelem != was.nelem || now.nface != was.nface) out += " counts";
  if (now.coord != was.coord) out += " coord";
  if (now.intmat != was.intmat) out += " intmat";
  if (now.esuel != was.esuel) out += " esuel";
  if (now.bface != was.bface) out += " bface";
  if (now.fsufa != was.fsufa) out += " fsufa";
  return out;
}

// A carving: its mesh, the share of tetrahedra deleted and the seed.
struct Source {
  const char* mesh;
  double fraction;
  unsigned seed;
};

// A list-directed integer: a blank, then 11 columns.
inline std::string field(int v) {
  const std::string t = std::to_string(v);
  return " " + std::string(11 - t.size(), ' ') + t;
}

}  // namespace dravik::test
