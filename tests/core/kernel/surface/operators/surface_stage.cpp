#include "surface_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "capture.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/operators/edge_collapse.h"
#include "core/kernel/surface/operators/edge_insertion.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/volume/volume_services/background_volume.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/line_topology.h"

namespace dravik::test {

namespace {
const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
}

SurfaceStage::SurfaceStage(KernelMesh mesh, int points, double h)
    : c(std::move(mesh), points, 12, 8) {
  KernelMesh& k = c.m();
  int isrf = 0;
  kr_setopt(const_cast<int*>(&ndimn), &k.npoin, k.coord.data(), &nopt, iopt.data(), dopt.data(),
            &isrf);
  for (int e = 0; e < c.melem; ++e) c.coltet[e] = 1;

  // Per boundary vertex: its faces' references, one face holding it.
  const int nb = c.d.nboun;
  std::vector<std::set<int>> refs(k.npoin + 1);
  std::vector<int> face_of(k.npoin + 1, 0);
  int nsurf = 0;
  for (int f = 1; f <= k.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      refs[k.face(j, f)].insert(k.lfasu[f - 1]);
      face_of[k.face(j, f)] = f;
      nsurf = std::max(nsurf, k.lfasu[f - 1]);
    }
  c.nsurf = nsurf;
  fxsurf.assign(std::max(nsurf, 1), 0);
  tagsrf.assign(std::max(nsurf, 1), 1);
  c.blref.assign(std::max(nsurf, 1), 0);

  // Ridge lines of the background: the typed edges with their line references.
  std::vector<std::pair<int, int>> line_of(k.npoin + 1, {0, 0});  // (a line edge, its reference)
  for (const auto& [a, b] : c.ridges) {
    int lo = a, hi = b, fnd = 0, ref = 0;
    glofndrefefr(c.izor(), &lo, &hi, &fnd, &ref);
    inpoeb.insert(inpoeb.end(), {a, b, 0, 0});
    ledgb.push_back(ref);
    ++nedgb;
    nline = std::max(nline, ref);
    for (int p : {a, b})
      if (line_of[p].first == 0) line_of[p] = {nedgb, ref};
  }
  taglin.assign(std::max(nline, 1), 1);
  if (nedgb > 0) dravik_TopoLine(k.npoin, nedgb, inpoeb.data());

  // The working records: the germ is the vertex itself in the background, a face (surface
  // point) or line edge (line point) of it, its surface or line, its direction on a line.
  for (int ip = 1; ip <= k.npoin; ++ip) {
    const int ib = c.d.lpoib[ip - 1];
    if (ib < 1) continue;
    int* row = &c.d.bconi[6 * (ib - 1)];
    const int kind = row[3];
    row[1] = ip;
    if (kind == 2) {
      row[2] = face_of[ip];
      row[4] = *refs[ip].begin();
    } else {
      row[2] = line_of[ip].first;
      row[4] = kind == 1 ? line_of[ip].second : 0;
    }
    if (kind == 1 && line_of[ip].first > 0) {
      const int e = line_of[ip].first;
      const double* pa = k.xyz(inpoeb[4 * (e - 1)]);
      const double* pb = k.xyz(inpoeb[4 * (e - 1) + 1]);
      double t[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
      int big = 0;
      for (int d = 1; d < 3; ++d)
        if (std::fabs(t[d]) > std::fabs(t[big])) big = d;
      const double s = (t[big] < 0 ? -1 : 1) / std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
      for (int d = 0; d < 3; ++d) c.bconr[5 * (ib - 1) + 2 + d] = s * t[d];
    }
  }

  // The background surface: the boundary as it is now.
  npoib = k.npoin;
  nboub = nb;
  nfacb = k.nface;
  coorb.assign(k.coord.begin(), k.coord.begin() + 3 * k.npoin);
  bfacb.assign(k.bface.begin(), k.bface.begin() + 4 * k.nface);
  fsufb.assign(k.fsufa.begin(), k.fsufa.begin() + 4 * k.nface);
  lfasb.assign(k.lfasu.begin(), k.lfasu.begin() + k.nface);
  rfacb.assign(3 * k.nface, 0.0);
  for (int f = 1; f <= k.nface; ++f)
    gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], &rfacb[3 * (f - 1)]);
  lpobb.assign(c.d.lpoib.begin(), c.d.lpoib.begin() + k.npoin);
  bboni.assign(6 * nb, 0);
  bbonr.assign(c.bconr.begin(), c.bconr.begin() + 5 * nb);
  // A corner has no direction along its lines.
  for (int ib = 1; ib <= nb; ++ib)
    if (c.d.bconi[6 * (ib - 1) + 3] == 0)
      for (int d = 2; d < 5; ++d) bbonr[5 * (ib - 1) + d] = 0;
  for (int ip = 1; ip <= k.npoin; ++ip) {
    const int ib = lpobb[ip - 1];
    if (ib < 1) continue;
    int* row = &bboni[6 * (ib - 1)];
    auto it = refs[ip].begin();
    row[0] = ip;
    row[1] = *it;
    row[2] = refs[ip].size() > 1 ? *std::next(it) : *it;
    row[3] = c.d.bconi[6 * (ib - 1) + 3];
    row[4] = c.d.bconi[6 * (ib - 1) + 4];
  }
  fbasb.assign(face_of.begin() + 1, face_of.end());
  np2ed = 2 * nedgb;
  hp2ed.assign(npoib + 1, 0);
  lp2ed.assign(std::max(np2ed, 1), 0);
  setlp2edge(&nconi, &npoib, &nboub, &nedgb, lpobb.data(), bboni.data(), inpoeb.data(), &np2ed,
             hp2ed.data(), lp2ed.data());
  pmarb.assign(npoib, 0);
  fmarb.assign(nfacb, 0);
  emarb.assign(std::max(nedgb, 1), 0);
  if (inpoeb.empty()) inpoeb.assign(4, 0), ledgb.assign(1, 0);

