// Surface references around a vertex or an edge, open surface edges and line junctions.
#include "core/foundation/work_storage.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

using dravik::detail::Ints;
using dravik::detail::print_line;
using dravik::detail::put;
using dravik::detail::say;
using dravik::detail::tri_pos;
using dravik::kernel::tri_il3ed;
using dravik::kernel::tri_lnoed;

namespace {

// Work capacity of the face lists of these queries.
constexpr int kRefFaces = 2056;

struct RefFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFACE REFERENCE FACES";
};
struct RefFaceLinks : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFACE REFERENCE LINKS";
};
struct OpenLineFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "ISOPENLINE FACES";
};

// Appends the reference of face f when new; false when the list is full.
bool add_reference(const int* lfasu, int f, int mref, int& nref, int* lref, int* lfef) {
  const int r = lfasu[f - 1];
  for (int k = 0; k < nref; ++k)
    if (lref[k] == r) return true;
  if (nref == mref) return false;
  lref[nref] = r;
  lfef[nref++] = f;
  return true;
}

}  // namespace

extern "C" {

void srfspoin(const int* nnode, const int* npoin, const int* nface, const int* bface,
              const int* fsufa, const int* lfasu, const int* ipoin, const int* iface,
              const int* mref, int* nref, int* lref, int* lfef, int* ierro) {
  *nref = 0;
  if (*iface <= 0) {
    *ierro = 1;
    return;
  }
  int cap = kRefFaces, n = 0;
  dravik::WorkLease<RefFaces> faces_lease(kRefFaces);
  dravik::WorkLease<RefFaceLinks> links_lease(kRefFaces);
  int* faces = faces_lease.data();
  int* links = links_lease.data();
  ballfr_nm(nnode, npoin, nface, bface, fsufa, ipoin, iface, &cap, &n, faces, links, ierro);
  int nr = 0;
  for (int k = 0; k < n; ++k)
    if (!add_reference(lfasu, faces[k], *mref, nr, lref, lfef)) {
      *nref = nr;
      *ierro = 2;
      return;
    }
  *nref = nr;
}

void srfsedge(const int* nnode, const int* npoin, const int* nface, const int* bface_,
              const int* fsufa_, const int* lfasu, int* mark, int* fmark, const int* ipoi1,
              const int* ipoi2, const int* ifage, const int* mref, int* nref, int* lref, int* lfef,
              int* ierro) {
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  const int f0 = *ifage, p1 = *ipoi1, p2 = *ipoi2;
  *nref = 0;
  *ierro = 1;
  if (f0 < 1) return;
  *ierro = 0;
  int end = 0;
  for (int j = 1; j <= 3 && end == 0; ++j)
    if (bface(j, f0) == p1 || bface(j, f0) == p2) end = bface(j, f0);
  if (end == 0) {
    print_line("  ** internal: srfsedge  : face ", f0, " does not contain point ", p1, p2);
    *ierro = 1;
    return;
  }
  int cap = kRefFaces, n = 0;
  dravik::WorkLease<RefFaces> faces_lease(kRefFaces);
  dravik::WorkLease<RefFaceLinks> where_lease(kRefFaces);
  int* faces = faces_lease.data();
  int* where = where_lease.data();
  ballfr(nnode, npoin, nface, bface_, fsufa_, fmark, mark, &end, ifage, &cap, &n, faces, where,
         ierro);
  if (*ierro != 0) return;
  int w = 0, v = 0;
  for (int k = 0; k < n && w == 0; ++k) {
    const int a = tri_pos(bface.col(faces[k]), p1), b = tri_pos(bface.col(faces[k]), p2);
    if (a && b && a != b) {
      w = faces[k];
      v = tri_il3ed[a - 1][b - 1];
    }
  }
  if (w == 0) {
    print_line("  ** internal: srfsedge  : cannot find a face containing ", p1, p2);
    *ierro = 1;
    return;
  }
  *ierro = dravik::detail::face_cycle(bface, fsufa, w, v, kRefFaces, faces, n);
  if (*ierro != 0) return;
  int nr = 0;
  for (int k = 0; k < n; ++k)
    if (!add_reference(lfasu, faces[k], *mref, nr, lref, lfef)) {
      // More references than slots: reported as srfspoin does.
      *ierro = 2;
      break;
    }
  *nref = nr;
}

int isopenline(const int* nnode, const int*, const int* nface, const int* bface_, const int* fsufa_,
               const int* ipoi1, const int* ipoi2, const int* iface, int* ierro) {
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  const int f0 = *iface, p1 = *ipoi1, p2 = *ipoi2;
  if (*nface <= 0) {
    *ierro = 0;
    return 1;
  }
  if (f0 <= 0) {
    print_line("  ## ERROR: ISOPENLINE: INVALID STARTING FACE ", f0);
    *ierro = 1;
    return 0;
  }
  dravik::WorkLease<OpenLineFaces> walked_lease(kRefFaces);
  int* walked = walked_lease.data();
  int n = 0, dir = 1, f = f0, i0 = 0;
  *ierro = 1;
  for (;;) {
    const int i = tri_pos(bface.col(f), p1);
    if (i == 0) {
      print_line("  ## ERROR: ISOPENLINE: FACE ", f, " DOES NOT CONTAIN POINT ", p1);
      dravik::ffmt::List line = say("  FACE  = [");
      put(line, bface.col(f), 3) << "] num " << f << " nfsup " << n;
      line.write();
      for (int k = 0; k < n; ++k) {
        const int g = walked[k];
        print_line(" CONTAINS FACE ", g, bface(1, g), bface(2, g), bface(3, g));
        print_line("          VOIS ", g, fsufa(1, g), fsufa(2, g), fsufa(3, g));
      }
      return 0;
    }
    if (n == kRefFaces) {
      print_line("  ## WARNING: ISOPENLINE: NUMBERS OF FACES SURR. ");
      print_line("  FOR POINT ", p1);
      return 0;
    }
    if (n == 0) i0 = i;
    walked[n++] = f;
    const int next = fsufa(tri_lnoed[i - 1][dir - 1], f);
    const int q = tri_pos(bface.col(f), p2);
    if (q != 0 && q != i) {
      *ierro = 0;
      return fsufa(tri_il3ed[i - 1][q - 1], f) < 1 ? 1 : 0;
    }
    if (next == f0) return 0;
    if (next > 0) {
      f = next;
      continue;
    }
    if (dir == 2) return 0;
    dir = 2;
    f = fsufa(tri_lnoed[i0 - 1][1], f0);
    if (f < 1) return 0;
  }
}

void edgehe(const int*, const int* nedge, const int* inpoed_, const int* ie, const int* ipoin,
            const int* mfsup, int* nfsup, int* fasup, int* ierro) {
  // Line edges are records of four integers whatever the leading dimension of the faces.
  const Ints inpoed{inpoed_, 4};
  const int ip = *ipoin, e0 = *ie;
  auto report = [&](int e) {
    dravik::ffmt::List line = say("  ** internal: edgehe: edge ");
    put(line, inpoed.col(e), 4);
    line.write();
  };
  // The link of edge e at ip; false when ip is not an end of e.
  auto link_at = [&](int e, int& link) {
    if (inpoed(1, e) == ip) {
      link = inpoed(3, e);
      return true;
    }
    if (inpoed(2, e) == ip) {
      link = inpoed(4, e);
      return true;
    }
    report(e);
    print_line("  does not contain point ", ip);
    return false;
  };
  *nfsup = 0;
  int l = 0;
  if (!link_at(e0, l)) {
    *ierro = 1;
    return;
  }
  if (*mfsup < 1) {
    *ierro = 2;
    return;
  }
  int n = 0;
  fasup[n++] = e0;
  *ierro = 0;
  if (l > 0) {
    if (n == *mfsup) {
      *ierro = 2;
    } else {
      fasup[n++] = l;
    }
  }
  for (int h = -l; l < 0;) {
    if (h > *nedge || !link_at(h, l)) {
      *ierro = 1;
      break;
    }
    if (l >= 0) {
      report(h);
      print_line("  a non-manifold edge with a null neigbors ==> inconsistant topology ");
      *ierro = 1;
      break;
    }
    if (h == e0) break;
    if (n == *mfsup) {
      *ierro = 2;
      break;
    }
    fasup[n++] = h;
    h = -l;
  }
  *nfsup = n;
}

}  // extern "C"
