// Solution files into a loaded viewer-format object: every SolAt and HOSolAt keyword whose
// line count matches its kind joins the kind's list, one node per field, and high-order values
// given at node positions are converted to the uniform nodes as soon as they are read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "trellio/trellio.h"
#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"
#include "utils/nub_interface/solution_conversion.h"

namespace {

namespace nub = dravik::detail::nub;

enum class Read { kAttached, kRefused, kNoMemory, kUnreadable };

// The keyword's name as solution messages spell it: "solAt..." and "HosolAt...".
std::string label(int kwd) {
  std::string name = ZmfKwdFmt[kwd][0];
  if (name.rfind("HOSolAt", 0) == 0) return "HosolAt" + name.substr(7);
  if (name.rfind("SolAt", 0) == 0) return "solAt" + name.substr(5);
  return name;
}

void release_chain(nub_solution* head, nub_solution* stop) {
  while (head != stop) {
    nub_solution* next = head->nxt;
    std::free(head->Sol);
    std::free(head);
    head = next;
  }
}

// One keyword of the open file in front of *list; *list is untouched unless kAttached.
Read read_solution(int64_t InpSol, nub_solution** list, int SolAt, int NbrSol, int SolSiz,
                   const int* SolTyp, int NbrEnt, int Deg, int NbrNod, int Dim, int Ite, double Tim,
                   NubIntStatus* status) {
  if (SolSiz <= 0) {
    std::printf("Warning: the size of the solution is invalid \n");
    std::printf("Please check your solution file \n");
    std::printf("In particular, check that your type of each solution is good \n");
    std::printf(
        "1 for a scalar, 2 for a vector, 3 for symmetric matrix and 4 for a full matrix \n");
    return Read::kRefused;
  }
  if (NbrSol < 1 || NbrSol > ZmfMaxTyp || NbrNod < 1 || NbrEnt < 0) return Read::kRefused;
  std::vector<int> width(static_cast<size_t>(NbrSol));
  int64_t sum = 0;
  for (int j = 0; j < NbrSol; ++j) {
    width[j] = nub::field_width(SolTyp[j], Dim);
    if (width[j] == 0)
      std::printf("Warning: the following solution type is unkown   %d \n", SolTyp[j]);
    sum += width[j];
  }
  if (sum * NbrNod != SolSiz) {
    nub_writestatus(status, "Invalid size of solution for Type %s : %lld and it should be %d \n",
                    ZmfKwdFmt[SolAt][0], static_cast<long long>(sum * NbrNod), SolSiz);
    return Read::kRefused;
  }
  const size_t entities = static_cast<size_t>(NbrEnt) + 1;
  nub_solution* head = *list;
  for (int j = NbrSol - 1; j >= 0; --j) {
    nub_solution* node = nub_addsol(head);
    double* values =
        node == nullptr
            ? nullptr
            : static_cast<double*>(std::malloc(sizeof(double) * entities * NbrNod * width[j]));
    if (values == nullptr) {
      std::free(node);
      release_chain(head, *list);
      nub_writestatus(status, "Allocation failed for %s-solution, size %lg Mb\n",
                      ZmfKwdFmt[SolAt][0],
                      static_cast<double>(entities) * NbrNod * width[j] * 8 / 1048576.0);
      return Read::kNoMemory;
    }
    *node = {1, Dim, NbrEnt, SolTyp[j], "", values, Ite, Deg, NbrNod, Tim, head};
    head = node;
  }
  double* line =
      NbrEnt > 0 ? static_cast<double*>(std::malloc(sizeof(double) * entities * SolSiz)) : nullptr;
  if (NbrEnt > 0 && line == nullptr) {
    release_chain(head, *list);
    nub_writestatus(status, "Allocation failed for %s-solution, size %lg Mb\n", ZmfKwdFmt[SolAt][0],
                    static_cast<double>(entities) * SolSiz * 8 / 1048576.0);
    return Read::kNoMemory;
  }
  if (NbrEnt > 0 && ZmfGetBlock(InpSol, SolAt, 1, NbrEnt, 0, nullptr, nullptr, ZmfDoubleVec, SolSiz,
                                &line[SolSiz], &line[static_cast<size_t>(NbrEnt) * SolSiz]) != 1) {
    std::free(line);
    release_chain(head, *list);
    nub_writestatus(status, "Cannot read %s in solution file\n", ZmfKwdFmt[SolAt][0]);
    return Read::kUnreadable;
  }
  // The file holds each line node by node, the fields side by side within a node.
  const int per_node = SolSiz / NbrNod;
  int offset = 0;
  nub_solution* node = head;
  for (int j = 0; j < NbrSol; ++j, node = node->nxt) {
    const int b = width[j];
    for (int e = 1; e <= NbrEnt; ++e) {
      const double* in = line + static_cast<size_t>(e) * SolSiz;
      double* out = node->Sol + static_cast<size_t>(e) * NbrNod * b;
      for (int k = 0; k < NbrNod; ++k)
        for (int c = 0; c < b; ++c) out[k * b + c] = in[k * per_node + offset + c];
    }
    offset += b;
  }
  std::free(line);
  *list = head;
  return Read::kAttached;
}

// The name the solution file is opened under: SolFile cut at its first ".mesh", as given,
// else with ".solb" then ".sol" appended when it names no ".sol" file.
int64_t open_solution(const char* SolFile, int* ver, int* dim, std::string* opened,
                      NubIntStatus* status) {
  // Only a trailing mesh extension is one: "cu.mesh.o.sol", the solution the metric tool
  // writes for the mesh cu.mesh, is opened as it is named.
  std::string name = SolFile;
  for (const char* ext : {".meshb", ".mesh"})
    if (name.ends_with(ext)) {
      name.resize(name.size() - std::strlen(ext));
      break;
    }
  int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, ver, dim);
  *opened = name;
  if (h < 1 && name.find(".sol") == std::string::npos) {
    for (const char* ext : {".solb", ".sol"}) {
      *opened = name + ext;
      h = ZmfOpenMesh(opened->c_str(), ZmfRead, ver, dim);
      if (h >= 1) break;
    }
  }
  if (h < 1) nub_writestatus(status, "Cannot open solution file %s.[sol[b]]\n", name.c_str());
  return h;
}

