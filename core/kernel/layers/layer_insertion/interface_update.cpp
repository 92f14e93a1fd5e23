#include <algorithm>
#include <string>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/hash_kernel.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"
#include "core/kernel/layers/layer_insertion/layer_detail.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;

using dravik::detail::kFreeColour;
using dravik::detail::layer_colour;
using dravik::detail::same_edge;
constexpr int kHashHeads = 8;
constexpr int kHashRecords = 512;
// What itftopo returns when no column is left for a new face.
constexpr int kNoColumnLeft = 100;

// The hashes of one update, handed from itfupdate to itftopo.
struct UpdateWork {
  int face_heads[kHashHeads], faces[6 * kHashRecords];
  int levoi[3 * kHashRecords], lstor[kHashRecords];
  int edge_heads[kHashHeads], edges[6 * kHashRecords];
};
struct UpdateLists : dravik::WorkUse<UpdateWork> {
  static constexpr char name[] = "ITFUPDATE HASHES";
};
// The references of the columns a failed rebuild had claimed, to give back.
struct ClaimedRefs : dravik::WorkUse<int> {
  static constexpr char name[] = "ITFTOPO CLAIMED COLUMNS";
};

[[noreturn]] void topology_stop() { dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY); }

// The rebuild's state, so that every returning failure gives back what it had claimed.
class Rebuild {
 public:
  Rebuild(int nele0, int nelem, int* coltet, int* nfabo, int* lfabo, int* saved)
      : nele0_(nele0),
        nelem_(nelem),
        coltet_(coltet),
        nfabo_(nfabo),
        lfabo_(lfabo),
        saved_(saved),
        nfabo0_(*nfabo) {}
  // A fresh column for a new face: its number, or 0 when the database is full.
  int claim(int mfabo, int ref) {
    if (*nfabo_ >= mfabo) return 0;
    const int f = ++*nfabo_;
    saved_[f - nfabo0_ - 1] = lfabo_[f - 1];
    lfabo_[f - 1] = ref;
    return f;
  }
  // The new tetrahedra back to the free volume, the claimed columns given back.
  void undo() {
    itferror(&nele0_, &nelem_, coltet_);
    for (int f = nfabo0_ + 1; f <= *nfabo_; ++f) lfabo_[f - 1] = saved_[f - nfabo0_ - 1];
    *nfabo_ = nfabo0_;
  }

 private:
  int nele0_, nelem_;
  int* coltet_;
  int *nfabo_, *lfabo_, *saved_;
  int nfabo0_;
};

}  // namespace

