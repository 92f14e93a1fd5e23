#include <algorithm>
#include <cstdio>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

struct Views {
  dravik::Table<int, 4> bf, fs;
  dravik::Table<const int, 4> im, ev;
};

void dump(const char* label, int n, const int* col) {
  (say(label) << n << "=" << col[0] << col[1] << col[2] << col[3]).write();
}

// Local face j of tetrahedron ie, in the order of the numbering table.
void local_face(const Views& v, int ie, int j, int* out) {
  for (int s = 0; s < 3; ++s) out[s] = v.im(lnofa[j - 1][s], ie);
}

int slot_naming(const Views& v, int ie, int f) {
  for (int j = 1; j <= 4; ++j)
    if (v.ev(j, ie) == -f) return j;
  return 0;
}

// One face: 0 when valid (after a possible repair of swapped tetrahedra), 1 otherwise.
int check_face(const Views& v, int nelem, int i, int& nprt) {
  const int ielem = v.bf(4, i);
  if (ielem == 0) {
    say("  ## ERROR: CHKITFACE: AN ACTIVE FACE IS NOT CONNECTED TO VOLUME ").write();
    dump(" FACE ", i, v.bf.col(i));
    return 1;
  }
  if (ielem < 1 || ielem > nelem) {
    say("  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY ").write();
    (say("  OUT OF BOUND TET FOR FACE ") << i << " NELEM = " << nelem).write();
    dump(" FACE ", i, v.bf.col(i));
    return 1;
  }
  if (v.im(1, ielem) < 1) {
    say("  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY ").write();
    dump(" FACE ", i, v.bf.col(i));
    dump(" TET  ", ielem, v.im.col(ielem));
    return 1;
  }
  const int j = slot_naming(v, ielem, i);
  if (j == 0) {
    say("  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY  ").write();
    dump(" FACE ", i, v.bf.col(i));
    dump(" TET  ", ielem, v.im.col(ielem));
    dump(" VOI  ", ielem, v.ev.col(ielem));
    return 1;
  }
  const int iesym = v.fs(4, i);
  if (iesym == 0) return 0;
  // Out of range counts as not live: the second tetrahedron is read only when it exists.
  if (iesym < 1 || iesym > nelem || v.im(1, iesym) < 1) {
    say("  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY ").write();
    dump(" FACE ", i, v.bf.col(i));
    dump(" FACE ", i, v.fs.col(i));
    if (iesym >= 1 && iesym <= nelem) dump(" TET  ", iesym, v.im.col(iesym));
    return 1;
  }
  const int js = slot_naming(v, iesym, i);
  if (js == 0) {
    say("  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY  ").write();
    dump(" FACE ", i, v.bf.col(i));
    dump(" FACE ", i, v.fs.col(i));
    dump(" TET  ", iesym, v.im.col(iesym));
    dump(" VOI  ", iesym, v.ev.col(iesym));
    return 1;
  }
  int fe[3], fy[3], okielem, orielem, okiesym, oriesym;
  local_face(v, ielem, j, fe);
  local_face(v, iesym, js, fy);
  chkfa2(fe, v.bf.col(i), &okielem, &orielem);
  chkfa2(fy, v.bf.col(i), &okiesym, &oriesym);
  auto internal_dump = [&] {
    say("  ## ERROR: CHKITFACE: INVALID TET-FACE TOPOLOGY FOR INTERNAL FACE   ").write();
    dump(" FACE ", i, v.bf.col(i));
    dump(" FACE ", i, v.fs.col(i));
    dump(" TET  ", iesym, v.im.col(iesym));
    dump(" VOI  ", iesym, v.ev.col(iesym));
    dump(" TET  ", ielem, v.im.col(ielem));
    dump(" VOI  ", ielem, v.ev.col(ielem));
  };
  if (okielem != 1 || okiesym != 1) {
    internal_dump();
    return 1;
  }
  if (orielem == 0 && oriesym == 1) return 0;
  if (orielem == 1 && oriesym == 0) {
    v.bf(4, i) = iesym;
    v.fs(4, i) = ielem;
    if (++nprt <= 15)
      (say("  ## WARNING : CHKITFACE: RE-ASSIGNING TET FOR INTERNAL SURFACE ") << i).write();
    return 0;
  }
  internal_dump();
  say("  TETRAHEDRA ARE MIS-ORIENTED ").write();
  (say(" ORIENTATION FOR ") << ielem << " = " << orielem << " face " << fe[0] << fe[1] << fe[2])
      .write();
  (say(" ORIENTATION FOR ") << iesym << " = " << oriesym << "  face " << fy[0] << fy[1] << fy[2])
      .write();
  return 1;
}

