#include "core/io/layer_part_writers.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

constexpr char kPartLine[] = "  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d\n";

// A vertex number through ledg1; 0 for a number outside the mesh (a deleted row).
struct PartNumbers {
  const int* ledg1;
  int mpoin;
  int operator()(int v) const { return v >= 1 && v <= mpoin ? ledg1[v - 1] : 0; }
};

// The part's vertices in increasing order, as whole-mesh numbers.
struct PartVertices {
  int n = 0;
  Scratch<int> list;
  PartVertices(const int* ledg1, int mpoin) : n(count(ledg1, mpoin)), list(n, "part vertices") {
    int k = 0;
    for (int i = 1; i <= mpoin; ++i)
      if (ledg1[i - 1] != 0) list[k++] = i;
  }
  static int count(const int* ledg1, int mpoin) {
    int n = 0;
    for (int i = 1; i <= mpoin; ++i) n += ledg1[i - 1] != 0;
    return n;
  }
};

// Vertices coord(list(k)) with their whole-mesh numbers as references.
void put_part_vertices(OutFile& f, int n, const int* list, const double* coord) {
  Scratch<double> xyz(static_cast<std::size_t>(n) * 3, "part vertices");
  auto at = dravik::table<3>(coord);
  for (int k = 0; k < n; ++k)
    for (int j = 1; j <= 3; ++j) xyz[3 * k + j - 1] = at(j, list[k]);
  put_vertices(f, n, xyz.data(), 3, list);
}

// The tetrahedra k in (first, last] that are live, renumbered, with coltet(k).
void put_part_tets(OutFile& f, int first, int last, const int* intmat, const int* coltet,
                   const PartNumbers& num) {
  auto tet = dravik::table<4>(intmat);
  int n = 0;
  for (int k = first + 1; k <= last; ++k) n += tet(1, k) > 0;
  Scratch<int> rows(static_cast<std::size_t>(n) * 5, "part tetrahedra");
  int m = 0;
  for (int k = first + 1; k <= last; ++k) {
    if (tet(1, k) <= 0) continue;
    int* r = rows.data() + 5 * m++;
    for (int j = 1; j <= 4; ++j) r[j - 1] = num(tet(j, k));
    r[4] = coltet[k - 1];
  }
  put_elements(f, ZmfTetrahedra, n, rows.data(), 5, 4, rows.data() + 4, 5);
}

// The triangles that `keep` selects, renumbered, with the reference `ref` gives.
template <class Keep, class Ref>
void put_part_triangles(OutFile& f, int mface, const int* bface, const PartNumbers& num, Keep keep,
                        Ref ref) {
  auto tri = dravik::table<4>(bface);
  int n = 0;
  for (int fa = 1; fa <= mface; ++fa) n += keep(fa);
  Scratch<int> rows(static_cast<std::size_t>(n) * 4, "part triangles");
  int m = 0;
  for (int fa = 1; fa <= mface; ++fa) {
    if (!keep(fa)) continue;
    int* r = rows.data() + 4 * m++;
    for (int j = 1; j <= 3; ++j) r[j - 1] = num(tri(j, fa));
    r[3] = ref(fa);
  }
  put_elements(f, ZmfTriangles, n, rows.data(), 4, 3, rows.data() + 3, 4);
}

// A fixed-name solution file of the part: its metric, in file order.
int write_part_metric(const char* fixed, int version, int n, const int* list, const double* met) {
  const WriterName file(fixed, static_cast<int>(std::strlen(fixed)));
  return write_sections(file, version, 3, [&](OutFile& f) {
    Scratch<double> m(static_cast<std::size_t>(n) * 6, "part metric");
    for (int k = 0; k < n; ++k)
      std::copy_n(met + 6 * static_cast<std::ptrdiff_t>(list[k] - 1), 6, m.data() + 6 * k);
    put_metric(f, n, m.data(), 3);
  });
}

}  // namespace

