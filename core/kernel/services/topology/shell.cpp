// Edge shells: the tetrahedra around an edge, walked through face neighbours.
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

using dravik::detail::Ints;
using dravik::detail::print_line;
using dravik::detail::tet_edge;
using dravik::kernel::fafre;

namespace {

constexpr const char* kWrongShell = " ## ERROR: SHELL3: FATAL: WRONG MESH DATA BASE ";

// A neighbour number beyond the tetrahedra: nothing of it can be read, so the report shows
// the tetrahedron that names it before the run ends.
[[noreturn]] void neighbour_beyond(Ints intmat, Ints esuel, int t, int f, int nelem) {
  print_line(kWrongShell);
  dravik::detail::print_tet(intmat, esuel, t);
  print_line(" NEIG. ", f, "BEYOND NELEM", nelem);
  dravik::detail::corrupt_topology();
}

void warn_shell_capacity(int mesue) {
  print_line("  ## WARNING: SHELL3: NUMBERS OF ELM. SURR. ");
  print_line("  EDGES TOO LARGE");
  print_line("  Increase mesue, Current value ", mesue);
}

// The start of a shell walk around (p, q) from t0: t0 stamped (stamp) first in the lists; false
// after a refusal (ierro 1): an edge not in t0, or no room.
bool begin_shell(const char* routine, Ints intmat, int t0, int p, int q, int mesue, int* nesue,
                 int* elsue, int* ilsue, int* tmark, int* mark, int idiag, int* ierro, int& stamp) {
  const int i = tet_edge(intmat.col(t0), p, q);
  if (i == 0) {
    *ierro = 1;
    *nesue = 0;
    dravik::detail::report_edge_not_in_tet(routine, intmat, t0, p, q);
    return false;
  }
  if (mesue < 1) {
    *ierro = 1;
    *nesue = 0;
    if (idiag >= 1) warn_shell_capacity(mesue);
    return false;
  }
  stamp = ++*mark;
  elsue[0] = t0;
  ilsue[0] = i;
  tmark[t0 - 1] = stamp;
  return true;
}

// Shell walk shared by shell3 and shell3nmmc. `open_end` decides, for a face of T at the
// edge whose neighbour entry is not positive, which tetrahedron lies beyond it: 0 for an
// open end, -1 to stop the walk with an error.
template <class OpenEnd>
int walk_shell(Ints intmat, Ints esuel, int nelem, int* tmark, int stamp, int ipoi1, int ipoi2,
               int mesue, int& nesue, int* elsue, int* ilsue, int idiag, OpenEnd&& open_end) {
  for (int j = 0; j < nesue; ++j) {
    const int t = elsue[j];
    const int e = ilsue[j];
    for (int k = 0; k < 2; ++k) {
      const int face = fafre[e - 1][k];
      int f = esuel(face, t);
      if (f <= 0) {
        f = open_end(t, face, f);
        if (f < 0) return 1;
        if (f == 0) continue;
      }
      if (f > nelem) neighbour_beyond(intmat, esuel, t, f, nelem);
      if (tmark[f - 1] == stamp) continue;
      tmark[f - 1] = stamp;
      const int l = tet_edge(intmat.col(f), ipoi1, ipoi2);
      if (l == 0) {
        dravik::detail::report_wrong_shell(kWrongShell, intmat, esuel, t, f, ipoi1, ipoi2);
        dravik::detail::corrupt_topology();
      }
      if (nesue == mesue) {
        if (idiag >= 1) warn_shell_capacity(mesue);
        return 1;
      }
      elsue[nesue] = f;
      ilsue[nesue++] = l;
    }
  }
  return 0;
}

}  // namespace

