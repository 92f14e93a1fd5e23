#include "core/foundation/table.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/range_checks.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::kernel::for_each_live_face;
using dravik::kernel::for_each_live_tet;
using dravik::kernel::is_live_tet;

// The caller's germ array of n entries. An index outside 1..n would be written past its end:
// the run ends on it instead, naming the entity that holds it.
struct Germs {
  const char* who;
  int n;
  int* base;
  const char* what = "VERTEX NUMBER";
  const char* bound = "NPOIN";
  void set(int at, int value, const char* where, int i, int slot) const {
    if (at < 1 || at > n) dravik::detail::reject_bad_entry(who, what, at, where, i, slot, bound, n);
    base[at - 1] = value;
  }
};

// Germs are written for every vertex of the element, in increasing element order, so a
// vertex keeps the last element that holds it. Deleted elements (first entry <= 0) are
// passed over: their entries would name vertices outside the array.
void stamp_tet(const dravik::Table<const int, 4>& im, int ie, const Germs& g) {
  for (int j = 1; j <= 4; ++j) g.set(im(j, ie), ie, "ELEMENT", ie, j);
}

// The boundary-vertex number lpoib(v) of vertex v, slot s of face f; 0 for a vertex that is
// no boundary vertex. A vertex outside 1..npoin would be read past the end of lpoib.
int boundary_slot(const char* who, int npoin, const int* lpoib, int f, int s, int v) {
  if (v < 1 || v > npoin)
    dravik::detail::reject_bad_entry(who, "VERTEX NUMBER", v, "FACE", f, s, "NPOIN", npoin);
  return lpoib[v - 1];
}

void clear(int n, int* a) {
  for (int i = 0; i < n; ++i) a[i] = 0;
}

}  // namespace

extern "C" {

void setbase(const int* /*nnode*/, const int* npoin, const int* nelem, const int* intmat,
             int* base) {
  const auto im = dravik::table<4>(intmat, *nelem);
  const Germs g{"SETBASE", *npoin, base};
  for_each_live_tet(im, *nelem, [&](int ie) { stamp_tet(im, ie, g); });
}

void setbaseesup(const int* /*nnode*/, const int* npoin, const int* /*nelem*/, const int* intmat,
                 const int* nesup, const int* elsup, int* base) {
  const auto im = dravik::table<4>(intmat);
  const Germs g{"SETBASEESUP", *npoin, base};
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k];
    if (ie > 0 && is_live_tet(im, ie)) stamp_tet(im, ie, g);
  }
}

void setbaseesupfr(const int* /*nnode*/, const int* npoin, const int* /*nface*/, const int* bface,
                   const int* /*nelem*/, const int* intmat, const int* esuel, const int* nesup,
                   const int* elsup, int* basefr) {
  const auto im = dravik::table<4>(intmat);
  const auto ev = dravik::table<4>(esuel);
  const auto bf = dravik::table<4>(bface);
  const Germs g{"SETBASEESUPFR", *npoin, basefr};
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k];
    if (ie <= 0 || !is_live_tet(im, ie)) continue;
    for (int j = 1; j <= 4; ++j) {
      const int f = -ev(j, ie);
      if (f <= 0) continue;
      for (int s = 1; s <= 3; ++s) g.set(bf(s, f), f, "FACE", f, s);
    }
  }
}

void setbasefr(const int* /*nnode*/, const int* npoin, const int* nface, const int* bface,
               int* base) {
  const auto bf = dravik::table<4>(bface, *nface);
  const Germs g{"SETBASEFR", *npoin, base};
  clear(*npoin, base);
  for_each_live_face(bf, *nface, [&](int f) {
    for (int s = 1; s <= 3; ++s) g.set(bf(s, f), f, "FACE", f, s);
  });
}

void setbasesurf(const int* nnode, const int* nnod2, const int* npoin, const int* nface,
                 const int* bface, int* base) {
  const auto bf = dravik::table(bface, *nnode, *nface);
  const Germs g{"SETBASESURF", *npoin, base};
  clear(*npoin, base);
  for_each_live_face(bf, *nface, [&](int f) {
    for (int s = 1; s <= *nnod2; ++s)
      if (bf(s, f) > 0) g.set(bf(s, f), f, "FACE", f, s);
  });
}

void setfbase(const int* /*nnode*/, const int* nboun, const int* npoin, const int* nface,
              const int* lpoib, const int* bface, int* base) {
  const auto bf = dravik::table<4>(bface, *nface);
  const Germs g{"SETFBASE", *nboun, base, "BOUNDARY VERTEX", "NBOUN"};
  clear(*nboun, base);
  for_each_live_face(bf, *nface, [&](int f) {
    for (int s = 1; s <= 3; ++s) {
      const int ib = boundary_slot("SETFBASE", *npoin, lpoib, f, s, bf(s, f));
      // A face vertex that is no boundary vertex has no slot.
      if (ib > 0) g.set(ib, f, "FACE", f, s);
    }
  });
}

void blsetbase(const int* /*nnode*/, const int* /*ndomn*/, const int* tagvol, const int* nboun,
               const int* npoin, const int* nelem, const int* /*nface*/, const int* intmat,
               const int* esuel, const int* coltet, const int* bface, const int* lpoib, int* base,
               int* fbase) {
  const auto im = dravik::table<4>(intmat, *nelem);
  const auto ev = dravik::table<4>(esuel, *nelem);
  const auto bf = dravik::table<4>(bface);
  const Germs g{"BLSETBASE", *npoin, base};
  const Germs fg{"BLSETBASE", *nboun, fbase, "BOUNDARY VERTEX", "NBOUN"};
  for_each_live_tet(im, *nelem, [&](int ie) {
    // Colour 0 marks a free tetrahedron: only layer colours have a tag.
    if (coltet[ie - 1] >= 1 && tagvol[coltet[ie - 1] - 1] == 2) return;
    for (int j = 1; j <= 4; ++j) {
      const int f = -ev(j, ie);
      if (f <= 0) continue;
      for (int s = 1; s <= 3; ++s) {
        const int ib = boundary_slot("BLSETBASE", *npoin, lpoib, f, s, bf(s, f));
        if (ib > 0) fg.set(ib, f, "FACE", f, s);
      }
    }
    stamp_tet(im, ie, g);
  });
}

}  // extern "C"
