#include "core/io/solution_writers.h"

#include <cmath>

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

constexpr char kFieldsLine[] = "  %% Output %s Mesh ndimn=%d, netot=%d, mpoin=%d\n";
constexpr char kVertexLine[] = "  %% Output %s Mesh ndimn=%d, mpoin=%d\n";
constexpr char kElementLine[] = "  %% Output %s Mesh ndimn=%d, netot=%d, melem=%d\n";

// Field kinds of a line of netot reals: all scalars, or the layout of a flow solution.
enum class Layout { kScalars, kVectorOf3, kFlow };

int field_kinds(int netot, Layout layout, Scratch<int>& kinds) {
  if (layout == Layout::kVectorOf3 && netot == 3) {
    kinds[0] = ZmfVec;
    return 1;
  }
  if (layout == Layout::kFlow && (netot == 5 || netot == 6)) {
    // Density, velocity, pressure, and a further scalar in a line of 6.
    const int flow[4] = {ZmfSca, ZmfVec, ZmfSca, ZmfSca};
    for (int k = 0; k < netot - 2; ++k) kinds[k] = flow[k];
    return netot - 2;
  }
  for (int k = 0; k < netot; ++k) kinds[k] = ZmfSca;
  return netot;
}

// netot reals an entity, n entities, in one solution keyword.
int write_fields(const char* name, int len, const char* line, int ndimn, int netot, int n, int kwd,
                 int dim, const double* unkno, Layout layout, const int* itime = nullptr,
                 const double* time = nullptr) {
  return guarded([&] {
    const WriterName file(name, len);
    say_progress(line, file.c_str(), ndimn, netot, n);
    Scratch<int> kinds(static_cast<std::size_t>(netot > 0 ? netot : 0), "field kinds");
    const int nfld = field_kinds(netot, layout, kinds);
    return write_sections(file, GetFilVerSol(n, netot), dim, [&](OutFile& f) {
      put_solution(f, kwd, n, nfld, kinds.data(), unkno, netot);
      if (itime != nullptr) put_iteration_and_time(f, *itime, *time);
    });
  });
}

// One field of one kind at the vertices, from values(per_line, mpoin).
int write_one_field(const WriterName& file, int ver, int dim, int kind, int mpoin,
                    const double* values, int per_line) {
  return write_sections(file, ver, dim, [&](OutFile& f) {
    put_solution(f, ZmfSolAtVertices, mpoin, 1, &kind, values, per_line);
  });
}

// Integer fields converted to reals by the transfer itself.
int write_integers(const char* name, int len, int ndimn, int netot, int mpoin, const int* unkno) {
  const int ver = GetFilVerSol(mpoin, netot);
  const WriterName file(name, len);
  say_progress(kFieldsLine, file.c_str(), ndimn, netot, mpoin);
  Scratch<int> kinds(static_cast<std::size_t>(netot > 0 ? netot : 0), "field kinds");
  const int nfld = field_kinds(netot, Layout::kScalars, kinds);
  return write_sections(file, ver, 3, [&](OutFile& f) {
    f.sol_keyword(ZmfSolAtVertices, mpoin, nfld, kinds.data());
    if (mpoin > 0 && netot > 0)
      f.block(ZmfSolAtVertices, mpoin, ZmfIntVec, netot, addr(unkno),
              addr(unkno + static_cast<std::ptrdiff_t>(netot) * (mpoin - 1)));
  });
}

// A writer called under the name of a field file beside a mesh file: the mesh name's trailing
// ".meshb" or ".mesh" replaced by the matching solution extension (a folder may hold ".mesh").
template <class Writer, class... Args>
int beside_mesh(const char* name, int len, const char* binary, const char* text, Writer writer,
                Args... args) {
  WriterName file(name, len);
  if (file.cut_suffix(".meshb"))
    file.append(binary);
  else if (file.cut_suffix(".mesh"))
    file.append(text);
  else
    file.append(binary);
  if (!file.fits()) {
    cannot_create();
    return DRAVIK_WRITE_NOT_CREATED;
  }
  return writer(file.c_str(), args..., file.size());
}

// Numbers in names are written only below 10000; a name that cannot hold its number is not
// made at all, so that two fields never share one file.
bool fits_in_name(int n) { return n < 10000; }

int write_full(WriterName& file, const char* suffix, int numfld, int ite, const int* ndimn,
               const int* netot, const int* mpoin, const double* unkno, const int* itime,
               const double* time) {
  if (suffix != nullptr) {
    file.append(suffix);
  } else {
    file.append_number(numfld);
  }
  file.append(".");
  file.append_number(ite);
  file.append(".solb");
  if (!fits_in_name(numfld) || !fits_in_name(ite) || !file.fits()) {
    cannot_create();
    return DRAVIK_WRITE_NOT_CREATED;
  }
  return zmfwrtsolfull(file.c_str(), ndimn, netot, mpoin, unkno, itime, time, file.size());
}

}  // namespace

