#include "core/kernel/services/search/face_octree.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"

namespace {

using dravik::detail::say;
namespace ff = dravik::ffmt;

// Work lists of one insertion and of the queries that hold their own.
struct LeafList : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE OCTREE LEAVES";
};
struct LevelCandidates : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE OCTREE CANDIDATES";
};
struct LevelOctants : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE OCTREE LEVEL";
};
struct SplitFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE OCTREE SPLIT FACES";
};
struct QueryCandidates : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE OCTREE QUERY CANDIDATES";
};
struct QueryLevel : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE OCTREE QUERY LEVEL";
};

// Capacities of the insertion lists, and the level lists of the queries that keep their own.
template <int D>
struct Caps;
template <>
struct Caps<3> {
  static constexpr int leaves = 25600, level = 25600, faces = 12800;
  static constexpr const char* insert = "ocfnw3av";
  static constexpr const char* query = "closoc31";
};
template <>
struct Caps<2> {
  static constexpr int leaves = 256, level = 2501, faces = 128;
  static constexpr const char* insert = "ocfnw2av";
  static constexpr const char* query = "closoc20";
};
constexpr int kQueryLevel = 2501;

void put(const std::string& line) { std::puts(line.c_str()); }

// [lo, hi] boxes meet, touching included, on the first d axes; boxes as rfabx/rocta rows.
bool boxes_meet(int d, const double* a, const double* b) {
  for (int i = 0; i < d; ++i)
    if (a[2 * i + 1] < b[2 * i] || a[2 * i] > b[2 * i + 1]) return false;
  return true;
}

bool box_meets_range(int d, const double* box, const double* vmins, const double* vmaxs) {
  for (int i = 0; i < d; ++i)
    if (vmaxs[i] < box[2 * i] || vmins[i] > box[2 * i + 1]) return false;
  return true;
}

// The octree arrays of one build.
struct Tree {
  int npoci, npocr, mocta;
  int* nocta;
  dravik::DynTable<int> lo;
  dravik::DynTable<double> ro;
  dravik::DynTable<const double> fb;  // face boxes
  int nface;
  bool loud = true;  // a trial build on a small table fails quietly and is retried larger

  int cap() const { return npoci - 3; }
  int& count(int o) const { return lo(npoci, o); }
  const double* box(int o) const { return ro.col(o); }
};

// Leaves and chain heads meeting [vmins, vmaxs]. count_all: any octant with a last slot <= 0
// reserves room for children (the form with caller lists), else only split ones do.
template <int D>
int box_query(int npoci, int npocr, int mcloo, int mochk, int& ncloo, int nocta, int* lcloo,
              int* lochk, int* loch1, const int* locta, const double* rocta, const double* vmins,
              const double* vmaxs, int iprin, bool count_all, const char* name) {
  constexpr int kids = 1 << D;
  auto lo = dravik::table(locta, npoci, nocta);
  auto ro = dravik::table(rocta, npocr, nocta);
  auto fail = [&](const char* list, int needed) {
    if (iprin == 1) {
      put(std::string(" please increase ") + list + " is sub " + name + ",");
      put(" needed at least:" + ff::I(needed, 8));
    }
    return 1;
  };
  ncloo = 0;
  if (mochk < 1) return fail("mochk", 1);
  int ncur = 1;
  loch1[0] = 1;
  for (;;) {
    if (ncloo + ncur > mcloo) return fail("mcloo", ncloo + ncur);
    int nsplit = 0;
    for (int k = 0; k < ncur; ++k) {
      const int c = lo(npoci, loch1[k]);
      nsplit += count_all ? c <= 0 : c == -1;
    }
    const int noch1 = kids * nsplit;
    if (noch1 > mochk) return fail("mochk", noch1);
    int ncand = 0;
    for (int k = 0; k < ncur; ++k) {
      const int o = loch1[k];
      const int c = lo(npoci, o);
      if (c == -1) {
        for (int j = 1; j <= kids; ++j) lochk[ncand++] = lo(j, o);
      } else {
        lcloo[ncloo++] = o;
      }
    }
    if (ncand == 0) break;
    ncur = 0;
    for (int k = 0; k < ncand; ++k)
      if (box_meets_range(D, ro.col(lochk[k]), vmins, vmaxs)) loch1[ncur++] = lochk[k];
    if (ncur == 0) break;
  }
  return 0;
}

