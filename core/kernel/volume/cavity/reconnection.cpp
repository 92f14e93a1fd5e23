#include "core/kernel/volume/cavity/reconnection.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/volume/cavity/boundary_links.h"
#include "core/kernel/volume/cavity/cavity_detail.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/driver_lists.h"

namespace {

using dravik::detail::edge_end;
using dravik::detail::hash_type;
using dravik::detail::holds;
using dravik::detail::say;
using dravik::detail::set_stat;
using dravik::kernel::lnofa;

using Ints = dravik::DynTable<int>;
using CInts = dravik::DynTable<const int>;

// Non-manifold edges and their face entries recorded by one reconnection.
constexpr int kMednm = 64;
constexpr int kMfanm = 256;

constexpr char kCheckName[] = "INSCAVITY";

void print_row(const char* label, int index, const int* v, int n, const char* sep = "=") {
  auto line = say(label) << index << sep;
  for (int k = 0; k < n; ++k) line << v[k];
  line.write();
}

// The reconnection's arrays, its steps, and the report that ends every failure.
struct Reconnect {
  dravik::detail::CavityMesh m;
  dravik::detail::ReadOnly<dravik::detail::DriverLists> w;
  dravik::detail::ReadOnly<dravik::detail::DriverCounts> counts;
  dravik::detail::ReadOnly<dravik::detail::InsertionLists> cav;
  int nele0;  // the elements before the reconnection
  // The face tables of the lists and of the mesh, nnode wide.
  CInts bfacel, fsufal, fanew, fsnew;
  Ints bface, fsufa, intmat, esuel;
  // Non-manifold edge record: edgnm(3, mednm), facnm(3, mfanm).
  int *edgnm, *facnm;
  int mednm, mfanm;
  // The caller's lists of the edge links (null: the routines' own).
  const dravik::detail::StepLists* given;
  int nednm = 0, nfanm = 0;
  bool links_ready = false;  // lfacn and lelen hold this call's values

  int chkitfielem_of(int f) const {
    const int iele0 = bface(4, f), iele1 = fsufa(4, f);
    return chkitfielem(m.nelem, m.mark, m.tmark, &iele0, &iele1);
  }

  void tet_rows(const char* label, int e) const {
    print_row(label, e, intmat.col(e), 4);
    print_row("          ", e, esuel.col(e), 4);
  }

  // Step 6: the boundary faces that carry the surface part.
  bool surface_faces() {
    for (int j = 1; j <= *counts.nfnews; ++j) {
      const int kind = w.lfnew[j - 1], k = fanew(4, j);
      if (kind == 1) {
        const int f = ++*m.nface;
        for (int v = 1; v <= 3; ++v) bface(v, f) = fanew(v, j);
        bface(4, f) = 0;
        for (int v = 1; v <= 4; ++v) fsufa(v, f) = 0;
        m.lfasu[f - 1] = w.lfasul[k - 1];
        m.fmark[f - 1] = 0;
        w.lfacn[j - 1] = f;
      } else if (k >= 1) {
        w.lfacn[j - 1] = bfacel(4, k);
      } else {
        (say("  ## ERROR: INSCAVITY: UNKNOW TYPE ") << kind).write();
        (say("  ## ERROR: KR_GENINS: IPOI1 ") << m.ipoi1).write();
        (say("  NNFNEWS ") << *counts.nfnews).write();
        for (int s = 1; s <= *counts.nfnews; ++s) print_row("  FANEW ", s, fanew.col(s), 3);
        return false;
      }
    }
    return true;
  }

  // Step 7: one tetrahedron on each face without the point that is no new triangle.
  bool new_tets() {
    for (int j = 1; j <= *counts.nfnew; ++j) {
      if (w.lfnew[j - 1] == 1 || holds(fanew.col(j), m.ipoi1)) continue;
      const int k = fanew(4, j);
      int side = 0, colour = 0;
      bool reversed = true;
      if (k < 0) {
        colour = m.coltet[-k - 1];
      } else {
        const int f = k > 0 ? cav.fasup[k - 1] : 0;
        const int t = f > 0 ? chkitfielem_of(f) : 0;
        if (t >= 1 && t == bface(4, f)) {
          side = t;
        } else if (t >= 1 && t == fsufa(4, f)) {
          side = t;
          reversed = false;
        } else {
          say("  ## ERROR: KR_INSCAVITY: INVALID TET FOR INTERNAL FACE").write();
          print_row("  FANEW ", j, fanew.col(j), 3);
          if (f > 0) {
            print_row("  FROM FACE ", f, bface.col(f), 4, " = ");
            print_row("            ", f, fsufa.col(f), 4, " = ");
            (say("  TYPE  ") << w.lfnew[j - 1] << " INTERNAL " << w.mknew[j - 1]).write();
            (say("  TETRAHEDRA ") << bface(4, f) << fsufa(4, f)).write();
          }
          return false;
        }
        colour = m.coltet[side - 1];
      }
      const int e = ++*m.nelem;
      intmat(1, e) = fanew(1, j);
      intmat(2, e) = reversed ? fanew(3, j) : fanew(2, j);
      intmat(3, e) = reversed ? fanew(2, j) : fanew(3, j);
      intmat(4, e) = m.ipoi1;
      m.coltet[e - 1] = colour;
      m.tmark[e - 1] = 0;
      w.lelen[j - 1] = e;
      for (int v = 1; v <= 4; ++v) esuel(v, e) = 0;
      const int jj = j;
      chkte2fanei(&m.ipoi1, &m.nnode, m.nelem, m.nface, bface.p, intmat.p, esuel.p, counts.nfnew,
                  fanew.p, fsnew.p, w.lfnew, w.lelen, &jj);
    }
    return true;
  }

