#include "core/foundation/table.h"
#include "core/kernel/meshdb/meshdb.h"

namespace {

// Germs are written for every vertex of the element, in increasing element order, so a
// vertex keeps the last element that holds it. Deleted elements (first entry <= 0) are
// passed over: their entries would name vertices outside the array.
void stamp_tet(const dravik::Table<const int, 4>& im, int ie, int* base) {
  for (int j = 1; j <= 4; ++j) base[im(j, ie) - 1] = ie;
}

void clear(int n, int* a) {
  for (int i = 0; i < n; ++i) a[i] = 0;
}

}  // namespace

extern "C" {

void setbase(const int* /*nnode*/, const int* /*npoin*/, const int* nelem, const int* intmat,
             int* base) {
  auto im = dravik::table<4>(intmat);
  for (int ie = 1; ie <= *nelem; ++ie)
    if (im(1, ie) > 0) stamp_tet(im, ie, base);
}

void setbaseesup(const int* /*nnode*/, const int* /*npoin*/, const int* /*nelem*/,
                 const int* intmat, const int* nesup, const int* elsup, int* base) {
  auto im = dravik::table<4>(intmat);
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k];
    if (ie > 0 && im(1, ie) > 0) stamp_tet(im, ie, base);
  }
}

void setbaseesupfr(const int* /*nnode*/, const int* /*npoin*/, const int* /*nface*/,
                   const int* bface, const int* /*nelem*/, const int* intmat, const int* esuel,
                   const int* nesup, const int* elsup, int* basefr) {
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  auto bf = dravik::table<4>(bface);
  for (int k = 0; k < *nesup; ++k) {
    const int ie = elsup[k];
    if (ie <= 0 || im(1, ie) <= 0) continue;
    for (int j = 1; j <= 4; ++j) {
      const int f = -ev(j, ie);
      if (f <= 0) continue;
      for (int s = 1; s <= 3; ++s) basefr[bf(s, f) - 1] = f;
    }
  }
}

void setbasefr(const int* /*nnode*/, const int* npoin, const int* nface, const int* bface,
               int* base) {
  auto bf = dravik::table<4>(bface);
  clear(*npoin, base);
  for (int f = 1; f <= *nface; ++f)
    if (bf(1, f) > 0)
      for (int s = 1; s <= 3; ++s) base[bf(s, f) - 1] = f;
}

void setbasesurf(const int* nnode, const int* nnod2, const int* npoin, const int* nface,
                 const int* bface, int* base) {
  auto bf = dravik::table(bface, *nnode);
  clear(*npoin, base);
  for (int f = 1; f <= *nface; ++f)
    if (bf(1, f) > 0)
      for (int s = 1; s <= *nnod2; ++s)
        if (bf(s, f) > 0) base[bf(s, f) - 1] = f;
}

void setfbase(const int* /*nnode*/, const int* nboun, const int* /*npoin*/, const int* nface,
              const int* lpoib, const int* bface, int* base) {
  auto bf = dravik::table<4>(bface);
  clear(*nboun, base);
  for (int f = 1; f <= *nface; ++f)
    if (bf(1, f) > 0)
      for (int s = 1; s <= 3; ++s) {
        const int ib = lpoib[bf(s, f) - 1];
        if (ib > 0) base[ib - 1] = f;  // a face vertex that is no boundary vertex has no slot
      }
}

void blsetbase(const int* /*nnode*/, const int* /*ndomn*/, const int* tagvol, const int* /*nboun*/,
               const int* /*npoin*/, const int* nelem, const int* /*nface*/, const int* intmat,
               const int* esuel, const int* coltet, const int* bface, const int* lpoib, int* base,
               int* fbase) {
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  auto bf = dravik::table<4>(bface);
  for (int ie = 1; ie <= *nelem; ++ie) {
    if (im(1, ie) <= 0 || tagvol[coltet[ie - 1] - 1] == 2) continue;
    for (int j = 1; j <= 4; ++j) {
      const int f = -ev(j, ie);
      if (f <= 0) continue;
      for (int s = 1; s <= 3; ++s) {
        const int ib = lpoib[bf(s, f) - 1];
        if (ib > 0) fbase[ib - 1] = f;
      }
    }
    stamp_tet(im, ie, base);
  }
}

}  // extern "C"
