#include "core/kernel/layers/layer_insertion_mono/layer_cavity.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/hash_mask64.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_body/germ_cavities.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/layers/normal_links/normal_links.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/topology/shell_lists.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnoed;
using dravik::kernel::lnofa;

constexpr int kCavityList = 1024;
constexpr int kMaskTable = 512;
constexpr int kBaseBelow = 500;  // front points under one end of an interface edge
constexpr int kFaceBelow = 100;  // front points under one vertex of a face
constexpr int kChainPoints = 512;
constexpr int kPatchFaces = 512;
constexpr int kMonoCapacityFault = 2;

struct MaskArrays {
  int head[64];
  int hash[5 * kMaskTable];
};

// One masked table as the hash routines take it.
struct MaskTab {
  int64_t* tag;
  int* n;
  int* head;
  int* hash;
  int m;
};

struct CavityWork {
  int elsul[kCavityList], ilsul[kCavityList];
  MaskArrays faces, edges, inter;
  int lhash[2 * kMaskTable];
  int lp1[kBaseBelow], lp2[kBaseBelow];
};
struct CavityWorkUse : dravik::WorkUse<CavityWork> {
  static constexpr char name[] = "CREABLCAVITY LISTS";
};

struct ChainWork {
  int lpoil[kChainPoints], lnorl[kChainPoints];
  int list[kPatchFaces];
  int edges[3 * kPatchFaces];
};
struct ChainWorkUse : dravik::WorkUse<ChainWork> {
  static constexpr char name[] = "REDUBLGERM LISTS";
};

const int* tet_of(const int* intmat, int nnode, int t) {
  return intmat + static_cast<long>(nnode) * (t - 1);
}

void tet_line(const char* head, const int* intmat, int nnode, int t) {
  const int* v = tet_of(intmat, nnode, t);
  (say(head) << t << "=" << v[0] << v[1] << v[2] << v[3]).write();
}

void chain_lines(int npoil, const int* lpoil, const int* lnorl) {
  auto a = say("  POINT(s)  ");
  for (int i = 0; i < npoil; ++i) a << lpoil[i];
  a.write();
  auto b = say(" NORMAL(S) ");
  for (int i = 0; i < npoil; ++i) b << lnorl[i];
  b.write();
}

// Face j of T as an interface face: in T's orientation when `keep`, else reversed.
void face_of(const int* v, int j, bool keep, int out[3]) {
  out[0] = v[lnofa[j][0] - 1];
  out[1] = v[lnofa[j][keep ? 1 : 2] - 1];
  out[2] = v[lnofa[j][keep ? 2 : 1] - 1];
}

bool wall_face(const int* lfasu, const int* blref, int f) { return blref[lfasu[f - 1] - 1] == 1; }

bool in_face_table(const int64_t* ftag, const int* headf, const int* hashf, const int* tri) {
  int a = tri[0], b = tri[1], c = tri[2], ifo = 0;
  sortifo3(&a, &b, &c);
  inhshifo64(ftag, headf, nullptr, nullptr, hashf, &a, &b, &c, &ifo);
  return ifo != 0;
}