extern "C" {

void shell3(const int* nnode, const int*, const int* nelem, const int* intmat_, const int* esuel_,
            int* tmark, int* mark, const int* ipoi1, const int* ipoi2, const int* ielem,
            const int* mesue, int* nesue, int* elsue, int* ilsue, int* ierro, const int* idiag,
            int* iopen, int* optet, int* opfac) {
  const Ints intmat = dravik::table(intmat_, *nnode, *nelem);
  const Ints esuel = dravik::table(esuel_, *nnode, *nelem);
  const int t0 = *ielem;
  *iopen = 0;
  if (t0 < 1 || t0 > *nelem) {
    *ierro = 1;
    return;
  }
  optet[0] = optet[1] = opfac[0] = opfac[1] = 0;
  int stamp = 0;
  if (!begin_shell("SHELL3", intmat, t0, *ipoi1, *ipoi2, *mesue, nesue, elsue, ilsue, tmark, mark,
                   *idiag, ierro, stamp))
    return;
  int n = 1;
  int nop = 0;
  auto open_end = [&](int t, int face, int) {
    ++nop;
    *iopen = 1;
    if (nop > 2) {
      print_line("  ## ERROR: SHELL3: NON-MANIFOLD EDGES !");
      print_line("  MORE THAN 2 BOUNDARY FACES ");
      return -1;
    }
    optet[nop - 1] = t;
    opfac[nop - 1] = face;
    return 0;
  };
  *ierro = walk_shell(intmat, esuel, *nelem, tmark, stamp, *ipoi1, *ipoi2, *mesue, n, elsue, ilsue,
                      *idiag, open_end);
  *nesue = n;
  if (*ierro == 0 && nop == 1) {
    // An edge of the boundary surface always has two boundary faces around it.
    print_line("  ## ERROR: SHELL3: WRONG MESH DATA BASE NOPEN ", nop);
    print_line("  BOUDARY EDGE WITH ONLY ONE BOUNDARY FACE ");
    {  // the line is released before the exit, which may jump
      dravik::ffmt::List line = dravik::detail::say("  ELEMS IN SHELL ");
      dravik::detail::put(line, elsue, n);
      line.write();
    }
    *ierro = 1;
    dravik::detail::corrupt_topology();
  }
}

void shell3nmmc(const int* nnode, const int* nface, const int* nelem, const int* bface_,
                const int* fsufa_, const int* intmat_, const int* esuel_, int* tmark, int* mark,
                const int* ipoi1, const int* ipoi2, const int* ielem, const int* mesue, int* nesue,
                int* elsue, int* ilsue, int* ierro, const int* idiag, int* nopen) {
  const Ints intmat = dravik::table(intmat_, *nnode, *nelem);
  const Ints esuel = dravik::table(esuel_, *nnode, *nelem);
  const Ints bface = dravik::table(bface_, *nnode, *nface);
  const Ints fsufa = dravik::table(fsufa_, *nnode, *nface);
  const int t0 = *ielem;
  *nopen = 0;
  if (t0 < 1 || t0 > *nelem) {
    *ierro = 1;
    return;
  }
  int stamp = 0;
  if (!begin_shell("SHELL3NMMC", intmat, t0, *ipoi1, *ipoi2, *mesue, nesue, elsue, ilsue, tmark,
                   mark, *idiag, ierro, stamp))
    return;
  int n = 1;
  int nop = 0;
  // An internal face (two tetrahedra recorded in bface(4) and fsufa(4)) is crossed.
  auto open_end = [&](int t, int, int entry) {
    ++nop;
    if (entry == 0) return 0;
    const int f = -entry;
    const int h = bface(4, f), s = fsufa(4, f);
    int next = 0;
    if (h == t && s != 0)
      next = s;
    else if (s == t && h != 0)
      next = h;
    else
      return 0;
    if (next < 1) {
      print_line(" INTERNAL ERROR tmark received ", next);
      dravik::detail::corrupt_topology();
    }
    return next;
  };
  *ierro = walk_shell(intmat, esuel, *nelem, tmark, stamp, *ipoi1, *ipoi2, *mesue, n, elsue, ilsue,
                      *idiag, open_end);
  *nesue = n;
  *nopen = nop;
}

void isbdryed(const int* nnode, const int*, const int* nelem, const int* intmat_, const int* esuel_,
              int* tmark, int* mark, const int* ipoi1, const int* ipoi2, const int* ielem,
              int* iopen, int* iface, int* ierro) {
  constexpr int kList = 1000;
  const Ints intmat = dravik::table(intmat_, *nnode, *nelem);
  const Ints esuel = dravik::table(esuel_, *nnode, *nelem);
  const int t0 = *ielem;
  *iopen = 0;
  *iface = 0;
  const int i = t0 < 1 || t0 > *nelem ? 0 : tet_edge(intmat.col(t0), *ipoi1, *ipoi2);
  if (i == 0) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  const int stamp = ++*mark;
  tmark[t0 - 1] = stamp;
  // A boundary face of the tetrahedron at the edge answers at once.
  auto boundary_face = [&](int t, int e) {
    for (int k = 0; k < 2; ++k) {
      const int b = esuel(fafre[e - 1][k], t);
      if (b < 0) return -b;
    }
    return 0;
  };
  if (int f = boundary_face(t0, i)) {
    *iopen = 1;
    *iface = f;
    return;
  }
  int list[kList], edge[kList];
  int n = 0;
  list[n] = t0;
  edge[n++] = i;
  for (int j = 0; j < n; ++j) {
    const int t = list[j];
    for (int k = 0; k < 2; ++k) {
      const int b = esuel(fafre[edge[j] - 1][k], t);
      if (b < 1) {
        *iopen = 1;
        return;
      }
      if (b > *nelem) neighbour_beyond(intmat, esuel, t, b, *nelem);
      if (tmark[b - 1] == stamp) continue;
      tmark[b - 1] = stamp;
      const int l = tet_edge(intmat.col(b), *ipoi1, *ipoi2);
      if (l == 0) {
        dravik::detail::report_wrong_shell(kWrongShell, intmat, esuel, t, b, *ipoi1, *ipoi2);
        dravik::detail::corrupt_topology();
      }
      if (int f = boundary_face(b, l)) {
        *iopen = 1;
        *iface = f;
        return;
      }
      if (n == kList) {
        *ierro = 1;
        return;
      }
      list[n] = b;
      edge[n++] = l;
    }
  }
}

}  // extern "C"
