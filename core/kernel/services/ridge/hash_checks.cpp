#include "core/kernel/services/ridge/hash_checks.h"

#include <utility>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kMultiConnected = 2;

// The surface arrays as the checks see them: faces outside 1..nface are never read.
struct Surface {
  int ld, nface;
  const int *bface, *fsufa, *lfasu;
  dravik::DynTable<const int> bf, fs;
  Surface(int ld_, int nface_, const int* bface_, const int* fsufa_, const int* lfasu_)
      : ld(ld_),
        nface(nface_),
        bface(bface_),
        fsufa(fsufa_),
        lfasu(lfasu_),
        bf(dravik::table(bface_, ld_)),
        fs(dravik::table(fsufa_, ld_)) {}
  bool in_range(int f) const { return f >= 1 && f <= nface; }
  bool live(int f) const { return in_range(f) && bf(1, f) > 0; }
  int ref(int f) const { return lfasu[f - 1]; }
  // Vertices of edge i in face order: (2,3), (3,1), (1,2).
  std::pair<int, int> edge(int f, int i) const {
    return {bf(tri_lnoed[i - 1][0], f), bf(tri_lnoed[i - 1][1], f)};
  }
  // Local edge of g joining a and b, 0 when g has none.
  int edge_of(int g, int a, int b) const {
    for (int k = 1; k <= 3; ++k) {
      const auto [c, d] = edge(g, k);
      if ((c == a && d == b) || (c == b && d == a)) return k;
    }
    return 0;
  }
  void block(int f, const char* indent = "") const {
    dravik::detail::print_face_lines(ld, nface, bface, fsufa, lfasu, f, 3, indent);
  }
  // " face " f "=" bface(1:3, f), then the six-blank line with its links.
  void rows(int f) const {
    if (!in_range(f)) return;
    (say(" face ") << f << "=" << bf(1, f) << bf(2, f) << bf(3, f)).write();
    (say("      ") << f << "=" << fs(1, f) << fs(2, f) << fs(3, f)).write();
  }
};

struct HashEdge {
  bool found;
  int typ;
};

HashEdge lookup(int64_t* izor, int a, int b) {
  int lo = a < b ? a : b, hi = a < b ? b : a, fnd = 0, typ = 0;
  glofndhashefr(izor, &lo, &hi, &fnd, &typ);
  return {fnd != 0, typ};
}

void missing_edge(int icall, int ip, int a, int b) {
  (say("  ## ERROR: ICALL ") << icall << " IP " << ip).write();
  (say("  ## ERROR: CHECKHASHEFR: MISSING EDGE ") << a << b).write();
}

void wrong_border(const Surface& s, int f, int g, int a, int b, const char* head) {
  say(head).write();
  (say("  BETWEEN SURFACE ") << s.ref(f) << s.ref(g)).write();
  (say("  EDGE ") << a << b << " HAS THE WRONG TYPE " << 0).write();
}

void non_manifold_topology(const Surface& s, int a, int b, int f) {
  say("  ## ERROR: CHKVOI: INVALID NON MANIFOLD EDGE TOPOLOGY ").write();
  (say("  EDGE ") << a << b).write();
  s.block(f);
}

// The range of faces a check visits, clipped to the arrays.
std::pair<int, int> face_range(int first, int last, int nface) {
  return {first < 1 ? 1 : first, last > nface ? nface : last};
}

// Visits the edges of the live faces after nfac0 once each: an edge shared with another new
// face is left to the lower-numbered one. fn(f, g, a, b): the face, its link across the edge
// and the edge's vertices in face order.
template <class Fn>
void for_each_new_edge(const Surface& s, int nfac0, Fn fn) {
  const auto [first, last] = face_range(nfac0 + 1, s.nface, s.nface);
  for (int f = first; f <= last; ++f) {
    if (!s.live(f)) continue;
    for (int i = 1; i <= 3; ++i) {
      const int g = s.fs(i, f);
      if (g > nfac0 && g < f) continue;
      const auto [a, b] = s.edge(f, i);
      fn(f, g, a, b);
    }
  }
}

}  // namespace