  set_size(h);

  // The background volume, from the working mesh and its metric.
  npobk = k.npoin, nbobk = nb, nelbk = k.nelem, nfabk = k.nface;
  coobk.assign(3 * npobk, 0.0);
  lpbbk.assign(npobk, 0);
  bcibk.assign(6 * nbobk, 0);
  bcrbk.assign(5 * nbobk, 0.0);
  metbk.assign(6 * npobk, 0.0);
  gerbk.assign(c.mpoin, 0);
  intbk.assign(4 * nelbk, 0);
  esubk.assign(4 * nelbk, 0);
  bfabk.assign(4 * nfabk, 0);
  fsubk.assign(4 * nfabk, 0);
  lfabk.assign(nfabk, 0);
  rfabk.assign(3 * nfabk, 0.0);
  tmrbk.assign(nelbk, 0);
  fmrbk.assign(nfabk, 0);
  dirbk.assign(6 * npobk, 0.0);
  int ierro = 0;
  kr_inibak(c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nelem, &k.nface,
            k.coord.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), c.met.data(),
            k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &npobk,
            &nbobk, &nelbk, &nfabk, coobk.data(), lpbbk.data(), bcibk.data(), bcrbk.data(),
            metbk.data(), gerbk.data(), intbk.data(), esubk.data(), bfabk.data(), fsubk.data(),
            lfabk.data(), rfabk.data(), &marbk, tmrbk.data(), fmrbk.data(), dirbk.data(), &ierro);

  base.assign(c.mpoin, 0);
  lffro.assign(c.mface, 0);
  lfwrk.assign(c.mface, 0);
  edlon.assign(6 * c.mface, 0);
  edsho.assign(6 * c.mface, 0);
  velon.assign(3 * c.mface, 0.0);
  vesho.assign(3 * c.mface, 0.0);
  inimemspace(&c.d.nboun, &k.npoin, &k.nelem, &k.nface, memspa.data());
}