extern "C" {

void itferror(const int* nele0, const int* nelem, int* coltet) {
  for (int ie = *nele0 + 1; ie <= *nelem; ++ie) coltet[ie - 1] = kFreeColour;
}

void itftopo(const int* ndimn, const int* nnode, const int* npoin, const int* nele0,
             const int* nelem, const int* /*nface*/, const int* ip, const int* npoi1,
             const double* coord, const int* bface, const int* fsufa, const int* lfasu,
             const int* intmat, const int* esuel, int* coltet, const int* ndomn, const int* tagvol,
             const int* nhshf, const int* lefac, int* levoi, int* lstor, const int* nhash,
             const int* mstor, int* nhshe, int* hshed, int* leedg, const int* mfabo, int* nfabo,
             int* bfabo, int* fsubo, int* lfabo, int* fbabo, int* mark, int* fmark,
             const int* nlist, const int* list, const int* nline, const int* line, const int* iprt,
             int* ierro) {
  (void)bface, (void)fsufa, (void)lfasu;
  const auto im = dravik::table<4>(intmat);
  const auto lf = dravik::table<6>(lefac);
  const auto lv = dravik::table<3>(levoi);
  const auto he = dravik::table<6>(leedg);
  const auto bf = dravik::table<4>(bfabo);
  const auto fs = dravik::table<4>(fsubo);
  const auto ln = dravik::table<2>(line);
  const int n = *nhshf;
  *ierro = 0;
  auto vertex = [&](int s, int i) { return im(lnofa[lf(5, i) - 1][s - 1], lf(4, i)); };
  auto edge_end = [&](int e, int k, int i) { return vertex(tri_lnoed[k - 1][e], i); };

  dravik::WorkLease<ClaimedRefs> saved(static_cast<size_t>(n) + 1);
  Rebuild rebuild(*nele0, *nelem, coltet, nfabo, lfabo, saved.data());

  // The hash routines take their sizes by writable address; they only read them.
  int heads = *nhash, room = *mstor;
  // Links between the new faces.
  kr_inihshefr(&heads, nhshe, hshed);
  for (int i = 1; i <= n; ++i) {
    lstor[i - 1] = 0;
    for (int k = 1; k <= 3; ++k) lv(k, i) = 0;
    if (*iprt == 1)
      (say(" itf-topo bface ") << vertex(1, i) << vertex(2, i) << vertex(3, i)).write();
    for (int k = 1; k <= 3; ++k) {
      int a = edge_end(0, k, i), b = edge_end(1, k, i), fi = i, kk = k, rec = 0, err = 0;
      kr_addhshefr(&a, &b, &fi, &kk, &heads, &room, nhshe, hshed, leedg, &rec, &err);
      if (err != 0) {
        say("  ## ERROR: ITFTOPO: ISSUE WITH HASH TAB ").write();
        rebuild.undo();
        *ierro = 1;
        return;
      }
      const int count = he(3, rec);
      if (count == 2) {
        const int i2 = he(4, rec), k2 = he(5, rec);
        lv(k, i) = i2;
        lv(k2, i2) = i;
      } else if (count > 2) {
        (say("  ## ERROR: ITFTOPO: MULTI-CONNECTED ITF FOUND  ")).write();
        (say("  EDGE ") << a << b << " SEEN " << count).write();
        rebuild.undo();
        *ierro = 2;
        return;
      }
    }
  }
  if (*iprt == 1) {
    int external = 0, internal = 0;
    for (int r = 1; r <= *nhshe; ++r) (he(3, r) == 1 ? external : internal) += 1;
    (say(" ip,npoi1 ") << *ip << *npoi1).write();
    (say(" number of edges           ") << *nhshe).write();
    (say(" number of external  edges ") << external).write();
    (say(" number of internal edges  ") << internal).write();
  }

  ++*mark;
  for (int l = 0; l < *nlist; ++l)
    if (list[l] > 0) fmark[list[l] - 1] = *mark;

  // The border of the surface cavity: each edge a kept face or the open border still needs.
  for (int l = 0; l < *nlist; ++l) {
    const int f = list[l];
    if (f <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      int a = bf(tri_lnoed[k - 1][0], f), b = bf(tri_lnoed[k - 1][1], f);
      const int g = fs(k, f);
      bool needed;
      if (g >= 1) {
        needed = fmark[g - 1] != *mark;
      } else if (*nline >= 1) {
        needed = true;
        for (int e = 1; e <= *nline && needed; ++e) needed = !same_edge(a, b, ln(1, e), ln(2, e));
      } else {
        needed = a != *ip && b != *ip;
      }
      if (!needed) continue;
      int rec = 0, err = 0;
      kr_findhshefr(&a, &b, &heads, nhshe, hshed, leedg, &rec, &err);
      if (rec == 0) {
        (say("  ## ERROR: ITFTOPO: MISSING AN EDGE ") << a << b).write();
        (say("  IP ") << *ip << " NPOI1 " << *npoi1).write();
        (say("  IE ") << k << " IFO " << f << "NLIST " << *nlist).write();
        (say("  VOIS ") << g).write();
        (say("  --- Interface faces ==> new set of bfabo faces ") << n).write();
        for (int i = 1; i <= n; ++i)
          (say("  itf-face  ") << vertex(1, i) << vertex(2, i) << vertex(3, i)).write();
        say("  --- volume cavity ").write();
        for (int ie = *nele0 + 1; ie <= *nelem; ++ie) {
          auto t = say(" intmat ");
          t << ie;
          for (int s = 1; s <= 4; ++s) t << im(s, ie);
          for (int s = 1; s <= 4; ++s) t << esuel[4 * (ie - 1) + s - 1];
          (t << coltet[ie - 1]).write();
        }
        say("  --- surface bfabo cavity ").write();
        for (int m = 0; m < *nlist; ++m) {
          if (list[m] <= 0) continue;
          auto t = say(" bfabo ");
          t << list[m];
          for (int s = 1; s <= 4; ++s) t << bf(s, list[m]);
          for (int s = 1; s <= 4; ++s) t << fs(s, list[m]);
          t.write();
        }
        say("  --- line cavity ").write();
        for (int e = 1; e <= *nline; ++e) (say(" edge ") << ln(1, e) << ln(2, e)).write();
        kr_prthshefr(&heads, &room, nhshe, hshed, leedg);
        rebuild.undo();
        // Dumps of fixed names: only when debugging was asked for.
        if (dbugf >= 1) {
          static constexpr char kTopo[] = "itf-topo.meshb";
          zmfwrtmshsurfref(kTopo, ndimn, npoin, nfabo, coord, bfabo, lfabo,
                           static_cast<int>(sizeof kTopo - 1));
        }
        *ierro = 1;
        return;
      }
      if (he(3, rec) >= 2) {
        (say("  ## ERROR: ITFTOPO: MULTI-CONNECTED EDGE CREATED ") << a << b).write();
        rebuild.undo();
        *ierro = 1;
        return;
      }
      const int i2 = he(4, rec), k2 = he(5, rec);
      lv(k2, i2) = g >= 1 ? -g : 0;
      if (a == *ip || b == *ip) continue;
      if (lstor[i2 - 1] != 0) {
        (say("  ## ERROR: ITFTOPO: DUPLICATE LSTOR ") << lstor[i2 - 1]).write();
        (say("  CURRENT CHOICE ") << f).write();
        (say("  POINTS ") << *ip << *npoi1).write();
        say("  TODO => REPORT CASE ").write();
        topology_stop();
      }
      const int col = rebuild.claim(*mfabo, lfabo[f - 1]);
      if (col == 0) {
        (say("  ## ERROR : ITFTOPO: INCREASE MFACE ") << *mfabo).write();
        rebuild.undo();
        *ierro = kNoColumnLeft;
        return;
      }
      lstor[i2 - 1] = col;
    }
  }
  for (int i = 1; i <= n; ++i) {
    if (lstor[i - 1] != 0) continue;
    const int col = rebuild.claim(*mfabo, -1);
    if (col == 0) {
      (say("  ## ERROR : ITFTOPO: INCREASE MFACE ") << *mfabo).write();
      rebuild.undo();
      *ierro = kNoColumnLeft;
      return;
    }
    lstor[i - 1] = col;
  }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 3; ++k) {
      const int nb = lv(k, i);
      if (nb > 0 && lstor[nb - 1] == lstor[i - 1]) {
        (say("  ## ERROR: ITFTOPO: VIEWING ITSELF ") << i << k).write();
        (say("  CURRENT CHOICE  ") << nb << "  number of faces " << n).write();
        kr_prthshefr(&heads, &room, nhshe, hshed, leedg);
        (say("  levoi(i,ie) ") << nb).write();
        (say("  ie          ") << i).write();
        (say("  lstor(levoi(i,ie)) ") << lstor[nb - 1]).write();
        (say("  lstor(ie)          ") << lstor[i - 1]).write();
        (say("  POINTS ") << *ip << *npoi1).write();
        say("  TODO => REPORT CASE ").write();
        topology_stop();
      }
    }

  // Write the columns and re-link the kept faces around the cavity.
  for (int i = 1; i <= n; ++i) {
    const int f = lstor[i - 1];
    bf(4, f) = lf(4, i);
    fs(4, f) = lf(5, i);
    for (int s = 1; s <= 3; ++s) {
      fs(s, f) = 0;
      bf(s, f) = vertex(s, i);
    }
    for (int k = 1; k <= 3; ++k) {
      fbabo[bf(k, f) - 1] = f;
      const int nb = lv(k, i);
      if (nb > 0) {
        fs(k, f) = lstor[nb - 1];
      } else if (nb < 0) {
        const int g = -nb;
        fs(k, f) = g;
        const int a = bf(tri_lnoed[k - 1][0], f), b = bf(tri_lnoed[k - 1][1], f);
        int kk = 0;
        for (int e = 1; e <= 3 && kk == 0; ++e)
          if (same_edge(a, b, bf(tri_lnoed[e - 1][0], g), bf(tri_lnoed[e - 1][1], g))) kk = e;
        if (kk == 0) {
          say("  ## ERROR: ITFTOPO: INVALID DATA BASE ").write();
          (say("  LOOKING FOR EDGE ") << a << b).write();
          (say(" FACE ") << f << "=" << bf(1, f) << bf(2, f) << bf(3, f)).write();
          (say(" FACE ") << g << "=" << bf(1, g) << bf(2, g) << bf(3, g)).write();
          topology_stop();
        }
        fs(kk, g) = f;
      }
    }
  }

  ++*mark;
  for (int i = 1; i <= n; ++i) {
    const int f = lstor[i - 1];
    fmark[f - 1] = *mark;
    int err = 0;
    static constexpr char kName[] = "itftopo";
    chkitffa(kName, ndimn, nnode, npoin, nelem, nfabo, coord, intmat, esuel, coltet, bfabo, fsubo,
             lfabo, ndomn, tagvol, &f, &err, static_cast<int>(sizeof kName - 1));
    if (err != 0) {
      say("  ## FATAL ERROR: ITFTOPO: INVALID CONFIGURATION CREATED ").write();
      (say("  NPOI1 ") << *npoi1 << " IP " << *ip).write();
      topology_stop();
    }
  }
  for (int l = 0; l < *nlist; ++l) {
    const int f = list[l];
    if (f > 0 && fmark[f - 1] != *mark) bf(1, f) = 0;
  }
}

}  // extern "C"

