#include "core/kernel/background/wall_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/location_dumps.h"
#include "core/kernel/background/point_location.h"
#include "core/kernel/common/kernel_state.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/search/adjacency.h"
#include "core/kernel/search/closest_face.h"
#include "core/kernel/search/heaps.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::detail::sized_or_exit;

constexpr double kFar = 1e12;     // distance of a point no wall has reached
constexpr int kWalkStack = 1024;  // faces waiting in one walk

// The points waiting for the front, nearest first. A point may wait several times (each
// improvement pushes it again), so the heap grows instead of ending the run when full.
class Front {
 public:
  explicit Front(int npoin) {
    sized_or_exit(items_, static_cast<std::size_t>(npoin) + 1, "front lhefa");
    sized_or_exit(keys_, items_.size(), "front rhefa");
  }
  int size() const { return n_; }
  void push(int p, double d) {
    if (n_ == static_cast<int>(items_.size())) {
      sized_grow(items_, "front lhefa");
      sized_grow(keys_, "front rhefa");
    }
    const int cap = static_cast<int>(items_.size());
    adhefat(&cap, &n_, &p, &d, items_.data(), keys_.data());
  }
  int pop() {
    const int top = items_[0], cap = static_cast<int>(items_.size()), first = 1;
    rehefat(&cap, &n_, &first, items_.data(), keys_.data());
    return top;
  }

 private:
  template <class T>
  static void sized_grow(std::vector<T>& v, const char* label) {
    std::vector<T> bigger;
    sized_or_exit(bigger, 2 * v.size(), label);
    std::copy(v.begin(), v.end(), bigger.begin());
    v.swap(bigger);
  }
  std::vector<int> items_;
  std::vector<double> keys_;
  int n_ = 0;
};

}  // namespace

