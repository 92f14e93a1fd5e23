#include "core/kernel/volume/cavity/surface_treatment.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/volume/cavity/cavity_detail.h"
#include "core/kernel/volume/cavity/cavity_edges.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/driver_lists.h"
#include "core/kernel/volume/cavity/edge_hash_bookkeeping.h"
#include "core/kernel/volume/cavity/surface_checks.h"
#include "core/kernel/volume/cavity/triangle_angles.h"

namespace {

using dravik::detail::edge_end;
using dravik::detail::holds;
using dravik::detail::say;
using dravik::detail::set_stat;
using dravik::kernel::lnofa;
using namespace dravik::cavity;

using Ints = dravik::DynTable<int>;
using CInts = dravik::DynTable<const int>;

// Fixed lists of one surface step: the removed, retyped and added edges, and the ridges.
constexpr int kEdgeRecords = 20000;
constexpr int kRidges = 1000;
// Faces of one component flood.
constexpr int kFlood = 20000;

struct EdgeRecords : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY EDGE RECORDS";
};
struct RidgeRecords : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY RIDGE RECORDS";
};
struct ComponentFlood : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY COMPONENT FLOOD";
};

// The two forms of the component search.
struct ComponentForm {
  bool reference_count;  // faces beyond nfsup0 are constrained and never joined
  bool refuse_iblsf0;    // iblsf = 0 is a usage error
  bool stop_on_hash;     // an incomplete edge hash ends the search
  bool full_message;     // a full component list is reported
  int code_components, code_flood, code_hash;
  // The work-memory twin: its own capacity report and null-vertex trace, and with iblsf = 1
  // a face of a free reference takes its type from the point only.
  bool twin = false;
};
constexpr ComponentForm kComponents{
    true, true, true, true, kInsComponentsFull, kInsComponentSearchFull, kInsMissingRimEdge};
constexpr ComponentForm kTwinComponents{
    true, true, true, true, kInsComponentsFull, kInsComponentSearchFull, kInsMissingRimEdge, true};
constexpr ComponentForm kEarlierComponents{false, false, false, false, 111, 112, 501};

struct ComponentSearch {
  int64_t* izor;
  int* iprt;
  int nconi, npoin, nboun, ipoi1, ngefa, iblsf, nsurf, mark, nfsup0, nfsup, nfacel, mcomp;
  const int *lpoib, *bconi, *gefac, *blref, *fasup, *lfasul;
  int* fmark;
  CInts bfacel, fsufal;
  int *fmarkl, *ncomp, *cmpco, *cmpip, *cmpge;

  bool constrained(int f) const {
    const int ref = lfasul[f - 1];
    return iblsf == 1 && ref >= 1 && ref <= nsurf && blref[ref - 1] == 1;
  }
  bool germ_face(int f) const { return fmark[fasup[f - 1] - 1] == mark + 1; }

  void stamp_germs(int from, int to) const {
    for (int i = 0; i < ngefa; ++i)
      if (fmark[gefac[i] - 1] == from) fmark[gefac[i] - 1] = to;
  }

  void print(int c, const int* list, int n) const {
    say(" type 0 = keep the face => volume ").write();
    say(" type 1 = star the domain ").write();
    say(" type 2 = constrained => check volume unless connected to ipoi1 ").write();
    (say(" connex component ") << c << " type " << cmpco[c - 1] << " nface " << n << " ref "
                               << lfasul[cmpge[c - 1] - 1])
        .write();
    for (int i = 0; i < n; ++i)
      (say(" face ") << bfacel(1, list[i]) << bfacel(2, list[i]) << bfacel(3, list[i])
                     << cmpco[c - 1])
          .write();
  }

  // The type a face gives its component, by the first rule that holds; 0: none.
  int face_type(const ComponentForm& form, int f, int v) const {
    if (constrained(f)) return 2;
    if (form.twin && iblsf == 1) return v == ipoi1 ? 1 : 0;
    if (germ_face(f)) return 1;
    if (form.reference_count && f > nfsup0) return 2;
    return v == ipoi1 ? 1 : 0;
  }

  // Floods the components; list (capacity mlist) holds the faces of one flood.
  int run(const ComponentForm& form, int* list, int mlist) {
    *ncomp = 0;
    stamp_germs(mark, mark + 1);
    int code = 0;
    bool hash_missing = false;
    {
      int scan = 1;
      for (int c = 1; code == 0; ++c) {
        if (c > mcomp) {
          if (form.twin) {
            say("ierro 113").write();
            (say("icomp mcomp") << c << mcomp).write();
          } else if (form.full_message) {
            (say(" mcomp ") << mcomp).write();
            (say(" nfsup ") << nfsup).write();
          }
          code = form.code_components;
          break;
        }
        cmpco[c - 1] = cmpge[c - 1] = cmpip[c - 1] = 0;
        if (iblsf == 0 && form.refuse_iblsf0) {
          (say(" iblsrf ") << iblsf).write();
          stamp_germs(mark + 1, mark);
          std::fflush(stdout);
          dravik::raise_exit(DRAVIK_EXIT_USAGE);
        }
        while (scan <= nfacel && fmarkl[scan - 1] != 0) ++scan;
        if (scan > nfacel) break;
        const int germ = scan;
        cmpge[c - 1] = germ;
        *ncomp = c;
        fmarkl[germ - 1] = c;
        int& type = cmpco[c - 1];
        type = face_type(form, germ, 0);
        if (mlist < 1) {
          code = form.code_flood;
          break;
        }
        int n = 1;
        list[0] = germ;
        for (int i = 0; i < n && code == 0; ++i) {
          const int f = list[i];
          for (int l = 1; l <= 3 && code == 0; ++l) {
            const int v = bfacel(l, f);
            if (v == ipoi1) cmpip[c - 1] = 1;
            if (const int t = face_type(form, f, v); t != 0) type = t;
            const int a = edge_end(bfacel.col(f), l, 0), b = edge_end(bfacel.col(f), l, 1);
            if (a == 0 || b == 0) {
              if (!form.twin) (say(" krgensin => debug insert ") << ipoi1).write();
              (say(" local face ") << bfacel(1, f) << bfacel(2, f) << bfacel(3, f)).write();
            }
            const int g = fsufal(l, f);
            if (g <= 0 || lfasul[g - 1] != lfasul[f - 1] || fmarkl[g - 1] != 0) continue;
            if (form.reference_count && g > nfsup0) continue;
            int ierr = 0;
            const int typ = isridgedbg(izor, &nconi, &npoin, &nboun, lpoib, bconi, &a, &b, &ierr);
            if (ierr != 0) {
              (say("  ## ERROR :KR_GENINS: INSERTING POINT ") << ipoi1).write();
              *iprt = 1;
              hash_missing = true;
              if (form.stop_on_hash) {
                code = form.code_hash;
                break;
              }
            }
            if (typ != 0) continue;
            if (n >= mlist) {
              code = form.code_flood;
              break;
            }
            fmarkl[g - 1] = c;
            list[n++] = g;
          }
        }
        if (*iprt == 1) print(c, list, n);
      }
    }
    stamp_germs(mark + 1, mark);
    // The earlier form goes on past a missing hash edge and reports it at the end.
    return code == 0 && hash_missing ? form.code_hash : code;
  }
};