namespace dravik::detail {

int update_interface(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                     const ReadOnly<LinesSurfaces>& lines, const Measures& meas, const Stamps& st,
                     const LayerSurfaces& lay, const LayerGrowth& g, int* fbabo,
                     const LayerCavityLists& cav, const InterfaceInsertion& in) {
  int code = 0;
  const auto im = dravik::table<4>(mesh.intmat);
  const auto ev = dravik::table<4>(mesh.esuel);
  const auto bf = dravik::table<4>(lay.bfabo);
  const auto fs = dravik::table<4>(lay.fsubo);
  for (int ie = in.nele0 + 1; ie <= *mesh.nelem; ++ie)
    if (im(1, ie) > 0)
      for (int s = 1; s <= 4; ++s) st.base[im(s, ie) - 1] = ie;
  for (int f = in.nfac0 + 1; f <= *mesh.nface; ++f) g.la.colfac[f - 1] = 0;

  auto stamp_listed = [&] {
    ++*st.mark;
    for (int l = 0; l < in.nlist; ++l)
      if (in.list[l] > 0)
        for (int s = 1; s <= 3; ++s) st.pmark[bf(s, in.list[l]) - 1] = *st.mark;
  };
  auto stamped = [&](int ie) {
    int c = 0;
    for (int s = 1; s <= 4; ++s) c += st.pmark[im(s, ie) - 1] == *st.mark;
    return c;
  };
  // Which vertices of ie hold those of face f (flags by local vertex); how many of f are held.
  auto match = [&](int ie, int f, bool* held) {
    int count = 0;
    for (int s = 1; s <= 3; ++s) {
      bool found = false;
      for (int v = 1; v <= 4; ++v)
        if (im(v, ie) == bf(s, f)) held[v - 1] = found = true;
      count += found;
    }
    return count;
  };

  if (in.ivol == 1) {
    stamp_listed();
    if (*mesh.nelem <= in.nele0) return code;
    for (int ie = in.nele0 + 1; ie <= *mesh.nelem; ++ie) {
      if (g.tracing()) {
        (say("check tet ") << ie).write();
        (say("tet : ") << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie)).write();
      }
      if (im(1, ie) < 1) {
        if (g.tracing()) say("tet not ok").write();
        continue;
      }
      if (stamped(ie) < 3 || in.nlist <= 0) continue;
      for (int l = 0; l < in.nlist; ++l) {
        const int f = in.list[l];
        if (f <= 0) continue;
        bool held[4] = {false, false, false, false};
        if (match(ie, f, held) != 3) continue;
        bf(4, f) = ie;
        if (g.tracing()) (say("bfabo 4 for ifabo") << f << " is " << ie).write();
        int off = 0;
        for (int v = 1; v <= 4 && off == 0; ++v)
          if (!held[v - 1]) off = v;
        if (off == 0) {
          (say("## ERROR itfupdate : wrong topology ")
           << 4 << " onfa " << held[0] << held[1] << held[2] << held[3])
              .write();
          topology_stop();
        }
        fs(4, f) = off;
      }
    }
    return code;
  }

