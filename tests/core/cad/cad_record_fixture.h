// A mesh record holding a CAD model built from test bodies, its faces and edges numbered body
// after body in the layer's order, as a run's record holds them. An empty recipe gives a record
// without CAD. Shared by the CAD tests and benchmarks.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cad_model/model.h"
#include "core/mesh/mesh_record.h"

namespace dravik::test {

class CadRecord {
 public:
  explicit CadRecord(const char* recipe) {
    static std::atomic<int> serial{0};
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("dravik_cad_record_" + std::to_string(::getpid()) + "_" +
                               std::to_string(serial++) + ".brep"))
                                 .string();
    dravik_NullifyMesh(&msh);
    msh.imsh = reinterpret_cast<lint>(&msh.imsh);
    if (*recipe == '\0') return;
    if (detail::cad_write_test_model(path.c_str(), recipe) != CAD_SUCCESS) return;
    if (EG_open(&ctx_) != CAD_SUCCESS) return;
    ego model = nullptr;
    const int st = EG_loadModel(ctx_, 0, path.c_str(), &model);
    std::remove(path.c_str());
    if (st != CAD_SUCCESS) return;
    int nbody = 0;
    ego* bodies = nullptr;
    if (EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr) != 0)
      return;
    for (int b = 0; b < nbody; ++b) {
      append(bodies[b], CAD_FACE, faces_);
      append(bodies[b], CAD_EDGE, edges_);
    }
    for (ego f : faces_) senses_.push_back(f->mtype == CAD_FORWARD ? 1 : -1);
    msh.cadcnt = ctx_;
    msh.cadmod = model;
    msh.ncadsrf = static_cast<int>(faces_.size());
    msh.ncadedg = static_cast<int>(edges_.size());
    msh.cadsrf = faces_.data();
    msh.cadori = senses_.data();
    msh.cadedg = edges_.data();
  }
  ~CadRecord() {
    if (ctx_ != nullptr) EG_close(ctx_);
  }
  CadRecord(const CadRecord&) = delete;
  CadRecord& operator=(const CadRecord&) = delete;

  lint* izor() { return &msh.imsh; }
  bool open() const { return msh.cadmod != nullptr; }
  ego face(int k) const { return faces_[k - 1]; }
  ego edge(int k) const { return edges_[k - 1]; }
  // The first face (edge) whose geometry is of kind mtype, numbered from 1; 0 when none.
  int face_of_kind(int mtype) const { return first_of(faces_, mtype); }
  int edge_of_kind(int mtype) const { return first_of(edges_, mtype); }
  // The topology data of obj: an edge's range t0 t1, a face's box umin umax vmin vmax.
  static int data(ego obj, double* out) {
    return EG_getTopology(obj, nullptr, nullptr, nullptr, out, nullptr, nullptr, nullptr);
  }

  DravikMesh msh;

 private:
  static void append(ego body, int oclass, std::vector<ego>& out) {
    int n = 0;
    ego* list = nullptr;
    if (EG_getBodyTopos(body, nullptr, oclass, &n, &list) != CAD_SUCCESS) return;
    out.insert(out.end(), list, list + n);
    EG_free(list);
  }
  static int first_of(const std::vector<ego>& v, int mtype) {
    for (size_t k = 0; k < v.size(); ++k)
      if (v[k]->geom != nullptr && v[k]->geom->mtype == mtype) return static_cast<int>(k) + 1;
    return 0;
  }

  ego ctx_ = nullptr;
  std::vector<ego> faces_, edges_;
  std::vector<int> senses_;
};

}  // namespace dravik::test
