// Definitions of curves and surfaces in flat arrays, for the code that differentiates them itself.
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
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
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <cstdlib>
#include <vector>

#include "core/cad_model/model_impl.h"

using namespace dravik::detail::cadk;

namespace {

struct Geometry {
  int oclass = CAD_SURFACE;
  int mtype = 0;
  ego ref = nullptr;
  std::vector<int> header;
  std::vector<double> data;

  void xyz(const gp_XYZ& p) { data.insert(data.end(), {p.X(), p.Y(), p.Z()}); }
  void frame(const gp_Ax2& a) {
    xyz(a.Location().XYZ());
    xyz(a.XDirection().XYZ());
    xyz(a.YDirection().XYZ());
  }
  void frame3(const gp_Ax3& a) {
    xyz(a.Location().XYZ());
    xyz(a.XDirection().XYZ());
    xyz(a.YDirection().XYZ());
    xyz(a.Direction().XYZ());
  }
};

void bspline_curve(Handle(Geom_BSplineCurve) c, Geometry* g) {
  if (c->IsPeriodic()) {
    c = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
    c->SetNotPeriodic();
  }
  const int p = c->Degree(), n = c->NbPoles();
  TColStd_Array1OfReal knots(1, c->NbPoles() + p + 1);
  c->KnotSequence(knots);
  g->header = {c->IsRational() ? 2 : 0, p, n, knots.Length()};
  for (int i = 1; i <= knots.Length(); ++i) g->data.push_back(knots(i));
  for (int i = 1; i <= n; ++i) g->xyz(c->Pole(i).XYZ());
  if (c->IsRational()) {
    for (int i = 1; i <= n; ++i) g->data.push_back(c->Weight(i));
  }
}

void bspline_surface(Handle(Geom_BSplineSurface) s, Geometry* g) {
  if (s->IsUPeriodic() || s->IsVPeriodic()) {
    s = Handle(Geom_BSplineSurface)::DownCast(s->Copy());
    if (s->IsUPeriodic()) s->SetUNotPeriodic();
    if (s->IsVPeriodic()) s->SetVNotPeriodic();
  }
  const int p = s->UDegree(), q = s->VDegree(), nu = s->NbUPoles(), nv = s->NbVPoles();
  TColStd_Array1OfReal uk(1, nu + p + 1), vk(1, nv + q + 1);
  s->UKnotSequence(uk);
  s->VKnotSequence(vk);
  const bool rational = s->IsURational() || s->IsVRational();
  g->header = {rational ? 2 : 0, p, nu, uk.Length(), q, nv, vk.Length()};
  for (int i = 1; i <= uk.Length(); ++i) g->data.push_back(uk(i));
  for (int i = 1; i <= vk.Length(); ++i) g->data.push_back(vk(i));
  for (int j = 1; j <= nv; ++j) {
    for (int i = 1; i <= nu; ++i) g->xyz(s->Pole(i, j).XYZ());
  }
  if (!rational) return;
  for (int j = 1; j <= nv; ++j) {
    for (int i = 1; i <= nu; ++i) g->data.push_back(s->Weight(i, j));
  }
}

void describe_curve(const Handle(Geom_Curve) & c, ego ref, Geometry* g) {
  g->oclass = CAD_CURVE;
  g->ref = ref;
  if (auto l = Handle(Geom_Line)::DownCast(c)) {
    g->mtype = 1;
    g->xyz(l->Position().Location().XYZ());
    g->xyz(l->Position().Direction().XYZ());
  } else if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
    g->mtype = 2;
    g->frame(ci->Position());
    g->data.push_back(ci->Radius());
  } else if (auto e = Handle(Geom_Ellipse)::DownCast(c)) {
    g->mtype = 3;
    g->frame(e->Position());
    g->data.insert(g->data.end(), {e->MajorRadius(), e->MinorRadius()});
  } else if (auto pa = Handle(Geom_Parabola)::DownCast(c)) {
    g->mtype = 4;
    g->frame(pa->Position());
    g->data.push_back(pa->Focal());
  } else if (auto h = Handle(Geom_Hyperbola)::DownCast(c)) {
    g->mtype = 5;
    g->frame(h->Position());
    g->data.insert(g->data.end(), {h->MajorRadius(), h->MinorRadius()});
  } else if (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) {
    g->mtype = 6;
    g->data = {t->FirstParameter(), t->LastParameter()};
  } else if (auto b = Handle(Geom_BezierCurve)::DownCast(c)) {
    g->mtype = 7;
    g->header = {b->IsRational() ? 2 : 0, b->Degree(), b->NbPoles()};
    for (int i = 1; i <= b->NbPoles(); ++i) g->xyz(b->Pole(i).XYZ());
    if (b->IsRational()) {
      for (int i = 1; i <= b->NbPoles(); ++i) g->data.push_back(b->Weight(i));
    }
  } else if (auto bs = Handle(Geom_BSplineCurve)::DownCast(c)) {
    g->mtype = 8;
    bspline_curve(bs, g);
  } else if (auto o = Handle(Geom_OffsetCurve)::DownCast(c)) {
    g->mtype = 9;
    g->xyz(o->Direction().XYZ());
    g->data.push_back(o->Offset());
  }
}

