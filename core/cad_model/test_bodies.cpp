// Analytic bodies built from primitives, written as a BRep file: models for the tests of the
// CAD code that need no outside file.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>
#include <sstream>
#include <string>
#include <vector>

#include "core/cad_model/model.h"

namespace {

// One recipe item: a primitive name and its numbers, exactly as many as it takes.
bool make_item(const std::string& item, TopoDS_Shape* shape) {
  std::istringstream in(item);
  std::string kind;
  if (!(in >> kind)) return false;
  std::vector<double> a;
  for (double x; in >> x;) a.push_back(x);
  if (!in.eof()) return false;
  if (kind == "box" && a.size() == 6) {
    *shape = BRepPrimAPI_MakeBox(gp_Pnt(a[0], a[1], a[2]), a[3], a[4], a[5]).Solid();
  } else if (kind == "cylinder" && a.size() == 5) {
    *shape =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(a[0], a[1], a[2]), gp::DZ()), a[3], a[4]).Solid();
  } else if (kind == "sphere" && a.size() == 4) {
    *shape = BRepPrimAPI_MakeSphere(gp_Pnt(a[0], a[1], a[2]), a[3]).Solid();
  } else if ((kind == "rect" || kind == "rect-flip") && a.size() == 5) {
    const gp_Pln plane(gp_Ax3(gp_Pnt(a[0], a[1], a[2]), gp::DZ(), gp::DX()));
    *shape = BRepBuilderAPI_MakeFace(plane, 0.0, a[3], 0.0, a[4]).Face();
    if (kind == "rect-flip") shape->Reverse();
  } else if (kind == "ellipse" && a.size() == 5) {
    const gp_Elips e(gp_Ax2(gp_Pnt(a[0], a[1], a[2]), gp::DZ(), gp::DX()), a[3], a[4]);
    *shape = BRepBuilderAPI_MakeFace(
                 BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(e).Edge()).Wire(), true)
                 .Face();
  } else {
    return false;
  }
  return !shape->IsNull();
}

}  // namespace

namespace dravik::detail {

int cad_write_test_model(const char* path, const char* recipe) {
  if (path == nullptr || recipe == nullptr) return CAD_NULLOBJ;
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  int count = 0;
  try {
    std::istringstream items(recipe);
    for (std::string item; std::getline(items, item, ';');) {
      if (item.find_first_not_of(" \t\n") == std::string::npos) continue;
      TopoDS_Shape shape;
      if (!make_item(item, &shape)) return CAD_FORMAT;
      builder.Add(all, shape);
      ++count;
    }
  } catch (const Standard_Failure&) {
    return CAD_FORMAT;
  }
  if (count == 0) return CAD_FORMAT;
  return BRepTools::Write(all, path) ? CAD_SUCCESS : CAD_NOFILE;
}

}  // namespace dravik::detail
