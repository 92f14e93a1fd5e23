// A real mesh with its whole kernel database, after a remeshing pass deleted part of it and
// left the holes in place: the input of the compaction routines.
//
//   CarvedMesh c = carve("cube.mesh", 0.2, 7);   // or "cube:4" for a generated 4x4x4 cube
//   const CarvedMesh::Before b = c.before();
//   ... compact c ...
//   EXPECT_EQ(c.check(b), "");
//
// What the carving leaves, as the kernel's operators do:
// - about `fraction` of the tetrahedra deleted in place, in a few connected cavities:
//   intmat(1,ie) = 0; their slots listed in free_tets;
// - boundary faces of deleted tetrahedra deleted in place (bface(1,f) negated), listed in
//   free_faces; every face of a deleted tetrahedron that a live one shares is closed by a new
//   boundary face appended at the end (outward from its live owner, reference new_ref), with
//   esuel and bface(4) linked, and fsufa rebuilt over the live faces (negated cycles at
//   non-manifold edges);
// - vertices that no live tetrahedron holds simply unreferenced; their boundary records stay;
//   new boundary vertices get a record (kind 2);
// - the edge hash of the record keeps every ridge (typed) edge with its reference, also those
//   whose faces are gone; the surface edges of the new faces are added and typed like mesh
//   input types them; plain edges no longer on a live face are removed.
//
// Every per-entity array that compaction moves holds a tag naming the entity's number before
// compaction, so that check() can tell where each survivor went: velem(ie) = ie, aface(f) = f,
// colpoi(ip) = ip, bconi(3,ib) = ib, and the others derived from those.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "surface_fixture.h"

namespace dravik::test {

struct CarvedMesh {
  // d.m: coord, intmat, esuel, bface, fsufa, lfasu; d.rec: the record and its edge hash
  // (izor = d.izor()); d.lpoib, d.bconi, d.nboun; d.nnode, d.ndimn, d.nconi.
  LinkedMesh d;
  int nconr = 5, nopt = 500, mark = 9;
  std::vector<int> iopt;                 // (nopt), zero: verbosity 0
  std::vector<double> bconr;             // (nconr, nboun)
  std::vector<double> met;               // (6, npoin)
  std::vector<int> colpoi, gerbk, base;  // (npoin)
  std::vector<int> lpoin, pmark;         // (npoin) work: garbage on entry
  std::vector<int> coltet, ledge;        // (nelem); coltet > 0 on every 7th tetrahedron
  std::vector<double> velem, qelem, helem;
  std::vector<int> tmark;                  // (nelem) work
  std::vector<double> aface, qface;        // (nface)
  std::vector<int> fmark;                  // (nface) work
  std::vector<int> free_tets, free_faces;  // deleted slots, increasing
  int new_ref = 0;                         // reference of the faces that close the cavities

  // source: a file of tests/data ("cube.mesh", "part.mesh") or "cube:n".
  CarvedMesh(const char* source, double fraction, unsigned seed);

  int& npoin() { return d.m.npoin; }
  int& nelem() { return d.m.nelem; }
  int& nface() { return d.m.nface; }
  int& nboun() { return d.nboun; }

  // What compaction must preserve, taken before it runs.
  struct Before {
    KernelMesh m;
    std::vector<int> lpoib, bconi, coltet;
    std::vector<int> kept;  // vertices a live tetrahedron holds, increasing
    std::vector<int> live_tets, live_faces;
    std::vector<int> kept_records;      // records that survive (on a live face, or required)
    std::set<std::array<int, 4>> hash;  // every hash edge (a, b, type, reference)
    int bl_tets = 0;
    int typed_dropped = 0;  // typed edges with an end no live tetrahedron holds
  };
  Before before() const;

  // Checks the compacted mesh against `b`; "" when every invariant holds, else one line per
  // failure. Steps a variant does not do can be skipped.
  enum Skip : unsigned {
    kSkipBase = 1,     // base rebuilt for every vertex of a tetrahedron
    kSkipStamps = 2,   // pmark, tmark, fmark 0 over the counts, mark = 1, lpoin the identity
    kSkipRecords = 4,  // boundary records: exactly kept_records, lpoib inverse to bconi(1)
    kSkipHash = 8,     // edge hash re-keyed: surviving edges kept with type and reference
    kSkipData = 16,    // tags of the carried arrays other than coord and the links
  };
  std::string check(const Before& b, unsigned skip = 0);

  // The hash edges as (a, b, type, reference), read from the table itself.
  std::set<std::array<int, 4>> hash_edges() const;
};

inline CarvedMesh carve(const char* source, double fraction, unsigned seed) {
  return CarvedMesh(source, fraction, seed);
}

}  // namespace dravik::test
