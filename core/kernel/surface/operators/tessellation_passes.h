// What the two point tessellations of a surface share (the uv tessellation of a CAD face and the
// front generator): candidates visited in strided passes (every 7th, every 3rd, then all, then
// all again while a pass both inserts and refuses), face compaction when the cavity operator
// runs out of face slots, and the closing counts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/foundation/room_notes.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"

namespace dravik::detail {

// What one candidate came to.
enum class Candidate { passed_over, inserted, refused, short_of_faces };

// Where kr_surloc1's walk from face ifac leaves candidate ip (at x): ifclo, ifbar, coon and
// ifdst as the walk gives them, its ierro returned. The faces cover the candidates, so a walk that
// ends off them stopped at a vertex whose faces all lie as far from x (ties on a regular grid, a
// square hole's sides): the wider search goes on from there, and its face is taken when nearer.
inline int locate_candidate(const VolumeMesh& mesh, const Boundary& bnd, const Stamps& stamps,
                            const double* x, int ip, const double* nor, const int* isurf, int ifac,
                            int* ifclo, double* ifbar, double* coon, double* ifdst) {
  // A located point this far from its face (relative to its coordinates) lies off the mesh.
  constexpr double kOffMesh = 1e-12;
  const int iprt = 0;
  int ierro = 0;
  *ifclo = 0;
  kr_surloc1(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.coord, bnd.bface, bnd.lfasu,
             bnd.fsufa, stamps.mark, stamps.fmark, x, &ip, nor, isurf, &ifac, ifclo, ifbar, coon,
             ifdst, &iprt, &ierro);
  if (ierro != 0 || *ifclo < 1 || *ifdst <= kOffMesh * (1 + std::abs(x[0]) + std::abs(x[1])))
    return ierro;
  int germ = *ifclo, wider = 0, werro = 0;
  double wbar[3] = {0, 0, 0}, wcoon[3], wdst = 0;
  kr_surloc1q0(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.coord, bnd.bface, bnd.lfasu,
               bnd.fsufa, stamps.mark, stamps.fmark, x, &ip, nor, isurf, &germ, &wider, wbar, wcoon,
               &wdst, &iprt, &werro);
  if (werro == 0 && wider >= 1 && wdst < *ifdst) {
    *ifclo = wider;
    *ifdst = wdst;
    std::copy(wbar, wbar + 3, ifbar);
    std::copy(wcoon, wcoon + 3, coon);
  }
  return 0;
}

// Runs the passes over lorder(1:npins). insert(ip) tries one candidate whose base is 0;
// compact() frees face slots and returns whether it freed any. A candidate that found the face
// arrays full is tried again once after a compaction that freed room; when none was freed, or
// the retry is short again, the insertion stops with imem = 1. Returns the candidates inserted
// (nins).
template <class Insert, class Compact>
int tessellation_passes(bool verbose, int npins, const int* lorder, const int* lpoib,
                        const int* base, int* imem, Insert&& insert, Compact&& compact) {
  int nins = 0;
  // A shortage that a compaction relieves is no shortage: only the insertion ending short
  // leaves the run short of room.
  HeldRoomNotes held;
  for (int stride = 7;;) {
    int ins = 0, rej = 0;
    bool retried = false;
    for (int k = 1; k <= npins; k += stride) {
      const int ip = lorder[k - 1];
      if (ip <= 0) {
        (say("  ** internal : wrong id : inserting point ") << ip).write();
        continue;
      }
      if (lpoib[ip - 1] <= 0) {
        (say(" ## warning: not a boundary point ... ") << ip << lpoib[ip - 1]).write();
        continue;
      }
      if (base[ip - 1] != 0) continue;
      const Candidate r = insert(ip);
      if (r == Candidate::short_of_faces) {
        // Once more after a compaction that freed room; a second shortage for it ends the
        // insertion.
        if (retried || !compact()) {
          *imem = 1;
          return nins + ins;
        }
        retried = true;
        *imem = 0;
        k -= stride;  // the same candidate again
        continue;
      }
      retried = false;
      ins += r == Candidate::inserted;
      rej += r == Candidate::refused;
    }
    if (verbose) {
      (say(" nrej ") << rej).write();
      (say(" nins ") << ins).write();
    }
    nins += ins;
    const int old = stride;
    stride = std::max(stride / 2, 1);
    if (old == 1 && (rej == 0 || ins == 0)) break;
  }
  held.forget();
  return nins;
}

// The line after a face compaction.
inline void say_compacted(int nins, int npoi0, int nface) {
  const std::string line = ffmt::X(7) + ffmt::I(nins, 12) + " inserted " +
                           ffmt::I(npoi0 + nins, 12) + " vertices " + ffmt::I(nface, 12) +
                           " triangles ";
  std::printf("%s\n", line.c_str());
}

// Counts the candidates npoi0+1..npoin0 left out (base 0) into nrej, and reports them with the
// ones the ordering set aside (base < 0) and the points added beyond npoin0.
inline void tessellation_report(bool verbose, int npoi0, int npoin0, int npoin, const int* base,
                                int* nrej) {
  int filtered = 0;
  *nrej = 0;
  for (int ip = npoi0 + 1; ip <= npoin0; ++ip) {
    if (base[ip - 1] == 0) ++*nrej;
    if (base[ip - 1] < 0) ++filtered;
  }
  if (!verbose) return;
  (say(" delaunay     ") << 0).write();
  (say(" quality      ") << 0).write();
  (say(" brute cavity ") << 0).write();
  (say("") << filtered << " total filtered ").write();
  (say("") << *nrej << " total rejected ").write();
  (say("") << npoin - npoin0 << " total steiner point(s) inserted ").write();
}

}  // namespace dravik::detail
