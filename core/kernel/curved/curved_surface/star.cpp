// The star of a point over a cavity of curved faces: every boundary edge of the cavity not yet
// joined to the point is the base of one new face. Exterior points are registered once each,
// found again through their stamp (pmark = mark + record), and give their new edge to the point
// a node (reused when the edge is kept). The new faces are linked to each other across those
// edges; the line edges the star replaces enter the operation's hash as line edges.
#include "core/kernel/curved/curved_surface/star.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/hash_kernel.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace dravik::detail {

BackgroundFaces background_faces(const int* npobk, const int* nfabk, const int* bfabk,
                                 const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                                 const double* coobk, const double* metbk) {
  return BackgroundFaces{.npobk = *npobk,
                         .nfabk = *nfabk,
                         .bfabk = bfabk,
                         .lfabk = lfabk,
                         .fsubk = fsubk,
                         .marbk = marbk,
                         .fmrbk = fmrbk,
                         .coobk = coobk,
                         .metbk = metbk};
}

int background_germ(const BackgroundFaces& bk, const double* x) {
  if (bk.grid != nullptr) return bk.grid->near(x);
  for (int f = 1; f <= bk.nfabk; ++f)
    if (bk.bfabk[4 * static_cast<std::ptrdiff_t>(f - 1)] > 0) return f;
  return 0;
}

namespace {

// Marks of the line edges already chained, kept per thread between calls.
struct StarLineTags {
  std::vector<int> tag;
};

using ffmt::List;

[[noreturn]] void end_star(const char* text, int code) {
  (List() << text).write();
  std::fflush(stdout);
  raise_exit(code);
}

class StarBuilder {
 public:
  StarBuilder(const CavitySurface& s, CavityLists& c, StarPoints& pts, int& mark, int* fmark,
              const BackgroundFaces& bk, OperationHash& h, Star& st, const StarRequest& rq)
      : s_(s), c_(c), p_(pts), mark_(mark), fmark_(fmark), bk_(bk), h_(h), st_(st), rq_(rq) {}

  int run(int& imem) {
    if (rq_.doveri >= 1) {
      const int code = verify_curved_cavity(s_, c_, mark_, fmark_, p_.pmark, rq_.ipins, rq_.mwork,
                                            rq_.iwork, rq_.jmin, rq_.iprt, rq_.ngrow, imem);
      if (imem >= 1) {
        if (rq_.iprt >= 1) (List() << " ## mpdel insufficient, recompile").write();
        return 0;
      }
      if (code >= 1) return code;
    }
    ibasb_ = background_germ(bk_, p_.coord + s_.ndimn * (rq_.ipins - 1));
    if (ibasb_ == 0) {
      (List() << " ## proto_p2etoil2d NOT A SINGLE VALID FACE IN BACK MESH" << bk_.nfabk).write();
      end_star("", DRAVIK_EXIT_ERROR);
    }
    if (rq_.doveri <= 0) {
      ++mark_;
      for (int i = 0; i < c_.nfsup; ++i)
        if (c_.fasup[i] >= 1 && c_.fasup[i] <= s_.nface) fmark_[c_.fasup[i] - 1] = mark_;
    }
    if (const int code = kept_edges()) return code;
    gnorfa(&bk_.npobk, bk_.coobk, bk_.bfabk + 4 * (ibasb_ - 1), norma_);
    if (const int code = germs(imem); code != 0 || imem != 0) return code;
    if (const int code = new_faces(imem); code != 0 || imem != 0) return code;
    if (const int code = replace_line_edges()) return code;
    link_new_faces();
    if (rq_.iprt >= 1) {
      (List() << " ---------------- proto_p2etoil2d end").write();
      (List() << " new faces:" << st_.nfopt).write();
    }
    return 0;
  }

 private:
  bool alive(int f) const { return s_.bface(1, f) > 0; }
  bool exterior(int k, int f) const {
    const int n = s_.fsufa(k, f);
    return !(n >= 1 && n <= s_.nface && fmark_[n - 1] >= mark_);
  }
  bool line(int p1, int p2) const { return line_edge_position(p1, p2, c_.nline, c_.linep.p); }
  int record(int p) const { return p_.pmark[p - 1] - mark_; }