// Stores f in the last octant of o's chain, opening a continuation octant when that one is
// full; false when the octant table has no room left.
bool append_in_chain(const Tree& t, int o, int f) {
  while (t.count(o) < -1) o = -t.count(o);
  const int c = t.count(o);
  if (c < t.cap()) {
    t.lo(c + 1, o) = f;
    t.count(o) = c + 1;
    return true;
  }
  if (*t.nocta >= t.mocta) return false;
  const int n = ++*t.nocta;
  t.count(o) = -n;
  t.lo(t.npoci - 2, n) = 0;
  t.lo(t.npoci - 1, n) = o;
  std::copy(t.ro.col(o), t.ro.col(o) + t.npocr, t.ro.col(n));
  t.lo(1, n) = f;
  t.count(n) = 1;
  return true;
}

// Which halves of a split octant with midpoints mid a face box reaches, per axis: bit 0 the
// lower half, bit 1 the upper one.
template <int D>
void halves(const double* fbox, const double* mid, int* sel) {
  for (int a = 0; a < D; ++a)
    sel[a] = (fbox[2 * a] <= mid[a] ? 1 : 0) | (fbox[2 * a + 1] >= mid[a] ? 2 : 0);
}

// Calls visit(k) for the children (0-based k = ix + 2 iy + 4 iz) selected by sel, x outermost.
template <int D, class Visit>
void for_selected_children(const int* sel, Visit&& visit) {
  for (int ix = 0; ix < 2; ++ix) {
    if (!(sel[0] >> ix & 1)) continue;
    for (int iy = 0; iy < 2; ++iy) {
      if (!(sel[1] >> iy & 1)) continue;
      if constexpr (D == 2) {
        visit(ix + 2 * iy);
      } else {
        for (int iz = 0; iz < 2; ++iz)
          if (sel[2] >> iz & 1) visit(ix + 2 * iy + 4 * iz);
      }
    }
  }
}

template <int D>
void report_octants_full(const Tree& t, int f) {
  if (!t.loud) return;
  const char* axis[3] = {"xmin/xmax= ", "ymin/ymax= ", "zmin/zmax= "};
  put(std::string(" please increase mocta in ") + Caps<D>::insert +
      ", needed:" + ff::I(*t.nocta, 8));
  put(" currently at iface=" + ff::I(f, 8));
  put("       out of nface=" + ff::I(t.nface, 8));
  const double* fbox = t.fb.col(f);
  for (int a = 0; a < D; ++a)
    put(std::string(a == 0 ? " face located at: " : "                  ") + axis[a] +
        ff::E(fbox[2 * a], 16, 8) + ff::E(fbox[2 * a + 1], 16, 8));
  put(" faces with overlapping bounding box:");
  for (int g = 1; g <= t.nface; ++g) {
    if (g == f || !boxes_meet(D, fbox, t.fb.col(g))) continue;
    const double* gbox = t.fb.col(g);
    for (int a = 0; a < D; ++a)
      put((a == 0 ? " jface= " + ff::I(g, 8) + " at: " : std::string("                   ")) +
          axis[a] + ff::E(gbox[2 * a], 16, 8) + ff::E(gbox[2 * a + 1], 16, 8));
  }
}