// Interface faces of the listed tetrahedra. With the face table given, an uncoloured
// tetrahedron's wall face must be a base face, and the edges go into the edge table.
// Returns false when a face or an edge finds no room (nothing written past).
bool collect_interface(const char* full, int iprt, int nnode, const int* intmat, const int* esuel,
                       const int* coltet, const int* lfasu, const int* blref, int nesup,
                       const int* elsup, const int64_t* ftag, const int* headf, const int* hashf,
                       int mitfa, int* nitfa, int* itfac, int* litfa, const MaskTab* inter,
                       int* lhash) {
  dravik::Table<int, 4> itf(itfac);
  *nitfa = 0;
  if (inter != nullptr) *inter->tag = *inter->n = 0;
  for (int k = 0; k < nesup; ++k) {
    const int t = elsup[k];
    if (t <= 0) continue;
    const int* v = tet_of(intmat, nnode, t);
    const int* nb = tet_of(esuel, nnode, t);
    const bool coloured = coltet[t - 1] >= 1;
    for (int j = 0; j < 4; ++j) {
      int tri[3];
      if (!coloured) {
        if (nb[j] >= 0 || !wall_face(lfasu, blref, -nb[j])) continue;
        face_of(v, j, true, tri);
        if (ftag != nullptr && !in_face_table(ftag, headf, hashf, tri)) continue;
      } else {
        if (nb[j] <= 0 || coltet[nb[j] - 1] != 0) continue;
        face_of(v, j, false, tri);
      }
      if (*nitfa >= mitfa) {
        (say(full) << mitfa).write();
        return false;
      }
      const int f = ++*nitfa;
      itf(1, f) = tri[0];
      itf(2, f) = tri[1];
      itf(3, f) = tri[2];
      itf(4, f) = t;
      litfa[f - 1] = -(j + 1);
      if (inter == nullptr) continue;
      for (int e = 0; e < 3; ++e) {
        int a = tri[(e + 1) % 3], b = tri[(e + 2) % 3];
        if (a > b) std::swap(a, b);
        int ih = 0;
        addhsh64(inter->tag, inter->head, &inter->m, inter->n, inter->hash, &a, &b, &t, &ih);
        if (ih == 0) return false;
        const int cnt = inter->hash[5 * (ih - 1) + 3];
        if (cnt <= 2) lhash[2 * (ih - 1) + cnt - 1] = f;
      }
    }
  }
  if (iprt == 1 && inter != nullptr)
    for (int e = 1; e <= *inter->n; ++e) {
      const int* h = inter->hash + 5 * (e - 1);
      (say(" edge ") << h[0] << h[1] << h[2] << h[3]).write();
    }
  return true;
}

// Front points below p: p itself, or the points of the chain of its normal.
int points_below(int nlcob, int nlnor, const int* blcob, const int* lp2no, int p, int mp, int* np,
                 int* lp) {
  if (lp2no[p - 1] < 1) {
    *np = 1;
    lp[0] = p;
    return 0;
  }
  int ierro = 0;
  normalverlst(&nlcob, &nlnor, blcob, &lp2no[p - 1], &mp, np, lp, &ierro);
  return ierro;
}

bool see_new_point(int ndimn, int npoin, const double* coord, const int* tri, int npoi1) {
  int tet[4] = {tri[0], tri[1], tri[2], npoi1};
  const int nn = 4, one = 1;
  const double htar2 = 0.0;
  double vel = 0, vmin = 0;
  int iroff = 0, nneg = 0;
  voltetloc3(&ndimn, &nn, &npoin, &one, &one, &one, tet, coord, &vel, &iroff, &nneg, &vmin, &htar2);
  if (vel > 0 && iroff == 0) return true;
  (say(" creablcavity: face  ") << tri[0] << tri[1] << tri[2]).write();
  (say(" volum ") << vel << " iroff " << iroff).write();
  return false;
}

// A layer cavity needs a chain of at least one front point.
bool no_chain(int npoil) {
  if (npoil > 0) return false;
  (say("  ## ERROR: CREABLCAVITY: ERROR NPOIL ") << npoil).write();
  return true;
}

// The interface faces of the cavity elsup(1..nesup) with the interface-edge table inter (as
// getblinter); returns ierro.
int cavity_interface(int iprt, const dravik::detail::ReadOnly<dravik::detail::VolumeMesh>& mesh,
                     const int* coltet, const int* lfasu, const int* blref, int nesup,
                     const int* elsup, const int64_t* ftag, const int* headf, const int* hashf,
                     const dravik::detail::InterfaceFaces& ifaces, const MaskTab& inter,
                     int* lhash) {
  return collect_interface("  ## ERROR: GETBLINTER: INCREASE MITFA ", iprt, mesh.nnode, mesh.intmat,
                           mesh.esuel, coltet, lfasu, blref, nesup, elsup, ftag, headf, hashf,
                           ifaces.mitfa, ifaces.nitfa, ifaces.itfac, ifaces.litfa, &inter, lhash)
             ? 0
             : kMonoCapacityFault;
}

}  // namespace