extern "C" {

int zmfwrtblmshpart1(const char* name, const int* ndimn, const int* mpoin, const int* npobl,
                     const int* melem, const int* mface, const double* coord, const int* ledg1,
                     const int* colpoi, const int* intmat, const int* tetvois, const int* coltet,
                     const int* bface, const int* bfavois, const int* bfaref, const double* met,
                     int len) {
  (void)npobl, (void)tetvois, (void)bfavois;
  return guarded([&] {
    const WriterName file(name, len);
    const int np = std::max(*mpoin, 0), ne = std::max(*melem, 0), nf = std::max(*mface, 0);
    say(kPartLine, file.c_str(), *ndimn, *mpoin, *melem, *mface);
    const int version = GetFilVer(np, ne, nf);
    const PartVertices part(ledg1, np);
    const PartNumbers num{ledg1, np};
    int r = write_sections(file, version, 3, [&](OutFile& f) {
      put_part_vertices(f, part.n, part.list.data(), coord);
      put_part_tets(f, 0, ne, intmat, coltet, num);
      put_part_triangles(
          f, nf, bface, num, [](int) { return true; }, [&](int fa) { return bfaref[fa - 1]; });
    });
    if (r != DRAVIK_WRITE_OK) return r;
    r = write_part_metric("blmesh.part1.met.solb", version, part.n, part.list.data(), met);
    if (r != DRAVIK_WRITE_OK) return r;
    const WriterName colours("blmesh.part1.solb", 17);
    return write_sections(colours, version, 3, [&](OutFile& f) {
      Scratch<double> c(static_cast<std::size_t>(part.n), "part colours");
      for (int k = 0; k < part.n; ++k) c[k] = colpoi[part.list[k] - 1];
      const int kind = ZmfSca;
      put_solution(f, ZmfSolAtVertices, part.n, 1, &kind, c.data(), 1);
    });
  });
}

int zmfwrtblmshpart12(const char* name, const int* ndimn, const int* mpoin, const int* npobl,
                      const int* melem, const int* nele0, const int* mface, const int* nfac0,
                      const double* coord, const int* ledg1, const int* intmat, const int* tetvois,
                      const int* coltet, const int* bface, const int* bfavois, const int* bfaref,
                      const int* blref, const int* irefnew, int len) {
  (void)npobl, (void)tetvois, (void)bfavois;
  return guarded([&] {
    const WriterName file(name, len);
    const int np = std::max(*mpoin, 0), ne = std::max(*melem, 0), nf = std::max(*mface, 0);
    say("%% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d\n", file.c_str(), *ndimn, *mpoin,
        *melem, *mface);
    const PartVertices part(ledg1, np);
    const PartNumbers num{ledg1, np};
    const int shift = *irefnew, nf0 = *nfac0;
    auto tri = dravik::table<4>(bface);
    // No surface has reference 0, so only r > irefnew can be a shifted reference.
    auto in_layer = [&](int r) { return r >= 1 && blref[r - 1] == 1; };
    auto keep = [&](int fa) { return tri(1, fa) > 0 && (fa > nf0 || in_layer(bfaref[fa - 1])); };
    auto ref = [&](int fa) {
      const int r = bfaref[fa - 1];
      return r - shift >= 1 && !in_layer(r - shift) ? r - shift : r;
    };
    return write_sections(file, GetFilVer(np, ne, nf), 3, [&](OutFile& f) {
      put_part_vertices(f, part.n, part.list.data(), coord);
      put_part_tets(f, std::clamp(*nele0, 0, ne), ne, intmat, coltet, num);
      put_part_triangles(f, nf, bface, num, keep, ref);
    });
  });
}

int zmfwrtblmshpart2(const char* name, const int* ndimn, const int* mpoin, const int* npobl,
                     const int* mface, const int* nfabl, const double* coord, const int* ledg1,
                     const int* ledg3, const int* colpoi, const int* bface, const int* bfaref,
                     const int* ledg2, const double* met, int len) {
  (void)nfabl, (void)colpoi;
  return guarded([&] {
    const WriterName file(name, len);
    const int np = std::max(*mpoin, 0), nf = std::max(*mface, 0), n = std::max(*npobl, 0);
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d\n", file.c_str(), *ndimn,
                 *mpoin, *mface);
    for (int k = 0; k < n; ++k)
      if (ledg3[k] < 1 || ledg3[k] > np) {
        say("  ## ERROR: LEDG3(%d) = %d IS NOT A VERTEX, MPOIN = %d \n", k + 1, ledg3[k], np);
        return unwritten(file.c_str());
      }
    const int version = GetFilVer(np, 0, nf);
    const PartNumbers num{ledg1, np};
    const int r = write_sections(file, version, 3, [&](OutFile& f) {
      put_part_vertices(f, n, ledg3, coord);
      put_part_triangles(
          f, nf, bface, num, [&](int fa) { return ledg2[fa - 1] != 0; },
          [&](int fa) { return bfaref[fa - 1]; });
    });
    if (r != DRAVIK_WRITE_OK) return r;
    return write_part_metric("blmesh.part2.solb", version, n, ledg3, met);
  });
}

}  // extern "C"
