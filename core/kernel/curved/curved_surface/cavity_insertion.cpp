// The one change of a curved surface mesh: a cavity of P2 faces replaced by the star of a point.
// The star is built apart, its new nodes placed when a face needs it (or always, on request),
// every new face checked for a positive Jacobian and, on request, a quality bound; only then
// are metrics, areas, qualities, links and the edge hash brought up to date and the cavity
// deleted. Anything refused before the commit leaves the counts, the links and the hash as
// they were.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/hash_kernel.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/curved/curved_surface/neighbour_upkeep.h"
#include "core/kernel/curved/curved_surface/node_relocation.h"
#include "core/kernel/curved/curved_surface/star.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::detail {
namespace {

using ffmt::List;

constexpr int kMfopt = 1024, kMpopt = 512, kMpdel = 512;

// The work arrays of one change, kept per thread (off static thread storage) so that no call
// allocates after the first.
struct StarWork {
  std::vector<int> bfacl = std::vector<int>(3 * kMfopt), bfahl = std::vector<int>(3 * kMfopt),
                   fsufl = std::vector<int>(3 * kMfopt), lfacl = std::vector<int>(kMfopt),
                   lpext = std::vector<int>(4 * kMpopt), ifclbk = std::vector<int>(kMpopt),
                   lpdel = std::vector<int>(kMpdel), lwipo = std::vector<int>(4);
  std::vector<double> bary = std::vector<double>(4 * kMpopt);
  // Links saved before they are redirected: (face, slot, value).
  std::vector<int> saved;
  // The line edges the star makes, (end, end, replaced segment), and their references.
  std::vector<int> made_lines, line_refs;
};

StarWork& star_work() { return thread_record<StarWork>(); }

// Twice the straight area of face f's vertices.
double straight_measure(const double* coord, int ndimn, const int* v) {
  const double* x1 = coord + ndimn * (v[0] - 1);
  const double* x2 = coord + ndimn * (v[1] - 1);
  const double* x3 = coord + ndimn * (v[2] - 1);
  return std::abs((x1[0] - x2[0]) * (x2[1] - x3[1]) - (x1[1] - x2[1]) * (x2[0] - x3[0]));
}

}  // namespace

int interpolate_node_metrics(int ndimn, const double* coord, double* met, const BackgroundFaces& bk,
                             int npopt, Table<const int, 4> lpext, const int* ifclbk, int iprt) {
  if (npopt < 1) return 0;
  if (ifclbk[0] < 1) {
    if (iprt >= 1) (List() << " ## aux_updatehocav error ifclbk invalid (1)").write();
    return 1;
  }
  double norma[3];
  gnorfa(&bk.npobk, bk.coobk, bk.bfabk + 4 * (ifclbk[0] - 1), norma);
  const int three = 3, four = 4, none = 0, quiet = 0;
  for (int k = 1; k <= npopt; ++k) {
    const int p = lpext(2, k), b = ifclbk[k - 1];
    if (p < 1) {
      if (iprt >= 1) (List() << " ## aux_updatehocav error ipoin invalid").write();
      return 2;
    }
    if (b < 1) {
      if (iprt >= 1) (List() << " ## aux_updatehocav error ifclbk invalid (2)").write();
      return 3;
    }
    const double* x = coord + ndimn * (p - 1);
    const double p3[3] = {x[0], x[1], 0.0};
    double w[3], coon[3], dist = 0;
    int ifclo = 0, code = 0;
    kr_surloc1(&three, &four, &bk.npobk, &bk.nfabk, bk.coobk, bk.bfabk, bk.lfabk, bk.fsubk,
               bk.marbk, bk.fmrbk, p3, &none, norma, &bk.lfabk[b - 1], &b, &ifclo, w, coon, &dist,
               &quiet, &code);
    if (code > 0) {
      (List() << " ## surloc error in aux_updatehocav" << code).write();
      return 3 + code;
    }
    const double sum = std::abs(w[0]) + std::abs(w[1]) + std::abs(w[2]);
    for (double& v : w) v /= sum;
    interpmetlog(&bk.npobk, &three, bk.bfabk + 4 * (ifclo - 1), bk.metbk, w, met + 6 * (p - 1));
  }
  return 0;
}