void reassigned(int nprt) {
  if (nprt >= 1)
    (say("  ## WARNING: ") << nprt << " INTERNAL SURFACES - TETRAHEDRA REASSIGNED ").write();
}

}  // namespace

extern "C" {

void chkfa2(const int* bfref, const int* bface, int* ok, int* orien) {
  *ok = 0;
  *orien = 0;
  const int a = bfref[0], b = bfref[1], c = bfref[2];
  // Same vertex sets: every vertex of one is in the other, and neither repeats a vertex.
  if (a == b || a == c || b == c) return;
  for (int r = 0; r < 3; ++r) {
    if (bface[r] != a) continue;
    const int next = bface[(r + 1) % 3], prev = bface[(r + 2) % 3];
    if (next == b && prev == c) {
      *ok = 1;
      *orien = 1;
    } else if (next == c && prev == b) {
      *ok = 1;
    }
    return;
  }
}

void chkitface(const int* /*ndimn*/, const int* /*nnode*/, const int* nfac0, const int* nface,
               int* bface, int* fsufa, const int* /*lfasu*/, const int* nelem, const int* intmat,
               const int* esuel, int* ierro) {
  *ierro = 0;
  if (*nelem <= 0 || *nface < *nfac0) return;
  const Views v{dravik::table<4>(bface), dravik::table<4>(fsufa), dravik::table<4>(intmat),
                dravik::table<4>(esuel)};
  int nprt = 0;
  // Faces are numbered from 1: a range that starts lower starts there.
  const bool sound = dravik::kernel::for_each_live_face_in(
      v.bf, std::max(*nfac0, 1), *nface,
      [&](int i) { return check_face(v, *nelem, i, nprt) == 0; });
  if (!sound) {
    *ierro = 1;
    return;
  }
  reassigned(nprt);
}

void chkitfacelst(const int* /*ndimn*/, const int* /*nnode*/, const int* nfacn, const int* lfacn,
                  const int* /*nface*/, int* bface, int* fsufa, const int* /*lfasu*/,
                  const int* nelem, const int* intmat, const int* esuel, int* ierro) {
  *ierro = 0;
  if (*nelem <= 0 || *nfacn <= 0) return;
  const Views v{dravik::table<4>(bface), dravik::table<4>(fsufa), dravik::table<4>(intmat),
                dravik::table<4>(esuel)};
  int nprt = 0;
  for (int n = 0; n < *nfacn; ++n) {
    const int i = lfacn[n];
    if (i <= 0 || !dravik::kernel::is_live_face(v.bf, i)) continue;
    if (check_face(v, *nelem, i, nprt) != 0) {
      *ierro = 1;
      return;
    }
  }
  reassigned(nprt);
}

void chkopen(const int* /*ndimn*/, const int* /*nnode*/, const int* nface, const int* /*bface*/,
             const int* fsufa, const int* /*lfasu*/, int* nopen) {
  auto fs = dravik::table<4>(fsufa);
  int n = 0;
  for (int f = 1; f <= *nface; ++f)
    for (int k = 1; k <= 3; ++k)
      if (fs(k, f) <= 0) ++n;
  *nopen = n;
}

}  // extern "C"