void describe_surface(const Handle(Geom_Surface) & s, ego ref, Geometry* g) {
  g->oclass = CAD_SURFACE;
  g->ref = ref;
  if (auto pl = Handle(Geom_Plane)::DownCast(s)) {
    g->mtype = 1;
    g->xyz(pl->Position().Location().XYZ());
    g->xyz(pl->Position().XDirection().XYZ());
    g->xyz(pl->Position().YDirection().XYZ());
  } else if (auto sp = Handle(Geom_SphericalSurface)::DownCast(s)) {
    // Evaluation rebuilds z as x cross y: an indirect frame is told by the sign of the radius.
    g->mtype = 2;
    g->xyz(sp->Position().Location().XYZ());
    g->xyz(sp->Position().XDirection().XYZ());
    g->xyz(sp->Position().YDirection().XYZ());
    g->data.push_back(sp->Position().Direct() ? sp->Radius() : -sp->Radius());
  } else if (auto cy = Handle(Geom_CylindricalSurface)::DownCast(s)) {
    g->mtype = 3;
    g->frame3(cy->Position());
    g->data.push_back(cy->Radius());
  } else if (auto r = Handle(Geom_SurfaceOfRevolution)::DownCast(s)) {
    g->mtype = 4;
    g->xyz(r->Location().XYZ());
    g->xyz(r->Direction().XYZ());
  } else if (auto to = Handle(Geom_ToroidalSurface)::DownCast(s)) {
    g->mtype = 5;
    g->frame3(to->Position());
    g->data.insert(g->data.end(), {to->MajorRadius(), to->MinorRadius()});
  } else if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) {
    g->mtype = 6;
    g->data.resize(4);
    t->Bounds(g->data[0], g->data[1], g->data[2], g->data[3]);
  } else if (auto b = Handle(Geom_BezierSurface)::DownCast(s)) {
    g->mtype = 7;
    const bool rational = b->IsURational() || b->IsVRational();
    const int nu = b->NbUPoles(), nv = b->NbVPoles();
    g->header = {rational ? 2 : 0, b->UDegree(), nu, b->VDegree(), nv};
    for (int j = 1; j <= nv; ++j) {
      for (int i = 1; i <= nu; ++i) g->xyz(b->Pole(i, j).XYZ());
    }
    for (int j = 1; rational && j <= nv; ++j) {
      for (int i = 1; i <= nu; ++i) g->data.push_back(b->Weight(i, j));
    }
  } else if (auto bs = Handle(Geom_BSplineSurface)::DownCast(s)) {
    g->mtype = 8;
    bspline_surface(bs, g);
  } else if (auto o = Handle(Geom_OffsetSurface)::DownCast(s)) {
    g->mtype = 9;
    g->data.push_back(o->Offset());
  } else if (auto co = Handle(Geom_ConicalSurface)::DownCast(s)) {
    g->mtype = 10;
    g->frame3(co->Position());
    g->data.insert(g->data.end(), {co->SemiAngle(), co->RefRadius()});
  } else if (auto ex = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s)) {
    g->mtype = 11;
    g->xyz(ex->Direction().XYZ());
  }
}

template <class T>
int give(const std::vector<T>& v, T** out) {
  *out = nullptr;
  if (v.empty()) return CAD_SUCCESS;
  *out = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
  if (*out == nullptr) return CAD_MALLOC;
  std::copy(v.begin(), v.end(), *out);
  return CAD_SUCCESS;
}

}  // namespace

int EG_getGeometry(ego geom, int* oclass, int* mtype, ego* ref, int** header, double** data) {
  if (const int st = check_obj(geom); st != CAD_SUCCESS) return st;
  if (oclass == nullptr || mtype == nullptr || ref == nullptr || header == nullptr ||
      data == nullptr) {
    return CAD_NULLOBJ;
  }
  ego obj = geom;
  if (geom->oclass == CAD_FACE || geom->oclass == CAD_EDGE) {
    obj = geom->geom;
    if (obj == nullptr) return geom->oclass == CAD_EDGE ? CAD_DEGEN : CAD_GEOMERR;
  }
  Geometry g;
  try {
    if (auto* c = data_of<CurveData>(obj, CAD_CURVE)) {
      describe_curve(c->curve, c->ref, &g);
    } else if (auto* s = data_of<SurfaceData>(obj, CAD_SURFACE)) {
      while (geom->oclass == CAD_FACE && s->ref != nullptr &&
             s->surface->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface))) {
        s = data_of<SurfaceData>(s->ref, CAD_SURFACE);
      }
      describe_surface(s->surface, s->ref, &g);
    } else {
      return CAD_WRONGCLASS;
    }
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  int* h = nullptr;
  double* d = nullptr;
  if (give(g.header, &h) != CAD_SUCCESS || give(g.data, &d) != CAD_SUCCESS) {
    std::free(h);
    return CAD_MALLOC;
  }
  *oclass = g.oclass;
  *mtype = g.mtype;
  *ref = g.ref;
  *header = h;
  *data = d;
  return CAD_SUCCESS;
}
