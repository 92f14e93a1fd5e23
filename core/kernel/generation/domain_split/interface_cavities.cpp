#include "core/kernel/generation/domain_split/interface_cavities.h"

#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/volume_services/delaunay.h"

namespace {

// Room of every ball, shell and cavity list here.
constexpr int kListRoom = 8192;

struct Tets {
  int nnode, npoin, nelem;
  const int* intmat;
  const int* esuel;
};

// Appends to elsup the face neighbours whose circumsphere, measured in metp, holds the point,
// sweep after sweep from the elements stamped `stamp` already listed; 1 when mesup is reached.
int grow_cavity(const Tets& t, int ndimn, const double* coord, const double* met,
                const double* point, const double* metp, int* tmark, int stamp, int mesup,
                int& nesup, int* elsup, int* ilsup) {
  const auto tet = dravik::table(t.intmat, t.nnode);
  const auto nb = dravik::table(t.esuel, t.nnode);
  int from = 0;
  while (from < nesup) {
    const int to = nesup;
    for (int i = from; i < to; ++i) {
      const int e = elsup[i];
      for (int k = 1; k <= 4; ++k) {
        const int n = nb(k, e);
        if (n <= 0 || tmark[n - 1] == stamp) continue;
        int inside = 0;
        delcrit(&ndimn, &t.nnode, &t.npoin, coord, met, point, metp, tet.col(n), &inside);
        if (inside == 0) continue;
        if (nesup + 1 > mesup) return 1;
        tmark[n - 1] = stamp;
        elsup[nesup] = n;
        ilsup[nesup] = 0;
        ++nesup;
      }
    }
    from = to;
  }
  return 0;
}

// The queries also stamp neighbours they looked at and left out: the start set gets a stamp of
// its own before the cavity grows.
int restamp(int* tmark, int* mark, int n, const int* elsup) {
  const int stamp = ++*mark;
  for (int i = 0; i < n; ++i) tmark[elsup[i] - 1] = stamp;
  return stamp;
}

// Marks the ball of ip (from the germ tetrahedron) in itftet; the number newly marked.
int mark_ball(const Tets& t, int* tmark, int* mark, int ip, int germ, std::vector<int>& list,
              std::vector<int>& local, int* itftet) {
  ++*mark;
  int n = 0, ierro = 0;
  ball3(&t.nnode, &t.npoin, &t.nelem, t.intmat, t.esuel, tmark, mark, &ip, &germ, &kListRoom, &n,
        list.data(), local.data(), &ierro);
  int added = 0;
  for (int i = 0; i < n; ++i)
    if (itftet[list[i] - 1] == 0) {
      itftet[list[i] - 1] = 1;
      ++added;
    }
  return added;
}

void append_new(const std::vector<int>& list, int n, int* neitf, int* itftet, int* ltftet) {
  for (int i = 0; i < n; ++i) {
    const int e = list[i];
    if (itftet[e - 1] != 0) continue;
    itftet[e - 1] = 1;
    ltftet[(*neitf)++] = e;
  }
}

double edge_length(const double* coord, const double* met, int p1, int p2) {
  double x[3];
  for (int d = 0; d < 3; ++d) x[d] = coord[3 * (p1 - 1) + d] - coord[3 * (p2 - 1) + d];
  const int law = 1;
  return getlenedg(x, met + 6 * (p1 - 1), met + 6 * (p2 - 1), &law);
}

}  // namespace

extern "C" {

void delpoivo(const int* ndimn, const int* nnode, const int* npoin, const int* nelem, const int*,
              const double* coord, const int* intmat, const int* esuel, const int*, const int*,
              const int*, const double* met, const int* ipoi1, const int* ieger, int*, int*,
              int* tmark, int* mark, const int* mesup, int* nesup, int* elsup, int* ilsup,
              int* ierro) {
  const Tets t{*nnode, *npoin, *nelem, intmat, esuel};
  *ierro = 0;
  ++*mark;
  int start = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoi1, ieger, mesup, nesup, elsup, ilsup,
        &start);
  const int p = *ipoi1;
  if (grow_cavity(t, *ndimn, coord, met, coord + 3 * (p - 1), met + 6 * (p - 1), tmark,
                  restamp(tmark, mark, *nesup, elsup), *mesup, *nesup, elsup, ilsup) != 0) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
}