void search_components(const ComponentForm& form, int64_t* izor, int* iprt, const int* nnode,
                       const int* nconi, const int* npoin, const int* nboun, const int* lpoib,
                       const int* bconi, const int* ipoi1, const int* ngefa, const int* gefac,
                       const int* iblsf, const int* nsurf, const int* blref, const int* mark,
                       int* fmark, const int* nfsup0, const int* nfsup, const int* fasup,
                       const int* nfacel, const int* bfacel, const int* fsufal, const int* lfasul,
                       int* fmarkl, const int* mcomp, int* ncomp, int* cmpco, int* cmpip,
                       int* cmpge, int* ierro, int* ltri = nullptr, int mlist = kFlood) {
  ComponentSearch s{.izor = izor,
                    .iprt = iprt,
                    .nconi = *nconi,
                    .npoin = *npoin,
                    .nboun = *nboun,
                    .ipoi1 = *ipoi1,
                    .ngefa = *ngefa,
                    .iblsf = *iblsf,
                    .nsurf = *nsurf,
                    .mark = *mark,
                    .nfsup0 = *nfsup0,
                    .nfsup = *nfsup,
                    .nfacel = *nfacel,
                    .mcomp = *mcomp,
                    .lpoib = lpoib,
                    .bconi = bconi,
                    .gefac = gefac,
                    .blref = blref,
                    .fasup = fasup,
                    .lfasul = lfasul,
                    .fmark = fmark,
                    .bfacel = dravik::table(bfacel, *nnode),
                    .fsufal = dravik::table(fsufal, *nnode),
                    .fmarkl = fmarkl,
                    .ncomp = ncomp,
                    .cmpco = cmpco,
                    .cmpip = cmpip,
                    .cmpge = cmpge};
  dravik::run_entry([&] {
    if (ltri != nullptr) {
      *ierro = s.run(form, ltri, mlist);
      return;
    }
    dravik::WorkLease<ComponentFlood> lease(kFlood);
    *ierro = s.run(form, lease.data(), kFlood);
  });
}

// Values and views of one surface step.
struct Step {
  int64_t* izor;
  int ndimn, nnode, nconi, nconr, npoin, nboun, ipoi1, nelem, nface;
  const double* coord;
  const double* met;
  const int *lpoib, *bconi, *fasup, *linep, *colpoi, *elsup;
  const double* bconr;
  CInts bface, fsufa, intmat, esuel;
  int nline, nesup, nfsup, mark;
  int *tmark, *pmark;
  Ints bfacel, fsufal, fanew, fsnew;
  int *lfasul, *fmarkl, *lfnew, *mknew, *cmpco, *cmpge, *cmpip;
  int mfnew, mcomp;
  int *nfnew, *ncomp;

  int type_of(int k) const { return cmpco[fmarkl[k - 1] - 1]; }
  bool in_cavity(int e) const { return e > 0 && tmark[e - 1] == mark; }

  // Appends new face (a, b, c); false when the list is full.
  bool append(int a, int b, int c, int from, int kind, int swallowed, int owner) {
    if (*nfnew >= mfnew) return false;
    const int s = ++*nfnew;
    fanew(1, s) = a;
    fanew(2, s) = b;
    fanew(3, s) = c;
    fanew(4, s) = from;
    fsnew(4, s) = owner;
    lfnew[s - 1] = kind;
    mknew[s - 1] = swallowed;
    return true;
  }

  // The tetrahedron behind local face k on the cavity side; 0 when the cavity is on both.
  int cavity_side(int k) const {
    const int f = fasup[k - 1];
    const int iele0 = bface(4, f), iele1 = fsufa(4, f);
    return chkitfielem(&nelem, &mark, tmark, &iele0, &iele1);
  }

  // Six times the volume of local face k joined to the point, oriented from the cavity side
  // e, and its flag; ok = false when e is neither tetrahedron of the face.
  struct Volume {
    bool ok;
    double v;
    int iroff;
    double hratio;
  };
  Volume volume(int k, int e, double htar2) const {
    const int f = fasup[k - 1];
    int tet[4] = {bfacel(1, k), bfacel(3, k), bfacel(2, k), ipoi1};
    if (e == bface(4, f)) {
    } else if (e == fsufa(4, f)) {
      std::swap(tet[1], tet[2]);
    } else {
      say("  ## ERROR: KR_GENINS: INTERNAL ERROR ").write();
      return {false, 0, 0, 0};
    }
    const int one = 1;
    int nneg = 0;
    Volume out{true, 0, 0, -1};
    voltetloc3(&ndimn, &nnode, &npoin, &one, &one, &one, tet, coord, &out.v, &out.iroff, &nneg,
               &out.hratio, &htar2);
    return out;
  }
  static bool passes(const Volume& t) { return t.v > 0 && t.iroff == 0; }
};

// One surface step: its records, options and lists, and its stages in order. A stage gives
// 0 to go on, or the step's code.
struct SurfaceStep {
  // The step's records, as its caller filled them.
  dravik::detail::ReadOnly<dravik::detail::CavityMesh> mesh;
  dravik::detail::CavityRidges ridges;
  dravik::detail::InsertionLists cav;
  dravik::detail::DriverLists lists;
  dravik::detail::DriverCounts counts;

  // Options, views and counts of the run.
  int debug = 0, iprt = 0, iblsrf = 0, icol = 0, iblkfa = 0, norempts = 0, noremconspts = 0;
  int isrfonly = 0, noremline = 0, ip = 0, ib1 = 0, iconi = 1;
  double htar2 = 0, qemax = 0, qfmax = 0, angm = 0, dotm = 0, geoapp = 0;
  CInts bf{};
  Step st{};
  int nflpo1 = 0, nremed = 0, ntyped = 0, nadded = 0, nridge = 0;
  int mremed = 0, madded = 0, mtyped = 0, mridge = 0;
  int *remedg = nullptr, *typedg = nullptr, *addedg = nullptr, *ridge = nullptr;

  bool twin() const {
    return lists.form == dravik::detail::CavityForm::full ||
           lists.form == dravik::detail::CavityForm::locwk;
  }
  bool patch() const { return lists.form == dravik::detail::CavityForm::patch; }
  int kind(int ib) const { return mesh.bconi[mesh.nconi * (ib - 1) + 3]; }