// Splits full octant o (or the head of a chain) for face f: its faces and f go to its new
// children. Nothing changes unless the octants and the face list suffice for the whole split.
template <int D>
int split_octant(const Tree& t, int o, int f, int* lfalo) {
  constexpr int kids = 1 << D;
  if (*t.nocta > t.mocta - kids) {
    report_octants_full<D>(t, f);
    return 1;
  }
  int nfalo = t.cap();
  for (int c = o; t.count(c) < -1;) {
    c = -t.count(c);
    nfalo += t.count(c) < -1 ? t.cap() : t.count(c);
  }
  if (nfalo + 1 > Caps<D>::faces) {
    if (t.loud) {
      put(std::string(" please increase mfalo in ") + Caps<D>::insert +
          ", needed:" + ff::I(nfalo + 1, 8));
      put(" currently at iface=" + ff::I(f, 8));
      put("       out of nface=" + ff::I(t.nface, 8));
    }
    return 1;
  }
  int n = 0;
  for (int c = o;;) {
    const int k = t.count(c) < -1 || c == o ? t.cap() : t.count(c);
    for (int j = 1; j <= k; ++j) lfalo[n++] = t.lo(j, c);
    if (t.count(c) >= -1) break;
    c = -t.count(c);
  }
  lfalo[n++] = f;

  const double* b = t.box(o);
  double mid[3];
  for (int a = 0; a < D; ++a) mid[a] = (b[2 * a] + b[2 * a + 1]) * 0.5;
  // Continuation octants the children will need, so that the split never stops half done.
  int per_kid[kids] = {};
  for (int k = 0; k < n; ++k) {
    int sel[3];
    halves<D>(t.fb.col(lfalo[k]), mid, sel);
    for_selected_children<D>(sel, [&](int kid) { ++per_kid[kid]; });
  }
  int needed = kids;
  for (int kid = 0; kid < kids; ++kid)
    needed += std::max(0, (per_kid[kid] + t.cap() - 1) / t.cap() - 1);
  if (*t.nocta > t.mocta - needed) {
    report_octants_full<D>(t, f);
    return 1;
  }

  for (int c = o; t.count(c) < -1;) {
    const int next = -t.count(c);
    if (c != o) t.count(c) = 0;
    c = next;
    if (t.count(c) >= -1) t.count(c) = 0;
  }
  const int base = *t.nocta;
  for (int kid = 0; kid < kids; ++kid) {
    const int ch = base + kid + 1;
    t.lo(t.npoci - 2, ch) = kid + 1;
    t.lo(t.npoci - 1, ch) = o;
    t.count(ch) = 0;
    double* cb = t.ro.col(ch);
    for (int a = 0; a < D; ++a) {
      const bool upper = kid >> a & 1;
      cb[2 * a] = upper ? mid[a] : b[2 * a];
      cb[2 * a + 1] = upper ? b[2 * a + 1] : mid[a];
    }
    t.lo(kid + 1, o) = ch;
  }
  t.count(o) = -1;
  *t.nocta = base + kids;
  bool stored = true;
  for (int k = 0; k < n; ++k) {
    int sel[3];
    halves<D>(t.fb.col(lfalo[k]), mid, sel);
    for_selected_children<D>(
        sel, [&](int kid) { stored &= append_in_chain(t, base + kid + 1, lfalo[k]); });
  }
  return stored ? 0 : 1;
}

// How much larger the face box is than octant o: the largest ratio of extents (3D), or the
// largest extent of the face against the octant's side (2D).
template <int D>
double size_ratio(const double* fbox, const double* obox) {
  if constexpr (D == 3) {
    double r = 0;
    for (int a = 0; a < D; ++a)
      r = std::max(
          r, (fbox[2 * a + 1] - fbox[2 * a]) / std::max(1e-12, obox[2 * a + 1] - obox[2 * a]));
    return r;
  } else {
    const double e = std::max(fbox[1] - fbox[0], fbox[3] - fbox[2]);
    return e / std::max(1e-12, obox[1] - obox[0]);
  }
}

struct InsertLists {
  int* leaves;
  int* candidates;
  int* level;
  int* faces;
};