  bool unattached(int j) {
    (say("  ## ERROR: INSCAVITY: FACE NOT ASSOCIATED TO TET ") << j).write();
    (say("  FACE TYPE ") << w.mknew[j - 1]).write();
    print_row("  FANEW ", j, fanew.col(j), 4);
    print_row("        ", j, fsnew.col(j), 4);
    (say("  itype ") << w.lfnew[j - 1]).write();
    if (const int k = fanew(4, j); k >= 1) {
      print_row("  FALOC ", k, bfacel.col(k), 4);
      print_row("        ", k, fsufal.col(k), 4);
    }
    for (int e = nele0 + 1; e <= *m.nelem; ++e) print_row("    NEWTET ", e, intmat.col(e), 4);
    (say("  ## ERROR: KR_GENINS: IPOI1 ") << m.ipoi1).write();
    return false;
  }

  // Step 8.2: every face with a tetrahedron names it, and the tetrahedron names the face.
  bool attach_faces() {
    for (int j = 1; j <= *counts.nfnew; ++j) {
      const int e = w.lelen[j - 1];
      if (e == 0) continue;
      const int f = w.lfacn[j - 1];
      if (f != 0) {
        const int p = getvoyfac(intmat.col(e), fanew.col(j));
        if (p < 1) return false;
        esuel(p, e) = -f;
        if (fsufa(4, f) == 0 || m.tmark[bface(4, f) - 1] == *m.mark) {
          bface(4, f) = e;
        } else if (m.tmark[fsufa(4, f) - 1] == *m.mark) {
          fsufa(4, f) = e;
        } else {
          say("  ## ERROR: INSCAVITY: INVALD TET-FACE ").write();
          print_row(" face  ", f, bface.col(f), 4);
          print_row("       ", f, fsufa.col(f), 4);
          print_row(" ielem ", e, intmat.col(e), 4);
          print_row("       ", e, esuel.col(e), 4);
          return false;
        }
        continue;
      }
      const int v = -fsnew(4, j), o = -fanew(4, j);
      if (v == e) continue;
      if (v < 1 || o < 1) {
        say("  ## ERROR: INSCAVITY: INVALID CAVITY EXTERIOR ").write();
        print_row("  FROM FACE ", j, fanew.col(j), 3);
        (say("  OLD ELEM ") << o << " EXT NEIGH. " << v).write();
        return false;
      }
      int p = getvoyfac(intmat.col(v), fanew.col(j));
      if (p < 1) return lost_face(" a) FANEW    ", j, o, e, v);
      esuel(p, v) = e;
      p = getvoyfac(intmat.col(e), fanew.col(j));
      if (p < 1) return lost_face(" b) FANEW    ", j, o, e, v);
      esuel(p, e) = v;
    }
    return true;
  }

  bool lost_face(const char* label, int j, int o, int e, int v) {
    print_row(label, j, fanew.col(j), 3);
    const std::pair<const char*, int> rows[3] = {
        {" OLD  ELEM ", o}, {" NEW  ELEM ", e}, {" VOIS ELEM ", v}};
    for (const auto& [name, t] : rows) {
      print_row(name, t, intmat.col(t), 4);
      print_row("           ", t, esuel.col(t), 4);
    }
    return false;
  }

  bool external(int i, const int* edgloc, int typ) {
    int ierr = 0;
    if (given != nullptr)
      setextedg_full(&m.ipoi1, &m.nnode, m.npoin, m.nface, counts.nfacel, counts.nfnew, bface.p,
                     fsufa.p, bfacel.p, fsufal.p, fanew.p, fsnew.p, w.lfacn, &i, edgloc, &typ,
                     counts.nhash, counts.nedgl, counts.nlifa, w.head, w.ledge, w.lifa, &ierr,
                     &given->mfsul2, given->fasul2, given->ilsul2, &given->mfvoi2, given->lfvoi2);
    else
      setextedg(&m.ipoi1, &m.nnode, m.npoin, m.nface, counts.nfacel, counts.nfnew, bface.p, fsufa.p,
                bfacel.p, fsufal.p, fanew.p, fsnew.p, w.lfacn, &i, edgloc, &typ, counts.nhash,
                counts.nedgl, counts.nlifa, w.head, w.ledge, w.lifa, &ierr);
    return ierr == 0;
  }

  bool add_nm(const int* edgloc, int f, int p) {
    int ierr = 0;
    addnmedge(&edgloc[0], &edgloc[1], &f, &p, &mednm, &nednm, edgnm, &mfanm, &nfanm, facnm, &ierr);
    return ierr == 0;
  }