  void read_options() {
    debug = insgetdebug(mesh.niopt, mesh.iiopt, mesh.diopt);
    iprt = debug;
    htar2 = insgethtar2(mesh.niopt, mesh.iiopt, mesh.diopt);
    iblsrf = insgetiblsrf(mesh.niopt, mesh.iiopt, mesh.diopt);
    icol = insgeticol(mesh.niopt, mesh.iiopt, mesh.diopt);
    iblkfa = insgetiblkfa(mesh.niopt, mesh.iiopt, mesh.diopt);
    qemax = insgetqemax(mesh.niopt, mesh.iiopt, mesh.diopt);
    qfmax = insgetqfmax(mesh.niopt, mesh.iiopt, mesh.diopt);
    angm = insgetangm(mesh.niopt, mesh.iiopt, mesh.diopt);
    dotm = insgetdotm(mesh.niopt, mesh.iiopt, mesh.diopt);
    geoapp = insgetgeoapp(mesh.niopt, mesh.iiopt, mesh.diopt);
    norempts = insgetnorempts(mesh.niopt, mesh.iiopt, mesh.diopt);
    noremconspts = insgetnoremconspts(mesh.niopt, mesh.iiopt, mesh.diopt);
    isrfonly = insgetisrfonly(mesh.niopt, mesh.iiopt, mesh.diopt);
    noremline = insgetnoremline(mesh.niopt, mesh.iiopt, mesh.diopt);
    ip = mesh.ipoi1;
    ib1 = mesh.lpoib[ip - 1];
    iconi = ib1 > 0 ? kind(ib1) : 1;
  }

  void build_views() {
    const int ld = mesh.nnode;
    bf = dravik::table(mesh.bface, ld);
    st = Step{.izor = mesh.izor,
              .ndimn = mesh.ndimn,
              .nnode = ld,
              .nconi = mesh.nconi,
              .nconr = mesh.nconr,
              .npoin = *mesh.npoin,
              .nboun = *mesh.nboun,
              .ipoi1 = ip,
              .nelem = *mesh.nelem,
              .nface = *mesh.nface,
              .coord = mesh.coord,
              .met = mesh.met,
              .lpoib = mesh.lpoib,
              .bconi = mesh.bconi,
              .fasup = cav.fasup,
              .linep = ridges.linep,
              .colpoi = mesh.colpoi,
              .elsup = cav.elsup,
              .bconr = mesh.bconr,
              .bface = bf,
              .fsufa = dravik::table(mesh.fsufa, ld),
              .intmat = dravik::table(mesh.intmat, ld),
              .esuel = dravik::table(mesh.esuel, ld),
              .nline = ridges.nline,
              .nesup = 0,
              .nfsup = 0,
              .mark = *mesh.mark,
              .tmark = mesh.tmark,
              .pmark = mesh.pmark,
              .bfacel = dravik::table(lists.bfacel, ld),
              .fsufal = dravik::table(lists.fsufal, ld),
              .fanew = dravik::table(lists.fanew, ld),
              .fsnew = dravik::table(lists.fsnew, ld),
              .lfasul = lists.lfasul,
              .fmarkl = lists.fmarkl,
              .lfnew = lists.lfnew,
              .mknew = lists.mknew,
              .cmpco = lists.cmpco,
              .cmpge = lists.cmpge,
              .cmpip = lists.cmpip,
              .mfnew = lists.mfnew,
              .mcomp = lists.mcomp,
              .nfnew = counts.nfnew,
              .ncomp = counts.ncomp};
  }

  // The local surface: a copy of the cavity's boundary faces with local neighbours.
  int copy_local_surface() {
    if (*cav.nfsup > lists.mfacel) {
      if (lists.form == dravik::detail::CavityForm::locwk)
        (say("INCREASE MFACEL") << lists.mfacel).write();
      return kInsLocalFacesFull;
    }
    for (int k = 1; k <= *cav.nfsup; ++k) {
      const int f = cav.fasup[k - 1];
      for (int v = 1; v <= 3; ++v) st.bfacel(v, k) = bf(v, f);
      if (holds(st.bfacel.col(k), ip)) lists.lflpo1[nflpo1++] = k;
      st.bfacel(4, k) = f;
      lists.lfasul[k - 1] = mesh.lfasu[f - 1];
      lists.fmarkl[k - 1] = 0;
      mesh.fmark[f - 1] = -k;
    }
    for (int k = 1; k <= *cav.nfsup; ++k)
      for (int j = 1; j <= 3; ++j) {
        const int g = st.fsufa(j, cav.fasup[k - 1]);
        st.fsufal(j, k) = g < 1 ? 0 : mesh.fmark[g - 1] < 0 ? -mesh.fmark[g - 1] : -g;
      }
    for (int k = 0; k < *cav.nfsup; ++k) mesh.fmark[cav.fasup[k] - 1] = *mesh.mark;
    *counts.nfacel = *cav.nfsup;
    if (iprt == 1) trace_local_surface();
    if (iblkfa == 0) *counts.nfsup0 = *cav.nfsup;
    if (twin() && debug == 1)
      (say("insmetgen nfsup0, iblkfa (opt)") << *counts.nfsup0 << iblkfa).write();
    return 0;
  }

  void trace_local_surface() const {
    (say(" local initial cavity for ipoi1 = ") << ip).write();
    zmfwrtmshsurfref("locsurf0.meshb", &mesh.ndimn, mesh.npoin, counts.nfacel, mesh.coord,
                     lists.bfacel, lists.lfasul, 14);
    say(" **** initial face in cavity ").write();
    for (int k = 0; k < *cav.nfsup; ++k) {
      const int f = cav.fasup[k];
      (say(" bface ") << f << bf(1, f) << bf(2, f) << bf(3, f) << " ref " << mesh.lfasu[f - 1])
          .write();
      (say("       ") << st.fsufa(1, f) << st.fsufa(2, f) << st.fsufa(3, f)).write();
    }
    say(" **** initial local-face in cavity ").write();
    for (int k = 1; k <= *counts.nfacel; ++k) {
      (say(" bfacel ") << k << st.bfacel(1, k) << st.bfacel(2, k) << st.bfacel(3, k)
                       << st.bfacel(4, k) << " ref " << lists.lfasul[k - 1])
          .write();
      (say("        ") << st.fsufal(1, k) << st.fsufal(2, k) << st.fsufal(3, k)).write();
    }
  }

  // Components of the local surface; a face past the initial ones must not stay as it is.
  int find_components() {
    const bool own_flood = lists.steps == nullptr || lists.steps->ltri == nullptr;
    search_components(
        twin() ? kTwinComponents : kComponents, mesh.izor, &iprt, &mesh.nnode, &mesh.nconi,
        mesh.npoin, mesh.nboun, mesh.lpoib, mesh.bconi, &mesh.ipoi1, &mesh.ngefa, mesh.gefac,
        &iblsrf, mesh.nsurf, mesh.blref, mesh.mark, mesh.fmark, counts.nfsup0, cav.nfsup, cav.fasup,
        counts.nfacel, lists.bfacel, lists.fsufal, lists.lfasul, lists.fmarkl, &lists.mcomp,
        counts.ncomp, lists.cmpco, lists.cmpip, lists.cmpge, cav.ierro,
        own_flood ? nullptr : lists.steps->ltri, own_flood ? kFlood : lists.steps->mlist);
    DRAVIK_PASS_IERRO_AS(*cav.ierro, *cav.ierro);
    for (int k = *counts.nfsup0 + 1; k <= *cav.nfsup; ++k)
      if (st.type_of(k) == 0) return kInsTypeZeroComponent;
    *counts.nfsup0 = *cav.nfsup;
    return 0;
  }