  int kept_edges() {
    st_.nwipo = 0;
    for (int i = 1; i <= 2; ++i) st_.lwipo(1, i) = st_.lwipo(2, i) = 0;
    for (int i = 0; i < c_.nfsup; ++i) {
      const int f = c_.fasup[i];
      if (!alive(f)) continue;
      for (int k = 1; k <= 3; ++k) {
        const int p1 = s_.bface(kEdgeEnds[k - 1][0], f), p2 = s_.bface(kEdgeEnds[k - 1][1], f);
        if (!exterior(k, f) || (p1 != rq_.ipins && p2 != rq_.ipins) || line(p1, p2)) continue;
        if (++st_.nwipo > 2) return kept_edges_fail();
        st_.lwipo(1, st_.nwipo) = p1 == rq_.ipins ? p2 : p1;
        st_.lwipo(2, st_.nwipo) = s_.bfaho(kEdgeNode[k - 1], f);
      }
    }
    if (st_.nwipo == 1 && c_.nline == 0) return kept_edges_fail();
    if (st_.nwipo >= 1 && rq_.iprt >= 1) {
      (List() << "Point to insert belongs to nedges = " << st_.nwipo).write();
      List l;
      l << "Against exterior vertices :";
      for (int i = 1; i <= st_.nwipo; ++i) l << st_.lwipo(1, i) << st_.lwipo(2, i);
      l.write();
    }
    return 0;
  }
  int kept_edges_fail() {
    if (rq_.iprt >= 1)
      (List() << " nwipo init fail, duplication of ho nodes coming" << st_.nwipo).write();
    return 2;
  }

  // Registers p as the next exterior point; the checks every registration is followed by.
  int register_point(int p, int& imem) {
    const int code = create_node(p, imem);
    if (st_.marp == 0) {
      st_.marp = mark_;
      if (rq_.iprt >= 1) (List() << " marp originally set to " << st_.marp).write();
    }
    if (imem == 3) {
      (List() << " INCREASE MEMORY (npoin>mpoin)" << p_.npoin).write();
      end_star("", DRAVIK_EXIT_BUFFER);
    }
    if (imem >= 1) {
      (List() << " INCREASE MEMORY (npoin>mpoin)" << p_.npoin).write();
      end_star("", DRAVIK_EXIT_MEMORY);
    }
    if (code >= 1 && rq_.iprt >= 1)
      (List() << "## aux_inserp2_createhonode error " << code).write();
    return code;
  }

  int create_node(int p, int& imem) {
    return register_exterior_point(p_, s_.ndimn, mark_, bk_, ibasb_, norma_, st_, rq_.ipins, p,
                                   rq_.iprt, imem);
  }

  int germs(int& imem) {
    for (int g = 1; g <= rq_.ngerh; ++g) {
      const int pos = rq_.lgerh[3 * (g - 1)], p = rq_.lgerh[3 * (g - 1) + 1],
                ph = rq_.lgerh[3 * (g - 1) + 2];
      if (pos < 1 || pos > c_.nfsup) {
        if (rq_.iprt >= 1) (List() << " invalid lgerh face:" << pos).write();
        return 4;
      }
      if (p < 1 || p > p_.npoin || ph < 1 || ph > p_.npoin) {
        if (rq_.iprt >= 1) (List() << " invalid lgerh ipoin or ipoho" << p << ph).write();
        return 4;
      }
      const int f = c_.fasup[pos - 1];
      bool found = false;
      for (int k = 1; k <= 3; ++k)
        found |= exterior(k, f) &&
                 (s_.bface(kEdgeEnds[k - 1][0], f) == p || s_.bface(kEdgeEnds[k - 1][1], f) == p);
      if (!found && rq_.iprt >= 1) {
        (List() << " ## invalid lgerh, point on face is in interior edge").write();
        (List() << "     (or it doesnt exist)").write();
      }
      if (record(p) >= 1) {
        if (rq_.iprt >= 1) (List() << " duplicate vertex in lgerh").write();
        return 5;
      }
      if (const int code = register_point(p, imem)) return code;
    }
    return 0;
  }