  // Step 8.3: the edges of the new faces, each pair of faces once.
  bool link_edges() {
    for (int i = 1; i <= *counts.nfnew; ++i)
      for (int k = 1; k <= 3; ++k) {
        const int n = fsnew(k, i);
        if (n >= 1 && n < i) continue;
        const int edgloc[2] = {edge_end(fanew.col(i), k, 0), edge_end(fanew.col(i), k, 1)};
        const int fa = w.lfacn[i - 1];
        // Between two volume faces the edge's type is never read: no look-up.
        const bool surface = fa != 0 || (n >= 1 && w.lfacn[n - 1] != 0);
        const auto e =
            surface ? hash_type(m.izor, edgloc[0], edgloc[1]) : dravik::detail::HashEntry{};
        const int typ = e.found ? e.typ : 0;
        if (e.found && typ == 2 && fa != 0) {
          const int p = getvoyedg(bface.col(fa), edgloc);
          if (p < 1 || !add_nm(edgloc, fa, p)) return false;
        }
        if (n <= 0) {
          if (!external(i, edgloc, typ)) return false;
        } else if (fa == 0) {
          if (w.lfacn[n - 1] != 0 && !external(n, edgloc, typ)) return false;
        } else if (w.lfacn[n - 1] == 0) {
          if (!external(i, edgloc, typ)) return false;
        } else {
          const int fb = w.lfacn[n - 1];
          if (!e.found) {
            (say("  ## ERROR: INSCAVITY: EDGE ") << edgloc[0] << edgloc[1] << "  IS NOT FOUND ")
                .write();
            (say("  IPOI1 = ") << m.ipoi1).write();
            return false;
          }
          const int pa = getvoyedg(bface.col(fa), edgloc), pb = getvoyedg(bface.col(fb), edgloc);
          if (pa < 1 || pb < 1) return false;
          if (typ == 2) {
            fsufa(pa, fa) = 0;
            fsufa(pb, fb) = 0;
            if (!add_nm(edgloc, fb, pb)) return false;
          } else {
            fsufa(pa, fa) = fb;
            fsufa(pb, fb) = fa;
          }
        }
        int ierr = 0;
        const int ii = i;
        setintfac(&m.ipoi1, &m.nnode, m.nelem, counts.nfnew, intmat.p, esuel.p, fanew.p, fsnew.p,
                  w.lelen, &ii, &n, edgloc, &ierr);
        DRAVIK_PASS_IERRO_AS(ierr, false);
      }
    return true;
  }

  // Steps 10 and 11: the old entities go, the non-manifold chains are rebuilt.
  void delete_old(int nstat, int* istat) {
    const int stamp = ++*m.mark;
    for (int i = 0; i < *cav.nesup; ++i) intmat(1, cav.elsup[i]) = 0;
    set_stat(istat, nstat, 3, *cav.nesup);
    for (int j = 0; j < *counts.nfnew; ++j)
      if (w.lfacn[j] > 0) m.fmark[w.lfacn[j] - 1] = stamp;
    int gone = 0;
    for (int i = 0; i < *cav.nfsup; ++i) {
      const int f = cav.fasup[i];
      if (m.fmark[f - 1] == stamp) continue;
      bface(1, f) = 0;
      ++gone;
    }
    set_stat(istat, nstat, 4, gone);
    int ierr = 0;
    updatenmedge(m.izor, &m.ndimn, &m.nnode, counts.nfnew, counts.nfnews, counts.nfacel, &m.ipoi1,
                 bfacel.p, fsufal.p, w.lfasul, w.fmarkl, fanew.p, fsnew.p, w.lfnew, w.mknew,
                 w.lfacn, w.lelen, m.npoin, m.nface, m.lpoib, bface.p, fsufa.p, m.lfasu, m.mark,
                 m.pmark, m.fmark, &mednm, &nednm, edgnm, &mfanm, &nfanm, facnm, &ierr);
    if (ierr != 0) (say(" updatenmedge  ierro = ") << ierr).write();
  }

  // Step 12: every new tetrahedron, the faces of the new set, and their edges in the hash.
  bool checks() {
    int ierr = 0;
    for (int e = nele0 + 1; e <= *m.nelem; ++e) {
      chkvoi(kCheckName, &m.ndimn, &m.nnode, m.npoin, m.nelem, m.nface, m.coord, intmat.p, esuel.p,
             bface.p, fsufa.p, m.lfasu, &e, &ierr, sizeof kCheckName - 1);
      DRAVIK_PASS_IERRO_AS(ierr, false);
    }
    chkitfacelst(&m.ndimn, &m.nnode, counts.nfnew, w.lfacn, m.nface, bface.p, fsufa.p, m.lfasu,
                 m.nelem, intmat.p, esuel.p, &ierr);
    DRAVIK_PASS_IERRO_AS(ierr, false);
    const int icall = 0;
    for (int j = 0; j < *counts.nfnew; ++j) {
      if (w.lfacn[j] == 0) continue;
      checkhashefr0(m.izor, &icall, &m.ipoi1, &m.nnode, &w.lfacn[j], m.npoin, m.nface, m.lpoib,
                    bface.p, fsufa.p, m.lfasu, &ierr);
      DRAVIK_PASS_IERRO_AS(ierr, false);
    }
    return true;
  }

