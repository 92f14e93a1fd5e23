#include "core/kernel/layers/layer_prisms/prism_lookup.h"

#include <algorithm>
#include <limits>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"

namespace {

using dravik::detail::say;

[[noreturn]] void broken() { dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY); }

struct Tets {
  const int* intmat;
  const int* esuel;
  int nn;
  int v(int e, int j) const { return intmat[nn * (e - 1) + j - 1]; }
  int nb(int e, int j) const { return esuel[nn * (e - 1) + j - 1]; }
  // " TET " e "=" and its vertices.
  void print(const char* head, int e) const {
    (say(head) << e << "=" << v(e, 1) << v(e, 2) << v(e, 3) << v(e, 4)).write();
  }
};

void print_prism(const char* head, const int* prism) {
  auto line = say(head);
  for (int k = 0; k < 6; ++k) line << prism[k];
  line.write();
}

// The colour lines of tetrahedron e, then the run ends.
[[noreturn]] void wrong_colour(const Tets& t, const int* colpoi, int e) {
  say("  ## ERROR: ORDTET: WRONG POINT COLOR IN BL-TET ").write();
  t.print("  TET ", e);
  (say("  COLOR ") << colpoi[t.v(e, 1) - 1] << colpoi[t.v(e, 2) - 1] << colpoi[t.v(e, 3) - 1]
                   << colpoi[t.v(e, 4) - 1])
      .write();
  broken();
}

// ltet(1..n) from the bottom up: a vertex of colour `lower` is below, up to `upper` above, any
// other colour breaks the column. The first with the most lower (upper) vertices wins.
void order_column(int nn, const int* colpoi, const int* intmat, int n, int* ltet, int lower,
                  int upper) {
  if (n < 2) return;
  const Tets t{intmat, nullptr, nn};
  int bottom = 0, top = 0, most1 = -1, most2 = -1;
  for (int i = 0; i < n; ++i) {
    const int e = ltet[i];
    int c1 = 0, c2 = 0;
    for (int j = 1; j <= 4; ++j) {
      const int c = colpoi[t.v(e, j) - 1];
      if (c < lower || c > upper) wrong_colour(t, colpoi, e);
      (c == lower ? c1 : c2)++;
    }
    if (c1 > most1) most1 = c1, bottom = e;
    if (c2 > most2) most2 = c2, top = e;
  }
  if (n == 2) {
    ltet[0] = bottom;
    ltet[1] = top;
    return;
  }
  int middle = 0;
  for (int i = 0; i < 3 && middle == 0; ++i)
    if (ltet[i] != bottom && ltet[i] != top) middle = ltet[i];
  if (middle == 0) {
    say("  ## ERROR: ORDTET: PLEASE REPORT ").write();
    broken();
  }
  ltet[0] = bottom;
  ltet[1] = middle;
  ltet[2] = top;
}

}  // namespace

