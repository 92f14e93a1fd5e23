#include "frontal_stage.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "capture.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/operators/frontal_points.h"
#include "core/kernel/surface/operators/pending_point_insertion.h"
#include "core/kernel/surface/operators/surface_point_insertion.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace dravik::test {

FrontalStage::FrontalStage(const std::string& mesh, double h, int points)
    : st(mesh_file(mesh), points, h) {
  KernelMesh& k = m();
  npoi0 = k.npoin;
  mhdir = std::max(4000, 4 * points);
  mocta = std::max(20000, 4 * points);
  metbb.assign(6 * st.npoib, 0.0);
  for (int ip = 0; ip < st.npoib; ++ip)
    metbb[6 * ip] = metbb[6 * ip + 3] = metbb[6 * ip + 5] = 1 / (h * h);
  metsrf.assign(6 * c().mpoin, 0.0);
  lgerm.assign(c().mpoin, 0);
  conpo.assign(c().mpoin, 0);
  lorder.assign(c().mpoin, 0);
  qorder.assign(c().mpoin, 0.0);
  lhdir.assign(mhdir, 0);
  rhdir.assign(8 * mhdir, 0.0);
  inpoed.assign(4 * medg2 + 40, -7);
  std::set<int> border;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.lfasu[f - 1] != isurf) continue;
    for (int j = 1; j <= 3; ++j) {
      const int ip = k.face(j, f);
      st.base[ip - 1] = f;
      if (con(4, ip) <= 1) border.insert(ip);
    }
    if (plane[0] == 0 && plane[1] == 0 && plane[2] == 0) {
      const double *a = k.xyz(k.face(1, f)), *b = k.xyz(k.face(2, f)), *c = k.xyz(k.face(3, f));
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                     u[0] * v[1] - u[1] * v[0]};
      const double l = std::hypot(n[0], n[1], n[2]);
      for (int d = 0; d < 3; ++d) plane[d] = n[d] / l;
      plane[3] = plane[0] * a[0] + plane[1] * a[1] + plane[2] * a[2];
    }
  }
  // A closed surface without lines grows from the vertices of its first face.
  for (int f = 1; f <= k.nface && border.empty(); ++f)
    if (k.lfasu[f - 1] == isurf)
      for (int j = 1; j <= 3; ++j) border.insert(k.face(j, f));
  front.assign(border.begin(), border.end());
  for (int ip : front) conpo[ip - 1] = 1;
  locta.assign(npoci * mocta, 0);
  rocta.assign(npocr * mocta, 0.0);
  const int ndimn = 3;
  double bb[6] = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
  for (int ip = 1; ip <= k.npoin; ++ip)
    for (int d = 0; d < 3; ++d) {
      bb[2 * d] = std::min(bb[2 * d], k.xyz(ip)[d] - 0.5);
      bb[2 * d + 1] = std::max(bb[2 * d + 1], k.xyz(ip)[d] + 0.5);
    }
  int ierro = 0;
  emptypoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), bb, &ierro);
  for (int ip : front)
    inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &k.npoin, &ip, k.coord.data(),
                 locta.data(), rocta.data(), &ierro);
}