  int new_faces(int& imem) {
    for (int i = 0; i < c_.nfsup; ++i) {
      const int f = c_.fasup[i];
      if (!alive(f)) continue;
      for (int k = 1; k <= 3; ++k) {
        const int l1 = kEdgeEnds[k - 1][0], l2 = kEdgeEnds[k - 1][1];
        const int p1 = s_.bface(l1, f), p2 = s_.bface(l2, f);
        if (!exterior(k, f) || p1 == rq_.ipins || p2 == rq_.ipins || line(p1, p2)) continue;
        if (st_.nfopt + 1 > st_.mfopt) {
          imem = 2;
          return 0;
        }
        const int nf = ++st_.nfopt;
        for (int p : {p1, p2}) {
          const int r = record(p);
          if (r >= 1) {
            // A germ has no face yet: the first face built through it is its first face.
            if (st_.lpext(3, r) == 0) {
              st_.lpext(3, r) = nf;
            } else {
              st_.lpext(4, r) = nf;
            }
          } else if (const int code = register_point(p, imem)) {
            return code;
          }
        }
        if (st_.lfacl != nullptr) st_.lfacl[nf - 1] = f;
        st_.bfacl(k, nf) = rq_.ipins;
        st_.bfacl(l1, nf) = p1;
        st_.bfacl(l2, nf) = p2;
        st_.fsufl(1, nf) = st_.fsufl(2, nf) = st_.fsufl(3, nf) = 0;
        const int r1 = record(p1), r2 = record(p2);
        if (r1 <= 0 || r2 <= 0) {
          (List() << " proto_p2etoil2d error ipoex <= 0" << std::min(r1, r2)).write();
          return 4;
        }
        st_.bfahl(kEdgeNode[k - 1], nf) = s_.bfaho(kEdgeNode[k - 1], f);
        st_.bfahl(kEdgeNode[l2 - 1], nf) = st_.lpext(2, r1);
        st_.bfahl(kEdgeNode[l1 - 1], nf) = st_.lpext(2, r2);
      }
    }
    return 0;
  }

  int add_line_edge(int a, int b, int segment) {
    int p1 = std::min(a, b), p2 = std::max(a, b), face = 0, elem = -1, icnt = 0, code = 0;
    if (st_.made_lines != nullptr) st_.made_lines->insert(st_.made_lines->end(), {p1, p2, segment});
    kr_addhshefr(&p1, &p2, &face, &elem, &h_.nhash, &h_.mlist, &h_.nlist, h_.head, h_.list, &icnt,
                 &code);
    if (code != 0) {
      if (rq_.iprt >= 1)
        (List() << "## proto_p2etoil2d error adding edge (ip1,ip2,ierro) " << p1 << p2 << code)
            .write();
      return code + 10;
    }
    if (rq_.iprt >= 1) (List() << " added " << p1 << p2 << "to hashtable").write();
    return 0;
  }

  int replace_line_edges() {
    std::vector<int>& tag = thread_record<StarLineTags>().tag;
    tag.assign(static_cast<std::size_t>(std::max(c_.nline, 0)), 0);
    for (int i0 = 1; i0 <= c_.nline; ++i0) {
      int lin[2] = {0, 0}, first = 0;
      bool extended = true;
      while (extended) {
        extended = false;
        for (int i = i0; i <= c_.nline; ++i) {
          if (tag[i - 1] == 1) continue;
          const int p1 = c_.linep(1, i), p2 = c_.linep(2, i);
          if (lin[0] == 0) {
            lin[0] = p1, lin[1] = p2, first = i;
          } else if (p1 == lin[0] && p1 != rq_.ipins) {
            lin[0] = p2;
          } else if (p1 == lin[1] && p1 != rq_.ipins) {
            lin[1] = p2;
          } else if (p2 == lin[0] && p2 != rq_.ipins) {
            lin[0] = p1;
          } else if (p2 == lin[1] && p2 != rq_.ipins) {
            lin[1] = p1;
          } else {
            continue;
          }
          tag[i - 1] = 1;
          extended = true;
        }
      }
      if (lin[0] == 0) continue;
      if (lin[0] == rq_.ipins || lin[1] == rq_.ipins) {
        if (const int code = add_line_edge(lin[0], lin[1], first)) return code;
      } else {
        if (const int code = add_line_edge(lin[0], rq_.ipins, first)) return code;
        if (const int code = add_line_edge(lin[1], rq_.ipins, first)) return code;
      }
    }
    return 0;
  }

  // The local edge of new face f through p that does not touch the point; 0 when none.
  int base_edge(int f, int p) const {
    for (int e = 1; e <= 3; ++e) {
      const int a = st_.bfacl(kEdgeEnds[e - 1][0], f), b = st_.bfacl(kEdgeEnds[e - 1][1], f);
      if ((a == p || b == p) && a != rq_.ipins && b != rq_.ipins) return e;
    }
    return 0;
  }
  void link(int f, int p, int g) {
    const int e = base_edge(f, p);
    if (st_.bfacl(kEdgeEnds[e - 1][0], f) == p) {
      st_.fsufl(kEdgeEnds[e - 1][1], f) = g;
    } else {
      st_.fsufl(kEdgeEnds[e - 1][0], f) = g;
    }
  }