void SurfaceStage::set_size(double h) {
  KernelMesh& k = c.m();
  for (int ip = 0; ip < c.mpoin; ++ip) {
    double* m = &c.met[6 * ip];
    m[0] = m[3] = m[5] = 1 / (h * h);
    m[1] = m[2] = m[4] = 0;
  }
  const int nnmet = 6, one = 1, icrit1 = 1;
  const double noh = -1;
  int iroff = 0;
  qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
          k.coord.data(), c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), &iroff,
          &icrit1, &noh);
  qualfa(&ndimn, &nnode, &nnmet, &k.npoin, &k.nface, &one, &k.nface, k.bface.data(), k.coord.data(),
         c.met.data(), c.aface.data(), c.qface.data(), &icrit1);
}

double SurfaceStage::length(int a, int b) {
  const int idist = 1;
  const KernelMesh& k = c.m();
  return getlenedg3(k.xyz(a), &c.met[6 * (a - 1)], k.xyz(b), &c.met[6 * (b - 1)], &idist);
}

namespace {

// The surface edges, each once: (length, face, local edge).
std::vector<std::tuple<double, int, int>> surface_edges(SurfaceStage& s) {
  KernelMesh& k = s.m();
  std::set<std::pair<int, int>> seen;
  std::vector<std::tuple<double, int, int>> out;
  for (int f = 1; f <= k.nface; ++f) {
    if (k.face(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int a = k.face(j % 3 + 1, f), b = k.face((j + 1) % 3 + 1, f);
      if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
      out.emplace_back(s.length(a, b), f, j);
    }
  }
  return out;
}

}  // namespace

void SurfaceStage::list_long_edges(double lmin) {
  auto all = surface_edges(*this);
  std::sort(all.begin(), all.end(),
            [](const auto& x, const auto& y) { return std::get<0>(x) > std::get<0>(y); });
  nelon = 0;
  for (const auto& [len, f, j] : all)
    if (len > lmin) {
      edlon[2 * nelon] = f, edlon[2 * nelon + 1] = j, velon[nelon] = len;
      ++nelon;
    }
}

void SurfaceStage::list_short_edges(double lmax) {
  auto all = surface_edges(*this);
  std::sort(all.begin(), all.end(),
            [](const auto& x, const auto& y) { return std::get<0>(x) < std::get<0>(y); });
  nesho = 0;
  for (const auto& [len, f, j] : all)
    if (len < lmax) {
      edsho[2 * nesho] = f, edsho[2 * nesho + 1] = j, vesho[nesho] = len;
      ++nesho;
    }
}

void SurfaceStage::inssrfedge() {
  KernelMesh& k = c.m();
  const double dosiz = 0.7, upsiz = 1.4, tolqua = -1, solqua = -1, sqmax = -1;
  const int iblmet = 0, iback = 1;
  ::inssrfedge(c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin,
               &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
               k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.lfasu.data(),
               k.fsufa.data(), c.d.bconi.data(), c.bconr.data(), c.d.lpoib.data(), base.data(),
               c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
               c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(), c.aface.data(),
               c.qface.data(), &c.nsurf, fxsurf.data(), c.blref.data(), &nline, taglin.data(),
               &ndomn, tagvol.data(), &icrit, &dosiz, &upsiz, &htar2, &tolqua, &gqmax, &solqua,
               &sqmax, &nelon, edlon.data(), velon.data(), &nesho, edsho.data(), vesho.data(),
               &iblmet, c.colpoi.data(), c.coltet.data(), &iback, &npoib, &nboub, &nfacb, &nedgb,
               &np2ed, coorb.data(), bfacb.data(), lfasb.data(), fsufb.data(), rfacb.data(),
               inpoeb.data(), ledgb.data(), hp2ed.data(), lp2ed.data(), lpobb.data(), bboni.data(),
               bbonr.data(), &markb, pmarb.data(), fmarb.data(), emarb.data(), fbasb.data(), &nnodh,
               &nnoeh, inpohb.data(), bhacb.data(), &nins, &nop, &nrej, &merror, inser.data(),
               &nffro, lffro.data(), &nfwrk, lfwrk.data(), &npobk, &nbobk, &nelbk, &nfabk,
               coobk.data(), lpbbk.data(), bcibk.data(), bcrbk.data(), metbk.data(), gerbk.data(),
               intbk.data(), esubk.data(), bfabk.data(), fsubk.data(), lfabk.data(), rfabk.data(),
               &marbk, tmrbk.data(), fmrbk.data(), memspa.data(), &imem);
}

void SurfaceStage::remsrfedge() {
  KernelMesh& k = c.m();
  const double dosiz = 0.7, upsiz = 1.4, tolqua = -1, solqua = -1, sqmax = -1;
  const int iblmet = 0, iback = 1;
  ::remsrfedge(
      c.izor(), &nopt, iopt.data(), dopt.data(), &ndimn, &nnode, &nconi, &nconr, &c.mpoin, &c.melem,
      &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun, k.coord.data(), k.intmat.data(),
      k.esuel.data(), k.bface.data(), k.lfasu.data(), k.fsufa.data(), c.d.bconi.data(),
      c.bconr.data(), c.d.lpoib.data(), base.data(), c.lpoin.data(), c.pmark.data(), c.tmark.data(),
      c.fmark.data(), &c.mark, c.met.data(), c.velem.data(), c.qelem.data(), c.helem.data(),
      c.aface.data(), c.qface.data(), &c.nsurf, fxsurf.data(), c.blref.data(), &nline,
      taglin.data(), &ndomn, tagvol.data(), &icrit, &dosiz, &upsiz, &htar2, &tolqua, &gqmax,
      &solqua, &sqmax, &nelon, edlon.data(), velon.data(), &nesho, edsho.data(), vesho.data(),
      &iblmet, c.colpoi.data(), c.coltet.data(), &iback, &npoib, &nboub, &nfacb, &nedgb,
      coorb.data(), bfacb.data(), lfasb.data(), fsufb.data(), rfacb.data(), inpoeb.data(),
      ledgb.data(), lpobb.data(), bboni.data(), bbonr.data(), &markb, pmarb.data(), fmarb.data(),
      emarb.data(), fbasb.data(), &nnodh, &nnoeh, inpohb.data(), bhacb.data(), &nrem, &nop, &nrej,
      &merror, inser.data(), &nffro, lffro.data(), &nfwrk, lfwrk.data(), &npobk, &nbobk, &nelbk,
      &nfabk, coobk.data(), lpbbk.data(), bcibk.data(), bcrbk.data(), metbk.data(), gerbk.data(),
      intbk.data(), esubk.data(), bfabk.data(), fsubk.data(), lfabk.data(), rfabk.data(), &marbk,
      tmrbk.data(), fmrbk.data(), memspa.data(), &imem);
}

void SurfaceStage::compact() {
  KernelMesh& k = c.m();
  // ledge travels with the tetrahedra.
  std::vector<int> lelem(c.melem), lface(c.mface), ledge(c.melem);
  cmpmsh4(&nopt, iopt.data(), c.izor(), &ndimn, &nnode, &k.npoin, &c.d.nboun, &k.nelem, &k.nface,
          &nconi, &nconr, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
          k.fsufa.data(), k.lfasu.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(),
          c.lpoin.data(), c.pmark.data(), lelem.data(), lface.data(), &c.mark, base.data(),
          c.colpoi.data(), c.coltet.data(), c.met.data(), c.velem.data(), c.qelem.data(),
          c.helem.data(), c.aface.data(), c.qface.data(), ledge.data(), gerbk.data());
}

int SurfaceStage::face_normals(int isurf, const int* tri, const double* nor, double* bfnor) {
  KernelMesh& k = c.m();
  int ierglo = 0;
  getfacenormalp3(&oncad, &nnode, &nconi, &nconr, &ndimn, &isurf, tri, nor, bfnor, &k.npoin,
                  &c.d.nboun, k.coord.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(),
                  &npoib, &nboub, &nfacb, &nedgb, coorb.data(), bfacb.data(), lfasb.data(),
                  fsufb.data(), rfacb.data(), inpoeb.data(), ledgb.data(), lpobb.data(),
                  bboni.data(), bbonr.data(), &markb, pmarb.data(), fmarb.data(), emarb.data(),
                  fbasb.data(), &nnodh, &nnoeh, inpohb.data(), bhacb.data(), &ierglo);
  return ierglo;
}

int SurfaceStage::new_faces(int ip, const std::vector<int>& cavity, double* gq, double* geoap) {
  KernelMesh& k = c.m();
  const int iconi = c.d.lpoib[ip - 1] >= 1 ? con(4, ip) : 2;
  const int nfsup = static_cast<int>(cavity.size()), nlin = 0, line[2] = {0, 0};
  int ierro = 0;
  kr_chkgeoapp1(&oncad, c.izor(), &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nface,
                k.coord.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), c.met.data(),
                k.bface.data(), k.fsufa.data(), k.lfasu.data(), &c.mark, c.pmark.data(),
                c.fmark.data(), &ip, &iconi, &nfsup, cavity.data(), &nlin, line, &npoib, &nboub,
                &nfacb, &nedgb, coorb.data(), bfacb.data(), lfasb.data(), fsufb.data(),
                rfacb.data(), inpoeb.data(), ledgb.data(), lpobb.data(), bboni.data(), bbonr.data(),
                &markb, pmarb.data(), fmarb.data(), emarb.data(), fbasb.data(), &nnodh, &nnoeh,
                inpohb.data(), bhacb.data(), gq, geoap, &ierro);
  return ierro;
}

