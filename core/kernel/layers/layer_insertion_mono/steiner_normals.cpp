#include "core/kernel/layers/layer_insertion_mono/steiner_normals.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/layers/normal_links/normal_links.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/normals/wall_directions.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/normal_faces.h"

namespace {

constexpr int kRevalNormals = 512;
constexpr int kRevalPlanes = 100;

struct RevalWork {
  double rnorm[3 * kRevalNormals];
  int lnorm[kRevalNormals];
  int lfsym[kRevalPlanes], ifsym[kRevalPlanes], bfsym[4 * kRevalPlanes];
  double rfsym[3 * kRevalPlanes];
};
struct RevalWorkUse : dravik::WorkUse<RevalWork> {
  static constexpr char name[] = "REVALNOR0 NORMALS";
};

constexpr int kSteinerFaces = 1024;
constexpr int kSteinerOptions = 500;

struct SteinerWork {
  int iiopt[kSteinerOptions];
  double diopt[kSteinerOptions];
  int bfacy[4 * kSteinerFaces];
  double vfacy[3 * kSteinerFaces];
};
struct SteinerWorkUse : dravik::WorkUse<SteinerWork> {
  static constexpr char name[] = "KR_NORINSTEINER0 FACES";
};

}  // namespace

extern "C" {

void kr_norinsteiner0(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                      const int* nconr, const int* mpoin, const int* mboun, const int* mface,
                      const int* melem, const int* npoin, const int* nboun, int* nface, int* nelem,
                      const double* coord, const double* met, const int* lpoib, const int* lpoin,
                      const int* bconi, const double* bconr, int* bface, int* fsufa, int* lfasu,
                      int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                      double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                      const int* nsurf, const int* blref, const int* colpoi, int* coltet,
                      const int* colfac, const int*, const double*, const int* mfsup, int* nfsup,
                      int* fasup, const int* mesup, int* nesup, int* elsup, int* ierro) {
  *ierro = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<SteinerWorkUse> lease(1);
    SteinerWork& w = lease[0];
    const int niopt = kSteinerOptions, one = 1;
    const double geoapp = 0.1;
    inssetopt(&niopt, w.iiopt, w.diopt);
    inssetiblsrf(&niopt, w.iiopt, w.diopt, &one);
    insseticol(&niopt, w.iiopt, w.diopt, &one);
    inssetgeoapp(&niopt, w.iiopt, w.diopt, &geoapp);

    const int mfacy = kSteinerFaces;
    int nfacy = 0;
    extfacav(ndimn, nnode, npoin, nelem, coord, nesup, elsup, intmat, esuel, mark, tmark, &mfacy,
             &nfacy, w.bfacy, w.vfacy, ierro);
    if (*ierro != 0) {
      *ierro = 1;
      return;
    }

    const long nn = *nnode;
    ++*mark;
    int best = 0;
    double hbest = 0.0;
    for (int k = 0; k < *nesup; ++k) {
      const int* tet = intmat + nn * (elsup[k] - 1);
      for (int j = 0; j < 4; ++j) {
        const int p = tet[j];
        if (lpoib[p - 1] != 0 || pmark[p - 1] == *mark) continue;
        pmark[p - 1] = *mark;
        double score = 1e15;
        bool seen = true;
        for (int f = 0; f < nfacy && seen; ++f) {
          const int* fa = &w.bfacy[4 * f];
          if (fa[0] == p || fa[1] == p || fa[2] == p) continue;
          const int cand[4] = {fa[0], fa[1], fa[2], p};
          double v6 = 0.0, h2 = 0.0;
          int iroff = 0;
          voltetloc0(ndimn, nnode, npoin, cand, coord, &v6, &h2, &iroff);
          if (v6 <= 0.0) seen = false;
          else score = std::min(score, h2);
        }
        // Strictly larger: among equal scores the first vertex met wins.
        if (seen && score > hbest) {
          hbest = score;
          best = p;
        }
      }
    }
    if (best == 0) {
      *ierro = 1;
      return;
    }

    const double htar = 0.9 * hbest;
    inssethtar2(&niopt, w.iiopt, w.diopt, &htar);
    *nfsup = 0;
    const int ngefa = 0, nstat = 10;
    int gefac[1] = {0}, imem = 0, istat[10] = {};
    double rstat[10] = {};
    (void)mpoin, (void)mboun, (void)lpoin;  // the operator needs no room for points
    dravik::detail::insert_point(
        dravik::detail::cavity_mesh(izor, &niopt, w.iiopt, w.diopt, ndimn, nnode, nconi, nconr,
                                    melem, mface, npoin, nboun, nelem, nface, coord, intmat, esuel,
                                    bface, fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem,
                                    qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                                    {.ipoi1 = best,
                                     .ngefa = ngefa,
                                     .gefac = gefac,
                                     .nsurf = nsurf,
                                     .blref = blref,
                                     .colpoi = colpoi,
                                     .colfac = colfac}),
        {.mfsup = *mfsup,
         .nfsup = nfsup,
         .fasup = fasup,
         .mesup = *mesup,
         .nesup = nesup,
         .elsup = elsup,
         .imem = &imem,
         .nstat = nstat,
         .istat = istat,
         .rstat = rstat,
         .ierro = ierro});
  });
}

