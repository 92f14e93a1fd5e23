// Contexts, model loading and the topology of the CAD layer.
#include "core/cad_model/model.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Precision.hxx>
#include <STEPControl_Reader.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Version.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepShape_FaceBound.hxx>
#include <StepShape_FaceSurface.hxx>
#include <StepShape_VertexLoop.hxx>
#include <StepShape_VertexPoint.hxx>
#include <StepToGeom.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Wire.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_model/model_impl.h"
#include "core/foundation/child_reaping.h"
#include "core/foundation/logio.h"

using namespace dravik::detail::cadk;

namespace {

constexpr int kMajor = 1;
constexpr int kMinor = 0;

// How far a face's parameters may pass its surface's range, as a share of that range.
constexpr double kRangeSlack = 0.01;
// How far a face's surface may pass from its edges: this many times the edge's own tolerance,
// or this share of the body's size, whichever is more; at this many intervals along the edge.
constexpr double kEdgeSlack = 10.0;
constexpr double kEdgeShare = 1e-4;
constexpr int kEdgeSamples = 8;
// A tolerance counts up to this share of the body's size: the STEP and IGES readers widen an
// edge's tolerance to whatever gap they find under it (0.43 on a cone of size 2 whose radius
// was damaged, infinity for a radius of 1e300), which would pass any surface.
constexpr double kToleranceShare = 1e-3;

template <class T>
ego new_object(int oclass, int mtype, ego owner, T* impl, ModelData* model) {
  ego obj = new egObject{};
  obj->magic = CAD_MAGIC;
  obj->oclass = oclass;
  obj->mtype = mtype;
  obj->owner = owner;
  obj->impl = static_cast<Impl*>(impl);
  if (model != nullptr) model->owned.push_back(obj);
  return obj;
}

void delete_object(ego obj) {
  delete static_cast<Impl*>(obj->impl);
  obj->magic = 0;
  obj->impl = nullptr;
  delete obj;
}

void delete_model(ego model) {
  auto* data = static_cast<ModelData*>(static_cast<Impl*>(model->impl));
  for (ego obj : data->owned) delete_object(obj);
  data->owned.clear();
  delete_object(model);
}

int surface_kind(const Handle(Geom_Surface) & s) {
  if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return CAD_PLANE;
  if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return CAD_SPHERICAL;
  if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return CAD_CYLINDRICAL;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution))) return CAD_REVOLUTION;
  if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return CAD_TOROIDAL;
  if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return CAD_CONICAL;
  if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) return CAD_EXTRUSION;
  if (s->IsKind(STANDARD_TYPE(Geom_BezierSurface))) return CAD_BEZIER_SURFACE;
  if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) return CAD_BSPLINE_SURFACE;
  if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return CAD_OFFSET_SURFACE;
  if (s->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface))) return CAD_TRIMMED_SURFACE;
  return CAD_OTHER_GEOM;
}

int curve_kind(const Handle(Geom_Curve) & c) {
  if (c->IsKind(STANDARD_TYPE(Geom_Line))) return CAD_LINE;
  if (c->IsKind(STANDARD_TYPE(Geom_Circle))) return CAD_CIRCLE;
  if (c->IsKind(STANDARD_TYPE(Geom_Ellipse))) return CAD_ELLIPSE;
  if (c->IsKind(STANDARD_TYPE(Geom_Parabola))) return CAD_PARABOLA;
  if (c->IsKind(STANDARD_TYPE(Geom_Hyperbola))) return CAD_HYPERBOLA;
  if (c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) return CAD_TRIMMED;
  if (c->IsKind(STANDARD_TYPE(Geom_BezierCurve))) return CAD_BEZIER;
  if (c->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) return CAD_BSPLINE;
  if (c->IsKind(STANDARD_TYPE(Geom_OffsetCurve))) return CAD_OFFSET;
  return CAD_OTHER_GEOM;
}

// Geometry objects, with the objects of the geometry they are built on (the basis of a trimmed
// or offset curve or surface, the generating curve of a swept surface), made once at opening so
// that the objects never change afterwards.
ego curve_object(const Handle(Geom_Curve) & c, ego model, ModelData* md) {
  auto* cd = new CurveData;
  cd->curve = c;
  ego obj = new_object(CAD_CURVE, curve_kind(c), model, cd, md);
  if (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) {
    cd->ref = curve_object(t->BasisCurve(), model, md);
  } else if (auto o = Handle(Geom_OffsetCurve)::DownCast(c)) {
    cd->ref = curve_object(o->BasisCurve(), model, md);
  }
  return obj;
}

ego surface_object(const Handle(Geom_Surface) & s, ego model, ModelData* md) {
  auto* sd = new SurfaceData;
  sd->surface = s;
  ego obj = new_object(CAD_SURFACE, surface_kind(s), model, sd, md);
  if (auto r = Handle(Geom_SurfaceOfRevolution)::DownCast(s)) {
    sd->ref = curve_object(r->BasisCurve(), model, md);
  } else if (auto e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s)) {
    sd->ref = curve_object(e->BasisCurve(), model, md);
  } else if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) {
    sd->ref = surface_object(t->BasisSurface(), model, md);
  } else if (auto o = Handle(Geom_OffsetSurface)::DownCast(s)) {
    sd->ref = surface_object(o->BasisSurface(), model, md);
  }
  return obj;
}

// Orders the edges of a wire along the wire; the plain exploration order when the wire cannot
// be walked (open or badly connected wires).
void loop_edges(const TopoDS_Wire& wire, const TopoDS_Face& face,
                const TopTools_IndexedMapOfShape& emap, const BodyData& body, LoopData* loop) {
  try {
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
      const int k = emap.FindIndex(it.Current());
      if (k < 1) continue;
      loop->edges.push_back(body.edges[k - 1]);
      loop->senses.push_back(it.Current().Orientation() == TopAbs_REVERSED ? CAD_REVERSE
                                                                           : CAD_FORWARD);
    }
  } catch (const Standard_Failure&) {
    loop->edges.clear();
    loop->senses.clear();
  }
  if (!loop->edges.empty()) return;
  for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
    const int k = emap.FindIndex(it.Current());
    if (k < 1) continue;
    loop->edges.push_back(body.edges[k - 1]);
    loop->senses.push_back(it.Current().Orientation() == TopAbs_REVERSED ? CAD_REVERSE
                                                                         : CAD_FORWARD);
  }
}

// The kernel's readers colour their messages: only a terminal gets the escapes, not a log
// written to a file or a pipe.
void kernel_messages_coloured_on_terminal() {
  const bool terminal = isatty(dravik::detail::run_stream_descriptor(1)) != 0;
  const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
  for (Message_SequenceOfPrinters::Iterator it(messenger->Printers()); it.More(); it.Next())
    if (auto printer = Handle(Message_PrinterOStream)::DownCast(it.Value()))
      printer->SetToColorize(terminal);
}

// Without squares: points of a damaged radius (1e300) are still some finite distance apart.
double apart(const gp_Pnt& a, const gp_Pnt& b) {
  return std::hypot(a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z());
}

// The gap a body of this size lets pass between two representations of one point, under an
// entity of this tolerance. NaN and infinite tolerances count as the cap.
double allowed_gap(double tolerance, double size) {
  return std::max(kEdgeShare * size, std::min(kToleranceShare * size, kEdgeSlack * tolerance));
}

