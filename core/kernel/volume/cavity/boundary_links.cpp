#include "core/kernel/volume/cavity/boundary_links.h"

#include "core/foundation/table.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_detail.h"
#include "core/kernel/volume/cavity/reconnection.h"

namespace {

using dravik::detail::hash_type;
using dravik::detail::list_full;
using dravik::detail::same_edge;
using dravik::detail::say;
using dravik::kernel::tri_lnoed;

// Faces visited by the walk around a point, and faces listed around one edge.
constexpr int kWalkFaces = 2056;
constexpr int kEdgeFaces = 64;

// The next vertex after position i, in the two directions of the walk around a point.
constexpr int kLnvoi[2][3] = {{2, 3, 1}, {3, 1, 2}};

// The edge entry of (a, b), either order, in the small hash of the new faces; 0 when absent.
int find_edge(int a, int b, int nhash, const int* head, dravik::Table<const int, 6> list) {
  int k = head[(a + b) & (nhash - 1)];
  while (k != 0 && !same_edge(a, b, list(1, k), list(2, k))) k = list(6, k);
  return k;
}

void new_face_line(const char* label, int ifa, dravik::DynTable<const int> fanew) {
  (say(label) << ifa << "=" << fanew(1, ifa) << fanew(2, ifa) << fanew(3, ifa)).write();
}

// setextedg on the given walk lists (mwalk faces and their positions) and edge list lfvoi.
void link_outer_edge(const int* ipoi1, const int* nnode, const int* npoin, const int* nface,
                     const int* nfacel, const int* nfnew, int* bface_, int* fsufa_,
                     const int* bfacel_, const int* fsufal_, const int* fanew_, const int*,
                     const int* lfacn, const int* ifa, const int* edgloc, const int* typ,
                     const int* nhash, const int* nedgl, const int* nlifa, const int* head,
                     const int* ledge, const int* lifa, int* ierro, int mwalk, int* walk,
                     int* walk_at, int mfvoi, int* lfvoi) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto bfacel = dravik::table(bfacel_, *nnode);
  const auto fsufal = dravik::table(fsufal_, *nnode);
  const auto fanew = dravik::table(fanew_, *nnode);
  const int ip = *ipoi1;
  const int ipoi2 = edgloc[0] == ip ? edgloc[1] : edgloc[1] == ip ? edgloc[0] : 0;
  const int iface = lfacn[*ifa - 1], ifal = fanew(4, *ifa);
  if (ifal <= 0) {
    say("  ## ERROR: SETEXTEDG(1): FANEW IS AN INTERNAL FACE ").write();
    new_face_line("  FANEW ", *ifa, fanew);
    (say("  FROM TET ") << -ifal).write();
    *ierro = 1;
    return;
  }
  *ierro = 0;
  int ifvoi = 0;
  if (ipoi2 != 0) {
    int nfsup = 0, ierr = 0;
    fndedgvoi(nnode, npoin, nfacel, bfacel_, fsufal_, &ipoi2, &ifal, ipoi1, &ifvoi, &mwalk, &nfsup,
              walk, walk_at, &ierr);
    DRAVIK_PASS_IERRO(ierr, *ierro = 1);
    if (ifvoi == 0 && *typ == 0) {
      int nfvoi = 0;
      kr_statvoihash(edgloc, nhash, nedgl, nlifa, head, ledge, lifa, ifa, nfnew, fanew_, lfacn,
                     nface, bface_, fsufa_, &mfvoi, &nfvoi, lfvoi, ierro);
      if (nfvoi == 2) ifvoi = -lfvoi[1];
    }
    if (ifvoi > 0) {
      (say("  ## ERROR: SETEXTEDG(2): EDGE ") << edgloc[0] << edgloc[1]).write();
      (say("  IS NOT A STARRED EDGE CANNOT FIND EXT FACE ") << ifvoi).write();
      *ierro = 1;
      return;
    }
    ifvoi = -ifvoi;
  } else {
    const int p = getvoyedg(bfacel.col(ifal), edgloc);
    if (p < 1) {
      say("  ## ERROR: SETEXTEDGE(3): INVALID EXT. EDGE ").write();
      new_face_line("  FANEW ", *ifa, fanew);
      (say("  FROM EDGE ") << edgloc[0] << edgloc[1]).write();
      (say("  SEEN IE = ") << p << " should be [1,3]").write();
      (say("  LOCAL FACE ") << bfacel(1, ifal) << bfacel(2, ifal) << bfacel(3, ifal)).write();
      (say("             ") << fsufal(1, ifal) << fsufal(2, ifal) << fsufal(3, ifal)).write();
      *ierro = 1;
      return;
    }
    const int s = fsufal(p, ifal);
    if (s > 0) {
      int ierr = 0;
      kr_fndvoihash(edgloc, nhash, nedgl, nlifa, head, ledge, lifa, ifa, nfnew, fanew_, lfacn,
                    nface, bface_, fsufa_, &ierr);
      if (ierr == 0) return;
      say("  ## ERROR: SETEXTEDGE(4): INVALID EXT. EDGE ").write();
      new_face_line("  FANEW ", *ifa, fanew);
      (say("  LOCAL FACE SEEN ") << bfacel(1, s) << bfacel(2, s) << bfacel(3, s)).write();
      (say("                  ") << fsufal(1, s) << fsufal(2, s) << fsufal(3, s)).write();
      (say("  LOCAL FACE SEEN ") << bfacel(1, ifal) << bfacel(2, ifal) << bfacel(3, ifal)).write();
      (say("                   ") << fsufal(1, ifal) << fsufal(2, ifal) << fsufal(3, ifal)).write();
      (say("  FROM EDGE ") << edgloc[0] << edgloc[1]).write();
      (say("  SEEN ") << p << " face " << s).write();
      *ierro = 1;
      return;
    }
    ifvoi = -s;
  }
  if (ifvoi > 0) {
    const int q = getvoyedg(bface.col(ifvoi), edgloc);
    if (q < 1) {
      *ierro = 1;
      return;
    }
    fsufa(q, ifvoi) = iface;
  }
  const int q = getvoyedg(bface.col(iface), edgloc);
  if (q < 1) {
    *ierro = 1;
    return;
  }
  fsufa(q, iface) = ifvoi;
}

