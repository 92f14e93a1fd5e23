// Meshes and solutions of a viewer-format object written as keyword files (format version 3).
// A file appears under its name only when every write and the close succeeded; any failure
// drops it and returns 2 with a message.
#include <climits>
#include <cmath>
#include <vector>

#include "trellio/trellio.h"
#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

constexpr int kVersion = 3;

// The keyword of degree-1 elements (P1/Q1) of each solution shape.
bool linear_ho_keyword(int kwd) {
  for (int shape = 0; shape < 7; ++shape)
    if (nub::kind_info(nub::shape_type(shape, 1))->ho_solution_kwd == kwd) return true;
  return false;
}

bool degree0_keyword(int kwd) {
  if (kwd == ZmfSolAtVertices) return true;
  for (int shape = 0; shape < 7; ++shape)
    if (nub::solution_kwd(shape) == kwd) return true;
  return false;
}

bool high_order_keyword(int kwd) {
  for (int typ = 11; typ <= 31; ++typ)
    if (nub::kind_info(typ)->ho_solution_kwd == kwd) return true;
  return false;
}

// Rows 1..n of an integer table of `width` per row, then the references, as one block.
bool write_rows(int64_t h, int kwd, int n, int width, const int* rows, const int* ref) {
  if (ZmfSetKwd(h, kwd, n) != 1) return false;
  if (n == 0) return true;
  if (ref == nullptr)
    return ZmfSetBlock(h, kwd, 1, n, 0, nullptr, nullptr, ZmfIntVec, width, &rows[0],
                       &rows[static_cast<size_t>(n - 1) * width]) == 1;
  return ZmfSetBlock(h, kwd, 1, n, 0, nullptr, nullptr, ZmfIntVec, width,
                     &rows[static_cast<size_t>(width)], &rows[static_cast<size_t>(n) * width],
                     ZmfInt, &ref[1], &ref[n]) == 1;
}

bool write_vertices(int64_t h, const NubObject* Obj) {
  const int n = Obj->NbrVer, w = Obj->Dim == 2 ? 2 : 3;
  if (ZmfSetKwd(h, ZmfVertices, n) != 1) return false;
  if (n == 0) return true;
  if (Obj->Crd != nullptr)
    return ZmfSetBlock(h, ZmfVertices, 1, n, 0, nullptr, nullptr, ZmfDoubleVec, w, &Obj->Crd[1][0],
                       &Obj->Crd[n][0], ZmfInt, &Obj->CrdRef[1], &Obj->CrdRef[n]) == 1;
  // An object read in single precision writes what it holds.
  return Obj->Crd_f != nullptr &&
         ZmfSetBlock(h, ZmfVertices, 1, n, 0, nullptr, nullptr, ZmfFloatVec, w, &Obj->Crd_f[1][0],
                     &Obj->Crd_f[n][0], ZmfInt, &Obj->CrdRef[1], &Obj->CrdRef[n]) == 1;
}

// Closes a complete file: 0, or 2 with the message (nothing left under the name).
int finish(int64_t h, bool ok, const char* name, NubIntStatus* status) {
  if (ok && ZmfCloseMesh(h) == 1) return 0;
  if (!ok) ZmfAbortMesh(h);
  nub_writestatus(status, "Cannot write file %s\n", name);
  return 2;
}

struct Writer {
  int64_t h;
  bool io_ok = true;
};