std::string FrontalStage::generate(bool links) {
  KernelMesh& k = m();
  CavityMesh& cm = c();
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, npfro = static_cast<int>(front.size());
  int mpoin = room > 0 ? std::min(cm.mpoin, npoi0 + room) : cm.mpoin, iblmet = 0, iback = 1;
  double disbk = 0;
  return capture_stdout([&] {
    if (links)
      kr_poifrontalsrf(
          cm.izor(), &st.nopt, st.iopt.data(), st.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
          &mpoin, &cm.mboun, &k.npoin, &k.nelem, &k.nface, &cm.d.nboun, k.coord.data(),
          k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
          cm.d.bconi.data(), cm.bconr.data(), cm.d.lpoib.data(), st.base.data(), cm.lpoin.data(),
          cm.pmark.data(), cm.tmark.data(), cm.fmark.data(), &cm.mark, cm.met.data(), metsrf.data(),
          cm.velem.data(), cm.qelem.data(), cm.helem.data(), cm.aface.data(), cm.qface.data(),
          &iblmet, cm.colpoi.data(), cm.coltet.data(), &isurf, lgerm.data(), &npfro, front.data(),
          conpo.data(), &mhdir, lhdir.data(), rhdir.data(), lorder.data(), qorder.data(), &medg2,
          &negra, inpoed.data(), &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &iback,
          &st.npoib, &st.nboub, &st.nfacb, st.coorb.data(), metbb.data(), st.bfacb.data(),
          st.lfasb.data(), st.fsufb.data(), st.rfacb.data(), st.lpobb.data(), st.bboni.data(),
          st.bbonr.data(), &st.markb, st.pmarb.data(), st.fmarb.data(), st.fbasb.data(), &st.npobk,
          &st.nbobk, &st.nelbk, &st.nfabk, st.coobk.data(), st.lpbbk.data(), st.bcibk.data(),
          st.bcrbk.data(), st.metbk.data(), st.gerbk.data(), st.intbk.data(), st.esubk.data(),
          st.bfabk.data(), st.fsubk.data(), st.lfabk.data(), st.rfabk.data(), &st.marbk,
          st.tmrbk.data(), st.fmrbk.data(), &disbk, st.dirbk.data(), &imem);
    else
      kr_poifrontalsrfp2(
          cm.izor(), &st.nopt, st.iopt.data(), st.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
          &mpoin, &cm.mboun, &k.npoin, &k.nelem, &k.nface, &cm.d.nboun, k.coord.data(),
          k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(),
          cm.d.bconi.data(), cm.bconr.data(), cm.d.lpoib.data(), st.base.data(), cm.lpoin.data(),
          cm.pmark.data(), cm.tmark.data(), cm.fmark.data(), &cm.mark, cm.met.data(), metsrf.data(),
          cm.velem.data(), cm.qelem.data(), cm.helem.data(), cm.aface.data(), cm.qface.data(),
          &iblmet, cm.colpoi.data(), cm.coltet.data(), &isurf, lgerm.data(), &npfro, front.data(),
          conpo.data(), &mhdir, lhdir.data(), rhdir.data(), lorder.data(), qorder.data(), &npoci,
          &npocr, &mocta, &nocta, locta.data(), rocta.data(), &iback, &st.npoib, &st.nboub,
          &st.nfacb, st.coorb.data(), metbb.data(), st.bfacb.data(), st.lfasb.data(),
          st.fsufb.data(), st.rfacb.data(), st.lpobb.data(), st.bboni.data(), st.bbonr.data(),
          &st.markb, st.pmarb.data(), st.fmarb.data(), st.fbasb.data(), &st.npobk, &st.nbobk,
          &st.nelbk, &st.nfabk, st.coobk.data(), st.lpbbk.data(), st.bcibk.data(), st.bcrbk.data(),
          st.metbk.data(), st.gerbk.data(), st.intbk.data(), st.esubk.data(), st.bfabk.data(),
          st.fsubk.data(), st.lfabk.data(), st.rfabk.data(), &st.marbk, st.tmrbk.data(),
          st.fmrbk.data(), &disbk, st.dirbk.data(), &imem);
  });
}

