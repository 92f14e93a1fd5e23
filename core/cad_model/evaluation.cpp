// Evaluation, inversion, curvature and arc length on the CAD layer's faces and edges. Every call
// builds its own adaptors and projectors and keeps nothing: many threads may query one model.
#include <BRepClass_FaceClassifier.hxx>
#include <Extrema_ExtPC.hxx>
#include <Extrema_ExtPElS.hxx>
#include <Extrema_ExtPS.hxx>
#include <Extrema_POnCurv.hxx>
#include <Extrema_POnSurf.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_CLProps.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <algorithm>
#include <cmath>

#include "core/cad_model/model.h"
#include "core/cad_model/model_impl.h"

using namespace dravik::detail::cadk;

namespace {

// One parameter direction of a search: its interval and, for a periodic direction, its period.
struct Span {
  double lo, hi, period;  // period 0: not periodic
  double fit(double t) const {
    if (period > 0 && std::isfinite(lo) && std::isfinite(hi)) {
      const double mid = 0.5 * (lo + hi);
      t -= period * std::round((t - mid) / period);
    }
    return std::clamp(t, lo, hi);
  }
  bool bounded() const { return std::isfinite(lo) && std::isfinite(hi); }
};

// The objects' own handles are referred to, not copied: a copy is an atomic count on an object
// all threads share.
struct SurfaceQuery {
  const Handle(Geom_Surface) * handle = nullptr;
  const Geom_Surface* s = nullptr;
  Span u, v;
};

struct CurveQuery {
  const Handle(Geom_Curve) * handle = nullptr;
  const Geom_Curve* c = nullptr;
  Span t;
  ego degenerate_node = nullptr;  // a degenerate edge: its node stands for every parameter
  double node[3] = {0, 0, 0};
};

double finite_or(double x, double inf) { return Precision::IsInfinite(x) ? inf : x; }

bool surface_query(ego obj, SurfaceQuery* q) {
  double box[4];
  if (auto* f = data_of<FaceData>(obj, CAD_FACE)) {
    q->handle = &f->surface;
    std::copy(f->box, f->box + 4, box);
  } else if (auto* g = data_of<SurfaceData>(obj, CAD_SURFACE)) {
    q->handle = &g->surface;
    g->surface->Bounds(box[0], box[1], box[2], box[3]);
  } else {
    return false;
  }
  if (q->handle->IsNull()) return false;
  q->s = q->handle->get();
  const double inf = HUGE_VAL;
  q->u = {finite_or(box[0], -inf), finite_or(box[1], inf),
          q->s->IsUPeriodic() ? q->s->UPeriod() : 0.0};
  q->v = {finite_or(box[2], -inf), finite_or(box[3], inf),
          q->s->IsVPeriodic() ? q->s->VPeriod() : 0.0};
  return true;
}

bool curve_query(ego obj, CurveQuery* q) {
  if (auto* e = data_of<EdgeData>(obj, CAD_EDGE)) {
    q->handle = &e->curve;
    q->t = {e->range[0], e->range[1], 0.0};
    if (e->curve.IsNull()) {
      if (e->nnode < 1) return false;
      q->degenerate_node = e->nodes[0];
      std::copy(data_of<NodeData>(e->nodes[0], CAD_NODE)->xyz,
                data_of<NodeData>(e->nodes[0], CAD_NODE)->xyz + 3, q->node);
      return true;
    }
  } else if (auto* g = data_of<CurveData>(obj, CAD_CURVE)) {
    q->handle = &g->curve;
    q->t = {finite_or(g->curve->FirstParameter(), -HUGE_VAL),
            finite_or(g->curve->LastParameter(), HUGE_VAL), 0.0};
  } else {
    return false;
  }
  if (q->handle->IsNull()) return false;
  q->c = q->handle->get();
  if (q->c->IsPeriodic()) q->t.period = q->c->Period();
  return true;
}

int bad_object(ego obj) {
  const int s = check_obj(obj);
  return s != CAD_SUCCESS ? s : CAD_WRONGCLASS;
}

void put(const gp_XYZ& p, double* out) {
  out[0] = p.X();
  out[1] = p.Y();
  out[2] = p.Z();
}

// Local search for the nearest point of a surface: Newton on the squared distance, falling back
// on Gauss-Newton where the Hessian is not positive, with a halving line search and the
// parameters kept in the spans. True when the steps settle.
bool newton_surface(const SurfaceQuery& q, const gp_Pnt& p, double uv[2], double* dist2) {
  double u = q.u.fit(uv[0]), v = q.v.fit(uv[1]);
  gp_Pnt s;
  gp_Vec su, sv, suu, svv, suv;
  const double scale = 1.0 + p.XYZ().Modulus();
  for (int it = 0; it < 100; ++it) {
    q.s->D2(u, v, s, su, sv, suu, svv, suv);
    const gp_Vec r(p, s);
    const double f = r.SquareMagnitude();
    const double gu = su.Dot(r), gv = sv.Dot(r);
    double a = su.Dot(su) + suu.Dot(r), b = su.Dot(sv) + suv.Dot(r), c = sv.Dot(sv) + svv.Dot(r);
    if (a <= 0 || c <= 0 || a * c - b * b <= 1e-14 * a * c) {
      a = su.Dot(su);
      b = su.Dot(sv);
      c = sv.Dot(sv);
    }
    const double damp = 1e-14 * (a + c) + 1e-300;
    a += damp;
    c += damp;
    const double det = a * c - b * b;
    if (!(det > 0)) return false;
    const double du = -(c * gu - b * gv) / det, dv = -(a * gv - b * gu) / det;
    double step = 1.0, nu = u, nv = v, nf = f;
    for (int k = 0; k < 40; ++k, step *= 0.5) {
      nu = q.u.fit(u + step * du);
      nv = q.v.fit(v + step * dv);
      nf = q.s->Value(nu, nv).SquareDistance(p);
      if (nf <= f) break;
    }
    if (nf > f) {
      nu = u;
      nv = v;
    }
    const double moved = (su * (nu - u) + sv * (nv - v)).Magnitude();
    u = nu;
    v = nv;
    if (moved <= 1e-14 * scale) {
      uv[0] = u;
      uv[1] = v;
      *dist2 = q.s->Value(u, v).SquareDistance(p);
      return true;
    }
  }
  return false;
}

bool newton_curve(const CurveQuery& q, const gp_Pnt& p, double* t, double* dist2) {
  double x = q.t.fit(*t);
  gp_Pnt c;
  gp_Vec d1, d2;
  const double scale = 1.0 + p.XYZ().Modulus();
  for (int it = 0; it < 100; ++it) {
    q.c->D2(x, c, d1, d2);
    const gp_Vec r(p, c);
    const double f = r.SquareMagnitude();
    double h = d1.Dot(d1) + d2.Dot(r);
    if (h <= 0) h = d1.Dot(d1);
    h += 1e-14 * d1.Dot(d1) + 1e-300;
    const double dx = -d1.Dot(r) / h;
    double step = 1.0, nx = x, nf = f;
    for (int k = 0; k < 40; ++k, step *= 0.5) {
      nx = q.t.fit(x + step * dx);
      nf = q.c->Value(nx).SquareDistance(p);
      if (nf <= f) break;
    }
    if (nf > f) nx = x;
    const double moved = d1.Magnitude() * std::fabs(nx - x);
    x = nx;
    if (moved <= 1e-14 * scale) {
      *t = x;
      *dist2 = q.c->Value(x).SquareDistance(p);
      return true;
    }
  }
  return false;
}

// Keeps the candidate when it is nearer than the best so far. An exact extremum inside the box
// is taken as it is; a sample, or an extremum moved into the box, is polished by local search.
void try_surface_seed(const SurfaceQuery& q, const gp_Pnt& p, double u, double v, double best[3],
                      bool exact = false) {
  double uv[2] = {q.u.fit(u), q.v.fit(v)};
  double d2 = q.s->Value(uv[0], uv[1]).SquareDistance(p);
  if (exact && uv[0] == u && uv[1] == v) {
    if (d2 < best[2]) {
      best[0] = u;
      best[1] = v;
      best[2] = d2;
    }
    return;
  }
  double polished[2] = {uv[0], uv[1]}, pd2;
  if (newton_surface(q, p, polished, &pd2) && pd2 <= d2) {
    uv[0] = polished[0];
    uv[1] = polished[1];
    d2 = pd2;
  }
  if (d2 < best[2]) {
    best[0] = uv[0];
    best[1] = uv[1];
    best[2] = d2;
  }
}

void try_curve_seed(const CurveQuery& q, const gp_Pnt& p, double t, double best[2]) {
  t = q.t.fit(t);
  double d2 = q.c->Value(t).SquareDistance(p), pt = t, pd2;
  if (newton_curve(q, p, &pt, &pd2) && pd2 <= d2) {
    t = pt;
    d2 = pd2;
  }
  if (d2 < best[1]) {
    best[0] = t;
    best[1] = d2;
  }
}

// Elementary surfaces have their extrema in closed form: no general projector is built.
bool elementary_extrema(const Geom_Surface* s, const gp_Pnt& p, Extrema_ExtPElS* ext) {
  constexpr double tol = 1e-12;
  if (auto* pl = dynamic_cast<const Geom_Plane*>(s))
    ext->Perform(p, pl->Pln(), tol);
  else if (auto* cy = dynamic_cast<const Geom_CylindricalSurface*>(s))
    ext->Perform(p, cy->Cylinder(), tol);
  else if (auto* sp = dynamic_cast<const Geom_SphericalSurface*>(s))
    ext->Perform(p, sp->Sphere(), tol);
  else if (auto* co = dynamic_cast<const Geom_ConicalSurface*>(s))
    ext->Perform(p, co->Cone(), tol);
  else if (auto* to = dynamic_cast<const Geom_ToroidalSurface*>(s))
    ext->Perform(p, to->Torus(), tol);
  else
    return false;
  return ext->IsDone();
}

int invert_surface(const SurfaceQuery& q, const gp_Pnt& p, double* param, double* result) {
  double best[3] = {0, 0, HUGE_VAL};
  Extrema_ExtPElS elementary;
  if (elementary_extrema(q.s, p, &elementary)) {
    for (int i = 1; i <= elementary.NbExt(); ++i) {
      double u, v;
      elementary.Point(i).Parameter(u, v);
      try_surface_seed(q, p, u, v, best, true);
    }
  } else {
    GeomAdaptor_Surface adaptor(*q.handle, q.u.lo, q.u.hi, q.v.lo, q.v.hi);
    Extrema_ExtPS ext(p, adaptor, 1e-12, 1e-12, Extrema_ExtFlag_MIN);
    if (ext.IsDone()) {
      for (int i = 1; i <= ext.NbExt(); ++i) {
        double u, v;
        ext.Point(i).Parameter(u, v);
        try_surface_seed(q, p, u, v, best, true);
      }
    }
  }
  // The nearest point may lie on the border of the box, where the projector reports nothing:
  // seed a local search from the nearest samples of a grid.
  if (!(best[2] < HUGE_VAL) && q.u.bounded() && q.v.bounded()) {
    constexpr int kGrid = 12;
    double seeds[3][3];
    for (auto& s : seeds) s[2] = HUGE_VAL;
    for (int i = 0; i <= kGrid; ++i) {
      for (int j = 0; j <= kGrid; ++j) {
        const double u = q.u.lo + (q.u.hi - q.u.lo) * i / kGrid;
        const double v = q.v.lo + (q.v.hi - q.v.lo) * j / kGrid;
        const double d2 = q.s->Value(u, v).SquareDistance(p);
        if (d2 >= seeds[2][2]) continue;
        int k = 2;
        while (k > 0 && seeds[k - 1][2] > d2) {
          std::copy(seeds[k - 1], seeds[k - 1] + 3, seeds[k]);
          --k;
        }
        seeds[k][0] = u;
        seeds[k][1] = v;
        seeds[k][2] = d2;
      }
    }
    for (auto& s : seeds)
      if (s[2] < best[2]) try_surface_seed(q, p, s[0], s[1], best);
  }
  if (!(best[2] < HUGE_VAL)) return CAD_NOTFOUND;
  param[0] = best[0];
  param[1] = best[1];
  if (result != nullptr) put(q.s->Value(best[0], best[1]).XYZ(), result);
  return CAD_SUCCESS;
}

int invert_curve(const CurveQuery& q, const gp_Pnt& p, double* param, double* result) {
  double best[2] = {0, HUGE_VAL};
  GeomAdaptor_Curve adaptor(*q.handle, q.t.lo, q.t.hi);
  Extrema_ExtPC ext(p, adaptor, q.t.lo, q.t.hi, 1e-12);
  if (ext.IsDone()) {
    for (int i = 1; i <= ext.NbExt(); ++i) try_curve_seed(q, p, ext.Point(i).Parameter(), best);
  }
  if (q.t.bounded()) {
    try_curve_seed(q, p, q.t.lo, best);
    try_curve_seed(q, p, q.t.hi, best);
    if (!(best[1] < HUGE_VAL)) {
      for (int i = 1; i < 32; ++i) try_curve_seed(q, p, q.t.lo + (q.t.hi - q.t.lo) * i / 32, best);
    }
  }
  if (!(best[1] < HUGE_VAL)) return CAD_NOTFOUND;
  param[0] = best[0];
  if (result != nullptr) put(q.c->Value(best[0]).XYZ(), result);
  return CAD_SUCCESS;
}

}  // namespace