// One solution keyword of the file (degree-0 when deg is 0) on kind typ: 0, or 2 with the
// message when the call must stop.
int read_keyword(int64_t h, NubObject* Obj, int kwd, int typ, bool high_order, int Ite, double Tim,
                 int positions, NubIntStatus* status) {
  int nbr = 0, siz = 0, deg = 0, nod = 1;
  std::vector<int> types(ZmfMaxTyp);
  const int64_t lines = high_order ? ZmfStatKwd(h, kwd, &nbr, &siz, types.data(), &deg, &nod)
                                   : ZmfStatKwd(h, kwd, &nbr, &siz, types.data());
  if (lines <= 0) return 0;
  nub::KindSlot s;
  nub::kind_slot(Obj, typ, &s);
  if (lines != *s.count) {
    nub_writestatus(status, "Invalid number of solution  %lld should be %d for %s \n",
                    static_cast<long long>(lines), *s.count, label(kwd).c_str());
    return 2;
  }
  if (!high_order) {
    deg = 0;
    nod = 1;
  } else {
    // The header's degree and node count size every array of the keyword: they must describe
    // the kind's shape.
    const nub::KindInfo& k = *nub::kind_info(typ);
    if (deg < 0 || deg > 10) {
      nub_writestatus(status, "Invalid header of %s: degree %d outside [0 10] \n",
                      label(kwd).c_str(), deg);
      return 2;
    }
    const int expected = nub_SolTyp2NbrNod(100 + k.shape, deg);
    if (nod != expected) {
      nub_writestatus(status,
                      "Invalid header of %s: %d nodes at degree %d, the shape has %d there \n",
                      label(kwd).c_str(), nod, deg, expected);
      return 2;
    }
  }
  const Read r = read_solution(h, s.sol, kwd, nbr, siz, types.data(), *s.count, deg, nod, Obj->Dim,
                               Ite, Tim, status);
  if (r == Read::kNoMemory || r == Read::kUnreadable) return 2;
  if (r != Read::kAttached || positions == 0) return 0;
  const int64_t npos = ZmfStatKwd(h, positions);
  if (npos <= 0) return 0;
  if (npos != nod) {
    nub_writestatus(status,
                    "Invalid number of solution reference nodes  %lld should be %d for "
                    "%sNodesPositions \n",
                    static_cast<long long>(npos), nod, label(kwd).c_str());
    return 2;
  }
  if (nub::convert_to_uniform(h, positions, *s.sol, nbr) != 0) {
    nub_writestatus(status, "Allocation failed for the conversion of %s\n", ZmfKwdFmt[kwd][0]);
    return 2;
  }
  return 0;
}

