#include "core/kernel/surface/lines/line_insertion.h"

#include <algorithm>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/line_location.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/lines/lines_detail.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"

namespace {

using dravik::detail::say;

constexpr int kCavity = 5000, kLines = 512, kStat = 10, kPasses = 7, kInsertLaw = 1;

// One line insertion: the records, the work lists and the counts of the call.
class LineInserter {
 public:
  LineInserter(const dravik::detail::LineInsertion& c, const dravik::detail::LineEdgeTable& t,
               const dravik::detail::LineToInsert& l)
      : c_(c),
        t_(t),
        l_(l),
        elsup_(kCavity),
        fasup_(kCavity),
        ilsup_(kCavity),
        ifsup_(kCavity),
        gefac_(kCavity) {}

  int run();

 private:
  int v(int row, int e) const { return t_.inpoed[4L * (e - 1) + row - 1]; }
  int& v(int row, int e) { return t_.inpoed[4L * (e - 1) + row - 1]; }
  int bf(int row, int f) const {
    return c_.bnd.bface[static_cast<long>(c_.mesh.nnode) * (f - 1) + row - 1];
  }
  const double* x(int ip) const { return c_.mesh.coord + 3L * (ip - 1); }
  const double* m(int ip) const { return c_.metric.met + 6L * (ip - 1); }
  // The link of edge e at vertex p (row 3 or 4), 0 when e does not hold p.
  int link_row(int e, int p) const { return v(1, e) == p ? 3 : (v(2, e) == p ? 4 : 0); }
  // Points the neighbour e of a changed edge at vertex p to edge to; false when e holds no p.
  bool repoint(int e, int p, int to) {
    if (e <= 0) return true;
    const int row = link_row(e, p);
    if (row == 0) return false;
    v(row, e) = to;
    return true;
  }
  void base_of_new_faces(int nface0) {
    for (int g = nface0 + 1; g <= *c_.mesh.nface; ++g)
      if (bf(1, g) > 0)
        for (int j = 1; j <= 3; ++j) c_.st.base[bf(j, g) - 1] = g;
  }
  // The cavity operator on the current lists, point ipoi1 (inserted, or connected to). The
  // points of the new line are its coloured points: no operation may remove one.
  int operate(int ipoi1) {
    const int zero = 0, colfac = 0, ngefa = nfsup_;
    inssetdebug(c_.niopt, c_.iiopt, c_.diopt, &zero);
    std::copy(fasup_.begin(), fasup_.begin() + nfsup_, gefac_.begin());
    int istat[kStat] = {}, ierro = 0;
    double rstat[kStat] = {};
    const auto cm = dravik::detail::cavity_mesh(c_.izor, c_.niopt, c_.iiopt, c_.diopt, c_.mesh,
                                                c_.bnd, c_.metric, c_.meas, c_.st,
                                                {.ipoi1 = ipoi1,
                                                 .ngefa = ngefa,
                                                 .gefac = gefac_.data(),
                                                 .nsurf = c_.nsurf,
                                                 .blref = c_.fxsrf,
                                                 .colpoi = t_.conpo,
                                                 .colfac = &colfac});
    dravik::detail::insert_in_cavity(cm,
                                     {.mni = 0, .mline = kLines, .nline = nlinc_, .linep = linec_},
                                     {.mfsup = kCavity,
                                      .nfsup = &nfsup_,
                                      .fasup = fasup_.data(),
                                      .mesup = kCavity,
                                      .nesup = &nesup_,
                                      .elsup = elsup_.data(),
                                      .imem = c_.imem,
                                      .nstat = kStat,
                                      .istat = istat,
                                      .rstat = rstat,
                                      .ierro = &ierro});
    inssetdebug(c_.niopt, c_.iiopt, c_.diopt, &zero);
    return ierro;
  }
  dravik::detail::WorkSurface surface() const {
    return {c_.mesh.ndimn, c_.mesh.nnode, *c_.mesh.npoin, c_.mesh.coord,
            c_.bnd.bface,  c_.bnd.fsufa,  c_.bnd.lfasu,   c_.metric.met};
  }
  dravik::detail::BoundaryRecords records() const {
    return {c_.mesh.nconi, c_.mesh.nconr, c_.bnd.lpoib, c_.bnd.bconi, c_.bnd.bconr};
  }
  int line_cavity(int ipnew) {
    return dravik::detail::line_cavity(c_.izor, c_.oncad, c_.targeo, surface(), records(),
                                       dravik::detail::back_surface(c_.mesh, c_.back),
                                       *c_.mesh.nboun, c_.st.mark, c_.st.fmark, ipnew, nlinc_,
                                       linec_, kCavity, &nfsup_, fasup_.data(), false);
  }
  // The surface with the new line, after a refused operation, when asked for.
  void picture() const {
    if (!c_.dump) return;
    static const char kName[] = "line-fin.meshb";
    int none = 0;
    if (zmfwrtmshgeoline(c_.izor, kName, &c_.mesh.ndimn, c_.mesh.npoin, &none, c_.mesh.nface,
                         c_.mesh.coord, c_.mesh.intmat, c_.mesh.esuel, c_.bnd.bface, c_.bnd.fsufa,
                         c_.bnd.lfasu, c_.mesh.nboun, c_.bnd.bconi, c_.bnd.bconr, &l_.nlina,
                         l_.linap, static_cast<int>(sizeof(kName) - 1)) != 0)
      dravik::raise_write_failure(kName);
  }
  bool insert(int l);     // one entry of the new line; false ends the call (ierro set)
  void collapse(int ip);  // one old point

