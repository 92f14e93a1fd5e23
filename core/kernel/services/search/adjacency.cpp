#include "core/kernel/services/search/adjacency.h"

#include <algorithm>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"

namespace {

using dravik::detail::say;
namespace ff = dravik::ffmt;
using dravik::kernel::lnofa;

// A vertex number outside the mesh would index past esup2: end the run, never the process.
[[noreturn]] void bad_vertex(const char* who, int ie, int k, int ip, int npoin) {
  (say("  ## ERROR: ") << who << ": INVALID VERTEX NUMBER " << ip << " IN ELEMENT " << ie
                       << " SLOT " << k << " NPOIN " << npoin)
      .write();
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// Counting pass and prefix sums: esup2(ip) becomes the start offset of vertex ip.
// With skip, entries <= 0 are passed over; otherwise every entry must be a vertex.
int count_entries(const char* who, int nnode, int ld, int nelem, int npoin, const int* intmat,
                  int* esup2, bool skip) {
  auto im = dravik::table(intmat, ld);
  auto e2 = dravik::vec(esup2);
  for (int i = 1; i <= npoin + 1; ++i) e2(i) = 0;
  for (int ie = 1; ie <= nelem; ++ie)
    for (int k = 1; k <= nnode; ++k) {
      const int ip = im(k, ie);
      if (skip && ip <= 0) continue;
      if (ip < 1 || ip > npoin) bad_vertex(who, ie, k, ip, npoin);
      ++e2(ip + 1);
    }
  for (int i = 2; i <= npoin + 1; ++i) e2(i) += e2(i - 1);
  return e2(npoin + 1);
}

// Fill in increasing element order, then shift the advanced offsets back.
void fill_entries(int nnode, int ld, int nelem, int npoin, const int* intmat, int* esup1,
                  int* esup2, bool skip) {
  auto im = dravik::table(intmat, ld);
  auto e1 = dravik::vec(esup1);
  auto e2 = dravik::vec(esup2);
  for (int ie = 1; ie <= nelem; ++ie)
    for (int k = 1; k <= nnode; ++k) {
      const int ip = im(k, ie);
      if (skip && ip <= 0) continue;
      e1(++e2(ip)) = ie;
    }
  for (int i = npoin + 1; i >= 2; --i) e2(i) = e2(i - 1);
  e2(1) = 0;
}

// The list would pass its capacity: a full work list ends the run with the buffer code.
[[noreturn]] void list_full(const char* head, int needed, int current, int width, bool stopped) {
  say(head).write();
  printf(" needed:%s current:%s\n", ff::I(needed, width).c_str(), ff::I(current, width).c_str());
  if (stopped) say(" ==> stopped").write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

void sequential(const char* who, const char* head, int width, int nnode, int ld, int nelem,
                int npoin, int capacity, const int* intmat, int* esup1, int* esup2, int* nesup,
                bool skip) {
  const int n = count_entries(who, nnode, ld, nelem, npoin, intmat, esup2, skip);
  if (capacity < n) list_full(head, n, capacity, width, false);
  fill_entries(nnode, ld, nelem, npoin, intmat, esup1, esup2, skip);
  *nesup = esup2[npoin];
}

// Debug dump of the first entries (never past the lists' ends).
void dump_lists(const char* head, int width, int nesup, const int* esup1, int npoi1,
                const int* esup2) {
  (say(head) << nesup).write();
  const int n1 = std::min(30, nesup);
  for (int l = 0; l < n1; l += 10) {
    std::string line = " esup1=";
    for (int i = l; i < std::min(n1, l + 10); ++i) line += ff::I(esup1[i], width);
    puts(line.c_str());
  }
  std::string line = " esup2=";
  for (int i = 0; i < std::min(10, npoi1); ++i) line += ff::I(esup2[i], width);
  puts(line.c_str());
}

int chunk_count() { return std::max(1, mpp_info.nprol); }

constexpr int mprol = 512;

}  // namespace

extern "C" {

void fielsup(const int* nnode, const int* nelem, const int* npoin, const int* /*npoi1*/,
             const int* mxsto, const int* intmat, int* esup1, int* esup2, int* nesup) {
  sequential("FIELSUP", " please increase mxsto in sub fielsup", 10, *nnode, *nnode, *nelem, *npoin,
             *mxsto, intmat, esup1, esup2, nesup, true);
}

void fielsup1(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
              const int* npoi1, const int* mesup, const int* intmat, int* esup1, int* esup2,
              int* nesup) {
  sequential("FIELSUP1", " please increase mesup in sub fielsup1", 10, *nnode, *nnod1, *nelem,
             *npoin, *mesup, intmat, esup1, esup2, nesup, false);
  if (dbugf == 2) dump_lists(" exiting fielsup1: nesup= ", 8, *nesup, esup1, *npoi1, esup2);
}

void fiesupb(const int* nnod1, const int* nnode, const int* nelem, const int* npoin,
             const int* /*npoi1*/, const int* mxsto, const int* intmat, int* esup1, int* esup2,
             int* nesup) {
  sequential("FIESUPB", " please increase mxsto in sub fielsup", 8, *nnode, *nnod1, *nelem, *npoin,
             *mxsto, intmat, esup1, esup2, nesup, false);
}

void fcntsup1(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
              const int* /*npoi1*/, const int* intmat, int* esup2, int* nesup) {
  *nesup = count_entries("FCNTSUP1", *nnode, *nnod1, *nelem, *npoin, intmat, esup2, false);
}

// ---- chunked builder ----------------------------------------------------------------

void elsuploop1_p(const int* nnode, const int* nnod1, const int* nele0, const int* nele1,
                  const int* npoin, const int* intmat, const int* /*npoi1*/, int* /*esup2*/,
                  int* lstor) {
  auto im = dravik::table(intmat, *nnod1);
  auto st = dravik::vec(lstor);
  for (int ie = *nele0; ie <= *nele1; ++ie)
    for (int k = 1; k <= *nnode; ++k) {
      const int ip = im(k, ie);
      if (ip < 1 || ip > *npoin) bad_vertex("FIELSUP1P", ie, k, ip, *npoin);
      ++st(ip);
    }
}

void elsuploop1(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
                const int* npoi1, const int* kproc, const int* intmat, int* esup2, int* estor) {
  const int np = *npoin, kp = *kproc, ne = *nelem;
  auto st = dravik::table(estor, np);
  std::fill(estor, estor + static_cast<long>(np) * kp, 0);
  const int f = ne / kp;
  for (int c = 1; c <= kp; ++c) {
    const int e0 = (f + 1) * (c - 1) + 1, e1 = std::min(ne, (f + 1) * c);
    if (e0 > e1) continue;
    elsuploop1_p(nnode, nnod1, &e0, &e1, npoin, intmat, npoi1, esup2, st.col(c));
  }
  auto e2 = dravik::vec(esup2);
  e2(1) = 0;
  for (int ip = 1; ip <= np; ++ip) {
    int s = 0;
    for (int c = 1; c <= kp; ++c) s += st(ip, c);
    e2(ip + 1) = s;
  }
  for (int c = 2; c <= kp; ++c)
    for (int ip = 1; ip <= np; ++ip) st(ip, c) += st(ip, c - 1);
}

void elsuploop2_p1(const int* n0, const int* n1, int* esup2, int* total) {
  auto e2 = dravik::vec(esup2);
  for (int i = *n0 + 1; i <= *n1; ++i) e2(i) += e2(i - 1);
  *total = *n1 >= *n0 ? e2(*n1) : 0;
}

void elsuploop2_p2(const int* n0, const int* n1, int* esup2, const int* offset) {
  auto e2 = dravik::vec(esup2);
  for (int i = *n0; i <= *n1; ++i) e2(i) += *offset;
}

void elsuploop2(const int* npoi1, int* esup2) {
  const int np = chunk_count();
  if (np > mprol) {
    say(" error in elsuploop2:").write();
    say(" please increase mprol in elsuploop2,").write();
    (say("  needed: ") << np).write();
    say(" ==> stopped").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const int n = *npoi1, size = n / np + 1;
  int total[mprol];
  for (int c = 0; c < np; ++c) {
    const int i0 = size * c + 1, i1 = std::min(n, size * (c + 1));
    total[c] = 0;
    if (i0 <= i1) elsuploop2_p1(&i0, &i1, esup2, &total[c]);
  }
  for (int c = 1; c < np; ++c) total[c] += total[c - 1];
  for (int c = 1; c < np; ++c) {
    const int i0 = size * c + 1, i1 = std::min(n, size * (c + 1));
    if (i0 <= i1) elsuploop2_p2(&i0, &i1, esup2, &total[c - 1]);
  }
}

void elsuploop3_p(const int* nnode, const int* nnod1, const int* nele0, const int* nele1,
                  const int* /*npoin*/, const int* intmat, int* esup1, const int* esup2,
                  int* lstor) {
  auto im = dravik::table(intmat, *nnod1);
  auto e1 = dravik::vec(esup1);
  auto e2 = dravik::vec(esup2);
  auto st = dravik::vec(lstor);
  for (int ie = *nele0; ie <= *nele1; ++ie)
    for (int k = 1; k <= *nnode; ++k) {
      const int ip = im(k, ie);
      e1(e2(ip) + st(ip)) = ie;
      --st(ip);
    }
}

void elsuploop3(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
                const int* kproc, const int* intmat, int* esup1, const int* esup2, int* estor) {
  const int np = *npoin, kp = *kproc, ne = *nelem;
  auto st = dravik::table(estor, np);
  const int f = ne / kp;
  for (int c = 1; c <= kp; ++c) {
    const int e0 = (f + 1) * (c - 1) + 1, e1 = std::min(ne, (f + 1) * c);
    if (e0 > e1) continue;
    elsuploop3_p(nnode, nnod1, &e0, &e1, npoin, intmat, esup1, esup2, st.col(c));
  }
}

void fielsup1p(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
               const int* npoi1, const int* mstor, const int* mesup, const int* intmat, int* esup1,
               int* esup2, int* estor, int* nesup) {
  const int np = *npoin;
  if (*mstor < np) {
    say(" error in sub fielsup1p: please increase mstor,").write();
    (say(" needed at least: ") << np).write();
    (say("         current: ") << *mstor).write();
    say(" ==> stopped").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const int nprol = chunk_count();
  const int kproc = np > 0 ? std::max(1, std::min(*mstor / np, nprol)) : 1;
  (say(" in sub fielsup1p: kproc,nprol= ") << kproc << nprol).write();
  elsuploop1(nnode, nnod1, nelem, npoin, npoi1, &kproc, intmat, esup2, estor);
  elsuploop2(npoi1, esup2);
  *nesup = esup2[*npoi1 - 1];
  if (*mesup < *nesup)
    list_full(" please increase mesup in sub fielsup1p", *nesup, *mesup, 10, true);
  elsuploop3(nnode, nnod1, nelem, npoin, &kproc, intmat, esup1, esup2, estor);
  if (dbugf == 2) dump_lists(" exiting fielsup1p: nesup= ", 10, *nesup, esup1, *npoi1, esup2);
}

// ---- face neighbours ----------------------------------------------------------------

void fielsuep_p(const int* /*nnode*/, const int* /*nelem*/, const int* npoin, const int* /*npoi1*/,
                const int* /*nesup*/, const int* intmat, const int* esup1, const int* esup2,
                int* esuel, const int* nele0, const int* nele1) {
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  auto e1 = dravik::vec(esup1);
  auto e2 = dravik::vec(esup2);
  const int np = *npoin, c0 = *nele0, c1 = *nele1;
  // A deleted element (first entry <= 0) neither gets nor gives neighbours.
  dravik::kernel::for_each_live_tet_in(im, c0, c1, [&](int ie) {
    for (int k = 1; k <= 4; ++k) {
      if (ev(k, ie) > 0) continue;
      const int i1 = im(lnofa[k - 1][0], ie), i2 = im(lnofa[k - 1][1], ie),
                i3 = im(lnofa[k - 1][2], ie);
      if (i1 < 1 || i1 > np || i2 < 1 || i2 > np || i3 < 1 || i3 > np || i1 == i2 || i1 == i3 ||
          i2 == i3) {
        // A face with a repeated vertex is no face: three of a candidate's vertices could not
        // be told apart from it.
        (say("  ## ERROR: FIELSUEP: INVALID FACE ")
         << k << " OF ELEMENT " << ie << " VERTICES " << i1 << i2 << i3)
            .write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      // Membership by three comparisons: a residue table would cost a division per vertex of
      // every candidate, the bulk of the whole build.
      auto in_face = [&](int v) { return v == i1 || v == i2 || v == i3; };
      int je = 0, kje = 0;
      for (int l = e2(i1) + 1; l <= e2(i1 + 1); ++l) {
        const int cand = e1(l);
        if (cand == ie || !dravik::kernel::is_live_tet(im, cand)) continue;
        int hits = 0, off = 0;
        for (int j = 1; j <= 4; ++j) {
          if (in_face(im(j, cand)))
            ++hits;
          else
            off = j;
        }
        if (hits == 3) {
          je = cand;
          kje = off;
        }
      }
      if (je > 0) {
        ev(k, ie) = je;
        if (je >= c0 && je <= c1) ev(kje, je) = ie;
      }
    }
  });
}

void fielsuep(const int* nnode, const int* nelem, const int* npoin, const int* npoi1,
              const int* nesup, const int* intmat, const int* esup1, const int* esup2, int* esuel) {
  const int ne = *nelem;
  std::fill(esuel, esuel + static_cast<long>(*nnode) * std::max(ne, 0), 0);
  const int nprol = chunk_count(), size = ne / nprol + 1;
  for (int c = 1; c <= nprol; ++c) {
    const int e0 = size * (c - 1) + 1, e1 = std::min(ne, size * c);
    if (e0 > e1) continue;
    fielsuep_p(nnode, nelem, npoin, npoi1, nesup, intmat, esup1, esup2, esuel, &e0, &e1);
  }
}

void chkesuen(const int* nnode, const int* nelem, const int* /*npoin*/, const int* ielem,
              const int* intmat, const int* esuel, int* ierro, const int* iprin) {
  auto im = dravik::table(intmat, *nnode);
  auto ev = dravik::table(esuel, *nnode);
  const int ie = *ielem;
  *ierro = 0;
  auto dump = [&](int e) {
    std::string line = " ielem,ip1-4= " + ff::I(e, 8);
    for (int j = 1; j <= 4; ++j) line += ff::I(im(j, e), 8);
    puts(line.c_str());
  };
  for (int k = 1; k <= *nnode; ++k) {
    const int je = ev(k, ie);
    if (je < 1) continue;
    // A neighbour beyond the elements has no vertices to compare: the face is not found there.
    if (je > *nelem) {
      *ierro = 1;
      if (*iprin == 1) {
        (say(" error in chkesuen: ielem= ") << ie).write();
        (say("      not found in: jelem= ") << je).write();
        dump(ie);
      }
      continue;
    }
    const int i1 = im(lnofa[k - 1][0], ie), i2 = im(lnofa[k - 1][1], ie),
              i3 = im(lnofa[k - 1][2], ie);
    const int ipoi4 = im(k, ie);
    int ipoi5 = 0;
    for (int j = 1; j <= 4; ++j) {
      const int v = im(j, je);
      if (v != i1 && v != i2 && v != i3) ipoi5 = v;
    }
    if (ipoi5 == 0) {
      *ierro = 1;
      if (*iprin == 1) {
        (say(" error in chkesuen: ielem= ") << ie).write();
        (say("      not found in: jelem= ") << je).write();
        dump(ie);
        dump(je);
      }
      continue;
    }
    if (ipoi5 == ipoi4) {
      *ierro = 1;
      if (*iprin == 1) {
        (say(" error in chkesuen: ipoi4= ") << ipoi4).write();
        (say("                    ipoi5= ") << ipoi5).write();
        (say(" for ielem,jelem= ") << ie << je).write();
        (say(" and ifael      = ") << k).write();
        dump(ie);
        dump(je);
      }
    }
  }
}

}  // extern "C"

namespace dravik::detail {
int vertex_lists(const char* who, const char* full, int nnode, int ld, int nelem, int npoin,
                 int capacity, const int* intmat, int* esup1, int* esup2, bool skip) {
  int nesup = 0;
  sequential(who, full, 10, nnode, ld, nelem, npoin, capacity, intmat, esup1, esup2, &nesup, skip);
  return nesup;
}
}  // namespace dravik::detail