bool finite3(const gp_Pnt& p) {
  return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

// A NaN or an infinity in a curve or a surface sends every search on it astray (an octree
// split for ever): such a body is refused before any use, naming the first such entity.
bool body_finite(const BodyData& bd, int ibody, std::string& why) {
  char what[96] = "";
  for (size_t i = 0; i < bd.nodes.size() && what[0] == '\0'; ++i) {
    const double* x = data_of<NodeData>(bd.nodes[i], CAD_NODE)->xyz;
    if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2]))
      std::snprintf(what, sizeof what, "NODE %zu", i + 1);
  }
  for (size_t i = 0; i < bd.edges.size() && what[0] == '\0'; ++i) {
    const auto* ed = data_of<EdgeData>(bd.edges[i], CAD_EDGE);
    const double t0 = ed->range[0], t1 = ed->range[1];
    bool ok = std::isfinite(t0) && std::isfinite(t1);
    if (ok && !ed->curve.IsNull())
      for (double t : {t0, 0.5 * (t0 + t1), t1}) ok = ok && finite3(ed->curve->Value(t));
    if (!ok) std::snprintf(what, sizeof what, "EDGE %zu", i + 1);
  }
  for (size_t i = 0; i < bd.faces.size() && what[0] == '\0'; ++i) {
    const auto* fd = data_of<FaceData>(bd.faces[i], CAD_FACE);
    const double* b = fd->box;
    bool ok =
        std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
    if (ok && !fd->surface.IsNull())
      ok = finite3(fd->surface->Value(0.5 * (b[0] + b[1]), 0.5 * (b[2] + b[3])));
    for (TopExp_Explorer it(fd->face, TopAbs_EDGE); ok && it.More(); it.Next()) {
      double f = 0, l = 0;
      const Handle(Geom2d_Curve) c =
          BRep_Tool::CurveOnSurface(TopoDS::Edge(it.Current()), fd->face, f, l);
      if (c.IsNull()) continue;
      ok = std::isfinite(f) && std::isfinite(l);
      for (double t : {f, 0.5 * (f + l), l}) {
        if (!ok) break;
        const gp_Pnt2d p = c->Value(t);
        ok = std::isfinite(p.X()) && std::isfinite(p.Y());
      }
    }
    if (!ok)
      std::snprintf(what, sizeof what, "FACE %zu (ITS SURFACE OR THE CURVES OF ITS EDGES)", i + 1);
  }
  if (what[0] == '\0') return true;
  why = "BODY " + std::to_string(ibody) + ", " + what + ": GEOMETRY IS NOT FINITE";
  return false;
}

// Two nodes of one body at one place (a damaged coordinate): the edges between them collapse,
// and every mesher after them meets identical points. Such a body is refused before meshing.
bool body_nodes_apart(const BodyData& bd, int ibody, std::string& why) {
  const size_t n = bd.nodes.size();
  if (n < 2) return true;
  std::vector<std::pair<double, size_t>> by_x(n);
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (size_t i = 0; i < n; ++i) {
    const double* x = data_of<NodeData>(bd.nodes[i], CAD_NODE)->xyz;
    by_x[i] = {x[0], i};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], x[k]), hi[k] = std::max(hi[k], x[k]);
  }
  const double eps =
      1e-12 * std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-300 / 1e-12});
  std::sort(by_x.begin(), by_x.end());
  for (size_t a = 0; a < n; ++a) {
    const double* p = data_of<NodeData>(bd.nodes[by_x[a].second], CAD_NODE)->xyz;
    for (size_t b = a + 1; b < n && by_x[b].first - by_x[a].first <= eps; ++b) {
      const double* q = data_of<NodeData>(bd.nodes[by_x[b].second], CAD_NODE)->xyz;
      if (std::fabs(p[1] - q[1]) > eps || std::fabs(p[2] - q[2]) > eps) continue;
      const size_t i = std::min(by_x[a].second, by_x[b].second) + 1;
      const size_t j = std::max(by_x[a].second, by_x[b].second) + 1;
      why = "BODY " + std::to_string(ibody) + ", NODES " + std::to_string(i) + " AND " +
            std::to_string(j) + " ARE AT ONE PLACE: ITS POINTS COLLAPSE";
      return false;
    }
  }
  return true;
}

// A face whose parameters run far past its surface's range (more than a period around a closed
// direction, past the bounds of a bounded one): its quadtree would be split for ever chasing the
// surface round and round.
bool face_within_range(const FaceData& fd, int ibody, int iface, std::string& why) {
  const Handle(Geom_Surface)& s = fd.surface;
  if (s.IsNull()) return true;
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  s->Bounds(lo[0], hi[0], lo[1], hi[1]);
  const bool periodic[2] = {s->IsUPeriodic() == Standard_True, s->IsVPeriodic() == Standard_True};
  for (int k = 0; k < 2; ++k) {
    const double a = fd.box[2 * k], b = fd.box[2 * k + 1];
    double from = lo[k], to = hi[k];
    if (periodic[k]) {
      // Any period will do, one at most.
      from = a, to = a + (k == 0 ? s->UPeriod() : s->VPeriod());
    } else if (Precision::IsInfinite(from) || Precision::IsInfinite(to)) {
      continue;
    }
    const double slack = kRangeSlack * (to - from);
    if (a >= from - slack && b <= to + slack) continue;
    char range[96];
    if (periodic[k])
      std::snprintf(range, sizeof range, "A PERIOD OF %.9g", to - from);
    else
      std::snprintf(range, sizeof range, "%.9g TO %.9g", from, to);
    char text[256];
    std::snprintf(text, sizeof text,
                  "BODY %d, FACE %d: ITS %c PARAMETERS RUN FROM %.9g TO %.9g, FAR OUTSIDE ITS "
                  "SURFACE'S RANGE (%s)",
                  ibody, iface, k == 0 ? 'U' : 'V', a, b, range);
    why = text;
    return false;
  }
  return true;
}

// Two parameter ranges that are one, up to the digits a text file keeps.
bool ranges_agree(double a0, double a1, double b0, double b1) {
  const double slack =
      1e-9 * std::max({1.0, std::fabs(a0), std::fabs(a1), std::fabs(b0), std::fabs(b1)});
  return std::fabs(a0 - b0) <= slack && std::fabs(a1 - b1) <= slack;
}