  void report() const {
    (say("  ## ERROR: INSCAVITY: FOR POINT IP ") << m.ipoi1).write();
    (say("     LPOIB(IP) ") << m.lpoib[m.ipoi1 - 1]).write();
    (say(" nfacel ") << *counts.nfacel << " nesup " << *cav.nesup).write();
    (say(" nfnew  ") << *counts.nfnew << " surface " << *counts.nfnews).write();
    // The surface dumps are diagnostics, written only when the kernel debug flag asks.
    if (dbugf != 0) {
      zmfwrtmshsurfref("locsurf1.meshb", &m.ndimn, m.npoin, counts.nfacel, m.coord, bfacel.p,
                       w.fmarkl, 14);
      zmfwrtmshsurfref("locsurf1.new.meshb", &m.ndimn, m.npoin, counts.nfnew, m.coord, fanew.p,
                       w.lfnew, 18);
    }
    say(" final cavity topology ").write();
    if (!links_ready) return;
    for (int j = 0; j < *counts.nfnew; ++j)
      if (const int f = w.lfacn[j]; f != 0) {
        print_row("  bface  ", f, bface.col(f), 4);
        print_row("  fsufa  ", f, fsufa.col(f), 4);
      }
    for (int j = 0; j < *counts.nfnew; ++j)
      if (const int e = w.lelen[j]; e != 0) {
        print_row("  intmat ", e, intmat.col(e), 4);
        print_row("  esuel  ", e, esuel.col(e), 4);
      }
  }
};

}  // namespace

void dravik::detail::reconnect_cavity(const CavityMesh& m, const ReadOnly<InsertionLists>& cav,
                                      const ReadOnly<DriverLists>& w,
                                      const ReadOnly<DriverCounts>& n, const StepLists* given) {
  *cav.ierro = 0;
  if (*m.nelem > 0 && *m.nelem + *n.nfnew > m.melem) {
    dravik::detail::note_short_of_room(
        (say("  ## ERROR: INSCAVITY: INCREASE MELEM ") << m.melem).str() + "\n" +
        (say("  POINT ") << m.ipoi1).str() + "\n" +
        (say("  NEEDED ") << *m.nelem + *n.nfnew).str() + "\n");
    *cav.ierro = *cav.imem = 1;
    set_stat(cav.istat, cav.nstat, 5, *n.nfnew);
    return;
  }
  const int created = static_cast<int>(std::count(w.lfnew, w.lfnew + *n.nfnews, 1));
  if (*m.nface + created > m.mface) {
    dravik::detail::note_short_of_room(
        (say("  ## ERROR: INSCAVITY: INCREASE MFACE ") << m.mface).str() + "\n" +
        (say("  POINT ") << m.ipoi1).str() + "\n" +
        (say("  NEEDED ") << *m.nface + *n.nfnews).str() + "\n");
    *cav.ierro = *cav.imem = 1;
    set_stat(cav.istat, cav.nstat, 6, created);
    return;
  }

  // The non-manifold records are the caller's when it hands them over.
  int own_edgnm[3 * kMednm], own_facnm[3 * kMfanm];
  const bool links = given != nullptr && given->edgnm != nullptr;
  if (!links) given = nullptr;
  const int ld = m.nnode;
  Reconnect r{.m = m,
              .w = w,
              .counts = n,
              .cav = cav,
              .nele0 = *m.nelem,
              .bfacel = dravik::table(w.bfacel, ld),
              .fsufal = dravik::table(w.fsufal, ld),
              .fanew = dravik::table(w.fanew, ld),
              .fsnew = dravik::table(w.fsnew, ld),
              .bface = dravik::table(m.bface, ld),
              .fsufa = dravik::table(m.fsufa, ld),
              .intmat = dravik::table(m.intmat, ld),
              .esuel = dravik::table(m.esuel, ld),
              .edgnm = links ? given->edgnm : own_edgnm,
              .facnm = links ? given->facnm : own_facnm,
              .mednm = links ? given->mednm : kMednm,
              .mfanm = links ? given->mfanm : kMfanm,
              .given = given};

  auto run = [&] {
    const int ichk = 0;
    int ierr = 0;
    if (given != nullptr)
      recordnmedge_full(&ichk, m.izor, &m.ndimn, &m.nnode, n.nfnew, n.nfnews, n.nfacel, &m.ipoi1,
                        w.bfacel, w.fsufal, w.lfasul, w.fmarkl, w.fanew, w.fsnew, w.lfnew, w.mknew,
                        w.lfacn, w.lelen, m.npoin, m.nface, m.lpoib, m.bface, m.fsufa, m.lfasu,
                        m.mark, m.pmark, m.fmark, &r.mednm, &r.nednm, r.edgnm, &r.mfanm, &r.nfanm,
                        r.facnm, &ierr, &given->mfsul, given->fasul);
    else
      recordnmedge(&ichk, m.izor, &m.ndimn, &m.nnode, n.nfnew, n.nfnews, n.nfacel, &m.ipoi1,
                   w.bfacel, w.fsufal, w.lfasul, w.fmarkl, w.fanew, w.fsnew, w.lfnew, w.mknew,
                   w.lfacn, w.lelen, m.npoin, m.nface, m.lpoib, m.bface, m.fsufa, m.lfasu, m.mark,
                   m.pmark, m.fmark, &r.mednm, &r.nednm, r.edgnm, &r.mfanm, &r.nfanm, r.facnm,
                   &ierr);
    DRAVIK_PASS_IERRO_AS(ierr, false);
    if (*n.nfnew == 2 && *n.nfnews == 1) {
      cav3done0(m.izor, &m.ipoi1, &m.ndimn, &m.nnode, m.npoin, &m.mface, m.nface, m.nelem, m.coord,
                m.bface, m.fsufa, m.lfasu, m.intmat, m.esuel, m.mark, m.fmark, m.tmark, n.nfacel,
                w.bfacel, w.fsufal, w.lfasul, n.nfnew, w.fanew, w.fsnew, cav.nesup, cav.elsup,
                n.nhash, n.nedgl, n.nlifa, w.head, w.ledge, w.lifa, &ierr);
      if (ierr == 0) set_stat(cav.istat, cav.nstat, 3, *cav.nesup);
      return ierr == 0;
    }
    std::fill(w.lfacn, w.lfacn + *n.nfnew, 0);
    std::fill(w.lelen, w.lelen + *n.nfnew, 0);
    r.links_ready = true;
    if (!r.surface_faces()) return false;
    if (r.nele0 >= 1 && !r.new_tets()) return false;
    if (*cav.nesup >= 1)
      for (int j = 1; j <= *n.nfnew; ++j)
        if (w.lelen[j - 1] == 0 && w.mknew[j - 1] == 0) return r.unattached(j);
    if (!r.attach_faces() || !r.link_edges()) return false;
    int nitfa = 0;
    for (int j = 0; j < *n.nfnews; ++j)
      if (w.mknew[j] == 1) w.lfnew[nitfa++] = w.lfacn[j];
    if (nitfa >= 1) {
      insitface(&m.nnode, m.npoin, m.nface, m.nelem, &r.nele0, m.bface, m.fsufa, m.intmat, m.esuel,
                m.mark, m.pmark, m.fmark, &nitfa, w.lfnew, &ierr);
      DRAVIK_PASS_IERRO_AS(ierr, false);
    }
    r.delete_old(cav.nstat, cav.istat);
    return r.checks();
  };
  if (run()) return;
  r.report();
  *cav.ierro = 1;
}