std::string FrontalStage::generate_varsel(int verbosity) {
  KernelMesh& k = m();
  CavityMesh& cm = c();
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, npfro = static_cast<int>(front.size());
  int mpoin = cm.mpoin, iblmet = 0, iback = 1;
  double disbk = 0;
  st.iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
  return capture_stdout([&] {
    kr_poifrontalsrf_varsel(
        cm.izor(), &st.nopt, st.iopt.data(), st.dopt.data(), &ndimn, &nnode, &nconi, &nconr, &mpoin,
        &cm.mboun, &k.npoin, &k.nelem, &k.nface, &cm.d.nboun, k.coord.data(), k.intmat.data(),
        k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(), cm.d.bconi.data(),
        cm.bconr.data(), cm.d.lpoib.data(), st.base.data(), cm.lpoin.data(), cm.pmark.data(),
        cm.tmark.data(), cm.fmark.data(), &cm.mark, cm.met.data(), metsrf.data(), cm.velem.data(),
        cm.qelem.data(), cm.helem.data(), cm.aface.data(), cm.qface.data(), &iblmet,
        cm.colpoi.data(), cm.coltet.data(), &isurf, lgerm.data(), &npfro, front.data(),
        conpo.data(), &mhdir, lhdir.data(), rhdir.data(), lorder.data(), qorder.data(), &npoci,
        &npocr, &mocta, &nocta, locta.data(), rocta.data(), &iback, &st.npoib, &st.nboub, &st.nfacb,
        st.coorb.data(), metbb.data(), st.bfacb.data(), st.lfasb.data(), st.fsufb.data(),
        st.rfacb.data(), st.lpobb.data(), st.bboni.data(), st.bbonr.data(), &st.markb,
        st.pmarb.data(), st.fmarb.data(), st.fbasb.data(), &st.npobk, &st.nbobk, &st.nelbk,
        &st.nfabk, st.coobk.data(), st.lpbbk.data(), st.bcibk.data(), st.bcrbk.data(),
        st.metbk.data(), st.gerbk.data(), st.intbk.data(), st.esubk.data(), st.bfabk.data(),
        st.fsubk.data(), st.lfabk.data(), st.rfabk.data(), &st.marbk, st.tmrbk.data(),
        st.fmrbk.data(), &disbk, st.dirbk.data(), &imem);
  });
}

std::string FrontalStage::insert(int verbosity, int mface) {
  KernelMesh& k = m();
  CavityMesh& cm = c();
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500, nfa00 = k.nface, iblmet = 0;
  int npfro = 0, iback = 0, icrit = 0;
  if (mface <= 0) mface = cm.mface;
  lefro.assign(mface, 0);
  lfree.assign(mface + 64, -9);
  inser.assign(merror, 0);
  nefro = 0;
  nfree = nfree0;
  st.iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
  double htar2 = -1;
  return capture_stdout([&] {
    inssrfpoin0(
        &st.nopt, st.iopt.data(), st.dopt.data(), cm.izor(), &niopt, cm.iiopt.data(),
        cm.diopt.data(), &ndimn, &nnode, &nconi, &nconr, &cm.mpoin, &cm.melem, &mface, &cm.mboun,
        &npoi0, &k.npoin, &k.nelem, &nfa00, &k.nface, &cm.d.nboun, k.coord.data(), k.intmat.data(),
        k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(), cm.d.bconi.data(),
        cm.bconr.data(), cm.d.lpoib.data(), st.base.data(), cm.lpoin.data(), cm.pmark.data(),
        cm.tmark.data(), cm.fmark.data(), &cm.mark, cm.met.data(), metsrf.data(), cm.velem.data(),
        cm.qelem.data(), cm.helem.data(), cm.aface.data(), cm.qface.data(), &cm.nsurf,
        st.fxsurf.data(), &isurf, &icrit, &htar2, &iblmet, cm.colpoi.data(), cm.coltet.data(),
        lgerm.data(), lorder.data(), &npfro, front.data(), &nefro, lefro.data(), &nfree,
        lfree.data(), &iback, &st.npobk, &st.nbobk, &st.nelbk, &st.nfabk, st.coobk.data(),
        st.lpbbk.data(), st.bcibk.data(), st.bcrbk.data(), st.metbk.data(), st.gerbk.data(),
        st.intbk.data(), st.esubk.data(), st.bfabk.data(), st.fsubk.data(), st.lfabk.data(),
        st.rfabk.data(), &st.marbk, st.tmrbk.data(), st.fmrbk.data(), &st.npoib, &st.nboub,
        &st.nfacb, &st.nedgb, st.coorb.data(), st.bfacb.data(), st.lfasb.data(), st.fsufb.data(),
        st.rfacb.data(), st.inpoeb.data(), st.ledgb.data(), st.lpobb.data(), st.bboni.data(),
        st.bbonr.data(), &st.markb, st.pmarb.data(), st.fmarb.data(), st.emarb.data(),
        st.fbasb.data(), &st.nnodh, &st.nnoeh, st.inpohb.data(), st.bhacb.data(), &nins, &nop,
        &nrej, &merror, inser.data(), st.memspa.data(), &icomp, &imem);
  });
}

