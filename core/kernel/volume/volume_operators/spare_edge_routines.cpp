// The spare routines keep to the live machinery's conventions: a full list is ierro = 1 with a
// message naming its capacity, and an edge on the boundary is refused, never a stop.
#include "core/kernel/volume/volume_operators/spare_edge_routines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/length_inversion.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/volume_operators/background_point.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::detail {
namespace {

constexpr int kEdge[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int kOpposite[6][2] = {{3, 4}, {1, 4}, {2, 4}, {2, 3}, {3, 1}, {1, 2}};
constexpr double kLong = 1.41;
constexpr int kGeometricLaw = 1;

// Shell lists of the edge removal, and the cavity operator's lists.
constexpr int kRing = 1024, kCavity = 5096, kStats = 10, kOptionSlots = 500;
// Below the worst removed quality by this factor, so that every new tetrahedron is better.
constexpr double kBetter = 0.9;
constexpr int kDumpVerbosity = 2;

}  // namespace

// The edge-list records to remove and the counts handed back.
struct ShellRemoval {
  int nelon;
  const int* edlon;
  const int* colpoi;
  int* coltet;
  int *nins, *nop, *nrej;
};

void remove_edge_shells(const Options& opt, const VolumeMesh& v, const Boundary& b,
                        const ReadOnly<Metric>& mt, const Measures& ms, const Stamps& st, int nsurf,
                        int icrit, double htar2, const ShellRemoval& r) {
  std::vector<int> iiopt(kOptionSlots, 0);
  std::vector<double> diopt(kOptionSlots, 0.0);
  const int niopt = kOptionSlots, one = 1, steps = 4;
  inssetopt(&niopt, iiopt.data(), diopt.data());
  inssetiblsrf(&niopt, iiopt.data(), diopt.data(), &one);
  insseticol(&niopt, iiopt.data(), diopt.data(), &one);
  inssetngwstp(&niopt, iiopt.data(), diopt.data(), &steps);
  inssetnorempts(&niopt, iiopt.data(), diopt.data(), &one);
  inssetnicrit(&niopt, iiopt.data(), diopt.data(), &icrit);
  const int mrface = 2 * kRing;
  std::vector<int> lerng(kRing), bside(2 * kRing), bfring(5 * mrface), elsup(kCavity),
      fasup(kCavity);
  int istat[kStats];
  double rstat[kStats];
  auto im = table<4>(v.intmat);
  auto ed = table<2>(r.edlon);
  // The cavity operator's records, the same for every edge; only the point changes.
  const int ngefa = 0, colfac = 0, noref = 0;
  CavityMesh cm = cavity_mesh(opt.izor, &niopt, iiopt.data(), diopt.data(), v, b, mt, ms, st,
                              {.ipoi1 = 0,
                               .ngefa = ngefa,
                               .gefac = &ngefa,
                               .nsurf = &nsurf,
                               .blref = &noref,
                               .colpoi = r.colpoi,
                               .colfac = &colfac});
  cm.coltet = r.coltet;
  int nesup = 0, nfsup = 0, imem = 0, ierr = 0;
  const InsertionLists cav{.mfsup = kCavity,
                           .nfsup = &nfsup,
                           .fasup = fasup.data(),
                           .mesup = kCavity,
                           .nesup = &nesup,
                           .elsup = elsup.data(),
                           .imem = &imem,
                           .nstat = kStats,
                           .istat = istat,
                           .rstat = rstat,
                           .ierro = &ierr};
  const int verbose = opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  for (int k = 1; k <= r.nelon; ++k) {
    const int ie = ed(1, k), s = ed(2, k);
    if (ie > *v.nelem) {
      // A record past the mesh names no tetrahedron of it.
      (say("  ## ERROR: ISWPVOLEDGE ") << ie << " > NELEM = " << *v.nelem).write();
      continue;
    }
    if (ie <= 0 || im(1, ie) <= 0 || s < 1 || s > 6) continue;
    const int ip1 = im(kEdge[s - 1][0], ie), ip2 = im(kEdge[s - 1][1], ie);
    int ip3 = im(kOpposite[s - 1][0], ie), ip4 = im(kOpposite[s - 1][1], ie), nerng = 0, nside = 0,
        nfrng = 0, ienf1 = 0, ienf2 = 0, iopen = 0, ierro = 0;
    ring(&v.nnode, v.nelem, v.npoin, &ie, &ip1, &ip2, &ip3, &ip4, v.intmat, v.esuel, &kRing, &kRing,
         &kRing, &nerng, &nside, &nfrng, lerng.data(), bside.data(), bfring.data(), &ienf1, &ienf2,
         &iopen, &ierro);
    if (ierro != 0) continue;
    if (iopen != 0) {
      // An edge on the boundary has no shell to reconnect: refused, the run goes on.
      (say("  ## ERROR: SWPVOLEDGE: EDGE ") << 0 << 0).write();
      say("  IS A VOLUME EDGE ").write();
      if (verbose >= kDumpVerbosity) {
        const char name[] = "surf-inssrf.meshb";
        zmfwrtmshgeo3(opt.izor, name, &v.ndimn, v.npoin, v.nelem, v.nface, v.coord, v.intmat,
                      r.coltet, b.bface, b.lfasu, sizeof name - 1);
      }
      ++*r.nrej;
      continue;
    }
    double htar = -1.0, qmax = 0.0;
    for (int n = 0; n < nerng; ++n) {
      const int it = lerng[n];
      if (htar2 > 0)
        htar = n == 0 ? std::min(htar2, ms.helem[it - 1]) : std::min(htar, ms.helem[it - 1]);
      qmax = std::max(qmax, ms.qelem[it - 1]);
    }
    if (htar2 > 0) inssethtar2(&niopt, iiopt.data(), diopt.data(), &htar);
    const double qemax = kBetter * qmax;
    inssetqemax(&niopt, iiopt.data(), diopt.data(), &qemax);
    bool done = false;
    for (int n = 0; n < nside && !done; ++n) {
      const int ipoi = bside[2 * n];
      nesup = nerng;
      nfsup = 0;
      imem = 0;
      ierr = 0;
      std::copy(lerng.begin(), lerng.begin() + nerng, elsup.begin());
      cm.ipoi1 = ipoi;
      insert_point(cm, cav);
      done = ierr == 0;
    }
    if (done) {
      ++*r.nins;
      ++*r.nop;
    } else {
      ++*r.nrej;
    }
  }
  (say(" swap ") << *r.nins).write();
  (say(" rejected ") << *r.nrej).write();
}

bool new_point_metric(const ReadOnly<VolumeMesh>& v, const ReadOnly<BackgroundMesh>& bkm,
                      double* meten, int ipoi1, int ipoi2, int ipnew) {
  const double* x = v.coord + 3 * static_cast<long>(ipnew - 1);
  int inear = 0, ibdry = 0, ierro = 1;
  double bary[4];
  for (int from : {ipoi1, ipoi2}) {
    const int start = bkm.gerbk[from - 1];
    inear = 0;
    ierro = 0;
    kr_search0(&v.ndimn, &v.nnode, &kNoPoint, x, &start, bkm.npobk, bkm.nelbk, bkm.coobk, bkm.intbk,
               bkm.esubk, bkm.tmrbk, bkm.marbk, &inear, bary, &ibdry, &ierro);
    if (ierro == 0 && inear >= 1) break;
  }
  if (ierro != 0 || inear < 1) return false;
  normalise_bary(bary);
  background_metric(bkm.npobk, bkm.intbk, bkm.metbk, inear, bary,
                    meten + 6 * static_cast<long>(ipnew - 1));
  bkm.gerbk[ipnew - 1] = inear;
  return true;
}

// The long-edge listing of the front without background: the edge table holds each edge once
// by its smaller end.
struct EdgeList {
  int nefro;
  const int* lefro;
  int medge;
  int *nedge, *inpoed, *nelon, *lelon;
  double* velon;
  int* lhelp;
};

int list_long_edges(int64_t* izor, const ReadOnly<VolumeMesh>& v, const int* lpoib,
                    const double* met, const Stamps& st, const EdgeList& l) {
  *st.mark += 1;
  const int stamp = *st.mark;
  *l.nedge = 0;
  *l.nelon = 0;
  auto im = table<4>(v.intmat);
  auto es = table<4>(v.esuel);
  auto edges = table<2>(l.inpoed);
  auto co = table<3>(v.coord);
  auto mt = table<6>(met);
  for (int n = 0; n < l.nefro; ++n) {
    const int iel = l.lefro[n];
    if (iel <= 0 || iel > *v.nelem || im(1, iel) <= 0) continue;
    for (int s = 0; s < 6; ++s) {
      if (es(kOpposite[s][0], iel) < 1 || es(kOpposite[s][1], iel) < 1) continue;
      int ip1 = im(kEdge[s][0], iel), ip2 = im(kEdge[s][1], iel);
      if (ip1 > ip2) std::swap(ip1, ip2);
      if (lpoib[ip1 - 1] != 0 && lpoib[ip2 - 1] != 0) {
        int fnd = 0, typ = 0;
        glofndhashefr(izor, &ip1, &ip2, &fnd, &typ);
        if (fnd != 0) continue;
      }
      const int head = st.pmark[ip1 - 1] == stamp ? l.lhelp[ip1 - 1] : 0;
      bool seen = false;
      // Records link to strictly older ones: anything else is no chain of this table.
      for (int r = head, prev = *l.nedge + 1; r != 0 && !seen; prev = r, r = edges(1, r)) {
        if (r < 1 || r >= prev) raise_exit(DRAVIK_EXIT_ERROR);
        seen = edges(2, r) == ip2;
      }
      if (seen) continue;
      if (*l.nedge >= l.medge) {
        (say("  ## ERROR: SHODGE3_EL_NBK: INCREASE MEDGE ") << l.medge).write();
        note_short_of_room();
        return 1;
      }
      const int r = ++*l.nedge;
      edges(1, r) = head;
      edges(2, r) = ip2;
      l.lhelp[ip1 - 1] = r;
      st.pmark[ip1 - 1] = stamp;
      const double len =
          getlenedg3(co.col(ip1), mt.col(ip1), co.col(ip2), mt.col(ip2), &kGeometricLaw);
      if (!(len > kLong)) continue;
      if (*l.nelon >= l.medge) {
        (say("  ## ERROR: SHODGE3_EL_NBK: INCREASE MEDGE ") << l.medge).write();
        note_short_of_room();
        return 1;
      }
      const int k = ++*l.nelon;
      l.lelon[2 * (k - 1)] = iel;
      l.lelon[2 * (k - 1) + 1] = s + 1;
      l.velon[k - 1] = len;
    }
  }
  return 0;
}

// One point on a polyline at the middle subdivision mark.
struct Polyline {
  int* nnewp;
  int nlinp;
  const int* linep;
  int iclos;
  double lenlin;
  int mlinp;
  int* nlina;
  int* linea;
};

int place_on_polyline(int mpoin, int* npoin, double* coord, double* met, const Polyline& p) {
  auto co = table<3>(coord);
  auto mt = table<6>(met);
  int nlinp = p.nlinp;
  if (*p.nnewp == 0) *p.nnewp = static_cast<int>(std::floor(p.lenlin + 0.5)) - 1;
  auto push = [&](int ip, const char* tag) {
    if (*p.nlina >= p.mlinp) {
      (say("  ## ERROR: KR_SUBLINE0: INCREASE MLINP ") << p.mlinp).write();
      (say("  RE-COMPILATION NEEDED ") << tag).write();
      note_short_of_room();
      return false;
    }
    p.linea[(*p.nlina)++] = ip;
    return true;
  };
  *p.nlina = 0;
  if (p.iclos != 1) {
    if (!push(p.linep[0], "(1)")) return 1;
    if (*p.nnewp == 0) return push(p.linep[nlinp - 1], "(1)") ? 0 : 1;
  } else {
    if (*p.nnewp <= 2) {
      say("  ## WARNING: ADDING POINTS TO CLOSED SURFACE ").write();
      (say("  EDGE LENGTH ") << p.lenlin).write();
      ffmt::List line = say("  LINE ");
      for (int k = 0; k < nlinp; ++k) line << p.linep[k];
      line.write();
      *p.nnewp = 4;
    }
    if (!push(p.linep[0], "(1)")) return 1;
    nlinp -= 1;
  }
  const double dl = p.lenlin / (*p.nnewp + 1);
  double target = ((*p.nnewp + 1) / 2) * dl;
  for (int k = 1; k < nlinp; ++k) {
    const int ia = p.linep[k - 1], ib = p.linep[k];
    double x[3], lm1 = 0, lm2 = 0;
    for (int c = 1; c <= 3; ++c) x[c - 1] = co(c, ib) - co(c, ia);
    const double w = getlenedgfull(x, mt.col(ia), mt.col(ib), &lm1, &lm2, &kGeometricLaw);
    if (std::fabs(w - target) <= 0.01 * target) {
      if (!push(ib, "(1)")) return 1;
      target = dl;
    } else if (w < target) {
      target -= w;
    } else {
      double t = 0.0;
      kr_finddx(&lm1, &lm2, &target, &t);
      if (*npoin >= mpoin) {
        (say("  ## ERROR: KR_SUBLINE0: INCREASE MPOIN ") << mpoin).write();
        say("  RE-COMPILATION NEEDED (2)").write();
        note_short_of_room();
        return 1;
      }
      if (*p.nlina >= p.mlinp) {
        (say("  ## ERROR: KR_SUBLINE0: INCREASE MLINP ") << p.mlinp).write();
        (say("  RE-COMPILATION NEEDED (3)") << *p.nlina + 1).write();
        note_short_of_room();
        return 1;
      }
      const int ip = ++*npoin;
      for (int c = 1; c <= 3; ++c) co(c, ip) = (1.0 - t) * co(c, ia) + t * co(c, ib);
      const int ends[2] = {ia, ib}, two = 2;
      const double w2[2] = {1.0 - t, t};
      interpmet(npoin, &two, ends, met, w2, mt.col(ip));
      p.linea[(*p.nlina)++] = ip;
      return 0;
    }
  }
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void swpvoledge0(int64_t* izor, const int* nopt, int* iopt, const double* /*dopt*/,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* melem, const int* mface, const int* mboun,
                 const int* /*npoi0*/, int* npoin, int* nelem, int* nface, int* nboun,
                 double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                 int* bconi, double* bconr, int* lpoib, const int* /*base*/, int* lpoin, int* pmark,
                 int* tmark, int* fmark, int* mark, const double* met, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, const int* nsurf,
                 const int* /*fxsurf*/, const int* icrit, const double* htar2, const int* nelon,
                 const int* edlon, const int* /*iblmet*/, int* colpoi, int* coltet, int* iback,
                 const int* /*npobk*/, const int* /*nelbk*/, const double* /*coobk*/,
                 const double* /*metbk*/, const int* /*gerbk*/, const int* /*intbk*/,
                 const int* /*esubk*/, const int* /*marbk*/, const int* /*tmrbk*/, int* nins,
                 int* nop, int* nrej, const int* /*merror*/, int* /*inser*/, const int* /*memspa*/,
                 int* icomp, int* /*imem*/) {
  *nins = 0;
  *nop = 0;
  *nrej = 0;
  *icomp = 0;
  *iback = 1;
  dravik::detail::remove_edge_shells(
      {.izor = izor, .nopt = *nopt, .iopt = iopt},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .melem = *melem,
       .mface = *mface,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.met = met},
      {.velem = velem, .qelem = qelem, .helem = helem, .aface = aface, .qface = qface},
      {.lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, *nsurf,
      *icrit, *htar2,
      {.nelon = *nelon,
       .edlon = edlon,
       .colpoi = colpoi,
       .coltet = coltet,
       .nins = nins,
       .nop = nop,
       .nrej = nrej});
}

void edgnewpvol0(const int* ndimn, const int* nnode, const int* /*mpoin*/, const double* coord,
                 int* lpoib, const int* /*colpoi*/, double* meten, const int* ipoi1,
                 const int* ipoi2, const int* ipnew, const int* /*iback*/, const int* npobk,
                 const int* nelbk, const double* coobk, const double* metbk, const int* intbk,
                 const int* esubk, int* marbk, int* tmrbk, int* gerbk, int* ierro) {
  lpoib[*ipnew - 1] = 0;
  *ierro = 0;
  if (!dravik::detail::new_point_metric({.ndimn = *ndimn, .nnode = *nnode, .coord = coord},
                                        {.npobk = npobk,
                                         .nelbk = nelbk,
                                         .coobk = coobk,
                                         .metbk = metbk,
                                         .gerbk = gerbk,
                                         .intbk = intbk,
                                         .esubk = esubk,
                                         .marbk = marbk,
                                         .tmrbk = tmrbk},
                                        meten, *ipoi1, *ipoi2, *ipnew)) {
    (dravik::detail::say("  ## internal: volume interpolation failed ") << *ipnew).write();
    *ierro = 1;
  }
}

void londge3_el_nbk(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                    const int* nelem, const double* coord, const int* lpoib, const double* met,
                    const int* intmat, const int* esuel, int* mark, int* pmark, const int* nefro,
                    const int* lefro, const int* medge, int* nedge, int* inpoed, int* nelon,
                    int* lelon, double* velon, int* lhelp, int* ierro) {
  *ierro = dravik::detail::list_long_edges(izor,
                                           {.ndimn = *ndimn,
                                            .nnode = *nnode,
                                            .npoin = npoin,
                                            .nelem = nelem,
                                            .coord = coord,
                                            .intmat = intmat,
                                            .esuel = esuel},
                                           lpoib, met, {.pmark = pmark, .mark = mark},
                                           {.nefro = *nefro,
                                            .lefro = lefro,
                                            .medge = *medge,
                                            .nedge = nedge,
                                            .inpoed = inpoed,
                                            .nelon = nelon,
                                            .lelon = lelon,
                                            .velon = velon,
                                            .lhelp = lhelp});
}

void londge3_el_fr(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin,
                   const int* nelem, const double* coord, const int* lpoib, const double* met,
                   const int* intmat, const int* esuel, int* mark, int* pmark, const int* nefro,
                   const int* lefro, const int* medge, int* nedge, int* inpoed, int* nelon,
                   int* lelon, double* velon, int* lhelp, int* ierro) {
  londge3_el_nbk(izor, ndimn, nnode, npoin, nelem, coord, lpoib, met, intmat, esuel, mark, pmark,
                 nefro, lefro, medge, nedge, inpoed, nelon, lelon, velon, lhelp, ierro);
}

void kr_subline0(const int* /*ndimn*/, const int* mpoin, int* npoin, double* coord, double* met,
                 int* nnewp, const int* nlinp, const int* linep, const int* iclos,
                 const double* lenlin, const int* mlinp, int* nlina, int* linea, int* ierro) {
  *ierro = dravik::detail::place_on_polyline(*mpoin, npoin, coord, met,
                                             {.nnewp = nnewp,
                                              .nlinp = *nlinp,
                                              .linep = linep,
                                              .iclos = *iclos,
                                              .lenlin = *lenlin,
                                              .mlinp = *mlinp,
                                              .nlina = nlina,
                                              .linea = linea});
}

void meanmet4(const double* met1, const double* met2, const double* met3, const double* met4,
              double* met) {
  for (int k = 0; k < 6; ++k) met[k] = 0.25 * (met1[k] + met2[k] + met3[k] + met4[k]);
}

void refineminmax1d(double* fmin, double* fmax, const double* l, const double* m, const double* r) {
  const double a = 0.5 * (*l + *r) - *m, b = 0.5 * (*r - *l);
  if (a == 0.0) return;
  const double c = -b / (2.0 * a);
  if (c * c > 1.0) return;
  const double v = *m + b * c + a * c * c;
  if (*fmin >= v)
    *fmin = v;
  else if (v > *fmax)
    *fmax = v;
}

void refineminmax2d(double* fmin, double* fmax, const double* k1, const double* k2,
                    const double* k3, const double* k4, const double* k5, const double* k6) {
  const double c = 2.0 * (*k1 + *k2 - 2.0 * *k4), e = 2.0 * (*k1 + *k3 - 2.0 * *k5);
  const double f = 4.0 * (*k1 - *k4 - *k5 + *k6);
  const double l = -3.0 * *k1 - *k2 + 4.0 * *k4, h = -3.0 * *k1 - *k3 + 4.0 * *k5;
  const double det = 4.0 * c * e - f * f;
  if (det == 0.0) return;
  const double x = (f * h - 2.0 * e * l) / det, y = (f * l - 2.0 * c * h) / det;
  if (!(x > 0.0 && y > 0.0 && x + y < 1.0)) return;
  const double v = *k1 + l * x + h * y + c * x * x + e * y * y + f * x * y;
  if (*fmin >= v)
    *fmin = v;
  else if (v > *fmax)
    *fmax = v;
}

void inserfac(const int* /*ndimn*/, const double* coori, const double* coof1, const double* coof2,
              const double* coof3, const double* met, const double* iso, int* insert) {
  auto q = [&](const double* a, const double* b) {
    const double u[3] = {0.5 * (a[0] + b[0]) - coori[0], 0.5 * (a[1] + b[1]) - coori[1],
                         0.5 * (a[2] + b[2]) - coori[2]};
    return tumu3(u, met) - *iso;
  };
  *insert = 0;
  // A negative minimum, at a corner or refined along the edges and the face, says that q dips
  // below 0: a corner exactly on the sphere (fmax 0) does not hide the points inside.
  const double k1 = q(coof1, coof1), k2 = q(coof2, coof2), k3 = q(coof3, coof3);
  double fmax = std::max({k1, k2, k3}), fmin = std::min({k1, k2, k3});
  if (fmin < 0.0) {
    *insert = 1;
    return;
  }
  const double k4 = q(coof1, coof2), k5 = q(coof2, coof3), k6 = q(coof3, coof1);
  refineminmax1d(&fmin, &fmax, &k1, &k4, &k2);
  refineminmax1d(&fmin, &fmax, &k2, &k5, &k3);
  refineminmax1d(&fmin, &fmax, &k3, &k6, &k1);
  if (fmin < 0.0) {
    *insert = 1;
    return;
  }
  refineminmax2d(&fmin, &fmax, &k1, &k2, &k3, &k4, &k6, &k5);
  *insert = fmin < 0.0 ? 1 : 0;
}

}  // extern "C"