template <int D>
int insert_face(const Tree& t, int f, const InsertLists& w, int iprin) {
  constexpr int kids = 1 << D;
  if (t.cap() < kids) {
    if (t.loud) (say("  ## ERROR: ") << Caps<D>::insert << ": NPOCI TOO SMALL " << t.npoci).write();
    return 1;
  }
  const double* fbox = t.fb.col(f);
  double vmins[3], vmaxs[3];
  for (int a = 0; a < D; ++a) {
    vmins[a] = fbox[2 * a];
    vmaxs[a] = fbox[2 * a + 1];
  }
  int ncloo = 0;
  const int qerr = box_query<D>(t.npoci, t.npocr, Caps<D>::leaves, Caps<D>::level, ncloo, *t.nocta,
                                w.leaves, w.candidates, w.level, t.lo.p, t.ro.p, vmins, vmaxs,
                                t.loud ? iprin : 0, D == 3, Caps<D>::query);
  if (qerr != 0) {
    if (t.loud) {
      put(std::string(" error in ") + Caps<D>::insert + ": ierro=1 after " + Caps<D>::query);
      put(" ==> exited");
    }
    return 1;
  }
  for (int k = 0; k < ncloo; ++k) {
    const int o = w.leaves[k];
    const int c = t.count(o);
    if (c >= 0 && c < t.cap()) {
      t.lo(c + 1, o) = f;
      t.count(o) = c + 1;
      continue;
    }
    const double r = size_ratio<D>(fbox, t.box(o));
    const bool chain = D == 3 ? r >= 1 : r > 1;
    if (chain) {
      if (!append_in_chain(t, o, f)) {
        report_octants_full<D>(t, f);
        return 1;
      }
    } else if (split_octant<D>(t, o, f, w.faces) != 0) {
      return 1;
    }
  }
  return 0;
}

Tree make_tree(int npoci, int npocr, int mocta, int* nocta, int* locta, double* rocta, int ndim2,
               int mface, const double* rfabx, int nface) {
  return Tree{npoci,
              npocr,
              mocta,
              nocta,
              dravik::table(locta, npoci, mocta),
              dravik::table(rocta, npocr, mocta),
              dravik::table(rfabx, ndim2, std::max(mface, nface)),
              nface};
}

// Runs body(lists) with the work lists of a D-dimensional insertion; an exit raised meanwhile
// (memory) leaves after the lists are handed back.
template <int D, class Body>
void with_insert_lists(Body&& body) {
  dravik::run_entry([&] {
    dravik::WorkLease<LeafList> leaves(Caps<D>::leaves);
    dravik::WorkLease<LevelCandidates> candidates(Caps<D>::level);
    dravik::WorkLease<LevelOctants> level(Caps<D>::level);
    dravik::WorkLease<SplitFaces> faces(Caps<D>::faces);
    body(InsertLists{leaves.data(), candidates.data(), level.data(), faces.data()});
  });
}

template <int D>
void insert_one(const int* npoci, const int* npocr, const int* mocta, const int* mface, int* nocta,
                const int* nface, const int* iface, int* locta, const int* ndim2,
                const double* rfabx, double* rocta, const int* iprin, int* ierro) {
  const Tree t =
      make_tree(*npoci, *npocr, *mocta, nocta, locta, rocta, *ndim2, *mface, rfabx, *nface);
  *ierro = 0;
  with_insert_lists<D>(
      [&](const InsertLists& w) { *ierro = insert_face<D>(t, *iface, w, *iprin); });
}

// closoc30 and closoc20, with level lists of their own.
template <int D>
void query_own_lists(const int* npoci, const int* npocr, const int* mcloo, int* ncloo,
                     const int* nocta, int* lcloo, const int* locta, const double* rocta,
                     const double* vmins, const double* vmaxs, const int* iprin, int* ierro,
                     const char* name) {
  dravik::run_entry([&] {
    dravik::WorkLease<QueryCandidates> candidates(kQueryLevel);
    dravik::WorkLease<QueryLevel> level(kQueryLevel);
    *ierro =
        box_query<D>(*npoci, *npocr, *mcloo, kQueryLevel, *ncloo, *nocta, lcloo, candidates.data(),
                     level.data(), locta, rocta, vmins, vmaxs, *iprin, false, name);
  });
}