// recordnmedge with the face shell of one edge in shell (mshell faces).
void record_nonmanifold_edges(const int*, int64_t* izor, const int*, const int* nnode, const int*,
                              const int*, const int* nfacel, const int*, const int* bfacel_,
                              const int*, const int*, const int*, const int*, const int*,
                              const int*, const int*, const int*, const int*, const int*,
                              const int* nface, const int*, const int* bface_, const int* fsufa,
                              const int*, const int*, const int*, const int*, const int* mednm,
                              int* nednm, int* edgnm_, const int* mfanm, int* nfanm, int* facnm_,
                              int* ierro, int mshell, int* shell) {
  const auto bfacel = dravik::table(bfacel_, *nnode);
  const auto bface = dravik::table(bface_, *nnode);
  const auto edgnm = dravik::table<3>(edgnm_);
  const auto facnm = dravik::table<3>(facnm_);
  *nednm = *nfanm = *ierro = 0;
  for (int k = 1; k <= *nfacel; ++k)
    for (int i = 1; i <= 3; ++i) {
      const int edge[2] = {dravik::detail::edge_end(bfacel.col(k), i, 0),
                           dravik::detail::edge_end(bfacel.col(k), i, 1)};
      const auto e = hash_type(izor, edge[0], edge[1]);
      if (!e.found || e.typ != 2) continue;
      bool known = false;
      for (int m = 1; m <= *nednm && !known; ++m)
        known = same_edge(edge[0], edge[1], edgnm(1, m), edgnm(2, m));
      if (known) continue;
      const int g = bfacel(4, k);
      const int le = getvoyedg(bface.col(g), edge);
      int nshell = 0, ierr = 0;
      shellhe(nnode, nface, bface_, fsufa, &g, &le, &mshell, &nshell, shell, &ierr);
      DRAVIK_PASS_IERRO(
          ierr,
          (say("  ## ERROR: RECORDNMEDGE: SHELLHE FAILS ON EDGE ") << edge[0] << edge[1]).write(),
          *ierro = ierr);
      if (*nednm >= *mednm) {
        (say("  ## ERROR: RECORDNMEDGE: INCREASE MEDNM ") << *mednm).write();
        *ierro = 1;
        return;
      }
      if (*nfanm + nshell > *mfanm) {
        (say("  ## ERROR: RECORDNMEDGE: INCREASE MFANM ") << *mfanm).write();
        *ierro = 1;
        return;
      }
      ++*nednm;
      for (int s = 0; s < nshell; ++s) {
        const int l = ++*nfanm;
        facnm(1, l) = shell[s];
        facnm(2, l) = getvoyedg(bface.col(shell[s]), edge);
        facnm(3, l) = s == 0 ? 0 : l - 1;
      }
      edgnm(1, *nednm) = edge[0];
      edgnm(2, *nednm) = edge[1];
      edgnm(3, *nednm) = *nfanm;
    }
}

}  // namespace