  if (in.inor != 0) {
    stamp_listed();
    if (in.iblnd != 0) return code;
    for (int ie = in.nele0 + 1; ie <= *mesh.nelem; ++ie) {
      if (im(1, ie) <= 0 || stamped(ie) < 3) continue;
      for (int l = 0; l < in.nlist; ++l) {
        const int f = in.list[l];
        bool held[4] = {false, false, false, false};
        if (f <= 0 || match(ie, f, held) != 3) continue;
        if (in.iprt == 1) {
          (say(" coltet(ie)      ") << meas.coltet[ie - 1]).write();
          (say(" reflay(ilahyer) ") << in.clayer).write();
        }
        meas.coltet[ie - 1] = in.clayer;
        break;
      }
    }
  }
  if (in.iprt == 1) {
    (say(" clayer ") << in.clayer).write();
    // The caller's list holds mesup entries: the new tetrahedra past it are not listed.
    const int fresh = std::max(0, *mesh.nelem - in.nele0);
    *cav.nesup = std::min(fresh, cav.mesup);
    for (int i = 1; i <= *cav.nesup; ++i) cav.elsup[i - 1] = in.nele0 + i;
  }

  code = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<UpdateLists> lease(1);
    UpdateWork& w = lease[0];
    int heads = kHashHeads, cap = kHashRecords, count = 0;
    kr_inihshbfa(&heads, &count, w.face_heads);
    for (int ie = in.nele0 + 1; ie <= *mesh.nelem && code == 0; ++ie) {
      if (im(1, ie) <= 0 || meas.coltet[ie - 1] != in.clayer) continue;
      for (int j = 1; j <= 4; ++j) {
        const int ivoi = ev(j, ie);
        if (ivoi <= 0 || layer_colour(lines.tagvol, meas.coltet[ivoi - 1])) continue;
        int a = im(lnofa[j - 1][0], ie), b = im(lnofa[j - 1][1], ie), c = im(lnofa[j - 1][2], ie);
        int e = ie, jj = j, rec = 0, err = 0;
        kr_addhshbfa(&a, &b, &c, &e, &jj, &heads, &cap, &count, w.face_heads, w.faces, &rec, &err);
        if (err != 0) {
          (say("  ## ERROR: UPDATEITFBO: HASH TAB FULL ") << in.ip).write();
          itferror(&in.nele0, mesh.nelem, meas.coltet);
          code = 501;
          break;
        }
      }
    }
    if (code != 0) return;
    if (in.iprt == 1) {
      (say(" number of itf faces     ") << count).write();
      (say(" initial number of faces ") << in.nlist).write();
      (say(" nface0,nface ") << in.nfac0 << *mesh.nface).write();
    }
    int nhshe = 0;
    itftopo(&mesh.ndimn, &mesh.nnode, mesh.npoin, &in.nele0, mesh.nelem, mesh.nface, &in.ip,
            &in.npoi1, mesh.coord, bnd.bface, bnd.fsufa, bnd.lfasu, mesh.intmat, mesh.esuel,
            meas.coltet, lines.ndomn, lines.tagvol, &count, w.faces, w.levoi, w.lstor, &heads, &cap,
            &nhshe, w.edge_heads, w.edges, g.mfabo, lay.nfabo, lay.bfabo, lay.fsubo, g.la.lfabo,
            fbabo, st.mark, st.fmark, &in.nlist, in.list, &in.nline, in.line, &in.iprt, &code);
    // Every later point would fail the same way: the layers stop here, and so does the run.
    if (code == kNoColumnLeft) {
      (say("  ## ERROR: ITFUPDATE: THE INTERFACE FACES FILL THEIR STORAGE AT LAYER ") << in.ilayer)
          .write();
      dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    }
  });
  return code;
}

}  // namespace dravik::detail

