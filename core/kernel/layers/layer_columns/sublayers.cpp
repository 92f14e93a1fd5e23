#include "core/kernel/layers/layer_columns/sublayers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/hash_faces.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_prisms/layer_sizes.h"
#include "core/kernel/layers/layer_prisms/prism_lookup.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

constexpr int kEdge[3][2] = {{2, 3}, {1, 3}, {1, 2}};
constexpr int kMaxLevels = 100;

[[noreturn]] void stop(int code) { dravik::raise_exit(code); }

void sort3(int* k) { std::sort(k, k + 3); }

void print_record(const char* text, const int* obj) {
  say(text).write();
  (say("") << obj[0] << obj[1] << obj[2] << obj[3] << obj[4]).write();
}

// A record added to the global table; a full table ends the run.
void add(int* obj, const char* fail) {
  int ierro = 0;
  f77addhashtab(obj, &ierro);
  if (ierro == 0) return;
  say(fail).write();
  say("  INCREASE HASH-TAB SIZE ").write();
  stop(DRAVIK_EXIT_BUFFER);
}

void add_edge(int a, int b, int slot4, int slot5, const char* err, const char* fail) {
  int obj[5] = {std::min(a, b), std::max(a, b), 0, slot4, slot5};
  if (a == b) {
    print_record(err, obj);
    stop(DRAVIK_EXIT_TOPOLOGY);
  }
  add(obj, fail);
}

constexpr char kAddFail[] = "  ## ERROR: SPLITTET: CANNOT ADD FACES ";

// The prism being cut and the arrays it rewrites.
struct Cut {
  int nn, ilay;
  const double* coord;
  int *intmat, *esuel, *bface, *fsufa, *lfasu;
  const int *colpoi, *blprv, *blnxt;
  int& v(int e, int j) const { return intmat[nn * (e - 1) + j - 1]; }
  int& nb(int e, int j) const { return esuel[nn * (e - 1) + j - 1]; }
  int& fv(int f, int j) const { return bface[4 * (f - 1) + j - 1]; }
  int& fl(int f, int j) const { return fsufa[4 * (f - 1) + j - 1]; }
  int col(int p) const { return colpoi[p - 1]; }
  bool refined_top(int p) const { return col(p) == ilay + 1; }
  int lowered(int p) const { return refined_top(p) ? blprv[p - 1] : p; }
  int raised(int p) const { return col(p) == 1 ? blnxt[p - 1] : p; }
};

[[noreturn]] void no_face_across(const Cut& c, const char* text, int e) {
  say(text).write();
  (say(" TET ") << e << "=" << c.v(e, 1) << c.v(e, 2) << c.v(e, 3)).write();
  (say(" COL ") << e << "=" << c.col(c.v(e, 1)) << c.col(c.v(e, 2)) << c.col(c.v(e, 3))).write();
  stop(DRAVIK_EXIT_TOPOLOGY);
}

bool distinct(const int* a, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (a[i] == a[j]) return false;
  return true;
}

bool in_triangle(int p, const int* t) { return p == t[0] || p == t[1] || p == t[2]; }

double area_of(const Cut& c, const int* t) {
  double nor[3], air = 0;
  grnofa2(c.coord + 3 * (t[0] - 1), c.coord + 3 * (t[1] - 1), c.coord + 3 * (t[2] - 1), nor, &air);
  return air;
}

bool positive_volume(const Cut& c, int ie, int npoin, int nelem, double* velem) {
  const int three = 3, zero = 0;
  int iroff = 0;
  voltetloc(&three, &c.nn, &npoin, &nelem, &ie, &ie, c.intmat, c.coord, velem, &zero, &iroff);
  return velem[ie - 1] > 0;
}

struct SidePiece {
  int v[3];
  int face, ref;
  bool upper;
};

}  // namespace