extern "C" {

int zmfwrtmet(const char* name, const int* ndimn, const int* mpoin, const double* met, int len) {
  return guarded([&]() -> int {
    const int np = *mpoin;
    const int ver = GetFilVerSol(np, 6);
    const WriterName file(name, len);
    say_progress(kFieldsLine, file.c_str(), *ndimn, 1, np);
    return write_sections(file, ver, dim_of(*ndimn),
                          [&](OutFile& f) { put_metric(f, np, met, dim_of(*ndimn)); });
  });
}

int zmfwrtsol(const char* name, const int* ndimn, const int* netot, const int* mpoin,
              const double* unkno, int len) {
  return write_fields(name, len, kFieldsLine, *ndimn, *netot, *mpoin, ZmfSolAtVertices, 3, unkno,
                      Layout::kScalars);
}

int zmfwrtsolfull(const char* name, const int* ndimn, const int* netot, const int* mpoin,
                  const double* unkno, const int* itime, const double* time, int len) {
  return write_fields(name, len, kFieldsLine, *ndimn, *netot, *mpoin, ZmfSolAtVertices, 3, unkno,
                      Layout::kVectorOf3, itime, time);
}

int zmfwrtvec(const char* name, const int* ndimn, const int* mpoin, const double* unkno, int len) {
  return guarded([&] {
    const int np = *mpoin;
    const WriterName file(name, len);
    say_progress("  %% Output %s Mesh ndimn=%d,  mpoin=%d\n", file.c_str(), *ndimn, np);
    return write_one_field(file, GetFilVerSol(np, 3), 3, ZmfVec, np, unkno, 3);
  });
}

int zmfwrtsolite(const char* name, const int* ite, const int* ndimn, const int* netot,
                 const int* mpoin, const double* unkno, int len) {
  (void)ite;
  return beside_mesh(name, len, ".solb", ".sol", zmfwrtsol, ndimn, netot, mpoin, unkno);
}

int zmfwrtmetite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                 const double* met, int len) {
  (void)ite;
  return beside_mesh(name, len, ".solb", ".sol", zmfwrtmet, ndimn, mpoin, met);
}

int zmfwrtvecite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                 const double* met, int len) {
  (void)ite;
  return beside_mesh(name, len, ".solb", ".sol", zmfwrtvec, ndimn, mpoin, met);
}

int zmfwrtmetitebl(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                   const double* met, int len) {
  (void)ite;
  return beside_mesh(name, len, ".bl.solb", ".bl.sol", zmfwrtmet, ndimn, mpoin, met);
}

int zmfwrtsolitefull(const char* name, const int* numfld, const int* ite, const int* ndimn,
                     const int* netot, const int* mpoin, const double* unkno, const int* itime,
                     const double* time, int len) {
  WriterName file(name, len);
  return write_full(file, nullptr, *numfld, *ite, ndimn, netot, mpoin, unkno, itime, time);
}

int zmfwrtfield(const char* name, const int* numfld, const int* ite, const int* ndimn,
                const int* netot, const int* mpoin, const double* unkno, const int* itime,
                const double* time, int len) {
  static const char* const kSuffix[10] = {".dens", ".vit", ".ener", ".pres", ".entr",
                                          ".mach", ".tmp", ".vort", ".k",    ".eps"};
  WriterName file(name, len);
  const int k = *numfld;
  if (k < 1 || k > 10) file.append(".");
  return write_full(file, k >= 1 && k <= 10 ? kSuffix[k - 1] : nullptr, k, *ite, ndimn, netot,
                    mpoin, unkno, itime, time);
}

int zmfwrtelsol(const char* name, const int* ndimn, const int* netot, const int* melem,
                const double* unkno, int len) {
  const int kwd = *ndimn == 3 ? ZmfSolAtTetrahedra : ZmfSolAtTriangles;
  return write_fields(name, len, kElementLine, *ndimn, *netot, *melem, kwd, *ndimn, unkno,
                      Layout::kScalars);
}

int zmfwrtfasol(const char* name, const int* ndimn, const int* netot, const int* melem,
                const double* unkno, int len) {
  const int kwd = *ndimn == 3 ? ZmfSolAtTriangles : ZmfSolAtEdges;
  return write_fields(name, len, kElementLine, *ndimn, *netot, *melem, kwd, *ndimn, unkno,
                      Layout::kScalars);
}

int zmfwrtsole(const char* name, const int* ndimn, const int* netot, const int* mpoin,
               const double* unkno, int len) {
  return write_fields(name, len, kFieldsLine, *ndimn, *netot, *mpoin, ZmfSolAtTetrahedra, 3, unkno,
                      Layout::kScalars);
}

int zmfwrtsolcfd(const char* name, const int* ndimn, const int* netot, const int* mpoin,
                 const double* unkno, const int* itime, const double* time, int len) {
  return write_fields(name, len, kFieldsLine, *ndimn, *netot, *mpoin, ZmfSolAtVertices, 3, unkno,
                      Layout::kFlow, itime, time);
}