int SurfaceStage::plain_face() {
  KernelMesh& k = c.m();
  for (int f = 1; f <= k.nface; ++f) {
    bool plain = k.face(1, f) > 0;
    for (int j = 1; j <= 3 && plain; ++j) plain = con(4, k.face(j, f)) == 2;
    if (plain) return f;
  }
  return 0;
}

KernelMesh mesh_file(const std::string& name) {
  KernelMesh k;
  const std::string err = read_mesh(data_path(name), k);
  if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
  return k;
}

double deviation(const std::string& report) {
  const std::string key = "  -- Geometric deviation  ";
  const size_t at = report.find(key);
  return at == std::string::npos ? -9 : std::strtod(report.c_str() + at + key.size(), nullptr);
}

void SurfaceStage::rprtgeoapp() {
  KernelMesh& k = c.m();
  kr_rprtgeoapp(&oncad, &ndimn, &nnode, &nconi, &nconr, &k.npoin, &c.d.nboun, &k.nface,
                k.coord.data(), c.d.lpoib.data(), c.d.bconi.data(), c.bconr.data(), k.bface.data(),
                k.fsufa.data(), k.lfasu.data(), &c.nsurf, tagsrf.data(), &npoib, &nboub, &nfacb,
                &nedgb, coorb.data(), bfacb.data(), lfasb.data(), fsufb.data(), rfacb.data(),
                inpoeb.data(), ledgb.data(), lpobb.data(), bboni.data(), bbonr.data(), &markb,
                pmarb.data(), fmarb.data(), emarb.data(), fbasb.data(), &nnodh, &nnoeh,
                inpohb.data(), bhacb.data());
}

std::string SurfaceStage::report_geoapp() {
  return capture_stdout([&] { rprtgeoapp(); });
}

std::string SurfaceStage::check(double volume) {
  KernelMesh& k = c.m();
  std::ostringstream out;
  out << c.check();
  if (std::fabs(c.volume() - volume) > 1e-12) out << "volume " << c.volume() << "\n";
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    int ierro = 0;
    capture_stdout([&] {
      chkvoi("TEST", &ndimn, &nnode, &k.npoin, &k.nelem, &k.nface, k.coord.data(), k.intmat.data(),
             k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(), &e, &ierro, 4);
    });
    if (ierro != 0) out << "chkvoi fails on " << e << "\n";
  }
  const int icall = 0, ip = 0, first = 1;
  int ierro = 0;
  const std::string text = capture_stdout([&] {
    checkhashefr(c.izor(), &icall, &ip, &nnode, &first, &k.nface, k.bface.data(), k.fsufa.data(),
                 k.lfasu.data(), &ierro);
  });
  if (ierro != 0) out << "checkhashefr: " << text;
  return out.str();
}

}  // namespace dravik::test
