#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/range_checks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/adjacency.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

// The triangle edges as invois3 walks them: edge e is opposite vertex e.
constexpr int tri_edge[3][2] = {{2, 3}, {1, 3}, {1, 2}};
// The same edges in the cyclic order of the face-neighbour links.
constexpr int tri_edge_cyclic[3][2] = {{2, 3}, {3, 1}, {1, 2}};

// A hash key past the caller's head array means the array was sized too small.
void check_key(const char* who, int key, int nhead) {
  if (key >= 1 && key <= nhead) return;
  (say("  ## ERROR: ") << who << ": HASH KEY " << key << " OUT OF RANGE 1.." << nhead).write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// The per-vertex edge table of invois3: (other end, face, local edge, faces seen).
constexpr int mhash = 2000;
struct EdgeEntry {
  int iphash, fahash, iehash, nhit;
};
struct EdgeTable : dravik::WorkUse<EdgeEntry> {
  static constexpr char name[] = "INVOIS3 EDGE TABLE";
};

void print_face_line(const char* label, int f, const int* v) {
  (say(label) << f << "(" << v[0] << v[1] << v[2] << ")").write();
}

}  // namespace

namespace dravik::detail {

void initialise_mesh(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, int* bconi,
                     const Stamps& stamps) {
  // Once here, so that the walks can follow every number without testing it.
  check_mesh_ranges("KR_INIMSH", *mesh.npoin, *mesh.nelem, *mesh.nface, mesh.intmat, mesh.esuel,
                    bnd.bface, bnd.fsufa);
  const int np = *mesh.npoin;
  for (int i = 1; i <= np; ++i) stamps.lpoin[i - 1] = i;
  const int four = 4;
  setbase(&four, mesh.npoin, mesh.nelem, mesh.intmat, stamps.base);
  // The kernel needs two free vertex slots.
  if (np + 1 >= mesh.mpoin) {
    say("  ## ERROR: KR_INIMSH: NOT ENOUGH MEMORY").write();
    (say("  INCREASE MPOIN ") << mesh.mpoin).write();
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  auto bc = dravik::table(bconi, mesh.nconi);
  for (int ib = 1; ib <= *mesh.nboun; ++ib) {
    if (bc(4, ib) <= 2 && bc(4, ib) >= -2) continue;
    say("  ## ERROR: KR_INIMSH: BOUNDARY POINT CDT INVALID ").write();
    (say("  BCONI ") << bc(4, ib) << " FOR POINT " << ib << " ip " << bc(1, ib)).write();
    bc(4, ib) = 2;
  }
  std::fill(stamps.pmark, stamps.pmark + std::max(np, 0), 0);
  std::fill(stamps.tmark, stamps.tmark + std::max(*mesh.nelem, 0), 0);
  std::fill(stamps.fmark, stamps.fmark + std::max(*mesh.nface, 0), 0);
  *stamps.mark = 1;
}

}  // namespace dravik::detail

extern "C" {

void kr_inimsh(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* mpoin, const int* melem, const int* mface, const int* mboun,
               const int* /*mesup*/, const int* /*mfsup*/, const int* npoin, const int* nelem,
               const int* nface, const int* nboun, const double* coord, const int* intmat,
               const int* esuel, const int* bface, const int* lfasu, const int* fsufa, int* bconi,
               const double* bconr, const int* /*npoli*/, const int* /*nstol*/,
               const int* /*nline*/, const int* /*nstos*/, const int* /*nsurf*/,
               const int* /*llin1*/, const int* /*llin2*/, const int* /*lsur1*/,
               const int* /*lsur2*/, const int* /*bsurf*/, const int* lpoib, int* base, int* lpoin,
               int* pmark, int* lelem, int* lface, int* mark, const int* /*esup1*/,
               const int* /*fsup1*/, const int* /*fsup2*/) {
  dravik::detail::initialise_mesh(
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .melem = *melem,
       .mface = *mface,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      bconi,
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = lelem, .fmark = lface, .mark = mark});
}

void chkfa(const int* bfref, int* bface, int* ok, int* orien) {
  chkfa2(bfref, bface, ok, orien);
  if (*orien == 1) {
    bface[0] = bfref[0];
    bface[1] = bfref[2];
    bface[2] = bfref[1];
  }
}

void invois3(const int* /*nnode*/, const int* /*mpoin*/, const int* npoin, const int* /*melem*/,
             const int* nelem, const int* nface, const int* mesup, const int* mfsup,
             const int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu, int* esup1,
             int* esup2, int* fsup1, int* lface, int* icor) {
  const int np = *npoin, ne = *nelem, nf = *nface;
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  auto e2 = dravik::vec(esup2);
  auto f1 = dravik::vec(fsup1);
  *icor = 0;

  // 1. Tetrahedra around vertices, their neighbours, then faces around vertices (esup2
  // now belongs to the face lists).
  const int four = 4, npoi1 = np + 1;
  int nesup = dravik::detail::vertex_lists("INVOIS3", " please increase mxsto in sub fielsup", 4, 4,
                                           ne, np, *mesup, intmat, esup1, esup2, true);
  fielsuep(&four, nelem, npoin, &npoi1, &nesup, intmat, esup1, esup2, esuel);
  dravik::detail::vertex_lists("INVOIS3", " please increase mxsto in sub fielsup", 3, 4, nf, np,
                               *mfsup, bface, fsup1, esup2, true);

  // 2. Owners: every tetrahedron face without a neighbour names its boundary face.
  for (int ie = 1; ie <= ne; ++ie) {
    if (im(1, ie) <= 0) continue;
    for (int i = 1; i <= 4; ++i) {
      if (ev(i, ie) > 0) continue;
      const int tf[3] = {im(lnofa[i - 1][0], ie), im(lnofa[i - 1][1], ie), im(lnofa[i - 1][2], ie)};
      const int a = tf[0];
      int found = 0;
      for (int l = e2(a) + 1; l <= e2(a + 1) && !found; ++l) {
        const int f = f1(l);
        int ok = 0, orien = 0;
        if (bf(1, f) > 0) chkfa2(tf, bf.col(f), &ok, &orien);
        if (ok) found = f;
      }
      if (found) {
        ev(i, ie) = -found;
        bf(4, found) = ie;
        continue;
      }
      say("  ## ERROR: INVOIS3: A BOUNDARY FACE NOT FOUND ").write();
      (say("  TETRAHEDRA ") << ie << "(" << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie) << ")")
          .write();
      print_face_line("  FACE  ", i, tf);
      (say("  FACE SURR. ") << a).write();
      for (int l = e2(a) + 1; l <= e2(a + 1); ++l) {
        const int f = f1(l);
        (say("") << bf(1, f) << bf(2, f) << bf(3, f)).write();
      }
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }

  // 3. Outward orientation: the stored face is the reverse of the owner's local face.
  int nreor = 0;
  for (int f = 1; f <= nf; ++f) {
    if (bf(1, f) <= 0) continue;
    const int ie = bf(4, f);
    if (ie < 1 || ie > ne) {
      // A face that no tetrahedron names keeps its orientation; it has no owner to follow.
      say("  ## ERROR: INVOIS3: A FACE WITH NO TET ").write();
      (say("  FACE ") << bf(1, f) << bf(2, f) << bf(3, f) << bf(4, f)).write();
      // An owner beyond the tetrahedra is a stale entry no tetrahedron set: say "none".
      if (ie > ne) bf(4, f) = 0;
      continue;
    }
    int ok = 0, orien = 0;
    for (int k = 1; k <= 4 && !ok; ++k) {
      const int tf[3] = {im(lnofa[k - 1][0], ie), im(lnofa[k - 1][1], ie), im(lnofa[k - 1][2], ie)};
      chkfa(tf, bf.col(f), &ok, &orien);
    }
    if (!ok) {
      say("  ## ERROR: INVOIS3: WRONG FACE-TET POINTER ").write();
      (say("  FACE ") << bf(1, f) << bf(2, f) << bf(3, f) << bf(4, f) << " NOT IN ").write();
      (say("  TET  ") << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie)).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    if (orien == 1) ++nreor;
  }
  if (nreor > 0)
    (say("  ## INFO: INVOIS3: ") << nreor << " /" << nf << " FACES RE-ORIENTED ").write();

  // 4. Face neighbours, vertex by vertex, through a small table of the edges leaving it.
  std::fill(lface, lface + std::max(nf, 0), 0);
  int nmult = 0, nfloat = 0;
  // The table is leased work storage: the exits below unwind it before the jump to the host.
  dravik::run_entry([&] {
    dravik::WorkLease<EdgeTable> lease(mhash);
    EdgeEntry* edge_table = lease.data();
    for (int ip = 1; ip <= np; ++ip) {
      int nhash = 0;
      for (int l = e2(ip) + 1; l <= e2(ip + 1); ++l) {
        const int f = f1(l);
        if (bf(1, f) <= 0 || lface[f - 1] == 2) continue;
        ++lface[f - 1];
        for (int e = 1; e <= 3; ++e) {
          const int va = bf(tri_edge[e - 1][0], f), vb = bf(tri_edge[e - 1][1], f);
          if (std::min(va, vb) != ip) continue;
          const int q = std::max(va, vb);
          int h = 0;
          while (h < nhash && edge_table[h].iphash != q) ++h;
          if (h == nhash) {
            if (nhash == mhash) {
              (say("  ## ERROR: IVOIS3: INCREASE MHASH ") << mhash).write();
              say("  RE-COMPILATION REQUIRED ").write();
              dravik::raise_exit(DRAVIK_EXIT_BUFFER);
            }
            edge_table[nhash++] = {q, f, e, 1};
            continue;
          }
          EdgeEntry& t = edge_table[h];
          if (t.nhit == 1) {
            fs(t.iehash, t.fahash) = f;
            fs(e, f) = t.fahash;
            t.nhit = 2;
            const int r1 = lfasu[f - 1], r2 = lfasu[t.fahash - 1];
            if (r1 != r2 && (r1 == 0 || r2 == 0)) {
              (say("  ## ERROR: INVOIS3: WRONG FACE REFERENCE ")
               << f << t.fahash << " REFS " << r1 << r2)
                  .write();
              print_face_line("  FACE  ", f, bf.col(f));
              print_face_line("  FACE  ", t.fahash, bf.col(t.fahash));
              *icor = 1;
            }
          } else if (t.nhit == 2) {
            (say("  ## INFO: INVOIS3: EDGE ") << ip << q << " IS MULTI-CONNECTED FACES = " << f
                                              << t.fahash << fs(t.iehash, t.fahash))
                .write();
            ++nmult;
          } else {
            say("  ## ERROR: INVOIS3: INVALID HASH TAB                       ENTRY (INTERNAL "
                "ERROR)")
                .write();
            dravik::raise_exit(DRAVIK_EXIT_ERROR);
          }
        }
      }
      for (int h = 0; h < nhash; ++h)
        if (edge_table[h].nhit == 1) {
          fs(edge_table[h].iehash, edge_table[h].fahash) = 0;
          ++nfloat;
        }
    }
  });

  if (nmult > 0) {
    say("  ## WARNING: IVOIS3: NON MANIFOLD SURFACE ").write();
    (say("  NUNBER OF EDGES ") << nmult).write();
    say("  CURRENT VERSION DOES NOT       ").write();
    say("  TAKE INTO ACCOUNT SUCH SURFACE ").write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  if (nfloat > 0) {
    say("  ## WARNING: IVOIS3: SOME FLOATING EDGES ").write();
    (say("  NUNBER OF EDGES ") << nfloat).write();
  }
  puts("");
  say("  neigh. data struct.").write();
}

int cmpfac(const int* /*nnode*/, const int* /*nelem*/, const int* intmat, const int* ifa,
           const int* ie, const int* ifo, const int* io) {
  auto im = dravik::table<4>(intmat);
  const int a[3] = {im(lnofa[*ifa - 1][0], *ie), im(lnofa[*ifa - 1][1], *ie),
                    im(lnofa[*ifa - 1][2], *ie)};
  const int b[3] = {im(lnofa[*ifo - 1][0], *io), im(lnofa[*ifo - 1][1], *io),
                    im(lnofa[*ifo - 1][2], *io)};
  if (std::min({a[0], a[1], a[2]}) != std::min({b[0], b[1], b[2]})) return 0;
  int n = 0;
  for (int v : a)
    if (v == b[0] || v == b[1] || v == b[2]) ++n;
  return n == 3 ? 1 : 0;
}

void invois(const int* nnode, const int* npoi3, const int* nelem, const int* /*nele4*/,
            const int* intmat, int* esuel, int* head, int* link, int* nfac) {
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  auto hd = dravik::vec(head);
  auto lk = dravik::vec(link);
  const int ne = *nelem, nh = *npoi3;
  std::fill(head, head + std::max(nh, 0), 0);
  for (int ie = 1; ie <= ne; ++ie) {
    const int s = im(1, ie) + im(2, ie) + im(3, ie) + im(4, ie);
    for (int i = 1; i <= 4; ++i) {
      const int key = s - im(i, ie);
      check_key("INVOIS", key, nh);
      const int item = 4 * (ie - 1) + i;
      lk(item) = hd(key);
      hd(key) = item;
    }
  }
  for (int key = 1; key <= nh; ++key) {
    for (int item = hd(key); item != 0; item = lk(item)) {
      const int ie = (item - 1) / 4 + 1, i = (item - 1) % 4 + 1;
      int prev = item, partner = 0;
      for (int j = lk(item); j != 0; prev = j, j = lk(j)) {
        const int je = (j - 1) / 4 + 1, k = (j - 1) % 4 + 1;
        if (cmpfac(nnode, nelem, intmat, &i, &ie, &k, &je)) {
          partner = j;
          ev(i, ie) = je;
          ev(k, je) = ie;
          lk(prev) = lk(j);
          break;
        }
      }
      if (!partner) ev(i, ie) = 0;
    }
  }
  int n = 0;
  for (int ie = 1; ie <= ne; ++ie)
    for (int i = 1; i <= 4; ++i)
      if (ev(i, ie) == 0) ++n;
  *nfac = n;
}

void tetofa(const int* /*nnode*/, const int* npoi3, const int* nelem, const int* nface,
            const int* intmat, int* esuel, int* bface, int* fsufa, int* head, int* link, int* nmiss,
            int* nreor, int* nintf, int* ndisc) {
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  auto hd = dravik::vec(head);
  auto lk = dravik::vec(link);
  const int ne = *nelem, nf = *nface, nh = *npoi3;
  *nmiss = *nreor = *nintf = *ndisc = 0;
  for (int f = 1; f <= nf; ++f) bf(4, f) = fs(4, f) = 0;
  if (ne < 1) return;
  std::fill(head, head + std::max(nh, 0), 0);
  for (int f = 1; f <= nf; ++f) {
    lk(f) = 0;
    if (bf(1, f) <= 0) continue;  // deleted: matches nothing
    const int key = bf(1, f) + bf(2, f) + bf(3, f);
    check_key("TETOFA", key, nh);
    lk(f) = hd(key);
    hd(key) = f;
  }
  dravik::kernel::for_each_live_tet(im, ne, [&](int ie) {
    for (int i = 1; i <= 4; ++i) {
      const int je = ev(i, ie);
      if (je < 0) continue;
      const int tf[3] = {im(lnofa[i - 1][0], ie), im(lnofa[i - 1][1], ie), im(lnofa[i - 1][2], ie)};
      const int key = tf[0] + tf[1] + tf[2];
      check_key("TETOFA", key, nh);
      int f = hd(key), ok = 0, orien = 0;
      for (; f != 0; f = lk(f)) {
        chkfa2(tf, bf.col(f), &ok, &orien);
        if (ok) break;
      }
      if (f != 0 && bf(4, f) != 0) {
        say("  ## ERRO: INVOIS(INTERNAL): INVALID TOPO (2) ").write();
      } else if (f != 0 && je > 0) {
        ++*nintf;
        int k = 0;
        // A neighbour beyond the tetrahedra cannot be read: it names nothing back either.
        if (je <= ne)
          for (int l = 1; l <= 4; ++l)
            if (ev(l, je) == ie) k = l;
        if (k == 0) {
          // The neighbour does not name ie back: there is no slot to link, leave the face.
          say("  ## ERRO: INVOIS(INTERNAL): INVALID TOPO (1) ").write();
          continue;
        }
        ev(k, je) = -f;
        bf(4, f) = je;
        fs(4, f) = ie;
        ev(i, ie) = -f;
      } else if (f != 0) {
        bf(4, f) = ie;
        ev(i, ie) = -f;
        if (orien == 1) {
          std::swap(bf(2, f), bf(3, f));
          ++*nreor;
        }
      } else if (je == 0) {
        if (*nmiss < 16)
          (say("  ## ERROR : TETRAHEDRON  ")
           << ie << " BOUNDARY FACE " << tf[0] << tf[1] << tf[2] << " IS MISSING ")
              .write();
        ++*nmiss;
      }
    }
  });
  for (int f = 1; f <= nf; ++f)
    if (bf(4, f) == 0) ++*ndisc;
}

void cmpdisface(const int* /*nnode*/, int* nface, const int* nelem, int* bface, int* fsufa,
                int* lfasu, int* lface, int* esuel) {
  if (*nelem <= 0) return;
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  auto ev = dravik::table<4>(esuel);
  const int nf = *nface;
  int j = 0;
  for (int f = 1; f <= nf; ++f) {
    if (bf(4, f) == 0) {
      lface[f - 1] = 0;
      continue;
    }
    lface[f - 1] = ++j;
    if (j == f) continue;
    lfasu[j - 1] = lfasu[f - 1];
    for (int s = 1; s <= 4; ++s) bf(s, j) = bf(s, f);
    fs(4, j) = fs(4, f);
  }
  *nface = j;
  for (int ie = 1; ie <= *nelem; ++ie)
    for (int i = 1; i <= 4; ++i) {
      const int f = -ev(i, ie);
      if (f > 0 && f <= nf) ev(i, ie) = -lface[f - 1];
    }
}

void invoif(const int* /*nnode*/, const int* npoi2, const int* /*nfac3*/, const int* nface,
            const int* bface, int* fsufa, int* head, int* link, int* nridg) {
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  auto hd = dravik::vec(head);
  auto lk = dravik::vec(link);
  const int nf = *nface, nh = *npoi2;
  std::fill(head, head + std::max(nh, 0), 0);
  auto ends = [&](int item, int& a, int& b) {
    const int f = (item - 1) / 3 + 1, i = (item - 1) % 3 + 1;
    a = bf(tri_edge_cyclic[i - 1][0], f);
    b = bf(tri_edge_cyclic[i - 1][1], f);
  };
  for (int f = 1; f <= nf; ++f) {
    for (int i = 1; i <= 3; ++i) fs(i, f) = 0;
    if (bf(1, f) <= 0) continue;
    for (int i = 1; i <= 3; ++i) {
      const int item = 3 * (f - 1) + i;
      int a, b;
      ends(item, a, b);
      const int key = a + b;
      check_key("INVOIF", key, nh);
      lk(item) = hd(key);
      hd(key) = item;
    }
  }
  for (int key = 1; key <= nh; ++key) {
    for (int item = hd(key); item != 0; item = lk(item)) {
      int a, b;
      ends(item, a, b);
      int prev = item;
      for (int j = lk(item); j != 0; prev = j, j = lk(j)) {
        int c, d;
        ends(j, c, d);
        if ((a == c && b == d) || (a == d && b == c)) {
          const int f = (item - 1) / 3 + 1, i = (item - 1) % 3 + 1;
          const int g = (j - 1) / 3 + 1, k = (j - 1) % 3 + 1;
          fs(i, f) = g;
          fs(k, g) = f;
          lk(prev) = lk(j);
          break;
        }
      }
    }
  }
  int n = 0;
  for (int f = 1; f <= nf; ++f)
    for (int i = 1; i <= 3; ++i)
      if (fs(i, f) == 0) ++n;
  *nridg = n;
}

int famin(const int* ifa, const int* intmatl) {
  if (*ifa == 1) return std::min({intmatl[1], intmatl[2], intmatl[3]});
  return intmatl[0];
}

void declink(const int* /*nnode*/, const int* /*nelem*/, const int* intmat, const int* /*esuel*/,
             const int* ipos, const int* npoi3, const int* /*nele4*/, const int* head,
             const int* link) {
  if (*ipos < 1 || *ipos > *npoi3) return;
  auto im = dravik::table<4>(intmat);
  for (int item = head[*ipos - 1]; item != 0; item = link[item - 1]) {
    const int ie = (item - 1) / 4 + 1, ifa = (item - 1) % 4 + 1;
    (say(" *** ie,ifa ") << ie << ifa << " face " << im(lnofa[ifa - 1][0], ie)
                         << im(lnofa[ifa - 1][1], ie) << im(lnofa[ifa - 1][2], ie))
        .write();
  }
}

}  // extern "C"