// The points of an edge as its face's surface gives them (through the edge's curve in the
// face's parameters) against the edge's own 3D curve: the face mesher joins the two, so a
// surface that does not pass through its edges (a radius or a parameter damaged on one side)
// gives a mesh of neither.
bool edges_on_face(const FaceData& fd, const TopTools_IndexedMapOfShape& emap, double size,
                   int ibody, int iface, std::string& why) {
  if (fd.surface.IsNull()) return true;
  for (TopExp_Explorer it(fd.face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    double f = 0, l = 0;
    const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, fd.face, f, l);
    if (pc.IsNull()) continue;
    const bool degenerate = BRep_Tool::Degenerated(edge) == Standard_True;
    double f3 = 0, l3 = 0;
    const Handle(Geom_Curve) c = degenerate ? nullptr : BRep_Tool::Curve(edge, f3, l3);
    if (!degenerate && c.IsNull()) continue;
    // An edge flagged as one range on all its curves is read at the parameters of its 3D curve
    // on every face: a curve on the face over another range (a range changed on one side) leads
    // the face mesher off the edge's ends.
    if (!degenerate && BRep_Tool::SameRange(edge) == Standard_True && !ranges_agree(f, l, f3, l3)) {
      char text[320];
      std::snprintf(text, sizeof text,
                    "BODY %d, FACE %d: ITS EDGE %d RUNS FROM %.9g TO %.9g ON THE FACE AND FROM "
                    "%.9g TO %.9g ON ITS CURVE, WHICH THE FILE SAYS ARE ONE RANGE",
                    ibody, iface, emap.FindIndex(edge), f, l, f3, l3);
      why = text;
      return false;
    }
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(edge, v1, v2);
    if (degenerate && v1.IsNull()) continue;
    const bool same = BRep_Tool::SameParameter(edge) == Standard_True;
    const double limit = allowed_gap(BRep_Tool::Tolerance(edge), size);
    double worst = 0;
    for (int k = 0; k <= kEdgeSamples; ++k) {
      const double t = f + (l - f) * k / kEdgeSamples;
      const gp_Pnt2d uv = pc->Value(t);
      const gp_Pnt on = fd.surface->Value(uv.X(), uv.Y());
      double d = 0;
      if (degenerate) {
        d = apart(on, BRep_Tool::Pnt(v1));
      } else if (same) {
        d = apart(on, c->Value(t));
      } else {
        GeomAPI_ProjectPointOnCurve near(on, c, f3, l3);
        d = near.NbPoints() > 0 ? near.LowerDistance() : HUGE_VAL;
      }
      worst = std::max(worst, d);
    }
    if (worst <= limit) continue;
    char text[256];
    std::snprintf(text, sizeof text,
                  "BODY %d, FACE %d: ITS SURFACE PASSES %.3g FROM ITS EDGE %d: THE EDGE'S CURVES "
                  "AND THE SURFACE THEY BOUND DISAGREE",
                  ibody, iface, worst, emap.FindIndex(edge));
    why = text;
    return false;
  }
  return true;
}

// Each edge's curve and nodes, and the ends of the curve against the nodes it names: the mesher
// starts the edge at its nodes, so a node moved off its edges puts a mesh vertex off the model.
bool nodes_on_edges(const BodyData& bd, double size, int ibody, std::string& why) {
  for (size_t i = 0; i < bd.edges.size(); ++i) {
    const auto* ed = data_of<EdgeData>(bd.edges[i], CAD_EDGE);
    if (bd.edges[i]->mtype == CAD_DEGENERATE) continue;
    // An edge that bounds a face has a curve and ends at nodes (a closed one at one): a record
    // cut short loses them (the reader makes no curve of a circle with a null axis), and the
    // edge's line then has no points or starts at no corner.
    const char* lacks = ed->curve.IsNull() ? "NO CURVE, YET IS NOT DEGENERATE"
                        : ed->nnode == 0   ? "NO NODE AT ITS ENDS"
                                           : "";
    if (*lacks != '\0') {
      why =
          "BODY " + std::to_string(ibody) + ", EDGE " + std::to_string(i + 1) + ": IT HAS " + lacks;
      return false;
    }
    TopoDS_Vertex v[2];
    TopExp::Vertices(TopoDS::Edge(ed->edge.Oriented(TopAbs_FORWARD)), v[0], v[1]);
    for (int end = 0; end < 2; ++end) {
      if (v[end].IsNull()) continue;
      const double gap = apart(BRep_Tool::Pnt(v[end]), ed->curve->Value(ed->range[end]));
      if (gap <= allowed_gap(BRep_Tool::Tolerance(v[end]), size)) continue;
      int inode = 0;
      for (size_t k = 0; k < bd.nodes.size() && inode == 0; ++k)
        if (data_of<NodeData>(bd.nodes[k], CAD_NODE)->vertex.IsSame(v[end]))
          inode = static_cast<int>(k) + 1;
      char text[256];
      std::snprintf(text, sizeof text,
                    "BODY %d, NODE %d: IT LIES %.3g FROM THE END OF ITS EDGE %zu: THE NODE AND ITS "
                    "EDGE'S CURVE DISAGREE",
                    ibody, inode, gap, i + 1);
      why = text;
      return false;
    }
  }
  return true;
}

