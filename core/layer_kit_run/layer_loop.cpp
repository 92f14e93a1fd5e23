// The layer loop of the kit-driven run: per layer the kit proposes the wall-vertex positions,
// the cavity operator moves each vertex there through its ball, an auxiliary vertex beyond
// the proposal helps a move that fails, and a vertex still failing in the third pass freezes.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kit_layer/layer_kit.h"
#include "core/layer_kit_run/kit_run.h"
#include "core/mesh/mesh_sizing.h"

namespace {

using dravik::detail::flat;

constexpr int kBallList = 65536;
constexpr int kStats = 200;
constexpr int kCavityOptions = 200;
constexpr int kCompactAbove = 1000000;

// Per-surface tables of the record (entry s for reference s), made when the reader left none.
int* surface_table(int*& table, int nsurf) {
  if (table == nullptr) {
    table = static_cast<int*>(calloc(static_cast<size_t>(nsurf) + 1, sizeof(int)));
    dravik_checkAlloc("surface table", table);
  }
  return table;
}

// In the per-surface table blref during the layers: a plain surface beside a wall, along which
// the wall's rim slides (walls are 1, symmetry planes -1).
constexpr int kPlainSide = -2;

// The point of surface isurf of the background nearest p (q; its triangle and weights), walked
// to from the triangles at background vertex near (0: none known); ierro of the walk.
int nearest_on_background(DravikBackMesh& bak, int near, int isurf, int ip, const double* p,
                          int* face, double* bar, double* q) {
  const double zero[3] = {0, 0, 0};
  const int germ = near >= 1 && near <= bak.npoib ? bak.base[near - 1] : 0;
  const int every = 0, iprt = 0;
  int found = 0, ierr = 0;
  double dst = 0;
  kr_guesssurloc2(&bak.ndimn, &bak.nnode, &bak.npoib, &bak.nfacb, flat(bak.coorb), flat(bak.bfacb),
                  flat(bak.fsufb), bak.lfasb, flat(bak.rface), &bak.mark, bak.fmark, p, zero,
                  &every, &germ, &found, &ierr);
  if (ierr == 0)
    kr_surloc0(&bak.ndimn, &bak.nnode, &bak.npoib, &bak.nfacb, flat(bak.coorb), flat(bak.bfacb),
               bak.lfasb, flat(bak.fsufb), flat(bak.rface), &bak.mark, bak.fmark, p, &ip, zero,
               &isurf, &found, face, bar, q, &dst, &iprt, &ierr);
  return ierr;
}

// The work of one dravik_growbl call.
struct LayerWork {
  std::vector<int> elsup, ilsup, fasup, ifsup;
  std::vector<char> fxpoi, mvpoi;
  std::vector<int> conpo;
  std::vector<int> sides;  // plain surfaces beside the walls, remeshed during the layers
  std::vector<int> slide;  // per boundary vertex
  int iiopt[kCavityOptions] = {};
  double diopt[kCavityOptions] = {};
  int istat[kStats] = {};
  double rstat[kStats] = {};
};

// New triangles and tetrahedra after the counts noted before the cavity operator give their
// vertices a base.
void rebase(DravikMesh& m, int* base, int* fbase, int nfac0, int nele0) {
  for (int f = nfac0 + 1; f <= m.nface; ++f)
    for (int j = 0; j < 3; ++j) fbase[m.bface[f - 1][j] - 1] = f;
  for (int e = nele0 + 1; e <= m.nelem; ++e)
    for (int j = 0; j < 4; ++j) base[m.intmat[e - 1][j] - 1] = e;
}

// The ball of ip from its germs: tetrahedra in elsup, boundary triangles in fasup.
int ball_of(DravikMesh& m, int ip, int ielem, int iface, int* mesup, int* nesup, int* elsup,
            int* ilsup, int* mfsup, int* nfsup, int* fasup, int* ifsup) {
  int ierr = 0;
  ball3mc(&m.nnode, &m.npoin, &m.nface, &m.nelem, flat(m.bface), flat(m.fsufa), flat(m.intmat),
          flat(m.esuel), m.fmark, m.tmark, &m.mark, &ip, &iface, &ielem, mesup, nesup, elsup, ilsup,
          mfsup, nfsup, fasup, ifsup, &ierr);
  return ierr;
}

int reconnect(DravikMesh& m, int* niopt, int* iiopt, double* diopt, int ip, int ngefa, int* gefac,
              int* conpo, int* mfsup, int* nfsup, int* fasup, int* mesup, int* nesup, int* elsup,
              int* nstat, int* istat, double* rstat, int* imem) {
  int ierr = 0;
  dravik::detail::insert_point(
      dravik::detail::cavity_mesh(&m.imsh, niopt, iiopt, diopt, &m.ndimn, &m.nnode, &m.nconi,
                                  &m.nconr, &m.melem, &m.mface, &m.npoin, &m.nboun, &m.nelem,
                                  &m.nface, flat(m.coord), flat(m.intmat), flat(m.esuel),
                                  flat(m.bface), flat(m.fsufa), m.lfasu, m.lpoib, flat(m.bconi),
                                  flat(m.bconr), flat(m.usrmet1), m.velem, m.helem, m.vele1,
                                  m.aface, m.qface, m.pmark, m.fmark, m.tmark, &m.mark, m.coltet,
                                  {.ipoi1 = ip,
                                   .ngefa = ngefa,
                                   .gefac = gefac,
                                   .nsurf = &m.nsurf,
                                   .blref = m.fxsurf + 1,
                                   .colpoi = conpo,
                                   .colfac = m.lfasu}),
      {.mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup,
       .mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .imem = imem,
       .nstat = *nstat,
       .istat = istat,
       .rstat = rstat,
       .ierro = &ierr});
  return ierr;
}

void compact_tets(DravikMesh& m, int* nfree, int* lfree) {
  int nele00 = 0, nefro = 0, lefro = 0, nefr1 = 0, lefr1 = 0, icon = 0, conel = 0, memspa = 0;
  const int nele0 = m.nelem;
  cmprestetfast(&m.imsh, &m.ndimn, &m.nnode, &m.npoin, &nele00, &nele0, &m.nelem, &m.nface,
                flat(m.coord), flat(m.intmat), flat(m.esuel), flat(m.bface), flat(m.fsufa), m.lfasu,
                &m.mark, m.tmark, m.coltet, m.base, m.velem, m.vele1, m.helem, &nefro, &lefro,
                &nefr1, &lefr1, &icon, &conel, nfree, lfree, &memspa);
}

// The kit refused a layer: its line, then the run ends (the entry releases what it holds).
[[noreturn]] void kit_failure(const char* call, int ierr) {
  fprintf(stderr, "  ## ERROR: %s : ierr = %d\n", call, ierr);
  fflush(stderr);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void set_up(DravikParser* par, DravikMesh& m, KroBlmOptions* opt, KroBloom& k, LayerWork& w) {
  int niopt = kCavityOptions;
  inssetopt(&niopt, w.iiopt, w.diopt);
  int one = 1, thousand = 1000, zero = 0;
  double none = -1.0, angm = 180.0;
  inssetiblsrf(&niopt, w.iiopt, w.diopt, &one);
  insseticol(&niopt, w.iiopt, w.diopt, &one);
  inssetngwstp(&niopt, w.iiopt, w.diopt, &thousand);
  inssetnorempts(&niopt, w.iiopt, w.diopt, &zero);
  inssetnoremconspts(&niopt, w.iiopt, w.diopt, &one);
  inssetmrestart(&niopt, w.iiopt, w.diopt, &thousand);
  inssetiblkfa(&niopt, w.iiopt, w.diopt, &zero);
  inssetgeoapp(&niopt, w.iiopt, w.diopt, &none);
  inssetangm(&niopt, w.iiopt, w.diopt, &angm);

  w.fxpoi.assign(static_cast<size_t>(m.mboun) + 1, 0);
  w.mvpoi.assign(static_cast<size_t>(m.mboun) + 1, 0);
  for (int v = 1; v <= m.nboun; ++v) w.fxpoi[v] = 1;
  w.conpo.assign(static_cast<size_t>(m.mpoin) + 1, 0);

  const int nsurf = m.nsurf;
  int* blref = surface_table(m.blref, nsurf);
  int* fxsurf = surface_table(m.fxsurf, nsurf);
  for (int s = 1; s <= nsurf; ++s) blref[s] = 0;
  if (opt) {
    for (int i = 0; i < opt->NbrBLRef && opt->BLRef; ++i)
      if (opt->BLRef[i] >= 1 && opt->BLRef[i] <= nsurf) blref[opt->BLRef[i]] = 1;
    for (int i = 0; i < opt->NbrBLsRef && opt->BLsRef; ++i)
      if (opt->BLsRef[i] >= 1 && opt->BLsRef[i] <= nsurf) blref[opt->BLsRef[i]] = -1;
  }
  for (int f = 0; f < m.nface; ++f) {
    const int s = m.lfasu[f];
    if (m.bface[f][0] <= 0 || s < 1 || s > nsurf || blref[s] != 1) continue;
    for (int j = 0; j < 3; ++j) {
      const int v = m.bface[f][j];
      if (v <= m.nboun) w.fxpoi[v] = 0;
      w.conpo[v - 1] = 1;
    }
  }
  setbase(&m.nnode, &m.npoin, &m.nelem, flat(m.intmat), m.base);
  setbasefr(&m.nnode, &m.npoin, &m.nface, flat(m.bface), m.ledge);

  dravik::detail::mesh_quality(&m, flat(m.usrmet1));

  // Symmetry surfaces may be remeshed; ids outside the surfaces name none.
  for (int s = 1; s <= nsurf; ++s) fxsurf[s] = 1;
  for (int i = 0; i < par->NbrBlSym && par->BlSymId; ++i)
    if (par->BlSymId[i] >= 1 && par->BlSymId[i] <= nsurf) fxsurf[par->BlSymId[i]] = 0;
  // A wall's rim slides up the plain surfaces beside it, and after a few layers past their
  // first row of triangles: only a point of theirs above the rim lets it rise further. During
  // the layers they are remeshed as symmetry planes are (the new points projected on them).
  // A rim vertex beside one of them slides on it (slide: its reference; -1 beside several).
  w.sides.clear();
  w.slide.assign(static_cast<size_t>(m.mboun) + 1, 0);
  for (int f = 0; f < m.nface; ++f) {
    const int s = m.lfasu[f];
    if (m.bface[f][0] <= 0 || s < 1 || s > nsurf || blref[s] == 1) continue;
    for (int j = 0; j < 3; ++j) {
      const int v = m.bface[f][j];
      if (w.conpo[v - 1] != 1 || v > m.nboun) continue;
      if (blref[s] == 0) {
        w.sides.push_back(s);
        blref[s] = kPlainSide;
        fxsurf[s] = 0;
      }
      const bool plain = blref[s] == kPlainSide;
      w.slide[v] = plain && (w.slide[v] == 0 || w.slide[v] == s) ? s : -1;
    }
  }
  ifilvc(&m.nelem, m.tmark, &zero);

  const int nlay = opt ? std::max(opt->NbrLay, 0) : 0;
  free(k.LayNbvEnd);
  free(k.LayNbiEnd);
  k.LayNbvEnd = static_cast<kro_int2*>(calloc(static_cast<size_t>(nlay) + 1, sizeof(kro_int2)));
  k.LayNbiEnd = static_cast<kro_int2*>(calloc(static_cast<size_t>(nlay) + 1, sizeof(kro_int2)));
  dravik_checkAlloc("LayNbvEnd", k.LayNbvEnd);
  dravik_checkAlloc("LayNbiEnd", k.LayNbiEnd);
  dravik_setImprintBoundaryVertices(&k);
}

// A first layer where no wall vertex could move leaves no layer at all: the run would write
// the input's volume adapted, as if it had layers.
void refuse_layer_that_does_not_fit(const LayerWork& w, int nb0, const KroBlmOptions* opt) {
  int walls = 0, frozen = 0;
  for (int v = 1; v <= nb0; ++v) {
    if (w.conpo[v - 1] != 1) continue;
    if (w.fxpoi[v] == 0) return;
    walls += 1;
    frozen += w.mvpoi[v] == 0;
  }
  // Vertices the kit gave no direction (a wall that is part of a face) stay by design.
  if (frozen == 0) return;
  fflush(stdout);
  fprintf(stderr,
          "  ## ERROR: LAYER KIT: BOUNDARY LAYER 1 DOES NOT FIT: %d OF %d WALL VERTICES CANNOT "
          "MOVE UP TO ITS HEIGHT %g AND NONE CAN; GIVE A SMALLER -bl-initial-spacing \n",
          frozen, walls, opt ? opt->SizIni : 0.0);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// Where the wall vertices stand now, appended to the track.
void note_wall_positions(const DravikMesh& m, dravik::detail::WallColumns* track) {
  if (track == nullptr) return;
  for (int v : track->vertex)
    track->positions.insert(track->positions.end(), m.coord[v - 1], m.coord[v - 1] + 3);
}

// The kit steps a rim vertex along the mean plane of the side faces at it; on a curved side
// that leaves the side a little more at every layer. Its proposal goes on the side.
void slide_on_sides(const DravikMesh& m, DravikBackMesh& bak, const LayerWork& w, KroBloom& k,
                    int nb0) {
  for (int v = 1; v <= nb0; ++v) {
    const int s = w.slide[v];
    const double* p = m.coord[v - 1];
    double* to = k.CrdNew[v];
    if (s <= 0 || w.fxpoi[v] > 0 || (to[0] == p[0] && to[1] == p[1] && to[2] == p[2])) continue;
    const int ib = m.lpoib[v - 1];
    int face = 0;
    double bar[3], on[3];
    if (ib < 1 || nearest_on_background(bak, m.bconi[ib - 1][1], s, v, to, &face, bar, on) != 0)
      continue;
    memcpy(to, on, sizeof on);
  }
}

void grow_layers(DravikParser* par, DravikMesh& m, DravikBackMesh* bak, KroBlmOptions* opt,
                 KroBloom& k, dravik::detail::WallColumns* track) {
  LayerWork w;
  w.elsup.assign(kBallList, 0);
  w.ilsup.assign(kBallList, 0);
  w.fasup.assign(kBallList, 0);
  w.ifsup.assign(kBallList, 0);
  set_up(par, m, opt, k, w);
  const int nb0 = m.nboun;
  if (track != nullptr) {
    *track = dravik::detail::WallColumns();
    for (int v = 1; v <= nb0; ++v)
      if (w.fxpoi[v] == 0) track->vertex.push_back(v);
    const size_t moments = static_cast<size_t>(std::max(opt ? opt->NbrLay : 0, 0)) + 1;
    track->positions.reserve(moments * 3 * track->vertex.size());
    note_wall_positions(m, track);
  }
  int niopt = kCavityOptions, nstat = kStats, imem = 0, mesup = kBallList, mfsup = kBallList;
  int mfree = m.melem, nfree = 0;
  const int nlay = opt ? opt->NbrLay : 0;
  for (int ilay = 1; ilay <= nlay; ++ilay) {
    printf("\n\t\t\t##### LAYER %d #####\n\n", ilay);
    if (int r = bloom3_grow_bl(1)) kit_failure("bloom3_grow_bl", r);
    bloom3_xb_new(1);
    if (bak != nullptr) slide_on_sides(m, *bak, w, k, nb0);
    if (ilay == 1) bloom3_get_iblisibf(&k.nblis, &k.iblisibf);
    bloom3_get_bl_map_data(&k.ibl, &k.nblnodeb, &k.ibliblnb, &k.iblnbiorder, &k.inbiblnb,
                           &k.iblnbinb, &k.iorderiblnb);
    int nstop = 0;
    if (nb0 > 0) {
      std::fill(w.mvpoi.begin(), w.mvpoi.end(), 0);
      for (int pass = 1; pass <= 3; ++pass) {
        nstop = 0;
        for (int v = 1; v <= nb0; ++v) {
          if (w.fxpoi[v] > 0 || w.mvpoi[v] == 1) continue;
          const bool last = pass == 3;
          const bool imprint = k.VfrImp && k.VfrImp[v] > 0;
          int ierr = 0;
          const char before = w.fxpoi[v];
          auto move = [&] {
            dravik_blbmovepoint(par, &m, &k, w.fxpoi.data(), &niopt, w.iiopt, w.diopt, m.base,
                                m.ledge, w.conpo.data(), &v, &mfree, &nfree, m.ledg2, &mesup,
                                w.elsup.data(), w.ilsup.data(), &mfsup, w.fasup.data(),
                                w.ifsup.data(), &nstat, w.istat, w.rstat, &imem, &ierr);
          };
          move();
          if (ierr == 0) {
            w.mvpoi[v] = 1;
            if (before == 0 && w.fxpoi[v] == 1) {
              k.LayNbvEnd[ilay][1] += 1;
              if (imprint) k.LayNbiEnd[ilay][1] += 1;
            }
            continue;
          }
          dravik_blinsertpoint(par, &m, bak, &k, &niopt, w.iiopt, w.diopt, m.base, m.ledge,
                               w.conpo.data(), &v, &mfree, &nfree, m.ledg2, &mesup, w.elsup.data(),
                               w.ilsup.data(), &mfsup, w.fasup.data(), w.ifsup.data(), &nstat,
                               w.istat, w.rstat, &imem, &ierr);
          if (ierr != 0) {
            ++nstop;
            if (last) {
              if (imprint) k.LayNbiEnd[ilay][0] += 1;
              w.fxpoi[v] = 1;
              const int kind = m.bconi[v - 1][3];
              printf("   %10d point bc %d not moved blinding rejected ierro %d \n", v, kind, ierr);
              printf("   %10d point bc %d not moved ierro %d \n", v, kind, ierr);
            }
            continue;
          }
          move();
          if (ierr == 0) {
            w.mvpoi[v] = 1;
            continue;
          }
          ++nstop;
          if (last) {
            if (imprint) k.LayNbiEnd[ilay][0] += 1;
            w.fxpoi[v] = 1;
            printf("   %10d point bc %d not moved ierro %d \n", v, m.bconi[v - 1][3], ierr);
          }
        }
        if (nstop == 0) break;
      }
    }
    printf(" kro mesh vertices : %d  boundary %d triangles : %d  tets : %d \n", m.npoin, m.nboun,
           m.nface, m.nelem);
    printf(" ----   %d points have been frozen at layer %d by the local remesher\n", nstop, ilay);
    if (ilay == 1) refuse_layer_that_does_not_fit(w, nb0, opt);
    note_wall_positions(m, track);
    dravik_setarraysforbloom(0, &k, opt, &m);
    // The remeshing moved faces and elements between slots: the kit reads the counts anew.
    bloom3_update_mesh_data(k.nface, m.nequa, k.nelem, 0, 0, 0, k.npoin, 1, k.ibcibf, k.TfrRef,
                            k.iqibf, k.Tfr, k.Qfr, k.TetRef, k.Tet, k.Pyr, k.Pri, k.Hex,
                            k.VfrBlmSiz, k.VfrBlmDel, k.Crd, k.CrdNew, nullptr);
    bloom3_reset_bl(1);
    const int r = bloom3_set_bl();
    k.LayNbvEnd[ilay][0] = nstop;
    if (r == -1) {
      printf("\n  ## INFO: KRO_BLOOM: bloom finished to propose new nodes in the BL\n");
      opt->NbrLay = ilay;
      break;
    }
    if (r != 0) kit_failure("bloom3_set_bl", r);
  }
  // The adaptation after the layers takes the plain sides as it would have.
  for (int s : w.sides) m.blref[s] = 0, m.fxsurf[s] = 1;
}

}  // namespace

namespace dravik::detail {

void grow_kit_layers(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak, KroBlmOptions* opt,
                     KroBloom* kroblm, WallColumns* track) {
  if (par == nullptr || msh == nullptr || kroblm == nullptr) return;
  dravik::run_entry([&] { grow_layers(par, *msh, bak, opt, *kroblm, track); });
}

}  // namespace dravik::detail

extern "C" {

void dravik_growbl(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak, KroBlmOptions* opt,
                   KroBloom* kroblm) {
  dravik::detail::grow_kit_layers(par, msh, bak, opt, kroblm, nullptr);
}

void dravik_blbmovepoint(DravikParser* par, DravikMesh* msh, KroBloom* kroblm, char* fxpoi,
                         int* niopt, int* iiopt, double* diopt, int* base, int* fbase, int* conpo,
                         int* ipoin, int* mfree, int* nfree, int* lfree, int* mesup, int* elsup,
                         int* ilsup, int* mfsup, int* fasup, int* ifsup, int* nstat, int* istat,
                         double* rstat, int* imem, int* ierro) {
  (void)par;
  DravikMesh& m = *msh;
  const int ip = *ipoin;
  *ierro = 0;
  const int ielem = base[ip - 1], iface = fbase[ip - 1];
  if (ielem < 1 || iface < 1) {
    printf(
        "  ## warning : kro_bloom : dravik_blbmovepoint : invalid base/fbase for point %d ! "
        "ielem =%d iface=%d \n",
        ip, ielem, iface);
    if (ielem >= 1) {
      const int* t = m.intmat[ielem - 1];
      printf("                                                 %d %d %d %d\n", t[0], t[1], t[2],
             t[3]);
    }
    *ierro = 1;
    return;
  }
  const int* face = m.bface[iface - 1];
  if (face[0] <= 0) {
    printf(
        "  ## warning : kro_bloom : dravik_blbmovepoint : invalid base/fbase for point %d ! "
        "face %d %d %d \n",
        ip, face[0], face[1], face[2]);
    *ierro = 1;
    return;
  }
  double old[3];
  memcpy(old, m.coord[ip - 1], sizeof old);
  memcpy(m.coord[ip - 1], kroblm->CrdNew[ip], sizeof old);
  const double* p = m.coord[ip - 1];
  const double dist = sqrt((p[0] - old[0]) * (p[0] - old[0]) + (p[1] - old[1]) * (p[1] - old[1]) +
                           (p[2] - old[2]) * (p[2] - old[2]));
  if (dist < 1e-18) {
    fxpoi[ip] = 1;
    return;
  }
  int nesup = 0, nfsup = 0;
  int ierr = ball_of(m, ip, ielem, iface, mesup, &nesup, elsup, ilsup, mfsup, &nfsup, fasup, ifsup);
  if (ierr != 0) {
    printf(
        "  ## warning : kro_bloom : ball3mc fails (error %d): dravik_blbmovepoint : point %d "
        "(%d/%d)! \n",
        ierr, ip, ielem, iface);
    memcpy(m.coord[ip - 1], old, sizeof old);
    *ierro = ierr;
    return;
  }
  int ngefa = 0;
  for (int i = 0; i < nfsup; ++i) {
    const int s = m.lfasu[fasup[i] - 1];
    if (s < 1 || s > m.nsurf || m.fxsurf[s] != 1) ifsup[ngefa++] = fasup[i];
  }
  const int nfac0 = m.nface, nele0 = m.nelem;
  ierr = reconnect(m, niopt, iiopt, diopt, ip, ngefa, ifsup, conpo, mfsup, &nfsup, fasup, mesup,
                   &nesup, elsup, nstat, istat, rstat, imem);
  if (ierr != 0) {
    memcpy(m.coord[ip - 1], old, sizeof old);
    *ierro = ierr;
    return;
  }
  rebase(m, base, fbase, nfac0, nele0);
  int ifree = 0;
  dravik_freetet(msh, &nesup, elsup, mfree, nfree, lfree, &ifree);
  int inear = m.gerbk[ip - 1], imet = 0;
  dravik_blupdatemet(msh, ipoin, &inear, &imet);
  if (imet == 0) m.gerbk[ip - 1] = inear;
}

void dravik_blinsertpoint(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak, KroBloom* kroblm,
                          int* niopt, int* iiopt, double* diopt, int* base, int* fbase, int* conpo,
                          int* ipoin, int* mfree, int* nfree, int* lfree, int* mesup, int* elsup,
                          int* ilsup, int* mfsup, int* fasup, int* ifsup, int* nstat, int* istat,
                          double* rstat, int* imem, int* ierro) {
  (void)par;
  DravikMesh& m = *msh;
  const int ip = *ipoin;
  *ierro = 0;
  if (m.npoin >= m.mpoin) {
    *ierro = 1;
    return;
  }
  static const double kSteps[6] = {1.5, 2.0, 2.5, 3.0, 4.0, 8.0};
  const int npoin0 = m.npoin;
  int ierr = 0;
  for (double s : kSteps) {
    int n = npoin0 + 1;
    for (int d = 0; d < 3; ++d)
      m.coord[n - 1][d] = m.coord[ip - 1][d] + s * (kroblm->CrdNew[ip][d] - m.coord[ip - 1][d]);
    m.lpoib[n - 1] = 0;
    m.pmark[n - 1] = 0;
    m.colpoi[n - 1] = 0;
    int inear = m.gerbk[ip - 1];
    dravik_blupdatemet(msh, &n, &inear, &ierr);
    if (ierr != 0) continue;
    m.gerbk[n - 1] = inear;
    conpo[n - 1] = 0;
    m.npoin = n;
    bool boundary = false;
    auto withdraw = [&] {
      if (boundary) m.nboun -= 1;
      m.lpoib[n - 1] = 0;
      m.npoin = npoin0;
    };
    int nesup = 0, nfsup = 0;
    ierr = ball_of(m, ip, base[ip - 1], fbase[ip - 1], mesup, &nesup, elsup, ilsup, mfsup, &nfsup,
                   fasup, ifsup);
    if (ierr != 0) {
      withdraw();
      continue;
    }
    int ngefa = 0, first = 0;
    bool another = false;
    for (int i = 0; i < nfsup; ++i) {
      const int sr = m.lfasu[fasup[i] - 1];
      if (sr < 1 || sr > m.nsurf || m.blref[sr] >= 0) continue;
      if (m.blref[sr] == kPlainSide)
        printf(" point %d insertion on a plain side surf %d \n", ip, sr);
      else
        printf(" point %d insertion on a symmetry plane surf %d \n", ip, sr);
      ifsup[ngefa++] = fasup[i];
      if (first == 0)
        first = sr;
      else if (sr != first)
        another = true;
    }
    const bool one_symmetry = first != 0 && !another;
    if (one_symmetry) {
      if (m.nboun >= m.mboun) {
        ierr = 1;
        withdraw();
        continue;
      }
      const int ib = m.nboun + 1;
      m.lpoib[n - 1] = ib;
      int isurf = first, ipnew = n;
      dravik_blupdatesurf(msh, bak, &isurf, ipoin, &ipnew, m.bconi[ib - 1], m.bconr[ib - 1],
                          m.coord[n - 1], &ierr);
      printf(" updatesurf ierro %d \n", ierr);
      if (ierr != 0) {
        withdraw();
        continue;
      }
      m.nboun = ib;
      boundary = true;
    }
    const int nfac0 = m.nface, nele0 = m.nelem;
    ierr = reconnect(m, niopt, iiopt, diopt, n, ngefa, ifsup, conpo, mfsup, &nfsup, fasup, mesup,
                     &nesup, elsup, nstat, istat, rstat, imem);
    if (one_symmetry) printf(" insmetgern ierro %d \n", ierr);
    if (ierr == 0) {
      rebase(m, base, fbase, nfac0, nele0);
      int ifree = 0;
      dravik_freetet(msh, &nesup, elsup, mfree, nfree, lfree, &ifree);
      return;
    }
    withdraw();
  }
  *ierro = ierr;
}

void dravik_freetet(DravikMesh* msh, int* nesup, int* elsup, int* mfree, int* nfree, int* lfree,
                    int* ierro) {
  DravikMesh& m = *msh;
  *ierro = 0;
  if (*nesup + *nfree > *mfree) compact_tets(m, nfree, lfree);
  // A list that fits exactly is still appended: no emptied tetrahedron is forgotten.
  if (*nesup + *nfree <= *mfree) {
    memcpy(lfree + *nfree, elsup, sizeof(int) * static_cast<size_t>(*nesup));
    *nfree += *nesup;
  }
  if (*nfree > kCompactAbove) {
    printf(" ------------------- COMPRESSSION ------------------ \n");
    compact_tets(m, nfree, lfree);
  }
}

void dravik_blupdatemet(DravikMesh* msh, int* ipoin, int* inear, int* ierro) {
  DravikMesh& m = *msh;
  *ierro = 0;
  if (*inear < 1 || *inear > m.nelbk) {
    printf(
        "  ** internal : invalid backgroud germ %d provided to dravik_blupdatemet for point "
        "%d \n",
        *inear, *ipoin);
    *ierro = 1;
    return;
  }
  const int germ = *inear;
  double bary[4] = {0, 0, 0, 0};
  int ibdry = 0, ierr = 0;
  kr_search0(&m.ndimn, &m.nnode, ipoin, m.coord[*ipoin - 1], &germ, &m.npobk, &m.nelbk,
             flat(m.coobk), flat(m.intbk), flat(m.esubk), m.tmrbk, &m.marbk, inear, bary, &ibdry,
             &ierr);
  *ierro = ierr;
  if (*inear < 1 || *inear > m.nelbk) {
    if (*ierro == 0) *ierro = 1;
    return;
  }
  double sum = 0.0;
  for (double& b : bary) sum += (b = fabs(b));
  if (sum > 0.0)
    for (double& b : bary) b /= sum;
  const int four = 4;
  interpmetlog(&m.npobk, &four, m.intbk[*inear - 1], flat(m.metbk), bary, m.usrmet1[*ipoin - 1]);
}

void dravik_blupdatesurf(DravikMesh* msh, DravikBackMesh* bak, int* isurf, int* ipoin, int* ipnew,
                         int* bconi, double* bconr, double* coop, int* ierro) {
  DravikMesh& m = *msh;
  const int ib = m.lpoib[*ipoin - 1];
  *ierro = 0;
  if (ib < 1 || bak == nullptr) {
    *ierro = 1;
    return;
  }
  const int* old = m.bconi[ib - 1];
  const int germ_old = old[5], bak_vertex = old[1];
  bconi[0] = *ipnew, bconi[1] = 0, bconi[2] = 0, bconi[3] = 2, bconi[4] = *isurf;
  const double zero[3] = {0, 0, 0};
  int found = 0, ierr = 0, clo = 0, iprt = 0;
  double bar[3] = {0, 0, 0}, coon[3] = {0, 0, 0}, dst = 0;
  kr_guesssurloc2(&m.ndimn, &m.nnode, &m.npobk, &m.nfabk, flat(m.coobk), flat(m.bfabk),
                  flat(m.fsubk), m.lfabk, flat(m.rfabk), &m.marbk, m.fmrbk, coop, zero, isurf,
                  &germ_old, &found, &ierr);
  if (ierr == 0)
    kr_surloc0(&m.ndimn, &m.nnode, &m.npobk, &m.nfabk, flat(m.coobk), flat(m.bfabk), m.lfabk,
               flat(m.fsubk), flat(m.rfabk), &m.marbk, m.fmrbk, coop, ipnew, zero, isurf, &found,
               &clo, bar, coon, &dst, &iprt, &ierr);
  if (ierr != 0) {
    printf("  creation of point on bak surface failed %d  isurf %d  point %d \n", ierr, *isurf,
           *ipoin);
    *ierro = ierr;
    return;
  }
  bconi[5] = clo;
  int bclo = 0;
  ierr = nearest_on_background(*bak, bak_vertex, *isurf, *ipnew, coop, &bclo, bar, coon);
  if (ierr != 0) {
    printf("    projection on geometry failed %d  point %d \n", ierr, *ipoin);
    *ierro = ierr;
    return;
  }
  // A plain side may be curved: the point goes on it. A symmetry plane holds it already.
  if (m.blref[*isurf] == kPlainSide) memcpy(coop, coon, sizeof coon);
  bconr[0] = bconr[1] = 0.0;
  int ipclo = bclo;
  projnormal(&bak->nconi, &bak->nconr, &bak->npoib, &bak->nboub, bak->lpobb, flat(bak->bboni),
             flat(bak->bbonr), flat(bak->bfacb), flat(bak->rface), bar, &ipclo, bconr + 2, ierro);
}

void dravik_setImprintBoundaryVertices(KroBloom* kroblm) {
  if (kroblm == nullptr) return;
  KroBloom& k = *kroblm;
  const int* blsurf = k.KroBlmOpt ? k.KroBlmOpt->blsurf : nullptr;
  free(k.VfrImp);
  k.VfrImp = static_cast<int*>(calloc(static_cast<size_t>(k.mboun) + 1, sizeof(int)));
  dravik_checkAlloc("VfrImp", k.VfrImp);
  k.NBLiVer = 0;
  if (blsurf == nullptr || k.Tfr == nullptr || k.TfrRef == nullptr) return;
  std::vector<char> tag(static_cast<size_t>(k.mboun) + 1, 0);
  auto vertex_ok = [&](int v) { return v >= 1 && v <= k.mboun; };
  for (int f = 1; f <= k.nface; ++f)
    if (k.ibcibf ? k.ibcibf[f] == 2 : false)
      for (int j = 0; j < 3; ++j)
        if (vertex_ok(k.Tfr[f][j])) tag[k.Tfr[f][j]] = 1;
  for (int f = 1; f <= k.nface; ++f) {
    if (!(k.ibcibf ? k.ibcibf[f] == -1 : false)) continue;
    for (int j = 0; j < 3; ++j) {
      const int v = k.Tfr[f][j];
      if (!vertex_ok(v) || tag[v] != 1) continue;
      k.VfrImp[v] = 1;
      k.NBLiVer += 1;
      tag[v] = 2;
    }
  }
}

}  // extern "C"