dravik::detail::CavityMesh dravik::detail::reconnection_mesh(
    int64_t* izor, const int* ndimn, const int* nnode, const int* ipoi1, const int* npoin,
    const int* mface, const int* melem, int* nface, int* nelem, const double* coord,
    const int* lpoib, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel, int* coltet,
    int* mark, int* pmark, int* fmark, int* tmark, double* velem, double* aface) {
  return {.izor = izor,
          .ndimn = *ndimn,
          .nnode = *nnode,
          .melem = *melem,
          .mface = *mface,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel,
          .bface = bface,
          .fsufa = fsufa,
          .lfasu = lfasu,
          .lpoib = lpoib,
          .ipoi1 = *ipoi1,
          .velem = velem,
          .aface = aface,
          .pmark = pmark,
          .fmark = fmark,
          .tmark = tmark,
          .mark = mark,
          .coltet = coltet};
}

dravik::detail::ReadOnly<dravik::detail::DriverLists> dravik::detail::reconnection_lists(
    const int* bfacel, const int* fsufal, const int* lfasul, const int* fmarkl, const int* cmpco,
    const int* fanew, const int* fsnew, int* lfnew, const int* mknew, int* lfacn, int* lelen,
    const int* head, const int* ledge, const int* lifa) {
  return {.bfacel = bfacel,
          .fsufal = fsufal,
          .lfasul = lfasul,
          .fmarkl = fmarkl,
          .fanew = fanew,
          .fsnew = fsnew,
          .lfnew = lfnew,
          .mknew = mknew,
          .lfacn = lfacn,
          .lelen = lelen,
          .cmpco = cmpco,
          .head = head,
          .ledge = ledge,
          .lifa = lifa};
}

dravik::detail::ReadOnly<dravik::detail::InsertionLists> dravik::detail::reconnection_cavity(
    const int* nfsup, const int* fasup, const int* nesup, const int* elsup, int* imem,
    const int* nstat, int* istat, int* ierro) {
  return {.nfsup = nfsup,
          .fasup = fasup,
          .nesup = nesup,
          .elsup = elsup,
          .imem = imem,
          .nstat = *nstat,
          .istat = istat,
          .ierro = ierro};
}

dravik::detail::ReadOnly<dravik::detail::DriverCounts> dravik::detail::reconnection_counts(
    const int* nfacel, const int* nfnew, const int* nfnews, const int* ncomp, const int* nhash,
    const int* nedgl, const int* nlifa) {
  return {.nfacel = nfacel,
          .nfnew = nfnew,
          .nfnews = nfnews,
          .ncomp = ncomp,
          .nhash = nhash,
          .nedgl = nedgl,
          .nlifa = nlifa};
}