// Keeps the entries of lclof(1:nclof) that pass keep(g), in order.
template <class Keep>
void keep_faces(int* nclof, int* lclof, Keep&& keep) {
  int n = 0;
  for (int k = 0; k < *nclof; ++k)
    if (keep(lclof[k])) lclof[n++] = lclof[k];
  *nclof = n;
}

}  // namespace

namespace dravik::detail {

int build_face_octree_table(const FaceOctreeBuild& b, bool loud) {
  const int nd = b.ndimn == 2 ? 2 : 3;
  Tree t = make_tree(b.npoci, b.npocr, b.mocta, b.nocta, b.locta, b.rocta, b.ndim2, b.mface,
                     b.rfabx, b.nface);
  t.loud = loud;
  *b.nocta = 0;
  if (b.mocta < 1) {
    if (loud) put(" error in ocfapr: please increase mocta");
    return 1;
  }
  double* root = t.ro.col(1);
  for (int a = 0; a < nd; ++a) {
    root[2 * a] = 0.0;
    root[2 * a + 1] = 1.0;
  }
  // Octants are cleared as they are created: clearing the whole reserve touched every page of
  // a table sized for the worst case.
  t.count(1) = 0;
  *b.nocta = 1;
  int failed = 0, ierro = 0;
  auto build = [&](const InsertLists& w) {
    for (int f = 1; f <= b.nface; ++f) {
      if (*b.nocta > b.mocta - 2 * nd) {
        // The table is the caller's: a full one is a failed build, not the end of the run.
        if (loud) {
          put(" error in ocfapr: please increase mocta");
          put(" iface,nface,mocta=" + ff::I(f, 10) + ff::I(b.nface, 10) + ff::I(b.mocta, 10));
        }
        ierro = 1;
        return;
      }
      if (b.lactf[f - 1] < 1) continue;
      const int e = nd == 2 ? insert_face<2>(t, f, w, b.iprin) : insert_face<3>(t, f, w, b.iprin);
      failed += e != 0;
      // A trial stops at its first failure: the larger table starts over anyway.
      if (e != 0 && !loud) {
        ierro = 1;
        return;
      }
    }
  };
  if (nd == 2)
    with_insert_lists<2>(build);
  else
    with_insert_lists<3>(build);
  if (loud && b.iprin != 0 && failed > 0)
    (say("  ## WARNING ") << failed << " FACES CANNOT BE INSERTED IN OCTREE ").write();
  // A face left out of some leaves would make every later query miss it silently.
  return ierro != 0 || failed > 0 ? 1 : 0;
}

}  // namespace dravik::detail