  // Rim edges that would give bad triangles widen the cavity; then steps 1 and 2 run again.
  int widen_across_rim_edges() {
    dravik::detail::widen_cavity(
        mesh, ridges, cav, lists,
        {.npoi1 = ip, .iconi = iconi, .icol = icol, .iprt = iprt, .angm = angm}, *counts.nfacel,
        counts.restart, lists.steps);
    if (iprt == 1)
      (say(" adpsurf2: addedge: ierro,restart ") << *cav.ierro << *counts.restart).write();
    DRAVIK_PASS_IERRO_AS(*cav.ierro, *cav.ierro);
    if (*counts.restart == 1) return *cav.nfsup == *counts.nfsup0 ? kInsNoProgress : 0;
    return 0;
  }

  // A starred face: new triangles from its rim edges to the point.
  int star_face(int k, int f, int owner, const int* local) {
    for (int j = 1; j <= 3; ++j) {
      const int a = edge_end(local, j, 0), b = edge_end(local, j, 1), c = local[j - 1];
      if (a == ip || b == ip) continue;
      const int n = st.fsufal(j, k);
      if (n >= 1) {
        const int tn = st.type_of(n);
        if (tn != 0 && tn != 2) continue;
      } else if (iconi != 2 && getiline0(&a, &b, &ridges.nline, ridges.linep) != 0) {
        continue;
      }
      const int other = st.fsufa(4, f);
      if (c == ip) {
        const int both = st.in_cavity(owner) && st.in_cavity(other) ? 1 : 0;
        if (!st.append(local[0], local[1], local[2], k, 2, both, owner)) return kInsNewFacesFull;
        if (*counts.ncomp >= lists.mcomp) return kInsNewComponentsFull;
        const int c2 = ++*counts.ncomp;
        lists.cmpco[c2 - 1] = 2;
        lists.cmpge[c2 - 1] = k;
        lists.cmpip[c2 - 1] = 0;
        lists.fmarkl[k - 1] = c2;
        return 0;
      }
      int both = 0;
      if (owner != 0 && other != 0) {
        if (!st.in_cavity(owner) || !st.in_cavity(other)) return kInsHalfInside;
        both = 1;
      }
      if (!st.append(a, b, ip, k, 1, both, owner)) return kInsNewFacesFull;
    }
    return 0;
  }

  // A kept or constrained face stays; the tetrahedron it makes with the point must be valid,
  // or, holding the point, the face must keep its shape and side.
  int keep_face(int k, int owner, int t, const int* local) {
    if (!st.append(local[0], local[1], local[2], k, t, 0, owner)) return kInsNewFacesFull;
    const int s = *counts.nfnew;
    const int e = st.cavity_side(k);
    const bool both_sides = e == 0 && *mesh.nelem >= 1;
    if (t == 2 && !holds(local, ip)) {
      if (both_sides) {
        lists.mknew[s - 1] = 1;
        return kInsConstrainedInside;
      }
      const auto vol = st.volume(k, e, htar2);
      if (!vol.ok) return kInsInternal;
      if (!Step::passes(vol)) return kInsConstrainedVolume;
    } else if (t == 2) {
      if (both_sides) lists.mknew[s - 1] = 1;
      double angle[3];
      int ierr = 0;
      trisli(mesh.npoin, mesh.coord, local, angle, &ierr);
      if (std::max({angle[0], angle[1], angle[2]}) >= angm) return kInsAngle;
      double before[3], after[3];
      gnorfa(mesh.npoin, mesh.coord, local, before);
      gnorfaeps(mesh.npoin, mesh.coord, st.fanew.col(s), after, &ierr);
      DRAVIK_PASS_IERRO_AS(ierr, kInsFlatTriangle);
      const double dot = before[0] * after[0] + before[1] * after[1] + before[2] * after[2];
      if (iprt == 1) {
        (say(" dot ") << dot).write();
        (say("dotm ") << dotm).write();
      }
      // A face turned past dotm is refused here: going on would let a later check
      // overwrite the code and pass the flipped face as a success.
      if (dot < dotm) return kInsFlippedFace;
    } else {
      if (both_sides) return kInsKeptFaceInside;
      const auto vol = st.volume(k, e, htar2);
      if (!vol.ok) return kInsInternal;
      if (!Step::passes(vol)) {
        set_stat(cav.rstat, cav.nstat, 1, vol.hratio);
        return kInsKeptFaceVolume;
      }
    }
    return 0;
  }

  // The surface part of the new faces, then the quality of the new triangles.
  int build_surface_faces() {
    st.nesup = *cav.nesup;
    st.nfsup = *cav.nfsup;
    for (int k = 1; k <= *counts.nfacel; ++k) {
      const int f = cav.fasup[k - 1], owner = bf(4, f), t = st.type_of(k);
      const int* local = st.bfacel.col(k);
      const int code = t == 1 ? star_face(k, f, owner, local) : keep_face(k, owner, t, local);
      if (code != 0) return code;
    }
    if (iprt == 1) trace_face_components();
    if (qfmax > 0) {
      int code = 0;
      cavqltysrf(&mesh.ndimn, &mesh.nnode, mesh.npoin, counts.nfnew, mesh.coord, mesh.met, &qfmax,
                 lists.fanew, lists.lfnew, &cav.nstat, cav.rstat, &code);
      if (code != 0) return code;
    }
    return 0;
  }

  void trace_face_components() const {
    for (int k = 1; k <= *counts.nfacel; ++k) {
      const int f = cav.fasup[k - 1], c = lists.fmarkl[k - 1];
      auto line = say(" bface ") << f << bf(1, f) << bf(2, f) << bf(3, f) << " ref "
                                 << mesh.lfasu[f - 1] << st.fsufa(1, f) << st.fsufa(2, f)
                                 << st.fsufa(3, f) << " icomp = " << c << " type "
                                 << lists.cmpco[c - 1];
      if (st.fsufa(4, f) >= 1)
        line << " tmarks = " << mesh.tmark[bf(4, f) - 1] << mesh.tmark[st.fsufa(4, f) - 1];
      line.write();
    }
  }

  // The volume part: the faces between the cavity and the tetrahedra outside it.
  int build_volume_faces() {
    *counts.nfnews = *counts.nfnew;
    for (int i = 0; i < *cav.nesup; ++i) {
      const int t = cav.elsup[i];
      if (st.intmat(1, t) <= 0) continue;
      for (int j = 1; j <= 4; ++j) {
        const int n = st.esuel(j, t);
        if (n <= 0 || mesh.tmark[n - 1] == *mesh.mark) continue;
        const int* fv = lnofa[j - 1];
        if (!st.append(st.intmat(fv[0], t), st.intmat(fv[2], t), st.intmat(fv[1], t), -t, 0, 0, -n))
          return kInsNewFacesFull;
      }
    }
    if (qemax > 0) {
      int code = 0;
      cavqltyvol(&mesh.ipoi1, &mesh.ndimn, &mesh.nnode, mesh.npoin, counts.nfnew, mesh.coord,
                 mesh.met, &htar2, &qemax, lists.fanew, lists.lfnew, &cav.nstat, cav.rstat, &code);
      if (code != 0) return code;
    }
    // The work-memory forms refuse an empty face set on a surface mesh too.
    if (*counts.nfnew == 0 && (*mesh.nelem >= 1 || twin())) return kInsLocalHashFull;
    return 0;
  }