extern "C" {

void inscavity(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode, const int* ncomp,
               const int* nfnew, const int* nfnews, const int* nfacel, const int* ipoi1,
               const int* bfacel, const int* fsufal, const int* lfasul, const int* fmarkl,
               const int* cmpco, const int* fanew, const int* fsnew, int* lfnew, const int* mknew,
               int* lfacn, int* lelen, const int* npoin, const int* mface, const int* melem,
               int* nface, int* nelem, const double* coord, const int* lpoib, int* bface,
               int* fsufa, int* lfasu, int* intmat, int* esuel, int* coltet, int* mark, int* pmark,
               int* fmark, int* tmark, double* velem, double* aface, const int* nesup,
               const int* elsup, const int* nfsup, const int* fasup, const int* nhash,
               const int* nedgl, const int* nlifa, const int* head, const int* ledge,
               const int* lifa, const int* nstat, int* istat, int* ierro, int* imem, int* istop) {
  (void)ichk, (void)istop;  // neither is used
  dravik::detail::reconnect_cavity(
      dravik::detail::reconnection_mesh(izor, ndimn, nnode, ipoi1, npoin, mface, melem, nface,
                                        nelem, coord, lpoib, bface, fsufa, lfasu, intmat, esuel,
                                        coltet, mark, pmark, fmark, tmark, velem, aface),
      dravik::detail::reconnection_cavity(nfsup, fasup, nesup, elsup, imem, nstat, istat, ierro),
      dravik::detail::reconnection_lists(bfacel, fsufal, lfasul, fmarkl, cmpco, fanew, fsnew, lfnew,
                                         mknew, lfacn, lelen, head, ledge, lifa),
      dravik::detail::reconnection_counts(nfacel, nfnew, nfnews, ncomp, nhash, nedgl, nlifa),
      nullptr);
}

void inscavity_full(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                    const int* ncomp, const int* nfnew, const int* nfnews, const int* nfacel,
                    const int* ipoi1, const int* bfacel, const int* fsufal, const int* lfasul,
                    const int* fmarkl, const int* cmpco, const int* fanew, const int* fsnew,
                    int* lfnew, const int* mknew, int* lfacn, int* lelen, const int* npoin,
                    const int* mface, const int* melem, int* nface, int* nelem, const double* coord,
                    const int* lpoib, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel,
                    int* coltet, int* mark, int* pmark, int* fmark, int* tmark, double* velem,
                    double* aface, const int* nesup, const int* elsup, const int* nfsup,
                    const int* fasup, const int* nhash, const int* nedgl, const int* nlifa,
                    const int* head, const int* ledge, const int* lifa, const int* nstat,
                    int* istat, int* ierro, int* imem, int* istop, const int* mfvoi, int* lfvoi,
                    const int* mednm, int* edgnm, const int* mfanm, int* facnm, const int* mfsul,
                    int* fasul, const int* mfsul2, int* fasul2, int* ilsul2, const int* mfvoi2,
                    int* lfvoi2) {
  dravik::detail::StepLists lists;
  dravik::detail::fill_link_lists(lists, mfvoi, lfvoi, mednm, edgnm, mfanm, facnm, mfsul, fasul,
                                  mfsul2, fasul2, ilsul2, mfvoi2, lfvoi2);
  (void)ichk, (void)istop;
  dravik::detail::reconnect_cavity(
      dravik::detail::reconnection_mesh(izor, ndimn, nnode, ipoi1, npoin, mface, melem, nface,
                                        nelem, coord, lpoib, bface, fsufa, lfasu, intmat, esuel,
                                        coltet, mark, pmark, fmark, tmark, velem, aface),
      dravik::detail::reconnection_cavity(nfsup, fasup, nesup, elsup, imem, nstat, istat, ierro),
      dravik::detail::reconnection_lists(bfacel, fsufal, lfasul, fmarkl, cmpco, fanew, fsnew, lfnew,
                                         mknew, lfacn, lelen, head, ledge, lifa),
      dravik::detail::reconnection_counts(nfacel, nfnew, nfnews, ncomp, nhash, nedgl, nlifa),
      &lists);
}

void cav3done0(int64_t* izor, const int* ipoi1, const int* ndimn, const int* nnode,
               const int* npoin, const int*, int* nface, const int* nelem, const double* coord,
               int* bface_, int* fsufa_, int* lfasu, int* intmat_, int* esuel_, int*, int* fmark,
               int*, const int* nfacel, const int* bfacel, const int* fsufal, const int* lfasul,
               const int* nfnew, const int* fanew_, const int* fsnew_, const int* nesup,
               const int* elsup, const int* nhash, const int* nedgl, const int* nlifa,
               const int* head, const int* ledge, const int* lifa, int* ierro) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  const auto fanew = dravik::table(fanew_, *nnode);
  const auto fsnew = dravik::table(fsnew_, *nnode);
  const auto bfl = dravik::table(bfacel, *nnode);
  *ierro = 0;
  const int f = ++*nface;
  fmark[f - 1] = 0;
  lfasu[f - 1] = lfasul[fanew(4, 1) - 1];
  for (int v = 1; v <= 3; ++v) bface(v, f) = fanew(v, 1);
  for (int v = 1; v <= 4; ++v) fsufa(v, f) = 0;
  const int lfacn[2] = {f, 0};
  const int w = -fsnew(4, 2);
  const int p = w >= 1 ? getvoyfac(intmat.col(w), fanew.col(1)) : 0;
  if (p < 1) {
    *ierro = 1;
    return;
  }
  esuel(p, w) = -f;
  bface(4, f) = w;
  fsufa(4, f) = 0;
  for (int k = 1; k <= 3; ++k) {
    const int edgloc[2] = {edge_end(fanew.col(1), k, 0), edge_end(fanew.col(1), k, 1)};
    const auto e = hash_type(izor, edgloc[0], edgloc[1]);
    const int typ = e.found ? e.typ : 0, one = 1;
    int ierr = 0;
    setextedg(ipoi1, nnode, npoin, nface, nfacel, nfnew, bface_, fsufa_, bfacel, fsufal, fanew_,
              fsnew_, lfacn, &one, edgloc, &typ, nhash, nedgl, nlifa, head, ledge, lifa, &ierr);
    DRAVIK_PASS_IERRO(ierr, *ierro = 1);
  }
  for (int k = 1; k <= *nfacel; ++k) bface(1, bfl(4, k)) = 0;
  for (int k = 0; k < *nesup; ++k) intmat(1, elsup[k]) = 0;
  chkvoi("INSCAVITY3Done0", ndimn, nnode, npoin, nelem, nface, coord, intmat_, esuel_, bface_,
         fsufa_, lfasu, &w, ierro, 15);
  DRAVIK_PASS_IERRO(*ierro);
  chkitface(ndimn, nnode, nface, nface, bface_, fsufa_, lfasu, nelem, intmat_, esuel_, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  const int icall = 0;
  checkhashefr(izor, &icall, ipoi1, nnode, nface, nface, bface_, fsufa_, lfasu, ierro);
}

void chkte2fanei(const int* ipoi1, const int* nnode, const int*, const int*, const int*, const int*,
                 const int*, const int*, const int* fanew_, const int* fsnew_, const int* lfnew,
                 int* lelen, const int* ifa) {
  const auto fanew = dravik::table(fanew_, *nnode);
  const auto fsnew = dravik::table(fsnew_, *nnode);
  const int e = lelen[*ifa - 1];
  for (int k = 1; k <= 3; ++k) {
    const int n = fsnew(k, *ifa);
    if (n < 1 || lelen[n - 1] != 0) continue;
    if (lfnew[n - 1] == 1 || holds(fanew.col(n), *ipoi1)) lelen[n - 1] = e;
  }
}

void setintfac(const int* ipoi1, const int* nnode, const int*, const int*, const int* intmat_,
               int* esuel_, const int*, const int*, const int* lelen, const int* ifa,
               const int* ifoi, const int* edgloc, int* ierro) {
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  *ierro = 0;
  if (edgloc[0] == *ipoi1 || edgloc[1] == *ipoi1) return;
  const int e = *ifa >= 1 ? lelen[*ifa - 1] : 0;
  const int g = *ifoi >= 1 ? lelen[*ifoi - 1] : 0;
  if (e == g) return;
  const int face[3] = {edgloc[0], edgloc[1], *ipoi1};
  if (e > 0) {
    const int p = getvoyfac(intmat.col(e), face);
    if (p < 1) {
      *ierro = 1;
      return;
    }
    esuel(p, e) = g;
  }
  if (g >= 1) {
    const int p = getvoyfac(intmat.col(g), face);
    if (p < 1) {
      *ierro = 1;
      return;
    }
    esuel(p, g) = e;
  }
}

void insitface(const int* nnode, const int*, const int*, const int* nelem, const int* nele0,
               int* bface_, int* fsufa_, int* intmat_, int* esuel_, int* mark, int* pmark,
               int* fmark, const int* nitfa, const int* litfa, int* ierro) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  *ierro = 0;
  const int stamp = ++*mark;
  for (int i = 0; i < *nitfa; ++i)
    for (int v = 1; v <= 3; ++v) pmark[bface(v, litfa[i]) - 1] = stamp;
  for (int e = *nele0 + 1; e <= *nelem; ++e)
    for (int k = 1; k <= 4; ++k) {
      const int w = esuel(k, e);
      if (w <= 0) continue;
      int face[3];
      bool stamped = true;
      for (int v = 0; v < 3; ++v) {
        face[v] = intmat(lnofa[k - 1][v], e);
        stamped = stamped && pmark[face[v] - 1] == stamp;
      }
      if (!stamped) continue;
      for (int i = 0; i < *nitfa; ++i) {
        const int f = litfa[i];
        int ok = 0, orien = 0;
        chkfa2(face, bface.col(f), &ok, &orien);
        if (ok == 0) continue;
        int q = 1;
        while (q <= 4 && esuel(q, w) != e) ++q;
        // The tetrahedron across must name this one back; a one-sided link is a broken
        // database, reported like a missing face.
        if (q > 4) {
          (say(" ## missing back link to tet ") << e << " from " << w).write();
          *ierro = 1;
          return;
        }
        esuel(k, e) = -f;
        esuel(q, w) = -f;
        bface(4, f) = orien == 0 ? e : w;
        fsufa(4, f) = orien == 0 ? w : e;
        fmark[f - 1] = stamp;
        break;
      }
    }
  for (int i = 0; i < *nitfa; ++i) {
    const int f = litfa[i];
    if (fmark[f - 1] == stamp) continue;
    (say(" nitfa = ") << *nitfa).write();
    (say(" ## missing internal face ") << f << " = " << bface(1, f) << bface(2, f) << bface(3, f))
        .write();
    *ierro = 1;
    return;
  }
}