extern "C" {

void ocfapr(const int* ndimn, const int* ndim2, const int* npoci, const int* npocr,
            const int* mocta, const int* mface, int* nocta, const int* nface, int* locta,
            const int* lactf, const double* rfabx, double* rocta, const double* /*comin*/,
            const double* /*cosca*/, const int* iprin, int* ierro) {
  *ierro = dravik::detail::build_face_octree_table({.ndimn = *ndimn,
                                                    .ndim2 = *ndim2,
                                                    .npoci = *npoci,
                                                    .npocr = *npocr,
                                                    .mocta = *mocta,
                                                    .mface = *mface,
                                                    .nface = *nface,
                                                    .iprin = *iprin,
                                                    .nocta = nocta,
                                                    .locta = locta,
                                                    .lactf = lactf,
                                                    .rfabx = rfabx,
                                                    .rocta = rocta},
                                                   true);
}

void ocfnw3av(const int* /*ndimn*/, const int* ndim2, const int* npoci, const int* npocr,
              const int* mocta, const int* mface, int* nocta, const int* nface, const int* iface,
              int* locta, const double* rfabx, double* rocta, const int* iprin, int* ierro) {
  insert_one<3>(npoci, npocr, mocta, mface, nocta, nface, iface, locta, ndim2, rfabx, rocta, iprin,
                ierro);
}

void ocfnw2av(const int* /*ndimn*/, const int* ndim2, const int* npoci, const int* npocr,
              const int* mocta, const int* mface, int* nocta, const int* nface, const int* iface,
              int* locta, const double* rfabx, double* rocta, const int* iprin, int* ierro) {
  insert_one<2>(npoci, npocr, mocta, mface, nocta, nface, iface, locta, ndim2, rfabx, rocta, iprin,
                ierro);
}

void closoc30(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* mcloo,
              int* ncloo, const int* nocta, int* lcloo, const int* locta, const double* rocta,
              const double* vmins, const double* vmaxs, const int* iprin, int* ierro) {
  query_own_lists<3>(npoci, npocr, mcloo, ncloo, nocta, lcloo, locta, rocta, vmins, vmaxs, iprin,
                     ierro, "closoc30");
}

void closoc20(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* mcloo,
              int* ncloo, const int* nocta, int* lcloo, const int* locta, const double* rocta,
              const double* vmins, const double* vmaxs, const int* iprin, int* ierro) {
  query_own_lists<2>(npoci, npocr, mcloo, ncloo, nocta, lcloo, locta, rocta, vmins, vmaxs, iprin,
                     ierro, "closoc20");
}

void closoc31(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* mcloo,
              const int* mochk, int* ncloo, const int* nocta, int* lcloo, int* lochk, int* loch1,
              const int* locta, const double* rocta, const double* vmins, const double* vmaxs,
              const int* iprin, int* ierro) {
  *ierro = box_query<3>(*npoci, *npocr, *mcloo, *mochk, *ncloo, *nocta, lcloo, lochk, loch1, locta,
                        rocta, vmins, vmaxs, *iprin, true, "closoc31");
}

void transfaoc(const int* npoci, const int* mclof, int* nclof, const int* nocta, const int* ncloo,
               int* lclof, const int* locta, const int* lcloo, int* ierro) {
  auto lo = dravik::table(locta, *npoci, *nocta);
  const int cap = *npoci - 3;
  *ierro = 0;
  *nclof = 0;
  for (int i = 1; i <= *ncloo; ++i) {
    for (int o = lcloo[i - 1];;) {
      const int c = lo(*npoci, o);
      if (c == 0) break;
      const int k = c < -1 ? cap : c;
      if (*nclof > *mclof - 64 || *nclof + std::max(k, 0) > *mclof) {
        put(" please increase mclof is sub transfaoc,");
        put(" needed at least:" + ff::I(*nclof, 8) + " for icloo,ncloo= " + ff::I(i, 8) +
            ff::I(*ncloo, 8));
        *ierro = 1;
        return;
      }
      for (int j = 1; j <= k; ++j) lclof[(*nclof)++] = lo(j, o);
      if (c >= -1) break;
      o = -c;
    }
  }
}

void filtddfa(const int* /*mclof*/, int* nclof, const int* nface, int* lclof, int* lface) {
  auto mark = dravik::vec(lface, *nface);
  keep_faces(nclof, lclof, [&](int g) {
    if (mark(g) != 0) return false;
    mark(g) = 1;
    return true;
  });
  for (int k = 0; k < *nclof; ++k) mark(lclof[k]) = 0;
}

void filfaneigfa(const int* nnofa, const int* nface, const int* /*mclof*/, int* nclof,
                 const int* iface, const int* bface, int* lclof, int* /*lclf1*/) {
  auto bf = dravik::table(bface, *nnofa, *nface);
  const int* v = bf.col(*iface);
  keep_faces(nclof, lclof, [&](int g) {
    const int* w = bf.col(g);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        if (w[a] == v[b]) return false;
    return true;
  });
}

void filfabbox(const int* ndimn, const int* ndim2, const int* /*mclof*/, int* nclof,
               const int* nface, int* lclof, int* /*lclf1*/, const double* rfabx,
               const double* vmins, const double* vmaxs) {
  auto fb = dravik::table(rfabx, *ndim2, *nface);
  const int nd = *ndimn == 2 ? 2 : 3;
  keep_faces(nclof, lclof, [&](int g) { return box_meets_range(nd, fb.col(g), vmins, vmaxs); });
}

}  // extern "C"