  void link_new_faces() {
    if (rq_.iprt >= 1) (List() << " -- Build cavity neighbours, npopt = " << st_.npopt).write();
    for (int r = 1; r <= st_.npopt; ++r) {
      const int p = st_.lpext(1, r), f1 = st_.lpext(3, r), f2 = st_.lpext(4, r);
      if (f1 < 1 || base_edge(f1, p) == 0)
        end_star(" lpext problem in proto_etoil ", DRAVIK_EXIT_TOPOLOGY);
      link(f1, p, f2);
      if (f2 < 1) continue;
      if (base_edge(f2, p) == 0) {
        (List() << " lpext problem !!! ").write();
        (List() << " bface of first face" << st_.bfacl(1, f1) << st_.bfacl(2, f1)
                << st_.bfacl(3, f1))
            .write();
        (List() << " bface of neighbour " << st_.bfacl(1, f2) << st_.bfacl(2, f2)
                << st_.bfacl(3, f2))
            .write();
        (List() << " ipins = " << rq_.ipins).write();
        end_star(" ip    = ", DRAVIK_EXIT_TOPOLOGY);
      }
      link(f2, p, f1);
    }
  }

  const CavitySurface& s_;
  CavityLists& c_;
  StarPoints& p_;
  int& mark_;
  int* fmark_;
  const BackgroundFaces& bk_;
  OperationHash& h_;
  Star& st_;
  const StarRequest& rq_;
  int ibasb_ = 0;
  double norma_[3] = {0, 0, 1};
};

}  // namespace

int register_exterior_point(StarPoints& pts, int ndimn, int mark, const BackgroundFaces& bk,
                            int& ibasb, const double* norma, Star& st, int ipins, int p, int iprt,
                            int& imem) {
  if (st.npopt + 1 > st.mpopt) {
    imem = 3;
    return 0;
  }
  const int r = ++st.npopt;
  int node = 0;
  if (p == st.lwipo(1, 1) && p != 0) {
    node = st.lwipo(2, 1);
  } else if (p == st.lwipo(1, 2) && p != 0) {
    node = st.lwipo(2, 2);
  } else {
    if (st.ipoh0 > pts.mpoin) {
      --st.npopt;
      imem = 4;
      return 0;
    }
    node = st.ipoh0++;
    double* x = pts.coord + ndimn * (node - 1);
    const double* a = pts.coord + ndimn * (p - 1);
    const double* b = pts.coord + ndimn * (ipins - 1);
    x[0] = 0.5 * (a[0] + b[0]);
    x[1] = 0.5 * (a[1] + b[1]);
    if (ndimn >= 3) x[2] = 0.0;
    pts.pmark[node - 1] = mark - 1;
  }
  if (iprt >= 1)
    (List() << " -- ext node creation npopt,ipoin,ipoho,nfopt,mark" << r << p << node << st.nfopt
            << mark + r)
        .write();
  pts.pmark[p - 1] = mark + r;
  st.lpext(1, r) = p;
  st.lpext(2, r) = node;
  st.lpext(3, r) = st.nfopt;
  st.lpext(4, r) = 0;
  const int three = 3, four = 4, none = 0;
  const double* x = pts.coord + ndimn * (node - 1);
  const double coop[3] = {x[0], x[1], 0.0};
  double coon[3], dist = 0;
  int code = 0;
  const int iref = bk.lfabk[ibasb - 1];
  kr_surloc1(&three, &four, &bk.npobk, &bk.nfabk, bk.coobk, bk.bfabk, bk.lfabk, bk.fsubk, bk.marbk,
             bk.fmrbk, coop, &none, norma, &iref, &ibasb, st.ifclbk.at(r), st.bary.col(r), coon,
             &dist, &iprt, &code);
  if (code >= 1) {
    (List() << " ## surloc error in proto inser" << code).write();
    return code;
  }
  ibasb = st.ifclbk(r);
  st.bary(4, r) = std::abs(st.bary(1, r)) + std::abs(st.bary(2, r)) + std::abs(st.bary(3, r));
  pts.npoin = std::max(pts.npoin, node);
  return 0;
}

int build_curved_star(const CavitySurface& s, CavityLists& c, StarPoints& pts, int& mark,
                      int* fmark, const BackgroundFaces& bk, OperationHash& h, Star& st,
                      const StarRequest& rq, int& imem) {
  st.marp = 0;
  st.nfopt = st.npopt = imem = 0;
  StarBuilder b(s, c, pts, mark, fmark, bk, h, st, rq);
  const int code = b.run(imem);
  if (st.npopt >= 1) mark += st.npopt;
  return code;
}

}  // namespace dravik::detail