extern "C" {

void isvalidfac(const int* intmatl, int* ok) { *ok = distinct(intmatl, 3) ? 1 : 0; }

void isvalidtet(const int* intmatl, int* ok) { *ok = distinct(intmatl, 4) ? 1 : 0; }

void splittet(const int*, const int* nnode, const int* npoin, int* npris, const int* mface,
              int* nface, const int* melem, int* nelem, const double* coord, const int*,
              const int* ntet, const int* ltet, int* bface, int* fsufa, int* lfasu, double* aface,
              double* qface, int* intmat, int* esuel, double* velem, double* qelem, const int* mark,
              int* fmark, int* tmark, const int* nsurf, const int* blref, const int* irefnew,
              const int* ilay, const int* colpoi, int* coltet, const int* blprv, const int* blnxt,
              int* nenew, int* nfnew, int* nie, int* nneg, int* ierro) {
  *nneg = *nenew = *nfnew = *ierro = 0;
  if (*ntet != 3) {
    (say("  ## ERROR: SPLITTET: NTET = ") << *ntet).write();
    stop(DRAVIK_EXIT_TOPOLOGY);
  }
  const Cut c{*nnode, *ilay, coord, intmat, esuel, bface, fsufa, lfasu, colpoi, blprv, blnxt};
  if (ltet[0] < 1 || ltet[1] < 1 || ltet[2] < 1) {
    // A group with a hole is no prism: nothing of it can be cut safely.
    (say("  ## ERROR: SPLITTET: MISSING TETRAHEDRON ")
     << ltet[0] << ltet[1] << ltet[2] << " ilay " << *ilay)
        .write();
    stop(DRAVIK_EXIT_TOPOLOGY);
  }
  const int t1 = ltet[0], t3 = ltet[2];
  int nref = 0;
  for (int j = 1; j <= 4; ++j) nref += c.refined_top(c.v(t3, j));
  if (nref == 0) return;

  // Top face of the prism: the face of ltet(3) opposite its wall vertex.
  int faup[5] = {0, 0, 0, 0, 0}, ivoiup = 0, found_top = 0;
  for (int i = 1; i <= 4; ++i) {
    if (c.col(c.v(t3, i)) != 1) continue;
    ++found_top;
    ivoiup = c.nb(t3, i);
    for (int k = 0; k < 3; ++k) faup[k] = c.v(t3, lnofa[i - 1][k]);
    sort3(faup);
  }
  if (found_top != 1 || ivoiup == 0)
    no_face_across(c, "  ## ERROR: SPLITTET : CANNOT GET UPPER FACE VNEIGHBOR ", t3);
  if (ivoiup < 0) {
    faup[3] = 0, faup[4] = ivoiup;
  } else {
    int j = 1;
    while (j <= 4 && c.nb(ivoiup, j) != t3) ++j;
    if (j > 4) {
      say("  ## ERROR: SPLITTET HERE TODO ").write();
      stop(DRAVIK_EXIT_TOPOLOGY);
    }
    faup[3] = j, faup[4] = ivoiup;
  }
  add(faup, kAddFail);
  if (ivoiup < 0) {
    const int f = -ivoiup;
    for (int e = 1; e <= 3; ++e) {
      const int g = c.fl(f, e);
      if (g < 1) continue;
      int r = lfasu[g - 1];
      if (r > *irefnew) r -= *irefnew;
      // An opened side face carries irefnew itself: no surface, so no layer.
      const bool layered = r >= 1 && r <= *nsurf && blref[r - 1] == 1;
      if (!layered)
        add_edge(c.fv(f, kEdge[e - 1][0]), c.fv(f, kEdge[e - 1][1]), e, f,
                 "  ## ERROR  SPLITTET: ERR 1 ", kAddFail);
    }
  }

  // Bottom face: the face of ltet(1) opposite its one upper vertex.
  int ivoido = 0, uppers = 0;
  for (int j = 1; j <= 4; ++j)
    if (c.col(c.v(t1, j)) != 1) ++uppers, ivoido = c.nb(t1, j);
  if (uppers != 1) no_face_across(c, "  ## ERROR: SPLITTET : CANNOT GET LOWER FACE VNEIGHBOR ", t1);

  // Top edges of the side faces under an element above.
  if (ivoiup > 0)
    for (int k = 1; k <= 2; ++k) {
      const int e = ltet[k];
      for (int i = 1; i <= 4; ++i) {
        if (c.nb(e, i) >= 0) continue;
        const int g = -c.nb(e, i);
        for (int j = 1; j <= 3; ++j) {
          const int a = c.fv(g, kEdge[j - 1][0]), b = c.fv(g, kEdge[j - 1][1]);
          if (!in_triangle(a, faup) || !in_triangle(b, faup)) continue;
          const int h = c.fl(g, j);
          int l = 1;
          while (h >= 1 && l <= 3 && c.fl(h, l) != g) ++l;
          if (h < 1 || l > 3) {
            say("  ## ERROR: CREASUBLAY: WRONG DATA BASE ").write();
            (say("  LOOKING NEIG. ACCROSS EDGE ") << a << b).write();
            (say("  FACE ") << g << "=" << c.fv(g, 1) << c.fv(g, 2) << c.fv(g, 3)).write();
            (say("  FSUF ") << g << "=" << c.fl(g, 1) << c.fl(g, 2) << c.fl(g, 3)).write();
            if (h >= 1) {
              (say("  FACE ") << h << "=" << c.fv(h, 1) << c.fv(h, 2) << c.fv(h, 3)).write();
              (say("  FSUF ") << h << "=" << c.fl(h, 1) << c.fl(h, 2) << c.fl(h, 3)).write();
            }
            stop(DRAVIK_EXIT_TOPOLOGY);
          }
          add_edge(a, b, l, h, "  ## ERROR  SPLITTET: ERR 2 ", kAddFail);
        }
      }
    }

  // Candidate pieces and the side boundary faces they cut.
  int intmatl[6][4];
  for (int k = 0; k < 3; ++k)
    for (int j = 1; j <= 4; ++j) {
      intmatl[k][j - 1] = c.lowered(c.v(ltet[k], j));
      intmatl[k + 3][j - 1] = c.raised(c.v(ltet[k], j));
    }
  SidePiece side[12];
  int nfacl = 0;
  for (int k = 0; k < 3; ++k)
    for (int i = 1; i <= 4; ++i) {
      const int n = c.nb(ltet[k], i);
      if (n >= 0 || n == ivoiup || n == ivoido) continue;
      const int f = -n;
      for (const bool upper : {true, false}) {
        SidePiece s{{0, 0, 0}, f, lfasu[f - 1], upper};
        for (int j = 0; j < 3; ++j)
          s.v[j] = upper ? c.raised(c.fv(f, j + 1)) : c.lowered(c.fv(f, j + 1));
        if (distinct(s.v, 3)) side[nfacl++] = s;
      }
    }

  // The lower prism keeps the three tetrahedra.
  for (int k = 0; k < 3; ++k) {
    std::copy_n(intmatl[k], 4, intmat + c.nn * (ltet[k] - 1));
    if (!positive_volume(c, ltet[k], *npoin, *nelem, velem)) ++*nneg;
  }
  for (int k = 1; k <= 4; ++k) {
    if (c.nb(t3, k) != ivoiup) continue;
    int rec[5] = {c.v(t3, lnofa[k - 1][0]), c.v(t3, lnofa[k - 1][1]), c.v(t3, lnofa[k - 1][2]), k,
                  t3};
    sort3(rec);
    add(rec, kAddFail);
    break;
  }

  ++*npris;
  const int first = *nelem + 1;
  for (int k = 3; k < 6; ++k) {
    if (!distinct(intmatl[k], 4)) continue;
    if (++*nelem > *melem) {
      (say("  ## ERROR: SPLITTET: INCREASE MELEM ") << *melem).write();
      stop(DRAVIK_EXIT_BUFFER);
    }
    ++*nenew;
    const int ie = *nelem;
    std::copy_n(intmatl[k], 4, intmat + c.nn * (ie - 1));
    std::fill_n(esuel + c.nn * (ie - 1), 4, 0);
    coltet[ie - 1] = *npris;
    if (!positive_volume(c, ie, *npoin, *nelem, velem)) ++*nneg;
    qelem[ie - 1] = 0;
    tmark[ie - 1] = *mark;
  }

  int fain[3];
  for (int k = 0; k < 3; ++k) fain[k] = c.lowered(faup[k]);
  const int firstf = *nface + 1;
  for (int l = 0; l < nfacl; ++l) {
    const SidePiece& s = side[l];
    if (!s.upper) {
      const int f = s.face;
      for (int j = 0; j < 3; ++j) c.fv(f, j + 1) = s.v[j];
      aface[f - 1] = area_of(c, s.v);
      qface[f - 1] = 0;
      for (int e = 1; e <= 3; ++e) {
        const int a = s.v[kEdge[e - 1][0] - 1], b = s.v[kEdge[e - 1][1] - 1];
        if (!in_triangle(a, fain) || !in_triangle(b, fain)) continue;
        add_edge(a, b, e, f, "  ## ERROR  SPLITTET: ERR 3 ", kAddFail);
        ++*nie;
      }
      continue;
    }
    if (++*nface > *mface) {
      (say("  ## ERROR: SPLITTET: INCREASE MFACE ") << *mface).write();
      stop(DRAVIK_EXIT_BUFFER);
    }
    ++*nfnew;
    const int f = *nface;
    std::fill_n(fsufa + 4 * (f - 1), 4, 0);
    for (int j = 0; j < 3; ++j) c.fv(f, j + 1) = s.v[j];
    c.fv(f, 4) = 0;
    lfasu[f - 1] = s.ref;
    aface[f - 1] = area_of(c, s.v);
    qface[f - 1] = 0;
    fmark[f - 1] = 0;
    int rec[5] = {s.v[0], s.v[1], s.v[2], 0, -f};
    sort3(rec);
    add(rec, kAddFail);
  }

  // Faces of the new tetrahedra: matched now, or left for the prism across.
  for (int ie = first; ie <= *nelem; ++ie)
    for (int k = 1; k <= 4; ++k) {
      if (c.nb(ie, k) != 0) continue;
      int rec[5] = {c.v(ie, lnofa[k - 1][0]), c.v(ie, lnofa[k - 1][1]), c.v(ie, lnofa[k - 1][2]), k,
                    ie};
      sort3(rec);
      int found[5], miss = 0;
      f77findremhashtab(rec, found, &miss);
      if (miss != 0) {
        if (!distinct(rec, 3)) {
          print_record("  ## ERROR  SPLITTET: ERR 5 ", rec);
          stop(DRAVIK_EXIT_TOPOLOGY);
        }
        add(rec, "  ## ERROR: SPLITET: CANNOT ADD FACES ");
        continue;
      }
      const int s4 = found[3], s5 = found[4];
      if (s5 == 0 || (s5 > 0 && (s4 < 1 || s4 > 4))) {
        (say("  ## ERROR: SPLITTET: WRONG NEIGH. ") << s5).write();
        say("  CHECK HASH TAB ").write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
      c.nb(ie, k) = s5;
      if (s5 > 0)
        c.nb(s5, s4) = ie;
      else
        c.fv(-s5, 4) = ie;
    }

  // Edges of the new side faces.
  for (int f = firstf; f <= *nface; ++f)
    for (int l = 1; l <= 3; ++l) {
      if (c.fl(f, l) != 0) continue;
      const int a = c.fv(f, kEdge[l - 1][0]), b = c.fv(f, kEdge[l - 1][1]);
      int rec[5] = {std::min(a, b), std::max(a, b), 0, l, f};
      int found[5], miss = 0;
      f77findremhashtab(rec, found, &miss);
      if (miss != 0) {
        add_edge(a, b, l, f, "  ## ERROR  SPLITTET: ERR 6 ",
                 "  ## ERROR: SPLITTET: : CANNOT ADD FACES (2) ");
        continue;
      }
      const int s4 = found[3], s5 = found[4];
      if (s5 < 0) {
        say("  ## ERROR: SPLITTET: : WRONG ENTRY IN HASH TAB (2) ").write();
        (say("  NEIGH. ") << s5).write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
      if (s5 == 0 || s4 < 1 || s4 > 3) {
        (say("  ## ERROR: SPLITTET: : WRONG NEIGH.(2) ") << s5).write();
        say("  CHECK HASH TAB ").write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
      c.fl(f, l) = s5;
      c.fl(s5, s4) = f;
    }

  if (*nneg > 0) (say("  ## WARNING: SPLITTET CREATING ") << *nneg << " NEGATIF ELE. ").write();
}

void creasublay(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, const int* mface, const int* melem, const int*,
                int* npoin, int* nboun, int* nface, int* nelem, const int*, const int* npoi0,
                const int* nele0, const int*, const int*, double* coord, int* bconi, double* bconr,
                int* intmat, int* esuel, int* bface, int* fsufa, const int*, int* lfasu, const int*,
                const int*, const double*, const int* nsurf, const int* blref, const double*,
                int* lpoib, int* lpoin, int* base, const int*, int* mark, int* pmark, int* tmark,
                int* fmark, double* velem, double* qelem, double* aface, double* qface, int* colpoi,
                int* coltet, const int* nlay, const double* sizlay, const int* mldat, const int*,
                const int* nplay, const int* nlnor, const int* bldat, int* blprv, int* blnxt,
                const double* blnor, const double* blsiz, const double* blfac, const int* blcob,
                const double*, const int*, int* npris, const int*, const int*, const int* irefnew,
                const int*, const int*, const int*) {
  namespace ff = dravik::ffmt;
  using dravik::ffmt::List;
  const int nl = *nlay;
  if (nl > kMaxLevels) {
    (say("  ## ERROR: CREASUBLAY: INCREASE MLAY ") << kMaxLevels).write();
    stop(DRAVIK_EXIT_BUFFER);
  }
  (say("   Sub-layer creation nlayer ") << nl).write();
  const auto column = [&](int i, int& ip, int& inor) {
    ip = bldat[*mldat * (i - 1)], inor = bldat[*mldat * (i - 1) + 3];
    return ip >= 1 && ip <= *npoin && inor >= 1 && inor <= *nlnor && blnxt[ip - 1] >= 1;
  };

  // The top level of every column, from the height its top stands at along its normal.
  int discol[kMaxLevels + 2] = {};
  int ndesac = 0, npinsert = 0, neinsert = 0, min_lay = nl;
  for (int i = 1; i <= *nplay; ++i) {
    int ip = 0, inor = 0;
    if (!column(i, ip, inor)) continue;
    const double hsize = blfac[inor - 1] * blsiz[inor - 1];
    int ilay = 1, ierro = 0;
    getblsiz(nlay, sizlay, &hsize, &ilay, &ierro);
    // Below sizlay(2) the column admits no sub-layer: it keeps its one layer.
    if (ierro == 0 && ilay >= 2) {
      colpoi[blnxt[ip - 1] - 1] = ilay;
      ++discol[ilay];
      npinsert += ilay - 2, neinsert += 3 * (ilay - 1);
    } else {
      ilay = 1;
      colpoi[blnxt[ip - 1] - 1] = 2;
      ++discol[2];
      neinsert += 3;
      ++ndesac;
    }
    min_lay = std::min(min_lay, ilay);
  }
  for (int k = 1; k <= nl; ++k)
    if (discol[k] > 0)
      (List() << k << " th Layer " << discol[k] << " Points      Size " << sizlay[k - 1]).write();
  (say("  Minimal layer                 ") << min_lay).write();
  (say("  Number of desactivated points ") << ndesac).write();
  (List() << npinsert << "  Remaining points for insertion    ").write();
  (List() << neinsert << "  Remaining elements for insertion  ").write();
  if (npinsert + *npoin > *mpoin) {
    (say("  ## ERROR: CREASUBLAY: INCREASE MPOIN ") << *mpoin).write();
    (say("  NEEDED ") << npinsert + *npoin).write();
    stop(DRAVIK_EXIT_BUFFER);
  }
  if (neinsert + *nelem > *melem) {
    (say("  ## ERROR: CREASUBLAY: INCREASE MELEM ") << *melem).write();
    (say("  NEEDED ") << neinsert + *nelem).write();
    stop(DRAVIK_EXIT_BUFFER);
  }
  int ierro = 0, buckets = *npris, room = 20 * *npris;
  if (buckets >= 1) f77newhashtable(&buckets, &room, &ierro);
  if (buckets < 1 || ierro != 0) {
    say("  ## ERROR: SPLITTET: CANNOT INITIALIZE HASH TAB ").write();
    stop(buckets < 1 ? DRAVIK_EXIT_ERROR : DRAVIK_EXIT_MEMORY);
  }

  int nprla = 0, npyla = 0, ntela = 0;
  const int nelem0 = *nelem;
  for (int ilay = nl - 1; ilay >= 2; --ilay) {
    int inserted = 0;
    for (int i = 1; i <= *nplay; ++i) {
      int ip = 0, inor = 0;
      if (!column(i, ip, inor)) continue;
      const int nxt = blnxt[ip - 1];
      if (!(colpoi[ip - 1] < ilay && ilay < colpoi[nxt - 1])) continue;
      if (*npoin + 1 > *mpoin) {
        (say("  ## ERROR: CREASUBLAY: INCREASE MPOIN ") << *mpoin).write();
        stop(DRAVIK_EXIT_BUFFER);
      }
      const int q = ++*npoin;
      double d1 = 0, d2 = 0;
      for (int d = 0; d < 3; ++d) {
        const double x = coord[3 * (ip - 1) + d];
        coord[3 * (q - 1) + d] = x + sizlay[ilay - 1] * blnor[3 * (inor - 1) + d];
        d1 += (coord[3 * (q - 1) + d] - x) * (coord[3 * (q - 1) + d] - x);
        d2 += (coord[3 * (nxt - 1) + d] - x) * (coord[3 * (nxt - 1) + d] - x);
      }
      if (d1 >= d2) {
        say("  ## ERROR: CREASUBLAY: WRONG SIZES ALONG NORMALS ").write();
        (say("  d(ip(0),ip(2)) = ") << d2).write();
        (say("  d(ip(0),ip(1)) = ") << d1).write();
        (say("  ip(0) = ") << ip << " ip(1) " << q << " ip(2) " << nxt).write();
        stop(DRAVIK_EXIT_ERROR);
      }
      blnxt[ip - 1] = q, blnxt[q - 1] = nxt, blprv[nxt - 1] = q, blprv[q - 1] = ip;
      lpoin[q - 1] = q, base[q - 1] = 0, colpoi[q - 1] = ilay, pmark[q - 1] = 0;
      ++inserted;
      const int cob = blcob[3 * (inor - 1)];
      if (cob == 0) continue;
      if (++*nboun > *mboun) {
        (say("  ## ERROR: CREASUBLAY: INCREASE MBOUN ") << *mboun).write();
        stop(DRAVIK_EXIT_BUFFER);
      }
      const int nb = *nboun, above = lpoib[nxt - 1];
      lpoib[q - 1] = nb;
      int* rec = bconi + *nconi * (nb - 1);
      std::fill_n(rec, *nconi, 0);
      rec[0] = q, rec[2] = inor, rec[3] = cob == 1 ? 1 : 2;
      rec[4] = above >= 1 ? bconi[*nconi * (above - 1) + 4] : 0;
      std::fill_n(bconr + *nconr * (nb - 1), *nconr, 0.0);
    }
    if (inserted == 0) continue;

    ++*mark;
    const int nele1 = *nelem, nfac1 = *nface;
    int nie = 0;
    for (int ie = *nele0 + 1; ie <= nelem0; ++ie) {
      if (tmark[ie - 1] == *mark) continue;
      int ntet = 0, ltet[3] = {0, 0, 0};
      subtet(nnode, nelem, &ie, intmat, esuel, coltet, &ntet, ltet);
      for (int k = 0; k < ntet; ++k) tmark[ltet[k] - 1] = *mark;
      ordtetgen(nnode, npoin, nelem, colpoi, intmat, &ntet, ltet);
      int nenew = 0, nfnew = 0, nneg = 0, jerro = 0;
      splittet(ndimn, nnode, npoin, npris, mface, nface, melem, nelem, coord, lpoib, &ntet, ltet,
               bface, fsufa, lfasu, aface, qface, intmat, esuel, velem, qelem, mark, fmark, tmark,
               nsurf, blref, irefnew, &ilay, colpoi, coltet, blprv, blnxt, &nenew, &nfnew, &nie,
               &nneg, &jerro);
      nprla += nenew == 3, npyla += nenew == 2, ntela += nenew == 1;
    }
    std::fputs(
        (std::string("   ") + ff::I(ilay, 3) + " th Layer " + ff::I(inserted, 12) + " vertices " +
         ff::I(*nelem - nele1, 12) + " tetrahedra " + ff::I(*nface - nfac1, 10) + " faces  \n")
            .c_str(),
        stdout);

    int left = 0;
    f77sizehashtab(&left);
    if (left > 0) {
      (say("  ## ERROR: CREASUBLAY: REMAINING FACES IN HASH TAB ") << left).write();
      f77printhashtab();
    }
    const int nn = *nnode;
    for (int ie = nele1 + 1; ie <= *nelem; ++ie)
      for (int k = 0; k < 4; ++k) {
        if (esuel[nn * (ie - 1) + k] != 0) continue;
        const int* v = intmat + nn * (ie - 1);
        const int* n = esuel + nn * (ie - 1);
        (say("  ## ERROR: CREASUBLAY: A NULL NEIG. FOR TET ")
         << ie << "=" << v[0] << v[1] << v[2] << v[3])
            .write();
        (say("  ESUEL ") << n[0] << n[1] << n[2] << n[3]).write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
    for (int f = nfac1 + 1; f <= *nface; ++f)
      for (int k = 0; k < 3; ++k) {
        if (fsufa[4 * (f - 1) + k] >= 1) continue;
        const int* v = bface + 4 * (f - 1);
        const int* n = fsufa + 4 * (f - 1);
        (say("  ## ERROR: CREASUBLAY: A NULL NEIG. FOR FACE ")
         << f << "=" << v[0] << v[1] << v[2] << v[3])
            .write();
        (say("  FSUFA ") << n[0] << n[1] << n[2]).write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
    for (int ie = nele1 + 1; ie <= *nelem; ++ie) {
      int bad = 0;
      chkvoi2("CREASUBLAY", ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
              lfasu, &ie, &bad, 10);
      if (bad == 0) continue;
      say("  ## ERROR: CREASUBLAY: INVALID DATA BASE ").write();
      stop(DRAVIK_EXIT_TOPOLOGY);
    }
  }

  say("  ").write();
  say("  Boundary layer mesh ").write();
  (say("  Vertices   ") << *npoin - *npoi0).write();
  (say("  Prisms     ") << nprla).write();
  (say("  Pyramids   ") << npyla).write();
  (say("  Tetrahedra ") << ntela).write();
  say("  cpu time for layers creation ").write();
  const int out = 6;
  myflush(&out);
  f77freehashtable();
}

}  // extern "C"