// Edges a shell uses an odd number of times (a seam counts twice, a degenerate edge not at all):
// none in a closed shell. The first such edge, when there is one.
int unpaired_edges(const TopoDS_Shape& shell, TopoDS_Edge* first) {
  TopTools_IndexedMapOfShape seen;
  std::vector<int> uses;
  for (TopExp_Explorer it(shell.Oriented(TopAbs_FORWARD), TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(it.Current());
    if (BRep_Tool::Degenerated(e) || e.Orientation() == TopAbs_INTERNAL ||
        e.Orientation() == TopAbs_EXTERNAL)
      continue;
    const int k = seen.Add(e);
    if (k > static_cast<int>(uses.size())) uses.push_back(0);
    ++uses[static_cast<size_t>(k - 1)];
  }
  int n = 0;
  for (size_t k = 0; k < uses.size(); ++k) {
    if (uses[k] % 2 == 0) continue;
    if (n++ == 0 && first != nullptr) *first = TopoDS::Edge(seen(static_cast<int>(k) + 1));
  }
  return n;
}

// "N OF ITS EDGES BOUND ONE FACE ONLY", in the number's grammar.
std::string edges_on_one_face(int n) {
  return std::to_string(n) + (n == 1 ? " OF ITS EDGES BOUNDS" : " OF ITS EDGES BOUND") +
         " ONE FACE ONLY";
}

// A solid bounds a volume: an edge of its shell on one face only (an edge written twice, a face
// lost) gives a surface open where the model says it is closed.
bool solid_shells_closed(const BodyData& bd, int btype, int ibody, std::string& why) {
  if (btype != CAD_SOLIDBODY) return true;
  for (TopExp_Explorer it(bd.shape, TopAbs_SHELL); it.More(); it.Next()) {
    TopoDS_Edge first;
    const int n = unpaired_edges(it.Current(), &first);
    if (n == 0) continue;
    int iedge = 0;
    for (size_t k = 0; k < bd.edges.size() && iedge == 0; ++k)
      if (data_of<EdgeData>(bd.edges[k], CAD_EDGE)->edge.IsSame(first))
        iedge = static_cast<int>(k) + 1;
    why = "BODY " + std::to_string(ibody) + ": THE SOLID'S SHELL IS OPEN: " + edges_on_one_face(n) +
          ", FIRST EDGE " + std::to_string(iedge);
    return false;
  }
  return true;
}

// The size of a body from its edges' curves alone: neither the tolerances nor a damaged surface
// (a radius of 1e300) may widen the bound the checks measure gaps against. Not squared, so that
// such a curve still gives a finite size.
double body_size(const TopoDS_Shape& body) {
  Bnd_Box box;
  TopTools_IndexedMapOfShape emap, vmap;
  TopExp::MapShapes(body, TopAbs_EDGE, emap);
  for (int i = 1; i <= emap.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(emap(i));
    if (BRep_Tool::Degenerated(e)) continue;
    double f = 0, l = 0;
    if (!BRep_Tool::Curve(e, f, l).IsNull()) BndLib_Add3dCurve::Add(BRepAdaptor_Curve(e), 0.0, box);
  }
  if (box.IsVoid()) {
    TopExp::MapShapes(body, TopAbs_VERTEX, vmap);
    for (int i = 1; i <= vmap.Extent(); ++i) box.Add(BRep_Tool::Pnt(TopoDS::Vertex(vmap(i))));
  }
  if (box.IsVoid()) return 0;
  double lo[3], hi[3];
  box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
}

// Tolerances beyond the largest gap the checks let pass: the kernel would still join edges and
// ends that far apart (a wire walked round a vertex of tolerance 1000 drops the edges it jumps),
// so they are brought down to it. Gaps the checks let pass stay within them.
void cap_tolerances(const TopoDS_Shape& body) {
  const double size = body_size(body);
  if (!std::isfinite(size) || size <= 0) return;
  ShapeFix_ShapeTolerance().LimitTolerance(body, 0.0, kToleranceShare * size);
}

// Every face of a body within its surface's range and through its edges, every node at its
// edges' ends, every shell of a solid closed.
bool body_geometry_agrees(const BodyData& bd, int btype, int ibody, std::string& why) {
  TopTools_IndexedMapOfShape emap;
  TopExp::MapShapes(bd.shape, TopAbs_EDGE, emap);
  const double size = body_size(bd.shape);
  for (size_t i = 0; i < bd.faces.size(); ++i) {
    const auto* fd = data_of<FaceData>(bd.faces[i], CAD_FACE);
    const int iface = static_cast<int>(i) + 1;
    if (!face_within_range(*fd, ibody, iface, why) ||
        !edges_on_face(*fd, emap, size, ibody, iface, why))
      return false;
  }
  return nodes_on_edges(bd, size, ibody, why) && solid_shells_closed(bd, btype, ibody, why);
}

ego build_body(const TopoDS_Shape& shape, int btype, ego model, ModelData* md) {
  auto* bd = new BodyData;
  bd->shape = shape;
  ego body = new_object(CAD_BODY, btype, model, bd, md);

  TopTools_IndexedMapOfShape vmap, emap, fmap;
  TopExp::MapShapes(shape, TopAbs_VERTEX, vmap);
  TopExp::MapShapes(shape, TopAbs_EDGE, emap);
  TopExp::MapShapes(shape, TopAbs_FACE, fmap);

  for (int i = 1; i <= vmap.Extent(); ++i) {
    auto* nd = new NodeData;
    nd->vertex = TopoDS::Vertex(vmap(i));
    const gp_Pnt p = BRep_Tool::Pnt(nd->vertex);
    nd->xyz[0] = p.X();
    nd->xyz[1] = p.Y();
    nd->xyz[2] = p.Z();
    bd->nodes.push_back(new_object(CAD_NODE, 0, model, nd, md));
  }

  for (int i = 1; i <= emap.Extent(); ++i) {
    auto* ed = new EdgeData;
    ed->edge = TopoDS::Edge(emap(i));
    BRep_Tool::Range(ed->edge, ed->range[0], ed->range[1]);
    int etype = CAD_TWONODE;
    if (BRep_Tool::Degenerated(ed->edge)) {
      etype = CAD_DEGENERATE;
    } else {
      double f, l;
      ed->curve = BRep_Tool::Curve(ed->edge, f, l);
    }
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(TopoDS::Edge(ed->edge.Oriented(TopAbs_FORWARD)), v1, v2);
    for (const TopoDS_Vertex* v : {&v1, &v2}) {
      if (v->IsNull() || (ed->nnode == 1 && v->IsSame(v1))) continue;
      ed->nodes[ed->nnode++] = bd->nodes[vmap.FindIndex(*v) - 1];
    }
    if (etype != CAD_DEGENERATE && ed->nnode == 1) etype = CAD_ONENODE;
    ego edge = new_object(CAD_EDGE, etype, model, ed, md);
    if (!ed->curve.IsNull()) edge->geom = curve_object(ed->curve, model, md);
    bd->edges.push_back(edge);
  }

  for (int i = 1; i <= fmap.Extent(); ++i) {
    auto* fd = new FaceData;
    fd->face = TopoDS::Face(fmap(i));
    fd->surface = BRep_Tool::Surface(fd->face);
    BRepTools::UVBounds(fd->face, fd->box[0], fd->box[1], fd->box[2], fd->box[3]);
    const int sense = fd->face.Orientation() == TopAbs_REVERSED ? CAD_REVERSE : CAD_FORWARD;
    ego face = new_object(CAD_FACE, sense, model, fd, md);
    if (!fd->surface.IsNull()) face->geom = surface_object(fd->surface, model, md);
    const TopoDS_Wire outer = BRepTools::OuterWire(fd->face);
    for (TopExp_Explorer it(fd->face, TopAbs_WIRE); it.More(); it.Next()) {
      const TopoDS_Wire wire = TopoDS::Wire(it.Current());
      auto* ld = new LoopData;
      loop_edges(wire, fd->face, emap, *bd, ld);
      ego loop = new_object(CAD_LOOP, wire.Closed() ? CAD_CLOSEDLOOP : CAD_OPENLOOP, model, ld, md);
      fd->loops.push_back(loop);
      fd->loop_senses.push_back(wire.IsSame(outer) ? CAD_FORWARD : CAD_REVERSE);
    }
    bd->faces.push_back(face);
  }
  return body;
}

// A file's shape, and the shells the file calls closed as the reader made them (with the file's
// label of each).
struct ShapeRead {
  TopoDS_Shape shape;
  std::vector<std::pair<std::string, TopoDS_Shape>> closed_shells;
  // Faces a STEP file bounds by a lone vertex (a sphere, a cone's apex), with the file's labels
  // of the face and the vertex, and the vertex's point: the reader rebuilds such a face from its
  // surface alone and drops the vertex, so nothing after it can compare the two.
  struct VertexLoop {
    std::string face, vertex;
    TopoDS_Shape shape;
    gp_Pnt point;
  };
  std::vector<VertexLoop> vertex_loops;
};

// The STEP reader makes a shell of a solid whose shell it finds open (one edge entity written
// twice, so two faces no longer share it), and an open shell would mesh with a mere warning. A
// shell the file calls closed and that reads back open is a damaged model.
bool declared_shells_closed(const ShapeRead& read, std::string& why) {
  for (const auto& [label, shape] : read.closed_shells) {
    for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) {
      const int n = unpaired_edges(it.Current(), nullptr);
      if (n == 0) continue;
      why = "ITS CLOSED SHELL " + label + " READS BACK OPEN: " + edges_on_one_face(n) +
            " (AN EDGE WRITTEN TWICE OR A FACE LOST)";
      return false;
    }
  }
  return true;
}

// The vertex a face is bounded by alone lies on the face's surface: a surface damaged apart from
// it (a sphere's radius changed) would give a mesh of another shape.
bool vertex_loops_on_surfaces(const ShapeRead& read, std::string& why) {
  for (const ShapeRead::VertexLoop& loop : read.vertex_loops) {
    if (loop.shape.ShapeType() != TopAbs_FACE) continue;
    const TopoDS_Face& face = TopoDS::Face(loop.shape);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) continue;
    GeomAPI_ProjectPointOnSurf near(loop.point, surface);
    const double gap = near.NbPoints() > 0 ? near.LowerDistance() : HUGE_VAL;
    if (gap <= allowed_gap(BRep_Tool::Tolerance(face), body_size(face))) continue;
    char text[256];
    std::snprintf(text, sizeof text,
                  "ITS FACE %s IS BOUNDED BY ITS VERTEX %s ALONE, WHICH LIES %.3g FROM THE FACE'S "
                  "SURFACE: THE VERTEX AND THE SURFACE DISAGREE",
                  loop.face.c_str(), loop.vertex.c_str(), gap);
    why = text;
    return false;
  }
  return true;
}