int EG_evaluate(ego obj, const double* param, double* result) {
  if (param == nullptr || result == nullptr) return CAD_NULLOBJ;
  try {
    SurfaceQuery sq;
    if (surface_query(obj, &sq)) {
      gp_Pnt s;
      gp_Vec su, sv, suu, svv, suv;
      sq.s->D2(param[0], param[1], s, su, sv, suu, svv, suv);
      put(s.XYZ(), result);
      put(su.XYZ(), result + 3);
      put(sv.XYZ(), result + 6);
      put(suu.XYZ(), result + 9);
      put(suv.XYZ(), result + 12);
      put(svv.XYZ(), result + 15);
      return CAD_SUCCESS;
    }
    CurveQuery cq;
    if (curve_query(obj, &cq)) {
      if (cq.degenerate_node != nullptr) {
        std::fill(result, result + 9, 0.0);
        std::copy(cq.node, cq.node + 3, result);
        return CAD_SUCCESS;
      }
      gp_Pnt c;
      gp_Vec d1, d2;
      cq.c->D2(param[0], c, d1, d2);
      put(c.XYZ(), result);
      put(d1.XYZ(), result + 3);
      put(d2.XYZ(), result + 6);
      return CAD_SUCCESS;
    }
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  return bad_object(obj);
}

namespace {

int guess_surface(const SurfaceQuery& q, const gp_Pnt& p, double* param, double* result) {
  double uv[2] = {param[0], param[1]}, d2;
  if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]) || !newton_surface(q, p, uv, &d2))
    return CAD_NOTFOUND;
  param[0] = uv[0];
  param[1] = uv[1];
  if (result != nullptr) put(q.s->Value(uv[0], uv[1]).XYZ(), result);
  return CAD_SUCCESS;
}