int read_all(int64_t h, int ver, NubObject* Obj, NubIntStatus* status) {
  double Tim = 0.0;
  if (ZmfStatKwd(h, ZmfTime) > 0 && ZmfGotoKwd(h, ZmfTime)) {
    if (ver == 1) {
      float t = 0.0f;
      ZmfGetLin(h, ZmfTime, &t);
      Tim = t;
    } else {
      ZmfGetLin(h, ZmfTime, &Tim);
    }
  }
  int Ite = 0;
  if (ZmfStatKwd(h, ZmfIterations) > 0 && ZmfGotoKwd(h, ZmfIterations))
    ZmfGetLin(h, ZmfIterations, &Ite);
  if (read_keyword(h, Obj, ZmfSolAtVertices, 1, false, Ite, Tim, 0, status) != 0) return 2;
  // Shapes in the order edges, triangles, quadrilaterals, tetrahedra, pyramids, prisms,
  // hexahedra; each the degree-0 keyword, then degrees 1 to 4.
  for (int shape = 0; shape < 7; ++shape) {
    const int linear = nub::shape_type(shape, 1);
    if (read_keyword(h, Obj, nub::solution_kwd(shape), linear, false, Ite, Tim, 0, status) != 0)
      return 2;
    for (int d = 1; d <= 4; ++d) {
      const nub::KindInfo& k = *nub::kind_info(nub::shape_type(shape, d));
      if (read_keyword(h, Obj, k.ho_solution_kwd, k.typ, true, Ite, Tim, k.positions_kwd, status) !=
          0)
        return 2;
    }
  }
  return 0;
}

}  // namespace

extern "C" {

int nub_OpenSolution(NubObject* Obj, const char* SolFile, NubIntStatus* status) {
  if (!nub::object_name_status(Obj, SolFile, "NULL (Solution Name) parameter on input\n", status))
    return 2;
  int ver = 0, dim = 0;
  std::string opened;
  const int64_t h = open_solution(SolFile, &ver, &dim, &opened, status);
  if (h < 1) return 2;
  nub_writeinfo(status, "%s", opened.c_str());
  int result = 2;
  if (dim != Obj->Dim)
    nub_writestatus(status, "Invalid solution dimension %d should be %d \n", dim, Obj->Dim);
  else
    result = read_all(h, ver, Obj, status);
  ZmfCloseMesh(h);
  return result;
}

nub_solution* nub_ReadSolution(int64_t InpSol, nub_solution* sol, int /*FilVer*/, int SolAt,
                               int NbrSol, int SolSiz, int* SolTyp, int NbrEnt, int Deg, int NbrNod,
                               int Dim, int Ite, double Tim, NubIntStatus* status) {
  if (SolTyp == nullptr || SolAt < 1 || SolAt > ZmfMaxKwd) return nullptr;
  nub_solution* list = sol;
  if (read_solution(InpSol, &list, SolAt, NbrSol, SolSiz, SolTyp, NbrEnt, Deg, NbrNod, Dim, Ite,
                    Tim, status) != Read::kAttached)
    return nullptr;
  return list;
}

}  // extern "C"
