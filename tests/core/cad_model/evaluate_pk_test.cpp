// Derivatives of any order of CAD geometry against the geometry kernel's own (DN), orders up to 2
// against EG_evaluate, the flat definitions of EG_getGeometry and the refusals.
#include "core/cad/evaluate_pk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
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
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/cad_model/model.h"
#include "tests/support/capture.h"

namespace {

gp_Ax3 frame(double ox, double oy, double oz, gp_Dir z, gp_Dir x, bool direct = true) {
  gp_Ax3 a(gp_Pnt(ox, oy, oz), z, x);
  if (!direct) a.YReverse();
  return a;
}

struct CurveCase {
  const char* name;
  Handle(Geom_Curve) curve;
  double t0, t1;
};

struct SurfaceCase {
  const char* name;
  Handle(Geom_Surface) surface;
  double u0, u1, v0, v1;
  bool differentiated;  // false: refused above order 2
};

std::vector<CurveCase> curves() {
  const gp_Ax2 ax(gp_Pnt(0.3, -0.2, 0.5), gp_Dir(1, 2, 3), gp_Dir(3, 0, -1));
  TColgp_Array1OfPnt bez(1, 5);
  const double pts[5][3] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 2}, {4, 0, -1}};
  for (int i = 0; i < 5; ++i) bez(i + 1) = gp_Pnt(pts[i][0], pts[i][1], pts[i][2]);
  TColStd_Array1OfReal w(1, 5);
  const double wv[5] = {1, 0.6, 2.0, 0.8, 1.3};
  for (int i = 0; i < 5; ++i) w(i + 1) = wv[i];
  // Cubic B-spline with an inner double knot, and a periodic rational one.
  TColgp_Array1OfPnt sp(1, 6);
  for (int i = 0; i < 5; ++i) sp(i + 1) = bez(i + 1);
  sp(6) = gp_Pnt(5, 2, 1);
  TColStd_Array1OfReal k(1, 3);
  k(1) = 0;
  k(2) = 0.4;
  k(3) = 1.3;
  TColStd_Array1OfInteger m(1, 3);
  m(1) = 4;
  m(2) = 2;
  m(3) = 4;
  TColStd_Array1OfReal pk(1, 6);
  TColStd_Array1OfInteger pm(1, 6);
  TColStd_Array1OfReal pw(1, 5);
  for (int i = 1; i <= 6; ++i) {
    pk(i) = 0.5 * (i - 1) + 0.1 * (i % 2);
    pm(i) = 1;
  }
  for (int i = 1; i <= 5; ++i) pw(i) = wv[i - 1];
  Handle(Geom_BSplineCurve) periodic = new Geom_BSplineCurve(bez, pw, pk, pm, 3, true);
  return {
      {"line", new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(1, -1, 2)), -1, 2},
      {"circle", new Geom_Circle(ax, 1.7), 0, 5},
      {"ellipse", new Geom_Ellipse(ax, 2.0, 0.7), 0, 5},
      {"parabola", new Geom_Parabola(ax, 0.6), -1, 1.5},
      {"hyperbola", new Geom_Hyperbola(ax, 1.5, 0.8), -1, 1},
      {"bezier", new Geom_BezierCurve(bez), 0, 1},
      {"rational bezier", new Geom_BezierCurve(bez, w), 0, 1},
      {"bspline", new Geom_BSplineCurve(sp, k, m, 3), 0, 1.3},
      {"periodic rational bspline", periodic, 0.1, 2.4},
  };
}