extern "C" {

void aux_inserp2_createhonode(const int* ndimn, const int*, const int*, const int* mpoin,
                              int* npoin, double* coord, int* pmark, const int* mark,
                              const int* npobk, const int* nfabk, const int* bfabk,
                              const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                              const double* coobk, const double* metbk, int* ibasb,
                              const double* norma, const int* mpopt, int* npopt, double* bary,
                              int* ifclbk, int* lpext, int* lwipo, int* ipoh0, const int* ipins,
                              const int* ipoin, int* nfopt, const int* iprt, int* ierro,
                              int* imem) {
  using namespace dravik::detail;
  StarPoints pts{.mpoin = *mpoin, .npoin = *npoin, .coord = coord, .pmark = pmark};
  const BackgroundFaces bk =
      background_faces(npobk, nfabk, bfabk, lfabk, fsubk, marbk, fmrbk, coobk, metbk);
  int nwipo = 0, marp = 0;
  Star st{.mfopt = 0,
          .nfopt = *nfopt,
          .bfacl = {nullptr},
          .bfahl = {nullptr, 3},
          .fsufl = {nullptr},
          .mpopt = *mpopt,
          .npopt = *npopt,
          .bary = {bary},
          .ifclbk = {ifclbk},
          .lpext = {lpext},
          .nwipo = nwipo,
          .lwipo = {lwipo},
          .marp = marp,
          .ipoh0 = *ipoh0};
  *ierro = register_exterior_point(pts, *ndimn, *mark, bk, *ibasb, norma, st, *ipins, *ipoin, *iprt,
                                   *imem);
}

void proto_p2etoil2d(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                     const int* mpoin, int* npoin, const int* nboun, const int* lpoib,
                     const int* bconi, const int*, const int* nface, const int* bface,
                     const int* bfaho, const int* fsufa, const int* lfasu, double* coord, double*,
                     int* mark, int* fmark, int* pmark, int* marp, const int* npobk,
                     const int* nfabk, const int* bfabk, const int* lfabk, const int* fsubk,
                     int* marbk, int* fmrbk, const double* coobk, const double* metbk,
                     const int* mfsup, int* nfsup, int* fasup, const int* ngerh, const int* lgerh,
                     const int* mline, int* linep, int* lineh, const int* ipins, int* ipoh0,
                     const int* mfopt, int* nfopt, int* bfacl, int* bfahl, int* fsufl,
                     const int* mpopt, int* npopt, double* bary, int* ifclbk, int* lpext,
                     int* nwipo, int* lwipo, const int* mpdel, int* npdel, int* lpdel, int* nhash,
                     int* mlist, int* nlist, int* head, int* list, const int* mwork, int* iwork,
                     const int* iprt, const int* doveri, const double* jmin, const int* ngrow,
                     int* ierro, int* imem) {
  using namespace dravik::detail;
  const CavitySurface s = cavity_surface(ndimn, nnode, nnodh, nconi, npoin, nboun, lpoib, bconi,
                                         nface, bface, bfaho, fsufa, lfasu, coord);
  int nline = *mline;
  CavityLists c{.mfsup = *mfsup,
                .nfsup = *nfsup,
                .fasup = fasup,
                .mline = *mline,
                .nline = nline,
                .linep = {linep},
                .lineh = lineh,
                .mpdel = *mpdel,
                .npdel = *npdel,
                .lpdel = lpdel};
  StarPoints pts{.mpoin = *mpoin, .npoin = *npoin, .coord = coord, .pmark = pmark};
  const BackgroundFaces bk =
      background_faces(npobk, nfabk, bfabk, lfabk, fsubk, marbk, fmrbk, coobk, metbk);
  OperationHash h{.nhash = *nhash, .mlist = *mlist, .nlist = *nlist, .head = head, .list = list};
  Star st{.mfopt = *mfopt,
          .nfopt = *nfopt,
          .bfacl = {bfacl},
          .bfahl = {bfahl, *nnodh},
          .fsufl = {fsufl},
          .mpopt = *mpopt,
          .npopt = *npopt,
          .bary = {bary},
          .ifclbk = {ifclbk},
          .lpext = {lpext},
          .nwipo = *nwipo,
          .lwipo = {lwipo},
          .marp = *marp,
          .ipoh0 = *ipoh0};
  const StarRequest rq{.ipins = *ipins,
                       .ngerh = *ngerh,
                       .lgerh = lgerh,
                       .mwork = *mwork,
                       .iwork = iwork,
                       .iprt = *iprt,
                       .doveri = *doveri,
                       .jmin = *jmin,
                       .ngrow = *ngrow};
  *ierro = build_curved_star(s, c, pts, *mark, fmark, bk, h, st, rq, *imem);
}

}  // extern "C"
