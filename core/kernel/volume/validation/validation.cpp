#include "core/kernel/volume/validation/validation.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

// Capacities of the cavity lists of the two insertions.
constexpr int kFaces = 500;
constexpr int kTets = 512;
constexpr int kStats = 20;

void write_mesh(int64_t* izor, const char* name, const int* ndimn, const int* npoin,
                const int* nelem, const int* nface, const double* coord, const int* intmat,
                const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
                const int* nboun, const int* bconi, const double* bconr) {
  if (zmfwrtmshgeo(izor, name, ndimn, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
                   lfasu, nboun, bconi, bconr, static_cast<int>(std::strlen(name))) != 0)
    dravik::raise_write_failure(name);
}

}  // namespace

extern "C" {

void kr_validation(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                   int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                   const double* htar2, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, const int* nsurf, const int* fxsurf, const int* blref, const int*,
                   const int* colpoi, int* coltet) {
  (void)fxsurf;
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  dravik::run_entry([&] {
    say(" %%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%% ").write();
    say(" %%%%%%% KR_VALIDATION %%%%%%%%%% ").write();
    say(" %%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%% ").write();
    say(" %%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%% ").write();
    say(" initial mesh topology ").write();
    for (int f = 1; f <= *nface; ++f) {
      if (bf(1, f) <= 0) continue;
      (say("  bface  ") << f << bf(1, f) << bf(2, f) << bf(3, f) << bf(4, f)).write();
      (say("  fsufa  ") << f << fs(1, f) << fs(2, f) << fs(3, f) << fs(4, f)).write();
    }
    for (int e = 1; e <= *nelem; ++e) {
      if (im(1, e) <= 0) continue;
      (say("  intmat ") << e << im(1, e) << im(2, e) << im(3, e) << im(4, e)).write();
      (say("  esuel  ") << e << ev(1, e) << ev(2, e) << ev(3, e) << ev(4, e)).write();
    }
    if (*nface < 1 || bf(1, 1) <= 0 || *npoin >= *mpoin || *nboun >= *mboun) {
      say("  ## ERROR: KR_VALIDATION: NO FIRST FACE OR NO ROOM FOR A NEW POINT ").write();
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
    inssetopt(nopt, iopt, dopt);
    // The caller's height target, not the record's default.
    inssethtar2(nopt, iopt, dopt, htar2);

    const int ip = *npoin + 1, nb = *nboun + 1;
    auto bc = dravik::table(bconi, *nconi);
    auto br = dravik::table(bconr, *nconr);
    auto co = dravik::table<3>(coord);
    for (int k = 1; k <= *nconi; ++k) bc(k, nb) = 0;
    for (int k = 1; k <= *nconr; ++k) br(k, nb) = 0;
    gnorfa(npoin, coord, bf.col(1), br.col(nb) + 2);
    bc(1, nb) = ip;
    bc(4, nb) = 2;
    bc(5, nb) = lfasu[0];
    for (int c = 1; c <= 3; ++c)
      co(c, ip) = (co(c, bf(1, 1)) + co(c, bf(2, 1)) + co(c, bf(3, 1))) / 3;
    // The metric of the centroid: the mean of the face's vertex metrics in the log space.
    const int three = 3;
    const double third[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
    interpmet(mpoin, &three, bf.col(1), met, third, dravik::table<6>(met).col(ip));
    lpoib[ip - 1] = nb;
    lpoin[ip - 1] = ip;
    pmark[ip - 1] = 0;
    *npoin = ip;
    *nboun = nb;

    std::vector<int> elsup(kTets), ilsup(kTets), fasup(kFaces), ifsup(kFaces), istat(kStats);
    std::vector<double> rstat(kStats);
    int nesup = 0, nfsup = 1, imem = 0, ierro = 0;
    elsup[nesup++] = bf(4, 1);
    if (fs(4, 1) > 0) elsup[nesup++] = fs(4, 1);
    fasup[0] = 1;
    setbase(nnode, npoin, nelem, intmat, base);
    const int mfsup = kFaces, mesup = kTets, nstat = kStats, nocolour = 0;
    // Face 1 is the germ of the first insertion: the point lies on it.
    int ngefa = 1, gefac = 1;
    auto insert = [&] {
      dravik::detail::insert_point(
          dravik::detail::cavity_mesh(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, melem,
                                      mface, npoin, nboun, nelem, nface, coord, intmat, esuel,
                                      bface, fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem,
                                      qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                                      {.ipoi1 = ip,
                                       .ngefa = ngefa,
                                       .gefac = &gefac,
                                       .nsurf = nsurf,
                                       .blref = blref,
                                       .colpoi = colpoi,
                                       .colfac = &nocolour}),
          {.mfsup = mfsup,
           .nfsup = &nfsup,
           .fasup = fasup.data(),
           .mesup = mesup,
           .nesup = &nesup,
           .elsup = elsup.data(),
           .imem = &imem,
           .nstat = nstat,
           .istat = istat.data(),
           .rstat = rstat.data(),
           .ierro = &ierro});
    };
    const int nfac0 = *nface;
    insert();
    if (ierro != 0) (say(" insertion ierro ") << ierro).write();
    int jerro = 0;
    const int one = 1;
    chkitface(ndimn, nnode, &one, nface, bface, fsufa, lfasu, nelem, intmat, esuel, &jerro);
    (say(" check face ") << jerro).write();
    write_mesh(izor, "ite1.meshb", ndimn, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
               lfasu, nboun, bconi, bconr);

    // The ball of the new vertex from one of its faces.
    int ifage = 0;
    for (int f = nfac0 + 1; f <= *nface && ifage == 0; ++f)
      if (bf(1, f) > 0 && (bf(1, f) == ip || bf(2, f) == ip || bf(3, f) == ip)) ifage = f;
    for (int f = 1; f <= *nface && ifage == 0; ++f)
      if (bf(1, f) > 0 && (bf(1, f) == ip || bf(2, f) == ip || bf(3, f) == ip)) ifage = f;
    const int ielge = ifage > 0 ? bf(4, ifage) : 0;
    ierro = 0;
    ngefa = 0;
    nesup = nfsup = 0;
    if (ifage > 0)
      ball3mc(nnode, npoin, nface, nelem, bface, fsufa, intmat, esuel, fmark, tmark, mark, &ip,
              &ifage, &ielge, &mesup, &nesup, elsup.data(), ilsup.data(), &mfsup, &nfsup,
              fasup.data(), ifsup.data(), &ierro);
    else
      ierro = 1;
    (say(" ierro ") << ierro << " nfsup " << nfsup).write();
    if (ierro == 0) {
      insert();
      if (ierro != 0) (say(" insertion ierro ") << ierro).write();
    }
    write_mesh(izor, "ite2.meshb", ndimn, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
               lfasu, nboun, bconi, bconr);
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_NORMAL);
  });
}

void kr_vfrontal(void) {}
void kr_inifront(void) {}

}  // extern "C"