extern "C" {

int noripnxt(const int*, const int* base, const int*, const int*, const int* blcob, const int* inor,
             const int* ip) {
  if (*inor < 1) return *ip;
  const int q = blcob[6 * (*inor - 1) + 2];
  return q > 0 && base[q - 1] != 0 ? q : *ip;
}

int findfaceinel(const int* nnode, const int*, const int*, const int* intmat, const int* nesup,
                 const int* elsup, const int* itfac, int* mark, int* pmark, int* ifa) {
  const int stamp = ++*mark;
  for (int k = 0; k < 3; ++k) pmark[itfac[k] - 1] = stamp;
  *ifa = 0;
  for (int k = 0; k < *nesup; ++k) {
    const int t = elsup[k];
    if (t <= 0) continue;
    const int* v = tet_of(intmat, *nnode, t);
    if (v[0] <= 0) continue;
    int n = 0, off = 0;
    for (int j = 0; j < 4; ++j) {
      if (pmark[v[j] - 1] == stamp)
        ++n;
      else
        off = j + 1;
    }
    if (n == 3) {
      *ifa = off;
      return t;
    }
  }
  say("  ## WARNING: FINDFACEINEL: CANNOT FIND FACE ").write();
  (say("  FACE ") << itfac[0] << itfac[1] << itfac[2]).write();
  for (int k = 0; k < *nesup; ++k)
    if (elsup[k] > 0) tet_line(" TET ", intmat, *nnode, elsup[k]);
  return 0;
}

int findedgeinel(const int* nnode, const int*, const int*, const int* intmat, const int* nesup,
                 const int* elsup, const int* ipoi1, const int* ipoi2, int* mark, int* pmark,
                 int* ied) {
  // Local edge of the vertex pair (i, j), i < j.
  static constexpr int kEdge[4][4] = {{0, 1, 3, 4}, {0, 0, 2, 5}, {0, 0, 0, 6}, {0, 0, 0, 0}};
  const int stamp = ++*mark;
  pmark[*ipoi1 - 1] = stamp;
  pmark[*ipoi2 - 1] = stamp;
  *ied = 0;
  for (int k = 0; k < *nesup; ++k) {
    const int t = elsup[k];
    if (t <= 0) continue;
    const int* v = tet_of(intmat, *nnode, t);
    if (v[0] <= 0) continue;
    int pos[4], n = 0;
    for (int j = 0; j < 4; ++j)
      if (pmark[v[j] - 1] == stamp) pos[n++] = j;
    if (n == 2) {
      *ied = kEdge[pos[0]][pos[1]];
      return t;
    }
  }
  say("  ## WARNING: FINDEDGEINEL: CANNOT FIND EDGE ").write();
  (say("  EDGE ") << *ipoi1 << *ipoi2).write();
  return 0;
}

void getbasedg(const int* nlcob, const int* nlnor, const int*, const int* blcob, const int* ip1,
               const int* ip2, const int* lp2no, const int* mp, int* np1, int* lp1, int* np2,
               int* lp2, int* ierro) {
  *ierro = points_below(*nlcob, *nlnor, blcob, lp2no, *ip1, *mp, np1, lp1);
  if (*ierro == 0) *ierro = points_below(*nlcob, *nlnor, blcob, lp2no, *ip2, *mp, np2, lp2);
}

void isinterfa(const int* nlcob, const int* nlnor, const int*, const int* blcob, const int* ip1,
               const int* ip2, const int* ip3, const int* lp2no, const int* mark, const int* pmark,
               const int*, const int*, const int* hashe, const int* heade, const int64_t* etag,
               const int*, const int* hashf, const int* headf, const int64_t* ftag, int* ierro,
               int* ok) {
  *ok = 1;
  *ierro = 0;
  int lp[3][kFaceBelow], np[3];
  const int ends[3] = {*ip1, *ip2, *ip3};
  const char* names[3][2] = {{" ip1 ", " np1 "}, {" ip2 ", " np2 "}, {" ip3 ", " np3 "}};
  for (int i = 0; i < 3; ++i) {
    *ierro = points_below(*nlcob, *nlnor, blcob, lp2no, ends[i], kFaceBelow, &np[i], lp[i]);
    if (*ierro != 0) return;
    (say(names[i][0]) << ends[i]).write();
    (say(names[i][1]) << np[i]).write();
    auto l = say(" list ");
    for (int k = 0; k < np[i]; ++k) l << lp[i][k];
    l.write();
  }
  auto marked = [&](int p) { return pmark[p - 1] == *mark; };
  for (int a = 0; a < np[0]; ++a)
    for (int b = 0; b < np[1]; ++b)
      for (int c = 0; c < np[2]; ++c) {
        int i1 = lp[0][a], i2 = lp[1][b], i3 = lp[2][c];
        sortifo3(&i1, &i2, &i3);
        (say(" checking ") << i1 << i2 << i3).write();
        if (i1 == i3) {
          *ok = 3;
          return;
        }
        if (i1 == i2 || i2 == i3) {
          const int p = i1, q = i1 == i2 ? i3 : i2;
          if (!marked(p) || !marked(q)) continue;
          int ih = 0;
          inhsh64(etag, heade, nullptr, nullptr, hashe, &p, &q, &ih);
          (say(" checking edge ") << p << q << ih).write();
          if (ih == 0) {
            *ok = 0;
            return;
          }
          continue;
        }
        if (!marked(i1) || !marked(i2) || !marked(i3)) continue;
        int ifo = 0;
        inhshifo64(ftag, headf, nullptr, nullptr, hashf, &i1, &i2, &i3, &ifo);
        (say(" checking face ") << i1 << i2 << i3 << ifo).write();
        if (ifo == 0) {
          *ok = 0;
          return;
        }
      }
}

void getblinter0(const int*, const int*, const int* nnode, const int*, const int*, const int*,
                 const double*, const int* intmat, const int* esuel, const int* coltet,
                 const int* lfasu, const int*, const int* blref, int*, int*, int*, const int*,
                 const int*, const int* nesup, const int* elsup, const int* mitfa, int* nitfa,
                 int* itfac, int* litfa, int* ierro) {
  *ierro = collect_interface("  ## ERROR: GETBLINTER0: INCREASE MITFA ", 0, *nnode, intmat, esuel,
                             coltet, lfasu, blref, *nesup, elsup, nullptr, nullptr, nullptr, *mitfa,
                             nitfa, itfac, litfa, nullptr, nullptr)
               ? 0
               : kMonoCapacityFault;
}

void getblinter(const int* iprt, const int* /*ndimn*/, const int* nnode, const int* /*npoin*/,
                const int* /*nelem*/, const int* /*nface*/, const double* /*coord*/,
                const int* intmat, const int* esuel, const int* coltet, const int* lfasu,
                const int* /*nsurf*/, const int* blref, int* /*mark*/, int* /*pmark*/,
                int* /*tmark*/, const int* /*nlcob*/, const int* /*nlnor*/, const int* /*blcob*/,
                const int* /*lp2no*/, const int* /*ip*/, const int* /*npoi1*/, const int* nesup,
                const int* elsup, const int* mhash, const int* /*nhshf*/, const int* hashf,
                const int* headf, const int64_t* ftag, const int* /*nhshe*/, const int* /*hashe*/,
                const int* /*heade*/, const int64_t* /*etag*/, const int* mitfa, int* nitfa,
                int* itfac, int* litfa, int* nhash, int64_t* htag, int* head, int* hash, int* lhash,
                int* ierro) {
  *ierro = cavity_interface(*iprt, {.nnode = *nnode, .intmat = intmat, .esuel = esuel}, coltet,
                            lfasu, blref, *nesup, elsup, ftag, headf, hashf,
                            {.mitfa = *mitfa, .nitfa = nitfa, .itfac = itfac, .litfa = litfa},
                            {htag, nhash, head, hash, *mhash}, lhash);
}

}  // extern "C"

