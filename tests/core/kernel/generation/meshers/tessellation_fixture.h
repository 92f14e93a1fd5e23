// A box mesh around a point set, ready for insertion: the six box tetrahedra with their
// measures, bases, the point filter over the box vertices and the generator's cavity options.
#pragma once

#include <cmath>
#include <vector>

#include "core/kernel/generation/meshers/box_mesh.h"
#include "core/kernel/generation/meshers/cavity_tessellation.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"

namespace dravik::test {

struct BoxTessel {
  DravikMesh rec;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6;
  int mpoin, mboun = 8, melem, mface = 1, mfacg = 12, mesup, mfsup = 1024;
  int npoin, nboun = 0, nelem = 0, nface = 0, nfacg = 0, imem = 0, ierro = 0;
  int mark = 0, nfree = 0, nrejg = -1, nsurf = 6;
  int npoci = 11, npocr = 6, mocta, nocta = 0, npins;
  std::vector<double> coord, bconr, met, velem, qelem, helem, afacg, qfacg, rocta;
  std::vector<int> lpoib, bconi, intmat, esuel, bfacg, fsufg, lfasg, fmarg, base, lpoin, pmark,
      tmark, conpo, coltet, lefre, elsup, ilsup, fasup, ifsup, slver, locta, lpins, fxsurf;
  std::vector<int> iopt = std::vector<int>(500);
  std::vector<double> dopt = std::vector<double>(500);
  int niopt = 500;

  explicit BoxTessel(const std::vector<double>& pts, int elements) {
    dravik_NullifyMesh(&rec);
    int size = 1024, nbobj = 1024;
    gloinihashefr(&rec.imsh, &size, &nbobj);
    npoin = static_cast<int>(pts.size() / 3);
    npins = npoin;
    mpoin = npoin + 8;
    melem = mesup = elements;
    mocta = mpoin + 8;
    const auto mp = static_cast<std::size_t>(mpoin), me = static_cast<std::size_t>(melem);
    coord = pts;
    coord.resize(3 * mp, 0.0);
    met.assign(6 * mp, 0.0);
    for (std::size_t ip = 0; ip < mp; ++ip)
      met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1.0 / 9;
    lpoib.assign(mp, 0);
    bconi.assign(6 * 8, 0);
    bconr.assign(5 * 8, 0.0);
    intmat.assign(4 * me, 0);
    esuel.assign(4 * me, 0);
    velem.assign(me, 0.0);
    qelem = helem = velem;
    bfacg.assign(4 * 12, 0);
    fsufg = bfacg;
    lfasg.assign(12, 0);
    fmarg.assign(12, 0);
    afacg.assign(12, 0.0);
    qfacg = afacg;
    base.assign(mp, 0);
    lpoin.assign(mp, 0);
    pmark.assign(mp, 0);
    tmark.assign(me, 0);
    coltet.assign(me, 0);
    lefre.assign(me, 0);
    elsup.assign(me, 0);
    ilsup.assign(me, 0);
    slver.assign(me, 0);
    fasup.assign(static_cast<std::size_t>(mfsup), 0);
    ifsup = fasup;
    locta.assign(11 * static_cast<std::size_t>(mocta), 0);
    rocta.assign(6 * static_cast<std::size_t>(mocta), 0.0);
    fxsurf.assign(6, 0);
    lpins.resize(static_cast<std::size_t>(npins));
    for (int i = 1; i <= npins; ++i) lpins[static_cast<std::size_t>(i - 1)] = i;
    conpo.assign(mp, 0);
    for (int i = 0; i < npins; ++i) conpo[static_cast<std::size_t>(i)] = 1;

    int idum[4] = {}, fdum[4] = {};
    double ddum[4] = {};
    kr_mshbox(&rec.imsh, &ndimn, &nnode, &nconi, &nconr, &mpoin, &mboun, &melem, &mface, &npoin,
              &nboun, &nelem, &nface, coord.data(), lpoib.data(), bconi.data(), bconr.data(),
              met.data(), fdum, fdum, fdum, intmat.data(), esuel.data(), idum, idum, idum, idum,
              ddum, ddum, ddum, ddum, ddum, idum, idum, &mfacg, &nfacg, bfacg.data(), fsufg.data(),
              lfasg.data(), fmarg.data(), afacg.data(), qfacg.data(), &imem, &ierro);
    int iroff = 0, icrit = 1, one = 1;
    double htar2 = -1.0;
    qualtet(&ndimn, &nnode, &nnmet, &npoin, &nelem, &one, &nelem, intmat.data(), coord.data(),
            met.data(), velem.data(), qelem.data(), helem.data(), &iroff, &icrit, &htar2);
    setbase(&nnode, &npoin, &nelem, intmat.data(), base.data());
    inipoifilterbb(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &npoin,
                   coord.data(), base.data(), &ierro);

    inssetopt(&niopt, iopt.data(), dopt.data());
    int i1 = 1, i0 = 0, i10 = 10;
    double m1 = -1.0, rem = -1.0e-16;
    inssetiblsrf(&niopt, iopt.data(), dopt.data(), &i1);
    insseticol(&niopt, iopt.data(), dopt.data(), &i1);
    inssetivolonly(&niopt, iopt.data(), dopt.data(), &i1);
    inssetngwstp(&niopt, iopt.data(), dopt.data(), &i10);
    inssethtar2(&niopt, iopt.data(), dopt.data(), &m1);
    inssetgeoapp(&niopt, iopt.data(), dopt.data(), &m1);
    inssetremsliver(&niopt, iopt.data(), dopt.data(), &i0);
    inssetremhtar(&niopt, iopt.data(), dopt.data(), &rem);
    inssetangsliver(&niopt, iopt.data(), dopt.data(), &m1);
  }
  ~BoxTessel() { dravik_FreeMesh(&rec); }
  BoxTessel(const BoxTessel&) = delete;
  BoxTessel& operator=(const BoxTessel&) = delete;

  void insert() {
    int idum[4] = {};
    double ddum[4] = {};
    kr_gentessel(&niopt, iopt.data(), dopt.data(), &npins, lpins.data(), &nrejg, &rec.imsh, &ndimn,
                 &nnode, &nconi, &nconr, &nnmet, &melem, &npoin, &nelem, &nfacg, &nboun,
                 coord.data(), intmat.data(), esuel.data(), bfacg.data(), lfasg.data(),
                 fsufg.data(), bconi.data(), bconr.data(), &nsurf, fxsurf.data(), lpoib.data(),
                 base.data(), lpoin.data(), pmark.data(), tmark.data(), fmarg.data(), &mark,
                 met.data(), conpo.data(), coltet.data(), velem.data(), qelem.data(), helem.data(),
                 afacg.data(), qfacg.data(), &nfree, lefre.data(), idum, idum, idum, idum, ddum,
                 ddum, ddum, idum, idum, idum, idum, idum, ddum, idum, idum, idum, &npoci, &npocr,
                 &mocta, &nocta, locta.data(), rocta.data(), &mesup, elsup.data(), ilsup.data(),
                 &mfsup, fasup.data(), ifsup.data(), slver.data());
  }

  const double* x(int ip) const { return &coord[3 * static_cast<std::size_t>(ip - 1)]; }
  const int* tet(int ie) const { return &intmat[4 * static_cast<std::size_t>(ie - 1)]; }
};

inline double signed_volume(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
          u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}

}  // namespace dravik::test