extern "C" {

void setextedg(const int* ipoi1, const int* nnode, const int* npoin, const int* nface,
               const int* nfacel, const int* nfnew, int* bface, int* fsufa, const int* bfacel,
               const int* fsufal, const int* fanew, const int* fsnew, const int* lfacn,
               const int* ifa, const int* edgloc, const int* typ, const int* nhash,
               const int* nedgl, const int* nlifa, const int* head, const int* ledge,
               const int* lifa, int* ierro) {
  int walk[kWalkFaces], walk_at[kWalkFaces], lfvoi[kEdgeFaces];
  link_outer_edge(ipoi1, nnode, npoin, nface, nfacel, nfnew, bface, fsufa, bfacel, fsufal, fanew,
                  fsnew, lfacn, ifa, edgloc, typ, nhash, nedgl, nlifa, head, ledge, lifa, ierro,
                  kWalkFaces, walk, walk_at, kEdgeFaces, lfvoi);
}

void setextedg_full(const int* ipoi1, const int* nnode, const int* npoin, const int* nface,
                    const int* nfacel, const int* nfnew, int* bface, int* fsufa, const int* bfacel,
                    const int* fsufal, const int* fanew, const int* fsnew, const int* lfacn,
                    const int* ifa, const int* edgloc, const int* typ, const int* nhash,
                    const int* nedgl, const int* nlifa, const int* head, const int* ledge,
                    const int* lifa, int* ierro, const int* mfsul, int* fasul, int* ilsul,
                    const int* mfvoi, int* lfvoi) {
  link_outer_edge(ipoi1, nnode, npoin, nface, nfacel, nfnew, bface, fsufa, bfacel, fsufal, fanew,
                  fsnew, lfacn, ifa, edgloc, typ, nhash, nedgl, nlifa, head, ledge, lifa, ierro,
                  *mfsul, fasul, ilsul, *mfvoi, lfvoi);
}

void fndedgvoi(const int* nnode, const int*, const int*, const int* bface_, const int* fsufa_,
               const int* ipoin, const int* iface, const int* ipoi2, int* ifnd, const int* mfsup,
               int* nfsup, int* fasup, int* ilsup, int* ierro) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  *nfsup = 0;
  *ifnd = 0;
  if (*iface < 1) {
    (say("  ## ERROR: FNDEDGVOI: INVALID FACE ") << *iface).write();
    *ierro = 1;
    return;
  }
  *ierro = 0;
  int f = *iface, dir = 0;
  for (;;) {
    int i = 1;
    while (i <= 3 && bface(i, f) != *ipoin) ++i;
    if (i > 3) {
      (say("  ## ERROR: FNDEDGVOI: FACE ") << f << " DOES NOT CONTAIN POINT " << *ipoin).write();
      (say("  FACE  = [") << bface(1, f) << bface(2, f) << bface(3, f) << "] num " << *iface)
          .write();
      *ierro = 1;
      *nfsup = 0;
      *ifnd = 0;
      return;
    }
    if (*nfsup >= *mfsup) {
      say("  ## WARNING: FNDEDGVOI: NUMBERS OF FACES SURR. ").write();
      say("  POINTS TOO LARGE").write();
      list_full("  INCREASE MFSUP, CURRENT VALUE ", *mfsup);
    }
    fasup[*nfsup] = f;
    ilsup[(*nfsup)++] = i;
    const int g = kLnvoi[dir][i - 1];
    const int n = fsufa(g, f);
    if (n == *iface) return;
    if (n > 0) {
      f = n;
      continue;
    }
    if (bface(tri_lnoed[g - 1][0], f) == *ipoi2 || bface(tri_lnoed[g - 1][1], f) == *ipoi2) {
      *ifnd = n;
      return;
    }
    if (dir == 1) return;
    dir = 1;
    f = fasup[0];
  }
}