namespace dravik::detail {

int chain_cavity(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Measures>& meas,
                 const ReadOnly<Boundary>& bnd, const ReadOnly<LinesSurfaces>& lines,
                 const int* blref, const int* lp2no, const int* base, const Stamps& st,
                 const ReadOnly<LayerSurfaces>& body, const int* bfnor, const NormalRecords& nrm,
                 const ChainPatch& chain, const InterfaceFaces& ifaces, const LayerCavityLists& cav,
                 int icol, int iprt) {
  int status = 0;
  if (no_chain(chain.npoil)) return 1;
  enum { kGoOn, kFirstBall, kMfsup, kMesup } stop = kGoOn;
  const int ip = chain.lpoil[0];
  const int npoi1 = nrm.blcob[6 * (chain.lnorl[0] - 1) + 2];
  dravik::run_entry([&] {
    dravik::WorkLease<CavityWorkUse> lease(1);
    CavityWork& w = lease[0];
    int nesul = 0;
    const int cap = kCavityList;
    int err = 0;
    ball3(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &ip,
          &base[ip - 1], &cap, &nesul, w.elsul, w.ilsul, &err);
    if (err != 0) {
      stop = kFirstBall;
      return;
    }
    for (int j = 1; j < chain.npoil; ++j) {
      const int q = chain.lpoil[j];
      addbaltet(&q, &base[q - 1], &mesh.nnode, mesh.nelem, mesh.intmat, mesh.esuel, st.mark,
                st.tmark, &cap, &nesul, w.elsul, &err);
      if (err != 0) {
        say("  ## ERROR: CREABLCAVITY: ADDBALTET FAILS").write();
        (say("  POINT ") << q).write();
      }
    }
    dravik::Table<const int, 4> bf(body.bfabo);
    dravik::Table<const int, 3> bn(bfnor);
    dravik::Table<int, 4> itf(ifaces.itfac);
    if (iprt == 1) {
      for (int j = 0; j < chain.nlist; ++j) {
        const int f = chain.list[j];
        (say(" base face ") << bf(1, f) << bf(2, f) << bf(3, f) << bf(4, f)).write();
      }
      int e0 = 0;
      getblinter0(&iprt, &mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, nullptr, mesh.coord,
                  mesh.intmat, mesh.esuel, meas.coltet, bnd.lfasu, lines.nsurf, blref, st.mark,
                  st.pmark, st.tmark, &ip, &npoi1, &nesul, w.elsul, &ifaces.mitfa, ifaces.nitfa,
                  ifaces.itfac, ifaces.litfa, &e0);
      for (int k = 1; k <= *ifaces.nitfa; ++k) {
        int tet[4] = {itf(1, k), itf(2, k), itf(3, k), npoi1};
        const int nn = 4, one = 1;
        const double htar2 = 0.0;
        double vel = 0, vmin = 0;
        int iroff = 0, nneg = 0;
        voltetloc3(&mesh.ndimn, &nn, mesh.npoin, &one, &one, &one, tet, mesh.coord, &vel, &iroff,
                   &nneg, &vmin, &htar2);
        (say(" inter-face ") << itf(1, k) << itf(2, k) << itf(3, k) << itf(4, k) << " volum " << vel
                             << " iroff " << iroff)
            .write();
      }
    }

    // Front marking: the base faces, their vertices and the new points of their normals.
    const int stamp = ++*st.mark;
    int64_t ftag = 0, etag = 0, itag = 0;
    int nhshf = 0, nhshe = 0, nhash = 0;
    const MaskTab faces{&ftag, &nhshf, w.faces.head, w.faces.hash, kMaskTable};
    const MaskTab edges{&etag, &nhshe, w.edges.head, w.edges.hash, kMaskTable};
    for (int j = 0; j < chain.nlist; ++j) {
      const int f = chain.list[j];
      int tri[3] = {bf(1, f), bf(2, f), bf(3, f)};
      for (int v : tri) st.pmark[v - 1] = stamp;
      sortifo3(&tri[0], &tri[1], &tri[2]);
      int ih = 0;
      addhifo64nchk(faces.tag, faces.head, &faces.m, faces.n, faces.hash, &tri[0], &tri[1], &tri[2],
                    &f, &ih);
      if (ih == 0) {
        status = kMonoCapacityFault;
        return;
      }
      for (int k = 1; k <= 3; ++k) {
        const int n = bn(k, f);
        if (n > *nrm.nlnor || n < 1) {
          (say("  ## ERROR : NORMAL INOR > NLNOR ") << n << *nrm.nlnor).write();
          continue;
        }
        const int q = nrm.blcob[6 * (n - 1) + 2];
        if (q > 0 && base[q - 1] != 0) st.pmark[q - 1] = stamp;
      }
    }
    dravik::Table<const int, 2> ite(chain.itedg);
    for (int i = 1; i <= chain.nited; ++i) {
      int ih = 0;
      addhsh64nchk(edges.tag, edges.head, &edges.m, edges.n, edges.hash, &ite(1, i), &ite(2, i), &i,
                   &ih);
      if (ih == 0) {
        status = kMonoCapacityFault;
        return;
      }
    }

    // Only tetrahedra over a base edge stay.
    for (int k = 0; k < nesul; ++k) {
      const int t = w.elsul[k];
      if (t <= 0) continue;
      const int* v = tet_of(mesh.intmat, mesh.nnode, t);
      int marked = 0;
      for (int j = 0; j < 4; ++j) marked += st.pmark[v[j] - 1] == stamp;
      bool keep = false;
      for (int e = 0; e < 6 && marked >= 2 && !keep; ++e) {
        int a = v[lnoed[e][0] - 1], b = v[lnoed[e][1] - 1];
        if (st.pmark[a - 1] != stamp || st.pmark[b - 1] != stamp) continue;
        if (a > b) std::swap(a, b);
        int ih = 0;
        inhsh64(edges.tag, edges.head, nullptr, nullptr, edges.hash, &a, &b, &ih);
        keep = ih != 0;
      }
      if (keep)
        st.tmark[t - 1] = stamp;
      else
        w.elsul[k] = -t;
    }

    const int mhash = kMaskTable;
    status = cavity_interface(iprt, mesh, meas.coltet, bnd.lfasu, blref, nesul, w.elsul, &ftag,
                              w.faces.head, w.faces.hash, ifaces,
                              {&itag, &nhash, w.inter.head, w.inter.hash, mhash}, w.lhash);
    if (status != 0) return;
    if (iprt == 1) {
      (say(" nitface ") << *ifaces.nitfa).write();
      (say(" ip ") << ip << " nesup after => " << nesul).write();
    }

    if (*ifaces.nitfa == 1) {
      int t = itf(4, 1);
      if (t == 0) {
        say("  ## ERROR: CREABLCAVITY: CANNOT FIND INITIAL CAVITY ").write();
        chain_lines(chain.npoil, chain.lpoil, chain.lnorl);
        status = 1;
        return;
      }
      if (icol == 1 && meas.coltet[t - 1] != 0) {
        const int n = tet_of(mesh.esuel, mesh.nnode, t)[-ifaces.litfa[0] - 1];
        if (n <= 0 || meas.coltet[n - 1] != 0) {
          say("  ## ERROR: CREABLCAVITY: INTIAL TET CONTRAINED ").write();
          say("  NEIGBORS IS A BDRY FACE ").write();
          chain_lines(chain.npoil, chain.lpoil, chain.lnorl);
          status = 1;
          return;
        }
        t = n;
      }
      nesul = 1;
      w.elsul[0] = t;
      const int tri[3] = {itf(1, 1), itf(2, 1), itf(3, 1)};
      if (!see_new_point(mesh.ndimn, *mesh.npoin, mesh.coord, tri, npoi1)) {
        status = 10;
        return;
      }
    } else if (*ifaces.nitfa == 0) {
      // No interface face: there is no cavity to hand back.
      say("  ## ERROR: CREABLCAVITY: CANNOT FIND INITIAL CAVITY ").write();
      chain_lines(chain.npoil, chain.lpoil, chain.lnorl);
      status = 1;
      return;
    } else {
      nesul = 0;
      for (int e = 1; e <= nhash; ++e) {
        const int* h = w.inter.hash + 5 * (e - 1);
        if (h[3] != 2) continue;
        int a = h[0], b = h[1], np1 = 0, np2 = 0;
        const int mp = kBaseBelow;
        getbasedg(&nrm.nlcob, nrm.nlnor, mesh.npoin, nrm.blcob, &a, &b, lp2no, &mp, &np1, w.lp1,
                  &np2, w.lp2, &err);
        if (err != 0) {
          status = 100;
          return;
        }
        int found = 0;
        for (int j = 0; j < np1 && found == 0; ++j)
          for (int k = 0; k < np2 && found == 0; ++k) {
            int p = std::min(w.lp1[j], w.lp2[k]), q = std::max(w.lp1[j], w.lp2[k]);
            inhsh64(edges.tag, edges.head, nullptr, nullptr, edges.hash, &p, &q, &found);
            if (found != 0 && iprt == 1) {
              (say(" edge   ") << a << b).write();
              (say(" base   ") << p << q << " exist " << found).write();
            }
          }
        if (found == 0) continue;
        ifaces.litfa[w.lhash[2 * (e - 1)] - 1] = 1;
        ifaces.litfa[w.lhash[2 * (e - 1) + 1] - 1] = 1;
        int ielem = h[2];
        addshltet2(&a, &b, &ielem, &mesh.nnode, mesh.nelem, mesh.intmat, mesh.esuel, st.mark,
                   st.tmark, &cap, &nesul, w.elsul, &err);
        if (err != 0) {
          say("  ## ERROR: CREABLCAVITY: ADDSHLTET2 FAILS ").write();
          status = err;
          return;
        }
      }
      for (int k = 1; k <= *ifaces.nitfa; ++k) {
        if (ifaces.litfa[k - 1] < 1) {
          itf(1, k) = 0;
          continue;
        }
        const int tri[3] = {itf(1, k), itf(2, k), itf(3, k)};
        if (!see_new_point(mesh.ndimn, *mesh.npoin, mesh.coord, tri, npoi1)) {
          status = 10;
          return;
        }
      }
    }

    if (icol == 1) {
      remcoltet(&mesh.nnode, mesh.nelem, mesh.intmat, mesh.esuel, st.mark, st.tmark, meas.coltet,
                &nesul, w.elsul, &status);
      if (status != 0) {
        say("  ## ERROR: CREABLCAVITY: REMCOLTET FAILS ").write();
        chain_lines(chain.npoil, chain.lpoil, chain.lnorl);
        return;
      }
    }

    *cav.nesup = *cav.nfsup = 0;
    for (int k = 0; k < nesul; ++k) {
      const int t = w.elsul[k];
      if (t <= 0) continue;
      if (*cav.nesup == cav.mesup) {
        stop = kMesup;
        return;
      }
      cav.elsup[(*cav.nesup)++] = t;
    }
    for (int k = 0; k < *cav.nesup; ++k) {
      const int* nb = tet_of(mesh.esuel, mesh.nnode, cav.elsup[k]);
      for (int j = 0; j < 4; ++j) {
        if (nb[j] >= 0) continue;
        if (*cav.nfsup == cav.mfsup) {
          stop = kMfsup;
          return;
        }
        cav.fasup[(*cav.nfsup)++] = -nb[j];
      }
    }
  });
  switch (stop) {
    case kGoOn:
      return status;
    case kFirstBall:
      (say("  ## ERROR: CREABLCAVITY: BALL3 FAILS , POINT ") << ip).write();
      if (base[ip - 1] >= 1 && base[ip - 1] <= *mesh.nelem)
        tet_line("  IELEM ", mesh.intmat, mesh.nnode, base[ip - 1]);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    case kMesup:
      (say("  ## ERROR: CREABLCAVITY: INCREASE MESUP ") << cav.mesup).write();
      say("  RE-COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    case kMfsup:
      (say("  ## ERROR: CREABLCAVITY: INCREASE MFSUP ") << cav.mfsup).write();
      say("  RE-COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  return status;
}

}  // namespace dravik::detail

extern "C" {

void creablcavity(const int* iprt, const int* icol, const int* ndimn, const int* nnode,
                  const int* npoin, const int* nelem, const int* /*nface*/, const double* coord,
                  const int* intmat, const int* esuel, const int* coltet, const int* lfasu,
                  const int* nsurf, const int* blref, const int* lp2no, const int* base, int* mark,
                  int* tmark, int* pmark, const int* /*nfabo*/, const int* bfabo,
                  const int* /*fsubo*/, const int* bfnor, const int* nlcob, const int* nlnor,
                  const int* blcob, const int* npoil, const int* lpoil, const int* lnorl,
                  const int* nlist, const int* list, const int* nited, const int* itedg,
                  const int* mitfa, int* nitfa, int* itfac, int* litfa, const int* mesup,
                  int* nesup, int* elsup, int* /*ilsup*/, const int* mfsup, int* nfsup, int* fasup,
                  int* /*ifsup*/, int* ierro) {
  // Without a chain nothing is read, not even the sizes.
  if (no_chain(*npoil)) {
    *ierro = 1;
    return;
  }
  *ierro = dravik::detail::chain_cavity(
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .npoin = npoin,
       .nelem = nelem,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.coltet = coltet}, {.lfasu = lfasu}, {.nsurf = nsurf}, blref, lp2no, base,
      {.pmark = pmark, .tmark = tmark, .mark = mark}, {.bfabo = bfabo}, bfnor,
      {.nlcob = *nlcob, .nlnor = nlnor, .blcob = blcob},
      {.npoil = *npoil,
       .lpoil = lpoil,
       .lnorl = lnorl,
       .nlist = *nlist,
       .list = list,
       .nited = *nited,
       .itedg = itedg},
      {.mitfa = *mitfa, .nitfa = nitfa, .itfac = itfac, .litfa = litfa},
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup},
      *icol, *iprt);
}

void redublgerm(int64_t* izor, const int*, const int* icol, const int*, const int* ndimn,
                const int* nnode, const int*, const int*, const int* npoin, const int*,
                const int* nelem, const int* nface, const int* nsurf, const double* coord,
                const int*, const int*, const int*, const double*, const int* ip, const int*,
                const int* npoi1, const int* inor, const double*, const int* nlnor,
                const int* nlcob, const int* blcob, const int*, const int*, const int* lfasu,
                const int* blref, const int* intmat, const int* esuel, const int* coltet,
                const int*, const int*, const int* nfabo, const int* bfabo, const int* fsubo,
                const int*, const int* bfnor, const int* base, const int* fbabo, int* mark,
                int* pmark, int* fmark, int* tmark, const int* nplay, const int* mldat,
                const int* bldat, const int* bllnk, const int* lp2no, const int* mesup, int* nesup,
                int* elsup, int* ilsup, const int* mfsup, int* nfsup, int* fasup, int* /*ifsup*/,
                const int* mitfa, int* nitfa, int* itfac, int* litfa, const int* mited, int* nited,
                int* itedg, const int*, int*, int*, int*, int64_t*, const int* iprt, int* ierro) {
  *ierro = 0;
  bool too_many_edges = false;
  dravik::run_entry([&] {
    dravik::WorkLease<ChainWorkUse> lease(1);
    ChainWork& w = lease[0];
    const int mpoil = kChainPoints;
    int npoil = 0;
    findnorpoin(nlcob, nlnor, inor, blcob, &mpoil, &npoil, w.lpoil, w.lnorl, ierro);
    if (*ierro != 0) return;
    // The patch of front faces around the chain, and the edges the cavity must keep.
    const int mlist = kPatchFaces, medge = kPatchFaces, quiet = 0;
    int nlist = 0, nedge = 0;
    findfalist(izor, nnode, npoin, nfabo, bfabo, fsubo, mark, fmark, nplay, mldat, bldat, bllnk,
               base, fbabo, nlnor, nlcob, blcob, &npoil, w.lpoil, w.lnorl, &mlist, &nlist, w.list,
               &medge, &nedge, w.edges, &quiet, ierro);
    if (*ierro != 0) return;
    if (nedge > *mited) {
      too_many_edges = true;
      return;
    }
    *nited = nedge;
    for (int i = 0; i < nedge; ++i) {
      itedg[2 * i] = w.edges[3 * i];
      itedg[2 * i + 1] = w.edges[3 * i + 1];
    }
    if (*iprt == 1) {
      say(" **************************************").write();
      (say(" redublgerm : ip ") << *ip << " normal " << *inor << " npoi1 " << *npoi1).write();
      for (int i = 0; i < nedge; ++i) (say(" edge ") << itedg[2 * i] << itedg[2 * i + 1]).write();
    }
    *ierro = dravik::detail::chain_cavity(
        {.ndimn = *ndimn,
         .nnode = *nnode,
         .npoin = npoin,
         .nelem = nelem,
         .nface = nface,
         .coord = coord,
         .intmat = intmat,
         .esuel = esuel},
        {.coltet = coltet}, {.lfasu = lfasu}, {.nsurf = nsurf}, blref, lp2no, base,
        {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
        {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}, bfnor,
        {.nlcob = *nlcob, .nlnor = nlnor, .blcob = blcob},
        {.npoil = npoil,
         .lpoil = w.lpoil,
         .lnorl = w.lnorl,
         .nlist = nlist,
         .list = w.list,
         .nited = *nited,
         .itedg = itedg},
        {.mitfa = *mitfa, .nitfa = nitfa, .itfac = itfac, .litfa = litfa},
        {.mesup = *mesup,
         .nesup = nesup,
         .elsup = elsup,
         .ilsup = ilsup,
         .mfsup = *mfsup,
         .nfsup = nfsup,
         .fasup = fasup},
        *icol, *iprt);
    if (*iprt == 1) {
      (say(" nesup after => ") << *nesup).write();
      say(" ******************************").write();
    }
  });
  if (too_many_edges) {
    (say("  ## ERROR: REDUBLGERM: INCREASE MITED ") << *mited).write();
    say("  RE-COMPILATION NEEDED ").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  if (*iprt == 1)
    (say(" leaving redublgerm: ierro ") << *ierro << " point " << *ip << " normal " << *inor)
        .write();
}

}  // extern "C"