  const dravik::detail::LineInsertion& c_;
  const dravik::detail::LineEdgeTable& t_;
  const dravik::detail::LineToInsert& l_;
  std::vector<int> elsup_, fasup_, ilsup_, ifsup_, gefac_;
  int nesup_ = 0, nfsup_ = 0, nlinc_ = 0;
  int linec_[2 * kLines] = {};
  int nins_ = 0, nrej_ = 0, nrem_ = 0, ierro_ = 0;
  int start_edge_ = 0;  // the line edge at linap(1) on the side of linap(2)
};

bool LineInserter::insert(int l) {
  const int ipins = l_.linap[l - 1];
  int germ = 0;
  for (int k = l; k >= 2 && germ <= 0; --k) germ = t_.lgerm[l_.linap[k - 1] - 1];
  if (germ <= 0) germ = start_edge_;
  int ieclo = 0, ipclo = 0, ierr = 0;
  double bar[2], coon[3], dst = 0;
  const int iprt = 0, none = 0;
  if (germ > 0)
    kr_flwlin(&c_.mesh.ndimn, &c_.mesh.nnode, &c_.mesh.nconi, c_.mesh.npoin, c_.mesh.nboun,
              t_.nedge, c_.mesh.coord, c_.bnd.bconi, c_.bnd.lpoib, t_.inpoed, c_.st.mark,
              c_.st.pmark, t_.emark, x(ipins), &germ, &none, &none, &l_.iref, &ieclo, &ipclo, bar,
              coon, &dst, &iprt, &ierr);
  if (germ <= 0 || ieclo < 1 || ierr != 0) {
    (say("  ## internal: insline: line localisation failed ") << ipins << " edge " << l_.iref)
        .write();
    ++nrej_;
    return true;
  }
  const int ipoi1 = v(1, ieclo), ipoi2 = v(2, ieclo), link1 = v(3, ieclo), link2 = v(4, ieclo);
  linec_[0] = ipoi1, linec_[1] = ipoi2, nlinc_ = 1;
  for (int end : {ipoi1, ipoi2}) {
    const double len = getlenedg3(x(end), m(end), x(ipins), m(ipins), &kInsertLaw);
    if (len <= 1e-4) {
      (say(end == ipoi1 ? " **** small length len1 (todo) " : " **** small lenghth len2 (todo) ")
       << len)
          .write();
      l_.linap[l - 1] = end;
      t_.conpo[end - 1] = 1;
      return true;
    }
  }
  // The germ face: a face of ipoi1's ball that holds ipoi2.
  int nball = 0, gface = 0, b1 = c_.st.base[ipoi1 - 1];
  const int mcav = kCavity;
  ballfr(&c_.mesh.nnode, c_.mesh.npoin, c_.mesh.nface, c_.bnd.bface, c_.bnd.fsufa, c_.st.fmark,
         c_.st.mark, &ipoi1, &b1, &mcav, &nball, fasup_.data(), ilsup_.data(), &ierr);
  if (ierr != 0) {
    (say("  ## internal : point ") << ipoi1 << " is not inserted !!! ").write();
    (say(" base ") << b1).write();
  }
  for (int k = 0; k < nball && gface == 0; ++k)
    for (int j = 1; j <= 3; ++j)
      if (bf(j, fasup_[k]) == ipoi2) gface = fasup_[k];
  if (gface == 0) {
    (say("  ## internal: edge ") << ipoi1 << ipoi2).write();
    say("  is not the current mesh !!! (incoherent local-topology)").write();
    ++nrej_;
    return true;
  }
  const int ielge = bf(4, gface), idiag = 0;
  int iopen = 0;
  nesup_ = nfsup_ = 0;
  shell3mc(&c_.mesh.nnode, c_.mesh.nface, c_.mesh.nelem, c_.bnd.bface, c_.bnd.fsufa, c_.mesh.intmat,
           c_.mesh.esuel, c_.st.fmark, c_.st.tmark, c_.st.mark, &ipoi1, &ipoi2, &gface, &ielge,
           &mcav, &nesup_, elsup_.data(), ilsup_.data(), &mcav, &nfsup_, fasup_.data(), &ierr,
           &idiag, &iopen);
  if (line_cavity(ipins) == 0) {
    kr_marksrfcav(&c_.mesh.nnode, c_.mesh.nface, c_.bnd.bface, c_.st.mark, c_.st.fmark, &nfsup_,
                  fasup_.data());
    kr_srf2volcav(&c_.mesh.nnode, c_.mesh.npoin, c_.mesh.nface, c_.mesh.nelem, c_.bnd.bface,
                  c_.bnd.fsufa, c_.bnd.lfasu, c_.mesh.intmat, c_.mesh.esuel, c_.st.mark,
                  c_.st.pmark, c_.st.fmark, c_.st.tmark, &nfsup_, fasup_.data(), &mcav, &nesup_,
                  elsup_.data(), &ierr);
    if (ierr != 0) say("  ** internal: kr_srf2volcav failed in kr_insline ").write();
  }
  // Room for the split edge, before the point goes in.
  if (*t_.nedge + 1 >= t_.medge) {
    (say("  ## ERROR: INCREASE MEDGE ") << t_.medge).write();
    ierro_ = 1;
    return false;
  }
  if (l_.rdg == 0) nlinc_ = 0;
  const int nface0 = *c_.mesh.nface;
  ierr = operate(ipins);
  ierro_ = ierr;
  if (ierr != 0) {
    (say(" ierro ") << ierr << " ipins " << ipins << " ipoi1-2 " << ipoi1 << ipoi2).write();
    ++nrej_;
    picture();
    return *c_.imem != 1;
  }
  // ieclo becomes (ipoi1, ipins), the new edge (ipins, ipoi2).
  const int ie2 = *t_.nedge + 1;
  v(1, ieclo) = ipoi1, v(2, ieclo) = ipins, v(3, ieclo) = link1, v(4, ieclo) = ie2;
  v(1, ie2) = ipins, v(2, ie2) = ipoi2, v(3, ie2) = ieclo, v(4, ie2) = link2;
  if (link1 > 0 && link_row(link1, ipoi1) != 0 && v(link_row(link1, ipoi1), link1) != ieclo)
    say("  ## internal error : invalid topology (1) ! ").write();
  if (!repoint(link2, ipoi2, ie2)) say("  ## internal error : invalid topology (2) ! ").write();
  *t_.nedge = ie2;
  t_.emark[ie2 - 1] = t_.marke;
  t_.lrefe[ie2 - 1] = t_.lrefe[ieclo - 1];
  t_.ltype[ie2 - 1] = t_.ltype[ieclo - 1];
  t_.lgerm[ipins - 1] = ie2;
  t_.lgerm[ipoi2 - 1] = ie2;
  t_.lgerm[ipoi1 - 1] = ieclo;
  if (ieclo == start_edge_ && ipoi2 == l_.linap[0]) start_edge_ = ie2;
  c_.st.lpoin[ipins - 1] = ipins;
  base_of_new_faces(nface0);
  ++nins_;
  return true;
}

void LineInserter::collapse(int ip) {
  const int ieclo = t_.lgerm[ip - 1];
  const int row = link_row(ieclo, ip);
  if (row == 0) {
    (say("  ## internal error: edge ") << ieclo).write();
    (say("  do not contain ") << ip << " => invalid topology (3) ").write();
    (say("  edge ") << ieclo << "=" << v(1, ieclo) << v(2, ieclo) << v(3, ieclo) << v(4, ieclo))
        .write();
    ++nrej_;
    return;
  }
  const int ipoi1 = row == 3 ? v(2, ieclo) : v(1, ieclo);
  const int e2 = v(row, ieclo), l1 = v(row == 3 ? 4 : 3, ieclo);
  const int row2 = e2 > 0 ? link_row(e2, ip) : 0;
  if (row2 == 0) {
    (say("  ## internal error: edge ") << e2).write();
    (say("  do not contain ") << ip << " => invalid topology (4) ").write();
    if (e2 > 0)
      (say("  edge ") << e2 << "=" << v(1, e2) << v(2, e2) << v(3, e2) << v(4, e2)).write();
    ++nrej_;
    return;
  }
  const int ipoi2 = row2 == 3 ? v(2, e2) : v(1, e2), l2 = v(row2 == 3 ? 4 : 3, e2);
  const int f = c_.st.base[ip - 1], ielge = bf(4, f), mcav = kCavity;
  int ierr = 0;
  nesup_ = nfsup_ = 0;
  ball3mc(&c_.mesh.nnode, c_.mesh.npoin, c_.mesh.nface, c_.mesh.nelem, c_.bnd.bface, c_.bnd.fsufa,
          c_.mesh.intmat, c_.mesh.esuel, c_.st.fmark, c_.st.tmark, c_.st.mark, &ip, &f, &ielge,
          &mcav, &nesup_, elsup_.data(), ilsup_.data(), &mcav, &nfsup_, fasup_.data(),
          ifsup_.data(), &ierr);
  if (ierr != 0) say(" ## internal error : invalid topology (5) ").write();
  linec_[0] = ipoi1, linec_[1] = ip, linec_[2] = ip, linec_[3] = ipoi2, nlinc_ = 2;
  const auto s = surface();
  const auto w = records();
  const auto b = dravik::detail::back_surface(c_.mesh, c_.back);
  double geo[2] = {0, 0}, gq[2] = {0, 0};
  const int ends[2] = {ipoi1, ipoi2};
  for (int k = 0; k < 2; ++k) {
    const int kind = w.record(ends[k]) > 0 ? w.kind_of(ends[k]) : 0;
    dravik::detail::geoapp_of_new_faces(s, w, b, c_.oncad, c_.st.mark, c_.st.pmark, c_.st.fmark,
                                        ends[k], kind, nfsup_, fasup_.data(), nlinc_, linec_,
                                        &gq[k], &geo[k]);
  }
  int target = 0;
  const int nesu0 = nesup_, nfsu0 = nfsup_;
  if (geo[0] <= 0.1 && geo[1] <= 0.1) {
    for (int k = 0; k < 2 && target == 0; ++k) {
      nfsup_ = nfsu0;
      if (line_cavity(ends[k]) == 0) target = ends[k];
    }
    if (target == 0) {
      (say(" ** warning : fradapline: invalid collapse ==> local optimization  (todo) ")
       << geo[0] << geo[1])
          .write();
      (say(" point to suprre iprem ") << ip << ipoi1 << ipoi2).write();
      ++nrej_;
      picture();
      return;
    }
  } else if (geo[0] != geo[1]) {
    target = geo[0] > geo[1] ? ipoi1 : ipoi2;
  } else {
    target = gq[1] > gq[0] ? ipoi1 : ipoi2;
  }
  if (l_.rdg == 0) nlinc_ = 0;
  const int nface0 = *c_.mesh.nface, nesu1 = nesup_, nfsu1 = nfsup_;
  ierr = operate(target);
  if (ierr != 0 && *c_.imem != 1) {
    (say(" ierro ") << ierr << "ipins " << target << " itry " << 1 << " nlinc " << nlinc_).write();
    nesup_ = nesu1, nfsup_ = nfsu1;
    const int other = target == ipoi1 ? ipoi2 : ipoi1;
    if (geo[other == ipoi1 ? 0 : 1] > 0.5) {
      target = other;
      ierr = operate(target);
    }
  }
  (void)nesu0;
  ierro_ = ierr;
  if (ierr != 0) {
    (say(" ierro ") << ierr << "ipins " << target << " iprem   " << ip).write();
    (say(" ipoi1 ") << ipoi1 << " geoap1 " << geo[0] << " gqmax1 " << gq[0]).write();
    (say(" ipoi2 ") << ipoi2 << " geoap2 " << geo[1] << " gqmax2 " << gq[1]).write();
    ++nrej_;
    return;
  }
  c_.st.base[ip - 1] = 0;
  t_.lgerm[ip - 1] = 0;
  v(1, ieclo) = 0;
  v(1, e2) = ipoi1, v(2, e2) = ipoi2, v(3, e2) = l1, v(4, e2) = l2;
  if (!repoint(l1, ipoi1, e2)) say("  ## internal error : invalid topology (6) ").write();
  if (!repoint(l2, ipoi2, e2)) say("  ## internal error : invalid topology (7) ").write();
  t_.lgerm[ipoi1 - 1] = t_.lgerm[ipoi2 - 1] = e2;
  base_of_new_faces(nface0);
  ++nrem_;
}

int LineInserter::run() {
  (say(" inserting line ") << l_.nlina << *c_.mesh.npoin).write();
  if (l_.nlina < 2) {
    (say("  ## ERROR: INSLINE: INVALID LINE ") << l_.nlina).write();
    (say("  ONLY ONE POINT NLINA = ") << l_.nlina).write();
    return 1;
  }
  if (l_.typ == 2) {
    say("  manifold line rejected ").write();
    return 0;
  }
  const int first = l_.linap[0];
  const int b = l_.iebas;
  start_edge_ =
      b >= 1 && b <= *t_.nedge && (v(1, b) == first || v(2, b) == first) ? b : t_.lgerm[first - 1];
  for (int k = 0; k < l_.nlinp; ++k) t_.conpo[l_.linep[k] - 1] = 0;
  for (int k = 0; k < l_.nlina; ++k) t_.conpo[l_.linap[k] - 1] = 1;
  for (int pass = 1; pass <= kPasses; ++pass) {
    nrej_ = 0;
    for (int l = 1; l <= l_.nlina - 1; ++l) {
      if (c_.st.base[l_.linap[l - 1] - 1] != 0) continue;
      if (!insert(l)) return ierro_;
      if (*c_.imem == 1) return ierro_;
    }
    (say(" number of rejection ") << nrej_).write();
    (say(" number of insertion ") << nins_).write();
    if (nrej_ == 0) break;
  }
  for (int l = 1; l <= l_.nlinp - 1; ++l) {
    const int ip = l_.linep[l - 1], f = c_.st.base[ip - 1];
    if (t_.conpo[ip - 1] == 1 || f <= 0 || bf(1, f) <= 0 || t_.lgerm[ip - 1] <= 0) continue;
    collapse(ip);
    if (*c_.imem == 1) return ierro_;
  }
  (say(" number of rejection ") << nrej_).write();
  (say(" number of collapse  ") << nrem_).write();
  if (nrej_ != 0) picture();
  return ierro_;
}

}  // namespace