void kr_fndvoihash(const int* edgloc, const int* nhash, const int*, const int*, const int* head,
                   const int* list, const int* lifa_, const int* ifa, const int*, const int*,
                   const int* lfacn, const int*, int* bface_, int* fsufa_, int* ierro) {
  const auto bface = dravik::table<4>(bface_);
  const auto fsufa = dravik::table<4>(fsufa_);
  const auto lifa = dravik::table<3>(lifa_);
  *ierro = 1;
  const int k = find_edge(edgloc[0], edgloc[1], *nhash, head, dravik::table<6>(list));
  if (k == 0) return;
  const int fa = lfacn[*ifa - 1];
  for (int l = dravik::table<6>(list)(5, k); l != 0; l = lifa(3, l)) {
    const int other = lifa(1, l);
    if (other == *ifa || lfacn[other - 1] == 0) continue;
    const int fb = lfacn[other - 1];
    const int pa = getvoyedg(bface.col(fa), edgloc), pb = getvoyedg(bface.col(fb), edgloc);
    if (pa < 1 || pb < 1) return;
    fsufa(pa, fa) = fb;
    fsufa(pb, fb) = fa;
    *ierro = 0;
    return;
  }
  const int p = getvoyedg(bface.col(fa), edgloc);
  if (p < 1) return;
  fsufa(p, fa) = 0;
  *ierro = 0;
}

void kr_statvoihash(const int* edgloc, const int* nhash, const int*, const int*, const int* head,
                    const int* list, const int* lifa_, const int* ifa, const int*, const int*,
                    const int* lfacn, const int*, const int*, const int*, const int* mfvoi,
                    int* nfvoi, int* lfvoi, int* ierro) {
  const auto lifa = dravik::table<3>(lifa_);
  *ierro = 1;
  *nfvoi = 0;
  if (lfacn[*ifa - 1] <= 0) return;
  lfvoi[0] = lfacn[*ifa - 1];
  *nfvoi = 1;
  const int k = find_edge(edgloc[0], edgloc[1], *nhash, head, dravik::table<6>(list));
  if (k == 0) return;
  for (int l = dravik::table<6>(list)(5, k); l != 0; l = lifa(3, l)) {
    const int other = lifa(1, l);
    if (other == *ifa || lfacn[other - 1] == 0) continue;
    if (*nfvoi >= *mfvoi) return;
    lfvoi[(*nfvoi)++] = lfacn[other - 1];
  }
  *ierro = 0;
}

void recordnmedge(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                  const int* nfnew, const int* nfnews, const int* nfacel, const int* ipins,
                  const int* bfacel, const int* fsufal, const int* lfasul, const int* fmarkl,
                  const int* fanew, const int* fsnew, const int* lfnew, const int* mknew,
                  const int* lfacn, const int* lelen, const int* npoin, const int* nface,
                  const int* lpoib, const int* bface, const int* fsufa, const int* lfasu,
                  const int* mark, const int* pmark, const int* fmark, const int* mednm, int* nednm,
                  int* edgnm, const int* mfanm, int* nfanm, int* facnm, int* ierro) {
  int shell[kEdgeFaces];
  record_nonmanifold_edges(ichk, izor, ndimn, nnode, nfnew, nfnews, nfacel, ipins, bfacel, fsufal,
                           lfasul, fmarkl, fanew, fsnew, lfnew, mknew, lfacn, lelen, npoin, nface,
                           lpoib, bface, fsufa, lfasu, mark, pmark, fmark, mednm, nednm, edgnm,
                           mfanm, nfanm, facnm, ierro, kEdgeFaces, shell);
}