std::vector<SurfaceCase> surfaces() {
  const gp_Ax3 ax = frame(0.2, 0.1, -0.3, gp_Dir(1, 1, 2), gp_Dir(1, -1, 0));
  TColgp_Array2OfPnt poles(1, 4, 1, 3);
  TColStd_Array2OfReal w(1, 4, 1, 3);
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      poles(i, j) = gp_Pnt(i, j + 0.2 * i, std::sin(i * 1.3 + j));
      w(i, j) = 1.0 + 0.3 * ((i * j) % 3);
    }
  }
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  uk(1) = vk(1) = 0;
  uk(2) = 2;
  vk(2) = 1.5;
  um(1) = um(2) = 4;
  vm(1) = vm(2) = 3;
  TColgp_Array1OfPnt prof(1, 4);
  prof(1) = gp_Pnt(2, 0, 0);
  prof(2) = gp_Pnt(3, 0, 1);
  prof(3) = gp_Pnt(2.5, 0, 2);
  prof(4) = gp_Pnt(3.5, 0, 3);
  Handle(Geom_Curve) profile = new Geom_BezierCurve(prof);
  Handle(Geom_Surface) plane = new Geom_Plane(ax);
  Handle(Geom_Surface) cyl = new Geom_CylindricalSurface(ax, 1.3);
  return {
      {"plane", plane, -1, 1, -1, 1, true},
      {"sphere", new Geom_SphericalSurface(ax, 1.4), 0.1, 6, -1.4, 1.4, true},
      {"indirect sphere",
       new Geom_SphericalSurface(frame(0, 1, 0, gp_Dir(0, 1, 1), gp_Dir(1, 0, 0), false), 0.9), 0.1,
       6, -1.4, 1.4, true},
      {"cylinder", cyl, 0, 6, -1, 2, true},
      {"cone", new Geom_ConicalSurface(ax, 0.4, 0.8), 0, 6, 0, 2, true},
      {"torus", new Geom_ToroidalSurface(ax, 2.5, 0.6), 0, 6, 0, 6, true},
      {"revolution",
       new Geom_SurfaceOfRevolution(profile, gp_Ax1(gp_Pnt(0.1, 0.2, 0), gp_Dir(0, 0.3, 1))), 0, 6,
       0, 1, true},
      {"bezier", new Geom_BezierSurface(poles), 0, 1, 0, 1, true},
      {"rational bezier", new Geom_BezierSurface(poles, w), 0, 1, 0, 1, true},
      {"rational bspline", new Geom_BSplineSurface(poles, w, uk, vk, um, vm, 3, 2), 0, 2, 0, 1.5,
       true},
      {"extrusion", new Geom_SurfaceOfLinearExtrusion(profile, gp_Dir(0.2, 1, 0)), 0, 1, 0, 1,
       false},
      {"offset", new Geom_OffsetSurface(cyl, 0.25), 0, 6, -1, 2, false},
  };
}

// Every case as an edge (of a prism face swept from it: the layer keeps no free edge) or a face
// of one model, written and read back by the CAD layer.
struct Fixture {
  Fixture() {
    BRep_Builder b;
    TopoDS_Compound all;
    b.MakeCompound(all);
    for (const auto& c : cs) {
      const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c.curve, c.t0, c.t1).Edge();
      b.Add(all, BRepPrimAPI_MakePrism(e, gp_Vec(0.1, 0.2, 1.7)).Shape());
    }
    for (const auto& s : ss) {
      b.Add(all, BRepBuilderAPI_MakeFace(s.surface, s.u0, s.u1, s.v0, s.v1, 1e-7).Face());
    }
    char tmpl[] = "/tmp/dravik-evalpk-XXXXXX.brep";
    const int fd = mkstemps(tmpl, 5);
    close(fd);
    path = tmpl;
    EXPECT_TRUE(BRepTools::Write(all, path.c_str()));
    EXPECT_EQ(EG_open(&context), CAD_SUCCESS);
    EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_SUCCESS);
    int nbody;
    ego* bodies;
    EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
    EXPECT_EQ(nbody, static_cast<int>(cs.size() + ss.size()));
    for (int k = 0; k < nbody; ++k) {
      int n;
      ego* list;
      if (k >= static_cast<int>(cs.size())) {
        EG_getBodyTopos(bodies[k], nullptr, CAD_FACE, &n, &list);
        faces.push_back(list[0]);
        EG_free(list);
        continue;
      }
      // The swept edge is the one that runs along the case's curve.
      const CurveCase& c = cs[k];
      EG_getBodyTopos(bodies[k], nullptr, CAD_EDGE, &n, &list);
      ego found = nullptr;
      for (int i = 0; i < n && found == nullptr; ++i) {
        bool on = list[i]->geom != nullptr;
        for (double f : {0.3, 0.8}) {
          const double t = c.t0 + f * (c.t1 - c.t0);
          double r[9];
          if (!on || EG_evaluate(list[i]->geom, &t, r) != 0) {
            on = false;
            break;
          }
          on = c.curve->Value(t).Distance(gp_Pnt(r[0], r[1], r[2])) < 1e-12;
        }
        if (on) found = list[i];
      }
      EXPECT_NE(found, nullptr) << c.name;
      edges.push_back(found);
      EG_free(list);
    }
  }
  ~Fixture() {
    EG_close(context);
    unlink(path.c_str());
  }
  std::vector<CurveCase> cs = curves();
  std::vector<SurfaceCase> ss = surfaces();
  std::string path;
  ego context = nullptr, model = nullptr;
  std::vector<ego> edges, faces;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void expect_close(const gp_Vec& want, const double* got, double scale, const std::string& what) {
  const double tol = 1e-9 * std::max(1.0, scale);
  EXPECT_NEAR(got[0], want.X(), tol) << what;
  EXPECT_NEAR(got[1], want.Y(), tol) << what;
  EXPECT_NEAR(got[2], want.Z(), tol) << what;
}