  // A full new-face list is the patch form's general full-list code.
  int new_face_code(int code) const {
    return patch() && code == kInsNewFacesFull ? kInsCavityTooLarge : code;
  }

  // The mesh must hold the result before anything changes.
  int check_mesh_room() {
    if (*mesh.nelem >= 1 && mesh.melem < *mesh.nelem + *counts.nfnew) {
      std::string lines =
          (say("  ## ERROR: INSCAVITY: INCREASE MELEM ") << mesh.melem).str() + "\n";
      if (patch()) lines += point_and_need(*mesh.nelem + *counts.nfnew);
      dravik::detail::note_short_of_room(lines);
      set_stat(cav.istat, cav.nstat, 5, *counts.nfnew);
      if (!twin()) set_stat(cav.istat, cav.nstat, 6, 0);
      *cav.imem = 1;
      return kInsMeshCapacity;
    }
    const int created = static_cast<int>(std::count(lists.lfnew, lists.lfnew + *counts.nfnews, 1));
    if (mesh.mface < *mesh.nface + created) {
      std::string lines;
      if (!twin())
        lines = (say("  ## ERROR: INSCAVITY: INCREASE MFACE ") << mesh.mface).str() + "\n";
      if (patch()) lines += point_and_need(*mesh.nface + created);
      dravik::detail::note_short_of_room(lines);
      set_stat(cav.istat, cav.nstat, 6, created);
      if (!twin()) set_stat(cav.istat, cav.nstat, 5, 0);
      *cav.imem = 1;
      return kInsMeshCapacity;
    }
    return 0;
  }

  std::string point_and_need(int needed) const {
    return (say("  POINT ") << ip).str() + "\n" + (say("  NEEDED ") << needed).str() + "\n";
  }

  // The new surface triangles must follow the surface normals at their surface vertices.
  int check_geometric_approximation() const {
    if (geoapp <= 0 || ib1 <= 0) return 0;
    double smallest = 1;
    for (int s = 1; s <= *counts.nfnews; ++s) {
      if (lists.lfnew[s - 1] != 1 && lists.lfnew[s - 1] != 2) continue;
      double nrm[3];
      int ierr = 0, surface_vertices = 0;
      gnorfaeps(mesh.npoin, mesh.coord, st.fanew.col(s), nrm, &ierr);
      for (int v = 1; v <= 3; ++v) {
        const int ib = mesh.lpoib[st.fanew(v, s) - 1];
        if (ib <= 0 || kind(ib) != 2) continue;
        ++surface_vertices;
        const double* vn = mesh.bconr + mesh.nconr * (ib - 1) + 2;
        const double c = nrm[0] * vn[0] + nrm[1] * vn[1] + nrm[2] * vn[2];
        smallest = std::min(smallest, c);
        if (c <= geoapp) return kInsGeometricApprox;
      }
      if (surface_vertices == 0) {
        if (twin()) say("ierro 34 in kr_genins").write();
        return kInsNoSurfaceVertex;
      }
    }
    return geoapp >= smallest ? kInsGeometricApprox : 0;
  }

  // The vertices the operation removes, against the options that protect them.
  int check_removed_points() {
    int nrems = 0, nremv = 0, nremc = 0, nreml = 0, code = 0;
    cavrempts(&mesh.nnode, &mesh.nconi, &mesh.ipoi1, mesh.npoin, mesh.nboun, mesh.nelem, mesh.nface,
              counts.nfnews, counts.nfnew, mesh.lpoib, mesh.bconi, mesh.colpoi, mesh.intmat,
              mesh.bface, lists.fanew, cav.nesup, cav.elsup, cav.nfsup, cav.fasup, mesh.mark,
              mesh.pmark, &nrems, &nremv, &nremc, &nreml, &code);
    set_stat(cav.istat, cav.nstat, 1, nrems);
    set_stat(cav.istat, cav.nstat, 2, nremv);
    set_stat(cav.istat, cav.nstat, 7, nremc);
    if (code != 0) return code;
    if (norempts == 1 && (nrems >= 1 || nremv >= 1)) return kInsRemovesPoint;
    if (norempts >= 2 && (nrems >= norempts || nremv >= norempts)) return kInsRemovesPoints;
    if (noremconspts == 1 && nremc >= 1) return kInsRemovesColoured;
    if ((isrfonly == 1 || noremline == 1) && nreml >= 1) return kInsRemovesLinePoint;
    return 0;
  }

  // Neighbours of the new faces, and one connected fan of new triangles around the point.
  int check_topology() {
    if (iprt == 1)
      (say("  cavtopo : nfnew ") << *counts.nfnew << " nfnews " << *counts.nfnews).write();
    int istop = 0, code = 0;
    if (twin())
      cavtopo_full(&mesh.ipoi1, cav.nesup, &mesh.nnode, counts.nfnew, counts.nfnews, lists.fanew,
                   lists.fsnew, lists.mknew, &ridges.nline, ridges.linep, &lists.mhash,
                   counts.nhash, lists.head, &lists.medgl, counts.nedgl, counts.nlifa, lists.ledge,
                   lists.lifa, &code, &istop, &lists.steps->mver, lists.steps->lver,
                   lists.steps->lfer);
    else
      cavtopo(&mesh.ipoi1, cav.nesup, &mesh.nnode, counts.nfnew, counts.nfnews, lists.fanew,
              lists.fsnew, lists.mknew, &ridges.nline, ridges.linep, &lists.mhash, counts.nhash,
              lists.head, &lists.medgl, counts.nedgl, counts.nlifa, lists.ledge, lists.lifa, &code,
              &istop);
    if (code != 0) return code;
    if (ridges.mni == 0) {
      if (lists.steps != nullptr && lists.steps->stack != nullptr)
        chkcavconn_full(&mesh.ipoi1, &mesh.nnode, &mesh.nconi, mesh.npoin, mesh.nboun, counts.nfnew,
                        counts.nfnews, mesh.lpoib, mesh.bconi, lists.fanew, lists.fsnew,
                        lists.lfnew, lists.fmnew, &iprt, &code, &lists.steps->mstack,
                        lists.steps->stack);
      else
        chkcavconn(&mesh.ipoi1, &mesh.nnode, &mesh.nconi, mesh.npoin, mesh.nboun, counts.nfnew,
                   counts.nfnews, mesh.lpoib, mesh.bconi, lists.fanew, lists.fsnew, lists.lfnew,
                   lists.fmnew, &iprt, &code);
      if (code != 0) return code;
    }
    return 0;
  }