int getvoyedg(const int* bface, const int* edge) {
  const int a = edge[0], b = edge[1];
  const int p1 = bface[0], p2 = bface[1], p3 = bface[2];
  if ((p1 == a && p2 == b) || (p2 == a && p1 == b)) return 3;
  if ((p2 == a && p3 == b) || (p3 == a && p2 == b)) return 1;
  if ((p3 == a && p1 == b) || (p1 == a && p3 == b)) return 2;
  (say("  ## ERROR: GETVOYEDG FACE ") << p1 << p2 << p3).write();
  (say("  DOES NOT CONTAIN EDGE ") << a << b).write();
  return 0;
}

int getvoyfac(const int* intmat, const int* bface) {
  for (int i = 0; i < 4; ++i)
    if (!holds(bface, intmat[i])) return i + 1;
  (say("  ## ERROR: GETVOYFAC TET ") << intmat[0] << intmat[1] << intmat[2] << intmat[3]).write();
  (say("  DOES NOT CONTAIN FACE ") << bface[0] << bface[1] << bface[2]).write();
  return 0;
}

int getvoyele(const int* esuel, const int* ielem) {
  for (int i = 0; i < 4; ++i)
    if (esuel[i] == *ielem) return i + 1;
  (say("  ## ERROR: GETVOYELE ESUEL ") << esuel[0] << esuel[1] << esuel[2] << esuel[3]).write();
  (say("  DOES NOT CONTAIN ELEM ") << *ielem).write();
  return 0;
}