void recordnmedge_full(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                       const int* nfnew, const int* nfnews, const int* nfacel, const int* ipins,
                       const int* bfacel, const int* fsufal, const int* lfasul, const int* fmarkl,
                       const int* fanew, const int* fsnew, const int* lfnew, const int* mknew,
                       const int* lfacn, const int* lelen, const int* npoin, const int* nface,
                       const int* lpoib, const int* bface, const int* fsufa, const int* lfasu,
                       const int* mark, const int* pmark, const int* fmark, const int* mednm,
                       int* nednm, int* edgnm, const int* mfanm, int* nfanm, int* facnm, int* ierro,
                       const int* mfsul, int* fasul) {
  record_nonmanifold_edges(ichk, izor, ndimn, nnode, nfnew, nfnews, nfacel, ipins, bfacel, fsufal,
                           lfasul, fmarkl, fanew, fsnew, lfnew, mknew, lfacn, lelen, npoin, nface,
                           lpoib, bface, fsufa, lfasu, mark, pmark, fmark, mednm, nednm, edgnm,
                           mfanm, nfanm, facnm, ierro, *mfsul, fasul);
}

void addnmedge(const int* ipoi1, const int* ipoi2, const int* iface, const int* ivoy,
               const int* mednm, int* nednm, int* edgnm_, const int* mfanm, int* nfanm, int* facnm_,
               int* ierro) {
  const auto edgnm = dravik::table<3>(edgnm_);
  const auto facnm = dravik::table<3>(facnm_);
  *ierro = 0;
  auto full = [&] {
    (say("  ## ERROR: ADDNMEDGE: INCREASE MFANM ") << *mfanm).write();
    *ierro = 1;
  };
  for (int k = 1; k <= *nednm; ++k) {
    if (!same_edge(*ipoi1, *ipoi2, edgnm(1, k), edgnm(2, k))) continue;
    if (*nfanm >= *mfanm) return full();
    ++*nfanm;
    facnm(1, *nfanm) = *iface;
    facnm(2, *nfanm) = *ivoy;
    facnm(3, *nfanm) = edgnm(3, k);
    edgnm(3, k) = *nfanm;
    return;
  }
  if (*nednm + 1 > *mednm) {
    (say("  ## ERROR: ADDNMEDGE: INCREASE MEDNM ") << *mednm).write();
    *ierro = 1;
    return;
  }
  if (*nfanm + 1 >= *mfanm) return full();
  ++*nednm;
  ++*nfanm;
  edgnm(1, *nednm) = *ipoi1;
  edgnm(2, *nednm) = *ipoi2;
  edgnm(3, *nednm) = *nfanm;
  facnm(1, *nfanm) = *iface;
  facnm(2, *nfanm) = *ivoy;
  facnm(3, *nfanm) = 0;
}

void updatenmedge(int64_t*, const int*, const int* nnode, const int*, const int*, const int*,
                  const int*, const int*, const int*, const int*, const int*, const int*,
                  const int*, const int*, const int*, const int*, const int*, const int*,
                  const int*, const int*, const int* bface_, int* fsufa_, const int*, int* mark,
                  const int*, int* fmark, const int*, const int* nednm, const int* edgnm_,
                  const int*, const int*, const int* facnm_, int* ierro) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto edgnm = dravik::table<3>(edgnm_);
  const auto facnm = dravik::table<3>(facnm_);
  *ierro = 0;
  for (int k = 1; k <= *nednm; ++k) {
    const int stamp = *mark + k;
    int head = 0, last = 0;
    for (int l = edgnm(3, k); l != 0; l = facnm(3, l)) {
      const int f = facnm(1, l);
      if (bface(1, f) <= 0 || fmark[f - 1] == stamp) continue;
      fmark[f - 1] = stamp;
      if (head == 0) {
        head = l;
      } else {
        fsufa(facnm(2, l), f) = -facnm(1, last);
      }
      last = l;
    }
    if (head != 0) fsufa(facnm(2, head), facnm(1, head)) = last == head ? 0 : -facnm(1, last);
  }
  *mark += *nednm;
}

}  // extern "C"