// Bodies: solids, then shells outside solids, then faces outside shells. The more precise causes
// of a body's checks are said before a shell the file calls closed reads back open.
int build_model(ego context, const ShapeRead& read, ego* model) {
  std::string& why = data_of<ContextData>(context, CAD_CONTEXT)->why;
  const TopoDS_Shape& shape = read.shape;
  auto* md = new ModelData;
  md->shape = shape;
  ego m = new_object(CAD_MODEL, 0, context, md, nullptr);
  try {
    const auto add = [&](const TopoDS_Shape& body, int btype) {
      cap_tolerances(body);
      md->bodies.push_back(build_body(body, btype, m, md));
    };
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
      add(it.Current(), CAD_SOLIDBODY);
    for (TopExp_Explorer it(shape, TopAbs_SHELL, TopAbs_SOLID); it.More(); it.Next())
      add(it.Current(), CAD_SHEETBODY);
    for (TopExp_Explorer it(shape, TopAbs_FACE, TopAbs_SHELL); it.More(); it.Next())
      add(it.Current(), CAD_FACEBODY);
    for (size_t b = 0; b < md->bodies.size(); ++b) {
      const BodyData& bd = *data_of<BodyData>(md->bodies[b], CAD_BODY);
      const int ibody = static_cast<int>(b) + 1;
      if (body_finite(bd, ibody, why) && body_nodes_apart(bd, ibody, why) &&
          body_geometry_agrees(bd, md->bodies[b]->mtype, ibody, why))
        continue;
      delete_model(m);
      return CAD_GEOMERR;
    }
    if (!vertex_loops_on_surfaces(read, why) || !declared_shells_closed(read, why)) {
      delete_model(m);
      return CAD_GEOMERR;
    }
  } catch (const Standard_Failure&) {
    delete_model(m);
    why = "THE GEOMETRY KERNEL FAILED ON ITS TOPOLOGY";
    return CAD_GEOMERR;
  }
  if (md->bodies.empty()) {
    delete_model(m);
    why = "IT HOLDS NO SHAPE";
    return CAD_EMPTY;
  }
  data_of<ContextData>(context, CAD_CONTEXT)->models.push_back(m);
  *model = m;
  return CAD_SUCCESS;
}

enum class Format { kNone, kStep, kIges, kBrep, kRefused };

Format format_of_name(const char* name) {
  const char* dot = strrchr(name, '.');
  if (dot == nullptr) return Format::kNone;
  std::string ext(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "step" || ext == "stp") return Format::kStep;
  if (ext == "iges" || ext == "igs") return Format::kIges;
  if (ext == "brep" || ext == "brp" || ext == "rle") return Format::kBrep;
  if (ext == "egads" || ext == "lite") return Format::kRefused;
  return Format::kNone;
}

Format format_of_bytes(const char* bytes, size_t n) {
  size_t i = 0;
  while (i < n && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
  const std::string head(bytes + i, std::min<size_t>(n - i, 256));
  if (head.rfind("ISO-10303-21", 0) == 0) return Format::kStep;
  if (head.find("CASCADE Topology") != std::string::npos ||
      head.find("DBRep_DrawableShape") != std::string::npos)
    return Format::kBrep;
  // IGES: fixed 80-column records, the first a start record ('S' in column 73).
  if (n >= 80 && bytes[72] == 'S') {
    const char* nl = static_cast<const char*>(memchr(bytes, '\n', std::min<size_t>(n, 84)));
    if (nl == nullptr || nl - bytes >= 80) return Format::kIges;
  }
  return Format::kNone;
}

// STEP lengths come in the file's own unit, as the mesh that goes with it does.
void keep_step_units(STEPControl_Reader& reader) {
  TColStd_SequenceOfAsciiString lengths, angles, solid_angles;
  reader.FileUnits(lengths, angles, solid_angles);
  if (lengths.Length() < 1) return;
  std::string unit = lengths.Value(1).ToCString();
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const known[] = {"MM", "M", "CM", "KM", "UM", "INCH", "FT", "MI", "MIL"};
  for (const char* k : known) {
    if (unit == k) {
      Interface_Static::SetCVal("xstep.cascade.unit", k);
      return;
    }
  }
}

// Damaged texts stop readers in ways no catch sees: the BRep reader loops for ever on a shape
// list cut short, a STEP transfer follows a null handle. So a text is read first in a child
// process under a time bound, and in the run only once that read ended well.
double read_time_bound(size_t n) { return 30.0 + 5.0 * static_cast<double>(n) / 1048576.0; }

// The words a BRep text holds besides numbers: its tables, the kinds of its shapes, the mark of a
// polygon's parameters and the end of a shape's sub-shapes. A continuity (C0 ... CN, G1, G2) may
// stand alone or follow an index with no blank.
bool brep_word(std::string_view w) {
  static constexpr std::string_view kWords[] = {"Locations",
                                                "Curve2ds",
                                                "Curves",
                                                "Polygon3D",
                                                "PolygonOnTriangulations",
                                                "Surfaces",
                                                "Triangulations",
                                                "TShapes",
                                                "Ve",
                                                "Ed",
                                                "Wi",
                                                "Fa",
                                                "Sh",
                                                "So",
                                                "CS",
                                                "Co",
                                                "p",
                                                "*"};
  for (std::string_view k : kWords)
    if (w == k) return true;
  size_t digits = 0;
  while (digits < w.size() && std::isdigit(static_cast<unsigned char>(w[digits]))) ++digits;
  const std::string_view tail = w.substr(digits);
  for (std::string_view c : {"C0", "C1", "C2", "C3", "CN", "G1", "G2"})
    if (tail == c) return true;
  return false;
}

bool brep_number(std::string_view w) {
  const std::string t(w);
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  return end != t.c_str() && *end == '\0';
}

// From its tables on, a BRep text holds numbers and the words above only. The reader turns any
// other word into a 0 where it reads a real, and stops reading in step where it reads an integer:
// either way the model it builds is not the file's.
bool brep_words_known(const char* bytes, size_t n, std::string& why) {
  const std::string_view text(bytes, n);
  size_t at = text.find("\nLocations");
  if (at == std::string_view::npos) return true;
  int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at + 1, '\n'));
  for (size_t i = at + 1; i < n;) {
    if (text[i] == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    const std::string_view w = text.substr(i, j - i);
    if (!brep_number(w) && !brep_word(w)) {
      why = "ITS BREP TEXT HOLDS '" + std::string(w.substr(0, 40)) + "' ON LINE " +
            std::to_string(line) + " WHERE A NUMBER BELONGS";
      return false;
    }
    i = j;
  }
  return true;
}

int read_brep_text(const char* bytes, size_t n, TopoDS_Shape* shape, std::string& why) {
  try {
    std::istringstream in(std::string(bytes, n));
    BRep_Builder builder;
    BRepTools::Read(*shape, in, builder);
  } catch (const Standard_Failure&) {
    why = "THE BREP READER FAILED";
    return CAD_READERR;
  }
  if (!shape->IsNull()) return CAD_SUCCESS;
  why = "THE BREP READER FOUND NO SHAPE";
  return CAD_READERR;
}

// A text that is not whole is refused unread.
int read_brep_bytes(const char* bytes, size_t n, TopoDS_Shape* shape, std::string& why) {
  if (!dravik::detail::cad_brep_text_whole(bytes, n)) {
    why = "ITS BREP TEXT IS NOT WHOLE (A SHAPE LIST CUT SHORT)";
    return CAD_READERR;
  }
  if (!brep_words_known(bytes, n, why)) return CAD_READERR;
  if (const int st = dravik::detail::cad_trial_read(
          [&](std::string& child_why) {
            TopoDS_Shape trial;
            return read_brep_text(bytes, n, &trial, child_why);
          },
          read_time_bound(n), why);
      st != CAD_SUCCESS)
    return st;
  return read_brep_text(bytes, n, shape, why);
}