extern "C" {

void itfupdate(const int* ilayer, const int* clayer, const int* iblnd, const int* ndimn,
               const int* nnode, const int* npoin, const int* nboun, const int* nele0,
               const int* nelem, const int* nfac0, const int* nface, const int* ip,
               const int* npoi1, const int* inor, const double* coord, const int* /*colpoi*/,
               const int* /*lpoib*/, int* base, int* fbabo, const int* intmat, const int* esuel,
               int* coltet, const int* bface, const int* fsufa, const int* lfasu, int* colfac,
               const int* ndomn, const int* tagvol, const int* mfabo, int* nfabo, int* bfabo,
               int* fsubo, int* lfabo, int* mark, int* pmark, int* /*tmark*/, int* fmark,
               const int* mesup, int* nesup, int* elsup, int* ilsup, const int* nlist,
               const int* list, const int* nline, const int* line, const int* ivol, const int* iprt,
               int* ierro) {
  using namespace dravik::detail;
  const LayerGrowth g{.la = {.colfac = colfac, .lfabo = lfabo}, .mfabo = mfabo};
  *ierro = update_interface({.ndimn = *ndimn,
                             .nnode = *nnode,
                             .npoin = npoin,
                             .nelem = nelem,
                             .nface = nface,
                             .nboun = nboun,
                             .coord = coord,
                             .intmat = intmat,
                             .esuel = esuel},
                            {.bface = bface, .lfasu = lfasu, .fsufa = fsufa},
                            {.ndomn = ndomn, .tagvol = tagvol}, {.coltet = coltet},
                            {.base = base, .pmark = pmark, .fmark = fmark, .mark = mark},
                            {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}, g, fbabo,
                            {.mesup = *mesup, .nesup = nesup, .elsup = elsup, .ilsup = ilsup},
                            {.ilayer = *ilayer,
                             .clayer = *clayer,
                             .iblnd = *iblnd,
                             .nele0 = *nele0,
                             .nfac0 = *nfac0,
                             .ip = *ip,
                             .npoi1 = *npoi1,
                             .inor = *inor,
                             .nlist = *nlist,
                             .list = list,
                             .nline = *nline,
                             .line = line,
                             .ivol = *ivol,
                             .iprt = *iprt});
}

}  // extern "C"