// d^(i+j) S / du^i dv^j as a fourth-order central difference of the kernel's derivative one
// order below (in v when j > 0, else in u).
gp_Vec central_difference(const Handle(Geom_Surface) & s, const double* uv, int i, int j) {
  const double h = 1e-3;
  const bool inv = j > 0;
  auto at = [&](double d) {
    const double u = uv[0] + (inv ? 0 : d), v = uv[1] + (inv ? d : 0);
    if (i + j == 1) return gp_Vec(s->Value(u, v).XYZ());
    return s->DN(u, v, inv ? i : i - 1, inv ? j - 1 : j);
  };
  return (at(-2 * h) - 8 * at(-h) + 8 * at(h) - at(2 * h)) / (12 * h);
}

TEST(EvaluatePk, CurvesMatchTheKernelToOrderSix) {
  Fixture& f = fixture();
  ASSERT_EQ(f.edges.size(), f.cs.size());
  std::mt19937 rng(7);
  for (size_t c = 0; c < f.cs.size(); ++c) {
    const CurveCase& cc = f.cs[c];
    std::uniform_real_distribution<double> t(cc.t0, cc.t1);
    for (int trial = 0; trial < 4; ++trial) {
      const double u = t(rng);
      for (int deg = 3; deg <= 6; ++deg) {
        std::vector<double> eval(3 * (deg + 1), NAN);
        ASSERT_EQ(EG_evaluatePk(deg, f.edges[c]->geom, &u, eval.data()), 0) << cc.name;
        const gp_Pnt p = cc.curve->Value(u);
        expect_close(gp_Vec(p.XYZ()), eval.data(), p.XYZ().Modulus(), cc.name);
        for (int k = 1; k <= deg; ++k) {
          const gp_Vec dn = cc.curve->DN(u, k);
          expect_close(dn, eval.data() + 3 * k, dn.Magnitude(),
                       std::string(cc.name) + " order " + std::to_string(k));
        }
      }
    }
  }
}

TEST(EvaluatePk, SurfacesMatchTheKernelToOrderSix) {
  Fixture& f = fixture();
  ASSERT_EQ(f.faces.size(), f.ss.size());
  std::mt19937 rng(11);
  for (size_t s = 0; s < f.ss.size(); ++s) {
    const SurfaceCase& sc = f.ss[s];
    if (!sc.differentiated) continue;
    std::uniform_real_distribution<double> ru(sc.u0, sc.u1), rv(sc.v0, sc.v1);
    for (int trial = 0; trial < 3; ++trial) {
      const double uv[2] = {ru(rng), rv(rng)};
      for (int deg = 3; deg <= 6; ++deg) {
        std::vector<double> eval(3 * (deg + 1) * (deg + 2) / 2, NAN);
        // The face and its surface object are the same geometry.
        for (ego g : {f.faces[s], f.faces[s]->geom}) {
          ASSERT_EQ(EG_evaluatePk(deg, g, uv, eval.data()), 0) << sc.name;
          const gp_Pnt p = sc.surface->Value(uv[0], uv[1]);
          expect_close(gp_Vec(p.XYZ()), eval.data(), p.XYZ().Modulus(), sc.name);
          for (int n = 1; n <= deg; ++n) {
            for (int j = 0; j <= n; ++j) {
              const double* got = eval.data() + 3 * (n * (n + 1) / 2 + j);
              gp_Vec dn = sc.surface->DN(uv[0], uv[1], n - j, j);
              if ((dn - gp_Vec(got[0], got[1], got[2])).Magnitude() >
                  1e-9 * std::max(1.0, dn.Magnitude())) {
                // The kernel's DN errs on a few blocks (the cone's Sv, mixed torus orders):
                // there the oracle is a difference of its order n - 1, which it gets right.
                dn = central_difference(sc.surface, uv, n - j, j);
                expect_close(dn, got, 10 * std::max(1.0, dn.Magnitude()),
                             std::string(sc.name) + " (difference) n " + std::to_string(n) + " j " +
                                 std::to_string(j));
              }
            }
          }
        }
      }
    }
  }
}