int read_brep_file(const char* name, TopoDS_Shape* shape, std::string& why) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    why = std::string("IT CANNOT BE OPENED (") + std::strerror(errno) + ")";
    return CAD_NOFILE;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "IT CANNOT BE READ THROUGH";
    return CAD_NOFILE;
  }
  return read_brep_bytes(bytes.data(), bytes.size(), shape, why);
}

void keep_units(STEPControl_Reader& reader) { keep_step_units(reader); }
void keep_units(IGESControl_Reader&) {}

// The shells a STEP file calls closed (CLOSED_SHELL), as transferred.
void keep_closed_shells(STEPControl_Reader& reader, ShapeRead* read) {
  const Handle(Interface_InterfaceModel) model = reader.Model();
  const Handle(Transfer_TransientProcess) process =
      reader.WS()->TransferReader()->TransientProcess();
  if (model.IsNull() || process.IsNull()) return;
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const Handle(Standard_Transient)& entity = model->Value(i);
    if (!entity->IsKind("StepShape_ClosedShell")) continue;
    const TopoDS_Shape shape = TransferBRep::ShapeResult(process, entity);
    if (shape.IsNull()) continue;
    const Handle(TCollection_HAsciiString) label = model->StringLabel(entity);
    read->closed_shells.emplace_back(label.IsNull() ? "" : label->ToCString(), shape);
  }
}
void keep_closed_shells(IGESControl_Reader&, ShapeRead*) {}

// The faces a STEP file bounds by a vertex alone, as transferred, with the vertex's point in the
// units of the transfer.
void keep_vertex_loops(STEPControl_Reader& reader, ShapeRead* read) {
  const Handle(Interface_InterfaceModel) model = reader.Model();
  const Handle(Transfer_TransientProcess) process =
      reader.WS()->TransferReader()->TransientProcess();
  if (model.IsNull() || process.IsNull()) return;
  const auto label = [&](const Handle(Standard_Transient) & entity) {
    const Handle(TCollection_HAsciiString) l = model->StringLabel(entity);
    return std::string(l.IsNull() ? "" : l->ToCString());
  };
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const auto face = Handle(StepShape_FaceSurface)::DownCast(model->Value(i));
    if (face.IsNull()) continue;
    for (int b = 1; b <= face->NbBounds(); ++b) {
      const Handle(StepShape_FaceBound) bound = face->BoundsValue(b);
      if (bound.IsNull()) continue;
      const auto loop = Handle(StepShape_VertexLoop)::DownCast(bound->Bound());
      if (loop.IsNull()) continue;
      const auto vertex = Handle(StepShape_VertexPoint)::DownCast(loop->LoopVertex());
      if (vertex.IsNull()) continue;
      const auto point = Handle(StepGeom_CartesianPoint)::DownCast(vertex->VertexGeometry());
      if (point.IsNull()) continue;
      const Handle(Geom_CartesianPoint) at = StepToGeom::MakeCartesianPoint(point);
      const TopoDS_Shape shape = TransferBRep::ShapeResult(process, face);
      if (at.IsNull() || shape.IsNull()) continue;
      read->vertex_loops.push_back({label(face), label(vertex), shape, at->Pnt()});
    }
  }
}
void keep_vertex_loops(IGESControl_Reader&, ShapeRead*) {}

// A reading that reported failures (syntax errors, references to entities that are not there)
// is refused before its transfer, which would build on the broken entities.
template <class Reader>
int read_exchange_file(const char* name, const char* kind, ShapeRead* read, std::string& why) {
  Reader reader;
  if (reader.ReadFile(name) != IFSelect_RetDone) {
    why = std::string("THE ") + kind + " READER CANNOT PARSE IT";
    return CAD_READERR;
  }
  if (!reader.WS()->ModelCheckList(false).IsEmpty(true)) {
    why = std::string("THE ") + kind +
          " READER REPORTS FAILURES (SYNTAX ERRORS OR UNRESOLVED REFERENCES)";
    return CAD_READERR;
  }
  keep_units(reader);
  if (reader.TransferRoots() < 1 || (read->shape = reader.OneShape()).IsNull()) {
    why = std::string("THE ") + kind + " TRANSFER GIVES NO SHAPE";
    return CAD_READERR;
  }
  keep_closed_shells(reader, read);
  keep_vertex_loops(reader, read);
  return CAD_SUCCESS;
}

int read_exchange_caught(const char* name, Format format, ShapeRead* read, std::string& why) {
  try {
    return format == Format::kStep
               ? read_exchange_file<STEPControl_Reader>(name, "STEP", read, why)
               : read_exchange_file<IGESControl_Reader>(name, "IGES", read, why);
  } catch (const Standard_Failure&) {
    why = format == Format::kStep ? "THE STEP READER FAILED" : "THE IGES READER FAILED";
    return CAD_READERR;
  }
}

int read_shape_file(const char* name, Format format, ShapeRead* read, std::string& why) {
  if (format == Format::kBrep) return read_brep_file(name, &read->shape, why);
  if (format != Format::kStep && format != Format::kIges) return CAD_FORMAT;
  if (format == Format::kStep && !dravik::detail::cad_step_file_numbers_finite(name, why))
    return CAD_READERR;
  struct stat sb {};
  const size_t n = stat(name, &sb) == 0 ? static_cast<size_t>(sb.st_size) : 0;
  if (const int st = dravik::detail::cad_trial_read(
          [&](std::string& child_why) {
            ShapeRead trial;
            return read_exchange_caught(name, format, &trial, child_why);
          },
          read_time_bound(n), why);
      st != CAD_SUCCESS)
    return st;
  return read_exchange_caught(name, format, read, why);
}

// Readers that need a file read a private copy of the bytes, removed right after.
int read_shape_bytes(const char* bytes, size_t n, Format format, ShapeRead* read,
                     std::string& why) {
  if (format == Format::kBrep) return read_brep_bytes(bytes, n, &read->shape, why);
  const char* tmp = getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                     "/dravik-cad-XXXXXX" + (format == Format::kStep ? ".step" : ".iges");
  const int fd = mkstemps(path.data(), 5);
  if (fd < 0) return CAD_NOFILE;
  size_t done = 0;
  bool ok = true;
  while (done < n) {
    const ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  if (close(fd) != 0) ok = false;
  const int status = ok ? read_shape_file(path.c_str(), format, read, why) : CAD_NOFILE;
  unlink(path.c_str());
  return status;
}

}  // namespace

namespace dravik::detail::cadk {

Handle(Geom_Surface) surface_of(ego obj) {
  if (auto* f = data_of<FaceData>(obj, CAD_FACE)) return f->surface;
  if (auto* s = data_of<SurfaceData>(obj, CAD_SURFACE)) return s->surface;
  return nullptr;
}

Handle(Geom_Curve) curve_of(ego obj) {
  if (auto* e = data_of<EdgeData>(obj, CAD_EDGE)) return e->curve;
  if (auto* c = data_of<CurveData>(obj, CAD_CURVE)) return c->curve;
  return nullptr;
}

}  // namespace dravik::detail::cadk

int EG_revision(int* major, int* minor, const char** kernel) {
  if (major != nullptr) *major = kMajor;
  if (minor != nullptr) *minor = kMinor;
  if (kernel != nullptr) *kernel = OCC_VERSION_COMPLETE;
  return CAD_SUCCESS;
}