  // Every check has passed: the edge hash follows the new surface.
  int update_edge_hash() {
    int code = 0;
    if (nflpo1 >= 1 && twin())
      extedgtype_full(mesh.izor, &mesh.ipoi1, &mesh.ndimn, &mesh.nnode, &mesh.nconi, mesh.npoin,
                      mesh.nboun, counts.nfnew, counts.nfnews, mesh.coord, mesh.lpoib, mesh.bconi,
                      lists.fanew, lists.fsnew, lists.lfnew, counts.nfacel, lists.bfacel,
                      lists.fsufal, lists.fmarkl, counts.ncomp, lists.cmpco, &nflpo1, lists.lflpo1,
                      &mtyped, &ntyped, typedg, &mridge, &nridge, ridge, &code,
                      &lists.steps->mridp1, lists.steps->lridp1);
    else if (nflpo1 >= 1)
      extedgtype(mesh.izor, &mesh.ipoi1, &mesh.ndimn, &mesh.nnode, &mesh.nconi, mesh.npoin,
                 mesh.nboun, counts.nfnew, counts.nfnews, mesh.coord, mesh.lpoib, mesh.bconi,
                 lists.fanew, lists.fsnew, lists.lfnew, counts.nfacel, lists.bfacel, lists.fsufal,
                 lists.fmarkl, counts.ncomp, lists.cmpco, &nflpo1, lists.lflpo1, &mtyped, &ntyped,
                 typedg, &mridge, &nridge, ridge, &code);
    remcavedge(mesh.izor, &ridges.mni, &mesh.nnode, counts.ncomp, counts.nfacel, lists.bfacel,
               lists.fsufal, lists.fmarkl, lists.cmpco, &ridges.nline, ridges.linep, &mremed,
               &nremed, remedg, &code);
    if (code != 0) {
      // The retyping of the rim edges is undone too, so that a refusal leaves the hash as
      // it was.
      const int zero = 0;
      int ierr = 0;
      rescavedge(mesh.izor, &mesh.ipoi1, &zero, remedg, &ntyped, typedg, &zero, addedg, &ierr);
      return code;
    }
    newcavedge(mesh.izor, &mesh.ipoi1, &mesh.nnode, &mesh.nconi, mesh.npoin, mesh.nboun,
               counts.nfnew, counts.nfnews, mesh.lpoib, mesh.bconi, lists.fanew, lists.fsnew,
               lists.lfnew, counts.nfacel, lists.bfacel, lists.fsufal, lists.fmarkl, &ridges.nline,
               ridges.linep, mesh.mark, mesh.pmark, counts.nhash, counts.nedgl, counts.nlifa,
               lists.head, lists.ledge, lists.lifa, &nremed, remedg, &ntyped, typedg, &madded,
               &nadded, addedg, &code);
    return code;
  }

  int stages() {
    if (const int c = copy_local_surface(); c != 0) return c;
    if (const int c = find_components(); c != 0) return c;
    // The patch form takes the edge shells in at step 1 and never widens or restarts.
    if (!patch())
      if (const int c = widen_across_rim_edges(); c != 0 || *counts.restart == 1) return c;
    if (const int c = build_surface_faces(); c != 0) return new_face_code(c);
    if (const int c = build_volume_faces(); c != 0) return new_face_code(c);
    if (const int c = check_mesh_room(); c != 0) return c;
    if (!patch())
      if (const int c = check_geometric_approximation(); c != 0) return c;
    if (const int c = check_removed_points(); c != 0) return c;
    if (const int c = check_topology(); c != 0) return c;
    return update_edge_hash();
  }

  // The closing trace: components, local surfaces, edge records, new faces. The caller-array
  // form writes its component lines in its own words.
  void trace_result() const {
    for (int c = 1; c <= *counts.ncomp; ++c)
      if (twin())
        (say(" connex component") << c << "type" << lists.cmpco[c - 1] << "germ"
                                  << lists.cmpge[c - 1])
            .write();
      else
        (say(" connex component ")
         << c << " type " << lists.cmpco[c - 1] << " germ " << lists.cmpge[c - 1])
            .write();
    (say(" adpsurf2: ierro ") << *cav.ierro << " point " << ip).write();
    (say(" nfacel ") << *counts.nfacel << " nesup " << *cav.nesup << " nfnew  " << *counts.nfnew
                     << " surface " << *counts.nfnews)
        .write();
    // The trace may be turned on by a missing hash edge; its files only by the debug option.
    if (debug == 1) {
      zmfwrtmshsurfref2("locsurf.meshb", &mesh.ndimn, mesh.npoin, counts.nfacel, mesh.coord,
                        lists.bfacel, lists.fmarkl, &mesh.ipoi1, 13);
      zmfwrtmshsurfref("locsurf.new.meshb", &mesh.ndimn, mesh.npoin, counts.nfnew, mesh.coord,
                       lists.fanew, lists.lfnew, 17);
    }
    const std::pair<const char*, std::pair<int, const int*>> edge_lists[4] = {
        {"  NEW EDGE ADDED   ", {nadded, addedg}},
        {"  TYP EDGE CHANGED ", {ntyped, typedg}},
        {"  REMOVE EDGE      ", {nremed, remedg}},
        {" LINE ", {nridge, ridge}}};
    for (const auto& [label, l] : edge_lists)
      for (int r = 0; r < l.first; ++r)
        (say(label) << l.second[4 * r] << l.second[4 * r + 1] << l.second[4 * r + 2]
                    << l.second[4 * r + 3])
            .write();
    for (int s = 1; s <= *counts.nfnew; ++s) {
      (say(" ") << s << st.fanew(1, s) << st.fanew(2, s) << st.fanew(3, s) << st.fanew(4, s)
                << lists.lfnew[s - 1] << lists.mknew[s - 1])
          .write();
      (say(" ") << s << st.fsnew(1, s) << st.fsnew(2, s) << st.fsnew(3, s) << st.fsnew(4, s))
          .write();
    }
  }

  void run() {
    *cav.ierro = *cav.imem = *counts.restart = 0;
    *counts.nfacel = *counts.nfnew = *counts.nfnews = *counts.ncomp = 0;
    read_options();
    if (lists.form == dravik::detail::CavityForm::locwk && debug == 1) say("inside 1").write();
    build_views();
    dravik::run_entry([&] {
      std::optional<dravik::WorkLease<EdgeRecords>> records;
      if (lists.steps != nullptr && lists.steps->remedg != nullptr) {
        mremed = lists.steps->mremed, madded = lists.steps->madded, mtyped = lists.steps->mtyped;
        remedg = lists.steps->remedg, addedg = lists.steps->addedg, typedg = lists.steps->typedg;
      } else {
        records.emplace(3 * 4 * kEdgeRecords + 4 * kRidges);
        mremed = madded = mtyped = kEdgeRecords;
        remedg = records->data();
        typedg = remedg + 4 * kEdgeRecords;
        addedg = typedg + 4 * kEdgeRecords;
        ridge = addedg + 4 * kEdgeRecords;
        mridge = kRidges;
      }
      // The ridge records stay a small per-thread list unless the caller gives its own.
      std::optional<dravik::WorkLease<RidgeRecords>> ridge_lease;
      if (lists.steps != nullptr && lists.steps->ridge != nullptr) {
        mridge = lists.steps->mridge, ridge = lists.steps->ridge;
      } else if (ridge == nullptr) {
        ridge_lease.emplace(4 * kRidges);
        mridge = kRidges, ridge = ridge_lease->data();
      }
      *cav.ierro = stages();
      // The local-memory form has no closing trace.
      if (iprt == 1 && lists.form != dravik::detail::CavityForm::locwk) trace_result();
    });
  }
};

}  // namespace

