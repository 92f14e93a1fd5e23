#include "core/kernel/volume/optim/constrained_tets.h"

#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/volume/optim/constrained_detail.h"
#include "core/kernel/volume/swap/sweep_detail.h"

namespace dravik::detail {

namespace {

bool all_vertices_fixed(const int* intmat, const int* lpoib, const int* pmark, int mark, int ie) {
  for (int j = 0; j < 4; ++j) {
    const int p = intmat[4 * (ie - 1) + j];
    if (lpoib[p - 1] <= 0 && pmark[p - 1] < mark) return false;
  }
  return true;
}

void stamp_optimised_region(int nelem, const int* intmat, int* tmark, int* pmark, int* mark,
                            int ndomn, const int* coltet, const int* tagvol) {
  const int stamp = ++*mark;
  dravik::kernel::for_each_live_tet(dravik::table(intmat, 4), nelem, [&](int ie) {
    if (tagged(ndomn, tagvol, coltet[ie - 1])) {
      tmark[ie - 1] = stamp;
      return;
    }
    for (int j = 0; j < 4; ++j) pmark[intmat[4 * (ie - 1) + j] - 1] = stamp;
  });
}

// "  <before> ---> <after> constrained tetrahedra." with the integers in their own width.
void print_constrained_counts(const char* lead, int before, int after) {
  print_text(std::string(lead) + std::to_string(before) + " ---> " + std::to_string(after) +
             " constrained tetrahedra.");
}

}  // namespace

void list_constrained(const ReadOnly<VolumeMesh>& mesh, const int* lpoib, const Stamps& st,
                      int ndomn, const int* coltet, const int* tagvol, const ConstrainedList& cst,
                      int* ierro) {
  ++*st.mark;
  *cst.necst = 0;
  stamp_optimised_region(*mesh.nelem, mesh.intmat, st.tmark, st.pmark, st.mark, ndomn, coltet,
                         tagvol);
  const int mark = *st.mark;
  for (int ie = 1; ie <= *mesh.nelem; ++ie) {
    if (mesh.intmat[4 * (ie - 1)] <= 0 || st.tmark[ie - 1] < mark) continue;
    if (!all_vertices_fixed(mesh.intmat, lpoib, st.pmark, mark, ie)) continue;
    if (*cst.necst >= cst.mecst) {
      *ierro = 1;
      return;
    }
    cst.lecst[(*cst.necst)++] = ie;
  }
}

namespace {

bool any_constrained_above(const ConstrainedList& cst, const double* qelem, double qmax) {
  for (int i = 0; i < *cst.necst; ++i)
    if (qelem[cst.lecst[i] - 1] > 0.5 * qmax) return true;
  return false;
}

}  // namespace

void swap_constrained(MeshView& v, const int* fxsurf, int* lefre, const ConstrainedList& cst,
                      double qmax, int* nuncs, int* ierro) {
  const ReadOnly<VolumeMesh> mesh = v.mesh;
  auto rebuild = [&] {
    list_constrained(mesh, v.bnd.lpoib, v.stamps, *v.lines.ndomn, v.meas.coltet, v.lines.tagvol,
                     cst, ierro);
  };
  *ierro = 0;
  rebuild();
  if (*ierro > 0) {
    say("swapmovcst error").write();
    *nuncs = -*cst.necst;
    return;
  }
  if (!any_constrained_above(cst, v.meas.qelem, qmax)) {
    say("Skipped constrained removal for lack of bad cst. elements.").write();
    *ierro = -1;
    *nuncs = -*cst.necst;
    return;
  }
  const int necs0 = *cst.necst, ifro = 1, nstat = 20;
  int stat[nstat] = {};
  swap_volume(
      v, v.lines,
      {fxsurf, lefre, v.edges.ledg1, v.edges.ledg2, &ifro, &cst.mecst, cst.necst, cst.lecst}, nstat,
      stat);
  rebuild();
  if (*ierro <= 0)
    print_constrained_counts("  ", necs0, *cst.necst);
  else
    say("swapmovcst error").write();
  *nuncs = necs0 - *cst.necst;
}

}  // namespace dravik::detail

extern "C" {

void mrkoptimdomn(const int* nelem, const int* /*npoin*/, const int* intmat, int* tmark, int* pmark,
                  int* mark, const int* ndomn, const int* coltet, const int* tagvol) {
  dravik::detail::stamp_optimised_region(*nelem, intmat, tmark, pmark, mark, *ndomn, coltet,
                                         tagvol);
}

int iscst(const int* /*npoin*/, const int* /*nelem*/, const int* intmat, const int* lpoib,
          const int* pmark, const int* mark, const int* ielem) {
  return dravik::detail::all_vertices_fixed(intmat, lpoib, pmark, *mark, *ielem) ? 1 : 0;
}

void frocst(const int* npoin, const int* nelem, const int* intmat, const int* lpoib, int* pmark,
            int* tmark, int* mark, const int* ndomn, const int* coltet, const int* tagvol,
            const int* mecst, int* necst, int* lecst, int* ierro) {
  dravik::detail::list_constrained({.nnode = 4, .npoin = npoin, .nelem = nelem, .intmat = intmat},
                                   lpoib, {.pmark = pmark, .tmark = tmark, .mark = mark}, *ndomn,
                                   coltet, tagvol,
                                   {.mecst = *mecst, .necst = necst, .lecst = lecst}, ierro);
}

void swapcst(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* mpoin, const int* melem,
             const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
             double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
             const int* nconi, const int* nconr, int* bconi, double* bconr, const int* nsurf,
             const int* /*bsurf*/, const int* fxsurf, const int* ndomn, const int* tagvol,
             int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
             double* met, double* velem, double* qelem, double* helem, double* aface, double* qface,
             int* colpoi, int* coltet, const int* medge, int* lefre, int* ledge, int* ledg1,
             int* ledg2, const int* mecst, int* necst, int* lecst, const double* qmax, int* nuncs,
             int* ierro) {
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = 3,
               .nnode = 4,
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
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2}};
  dravik::detail::swap_constrained(
      v, fxsurf, lefre, {.mecst = *mecst, .necst = necst, .lecst = lecst}, *qmax, nuncs, ierro);
}

}  // extern "C"