std::string FrontalStage::insert_pending(int mface) {
  KernelMesh& k = m();
  CavityMesh& cm = c();
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500, nfa00 = k.nface, iblmet = 0;
  int npfro = 0, iback = 0, icrit = 0, medge = 1, nedge = 0, emark = 0;
  std::vector<int> edges(4, 0);
  if (mface <= 0) mface = cm.mface;
  lefro.assign(mface, 0);
  lfree.assign(mface + 64, -9);
  inser.assign(merror + 1, -9);  // inser(0) too, which nothing may write
  nefro = 0;
  nfree = nfree0;
  double htar2 = -1;
  return capture_stdout([&] {
    inslinpoin0(&st.nopt, st.iopt.data(), st.dopt.data(), cm.izor(), &niopt, cm.iiopt.data(),
                cm.diopt.data(), &ndimn, &nnode, &nconi, &nconr, &cm.mpoin, &cm.melem, &mface,
                &cm.mboun, &medge, &npoi0, &k.npoin, &k.nelem, &nfa00, &k.nface, &cm.d.nboun,
                &nedge, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
                k.lfasu.data(), k.fsufa.data(), cm.d.bconi.data(), cm.bconr.data(),
                cm.d.lpoib.data(), st.base.data(), edges.data(), edges.data(), edges.data(),
                cm.lpoin.data(), cm.pmark.data(), cm.tmark.data(), cm.fmark.data(), &emark,
                &cm.mark, cm.met.data(), metsrf.data(), cm.velem.data(), cm.qelem.data(),
                cm.helem.data(), cm.aface.data(), cm.qface.data(), &cm.nsurf, st.fxsurf.data(),
                &isurf, &icrit, &htar2, &iblmet, cm.colpoi.data(), cm.coltet.data(), lgerm.data(),
                &npfro, front.data(), &nefro, lefro.data(), &nfree, lfree.data(), &iback, &st.npobk,
                &st.nbobk, &st.nelbk, &st.nfabk, st.coobk.data(), st.lpbbk.data(), st.bcibk.data(),
                st.bcrbk.data(), st.metbk.data(), st.gerbk.data(), st.intbk.data(), st.esubk.data(),
                st.bfabk.data(), st.fsubk.data(), st.lfabk.data(), st.rfabk.data(), &st.marbk,
                st.tmrbk.data(), st.fmrbk.data(), &st.npoib, &st.nboub, &st.nfacb, &st.nedgb,
                st.coorb.data(), st.bfacb.data(), st.lfasb.data(), st.fsufb.data(), st.rfacb.data(),
                st.inpoeb.data(), st.ledgb.data(), st.lpobb.data(), st.bboni.data(),
                st.bbonr.data(), &st.markb, st.pmarb.data(), st.fmarb.data(), st.emarb.data(),
                st.fbasb.data(), &st.nnodh, &st.nnoeh, st.inpohb.data(), st.bhacb.data(), &nins,
                &nop, &nrej, &merror, inser.data() + 1, st.memspa.data(), &icomp, &imem);
  });
}

}  // namespace dravik::test