extern "C" {

void subtet(const int* nnode, const int*, const int* itet, const int* intmat, const int* esuel,
            const int* coltet, int* ntet, int* ltet) {
  const Tets t{intmat, esuel, *nnode};
  const int c = coltet[*itet - 1];
  if (c < 1) {
    *ntet = 0;
    return;
  }
  int n = 1;
  ltet[0] = *itet;
  auto scan = [&](int e) {
    for (int j = 1; j <= 4; ++j) {
      const int k = t.nb(e, j);
      if (k < 1 || coltet[k - 1] != c) continue;
      bool listed = false;
      for (int i = 0; i < n; ++i) listed = listed || ltet[i] == k;
      if (listed) continue;
      if (n == 3) {
        say("  ## ERROR: SUBTET: TOO MANY TETS FOR A PRISM ").write();
        for (int i = 0; i < n; ++i)
          (say(" TET ") << ltet[i] << "=" << t.v(ltet[i], 1) << t.v(ltet[i], 2) << t.v(ltet[i], 3)
                        << t.v(ltet[i], 4) << " COL " << coltet[ltet[i] - 1])
              .write();
        (say("  ANOTHER TET FOUND ") << k).write();
        (say(" TET ") << k << "=" << t.v(k, 1) << t.v(k, 2) << t.v(k, 3) << t.v(k, 4) << " COL "
                      << coltet[k - 1])
            .write();
        broken();
      }
      ltet[n++] = k;
    }
  };
  scan(*itet);
  *ntet = n;
  if (n == 1 || n == 3) return;
  scan(ltet[1]);
  *ntet = n;
}

void subtet2(const int* nnode, const int*, const int*, const int*, const int* iface, const int*,
             const int* blref, const int* bface, const int*, const int* lfasu, const int* irefnew,
             const int* intmat, const int* esuel, const int* coltet, const int* colpoi, int* ntet,
             int* ltet, int* prism, int* pyram, int* ierro) {
  const int nn = *nnode, f = *iface;
  const Tets t{intmat, esuel, nn};
  for (int k = 3; k < 6; ++k) prism[k] = 0;
  for (int k = 0; k < 4; ++k) pyram[k] = 0;
  const int* fv = bface + nn * (f - 1);
  const int ref = lfasu[f - 1];
  auto refuse = [&](int code) {
    prism[0] = prism[1] = prism[2] = 0;
    *ntet = 0;
    *ierro = code;
  };
  if (fv[0] < 1 || ref >= *irefnew || blref[ref - 1] != 1) return refuse(1);
  const int t1 = fv[3];
  if (t1 < 1) return refuse(2);
  ltet[0] = t1;
  *ntet = 1;
  *ierro = 1;
  const int c = coltet[t1 - 1];
  int n1 = 0, n2 = 0, u1 = 0, jtop = 0, jnb = 0, below = 0;
  bool holds = false;
  for (int j = 1; j <= 4; ++j) {
    const int p = t.v(t1, j), k = t.nb(t1, j);
    if (colpoi[p - 1] == 1) ++n1;
    if (colpoi[p - 1] == 2) ++n2, u1 = p, jtop = j;
    if (k == -f) holds = true;
    if (k >= 1 && coltet[k - 1] == c) jnb = j, below = p;
  }
  auto face_line = [&](const char* head) {
    (say(head) << f << "=" << fv[0] << fv[1] << fv[2]).write();
  };
  if (!holds) {
    say("  ## ERROR: SUBTET2: WRONG DATA BASE ").write();
    prism[0] = prism[1] = prism[2] = 0;
    *ierro = 3;
    return;
  }
  if (n1 != 3 || n2 != 1) {
    say("  ## ERROR: SUBTET2: STRANGE CONFIGURATION ").write();
    say("  PLEASE REPORT ").write();
    (dravik::ffmt::List() << t1 << "=" << t.v(t1, 1) << t.v(t1, 2) << t.v(t1, 3) << t.v(t1, 4))
        .write();
    (say("  COLORS ") << colpoi[t.v(t1, 1) - 1] << colpoi[t.v(t1, 2) - 1] << colpoi[t.v(t1, 3) - 1]
                      << colpoi[t.v(t1, 4) - 1])
        .write();
    (say("  FACE NBR ") << jtop << " N-COLOR1 " << n1 << " N-COLOR2 " << n2).write();
    print_prism("  CURRENT PRISM ", prism);
    t.print(" TET ", t1);
    broken();
  }
  for (int k = 0; k < 3; ++k) prism[k] = t.v(t1, dravik::kernel::lnofa[jtop - 1][k]);
  if (jnb == 0) {
    prism[3] = prism[4] = prism[5] = u1;
    *ierro = 0;
    return;
  }
  auto no_neighbour = [&](int t2) {
    say("  ## ERROR: SUBTET2: NO NEIGBOR FOUND FOR PRISM ").write();
    print_prism("  CURRENT PRISM ", prism);
    face_line("  FROM FACE ");
    print_prism("  CURRENT PRISM ", prism);
    t.print(" TET ", t1);
    if (t2 > 0) t.print(" TET ", t2);
    broken();
  };
  bool stands = false;
  for (int k = 0; k < 3; ++k)
    if (prism[k] == below) prism[k + 3] = u1, stands = true;
  // A top whose base is not on the wall triangle would leave a slot that later tops fill wrongly.
  if (!stands) no_neighbour(0);
  const int t2 = t.nb(t1, jnb);
  if (t.v(t2, 1) < 1 || coltet[t2 - 1] != c) {
    (say("  ## ERROR: WRONG TET IN PRISM/PYRAMID ") << t2).write();
    print_prism("  CURRENT PRISM ", prism);
    t.print(" TET ", t1);
    broken();
  }
  ltet[1] = t2;
  *ntet = 2;
  int u2 = 0, t3 = 0, jon = 0;
  const int cap = ref + *irefnew;
  for (int j = 1; j <= 4; ++j) {
    const int p = t.v(t2, j), k = t.nb(t2, j);
    if (colpoi[p - 1] == 2 && p != u1) u2 = p;
    if (k >= 1 && k != t1 && coltet[k - 1] == c) {
      t3 = k;
      jon = j;
    } else if (k < 0 && lfasu[-k - 1] == cap) {
      t3 = 0;
      jon = j;
    }
  }
  if (u2 == 0 || jon == 0) {
    say("  ## ERROR: SUBTET2; MISSING A TET ").write();
    face_line("  FACE ");
    print_prism("  CURRENT PRISM ", prism);
    t.print(" TET ", t1);
    t.print(" TET ", t2);
    broken();
  }
  const int opposite = t.v(t2, jon);
  bool placed = false;
  for (int k = 0; k < 3; ++k)
    if (prism[k] == opposite) prism[k + 3] = u2, placed = true;
  if (!placed) no_neighbour(t2);
  if (t3 == 0) {
    int empty = 0;
    for (int k = 3; k < 6; ++k)
      if (prism[k] == 0) empty = k + 1;
    if (empty == 0) {
      say("  ## ERROR: SUBTET2; MISSING A TET ").write();
      face_line("  FACE ");
      print_prism("  CURRENT PRISM ", prism);
      broken();
    }
    prism[empty - 1] = u2;
    const int* p = prism;
    const int rows[3][5] = {{p[2], p[1], p[4], p[5], p[0]},
                            {p[0], p[2], p[5], p[3], p[1]},
                            {p[1], p[0], p[3], p[4], p[2]}};
    for (int k = 0; k < 5; ++k) pyram[k] = rows[empty - 4][k];
    *ierro = 0;
    return;
  }
  ltet[2] = t3;
  *ntet = 3;
  for (int j = 1; j <= 4; ++j) {
    const int p = t.v(t3, j);
    if (colpoi[p - 1] != 2 || p == u1 || p == u2) continue;
    for (int k = 3; k < 6; ++k)
      if (prism[k] == 0) {
        prism[k] = p;
        *ierro = 0;
        return;
      }
  }
  say("  ## ERROR: SUBTET3: CANNOT FIND LAST PRISM POINT ").write();
  face_line("  FROM FACE ");
  print_prism("  CURRENT PRISM ", prism);
  t.print(" TET ", t1);
  t.print(" TET ", t2);
  t.print(" TET ", t3);
  broken();
}

void ordtet(const int* nnode, const int*, const int*, const int* colpoi, const int* intmat,
            const int* ntet, int* ltet) {
  order_column(*nnode, colpoi, intmat, *ntet, ltet, 1, 2);
}

void ordtetgen(const int* nnode, const int*, const int*, const int* colpoi, const int* intmat,
               const int* ntet, int* ltet) {
  if (*ntet < 2) return;
  const Tets t{intmat, nullptr, *nnode};
  int lower = colpoi[t.v(ltet[0], 1) - 1];
  for (int j = 2; j <= 4; ++j) lower = std::min(lower, colpoi[t.v(ltet[0], j) - 1]);
  if (lower < 1) wrong_colour(t, colpoi, ltet[0]);
  order_column(*nnode, colpoi, intmat, *ntet, ltet, lower, std::numeric_limits<int>::max());
}

}  // extern "C"