int EG_open(ego* context) {
  if (context == nullptr) return CAD_NULLOBJ;
  kernel_messages_coloured_on_terminal();
  *context = new_object(CAD_CONTEXT, 0, nullptr, new ContextData, nullptr);
  return CAD_SUCCESS;
}

int EG_close(ego context) {
  auto* cd = data_of<ContextData>(context, CAD_CONTEXT);
  if (cd == nullptr) return context == nullptr ? CAD_NULLOBJ : CAD_NOTOBJ;
  for (ego m : cd->models) delete_model(m);
  cd->models.clear();
  delete_object(context);
  return CAD_SUCCESS;
}

int EG_loadModel(ego context, int flags, const char* name, ego* model) {
  if (model != nullptr) *model = nullptr;
  if (data_of<ContextData>(context, CAD_CONTEXT) == nullptr) return CAD_NOTOBJ;
  if (name == nullptr || model == nullptr) return CAD_NULLOBJ;
  if (flags != 0) return CAD_RANGE;
  std::string& why = data_of<ContextData>(context, CAD_CONTEXT)->why;
  why.clear();
  const Format format = format_of_name(name);
  if (format == Format::kNone || format == Format::kRefused) {
    why = "ITS EXTENSION NAMES NO FORMAT READ HERE";
    return CAD_FORMAT;
  }
  if (access(name, R_OK) != 0) {
    why = std::string("IT CANNOT BE OPENED (") + std::strerror(errno) + ")";
    return CAD_NOFILE;
  }
  ShapeRead read;
  const int status = read_shape_file(name, format, &read, why);
  if (status != CAD_SUCCESS) return status;
  return build_model(context, read, model);
}

int EG_importModel(ego context, size_t nbytes, const char* bytes, ego* model) {
  if (model != nullptr) *model = nullptr;
  if (data_of<ContextData>(context, CAD_CONTEXT) == nullptr) return CAD_NOTOBJ;
  if (bytes == nullptr || model == nullptr) return CAD_NULLOBJ;
  if (nbytes == 0) return CAD_RANGE;
  std::string& why = data_of<ContextData>(context, CAD_CONTEXT)->why;
  why.clear();
  const Format format = format_of_bytes(bytes, nbytes);
  if (format == Format::kNone) {
    why = "ITS BYTES ARE OF NO FORMAT READ HERE";
    return CAD_FORMAT;
  }
  ShapeRead read;
  const int status = read_shape_bytes(bytes, nbytes, format, &read, why);
  if (status != CAD_SUCCESS) return status;
  return build_model(context, read, model);
}

int EG_getBoundingBox(ego topo, double* bbox) {
  if (const int s = check_obj(topo); s != CAD_SUCCESS) return s;
  if (bbox == nullptr) return CAD_NULLOBJ;
  if (auto* n = data_of<NodeData>(topo, CAD_NODE)) {
    for (int k = 0; k < 3; ++k) bbox[k] = bbox[k + 3] = n->xyz[k];
    return CAD_SUCCESS;
  }
  TopoDS_Shape shape;
  if (auto* m = data_of<ModelData>(topo, CAD_MODEL))
    shape = m->shape;
  else if (auto* b = data_of<BodyData>(topo, CAD_BODY))
    shape = b->shape;
  else if (auto* f = data_of<FaceData>(topo, CAD_FACE))
    shape = f->face;
  else if (auto* e = data_of<EdgeData>(topo, CAD_EDGE))
    shape = e->edge;
  else
    return CAD_WRONGCLASS;
  try {
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, false, false);
    if (box.IsVoid()) return CAD_EMPTY;
    box.Get(bbox[0], bbox[1], bbox[2], bbox[3], bbox[4], bbox[5]);
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  return CAD_SUCCESS;
}

int EG_getTopology(ego topo, ego* geom, int* oclass, int* mtype, double* data, int* nchild,
                   ego** children, int** senses) {
  if (const int s = check_obj(topo); s != CAD_SUCCESS) return s;
  ego g = nullptr;
  int n = 0;
  ego* kids = nullptr;
  int* sns = nullptr;
  switch (topo->oclass) {
    case CAD_MODEL: {
      auto* m = data_of<ModelData>(topo, CAD_MODEL);
      n = static_cast<int>(m->bodies.size());
      kids = m->bodies.data();
      break;
    }
    case CAD_BODY:
      break;
    case CAD_FACE: {
      auto* f = data_of<FaceData>(topo, CAD_FACE);
      g = topo->geom;
      if (data != nullptr) std::copy(f->box, f->box + 4, data);
      n = static_cast<int>(f->loops.size());
      kids = f->loops.data();
      sns = f->loop_senses.data();
      break;
    }
    case CAD_LOOP: {
      auto* l = data_of<LoopData>(topo, CAD_LOOP);
      n = static_cast<int>(l->edges.size());
      kids = l->edges.data();
      sns = l->senses.data();
      break;
    }
    case CAD_EDGE: {
      auto* e = data_of<EdgeData>(topo, CAD_EDGE);
      g = topo->geom;
      if (data != nullptr) std::copy(e->range, e->range + 2, data);
      n = e->nnode;
      kids = e->nodes;
      break;
    }
    case CAD_NODE: {
      auto* v = data_of<NodeData>(topo, CAD_NODE);
      if (data != nullptr) std::copy(v->xyz, v->xyz + 3, data);
      break;
    }
    default:
      return CAD_WRONGCLASS;
  }
  if (geom != nullptr) *geom = g;
  if (oclass != nullptr) *oclass = topo->oclass;
  if (mtype != nullptr) *mtype = topo->mtype;
  if (nchild != nullptr) *nchild = n;
  if (children != nullptr) *children = n > 0 ? kids : nullptr;
  if (senses != nullptr) *senses = n > 0 ? sns : nullptr;
  return CAD_SUCCESS;
}

int EG_getBodyTopos(ego body, ego ref, int oclass, int* ntopos, ego** topos) {
  if (ntopos != nullptr) *ntopos = 0;
  if (topos != nullptr) *topos = nullptr;
  auto* b = data_of<BodyData>(body, CAD_BODY);
  if (b == nullptr) return check_obj(body) == CAD_SUCCESS ? CAD_WRONGCLASS : check_obj(body);
  if (ntopos == nullptr) return CAD_NULLOBJ;
  const std::vector<ego>* all = nullptr;
  TopAbs_ShapeEnum kind;
  if (oclass == CAD_FACE) {
    all = &b->faces;
    kind = TopAbs_FACE;
  } else if (oclass == CAD_EDGE) {
    all = &b->edges;
    kind = TopAbs_EDGE;
  } else if (oclass == CAD_NODE) {
    all = &b->nodes;
    kind = TopAbs_VERTEX;
  } else {
    return CAD_WRONGCLASS;
  }
  std::vector<ego> list;
  if (ref == nullptr) {
    list = *all;
  } else {
    TopoDS_Shape within;
    if (auto* f = data_of<FaceData>(ref, CAD_FACE))
      within = f->face;
    else if (auto* e = data_of<EdgeData>(ref, CAD_EDGE))
      within = e->edge;
    else
      return check_obj(ref) == CAD_SUCCESS ? CAD_WRONGCLASS : check_obj(ref);
    if (ref->owner != body->owner) return CAD_RANGE;
    TopTools_IndexedMapOfShape sub;
    TopExp::MapShapes(within, kind, sub);
    for (ego t : *all) {
      const TopoDS_Shape* s = nullptr;
      if (oclass == CAD_FACE)
        s = &data_of<FaceData>(t, CAD_FACE)->face;
      else if (oclass == CAD_EDGE)
        s = &data_of<EdgeData>(t, CAD_EDGE)->edge;
      else
        s = &data_of<NodeData>(t, CAD_NODE)->vertex;
      if (sub.Contains(*s)) list.push_back(t);
    }
  }
  *ntopos = static_cast<int>(list.size());
  if (topos == nullptr || list.empty()) return CAD_SUCCESS;
  auto* out = static_cast<ego*>(malloc(list.size() * sizeof(ego)));
  if (out == nullptr) {
    *ntopos = 0;
    return CAD_MALLOC;
  }
  std::copy(list.begin(), list.end(), out);
  *topos = out;
  return CAD_SUCCESS;
}