extern "C" {

void distface(const int* ndimn, const int* npoin, const double* coord, const int* bface,
              const double* normal, const double* coop, double* dist, double* bary, double* coon,
              int* ans, int* icase) {
  *ans = 0;
  const auto xyz = dravik::table<3>(coord);
  const double* v[3] = {xyz.col(bface[0]), xyz.col(bface[1]), xyz.col(bface[2])};
  const double* n = normal;
  const double w =
      (coop[0] - v[0][0]) * n[0] + (coop[1] - v[0][1]) * n[1] + (coop[2] - v[0][2]) * n[2];
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = coop[i] - w * n[i];
  // Twice the signed area of the sub-triangle facing vertex k, seen along the normal.
  for (int k = 0; k < 3; ++k) {
    const double* a = v[(k + 1) % 3];
    const double* b = v[(k + 2) % 3];
    const double e1[3] = {a[0] - q[0], a[1] - q[1], a[2] - q[2]};
    const double e2[3] = {b[0] - q[0], b[1] - q[1], b[2] - q[2]};
    bary[k] = (e1[1] * e2[2] - e1[2] * e2[1]) * n[0] + (e1[2] * e2[0] - e1[0] * e2[2]) * n[1] +
              (e1[0] * e2[1] - e1[1] * e2[0]) * n[2];
  }
  int nneg = 0, neg = 0, kept = 0;
  for (int k = 1; k <= 3; ++k) {
    if (bary[k - 1] < 0) {
      ++nneg;
      neg = k;
    } else {
      kept = k;
    }
  }
  switch (nneg) {
    case 0:
      for (int i = 0; i < 3; ++i) coon[i] = q[i];
      *dist = std::fabs(w);
      *icase = 0;
      *ans = 1;
      return;
    case 1:
      isinfedge2loc(ndimn, npoin, coord, &neg, bface, coop, dist, bary, coon, ans, icase);
      return;
    case 2: {
      const double* m = v[kept - 1];
      double d2 = 0;
      for (int i = 0; i < 3; ++i) {
        coon[i] = m[i];
        d2 += (coop[i] - m[i]) * (coop[i] - m[i]);
      }
      *dist = std::sqrt(d2);
      *icase = kept;
      return;
    }
    default:
      break;
  }
  (say("  ## ERROR : INTERNAL NNEG = ") << nneg).write();
  (say(" dist ") << std::fabs(w) << " icase " << *icase).write();
  (say(" face bary ") << bary[0] << bary[1] << bary[2]).write();
  // The picture of the failure has a fixed name: only when debugging was asked for.
  if (dbugf != 0) {
    static constexpr char kDump[] = "germ.meshb";
    const int tri[4] = {bface[0], bface[1], bface[2], 0}, ref = 0, one = 1, none = 0;
    zmfwrtmshbak(kDump, ndimn, npoin, &one, coord, tri, &ref, coop, &none, nullptr,
                 static_cast<int>(sizeof kDump - 1));
  }
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void distsurfwt(const int* ndimn, const int* nnode, const int* npoin, const int*,
                const double* coord, const int* bface, const int* fsufa, const double* rface,
                const int* lwtfa, int* mark, int* fmark, const int* ifage, const double* coop,
                double* ifdst, double* ifbar, double* ifcoo, int* ifclo, int* nvisit, int* ierro) {
  *nvisit = 0;
  *ierro = 1;
  if (*ifage < 1) return;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto rf = dravik::table<3>(rface);
  const int m = ++*mark;
  int stack[kWalkStack];
  int ns = 0;
  stack[ns++] = *ifage;
  fmark[*ifage - 1] = m;
  while (ns > 0) {
    const int f = stack[--ns];
    double dist = 0, bary[3], coon[3];
    int ans = 0, icase = 0;
    distface(ndimn, npoin, coord, bf.col(f), rf.col(f), coop, &dist, bary, coon, &ans, &icase);
    ++*nvisit;
    if (!(dist < *ifdst)) continue;
    *ifdst = dist;
    *ifclo = f;
    for (int i = 0; i < 3; ++i) {
      ifbar[i] = bary[i];
      ifcoo[i] = coon[i];
    }
    for (int k = 1; k <= 3; ++k) {
      const int g = fs(k, f);
      // A full stack leaves g unstamped: a later improving face may still reach it.
      if (g <= 0 || fmark[g - 1] == m || lwtfa[g - 1] <= 0 || ns == kWalkStack) continue;
      fmark[g - 1] = m;
      stack[ns++] = g;
    }
  }
  *ierro = 0;
}

void impdistface(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const int* intbk, const int*,
                 const int* bfabk, const int* fsubk, const int*, const double* rfabk,
                 const int* lwtfa, int* mark, int* pmark, int* fmark, const double*, double* dispw,
                 int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1) {
  const int np = *npobk;
  for (int p = 0; p < np; ++p) {
    dispw[p] = kFar;
    facwp[p] = 0;
  }
  int nedge = 0, ierro = 0;
  getedge3_el(ndimn, nnode, npobk, nfabk, nelbk, medge, &nedge, bfabk, intbk, inpoed, ledge, ledg1,
              &ierro);
  if (ierro != 0) {
    say("  ## ERROR: IMPDISTFACE: NO EDGE LIST, NO DISTANCE ").write();
    return;
  }
  dravik::run_entry([&] {
    std::vector<int> lhead, lpsup;
    sized_or_exit(lhead, static_cast<std::size_t>(np) + 1, "impdistface lhead");
    sized_or_exit(lpsup, 2 * static_cast<std::size_t>(nedge) + 1, "impdistface lpsup");
    const int two = 2, npoi1 = np + 1, mpsup = static_cast<int>(lpsup.size());
    int npsup = 0;
    kr_psupoin(&two, &npoi1, npobk, &nedge, &mpsup, &npsup, inpoed, lhead.data(), lpsup.data(),
               ledge, &ierro);
    Front front(np);

    const auto bf = dravik::table(bfabk, *nnode);
    const auto crd = dravik::table<3>(coobk);
    const int m = ++*mark;
    for (int f = 1; f <= *nfabk; ++f) {
      if (lwtfa[f - 1] <= 0 || bf(1, f) <= 0) continue;
      for (int k = 1; k <= 3; ++k) {
        const int p = bf(k, f);
        if (pmark[p - 1] == m) continue;
        pmark[p - 1] = m;
        dispw[p - 1] = 0.0;
        facwp[p - 1] = f;
      }
    }
    for (int p = 1; p <= np; ++p)
      if (facwp[p - 1] != 0) front.push(p, dispw[p - 1]);
    if (front.size() == 0) {
      say("   ## ERROR: IMPDISTFACE: NO POINT FOUND ON BACKGROUD MESH ! ").write();
      return;
    }
    // Every entry is processed, the last one too: it may be the only way into a part of the
    // mesh that hangs on one point.
    while (front.size() > 0) {
      const int p = front.pop();
      for (int j = lhead[p - 1]; j < lhead[p]; ++j) {
        const int q = lpsup[j - 1];
        if (!(dispw[p - 1] < dispw[q - 1]) || facwp[q - 1] == facwp[p - 1]) continue;
        double d = dispw[q - 1], bary[3], coon[3];
        int iclo = 0, nvisit = 0, err = 0;
        distsurfwt(ndimn, nnode, npobk, nfabk, coobk, bfabk, fsubk, rfabk, lwtfa, mark, fmark,
                   &facwp[p - 1], crd.col(q), &d, bary, coon, &iclo, &nvisit, &err);
        if (err != 0 || iclo == 0 || !(d < dispw[q - 1])) continue;
        dispw[q - 1] = d;
        facwp[q - 1] = iclo;
        front.push(q, d);
      }
    }
  });
}

void distsurf0(const int* ndimn, const int* nnode, const int* npoin, const int*,
               const double* coord, const int* bface, const int*, const double* rface, int* mark,
               int* fmark, const int*, const int* ifage, const double* coop, double* ifdst,
               double* ifbar, double* ifcoo, int* ifclo, int* ierro) {
  *ierro = 1;
  const int f = *ifage;
  if (f < 1) return;
  *ifclo = 0;
  fmark[f - 1] = ++*mark;
  double dist = 0, bary[3], coon[3];
  int ans = 0, icase = 0;
  distface(ndimn, npoin, coord, dravik::table(bface, *nnode).col(f), dravik::table<3>(rface).col(f),
           coop, &dist, bary, coon, &ans, &icase);
  *ifclo = f;
  *ifdst = dist;
  for (int i = 0; i < 3; ++i) {
    ifbar[i] = bary[i];
    ifcoo[i] = coon[i];
  }
  *ierro = 0;
}

void impdistsrf0(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* npbk1, const int* mesup, const double* coobk, const int* intbk,
                 const int*, const int* npoin, const int* nfabo, const double* coord,
                 const int* gerbk, const int* bfabo, const int* fsubo, const double* rfabo,
                 int* mark, int* pmark, int* fmark, const int* lwtfa, double* dispw,
                 double* fshwp, int* facwp, int* esup1, int* esup2, int*, double* rhefa) {
  const int np = *npobk, nd = *ndimn;
  for (int p = 0; p < np; ++p) {
    dispw[p] = kFar;
    facwp[p] = 0;
    rhefa[p] = 0.0;
  }
  for (long long k = 0; k < static_cast<long long>(nd) * np; ++k) fshwp[k] = 0.0;
  const auto crd = dravik::table<3>(coobk);
  const auto tet = dravik::table(intbk, *nnode);
  const auto bf = dravik::table(bfabo, *nnode);
  // One measure of background point q against face f: kept when strictly nearer.
  const auto measure = [&](int q, int f) {
    double d = 0, bary[3], coon[3];
    int iclo = 0, err = 0;
    distsurf0(ndimn, nnode, npoin, nfabo, coord, bfabo, fsubo, rfabo, mark, fmark, nullptr, &f,
              crd.col(q), &d, bary, coon, &iclo, &err);
    if (err != 0 || !(d < dispw[q - 1])) return false;
    dispw[q - 1] = d;
    facwp[q - 1] = iclo;
    for (int i = 0; i < 3; ++i) fshwp[static_cast<long long>(nd) * (q - 1) + i] = bary[i];
    return true;
  };
  dravik::run_entry([&] {
    const int markp = ++*mark;
    for (int f = 1; f <= *nfabo; ++f) {
      if (lwtfa[f - 1] != 1) continue;
      for (int k = 1; k <= 3; ++k) {
        const int p = bf(k, f);
        if (pmark[p - 1] == markp) continue;
        pmark[p - 1] = markp;
        const int ie = gerbk[p - 1];
        if (ie < 1 || ie > *nelbk) continue;
        for (int j = 1; j <= 4; ++j) measure(tet(j, ie), f);
      }
    }
    Front front(np);
    for (int p = 1; p <= np; ++p)
      if (facwp[p - 1] != 0) front.push(p, dispw[p - 1]);
    (say(" nhefa ") << front.size() << " npobk " << np).write();
    if (front.size() < 1) {
      say(" no point found ! on backgroud mesh ! ").write();
      say(" please report ").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    int nesup = 0;
    fielsup(nnode, nelbk, npobk, npbk1, mesup, intbk, esup1, esup2, &nesup);
    // Every entry is processed, the last one too: it may be the only way into a part of the
    // mesh that hangs on one point.
    while (front.size() > 0) {
      const int p = front.pop();
      const int fsta = facwp[p - 1];
      for (int j = esup2[p - 1] + 1; j <= esup2[p]; ++j) {
        const int ie = esup1[j - 1];
        for (int k = 1; k <= *nnode; ++k) {
          const int q = tet(k, ie);
          if (q < 1 || !(dispw[q - 1] > dispw[p - 1])) continue;
          if (measure(q, fsta)) front.push(q, dispw[q - 1]);
        }
      }
    }
    ++*mark;
    for (int p = 1; p <= np; ++p)
      if (esup2[p] < esup2[p - 1] + 1) dispw[p - 1] = 0.0;
  });
}

void blfindditw(const int* ndimn, const int* nnode, const int* nnofa, const int* nbfai,
                const int* nconi, const int* nboun, const int* nelem, const int* npoin,
                const int* nface, const int* npoi1, const int* mesup, const int* bconi,
                const int* intmat, int* lpzon, const int* bface, int* facwp, int* lftyp,
                int* esup1, int* esup2, int* fsufa, int* lpoin, int* lhefa, const double* coord,
                double* dispw, double* fshwp, double* rhefa) {
  // A batch closes past kBatchFull vertices: each tetrahedron adds at most 4 to it.
  constexpr int kBatch = 1280, kBatchFull = 1276, kTries = 40, kReport = 5000;
  const int np = *npoin, nf = *nface, nfa = *nnofa;
  dravik::run_entry([&] {
    int nesup = 0;
    fiesupb(nbfai, nnofa, nface, npoin, npoi1, mesup, bface, esup1, esup2, &nesup);
    {
      std::vector<int> lppas;
      sized_or_exit(lppas, static_cast<std::size_t>(np) + 1, "blfindditw lppas");
      fiese2b(nbfai, nnofa, nface, npoin, npoi1, &nesup, bface, esup1, esup2, fsufa,
              lppas.data(), lpoin);
    }
    fielsup(nnode, nelem, npoin, npoi1, mesup, intmat, esup1, esup2, &nesup);
    for (int p = 0; p < np; ++p) {
      lpzon[p] = 1;
      lpoin[p] = 0;
      dispw[p] = 0.0;
      rhefa[p] = 0.0;
    }
    for (int f = 0; f < nf; ++f) lftyp[f] = 0;
    for (long long k = 0; k < static_cast<long long>(nfa) * np; ++k) fshwp[k] = 0.0;
    const auto ci = dravik::table(bconi, *nconi);
    for (int ib = 1; ib <= *nboun; ++ib)
      if (ci(4, ib) < 2 && ci(1, ib) >= 1 && ci(1, ib) <= np) dispw[ci(1, ib) - 1] = 1e-12;
    const auto bf = dravik::table(bface, *nbfai);
    const auto sh = dravik::table(fshwp, nfa);
    for (int f = 1; f <= nf; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int v = bf(j, f);
        if (lpoin[v - 1] != 0) continue;
        lpoin[v - 1] = 1;
        facwp[v - 1] = f;
        sh(j, v) = 1.0;
      }
    int nhefa = 0;
    const int first = 1;
    for (int p = 1; p <= np; ++p)
      if (lpoin[p - 1] != 0) adhefat(npoin, &nhefa, &p, &dispw[p - 1], lhefa, rhefa);

    std::vector<int> batch, lfsta, lfend, lfbef, lface, lfold;
    std::vector<double> cpoin, fshap, dista, dfold;
    for (auto* v : {&batch, &lfsta, &lfend, &lfbef, &lface, &lfold})
      sized_or_exit(*v, kBatch, "blfindditw batch");
    sized_or_exit(cpoin, 3 * kBatch, "blfindditw batch");
    sized_or_exit(fshap, 3 * kBatch, "blfindditw batch");
    sized_or_exit(dista, kBatch, "blfindditw batch");
    sized_or_exit(dfold, kBatch, "blfindditw batch");
    const auto tet = dravik::table(intmat, *nnode);
    const auto crd = dravik::table(coord, *ndimn);
    long long ninfo = 0, total = 0;
    int nbrtf = 0, since_report = 0;
    while (nhefa > 0) {
      const double band = std::max(1.05 * rhefa[0], 1e-12);
      int n = 0;
      bool full = false;
      do {
        const int v = lhefa[0];
        rehefat(npoin, &nhefa, &first, lhefa, rhefa);
        for (int j = esup2[v - 1] + 1; j <= esup2[v] && !full; ++j)
          for (int k = 1; k <= *nnode && !full; ++k) {
            const int w = tet(k, esup1[j - 1]);
            if (w < 1 || lpoin[w - 1] != 0) continue;
            lpoin[w - 1] = -1;
            batch[n] = w;
            lfsta[n] = facwp[v - 1];
            ++n;
            ++ninfo;
            ++since_report;
            full = n > kBatchFull;
          }
      } while (!full && nhefa > 1 && rhefa[0] <= band);
      if (n == 0) continue;
      if (since_report > kReport) {
        (say(" ninfo,nhefa,nbrtf= ") << static_cast<long>(ninfo) << nhefa << nbrtf).write();
        since_report = 0;
      }
      for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) cpoin[3 * i + a] = crd(a + 1, batch[i]);
      const int ksign = -1;
      ficrf3v(ndimn, nnofa, nbfai, &kTries, &ksign, npoin, nface, &n, batch.data(), bface, lftyp,
              fsufa, coord, lfsta.data(), lfend.data(), lfbef.data(), lface.data(), lfold.data(),
              cpoin.data(), fshap.data(), dista.data(), dfold.data());
      for (int i = 0; i < n; ++i) {
        if (lface[i] != 5) continue;
        const int v = batch[i];
        int iface = 0;
        ficrf3bf(ndimn, nnofa, nbfai, npoin, nface, &lpzon[v - 1], bface, lftyp, &lfsta[i],
                 &iface, lpzon, coord, &cpoin[3 * i], &fshap[3 * i], &dista[i]);
        ++nbrtf;
        if (iface == 0) {
          say(" error in sub findditw: could not find").write();
          (say(" in brute force search a face for ipoin= ") << v).write();
          (say(" at x/y/z= =") << crd(1, v) << crd(2, v) << crd(3, v)).write();
          say(" ==> should have stopped").write();
          fshap[3 * i] = 1.0;
          fshap[3 * i + 1] = fshap[3 * i + 2] = 0.0;
          lfend[i] = lfsta[i];
          dista[i] = kFar;
        } else {
          lfend[i] = iface;
        }
        lface[i] = 1;
      }
      for (int i = 0; i < n; ++i) {
        const int v = batch[i];
        if (lface[i] == 0) {
          lpoin[v - 1] = 0;
          continue;
        }
        lpoin[v - 1] = 1;
        dispw[v - 1] = std::clamp(dista[i], 0.0, kFar);
        facwp[v - 1] = lfend[i];
        for (int a = 0; a < 3; ++a) sh(a + 1, v) = fshap[3 * i + a];
      }
      total += n;
      for (int i = 0; i < n; ++i)
        if (lpoin[batch[i] - 1] == 1)
          adhefat(npoin, &nhefa, &batch[i], &dispw[batch[i] - 1], lhefa, rhefa);
    }
    (say(" number of distance-to-wall points found= ") << static_cast<long>(total)).write();
    (say(" number of brute force searches         = ") << nbrtf).write();
    say(" exiting findditw").write();

    int nmiss = 0;
    for (int p = 0; p < np; ++p) {
      if (lpoin[p] == 1) continue;
      lpoin[p] = 0;
      dispw[p] = kFar;
      ++nmiss;
    }
    (say("") << nmiss << " missing points ! ").write();
    for (int p = 1; p <= np; ++p) {
      if (lpoin[p - 1] == 1) continue;
      const int none = 0;
      int iface = 0;
      double shape[3], d = kFar;
      ficrf3bf(ndimn, nnofa, nbfai, npoin, nface, &lpzon[p - 1], bface, lftyp, &none, &iface,
               lpzon, coord, crd.col(p), shape, &d);
      if (iface == 0) continue;  // no wall at all: the vertex stays out of reach
      dispw[p - 1] = d;
      for (int a = 0; a < 3; ++a) sh(a + 1, p) = shape[a];
    }
  });
}

}  // extern "C"