void deledgvo(const int* ndimn, const int* nnode, const int* npoin, const int* nelem, const int*,
              const double* coord, const int* intmat, const int* esuel, const int*, const int*,
              const int*, const double* met, const int* ipoi1, const int* ipoi2, const int* ieger,
              int*, int*, int* tmark, int* mark, const int* mesup, int* nesup, int* elsup,
              int* ilsup, int* ierro) {
  const Tets t{*nnode, *npoin, *nelem, intmat, esuel};
  *ierro = 0;
  ++*mark;
  int start = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
  const int idiag = 0;
  shell3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoi1, ipoi2, ieger, mesup, nesup, elsup,
         ilsup, &start, &idiag, &iopen, optet, opfac);
  const int a = *ipoi1 - 1, b = *ipoi2 - 1;
  double mid[3], metm[6];
  for (int d = 0; d < 3; ++d) mid[d] = 0.5 * (coord[3 * a + d] + coord[3 * b + d]);
  for (int j = 0; j < 6; ++j) metm[j] = 0.5 * (met[6 * a + j] + met[6 * b + j]);
  if (grow_cavity(t, *ndimn, coord, met, mid, metm, tmark, restamp(tmark, mark, *nesup, elsup),
                  *mesup, *nesup, elsup, ilsup) != 0) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
}

void kr_delcavitf(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                  const int* nelem, const double* coord, const double* met, const int* bface,
                  const int*, const int*, const int* intmat, const int* esuel, int* itftet,
                  int* mark, int*, int*, int* tmark, const int* medge, int* nedge, int* inpoed,
                  int* ledge, int* lhelp) {
  const Tets t{*nnode, *npoin, *nelem, intmat, esuel};
  for (int e = 0; e < *nelem; ++e) itftet[e] = 0;
  int ierro = 0;
  getedge3_elf(ndimn, nnode, npoin, nface, nelem, medge, nedge, bface, intmat, inpoed, ledge, lhelp,
               &ierro);
  if (ierro != 0) dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  const auto tri = dravik::table(bface, *nnode);
  int count = 0;
  // The balls may end the run: the lists go first.
  dravik::run_entry([&] {
    std::vector<int> list(kListRoom), local(kListRoom);
    for (int n = 1; n <= *nedge; ++n) {
      const int p1 = inpoed[2 * (n - 1)], p2 = inpoed[2 * (n - 1) + 1];
      const double l = edge_length(coord, met, p1, p2);
      if (l > 0.5 && l < 2.0) continue;
      const int germ = ledge[n - 1] > 0 ? ledge[n - 1] : tri(4, -ledge[n - 1]);
      count += mark_ball(t, tmark, mark, p1, germ, list, local, itftet);
      count += mark_ball(t, tmark, mark, p2, germ, list, local, itftet);
    }
  });
  (dravik::ffmt::List() << " number of tetrahedra in interface " << count << *nelem).write();
}

void kr_chklenitf(const double* dolen, const double* uplen, const int* ndimn, const int* nnode,
                  const int* npoin, const int* nface, const int* nelem, const double* coord,
                  const double* met, const int* bface, const int* fsufa, const int* lfasu,
                  const int* intmat, const int* esuel, int* neitf, int* itftet, int* ltftet,
                  int* mark, int* pmark, int* fmark, int* tmark, const int* ipoi1, const int* ipoi2,
                  const int* ielem) {
  // The length and the cavities may end the run: the lists go first.
  dravik::run_entry([&] {
    const double l = edge_length(coord, met, *ipoi1, *ipoi2);
    if (l >= *dolen && l <= *uplen) return;
    std::vector<int> list(kListRoom), local(kListRoom);
    int n = 0, ierro = 0;
    // A cavity cut short by its room still joins the zone as far as it got.
    if (l > *uplen) {
      deledgvo(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, met,
               ipoi1, ipoi2, ielem, pmark, fmark, tmark, mark, &kListRoom, &n, list.data(),
               local.data(), &ierro);
      append_new(list, n, neitf, itftet, ltftet);
    }
    for (const int* ip : {ipoi1, ipoi2}) {
      delpoivo(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu, met,
               ip, ielem, pmark, fmark, tmark, mark, &kListRoom, &n, list.data(), local.data(),
               &ierro);
      append_new(list, n, neitf, itftet, ltftet);
    }
  });
}

}  // extern "C"