void EG_free(void* ptr) { free(ptr); }

int EG_attributeRet(ego obj, const char* name, int* atype, int* len, const int** ints,
                    const double** reals, const char** str) {
  if (const int s = check_obj(obj); s != CAD_SUCCESS) return s;
  if (name == nullptr) return CAD_NULLOBJ;
  const auto* data = static_cast<const Impl*>(obj->impl);
  for (const auto& [key, values] : data->int_attributes) {
    if (key != name) continue;
    if (atype != nullptr) *atype = CAD_ATTRINT;
    if (len != nullptr) *len = static_cast<int>(values.size());
    if (ints != nullptr) *ints = values.data();
    if (reals != nullptr) *reals = nullptr;
    if (str != nullptr) *str = nullptr;
    return CAD_SUCCESS;
  }
  return CAD_NOTFOUND;
}

namespace dravik::detail {

bool cad_brep_text_whole(const char* bytes, size_t n) {
  const std::string_view text(bytes, n);
  const size_t at = text.find("\nTShapes ");
  if (at == std::string_view::npos) return false;
  size_t pos = at + 9;
  long count = 0;
  while (pos < n && std::isdigit(static_cast<unsigned char>(text[pos])) && count < 1000000000L)
    count = 10 * count + (text[pos++] - '0');
  if (count < 1) return false;
  // Each shape ends its sub-shape line with "*"; the root follows the last.
  long ended = 0;
  size_t root = std::string_view::npos;
  for (size_t line = text.find('\n', pos); line != std::string_view::npos && line + 1 < n;) {
    const size_t start = line + 1, stop = std::min(text.find('\n', start), n);
    std::string_view l = text.substr(start, stop - start);
    while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.remove_suffix(1);
    if (!l.empty() && l.back() == '*') {
      ++ended;
      root = std::string_view::npos;
    } else if (!l.empty() && ended == count && root == std::string_view::npos) {
      root = start;
    } else if (!l.empty() && ended == count) {
      return false;  // more than the root after the shapes
    }
    line = stop < n ? stop : std::string_view::npos;
  }
  if (ended != count || root == std::string_view::npos) return false;
  char sign = 0;
  long index = 0, location = -1;
  char tail = 0;
  const std::string line(text.substr(root, std::min(text.find('\n', root), n) - root));
  if (std::sscanf(line.c_str(), " %c%ld %ld %c", &sign, &index, &location, &tail) != 3)
    return false;
  return (sign == '+' || sign == '-') && index >= 1 && index <= count && location >= 0;
}

int cad_brep_trial_read(const char* bytes, size_t n, double seconds) {
  std::string why;
  return cad_trial_read(
      [&](std::string& child_why) {
        TopoDS_Shape shape;
        return read_brep_text(bytes, n, &shape, child_why);
      },
      seconds, why);
}

int cad_trial_read(const std::function<int(std::string& why)>& reader, double seconds,
                   std::string& why) {
  // The child writes nothing the parent had buffered; it sends back how its read ended (a
  // first byte, then why it failed), which is all the parent knows of it when a handler of the
  // host's takes the child's status.
  std::fflush(nullptr);
  const ChildReaping reaping;
  // Close-on-exec: no program the host starts meanwhile holds the pipe open.
  ChildEnd end;
  if (!end.open()) {
    why = "NO CHILD PROCESS CAN READ IT (NO PIPE)";
    return CAD_READERR;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    why = "NO CHILD PROCESS CAN READ IT (NO FORK)";
    return CAD_READERR;
  }
  if (child == 0) {
    end_with_parent(parent);
    // The run's handlers would take the child's fault for the run's and jump back into it.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGINT, SIGTERM, SIGQUIT, SIGHUP})
      signal(sig, SIG_DFL);
    // A reader that crashes is a refused file, not a core in the user's folder.
    const struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const int said = end.child_side();
    int st = CAD_READERR;
    std::string child_why;
    try {
      st = reader(child_why);
    } catch (...) {
      st = CAD_READERR;
    }
    std::fflush(nullptr);
    const std::string record = (st == CAD_SUCCESS ? "R" : "F") + child_why.substr(0, 512);
    if (write(said, record.data(), record.size()) < 0) st = CAD_READERR;
    _exit(st == CAD_SUCCESS ? 0 : 1);
  }
  end.parent_side();
  const auto start = std::chrono::steady_clock::now();
  int status = 0, result = CAD_SUCCESS;
  bool taken = false;  // the status went to another part of the process
  for (int wait_us = 1000;; wait_us = std::min(2 * wait_us, 100000)) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno == ECHILD) {
      taken = true;
      break;
    }
    if (done < 0 && errno != EINTR) {
      result = CAD_READERR;
      why = "ITS READING CHILD PROCESS WAS LOST";
      break;
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (spent.count() > seconds) {
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      result = CAD_TIMEOUT;
      why = "ITS READER DID NOT END IN TIME";
      break;
    }
    usleep(static_cast<useconds_t>(wait_us));
  }
  char sent[514];
  const ssize_t got = end.record(sent, sizeof sent - 1);
  if (result != CAD_SUCCESS) return result;
  const bool read_whole = got > 0 && sent[0] == 'R';
  const std::string said = got > 1 ? std::string(sent + 1, static_cast<size_t>(got - 1)) : "";
  if (taken) {
    if (read_whole) return CAD_SUCCESS;
    if (got > 0 && sent[0] == 'F')
      why = said.empty() ? "ITS READER FAILED" : said;
    else
      why = "ITS READER ENDED ON A SIGNAL (ITS STATUS WAS TAKEN BY ANOTHER PART OF THE PROCESS)";
    return CAD_READERR;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && read_whole) return CAD_SUCCESS;
  if (WIFSIGNALED(status)) {
    why = std::string("ITS READER ENDED ON SIGNAL ") + std::to_string(WTERMSIG(status)) + " (" +
          strsignal(WTERMSIG(status)) + ")";
  } else {
    why = said.empty() ? "ITS READER FAILED" : said;
  }
  return CAD_READERR;
}

const char* cad_read_failure(ego context) {
  const auto* cd = data_of<ContextData>(context, CAD_CONTEXT);
  return cd != nullptr ? cd->why.c_str() : "";
}

int cad_set_int_attribute(ego obj, const char* name, const int* values, int n) {
  if (const int s = check_obj(obj); s != CAD_SUCCESS) return s;
  if (name == nullptr || obj->impl == nullptr || n < 0 || (n > 0 && values == nullptr))
    return CAD_NULLOBJ;
  auto& list = static_cast<Impl*>(obj->impl)->int_attributes;
  std::vector<int> v(values, values + n);
  for (auto& [key, old] : list)
    if (key == name) {
      old = std::move(v);
      return CAD_SUCCESS;
    }
  list.emplace_back(name, std::move(v));
  return CAD_SUCCESS;
}

}  // namespace dravik::detail