int zmfwrtsoli(const char* name, const int* ndimn, const int* netot, const int* mpoin,
               const int* unkno, int len) {
  // Every integer of a row is written, so that the line matches the netot fields declared.
  return guarded([&] { return write_integers(name, len, *ndimn, *netot, *mpoin, unkno); });
}

int zmfwrtisol(const char* name, const int* ndimn, const int* netot, const int* mpoin,
               const int* unkno, int len) {
  return guarded([&] { return write_integers(name, len, *ndimn, *netot, *mpoin, unkno); });
}

int zmfwrtgeoapp(const char* name, const int* ndimn, const int* mpoin, const int* lpoib,
                 const double* bconr, int len) {
  return guarded([&]() -> int {
    const int np = *mpoin;
    const WriterName file(name, len);
    say_progress(kVertexLine, file.c_str(), *ndimn, np);
    auto br = dravik::table<5>(bconr);
    Scratch<double> val(static_cast<std::size_t>(np > 0 ? np : 0), "geometric approximation");
    for (int i = 0; i < np; ++i) val[i] = lpoib[i] > 0 ? br(1, lpoib[i]) : 1.0;
    return write_one_field(file, GetFilVerSol(np, 1), 3, ZmfSca, np, val.data(), 1);
  });
}

namespace {

// The step from each vertex to the next vertex of its boundary-layer column.
void column_steps(int np, const double* coord, const int* blnxt, double* step) {
  auto xyz = dravik::table<3>(coord);
  for (int i = 1; i <= np; ++i) {
    const int j = blnxt[i - 1];
    // A successor outside the mesh is no successor.
    const bool has = j >= 1 && j <= np;
    for (int d = 1; d <= 3; ++d) step[3 * (i - 1) + d - 1] = has ? xyz(d, j) - xyz(d, i) : 0.0;
  }
}

}  // namespace

int zmfwrtsolmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                 const int* blnxt, int len) {
  return guarded([&]() -> int {
    const int np = *mpoin;
    const WriterName file(name, len);
    say_progress(kVertexLine, file.c_str(), *ndimn, np);
    Scratch<double> step(static_cast<std::size_t>(np > 0 ? np : 0) * 3, "column steps");
    column_steps(np, coord, blnxt, step.data());
    return write_one_field(file, GetFilVerSol(np, 3), 3, ZmfVec, np, step.data(), 3);
  });
}

int zmfwrtsolmov2(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* blnxt, int len) {
  return guarded([&]() -> int {
    const int np = *mpoin;
    const WriterName file(name, len);
    say_progress(kVertexLine, file.c_str(), *ndimn, np);
    Scratch<double> step(static_cast<std::size_t>(np > 0 ? np : 0) * 3, "column steps");
    column_steps(np, coord, blnxt, step.data());
    for (int i = 0; i < np; ++i) {
      const double* s = step.data() + 3 * i;
      step[i] = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    }
    return write_one_field(file, GetFilVerSol(np, 1), 3, ZmfSca, np, step.data(), 1);
  });
}

int zmfwrtsolmov3(const char* name, const int* ndimn, const int* bldata, const int* mpoin,
                  const double* coord, const int* ledg1, const double* blnor, int len) {
  return dravik::detail::write_target_moves(name, ndimn, bldata, 9, mpoin, coord, ledg1, blnor,
                                            len);
}

int zmfwrtmet2d(const char* name, const int* mpoin, const double* met, int len) {
  return guarded([&] {
    const int np = *mpoin;
    const WriterName file(name, len);
    say_progress("  %% Output %s Mesh ndimn=2, netot=%d, mpoin=%d\n", file.c_str(), 1, np);
    return write_one_field(file, GetFilVerSol(np, 6), 2, ZmfSymMat, np, met, 3);
  });
}

}  // extern "C"

int dravik::detail::write_target_moves(const char* name, const int* ndimn, const int* bldata,
                                       int mldat, const int* mpoin, const double* coord,
                                       const int* ledg1, const double* blnor, int len) {
  return guarded([&]() -> int {
    const int np = *mpoin;
    const WriterName file(name, len);
    say_progress(kVertexLine, file.c_str(), *ndimn, np);
    auto xyz = dravik::table<3>(coord);
    auto target = dravik::table<3>(blnor);
    auto bl = dravik::table(bldata, mldat);
    Scratch<double> vec(static_cast<std::size_t>(np > 0 ? np : 0) * 3, "target vectors");
    for (int i = 1; i <= np; ++i) {
      const int e = ledg1[i - 1];
      const int t = e >= 1 ? bl(4, e) : 0;
      for (int d = 1; d <= 3; ++d)
        vec[3 * (i - 1) + d - 1] = t >= 1 ? target(d, t) - xyz(d, i) : 0.0;
    }
    return write_one_field(file, GetFilVerSol(np, 3), 3, ZmfVec, np, vec.data(), 3);
  });
}