extern "C" {

void chkvoinme(const int* nnode, const int* nface, const int* bface, const int* fsufa,
               const int* lfasu, const int* ifst, const int* ie, int* ierro) {
  const Surface s(*nnode, *nface, bface, fsufa, lfasu);
  const int f0 = *ifst;
  if (!s.in_range(f0) || *ie < 1 || *ie > 3) return;
  const auto [a, b] = s.edge(f0, *ie);
  const int g = s.fs(*ie, f0);
  if (g >= 0) {
    non_manifold_topology(s, a, b, f0);
    if (g > 0) s.block(g);
    *ierro = 1;
    return;
  }
  // A sound cycle comes back to ifst within nface steps; a longer walk is a corrupt cycle
  // that never closes, and a face number beyond the arrays cannot be followed.
  int h = -g, prev = f0;
  for (int steps = 0;; ++steps) {
    if (!s.in_range(h) || steps > s.nface) {
      non_manifold_topology(s, a, b, prev);
      *ierro = 1;
      return;
    }
    const int k = s.edge_of(h, a, b);
    if (k == 0) {
      non_manifold_topology(s, a, b, h);
      say("  EDGE NOT FOUND IN NEIGH. ").write();
      for (int j = 1; j <= 3; ++j) {
        const int n = s.fs(j, h);
        if (n != 0) s.block(n < 0 ? -n : n, "  ");
      }
      *ierro = 1;
      return;
    }
    const int t = s.fs(k, h);
    if (t >= 0) {
      non_manifold_topology(s, a, b, h);
      if (t >= 1) s.block(t);
      *ierro = 1;
      return;
    }
    if (h == f0) return;
    prev = h;
    h = -t;
  }
}

void chkfavoi(const int* nnode, const int* nface, const int* bface, const int* fsufa,
              const int* lfasu, const int* ifac, int* ierro) {
  const Surface s(*nnode, *nface, bface, fsufa, lfasu);
  const int f = *ifac;
  *ierro = 0;
  if (!s.live(f)) return;
  for (int i = 1; i <= 3; ++i) {
    const int g = s.fs(i, f);
    if (g == 0) continue;
    if (g < 0) {
      chkvoinme(nnode, nface, bface, fsufa, lfasu, &f, &i, ierro);
      continue;
    }
    // A link beyond the face count points to no face: reported as a dead link, not followed.
    if (g > s.nface || s.bf(1, g) == 0) {
      say("  ## ERROR: CHKVOI: INVALID POINTER TO FACE, POINTER TO A DELETED FACE ").write();
      s.block(f);
      s.block(g);
      *ierro = 1;
      if (g > s.nface) continue;
    }
    const auto [a, b] = s.edge(f, i);
    bool back = false;
    for (int e = 1; e <= 3 && !back; ++e) {
      const auto [c, d] = s.edge(g, e);
      back = s.fs(e, g) == f && ((c == a && d == b) || (c == b && d == a));
    }
    if (back) continue;
    say("  ## ERROR: CHKVOI: A NEIG. FOUND BUT NOT IN RIGHT PLACE ").write();
    s.block(f);
    s.block(g);
    say("  ## ERROR: CHKVOI: UN-SYMMETRIC DATA BASE FOR FACE").write();
    s.block(f);
    s.block(g);
    *ierro = 1;
  }
}

void checkhashefr0(int64_t* izor, const int* icall, const int* ip, const int* nnode, const int* ifa,
                   const int* npoin, const int* nface, const int* lpoib, const int* bface,
                   const int* fsufa, const int* lfasu, int* ierro) {
  const Surface s(*nnode, *nface, bface, fsufa, lfasu);
  const int f = *ifa;
  *ierro = 0;
  if (!s.live(f)) return;
  for (int j = 1; j <= 3; ++j) {
    const int v = s.bf(j, f);
    const int ib = v >= 1 && v <= *npoin ? lpoib[v - 1] : 0;
    if (ib >= 1) continue;
    (say("  ## ERROR: ICALL ") << *icall << " IP " << *ip).write();
    (say("  ## ERROR: CHECKHASHEFR: INVALID SURFACE POINT ") << v).write();
    (say("  NO VALID BOUNDARY STRUCTURE ") << ib).write();
    *ierro = 1;
  }
  int links = 0;
  chkfavoi(nnode, nface, bface, fsufa, lfasu, &f, &links);
  if (links != 0) *ierro = 1;
  for (int i = 1; i <= 3; ++i) {
    const int g = s.fs(i, f);
    const auto [a, b] = s.edge(f, i);
    const HashEdge e = lookup(izor, a, b);
    if (!e.found) {
      missing_edge(*icall, *ip, a, b);
      *ierro = 1;
    } else if (g <= 0 && e.typ == 0) {
      (say(" !!!!! ridge  edge not detected  !!!!! ") << a << b << "typ = " << 0).write();
      s.rows(f);
      *ierro = 1;
    } else if (g >= 0 && e.typ == kMultiConnected) {
      (say(" !!!!! non manifold edge with non negative neigbors !!!!! ") << a << b).write();
      s.rows(f);
      if (g >= 1) s.rows(g);
      *ierro = 1;
    } else if (g >= 1 && e.typ == 0 && s.in_range(g) && s.ref(f) != s.ref(g)) {
      wrong_border(s, f, g, a, b, "  ## ERROR: MISSING A BOUNDARY EDGE ");
      *ierro = 1;
    }
  }
}

void checkhashefr(int64_t* izor, const int* icall, const int* ip, const int* nnode,
                  const int* nfac0, const int* nface, const int* bface, const int* fsufa,
                  const int* lfasu, int* ierro) {
  const Surface s(*nnode, *nface, bface, fsufa, lfasu);
  *ierro = 0;
  const auto [first, last] = face_range(*nfac0, *nface, s.nface);
  for (int f = first; f <= last; ++f) {
    if (!s.live(f)) continue;
    int links = 0;
    chkfavoi(nnode, nface, bface, fsufa, lfasu, &f, &links);
    if (links != 0) *ierro = 1;
    for (int i = 1; i <= 3; ++i) {
      const int g = s.fs(i, f);
      if (g >= 1 && g < f) continue;  // seen from g
      const auto [a, b] = s.edge(f, i);
      const HashEdge e = lookup(izor, a, b);
      if (!e.found) {
        missing_edge(*icall, *ip, a, b);
        (say("  face ") << f << "=" << s.bf(1, f) << s.bf(2, f) << s.bf(3, f) << s.bf(4, f))
            .write();
        (say("  vois ") << f << "=" << s.fs(1, f) << s.fs(2, f) << s.fs(3, f) << s.fs(4, f))
            .write();
        *ierro = 1;
      } else if (g <= 0 || !s.in_range(g)) {
        continue;
      } else if (e.typ == 0 && s.ref(f) != s.ref(g)) {
        wrong_border(s, f, g, a, b, "  ## ERROR: MISSING A BOUNDARY EDGE ");
        *ierro = 1;
      } else if (e.typ == kMultiConnected) {
        (say(" !!!!! manifold edge with non null neigbors !!!!! ") << a << b).write();
        s.rows(f);
        s.rows(g);
        *ierro = 1;
      }
    }
  }
}

void checkhashefr2(int64_t* izor, const int* icall, const int* ip, const int* nnode,
                   const int* nfac0, const int* nface, const int* bface, const int* fsufa,
                   const int* lfasu, int* ierro) {
  const Surface s(*nnode, *nface, bface, fsufa, lfasu);
  *ierro = 0;
  for_each_new_edge(s, *nfac0, [&](int f, int g, int a, int b) {
    const HashEdge e = lookup(izor, a, b);
    if (!e.found) {
      missing_edge(*icall, *ip, a, b);
      *ierro = 1;
    } else if (g < 0 && e.typ != kMultiConnected) {
      say("  ## ERROR: MISSING A NON MANIFOLD EDGE ").write();
      (say("  EDGE ") << a << b << " HAS THE WRONG TYPE " << e.typ).write();
      *ierro = 1;
    } else if (g >= 1 && e.typ == 0 && s.in_range(g) && s.ref(f) != s.ref(g)) {
      wrong_border(s, f, g, a, b, "  ## ERROR: MISSING A BOUNDARY EDGE ");
      *ierro = 1;
    } else if (g == 0 && e.typ == 0) {
      say("  ## ERROR: MISSING A BOUNDARY EDGE ").write();
      (say("  EDGE ") << a << b << " HAS THE WRONG TYPE " << 0).write();
      *ierro = 1;
    }
  });
}

void checkrefefr2(int64_t* izor, const int* /*icall*/, const int* /*ip*/, const int* nnode,
                  const int* nfac0, const int* nface, const int* bface, const int* fsufa,
                  const int* lfasu, int* ierro) {
  const Surface s(*nnode, *nface, bface, fsufa, lfasu);
  *ierro = 0;
  for_each_new_edge(s, *nfac0, [&](int f, int g, int a, int b) {
    if (g < 1 || !s.in_range(g) || s.ref(f) == s.ref(g)) return;
    int lo = a < b ? a : b, hi = a < b ? b : a, fnd = 0, ref = 0;
    glofndrefefr(izor, &lo, &hi, &fnd, &ref);
    // An edge between two surfaces that the hash lacks has no reference either.
    if (fnd == 0) {
      (say("  ## ERROR: CHECKHASHEFR: MISSING EDGE ") << a << b).write();
      *ierro = 1;
    } else if (ref == 0) {
      wrong_border(s, f, g, a, b, "  ## ERROR: INVALID REFERENCE FOR EDGE ");
      *ierro = 1;
    }
  });
}

void updatevhq2(const int* ndimn, const int* nnode, const double* htar2, const int* npoin,
                const int* nele0, const int* nfac0, const int* nelem, const int* nface,
                const double* coord, const double* met, const int* intmat, double* velem,
                double* helem, double* qelem, const int* bface, double* aface, double* qface) {
  const int nnmet = 6, icrit = 1;
  const int iele0 = *nele0 + 1, ifac0 = *nfac0 + 1;
  int iroff = 0;
  qualtet(ndimn, nnode, &nnmet, npoin, nelem, &iele0, nelem, intmat, coord, met, velem, qelem,
          helem, &iroff, &icrit, htar2);
  if (*nfac0 < *nface)
    qualfa(ndimn, nnode, &nnmet, npoin, nface, &ifac0, nface, bface, coord, met, aface, qface,
           &icrit);
}

void updatevhq(const int* /*icall*/, const int* /*info*/, const int* ndimn, const int* nnode,
               const double* htar2, const int* npoin, const int* nele0, const int* nfac0,
               const int* nelem, const int* nface, const double* coord, const double* met,
               const int* intmat, double* velem, double* helem, double* qelem, const int* bface,
               double* aface, double* qface, const int* itag, int* ltag) {
  updatevhq2(ndimn, nnode, htar2, npoin, nele0, nfac0, nelem, nface, coord, met, intmat, velem,
             helem, qelem, bface, aface, qface);
  for (int f = *nfac0 + 1; f <= *nface; ++f) ltag[f - 1] = *itag;
}

void chkfro(const int* nface, const int* nefro, const int* lefro) {
  for (int i = 1; i <= *nefro; ++i)
    if (lefro[i - 1] > *nface)
      (say("  # INVALID FACE IN FRONT ") << lefro[i - 1] << " nface " << *nface).write();
}

}  // extern "C"