void revalnor0(const int* ndimn, const int* nnode, const int* nsurf, const int* npoin,
               const int* nface, const int*, const int* ip, const int*, const int* ifage,
               const int* ibdry, const double* coord, const int* bface, const int* fsufa,
               const int* lfasu, const int* blref, int* mark, int* fmark, const int* bfabo,
               const int* nlist, const int* list, double* rnewn, double* dotm, int* ierro) {
  *ierro = 1;
  if (*nlist > kRevalNormals) return;
  dravik::run_entry([&] {
    dravik::WorkLease<RevalWorkUse> lease(1);
    RevalWork& w = lease[0];
    const int nfaces = *nlist;
    for (int k = 0; k < nfaces; ++k)
      gnorfa_out(npoin, coord, bfabo + static_cast<long>(*nnode) * (list[k] - 1), &w.rnorm[3 * k]);
    int nnor = nfaces;
    if (*ibdry != 0) {
      const int mnor = kRevalNormals, mfsym = kRevalPlanes;
      int isym = 0, nfsym = 0;
      kr_symplane(ndimn, nnode, npoin, nface, nsurf, coord, bface, fsufa, lfasu, blref, mark, fmark,
                  ip, ifage, &mnor, &nnor, w.rnorm, w.lnorm, &isym, &mfsym, &nfsym, w.lfsym,
                  w.ifsym, w.bfsym, w.rfsym);
    }
    mstnrmal(w.rnorm, &nnor, ndimn, rnewn, ip, ierro);
    if (*ierro != 0) {
      *dotm = -1.0;
      return;
    }
    double worst = 1.0;
    for (int k = 0; k < nfaces; ++k) {
      const double* n = &w.rnorm[3 * k];
      worst = std::min(worst, rnewn[0] * n[0] + rnewn[1] * n[1] + rnewn[2] * n[2]);
    }
    *dotm = worst;
  });
}

void debug_wedg_seq(int64_t* izor, const int* mpmul, int* npmul, int* ledg2, const int* npoin,
                    const int* blnxt, const int* blprv, const int* bllnk, const int* nlcob,
                    const int* nlnor, int* blcob, const int* ledge) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  const int nface = msh == nullptr ? 0 : msh->nface;
  struct Adds {
    int inor, nfa, fa[4];
  };
  const auto add_faces = [&](const Adds& a) {
    if (a.inor > *nlnor) return;
    for (int k = 0; k < a.nfa; ++k) {
      if (a.fa[k] > nface) continue;
      int inor = a.inor, ifa = a.fa[k], ierro = 0;
      kr_hshadfa(izor, &inor, &ifa, &ierro);
    }
  };
  const auto merge = [&](int ino1, int ino2) {
    if (ino1 > *nlnor || ino2 > *nlnor) return;
    mergenormal(npoin, blnxt, blprv, nlcob, nlnor, blcob, ledge, &ino1, &ino2);
  };
  add_faces({10, 4, {102, 13, 9, 8}});
  add_faces({11, 4, {8, 10, 11, 105}});
  merge(70, 10);
  merge(2, 1);
  add_faces({74, 2, {108, 109}});
  add_faces({71, 2, {103, 109}});
  static constexpr int kPositions[10] = {1, 2, 17, 450, 13, 9, 12, 513, 470, 459};
  int n = 0;
  for (int pos : kPositions) {
    if (pos > *npoin || n >= *mpmul) continue;
    ledg2[n++] = bllnk[pos - 1];
  }
  *npmul = n;
}

}  // extern "C"