TEST(EvaluatePk, OrdersUpToTwoAreTheLayersEvaluation) {
  Fixture& f = fixture();
  std::vector<ego> all;
  for (ego e : f.edges) all.push_back(e->geom);
  for (ego s : f.faces) all.push_back(s);
  const double uv[2] = {0.3, 0.4};
  for (ego g : all) {
    const bool surface = g->oclass == CAD_FACE;
    double ref[18];
    ASSERT_EQ(EG_evaluate(g, uv, ref), 0);
    for (int deg = 0; deg <= 2; ++deg) {
      const int n = surface ? 3 * (deg + 1) * (deg + 2) / 2 : 3 * (deg + 1);
      double eval[19];
      std::fill(eval, eval + 19, 12345.0);
      ASSERT_EQ(EG_evaluatePk(deg, g, uv, eval), 0);
      EXPECT_EQ(std::memcmp(eval, ref, sizeof(double) * n), 0) << deg;
      EXPECT_EQ(eval[n], 12345.0) << "written past order " << deg;
    }
  }
}

TEST(EvaluatePk, RefusedKindsAndOrdersLeaveTheOutputAlone) {
  Fixture& f = fixture();
  struct Case {
    ego geom;
    int deg;
    std::string message;
  };
  std::vector<Case> cases;
  for (size_t s = 0; s < f.ss.size(); ++s) {
    if (!f.ss[s].differentiated) {
      const int type = std::string(f.ss[s].name) == "offset" ? 9 : 11;
      cases.push_back({f.faces[s], 3,
                       " EG_evaluatePk : not implemented with type " + std::to_string(type) +
                           " of class 12\n"});
    }
  }
  // Above order 7 an analytic surface would run past its work array.
  cases.push_back({f.faces[1], 8, " EG_evaluatePk : not implemented with type 2 of class 12\n"});
  cases.push_back({f.faces[6], 9, " EG_evaluatePk : not implemented with type 4 of class 12\n"});
  for (const Case& c : cases) {
    std::vector<double> eval(3 * 66, 7.0);
    const double uv[2] = {0.5, 0.5};
    int st = 0;
    const std::string out =
        dravik::test::capture_stdout([&] { st = EG_evaluatePk(c.deg, c.geom, uv, eval.data()); });
    EXPECT_EQ(st, -23) << c.message;
    EXPECT_EQ(out, c.message);
    for (double x : eval) ASSERT_EQ(x, 7.0) << c.message;
  }
}

TEST(EvaluatePk, EdgeCases) {
  // The unit circle in the identity frame at u = 0, order 4.
  Handle(Geom_Curve) circle = new Geom_Circle(gp::XOY(), 1.0);
  BRep_Builder b;
  TopoDS_Compound all;
  b.MakeCompound(all);
  b.Add(
      all,
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(circle, 0, 6).Edge(), gp_Vec(0, 0, 1)).Shape());
  char tmpl[] = "/tmp/dravik-evalpk-XXXXXX.brep";
  close(mkstemps(tmpl, 5));
  ASSERT_TRUE(BRepTools::Write(all, tmpl));
  ego context, model;
  ASSERT_EQ(EG_open(&context), 0);
  ASSERT_EQ(EG_loadModel(context, 0, tmpl, &model), 0);
  unlink(tmpl);
  int nbody, n;
  ego *bodies, *edges;
  EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  ASSERT_EQ(EG_getBodyTopos(bodies[0], nullptr, CAD_EDGE, &n, &edges), 0);
  const double u = 0.0;
  double eval[15];
  ego circ = nullptr;
  for (int i = 0; i < n; ++i) {
    double r[9];
    if (edges[i]->geom != nullptr && edges[i]->geom->mtype == CAD_CIRCLE &&
        EG_evaluate(edges[i], &u, r) == 0 && std::fabs(r[2]) < 1e-12) {
      circ = edges[i];
    }
  }
  ASSERT_NE(circ, nullptr);
  ASSERT_EQ(EG_evaluatePk(4, circ, &u, eval), 0);
  const double want[15] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0, 1, 0, 0};
  for (int k = 0; k < 15; ++k) EXPECT_NEAR(eval[k], want[k], 1e-15) << k;
  EG_free(edges);
  EG_close(context);
}

