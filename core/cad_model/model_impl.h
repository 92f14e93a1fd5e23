// What a handle of the CAD layer holds (private to the layer). Objects are built when a model is
// opened and never changed afterwards, so any number of threads may read them at once.
#pragma once

#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/cad_model/model.h"

namespace dravik::detail::cadk {

// Named integer attributes: none come from files; the layer's test bodies may be given some.
struct Impl {
  virtual ~Impl() = default;
  std::vector<std::pair<std::string, std::vector<int>>> int_attributes;
};

struct ContextData : Impl {
  std::vector<ego> models;
  std::string why;  // why its last load failed ("" when it did not)
};

// A model owns every object built for it; closing frees them in one sweep.
struct ModelData : Impl {
  TopoDS_Shape shape;
  std::vector<ego> bodies;
  std::vector<ego> owned;
};

struct BodyData : Impl {
  TopoDS_Shape shape;
  std::vector<ego> faces, edges, nodes;
};

struct FaceData : Impl {
  TopoDS_Face face;  // as oriented in its body
  Handle(Geom_Surface) surface;
  double box[4] = {0, 0, 0, 0};  // umin umax vmin vmax
  std::vector<ego> loops;
  std::vector<int> loop_senses;
};

struct LoopData : Impl {
  std::vector<ego> edges;
  std::vector<int> senses;
};

struct EdgeData : Impl {
  TopoDS_Edge edge;
  Handle(Geom_Curve) curve;  // null for a degenerate edge
  double range[2] = {0, 0};
  ego nodes[2] = {nullptr, nullptr};
  int nnode = 0;
};

struct NodeData : Impl {
  TopoDS_Vertex vertex;
  double xyz[3] = {0, 0, 0};
};

struct SurfaceData : Impl {
  Handle(Geom_Surface) surface;
  ego ref = nullptr;  // the basis surface or generating curve, null for other kinds
};

struct CurveData : Impl {
  Handle(Geom_Curve) curve;
  ego ref = nullptr;  // the basis of a trimmed or offset curve, null for other kinds
};

// The object's data when it is a live handle of class oclass, else null.
template <class T>
T* data_of(ego obj, int oclass) {
  if (obj == nullptr || obj->magic != CAD_MAGIC || obj->oclass != oclass) return nullptr;
  return static_cast<T*>(static_cast<Impl*>(obj->impl));
}

inline bool is_live(ego obj) { return obj != nullptr && obj->magic == CAD_MAGIC; }
inline int check_obj(ego obj) {
  if (obj == nullptr) return CAD_NULLOBJ;
  return obj->magic == CAD_MAGIC ? CAD_SUCCESS : CAD_NOTOBJ;
}

// The surface of a face or surface object, the curve of an edge or curve object (null else).
Handle(Geom_Surface) surface_of(ego obj);
Handle(Geom_Curve) curve_of(ego obj);

}  // namespace dravik::detail::cadk