int update_qualities(const CavitySurface& s, const double* met, double* qface, int nfac0, int nfsup,
                     const int* fasup, double bound, int iqchk, int iprt) {
  const int one = 1, zero = 0, two = 2;
  for (int f = nfac0 + 1; f <= s.nface; ++f) {
    qface[f - 1] = p2_triqualaniso(&s.ndimn, &s.nnode, &s.nnodh, &s.npoin, &s.nface, s.bface.p,
                                   s.bfaho.p, s.coord, met, &f, &one, &zero, &zero, &zero, &two);
    if (iqchk >= 1 && qface[f - 1] > bound) {
      if (iprt >= 1)
        (List() << " ## proto_p2inser2d error : too high quality" << qface[f - 1] << bound).write();
      return 6;
    }
  }
  for (int i = 0; i < nfsup; ++i) qface[fasup[i] - 1] = -1.0;
  return 0;
}

}  // namespace dravik::detail

namespace dravik::detail {
namespace {

[[noreturn]] void stop_insertion(const char* text) {
  (List() << text).write();
  std::fflush(stdout);
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

bool face_needs_nodes_moved(const CurvedMesh& m, int f) {
  const int lag = 1;
  double vjacl[6];
  p2_jacob_coefs2d(&m.ndimn, &m.nnode, &m.nnodh, &m.npoin, &m.nface, m.coord, m.bface, m.bfaho, &f,
                   &lag, vjacl);
  const double d = straight_measure(m.coord, m.ndimn, m.bface + m.nnode * (f - 1));
  for (double v : vjacl)
    if (1e-12 * d > v) return true;
  return false;
}

// Every link of a live face names a live face that links back through the same edge and node,
// and every Jacobian coefficient is positive; the run ends on the first fault.
void check_mesh(const CurvedMesh& m) {
  (List() << " ## costly debug on neighbours").write();
  for (int f = 1; f <= m.nface; ++f) {
    if (m.bface[m.nnode * (f - 1)] <= 0) continue;
    for (int e = 1; e <= 3; ++e) {
      const int g = m.fsufa[m.nnode * (f - 1) + e - 1];
      if (g < 1) continue;
      const int* vg = m.bface + m.nnode * (g - 1);
      if (vg[0] == 0 || vg[1] == 0 || vg[2] == 0)
        stop_insertion(" ########## NEIGHBOUR IS A DEAD TRIANGLE");
      int e2 = 0;
      for (int k = 1; k <= 3; ++k)
        if (m.fsufa[m.nnode * (g - 1) + k - 1] == f) e2 = k;
      if (e2 == 0) stop_insertion("###########  NEIGHBOURS WRONG AT ");
      const int* vf = m.bface + m.nnode * (f - 1);
      const int a = vf[kEdgeEnds[e - 1][0] - 1], b = vf[kEdgeEnds[e - 1][1] - 1];
      const int c = vg[kEdgeEnds[e2 - 1][0] - 1], d = vg[kEdgeEnds[e2 - 1][1] - 1];
      if (!((a == c && b == d) || (a == d && b == c)))
        stop_insertion("########### Edges do not match !!!");
      if (m.bfaho[m.nnodh * (f - 1) + kEdgeNode[e - 1] - 1] !=
          m.bfaho[m.nnodh * (g - 1) + kEdgeNode[e2 - 1] - 1])
        stop_insertion("############ High order nodes do not correspond");
    }
  }
  (List() << " ## costly debug on quality").write();
  for (int f = 1; f <= m.nface; ++f) {
    if (m.bface[m.nnode * (f - 1)] <= 0) continue;
    const int lag = 1;
    double vjacl[6];
    p2_jacob_coefs2d(&m.ndimn, &m.nnode, &m.nnodh, &m.npoin, &m.nface, m.coord, m.bface, m.bfaho,
                     &f, &lag, vjacl);
    for (double v : vjacl)
      if (!(v > 1e-12)) {
        (List() << " ############# NEGATIVE JACOBIAN ON FACE " << f).write();
        stop_insertion(" ############# have coeffs ");
      }
  }
}

class CavityInsertion {
 public:
  CavityInsertion(CurvedMesh& m, const BackgroundFaces& bk, OperationHash& h, int& nfsup,
                  int* fasup, const InsertRequest& rq)
      : m_(m), bk_(bk), h_(h), nfsup_(nfsup), fasup_(fasup), rq_(rq), w_(star_work()) {}

  int run() {
    if (rq_.iprt >= 1)
      (List() << "proto_p2inser2d start ipins = " << rq_.ipins << " nfsup = " << nfsup_
              << " nline =" << rq_.nline)
          .write();
    nfac0_ = m_.nface;
    npoi0_ = m_.npoin;
    int maxit = 10000;
    kr_inihshefr(&h_.nhash, &h_.nlist, h_.head);
    int ipoh0 = m_.npoin + 1;
    int imem = 0;
    nline_ = rq_.nline;
    const int code = build(ipoh0, imem);
    if (imem >= 1) {
      (List() << " ## proto_p2inser2d memory insufficient (mpdel)").write();
      return finish(imem + 121);
    }
    if (code >= 1) {
      if (rq_.iprt >= 1) (List() << "## proto_p2inser2d error proto_p2etoil2d " << code).write();
      return fail(code);
    }
    if (m_.nface + nfopt_ > m_.mface) {
      if (rq_.iprt >= 1) (List() << " ## proto_p2inser2d: no room for the new faces").write();
      return fail(123);
    }
    append_faces();
    bool optimise = rq_.doopt >= 1;
    for (int f = nfac0_ + 1; f <= m_.nface && !optimise; ++f)
      optimise = face_needs_nodes_moved(m_, f);
    if (optimise) {
      if (const int c = move_nodes(maxit)) {
        if (rq_.iprt >= 1) (List() << "## proto_p2inser2d error optimlenp2cav " << c).write();
        return fail(c + 40);
      }
    }
    for (int f = nfac0_ + 1; f <= m_.nface; ++f) {
      if (face_needs_nodes_moved(m_, f)) {
        if (rq_.iprt >= 1) (List() << " ## proto_p2inser2d error : invalid exit cavity").write();
        return fail(121);
      }
      m_.aface[f - 1] = std::abs(p2_triarea(&m_.ndimn, &m_.nnode, &m_.nnodh, &m_.npoin, &m_.nface,
                                            m_.coord, m_.bface, m_.bfaho, &f));
    }
    const Table<const int, 4> lpext{w_.lpext.data()};
    if (const int c = interpolate_node_metrics(m_.ndimn, m_.coord, m_.met, bk_, npopt_, lpext,
                                               w_.ifclbk.data(), rq_.iprt)) {
      if (rq_.iprt >= 1) (List() << "## proto_p2inser2d error aux_updatehocav " << c).write();
      return fail(c + 80);
    }
    if (const int c = update_qualities(m_.surface(), m_.met, m_.qface, nfac0_, nfsup_, fasup_,
                                       rq_.q0max * rq_.q0tol, rq_.iqchk, rq_.iprt)) {
      if (rq_.iprt >= 1) (List() << "## proto_p2inser2d error aux_updatehocav " << c).write();
      return fail(c + 90);
    }
    save_links();
    if (const int c = links()) {
      if (rq_.iprt >= 1) (List() << "## proto_p2inser2d error aux_makeneighs " << c).write();
      restore_links();
      return fail(c + 100);
    }
    read_line_references();
    if (const int c = edge_hash()) {
      if (rq_.iprt >= 1) (List() << "## proto_p2inser2d error aux_updatehocav " << c).write();
      restore_links();
      return fail(c + 110);
    }
    commit();
    keep_line_references();
    return finish(0);
  }

 private:
  int build(int& ipoh0, int& imem) {
    int npdel = 0;
    CavityLists c{.mfsup = rq_.mfsup,
                  .nfsup = nfsup_,
                  .fasup = fasup_,
                  .mline = rq_.nline,
                  .nline = nline_,
                  .linep = {rq_.linep},
                  .lineh = rq_.lineh,
                  .mpdel = kMpdel,
                  .npdel = npdel,
                  .lpdel = w_.lpdel.data()};
    StarPoints pts{.mpoin = m_.mpoin, .npoin = m_.npoin, .coord = m_.coord, .pmark = m_.pmark};
    Star st{.mfopt = kMfopt,
            .nfopt = nfopt_,
            .bfacl = {w_.bfacl.data()},
            .bfahl = {w_.bfahl.data(), 3},
            .fsufl = {w_.fsufl.data()},
            .mpopt = kMpopt,
            .npopt = npopt_,
            .bary = {w_.bary.data()},
            .ifclbk = {w_.ifclbk.data()},
            .lpext = {w_.lpext.data()},
            .nwipo = nwipo_,
            .lwipo = {w_.lwipo.data()},
            .marp = marp_,
            .ipoh0 = ipoh0,
            .lfacl = w_.lfacl.data(),
            .made_lines = &w_.made_lines};
    w_.made_lines.clear();
    const StarRequest rq{.ipins = rq_.ipins,
                         .ngerh = rq_.ngerh,
                         .lgerh = rq_.lgerh,
                         .mwork = rq_.mwork,
                         .iwork = rq_.iwork,
                         .iprt = rq_.iprt,
                         .doveri = 1,
                         .jmin = 1e-12,
                         .ngrow = rq_.ngrow};
    const int code =
        build_curved_star(m_.surface(), c, pts, m_.mark, m_.fmark, bk_, h_, st, rq, imem);
    npdel_ = npdel;
    return code;
  }

  // New faces carry the reference of the cavity face they are built on.
  void append_faces() {
    for (int j = 1; j <= nfopt_; ++j) {
      const int f = m_.nface + j;
      for (int k = 1; k <= 3; ++k) {
        m_.col(m_.bface, m_.nnode, k, f) = w_.bfacl[3 * (j - 1) + k - 1];
        m_.col(m_.bfaho, m_.nnodh, k, f) = w_.bfahl[3 * (j - 1) + k - 1];
      }
      m_.lfasu[f - 1] = m_.lfasu[w_.lfacl[j - 1] - 1];
    }
    m_.nface += nfopt_;
  }

  int move_nodes(int& maxit) {
    const double rquaf[3] = {1.0, 1.0, 1.0};
    RelocationMesh rm{.ndimn = m_.ndimn,
                      .mpoin = m_.mpoin,
                      .npoin = m_.npoin,
                      .coord = m_.coord,
                      .met = m_.met,
                      .pmark = m_.pmark};
    const RelocationCavity c{.nnodh = 3,
                             .nfopt = nfopt_,
                             .npopt = npopt_,
                             .nwipo = nwipo_,
                             .marp = marp_,
                             .bfacl = w_.bfacl.data(),
                             .bfahl = w_.bfahl.data(),
                             .lpext = {w_.lpext.data()},
                             .ifclbk = w_.ifclbk.data(),
                             .lwipo = {w_.lwipo.data()}};
    const RelocationRequest rq{
        .ipins = rq_.ipins, .iprt = rq_.iprt, .iquaf = 2, .jmin = 1e-12, .rquaf = rquaf};
    return relocate_mid_edge_nodes(rm, bk_, c, rq, maxit);
  }

  // The links the upkeep may change: those of the cavity faces and of the faces across.
  void save_links() {
    w_.saved.clear();
    for (int i = 0; i < nfsup_; ++i) {
      const int c = fasup_[i];
      for (int j = 1; j <= 3; ++j) {
        const int n = m_.col(m_.fsufa, m_.nnode, j, c);
        w_.saved.insert(w_.saved.end(), {c, j, n});
        if (n < 1) continue;
        for (int l = 1; l <= 3; ++l)
          w_.saved.insert(w_.saved.end(), {n, l, m_.col(m_.fsufa, m_.nnode, l, n)});
      }
    }
  }
  void restore_links() {
    for (std::size_t k = w_.saved.size(); k >= 3; k -= 3)
      m_.col(m_.fsufa, m_.nnode, w_.saved[k - 2], w_.saved[k - 3]) = w_.saved[k - 1];
  }

  UpkeepFaces upkeep_faces() const {
    return UpkeepFaces{.nnode = m_.nnode,
                       .nnodh = m_.nnodh,
                       .nfac0 = nfac0_,
                       .nface = m_.nface,
                       .bface = {m_.bface, m_.nnode},
                       .bfaho = {m_.bfaho, m_.nnodh},
                       .fsufa = {m_.fsufa, m_.nnode}};
  }

  int links() {
    UpkeepFaces u = upkeep_faces();
    return make_neighbours(u, {w_.fsufl.data()}, m_.mark, m_.fmark, nfsup_, fasup_, h_, rq_.iprt);
  }
  int edge_hash() {
    UpkeepFaces u = upkeep_faces();
    return update_edge_hash(m_.izor, u, m_.mark, m_.fmark, marp_, m_.pmark, npopt_,
                            {w_.lpext.data()}, nfsup_, fasup_, rq_.ipins, h_, rq_.iprt);
  }

  void commit() {
    for (int i = 0; i < nfsup_; ++i) m_.col(m_.bface, m_.nnode, 1, fasup_[i]) = 0;
    for (int k = 0; k < npdel_; ++k) {
      const int p = w_.lpdel[k];
      if (p < 1 || p > m_.npoin) stop_insertion(" ## LPDEL IS WRONG ");
      m_.fbase[p - 1] = 0;
    }
    // The line edges the star replaced leave the mesh's edge hash.
    for (int i = 1; i <= nline_; ++i) {
      int a = std::min(rq_.linep[2 * (i - 1)], rq_.linep[2 * i - 1]);
      int b = std::max(rq_.linep[2 * (i - 1)], rq_.linep[2 * i - 1]), old[4] = {}, code = 0;
      gloremhashefr(m_.izor, &a, &b, old, &code);
    }
    for (int f = nfac0_ + 1; f <= m_.nface; ++f) {
      m_.fmark[f - 1] = 0;
      for (int k = 1; k <= 3; ++k) {
        const int v = m_.col(m_.bface, m_.nnode, k, f);
        m_.pmark[v - 1] = 0;
        m_.fbase[v - 1] = f;
        m_.pmark[m_.col(m_.bfaho, m_.nnodh, k, f) - 1] = 0;
      }
      if (m_.nnode >= 4) {
        m_.col(m_.bface, m_.nnode, 4, f) = 0;
        m_.col(m_.fsufa, m_.nnode, 4, f) = 0;
      }
    }
    if (rq_.iprt >= 1)
      (List() << "proto_p2inser2d end nfac0 = " << nfac0_ << " nface = " << m_.nface
              << " nnewfa = " << m_.nface - nfac0_)
          .write();
  }

  // A line edge the star makes belongs to the line of the segments it replaces: a split cuts
  // one segment in two, a collapse joins two of one line. Read before the hash forgets them.
  void read_line_references() {
    w_.line_refs.assign(w_.made_lines.size() / 3, 0);
    for (std::size_t k = 0; k < w_.line_refs.size(); ++k) {
      const int s = w_.made_lines[3 * k + 2];
      if (s < 1 || s > nline_) continue;
      int a = std::min(rq_.linep[2 * (s - 1)], rq_.linep[2 * s - 1]);
      int b = std::max(rq_.linep[2 * (s - 1)], rq_.linep[2 * s - 1]), fnd = 0, ref = 0;
      glofndrefefr(m_.izor, &a, &b, &fnd, &ref);
      if (fnd != 0) w_.line_refs[k] = ref;
    }
  }
  void keep_line_references() {
    for (std::size_t k = 0; k < w_.line_refs.size(); ++k) {
      int a = w_.made_lines[3 * k], b = w_.made_lines[3 * k + 1], fnd = 0, ref = w_.line_refs[k];
      if (ref != 0) glosetrefefr(m_.izor, &a, &b, &fnd, &ref);
    }
  }

  int fail(int code) {
    m_.nface = nfac0_;
    m_.npoin = npoi0_;
    return finish(code);
  }
  int finish(int code) {
    if (rq_.iprt >= 2) check_mesh(m_);
    return code;
  }

  CurvedMesh& m_;
  const BackgroundFaces& bk_;
  OperationHash& h_;
  int& nfsup_;
  int* fasup_;
  const InsertRequest& rq_;
  StarWork& w_;
  int nfac0_ = 0, npoi0_ = 0, nline_ = 0, nfopt_ = 0, npopt_ = 0, nwipo_ = 0, marp_ = 0, npdel_ = 0;
};

}  // namespace

int insert_curved_star(CurvedMesh& m, const BackgroundFaces& bk, OperationHash& h, int& nfsup,
                       int* fasup, const InsertRequest& rq) {
  return CavityInsertion(m, bk, h, nfsup, fasup, rq).run();
}

}  // namespace dravik::detail

extern "C" {

void aux_interphonodemet(const int* ndimn, const int*, const int*, const int*, const double* coord,
                         double* met, const int* npobk, const int* nfabk, const int* bfabk,
                         const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                         const double* coobk, const double* metbk, const int* npopt,
                         const int* lpext, const int* ifclbk, const int* iprt, int* ierro) {
  using namespace dravik::detail;
  const BackgroundFaces bk =
      background_faces(npobk, nfabk, bfabk, lfabk, fsubk, marbk, fmrbk, coobk, metbk);
  *ierro = interpolate_node_metrics(*ndimn, coord, met, bk, *npopt, {lpext}, ifclbk, *iprt);
}

void aux_updatequa(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                   const int* nface, const int* nfac0, const double* coord, const double* met,
                   const int* bface, const int* bfaho, double* qface, const int* nfsup,
                   const int* fasup, const double* q0max, const double* q0tol, const int* iqchk,
                   const int* iprt, int* ierro) {
  using namespace dravik::detail;
  const CavitySurface s{.ndimn = *ndimn,
                        .nnode = *nnode,
                        .nnodh = *nnodh,
                        .nconi = 0,
                        .npoin = *npoin,
                        .nboun = 0,
                        .nface = *nface,
                        .lpoib = {nullptr},
                        .bconi = {nullptr, 1},
                        .bface = {bface, *nnode},
                        .bfaho = {bfaho, *nnodh},
                        .fsufa = {nullptr, *nnode},
                        .lfasu = nullptr,
                        .coord = coord};
  *ierro = update_qualities(s, met, qface, *nfac0, *nfsup, fasup, *q0max * *q0tol, *iqchk, *iprt);
}

void proto_p2inser2d(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh,
                     const int* nconi, const int* mpoin, int* npoin, const int* nboun,
                     const int* lpoib, const int* bconi, int* fbase, const int* mface, int* nface,
                     int* bface, int* bfaho, int* fsufa, int* lfasu, double* aface, double* qface,
                     double* coord, double* met, int* mark, int* fmark, int* pmark,
                     const int* npobk, const int* nfabk, const int* bfabk, const int* lfabk,
                     const int* fsubk, int* marbk, int* fmrbk, const double* coobk,
                     const double* metbk, int* nhash, int* mlist, int* head, int* list,
                     const int* ipins, const int* mfsup, int* nfsup, int* fasup, const int* ngerh,
                     const int* lgerh, const int* nline, int* linep, int* lineh, const int* mwork,
                     int* iwork, const int* doopt, const int* iprt, const double* q0max,
                     const double* q0tol, const int* iqchk, const int* ngrow, int* ierro) {
  using namespace dravik::detail;
  CurvedMesh m = argument_curved_mesh(izor, ndimn, nnode, nnodh, nconi, mpoin, npoin, nboun, lpoib,
                                      bconi, fbase, mface, nface, bface, bfaho, fsufa, lfasu, aface,
                                      qface, coord, met, mark, fmark, pmark);
  const BackgroundFaces bk =
      background_faces(npobk, nfabk, bfabk, lfabk, fsubk, marbk, fmrbk, coobk, metbk);
  int nlist = 0;
  OperationHash h{.nhash = *nhash, .mlist = *mlist, .nlist = nlist, .head = head, .list = list};
  const InsertRequest rq{.ipins = *ipins,
                         .mfsup = *mfsup,
                         .ngerh = *ngerh,
                         .lgerh = lgerh,
                         .nline = *nline,
                         .linep = linep,
                         .lineh = lineh,
                         .mwork = *mwork,
                         .iwork = iwork,
                         .doopt = *doopt,
                         .iprt = *iprt,
                         .q0max = *q0max,
                         .q0tol = *q0tol,
                         .iqchk = *iqchk,
                         .ngrow = *ngrow};
  *ierro = insert_curved_star(m, bk, h, *nfsup, fasup, rq);
}

}  // extern "C"