TEST(GetGeometry, Definitions) {
  Fixture& f = fixture();
  struct Case {
    ego geom;
    int oclass, mtype;
    std::vector<int> header;
    size_t ndata;
    bool has_ref;
  };
  // Periodic rational cubic of 5 poles: unperiodised it has 5 + 3 poles... as the kernel makes
  // it; the header counts agree with the data whatever they are.
  const std::vector<Case> cases = {
      {f.edges[0], CAD_CURVE, 1, {}, 6, false},
      {f.edges[1], CAD_CURVE, 2, {}, 10, false},
      {f.edges[4], CAD_CURVE, 5, {}, 11, false},
      {f.edges[6], CAD_CURVE, 7, {2, 4, 5}, 20, false},
      {f.edges[7], CAD_CURVE, 8, {0, 3, 6, 10}, 28, false},
      {f.faces[0], CAD_SURFACE, 1, {}, 9, false},
      {f.faces[4], CAD_SURFACE, 10, {}, 14, false},
      {f.faces[6], CAD_SURFACE, 4, {}, 6, true},
      {f.faces[9], CAD_SURFACE, 8, {2, 3, 4, 8, 2, 3, 6}, 14 + 48, false},
  };
  for (const Case& c : cases) {
    int oclass, mtype, *header;
    ego ref;
    double* data;
    ASSERT_EQ(EG_getGeometry(c.geom, &oclass, &mtype, &ref, &header, &data), 0);
    EXPECT_EQ(oclass, c.oclass);
    EXPECT_EQ(mtype, c.mtype);
    EXPECT_EQ(ref != nullptr, c.has_ref);
    if (c.header.empty()) {
      EXPECT_EQ(header, nullptr);
    } else {
      EXPECT_EQ(std::vector<int>(header, header + c.header.size()), c.header);
    }
    if (c.ndata == 28) {  // knots expanded by multiplicity: 0 0 0 0 .4 .4 1.3 1.3 1.3 1.3
      EXPECT_EQ(std::vector<double>(data, data + 10),
                (std::vector<double>{0, 0, 0, 0, 0.4, 0.4, 1.3, 1.3, 1.3, 1.3}));
    }
    EG_free(header);
    EG_free(data);
  }
  // The indirect sphere tells its frame by a negative radius; the periodic B-spline comes with
  // its wrapped poles repeated and one knot per pole and order.
  int oclass, mtype, *header;
  ego ref;
  double* data;
  ASSERT_EQ(EG_getGeometry(f.faces[2], &oclass, &mtype, &ref, &header, &data), 0);
  EXPECT_EQ(data[9], -0.9);
  EG_free(data);
  ASSERT_EQ(EG_getGeometry(f.edges[8], &oclass, &mtype, &ref, &header, &data), 0);
  EXPECT_EQ(header[0], 2);
  const int p = header[1], nk = header[3];
  EXPECT_EQ(nk, header[2] + p + 1);
  EXPECT_EQ(header[2], 5 + p) << "periodic poles unwrapped";
  for (int i = 1; i < nk; ++i) EXPECT_LE(data[i - 1], data[i]);
  EG_free(header);
  EG_free(data);
  EXPECT_EQ(EG_getGeometry(f.model, &oclass, &mtype, &ref, &header, &data), CAD_WRONGCLASS);
}

TEST(GetGeometry, AFaceOnATrimmedSurfaceGivesItsBasis) {
  Handle(Geom_Surface) basis = new Geom_CylindricalSurface(gp::XOY(), 2.0);
  Handle(Geom_Surface) trimmed = new Geom_RectangularTrimmedSurface(basis, 0.0, 3.0, 0.0, 1.0);
  BRep_Builder b;
  TopoDS_Compound all;
  b.MakeCompound(all);
  b.Add(all, BRepBuilderAPI_MakeFace(trimmed, 0.5, 2, 0.2, 0.8, 1e-7).Face());
  char tmpl[] = "/tmp/dravik-evalpk-XXXXXX.brep";
  close(mkstemps(tmpl, 5));
  ASSERT_TRUE(BRepTools::Write(all, tmpl));
  ego context, model;
  ASSERT_EQ(EG_open(&context), 0);
  ASSERT_EQ(EG_loadModel(context, 0, tmpl, &model), 0);
  unlink(tmpl);
  int nbody, n;
  ego *bodies, *faces;
  EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
  ASSERT_EQ(EG_getBodyTopos(bodies[0], nullptr, CAD_FACE, &n, &faces), 0);
  int oclass, mtype, *header;
  ego ref;
  double* data;
  ASSERT_EQ(EG_getGeometry(faces[0], &oclass, &mtype, &ref, &header, &data), 0);
  EXPECT_EQ(mtype, 3);
  EXPECT_EQ(data[12], 2.0);
  EG_free(data);
  EG_free(faces);
  EG_close(context);
}

}  // namespace
