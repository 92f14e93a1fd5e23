#include "core/kernel/layers/layer_prisms/sublayer_insertion.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/hash_faces.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_prisms/prism_splitting.h"
#include "core/kernel/services/local/checkers.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

void sublayer_new_table(int size, int nbrobj) {
  int ierro = 0;
  f77newhashtable(&size, &nbrobj, &ierro);
  if (ierro == 0) return;
  say("  ## ERROR: KR_INSLAYER ").write();
  say("  CANNOT INITIALIZE HASH TAB ").write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

void sublayer_add(int* obj, const char* first, int cap) {
  int ierro = 0;
  f77addhashtab(obj, &ierro);
  if (ierro == 0) return;
  say(first).write();
  (say("  INCREASE HASH-TAB SIZE ") << cap).write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// Sorted vertices of local face j of the tetrahedron v(4), as a hash key.
void sublayer_face_key(const int* v, int j, int* obj) {
  int k[3] = {v[lnofa[j - 1][0] - 1], v[lnofa[j - 1][1] - 1], v[lnofa[j - 1][2] - 1]};
  std::sort(k, k + 3);
  obj[0] = k[0], obj[1] = k[1], obj[2] = k[2];
}

bool sublayer_on_layer_surface(int f, const int* lfasu, int nsurf, const int* blref) {
  const int r = lfasu[f - 1];
  return r >= 1 && r <= nsurf && blref[r - 1] == 1;
}

// The layer-point record of the wall point under v (v itself or the point below it), 0 when
// neither is a wall point. A zero link carries no record to find a normal from.
int sublayer_wall_record(int v, int npoin, const int* blprv) {
  const int b = blprv[v - 1];
  if (b < 0) return -b;
  if (b > 0 && b <= npoin && blprv[b - 1] < 0) return -blprv[b - 1];
  return 0;
}

}  // namespace

extern "C" {

void inssublay(const int*, const int*, const double*, const int* ndimn, const int* nnode,
               const int* nconi, const int*, const int*, const int*, const int* melem,
               const int* mface, const int* mboun, const int* npoin, int* nelem, int* nface,
               int* nboun, const double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
               int* fsufa, int*, int* bconi, double*, const int* nsurf, const int*,
               const int* blref, const int*, int* lpoib, int*, int*, int* lpoin, int*, int* tmark,
               int* fmark, int*, double*, double*, double*, double*, double*, double*,
               const int* nfabo, int*, int*, int*, const int* lfabo, int*, int*, double*, int*,
               double*, double*, double*, const int* mldat, const int* nlcob, const int*,
               const int* mlnor, const int*, const int*, const int*, const int*, const int*,
               const int*, const int* npris, const int* bldat, double*, const int* blcob, int*,
               const int* blpris, int*, const int* blprv, double*, double*, double*, int*,
               int* coltet, int* colfac, const int*, double*, const int*, double*, double*,
               const int*, int*, int*, int*, int*, int*, double*, double*, const int*, int*, int*,
               double*) {
  // Every exit below releases the face table: none outlives the call.
  dravik::run_entry(
      [&] {
        const int nn = *nnode, ns = *nsurf;
        const auto tet = dravik::table(intmat, nn);
        const auto nb = dravik::table(esuel, nn);
        const auto fac = dravik::table(bface, nn);
        const auto fs = dravik::table(fsufa, nn);
        const auto pr = dravik::table(blpris, 6);
        const auto dat = dravik::table(bldat, *mldat);
        const auto cob = dravik::table(blcob, *nlcob);
        const auto ci = dravik::table(bconi, *nconi);
        auto outer = [&](int f) {
          return sublayer_on_layer_surface(f, lfasu, ns, blref) && colfac[f - 1] > 1;
        };
        int obj[5], found[5], ierro = 0;

        const int cap1 = *nfabo + 6 * *npris;
        sublayer_new_table(*npris, cap1);
        for (int ie = 1; ie <= *nelem; ++ie) {
          if (tet(1, ie) <= 0) continue;
          for (int j = 1; j <= 4; ++j) {
            if (nb(j, ie) >= 0 || !outer(-nb(j, ie))) continue;
            sublayer_face_key(tet.col(ie), j, obj);
            obj[3] = j, obj[4] = ie;
            sublayer_add(obj, "  ## ERROR: INSSUBLAY: CANNOT ADD FACES (0)", cap1);
          }
        }
        for (int f = 1; f <= *nface; ++f) {
          if (fac(1, f) <= 0 || !sublayer_on_layer_surface(f, lfasu, ns, blref) ||
              colfac[f - 1] != 1)
            continue;
          obj[0] = fac(1, f), obj[1] = fac(2, f), obj[2] = fac(3, f);
          std::sort(obj, obj + 3);
          obj[3] = 0, obj[4] = -f;
          sublayer_add(obj, "  ## ERROR: INSSUBLAY: CANNOT ADD FACES (1)", cap1);
        }

        const int nele0 = *nelem, zero = 0;
        for (int ipr = 1; ipr <= *npris; ++ipr) {
          if (*nelem + 3 > *melem) {
            (say("  ## ERROR: INSSUBLAY: INCREASE MELEM ") << *melem).write();
            dravik::raise_exit(DRAVIK_EXIT_BUFFER);
          }
          const int* p = pr.col(ipr);
          int* im = tet.col(*nelem + 1);
          int* ev = nb.col(*nelem + 1);
          int made = 3;
          if (p[4] < 1 || p[5] < 0) {
            made = 1;
            for (int k = 0; k < 4; ++k) im[k] = p[k], ev[k] = 0;
          } else if (p[5] == 0) {
            made = 2;
            pyra2tet(ndimn, nnode, npoin, coord, p, im, ev, &zero, &zero, &zero);
          } else {
            int imin = 0;
            prism2tet(ndimn, nnode, npoin, coord, p, im, ev, nelem, &zero, &zero, &imin);
          }
          for (int k = 1; k <= made; ++k) coltet[*nelem + k - 1] = 1, tmark[*nelem + k - 1] = 0;
          *nelem += made;
        }

        for (int ie = nele0 + 1; ie <= *nelem; ++ie)
          for (int j = 1; j <= 4; ++j) {
            if (nb(j, ie) != 0) continue;
            sublayer_face_key(tet.col(ie), j, obj);
            obj[3] = j, obj[4] = ie;
            f77findhashtab(obj, found, &ierro);
            if (ierro != 0) {
              sublayer_add(obj, "  ## ERROR: INSSUBLAY: CANNOT ADD FACES ", cap1);
            } else if (found[4] > 0) {
              nb(j, ie) = found[4];
              nb(found[3], found[4]) = ie;
            } else if (found[4] < 0) {
              nb(j, ie) = found[4];
              fac(4, -found[4]) = ie;
            } else {
              (say("  ## ERROR: INSSUBLAY: WRONG NEIGH. ") << 0).write();
              say("  CHECK HASH TAB ").write();
              dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
            }
          }

        const int nfac0 = *nface;
        int nvol = 0, nsrf = 0;
        for (int ie = nele0 + 1; ie <= *nelem; ++ie)
          for (int j = 1; j <= 4; ++j) {
            if (nb(j, ie) != 0) continue;
            if (*nface >= *mface) {
              (say("  ## ERROR: INSSUBLAY: INCREASE MFACE ") << *mface).write();
              dravik::raise_exit(DRAVIK_EXIT_BUFFER);
            }
            const int f = ++*nface;
            const int* v = tet.col(ie);
            fac(1, f) = v[lnofa[j - 1][0] - 1];
            fac(2, f) = v[lnofa[j - 1][2] - 1];
            fac(3, f) = v[lnofa[j - 1][1] - 1];
            fac(4, f) = ie;
            nb(j, ie) = -f;
            colfac[f - 1] = 0, fmark[f - 1] = 0;
            for (int k = 1; k <= 4; ++k) fs(k, f) = 0;
            int ref = -1;
            for (int k = 1; k <= 3 && ref < 0; ++k) {
              const int ipl = sublayer_wall_record(fac(k, f), *npoin, blprv);
              if (ipl < 1) continue;
              const int inor = dat(4, ipl);
              if (inor >= 1 && inor <= *mlnor && cob(1, inor) == 2) ref = cob(2, inor);
            }
            if (ref >= 0) {
              lfasu[f - 1] = ref;
              ++nsrf;
            } else {
              lfasu[f - 1] = 0;
              ++nvol;
              (say(" open face is ") << f << "=" << fac(1, f) << fac(2, f) << fac(3, f)).write();
            }
          }
        (dravik::ffmt::List() << nvol << " opened-on-volume  faces added (if neq 0 => opened BL)")
            .write();
        (dravik::ffmt::List() << nsrf << " lying-on-surface  faces added ").write();

        f77freehashtable();
        const int cap2 = 3 * *nface;
        sublayer_new_table(*npris, cap2);
        for (int f = 1; f <= *nface; ++f) {
          if (fac(1, f) <= 0 || outer(f)) continue;
          for (int i = 1; i <= 3; ++i)
            dravik::detail::link_face_edge(cap2, nn, f, i, bface, fsufa,
                                           "  ## ERROR: INSSUBLAY: CANNOT ADD FACES (4) ");
        }
        for (int k = 0; k < *nfabo; ++k)
          if (colfac[lfabo[k] - 1] > 1) fac(1, lfabo[k]) = 0;
        f77freehashtable();
        (say(" nele0,nelem ") << nele0 << *nelem).write();
        (say(" nfac0,nface ") << nfac0 << *nface).write();

        static constexpr char kSub[] = "INSSUBLAY:";
        for (int ie = 1; ie <= *nelem; ++ie) {
          chkvoi2(kSub, ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
                  lfasu, &ie, &ierro, static_cast<int>(sizeof kSub - 1));
          if (ierro == 0) continue;
          say("  ## ERROR: INSSUBLAY: INVALID DATA BASE ").write();
          dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }

        say(" updating the data struct. ").write();
        const int nbou0 = *nboun;
        *nboun = 0;
        ifilvc(npoin, lpoin, &zero);
        ifilvc(npoin, lpoib, &zero);
        for (int f = 1; f <= *nface; ++f)
          if (colfac[f - 1] > 1) fac(1, f) = 0;
        for (int ie = 1; ie <= *nelem; ++ie)
          if (tet(1, ie) > 0)
            for (int k = 1; k <= 4; ++k) lpoin[tet(k, ie) - 1] = tet(k, ie);
        for (int f = 1; f <= *nface; ++f)
          if (fac(1, f) > 0)
            for (int k = 1; k <= 3; ++k) lpoin[fac(k, f) - 1] = fac(k, f);
        for (int f = 1; f <= *nface; ++f) {
          if (fac(1, f) <= 0) continue;
          for (int k = 1; k <= 3; ++k) {
            const int v = fac(k, f);
            if (lpoib[v - 1] != 0) continue;
            if (*nboun >= *mboun) {
              (say("  ## ERROR: INSSUBLAY: INCREASE MBOUN ") << *mboun).write();
              dravik::raise_exit(DRAVIK_EXIT_BUFFER);
            }
            const int b = ++*nboun;
            lpoib[v - 1] = b;
            ci(1, b) = v;
            ci(4, b) = 2;
          }
        }
        (say(" nbou0,nboun ") << nbou0 << *nboun).write();
      },
      [] { f77freehashtable(); });
}

}  // extern "C"