void chkmshfull(const int* ipoi1, int64_t* izor, const int* ndimn, const int* nnode,
                const int* npoin, const int* nface, const int* nelem, const double* coord,
                int* bface, int* fsufa, const int* lfasu, const int* intmat, const int* esuel,
                int* ierro) {
  *ierro = 0;
  for (int e = 1; e <= *nelem; ++e) {
    // A deleted slot has nothing to check.
    if (intmat[*nnode * (e - 1)] <= 0) continue;
    chkvoi(kCheckName, ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
           &e, ierro, sizeof kCheckName - 1);
    DRAVIK_PASS_IERRO(*ierro, *ierro = 1);
  }
  const int one = 1, icall = 0;
  chkitface(ndimn, nnode, &one, nface, bface, fsufa, lfasu, nelem, intmat, esuel, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  checkhashefr(izor, &icall, ipoi1, nnode, &one, nface, bface, fsufa, lfasu, ierro);
}

void dbgwrtet(const char* tag, const int*, const int* nnode, const int* nelem, const int* itet,
              const int* intmat, const int* esuel, int tag_len) {
  if (*itet < 1 || *itet > *nelem) return;
  const std::string t(tag, static_cast<std::size_t>(std::max(tag_len, 0)));
  print_row(t.c_str(), *itet, intmat + *nnode * (*itet - 1), 4, "");
  print_row(t.c_str(), *itet, esuel + *nnode * (*itet - 1), 4, "");
}

void dbgwrfac(const char* tag, const int*, const int* nnode, const int* nface, const int* ifac,
              const int* bface, const int* fsufa, int tag_len) {
  if (*ifac < 1 || *ifac > *nface) return;
  const std::string t(tag, static_cast<std::size_t>(std::max(tag_len, 0)));
  print_row(t.c_str(), *ifac, bface + *nnode * (*ifac - 1), 4, "");
  print_row(t.c_str(), *ifac, fsufa + *nnode * (*ifac - 1), 4, "");
}

}  // extern "C"

void dravik::detail::fill_link_lists(StepLists& lists, const int* mfvoi, int* lfvoi,
                                     const int* mednm, int* edgnm, const int* mfanm, int* facnm,
                                     const int* mfsul, int* fasul, const int* mfsul2, int* fasul2,
                                     int* ilsul2, const int* mfvoi2, int* lfvoi2) {
  lists.mfvoi = *mfvoi, lists.lfvoi = lfvoi, lists.mednm = *mednm, lists.edgnm = edgnm;
  lists.mfanm = *mfanm, lists.facnm = facnm, lists.mfsul = *mfsul, lists.fasul = fasul;
  lists.mfsul2 = *mfsul2, lists.fasul2 = fasul2, lists.ilsul2 = ilsul2;
  lists.mfvoi2 = *mfvoi2, lists.lfvoi2 = lfvoi2;
}