extern "C" {

void kr_cavcomps(int64_t* izor, int* iprt, const int* nnode, const int* nconi, const int* npoin,
                 const int* nboun, const int* lpoib, const int* bconi, const int* ipoi1,
                 const int* ngefa, const int* gefac, const int* iblsf, const int* nsurf,
                 const int* blref, const int*, const int*, const int*, const int*, const int* mark,
                 int* fmark, const int* nfsup0, const int* nfsup, const int* fasup,
                 const int* nfacel, const int* bfacel, const int* fsufal, const int* lfasul,
                 int* fmarkl, const int* mcomp, int* ncomp, int* cmpco, int* cmpip, int* cmpge,
                 int* ierro) {
  search_components(kComponents, izor, iprt, nnode, nconi, npoin, nboun, lpoib, bconi, ipoi1, ngefa,
                    gefac, iblsf, nsurf, blref, mark, fmark, nfsup0, nfsup, fasup, nfacel, bfacel,
                    fsufal, lfasul, fmarkl, mcomp, ncomp, cmpco, cmpip, cmpge, ierro);
}

void kr_cavcomps_full(int64_t* izor, int* iprt, const int* nnode, const int* nconi,
                      const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                      const int* ipoi1, const int* ngefa, const int* gefac, const int* iblsf,
                      const int* nsurf, const int* blref, const int*, const int*, const int*,
                      const int*, const int* mark, int* fmark, const int* nfsup0, const int* nfsup,
                      const int* fasup, const int* nfacel, const int* bfacel, const int* fsufal,
                      const int* lfasul, int* fmarkl, const int* mcomp, int* ncomp, int* cmpco,
                      int* cmpip, int* cmpge, int* ierro, const int* mlist, int* ltri) {
  search_components(kTwinComponents, izor, iprt, nnode, nconi, npoin, nboun, lpoib, bconi, ipoi1,
                    ngefa, gefac, iblsf, nsurf, blref, mark, fmark, nfsup0, nfsup, fasup, nfacel,
                    bfacel, fsufal, lfasul, fmarkl, mcomp, ncomp, cmpco, cmpip, cmpge, ierro, ltri,
                    *mlist);
}

void kr_cavcomp(int64_t* izor, int* iprt, const int* nnode, const int* nconi, const int* npoin,
                const int* nboun, const int* lpoib, const int* bconi, const int* ipoi1,
                const int* ngefa, const int* gefac, const int* iblsf, const int* nsurf,
                const int* blref, const int*, const int*, const int*, const int*, const int* mark,
                int* fmark, const int* nfsup, const int* fasup, const int* nfacel,
                const int* bfacel, const int* fsufal, const int* lfasul, int* fmarkl,
                const int* mcomp, int* ncomp, int* cmpco, int* cmpip, int* cmpge, int* ierro) {
  // No reference count: every face of the list counts as an initial face.
  search_components(kEarlierComponents, izor, iprt, nnode, nconi, npoin, nboun, lpoib, bconi, ipoi1,
                    ngefa, gefac, iblsf, nsurf, blref, mark, fmark, nfsup, nfsup, fasup, nfacel,
                    bfacel, fsufal, lfasul, fmarkl, mcomp, ncomp, cmpco, cmpip, cmpge, ierro);
}

void adpsurf2(int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
              const int* nnode, const int* nconi, const int* nconr, const int* melem,
              const int* mface, const int* npoin, const int* nboun, const double* coord,
              const int* ipoi1, const int* ngefa, const int* gefac, const int* nsurf,
              const int* blref, const int* nface, const int* nelem, const int* lpoib,
              const int* bconi, const double* bconr, const int* bface, const int* fsufa,
              const int* lfasu, const int* intmat, const int* esuel, int* mark, int* pmark,
              int* fmark, int* tmark, const int* colpoi, const int* coltet, const int* colfac,
              const int* nmi, const int* mline, const int* nline, const int* linep,
              const int* mfsup, int* nfsup0, int* nfsup, int* fasup, const int* mesup, int* nesup,
              int* elsup, const int* mfacel, int* nfacel, int* bfacel, int* fsufal, int* lfasul,
              int* fmarkl, int* lflpo1, const int* mfnew, int* nfnew, int* nfnews, int* fanew,
              int* fsnew, int* lfnew, int* mknew, int* fmnew, const int* mcomp, int* ncomp,
              int* cmpco, int* cmpge, int* cmpip, const int* mhash, int* nhash, int* head,
              const int* medgl, int* nedgl, int* nlifa, int* ledge, int* lifa, const double* met,
              int* restart, const int* nstat, int* istat, double* rstat, int* ierro, int* imem) {
  dravik::detail::surface_step(
      dravik::detail::surface_mesh(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, melem, mface,
                                   npoin, nboun, coord, ipoi1, ngefa, gefac, nsurf, blref, nface,
                                   nelem, lpoib, bconi, bconr, bface, fsufa, lfasu, intmat, esuel,
                                   mark, pmark, fmark, tmark, colpoi, coltet, colfac, met),
      {.mni = *nmi, .mline = *mline, .nline = *nline, .linep = linep},
      dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat,
                                   rstat, ierro),
      dravik::detail::surface_lists(mfacel, bfacel, fsufal, lfasul, fmarkl, lflpo1, mfnew, fanew,
                                    fsnew, lfnew, mknew, fmnew, mcomp, cmpco, cmpge, cmpip, mhash,
                                    head, medgl, ledge, lifa, dravik::detail::CavityForm::main,
                                    nullptr),
      {.nfsup0 = nfsup0,
       .nfacel = nfacel,
       .nfnew = nfnew,
       .nfnews = nfnews,
       .ncomp = ncomp,
       .nhash = nhash,
       .nedgl = nedgl,
       .nlifa = nlifa,
       .restart = restart});
}