int guess_curve(const CurveQuery& q, const gp_Pnt& p, double* param, double* result) {
  double t = param[0], d2;
  if (!std::isfinite(t) || !newton_curve(q, p, &t, &d2)) return CAD_NOTFOUND;
  param[0] = t;
  if (result != nullptr) put(q.c->Value(t).XYZ(), result);
  return CAD_SUCCESS;
}

// Nearest point by a global search, or by a local one from the caller's parameters.
int invert(ego obj, const double* xyz, double* param, double* result, bool from_guess) {
  if (xyz == nullptr || param == nullptr) return CAD_NULLOBJ;
  const gp_Pnt p(xyz[0], xyz[1], xyz[2]);
  try {
    SurfaceQuery sq;
    if (surface_query(obj, &sq))
      return from_guess ? guess_surface(sq, p, param, result)
                        : invert_surface(sq, p, param, result);
    CurveQuery cq;
    if (curve_query(obj, &cq)) {
      if (cq.degenerate_node != nullptr) {
        param[0] = from_guess ? cq.t.fit(param[0]) : cq.t.lo;
        if (result != nullptr) std::copy(cq.node, cq.node + 3, result);
        return CAD_SUCCESS;
      }
      return from_guess ? guess_curve(cq, p, param, result) : invert_curve(cq, p, param, result);
    }
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  return bad_object(obj);
}

}  // namespace