// nub_WriteSolAtEnt with write failures kept apart from refusals: a refusal leaves its message
// and the call goes on, a failed write ends it.
int write_sol_at_ent(Writer* w, int Dim, nub_solution* sol, int SolAtEnt, int SolDeg, double* Tim,
                     int* Ite, NubIntStatus* status) {
  if (sol == nullptr) return 0;
  if (w->h == 0) {
    nub_writestatus(status, "Wrong OutSol     parameter on input\n");
    return 2;
  }
  if (SolDeg < 0) {
    nub_writestatus(status, "Wrong SolDeg     parameter on input\n");
    return 2;
  }
  if (Tim == nullptr) {
    nub_writestatus(status, "NULL (Tim)       parameter on input\n");
    return 2;
  }
  if (Ite == nullptr) {
    nub_writestatus(status, "NULL (Ite)       parameter on input\n");
    return 2;
  }
  if (status == nullptr) return 2;
  const bool accepted = (SolDeg == 0 && degree0_keyword(SolAtEnt)) ||
                        (SolDeg >= 1 && linear_ho_keyword(SolAtEnt)) ||
                        (high_order_keyword(SolAtEnt) && !linear_ho_keyword(SolAtEnt));
  if (!accepted) {
    nub_writestatus(status, "Mismatch of a solution of degree %d with solution keyword\n", SolDeg);
    return 2;
  }
  std::vector<nub_solution*> fields;
  for (nub_solution* s = sol; s != nullptr; s = s->nxt)
    if (s->Deg == SolDeg) fields.push_back(s);
  if (fields.empty()) return 0;
  for (const nub_solution* f : fields)
    if (f->NbrNod != fields[0]->NbrNod) {
      nub_writestatus(
          status,
          "ERROR : Different number of nodes for solutions of same degree at the same element\n");
      return 2;
    }
  for (const nub_solution* f : fields)
    if (f->NbrSol != fields[0]->NbrSol) {
      nub_writestatus(status,
                      "ERROR : Different number of entities for solutions of same degree at the "
                      "same element\n");
      return 2;
    }
  if (fields.size() > static_cast<size_t>(ZmfMaxTyp)) {
    nub_writestatus(status, "Too many solutions of degree %d on one keyword\n", SolDeg);
    return 2;
  }
  const int nbrNod = fields[0]->NbrNod, nbrSol = fields[0]->NbrSol;
  std::vector<int> types, widths;
  int total = 0;
  for (const nub_solution* f : fields) {
    types.push_back(f->SolTyp);
    widths.push_back(nub::field_width(f->SolTyp, Dim));
    total += widths.back();
    if (f->Ite > *Ite) *Ite = f->Ite;
    if (f->Tim > *Tim) *Tim = f->Tim;
  }
  if (ZmfSetKwd(w->h, SolAtEnt, nbrSol, static_cast<int>(types.size()), types.data(), SolDeg,
                nbrNod) != 1) {
    w->io_ok = false;
    return 2;
  }
  // A line holds its nodes one after the other, the fields side by side within a node: the
  // layout the reader takes apart.
  std::vector<double> line(static_cast<size_t>(nbrNod) * total);
  for (int e = 1; e <= nbrSol; ++e) {
    int offset = 0;
    for (size_t j = 0; j < fields.size(); ++j) {
      const int b = widths[j];
      const double* in = fields[j]->Sol + static_cast<size_t>(e) * nbrNod * b;
      for (int k = 0; k < nbrNod; ++k)
        for (int c = 0; c < b; ++c)
          line[static_cast<size_t>(k) * total + offset + c] = in[k * b + c];
      offset += b;
    }
    if (ZmfSetLin(w->h, SolAtEnt, line.data()) != 1) {
      w->io_ok = false;
      return 2;
    }
  }
  return 0;
}

// The 28 high-order keywords at degree d; codes not tested, write failures are.
void write_high_order(Writer* w, NubObject* Obj, int d, double* Tim, int* Ite,
                      NubIntStatus* status) {
  for (int shape = 0; shape < 7 && w->io_ok; ++shape)
    for (int deg = 1; deg <= 4 && w->io_ok; ++deg) {
      const nub::KindInfo& k = *nub::kind_info(nub::shape_type(shape, deg));
      nub::KindSlot s;
      nub::kind_slot(Obj, k.typ, &s);
      write_sol_at_ent(w, Obj->Dim, *s.sol, k.ho_solution_kwd, d, Tim, Ite, status);
    }
}

// The eight degree-0 keywords; with `stop`, the first failing code ends the run.
int write_degree0(Writer* w, NubObject* Obj, bool stop, double* Tim, int* Ite,
                  NubIntStatus* status) {
  for (int shape = 0; shape < 7; ++shape) {
    nub::KindSlot s;
    nub::kind_slot(Obj, nub::shape_type(shape, 1), &s);
    const int r =
        write_sol_at_ent(w, Obj->Dim, *s.sol, nub::solution_kwd(shape), 0, Tim, Ite, status);
    if ((stop && r != 0) || !w->io_ok) return r;
  }
  const int r = write_sol_at_ent(w, Obj->Dim, Obj->CrdSol, ZmfSolAtVertices, 0, Tim, Ite, status);
  return stop || !w->io_ok ? r : 0;
}

}  // namespace