namespace dravik::detail {

int insert_line(const LineInsertion& c, const LineEdgeTable& t, const LineToInsert& l) {
  LineInserter ins(c, t, l);
  return ins.run();
}

}  // namespace dravik::detail

extern "C" {

void kr_insline(int64_t* izor, const int* oncad, const double* targeo, const int* niopt, int* iiopt,
                double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, int* lpoib, int* base, int* lgerm, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, const int* nsurf, const int* /*tagsrf*/,
                const int* fxsrf, double* met, double* velem, double* helem, double* qelem,
                double* aface, double* qface, int* iblmet, int* colpoi, int* coltet, int* conpo,
                const int* marke, const int* medge, int* nedge, int* inpoed, int* lrefe, int* ltype,
                int* emark, const int* iebas, const int* iref, const int* typ, const int* rdg,
                const int* nlina, int* linap, const int* /*lposp*/, const int* nlinp,
                const int* linep, int* iback, const int* npoib, const int* nboub, const int* nfacb,
                const int* nedgb, const int* np2ed, const double* coorb, const int* bfacb,
                const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                const int* ledgb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                const int* bhacb, const int* idiag, int* imem, int* ierro) {
  const dravik::detail::LineInsertion c{
      .izor = izor,
      .oncad = *oncad,
      .targeo = *targeo,
      .niopt = niopt,
      .iiopt = iiopt,
      .diopt = diopt,
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .metric = {.nnmet = 6, .met = met, .iblmet = iblmet},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .nsurf = nsurf,
      .fxsrf = fxsrf,
      .back = dravik::detail::background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb,
                                                 nullptr, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
                                                 hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb,
                                                 fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb),
      .imem = imem,
      .dump = *idiag >= 2};
  const dravik::detail::LineEdgeTable t{.medge = *medge,
                                        .nedge = nedge,
                                        .inpoed = inpoed,
                                        .lrefe = lrefe,
                                        .ltype = ltype,
                                        .emark = emark,
                                        .lgerm = lgerm,
                                        .conpo = conpo,
                                        .marke = *marke};
  const dravik::detail::LineToInsert l{.iebas = *iebas,
                                       .iref = *iref,
                                       .typ = *typ,
                                       .rdg = *rdg,
                                       .nlina = *nlina,
                                       .linap = linap,
                                       .nlinp = *nlinp,
                                       .linep = linep};
  *ierro = dravik::detail::insert_line(c, t, l);
}

}  // extern "C"