void adpsurf2_full(
    int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mface,
    const int* npoin, const int* nboun, const double* coord, const int* ipoi1, const int* ngefa,
    const int* gefac, const int* nsurf, const int* blref, const int* nface, const int* nelem,
    const int* lpoib, const int* bconi, const double* bconr, const int* bface, const int* fsufa,
    const int* lfasu, const int* intmat, const int* esuel, int* mark, int* pmark, int* fmark,
    int* tmark, const int* colpoi, const int* coltet, const int* colfac, const int* nmi,
    const int* mline, const int* nline, const int* linep, const int* mfsup, int* nfsup0, int* nfsup,
    int* fasup, const int* mesup, int* nesup, int* elsup, const int* mfacel, int* nfacel,
    int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1, const int* mfnew, int* nfnew,
    int* nfnews, int* fanew, int* fsnew, int* lfnew, int* mknew, int* fmnew, const int* mcomp,
    int* ncomp, int* cmpco, int* cmpge, int* cmpip, const int* mhash, int* nhash, int* head,
    const int* medgl, int* nedgl, int* nlifa, int* ledge, int* lifa, const double* met,
    int* restart, const int* nstat, int* istat, double* rstat, int* ierro, int* imem,
    const int* mridge, int* ridge, const int* mipcmp, int* ipcomp, const int* mremed, int* remedg,
    const int* madded, int* addedg, const int* mtyped, int* typedg, const int* mlist, int* ltri,
    const int* mneg2, int* negedg, const int* merng, int* lerng, const int* mernl, int* lefwd,
    int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak, const int* mver, int* lver,
    int* lfer, const int* mstack, int* stack, const int* mridp1, int* lridp1) {
  (void)mipcmp, (void)ipcomp;
  dravik::detail::StepLists lists;
  dravik::detail::fill_surface_lists(lists, mridge, ridge, mremed, remedg, madded, addedg, mtyped,
                                     typedg, mlist, ltri, mneg2, negedg, merng, lerng, mernl, lefwd,
                                     bsfwd, bffwd, lebak, bsbak, bfbak, mver, lver, lfer, mstack,
                                     stack, mridp1, lridp1);
  dravik::detail::surface_step(
      dravik::detail::surface_mesh(izor, nopt, iopt, dopt, ndimn, nnode, nconi, nconr, melem, mface,
                                   npoin, nboun, coord, ipoi1, ngefa, gefac, nsurf, blref, nface,
                                   nelem, lpoib, bconi, bconr, bface, fsufa, lfasu, intmat, esuel,
                                   mark, pmark, fmark, tmark, colpoi, coltet, colfac, met),
      {.mni = *nmi, .mline = *mline, .nline = *nline, .linep = linep},
      dravik::detail::cavity_lists(mfsup, nfsup, fasup, mesup, nesup, elsup, imem, nstat, istat,
                                   rstat, ierro),
      dravik::detail::surface_lists(mfacel, bfacel, fsufal, lfasul, fmarkl, lflpo1, mfnew, fanew,
                                    fsnew, lfnew, mknew, fmnew, mcomp, cmpco, cmpge, cmpip, mhash,
                                    head, medgl, ledge, lifa, dravik::detail::CavityForm::full,
                                    &lists),
      {.nfsup0 = nfsup0,
       .nfacel = nfacel,
       .nfnew = nfnew,
       .nfnews = nfnews,
       .ncomp = ncomp,
       .nhash = nhash,
       .nedgl = nedgl,
       .nlifa = nlifa,
       .restart = restart});
}

}  // extern "C"

void dravik::detail::surface_step(const ReadOnly<CavityMesh>& m, const CavityRidges& r,
                                  const InsertionLists& cav, const DriverLists& w,
                                  const DriverCounts& n) {
  SurfaceStep step{.mesh = m, .ridges = r, .cav = cav, .lists = w, .counts = n};
  step.run();
}

dravik::detail::ReadOnly<dravik::detail::CavityMesh> dravik::detail::surface_mesh(
    int64_t* izor, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* melem, const int* mface,
    const int* npoin, const int* nboun, const double* coord, const int* ipoi1, const int* ngefa,
    const int* gefac, const int* nsurf, const int* blref, const int* nface, const int* nelem,
    const int* lpoib, const int* bconi, const double* bconr, const int* bface, const int* fsufa,
    const int* lfasu, const int* intmat, const int* esuel, int* mark, int* pmark, int* fmark,
    int* tmark, const int* colpoi, const int* coltet, const int* colfac, const double* met) {
  return {.izor = izor,
          .niopt = nopt,
          .iiopt = iopt,
          .diopt = dopt,
          .ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .melem = *melem,
          .mface = *mface,
          .npoin = npoin,
          .nboun = nboun,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel,
          .bface = bface,
          .fsufa = fsufa,
          .lfasu = lfasu,
          .lpoib = lpoib,
          .bconi = bconi,
          .bconr = bconr,
          .ipoi1 = *ipoi1,
          .met = met,
          .ngefa = *ngefa,
          .gefac = gefac,
          .pmark = pmark,
          .fmark = fmark,
          .tmark = tmark,
          .mark = mark,
          .nsurf = nsurf,
          .blref = blref,
          .colpoi = colpoi,
          .coltet = coltet,
          .colfac = colfac};
}

dravik::detail::DriverLists dravik::detail::surface_lists(
    const int* mfacel, int* bfacel, int* fsufal, int* lfasul, int* fmarkl, int* lflpo1,
    const int* mfnew, int* fanew, int* fsnew, int* lfnew, int* mknew, int* fmnew, const int* mcomp,
    int* cmpco, int* cmpge, int* cmpip, const int* mhash, int* head, const int* medgl, int* ledge,
    int* lifa, CavityForm form, const StepLists* steps) {
  // Step 3's lfacn and lelen are not the surface step's.
  return {.mfacel = *mfacel,
          .mcomp = *mcomp,
          .mhash = *mhash,
          .medgl = *medgl,
          .mfnew = *mfnew,
          .bfacel = bfacel,
          .fsufal = fsufal,
          .lfasul = lfasul,
          .fmarkl = fmarkl,
          .lflpo1 = lflpo1,
          .fanew = fanew,
          .fsnew = fsnew,
          .lfnew = lfnew,
          .mknew = mknew,
          .fmnew = fmnew,
          .lfacn = nullptr,
          .lelen = nullptr,
          .cmpco = cmpco,
          .cmpge = cmpge,
          .cmpip = cmpip,
          .head = head,
          .ledge = ledge,
          .lifa = lifa,
          .form = form,
          .steps = steps};
}

void dravik::detail::fill_surface_lists(StepLists& lists, const int* mridge, int* ridge,
                                        const int* mremed, int* remedg, const int* madded,
                                        int* addedg, const int* mtyped, int* typedg,
                                        const int* mlist, int* ltri, const int* mneg2, int* negedg,
                                        const int* merng, int* lerng, const int* mernl, int* lefwd,
                                        int* bsfwd, int* bffwd, int* lebak, int* bsbak, int* bfbak,
                                        const int* mver, int* lver, int* lfer, const int* mstack,
                                        int* stack, const int* mridp1, int* lridp1) {
  lists.mlist = *mlist, lists.ltri = ltri;
  lists.mremed = *mremed, lists.madded = *madded, lists.mtyped = *mtyped, lists.mridge = *mridge;
  lists.remedg = remedg, lists.addedg = addedg, lists.typedg = typedg, lists.ridge = ridge;
  lists.mstack = *mstack, lists.stack = stack;
  lists.mver = *mver, lists.lver = lver, lists.lfer = lfer;
  lists.mridp1 = *mridp1, lists.lridp1 = lridp1;
  lists.mneg2 = *mneg2, lists.negedg = negedg, lists.merng = *merng, lists.lerng = lerng;
  lists.mernl = *mernl, lists.lefwd = lefwd, lists.bsfwd = bsfwd, lists.bffwd = bffwd;
  lists.lebak = lebak, lists.bsbak = bsbak, lists.bfbak = bfbak;
}