int EG_invEvaluate(ego obj, const double* xyz, double* param, double* result) {
  return invert(obj, xyz, param, result, false);
}

int EG_invEvaluateGuess(ego obj, const double* xyz, double* param, double* result) {
  return invert(obj, xyz, param, result, true);
}

int EG_relPosTs(ego edge, int n, const double* rel, double* ts, double* xyzs) {
  if (ts == nullptr || xyzs == nullptr || (n > 2 && rel == nullptr)) return CAD_NULLOBJ;
  if (n < 2) return CAD_RANGE;
  CurveQuery q;
  if (data_of<EdgeData>(edge, CAD_EDGE) == nullptr || !curve_query(edge, &q))
    return bad_object(edge);
  const double t0 = q.t.lo, t1 = q.t.hi;
  ts[0] = t0;
  ts[n - 1] = t1;
  try {
    if (q.degenerate_node != nullptr) {
      for (int i = 1; i < n - 1; ++i) ts[i] = t0 + rel[i - 1] * (t1 - t0);
      for (int i = 0; i < n; ++i) std::copy(q.node, q.node + 3, xyzs + 3 * i);
      return CAD_SUCCESS;
    }
    GeomAdaptor_Curve adaptor(*q.handle, t0, t1);
    const double length = GCPnts_AbscissaPoint::Length(adaptor, t0, t1);
    for (int i = 1; i < n - 1; ++i) {
      if (!(rel[i - 1] > 0.0 && rel[i - 1] < 1.0)) return CAD_RANGE;
      const double guess = t0 + rel[i - 1] * (t1 - t0);
      GCPnts_AbscissaPoint at(adaptor, rel[i - 1] * length, t0, guess);
      if (!at.IsDone()) return CAD_NOTFOUND;
      ts[i] = at.Parameter();
    }
    for (int i = 0; i < n; ++i) put(q.c->Value(ts[i]).XYZ(), xyzs + 3 * i);
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  return CAD_SUCCESS;
}

int EG_arcLength(ego edge, double t1, double t2, double* alen) {
  if (alen == nullptr) return CAD_NULLOBJ;
  CurveQuery q;
  if (!curve_query(edge, &q)) return bad_object(edge);
  if (q.degenerate_node != nullptr || t1 == t2) {
    *alen = 0.0;
    return CAD_SUCCESS;
  }
  try {
    GeomAdaptor_Curve adaptor(*q.handle);
    const double a = std::min(t1, t2), b = std::max(t1, t2);
    const double len = GCPnts_AbscissaPoint::Length(adaptor, a, b);
    *alen = t2 < t1 ? -len : len;
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  return CAD_SUCCESS;
}

int EG_curvature(ego obj, const double* param, double* result) {
  if (param == nullptr || result == nullptr) return CAD_NULLOBJ;
  try {
    SurfaceQuery sq;
    if (surface_query(obj, &sq)) {
      GeomLProp_SLProps props(*sq.handle, param[0], param[1], 2, 1e-12);
      if (!props.IsNormalDefined() || !props.IsCurvatureDefined()) return CAD_DEGEN;
      // Signed with the outward side of the face: a face turned over bends the other way.
      const double sign = obj->oclass == CAD_FACE && obj->mtype == CAD_REVERSE ? -1.0 : 1.0;
      double k1, k2;
      gp_Dir d1, d2;
      if (props.IsUmbilic()) {
        k1 = k2 = props.MeanCurvature();
        d1 = gp_Dir(props.D1U());
        d2 = props.Normal().Crossed(d1);
      } else {
        k1 = props.MaxCurvature();
        k2 = props.MinCurvature();
        props.CurvatureDirections(d1, d2);
        if (std::fabs(k2) > std::fabs(k1)) {
          std::swap(k1, k2);
          std::swap(d1, d2);
        }
      }
      result[0] = sign * k1;
      put(d1.XYZ(), result + 1);
      result[4] = sign * k2;
      put(d2.XYZ(), result + 5);
      return CAD_SUCCESS;
    }
    CurveQuery cq;
    if (curve_query(obj, &cq)) {
      if (cq.degenerate_node != nullptr) return CAD_DEGEN;
      GeomLProp_CLProps props(*cq.handle, param[0], 2, 1e-12);
      if (!props.IsTangentDefined()) return CAD_DEGEN;
      gp_Dir tangent;
      props.Tangent(tangent);
      result[0] = props.Curvature();
      put(tangent.XYZ(), result + 1);
      return CAD_SUCCESS;
    }
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  return bad_object(obj);
}

int EG_getEdgeUV(ego face, ego edge, int sense, double t, double* uv) {
  if (uv == nullptr) return CAD_NULLOBJ;
  auto* f = data_of<FaceData>(face, CAD_FACE);
  if (f == nullptr) return bad_object(face);
  auto* e = data_of<EdgeData>(edge, CAD_EDGE);
  if (e == nullptr) return bad_object(edge);
  if (sense < -1 || sense > 1) return CAD_RANGE;
  try {
    bool found = false;
    for (TopExp_Explorer it(f->face, TopAbs_EDGE); it.More() && !found; it.Next())
      found = it.Current().IsSame(e->edge);
    if (!found) return CAD_NOTFOUND;
    TopoDS_Edge on = e->edge;
    if (BRep_Tool::IsClosed(e->edge, f->face)) {
      if (sense == 0) return CAD_SEAM;
      on = TopoDS::Edge(e->edge.Oriented(sense > 0 ? TopAbs_FORWARD : TopAbs_REVERSED));
    }
    // The sense is the edge's use in the face as it stands in its body (as its loops list it):
    // the kernel picks a seam's side from the edge's orientation relative to that face, so a
    // face turned over must be asked as it is, not forward.
    double first, last;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(on, f->face, first, last);
    if (pcurve.IsNull()) return CAD_NOTFOUND;
    const gp_Pnt2d p = pcurve->Value(t);
    uv[0] = p.X();
    uv[1] = p.Y();
  } catch (const Standard_Failure&) {
    return CAD_GEOMERR;
  }
  return CAD_SUCCESS;
}

namespace dravik::detail {

bool cad_point_on_face(ego face, const double* xyz, double tol) {
  auto* f = data_of<FaceData>(face, CAD_FACE);
  if (f == nullptr || f->surface.IsNull() || xyz == nullptr) return false;
  double uv[2], at[3];
  if (EG_invEvaluate(face, xyz, uv, at) != CAD_SUCCESS) return false;
  if (std::hypot(at[0] - xyz[0], at[1] - xyz[1], at[2] - xyz[2]) > tol) return false;
  // On the surface: within the face's edges, or on them.
  try {
    const BRepClass_FaceClassifier inside(f->face, gp_Pnt(xyz[0], xyz[1], xyz[2]), tol);
    return inside.State() == TopAbs_IN || inside.State() == TopAbs_ON;
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace dravik::detail