extern "C" {

int nub_WriteMesh(NubObject* Obj, const char* MshFile, NubIntStatus* status) {
  if (!nub::object_name_status(Obj, MshFile, "NULL (MshFile)   parameter on input\n", status))
    return 2;
  const int64_t h = ZmfOpenMesh(MshFile, ZmfWrite, kVersion, Obj->Dim);
  if (h == 0) {
    nub_writestatus(status, "Cannot open mesh file %s\n", MshFile);
    return 2;
  }
  nub_writeinfo(status, "%s", MshFile);
  bool ok = write_vertices(h, Obj);
  for (int i = 0; ok && i < 28; ++i) {
    const nub::KindInfo& k = *nub::kind_info(nub::kWriteOrder[i]);
    nub::KindSlot s;
    nub::kind_slot(Obj, k.typ, &s);
    if (*s.count == 0) continue;
    ok = *s.rows != nullptr && *s.ref != nullptr &&
         write_rows(h, k.element_kwd, *s.count, s.nodes, *s.rows, *s.ref) &&
         write_rows(h, k.ordering_kwd, s.nodes, nub::ordering_width(k),
                    nub::library_ordering(k.typ), nullptr);
  }
  return finish(h, ok, MshFile, status);
}

int nub_WriteSolution(NubObject* Obj, const char* SolFile, int SolDeg, NubIntStatus* status) {
  if (SolDeg < -2) {
    nub_writestatus(status, "Wrong SolDeg     parameter on input\n");
    return 2;
  }
  if (!nub::object_name_status(Obj, SolFile, "NULL (SolFile)   parameter on input\n", status))
    return 2;
  int Ite = 0;
  double Tim = 0.0;
  Writer w{ZmfOpenMesh(SolFile, ZmfWrite, kVersion, Obj->Dim)};
  if (w.h == 0) {
    nub_writestatus(status, "Cannot open mesh file %s\n", SolFile);
    return 2;
  }
  nub_writeinfo(status, "%s", SolFile);
  if (SolDeg == -2) {
    write_sol_at_ent(&w, Obj->Dim, Obj->CrdSol, ZmfSolAtVertices, 0, &Tim, &Ite, status);
  } else if (SolDeg == -1) {
    const int r = write_degree0(&w, Obj, true, &Tim, &Ite, status);
    if (r != 0 && w.io_ok) {
      // The refused keyword ends the call; the unfinished file is dropped.
      ZmfAbortMesh(w.h);
      return r;
    }
    int degMax = 0;
    for (int typ = 3; typ <= 31; ++typ) {
      nub::KindSlot s;
      if (!nub::kind_slot(Obj, typ, &s)) continue;
      for (const nub_solution* f = *s.sol; f != nullptr; f = f->nxt)
        if (f->Deg > degMax) degMax = f->Deg;
    }
    for (int d = 0; d <= degMax && w.io_ok; ++d) write_high_order(&w, Obj, d, &Tim, &Ite, status);
  } else if (SolDeg == 0) {
    write_degree0(&w, Obj, false, &Tim, &Ite, status);
    if (w.io_ok) write_high_order(&w, Obj, 0, &Tim, &Ite, status);
  } else {
    write_high_order(&w, Obj, SolDeg, &Tim, &Ite, status);
  }
  if (w.io_ok && Ite != 0)
    w.io_ok = ZmfSetKwd(w.h, ZmfIterations, 1) == 1 && ZmfSetLin(w.h, ZmfIterations, Ite) == 1;
  if (w.io_ok && (Tim != 0.0 || std::isnan(Tim)))
    w.io_ok = ZmfSetKwd(w.h, ZmfTime, 1) == 1 && ZmfSetLin(w.h, ZmfTime, Tim) == 1;
  return finish(w.h, w.io_ok, SolFile, status);
}

int nub_WriteSolutionFromArray(const char* SolFile, int Dim, int NbrSol, int* SolTyp, int SolAtEnt,
                               int NbrEnt, int EntDeg, int SolDeg, int NbrNod, double* Sol,
                               NubIntStatus* status) {
  if (SolFile == nullptr) {
    nub_writestatus(status, "NULL (MshFile)   parameter on input\n");
    return 2;
  }
  if (SolTyp == nullptr) {
    nub_writestatus(status, "NULL (SolTyp)    parameter on input\n");
    return 2;
  }
  if (Sol == nullptr) {
    nub_writestatus(status, "NULL (Sol)       parameter on input\n");
    return 2;
  }
  if (status == nullptr) return 2;
  // Only a keyword whose lines are solution records can take the array: a mesh keyword would
  // read integers where the array holds reals.
  const bool solution_keyword =
      SolAtEnt >= 1 && SolAtEnt <= ZmfMaxKwd &&
      (ZmfKwdFmt[SolAtEnt][2][0] == 's' || ZmfKwdFmt[SolAtEnt][2][0] == 'h');
  if (!solution_keyword) {
    nub_writestatus(status, "Keyword %d is not a solution keyword\n", SolAtEnt);
    return 2;
  }
  const int64_t h = ZmfOpenMesh(SolFile, ZmfWrite, kVersion, Dim);
  if (h <= 0) {
    nub_writestatus(status, "Cannot open mesh file %s\n", SolFile);
    return 2;
  }
  int total = 0;
  for (int j = 0; j < NbrSol; ++j) total += nub::field_width(SolTyp[j], Dim);
  const size_t L = static_cast<size_t>(NbrNod > 0 ? NbrNod : 0) * total;
  // Degree and node count go with every declaration: the library reads them for high-order
  // keywords and ignores them for the others.
  const int deg = SolDeg > 0 || EntDeg > 1 ? SolDeg : 0;
  bool ok = ZmfSetKwd(h, SolAtEnt, NbrEnt, NbrSol, SolTyp, deg, NbrNod) == 1;
  for (int i = 0; ok && i < NbrEnt; ++i) ok = ZmfSetLin(h, SolAtEnt, Sol + i * L) == 1;
  return finish(h, ok, SolFile, status);
}

int nub_WriteSolAtEnt(int64_t OutSol, int Dim, nub_solution* sol, int SolAtEnt, int SolDeg,
                      double* Tim, int* Ite, NubIntStatus* status) {
  Writer w{OutSol};
  const int r = write_sol_at_ent(&w, Dim, sol, SolAtEnt, SolDeg, Tim, Ite, status);
  if (!w.io_ok) nub_writestatus(status, "Cannot write keyword %s\n", ZmfKwdFmt[SolAtEnt][0]);
  return r;
}

}  // extern "C"
