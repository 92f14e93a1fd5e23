#include "core/cad/cad_model.h"

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cad_model/model.h"
#include "core/foundation/error_lines.h"
#include "core/foundation/exit.h"

namespace {

// The handles of one model, closed together: the arrays name objects of the context.
void close_model(DravikMesh* msh) {
  if (msh->cadcnt != nullptr) EG_close(msh->cadcnt);
  msh->cadcnt = nullptr;
  msh->cadmod = nullptr;
  msh->ncadsrf = 0;
  msh->ncadedg = 0;
  std::free(msh->cadsrf);
  std::free(msh->cadori);
  std::free(msh->cadedg);
  msh->cadsrf = nullptr;
  msh->cadori = nullptr;
  msh->cadedg = nullptr;
}

// Lists a body's faces or edges; on failure prints the failing call, the body and the status.
int body_topos(ego body, int ibody, int oclass, int* n, ego** list) {
  const int status = EG_getBodyTopos(body, nullptr, oclass, n, list);
  if (status != CAD_SUCCESS) {
    std::printf(" EG_getBodyTopos fails on %s %d = %d\n", oclass == CAD_FACE ? "FACE" : "EDGE",
                ibody, status);
  }
  return status;
}

struct Listing {
  std::vector<ego> faces, edges;
  std::vector<int> senses;
};

// Both passes over the bodies: counts first, then the handles and senses in the same order.
bool list_bodies(int nbody, ego* bodies, Listing* out) {
  int nface = 0, nedge = 0;
  for (int b = 0; b < nbody; ++b) {
    int n;
    if (body_topos(bodies[b], b + 1, CAD_FACE, &n, nullptr) != CAD_SUCCESS) return false;
    nface += n;
    if (body_topos(bodies[b], b + 1, CAD_EDGE, &n, nullptr) != CAD_SUCCESS) return false;
    nedge += n;
  }
  out->faces.reserve(nface);
  out->senses.reserve(nface);
  out->edges.reserve(nedge);
  for (int b = 0; b < nbody; ++b) {
    int n;
    ego* list = nullptr;
    if (body_topos(bodies[b], b + 1, CAD_FACE, &n, &list) != CAD_SUCCESS) return false;
    for (int k = 0; k < n; ++k) {
      int mtype = CAD_FORWARD;
      const int status =
          EG_getTopology(list[k], nullptr, nullptr, &mtype, nullptr, nullptr, nullptr, nullptr);
      out->faces.push_back(list[k]);
      out->senses.push_back(status != CAD_SUCCESS || mtype == CAD_FORWARD ? 1 : -1);
    }
    EG_free(list);
    list = nullptr;
    if (body_topos(bodies[b], b + 1, CAD_EDGE, &n, &list) != CAD_SUCCESS) return false;
    out->edges.insert(out->edges.end(), list, list + n);
    EG_free(list);
  }
  return true;
}

template <class T>
T* copy_out(const std::vector<T>& v) {
  auto* p = static_cast<T*>(std::calloc(v.empty() ? 1 : v.size(), sizeof(T)));
  if (p != nullptr && !v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

}  // namespace

namespace dravik::detail {
void release_mesh_cad(DravikMesh* msh) { close_model(msh); }
}  // namespace dravik::detail

extern "C" int dravik_CheckEgadsLib(void) { return 1; }

extern "C" int cad_getcadbytes(const char* file, int* nbytes, char** stream) {
  *stream = nullptr;
  *nbytes = 0;
  if (file == nullptr) return 0;
  FILE* f = std::fopen(file, "rb");
  if (f == nullptr) return 0;
  off_t size = -1;
  if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
  if (size < 0 || fseeko(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return 0;
  }
  // The record counts its bytes in a signed 32-bit integer.
  if (size > static_cast<off_t>(INT32_MAX)) {
    std::fprintf(stderr, "  ## WARNING: CAD FILE %s HAS 2 GB OR MORE: ITS BYTES ARE NOT KEPT \n",
                 file);
    std::fclose(f);
    return 0;
  }
  const int n = static_cast<int>(size);
  auto* buf = static_cast<char*>(std::calloc(static_cast<size_t>(n / 4 + 1), 4));
  if (buf == nullptr) {
    std::fclose(f);
    return 0;
  }
  const size_t got = std::fread(buf, 1, static_cast<size_t>(n), f);
  std::printf("  cad_getcadbyte : ntest %d nbystes %d \n", static_cast<int>(got), n);
  std::fclose(f);
  if (got != static_cast<size_t>(n)) {
    std::free(buf);
    return 0;
  }
  *stream = buf;
  *nbytes = n;
  return 1;
}

namespace dravik::detail {

int open_cad(const char* file, DravikMesh* msh, std::string* why, int* load) {
  if (msh == nullptr || (file == nullptr && msh->cadnbytes <= 0)) return 1;
  // Kept bytes without a buffer: nothing can be imported.
  if (file == nullptr && msh->cadstream == nullptr) return 1;
  if (dravik_CheckEgadsLib() == 0) return 1;
  close_model(msh);

  int major = 0, minor = 0;
  const char* kernel = nullptr;
  EG_revision(&major, &minor, &kernel);
  std::printf("\n  Using EGADS %2d.%02d \n", major, minor);

  ego context = nullptr, model = nullptr;
  int status = EG_open(&context);
  if (status != CAD_SUCCESS) {
    std::printf(" EG_open = %d!\n\n", status);
    return 1;
  }
  // A failure from here on closes the context: the record keeps no half-opened model.
  auto fail = [&](int result) {
    EG_close(context);
    std::fflush(stdout);
    return result;
  };
  if (file != nullptr) {
    status = EG_loadModel(context, 0, file, &model);
    if (load != nullptr) *load = status;
    if (status != CAD_SUCCESS) {
      std::printf(" EG_loadModel = %d\n\n", status);
      if (why != nullptr) {
        *why = cad_read_failure(context);
        if (why->empty())
          *why = status == CAD_TIMEOUT ? "ITS READING DID NOT END IN TIME" : "IT CANNOT BE READ";
      }
      return fail(1);
    }
    std::printf("  %%%% model %s opened \n", file);
    std::free(msh->cadstream);
    msh->cadstream = nullptr;
    msh->cadnbytes = 0;
    cad_getcadbytes(file, &msh->cadnbytes, &msh->cadstream);
    std::printf("   cad nbytes %d \n", msh->cadnbytes);
  } else {
    status = EG_importModel(context, static_cast<size_t>(msh->cadnbytes), msh->cadstream, &model);
    if (status != CAD_SUCCESS) {
      std::printf(" EG_importModel = %d\n\n", status);
      return fail(1);
    }
    std::fputs("  %% cad model contained is mesh file opened \n", stdout);
  }

  double box[6];
  status = EG_getBoundingBox(model, box);
  if (status != CAD_SUCCESS) {
    std::printf(" EG_getBoundingBox = %d\n\n", status);
    return fail(1);
  }
  int nbody = 0;
  ego* bodies = nullptr;
  status = EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  if (status != CAD_SUCCESS) {
    std::printf(" EG_getTopology = %d\n\n", status);
    return fail(1);
  }
  std::printf("  Number of bodies : %d \n", nbody);

  Listing listing;
  if (!list_bodies(nbody, bodies, &listing)) {
    if (why != nullptr) *why = "ITS BODIES' FACES OR EDGES CANNOT BE LISTED";
    return fail(0);
  }
  std::printf("  Number of patches : %d \n", static_cast<int>(listing.faces.size()));
  std::printf("  Number of edges : %d \n", static_cast<int>(listing.edges.size()));
  std::fflush(stdout);

  ego* faces = copy_out(listing.faces);
  int* senses = copy_out(listing.senses);
  ego* edges = copy_out(listing.edges);
  if (faces == nullptr || senses == nullptr || edges == nullptr) {
    std::free(faces);
    std::free(senses);
    std::free(edges);
    return fail(0);
  }
  msh->ncadsrf = static_cast<int>(listing.faces.size());
  msh->ncadedg = static_cast<int>(listing.edges.size());
  msh->cadcnt = context;
  msh->cadmod = model;
  msh->cadsrf = faces;
  msh->cadori = senses;
  msh->cadedg = edges;
  std::free(msh->infedg);
  std::free(msh->othedg);
  msh->infedg = nullptr;
  msh->othedg = nullptr;
  return 1;
}

void open_named_cad(const DravikParser* par, DravikMesh* msh) {
  std::string why;
  int load = CAD_NOFILE;
  open_cad(par->CadNam, msh, &why, &load);
  if (par->CadNam == nullptr || msh->cadmod != nullptr) return;
  // What is wrong in a model that was read is the whole refusal; a file that cannot be opened
  // keeps the file code's own closing line.
  if (load != CAD_NOFILE && !why.empty())
    refuse_invalid_inputf("  ## ERROR: DRAVIK: THE CAD MODEL %s CANNOT BE USED: %s \n", par->CadNam,
                          why.c_str());
  say_errorf("  ## ERROR: DRAVIK: THE CAD MODEL %s CANNOT BE USED: %s \n", par->CadNam,
             why.empty() ? "IT CANNOT BE OPENED" : why.c_str());
  raise_exit(DRAVIK_EXIT_IO);
}

}  // namespace dravik::detail

extern "C" int dravik_openCAD(const char* file, DravikMesh* msh) {
  return dravik::detail::open_cad(file, msh, nullptr);
}

extern "C" void cad_readcadinmesh(void) {}
extern "C" void cad_assignCadEdges(void) {}

extern "C" int cad_setlink(DravikMesh* /*msh*/, ego /*context*/, int /*nedge*/, ego* /*edges*/,
                           int /*nface*/, ego* /*faces*/) {
  return 1;
}

extern "C" int cad_freelink(DravikMesh* /*msh*/) { return 1; }

extern "C" void cad_saveEgoFace(const char* /*file*/, ego /*context*/, ego /*face*/) {
  std::printf("   warning :  cannot save patct with OpenCascade support \n");
}
