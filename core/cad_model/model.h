// The CAD layer: opens models (STEP, IGES, BRep) and answers the topology, evaluation and
// inversion questions of the CAD code. The only code that sees the geometry kernel; everything
// else holds `ego` handles. Statuses: 0 success, negative failure (CadStatus).
//
// Threads: evaluation, inversion, curvature, arc length and edge (u,v) queries on one model may
// run from any number of threads at once (each call builds its own adaptors and projectors,
// nothing is cached). Opening and closing are single-threaded.
//
// Numbering: a model lists its bodies as its solids, then its free shells, then its free faces.
// A body lists its distinct faces, edges and nodes in exploration order; callers number them
// from 1 in that order, body after body.
#pragma once

#include <stddef.h>

#ifndef DRAVIK_EGO_DEFINED
#define DRAVIK_EGO_DEFINED
typedef struct egObject* ego;
#endif

/* Object classes (egObject::oclass). */
enum CadClass {
  CAD_CONTEXT = 0,
  CAD_PCURVE = 10, /* a curve in a face's (u,v) plane */
  CAD_CURVE = 11,
  CAD_SURFACE = 12,
  CAD_NODE = 20,
  CAD_EDGE = 21,
  CAD_LOOP = 22,
  CAD_FACE = 23,
  CAD_SHELL = 24,
  CAD_BODY = 25,
  CAD_MODEL = 26
};

/* Member types (egObject::mtype) of topology objects. */
enum CadEdgeType { CAD_TWONODE = 1, CAD_ONENODE = 2, CAD_DEGENERATE = 5 };
enum CadSense { CAD_FORWARD = 1, CAD_REVERSE = -1 }; /* faces; loop edges */
enum CadBodyType { CAD_FACEBODY = 1, CAD_SHEETBODY = 2, CAD_SOLIDBODY = 3 };
enum CadLoopType { CAD_OPENLOOP = 0, CAD_CLOSEDLOOP = 1 };

/* Member types of geometry objects (CAD_CURVE, CAD_PCURVE, CAD_SURFACE). */
enum CadGeomType {
  CAD_OTHER_GEOM = 0,
  CAD_LINE = 1, /* curves */
  CAD_CIRCLE = 2,
  CAD_ELLIPSE = 3,
  CAD_PARABOLA = 4,
  CAD_HYPERBOLA = 5,
  CAD_TRIMMED = 6,
  CAD_BEZIER = 7,
  CAD_BSPLINE = 8,
  CAD_OFFSET = 9,
  CAD_PLANE = 11, /* surfaces */
  CAD_SPHERICAL = 12,
  CAD_CYLINDRICAL = 13,
  CAD_REVOLUTION = 14,
  CAD_TOROIDAL = 15,
  CAD_CONICAL = 16,
  CAD_EXTRUSION = 17,
  CAD_BEZIER_SURFACE = 18,
  CAD_BSPLINE_SURFACE = 19,
  CAD_OFFSET_SURFACE = 20,
  CAD_TRIMMED_SURFACE = 21
};

/* Statuses. */
enum CadStatus {
  CAD_SUCCESS = 0,
  CAD_NOTFOUND = -1, /* no answer: inversion did not converge, edge not on the face ... */
  CAD_NULLOBJ = -2,  /* null handle */
  CAD_NOTOBJ = -3,   /* not a live object of this layer (wrong magic) */
  CAD_WRONGCLASS = -4,
  CAD_RANGE = -5, /* argument out of range */
  CAD_MALLOC = -6,
  CAD_NOFILE = -7,   /* cannot open or read the file */
  CAD_FORMAT = -8,   /* format not recognised or not served */
  CAD_READERR = -9,  /* the reader failed or found no shape */
  CAD_EMPTY = -10,   /* the model holds no face */
  CAD_SEAM = -11,    /* seam edge given without a side */
  CAD_GEOMERR = -12, /* the kernel raised an error */
  CAD_TIMEOUT = -13, /* the reader did not end within its time bound */
  CAD_DEGEN = -24    /* degenerate point (no normal, no tangent) */
};

enum { CAD_MAGIC = 98789 };

/* Every handle. Fields other than these four belong to the layer. */
struct egObject {
  int magic;  /* CAD_MAGIC while the object is alive */
  int oclass; /* CadClass */
  int mtype;  /* member type: edge type, face sense, body type, geometry kind */
  ego geom;   /* the geometry of a face (CAD_SURFACE) or a non-degenerate edge (CAD_CURVE) */
  ego owner;  /* the model of a topology or geometry object, the context of a model */
  void* impl; /* the layer's own data */
};

/* Layer version and the geometry kernel's version text. */
int EG_revision(int* major, int* minor, const char** kernel);

/* A context owns the models loaded in it; closing it closes them and frees every handle. */
int EG_open(ego* context);
int EG_close(ego context);

/* Loads the model of a file, format by extension (case-insensitive): .step/.stp, .iges/.igs,
   .brep/.brp/.rle. flags must be 0. Other formats give CAD_FORMAT. A BRep text must be whole
   (its shape count met, its root shape last) or it is CAD_READERR unread; it is then read once
   in a child process, and CAD_TIMEOUT when that read does not end within 30 s + 5 s a MiB. */
int EG_loadModel(ego context, int flags, const char* name, ego* model);
/* Loads a model from the raw bytes of one of those files (format recognised from the bytes;
   readers that need a file read a private temporary copy). */
int EG_importModel(ego context, size_t nbytes, const char* bytes, ego* model);

/* Axis-aligned box of a model, body, face, edge or node: xmin ymin zmin xmax ymax zmax. */
int EG_getBoundingBox(ego topo, double* bbox);

/* Topology of an object. Any output may be null.
     object  geom        mtype         data (caller's reals)      children (senses)
     model   null        0             -                          bodies
     body    null        CadBodyType   -                          none
     face    surface     face sense    umin umax vmin vmax (4)    loops (+1 outer, -1 inner)
     loop    null        CadLoopType   -                          edges in loop order (edge sense)
     edge    curve/null  CadEdgeType   t0 t1 (2)                  nodes: at t0, then at t1
     node    null        0             x y z (3)                  none
   children and senses stay owned by the object (do not free). */
int EG_getTopology(ego topo, ego* geom, int* oclass, int* mtype, double* data, int* nchild,
                   ego** children, int** senses);

/* The distinct faces (CAD_FACE), edges (CAD_EDGE) or nodes (CAD_NODE) of a body, in the
   body's order; with ref (a face or an edge of the body) only those of ref. topos may be null
   (count only); otherwise the list is allocated and released with EG_free. */
int EG_getBodyTopos(ego body, ego ref, int oclass, int* ntopos, ego** topos);
void EG_free(void* ptr);

/* Point and derivatives of a face/surface at (u,v): 18 reals, S, Su, Sv, Suu, Suv, Svv; of an
   edge/curve at t: 9 reals, C, C', C''. The surface's own parametrisation: a reversed face
   is not turned over here. A degenerate edge gives its node and zero derivatives. */
int EG_evaluate(ego obj, const double* param, double* result);

/* Definition of a geometry (a curve or surface object, or the geometry of an edge or face; a
   face gives its basis surface, never a rectangular trim of it). oclass: CAD_PCURVE, CAD_CURVE or
   CAD_SURFACE. mtype in the numbering of derivative code, not the object's own: curves 1 line,
   2 circle, 3 ellipse, 4 parabola, 5 hyperbola, 6 trimmed, 7 Bezier, 8 B-spline, 9 offset;
   surfaces 1 plane, 2 sphere, 3 cylinder, 4 revolution, 5 torus, 6 trimmed, 7 Bezier,
   8 B-spline, 9 offset, 10 cone, 11 extrusion (0 other). ref: the basis curve or surface of a
   trimmed or offset kind, the generating curve of a revolution or extrusion, else null.
   header (Bezier, B-spline only, else null) and data are allocated here and released with
   EG_free:
     line        origin, direction            plane     origin, u axis, v axis
     circle      centre, x, y axes, r         sphere    centre, x, y axes, r (< 0: indirect)
     ellipse     centre, x, y axes, a, b      cylinder  centre, x, y, z axes, r
     parabola    centre, x, y axes, focal     cone      centre, x, y, z axes, half-angle, r0
     hyperbola   centre, x, y axes, a, b      torus     centre, x, y, z axes, R, r
     trimmed     t0 t1 (surface: u0 u1 v0 v1) revolution axis point, axis direction
     offset      curve: direction, distance;  extrusion direction
                 surface: distance
     B-spline curve:   header flag (0, 2 rational), degree, nCP, nK; data knots (expanded by
                       multiplicity, unperiodised), poles, weights when rational
     B-spline surface: header flag, p, nCPu, nKu, q, nCPv, nKv; data u knots, v knots, poles
                       (u index fastest), weights when rational
     Bezier curve:     header flag, degree, nCP; Bezier surface: flag, p, nCPu, q, nCPv; data
                       poles then weights when rational.
   Outputs are untouched on failure. */
int EG_getGeometry(ego geom, int* oclass, int* mtype, ego* ref, int** header, double** data);

/* Nearest point of a face (over its parameter box) or an edge (over its range) to xyz: param
   (2 or 1 reals) and the point result (3). CAD_NOTFOUND when no nearest point is found. */
int EG_invEvaluate(ego obj, const double* xyz, double* param, double* result);
/* The same, by local search starting at param (in/out). CAD_NOTFOUND when the search does not
   settle; callers then fall back on EG_invEvaluate. */
int EG_invEvaluateGuess(ego obj, const double* xyz, double* param, double* result);

/* Parameters ts (n) and points xyzs (3n) of n >= 2 points of an edge at relative arc lengths
   0, rel[0], ..., rel[n-3], 1 (rel: n-2 increasing fractions in (0,1); null when n = 2). */
int EG_relPosTs(ego edge, int n, const double* rel, double* ts, double* xyzs);

/* Principal curvatures of a face at (u,v): k1, dir1 (3), k2, dir2 (3), |k1| >= |k2|, signed
   with the face's outward sense; of an edge at t: k, unit tangent (3). CAD_DEGEN where the
   normal or the tangent vanishes. */
int EG_curvature(ego obj, const double* param, double* result);

/* (u,v) on face of the point at parameter t of edge. sense picks the side of a seam edge
   (+1 the edge as used forward, -1 reversed, as the face's loops list it, whatever the face's
   sense); 0 on a seam gives CAD_SEAM. CAD_NOTFOUND when the edge does not bound the face. */
int EG_getEdgeUV(ego face, ego edge, int sense, double t, double* uv);

/* Attribute types. */
enum CadAttributeType { CAD_ATTRINT = 1, CAD_ATTRREAL = 2, CAD_ATTRSTRING = 3 };
/* The attribute called name of an object: its type, its length and its values (ints for
   CAD_ATTRINT; the others null), owned by the object. CAD_NOTFOUND when it has none. */
int EG_attributeRet(ego obj, const char* name, int* atype, int* len, const int** ints,
                    const double** reals, const char** str);

/* Arc length of an edge between parameters t1 and t2 (negative when t2 < t1). */
int EG_arcLength(ego edge, double t1, double t2, double* alen);

#ifdef __cplusplus
#include <functional>
#include <string>
#include <string_view>

namespace dravik::detail {
// Test bodies: writes a BRep file at path holding the bodies of recipe, one per ';'-separated
// item, in order:
//   box x y z dx dy dz | cylinder x y z r h (axis z) | sphere x y z r | rect x y z dx dy (a
//   free face in the plane z) | rect-flip x y z dx dy (the same face, turned over) |
//   ellipse x y z a b (a free face in the plane z bounded by an ellipse, major axis along x).
// CAD_SUCCESS, CAD_FORMAT for a bad recipe, CAD_NOFILE when the file cannot be written.
int cad_write_test_model(const char* path, const char* recipe);
// Gives a loaded object the integer attribute name (replacing one of that name), as a test body
// may carry. Not for objects other threads read at the time.
int cad_set_int_attribute(ego obj, const char* name, const int* values, int n);
// Whether the BRep text bytes(0:n-1) is whole: a "TShapes k" count met by k shapes (each ends
// its line with "*"), then the root shape "+i l" or "-i l" with 1 <= i <= k, and nothing else.
bool cad_brep_text_whole(const char* bytes, size_t n);
// Reads the BRep text once in a child process: CAD_SUCCESS when that read ends well within
// seconds, CAD_READERR when it fails, CAD_TIMEOUT when it does not end in time (the child is
// then killed).
int cad_brep_trial_read(const char* bytes, size_t n, double seconds);
// Runs reader (a CAD status, saying why it failed) once in a child process: CAD_SUCCESS when it
// ends well within seconds; CAD_READERR when it fails or the child ends on a signal,
// CAD_TIMEOUT when it does not end in time (the child is then killed); why then says why.
int cad_trial_read(const std::function<int(std::string& why)>& reader, double seconds,
                   std::string& why);
// Whether every number the STEP text (or file) writes is finite: one beyond the range of a
// double is read as infinite, and the transfer then runs on until its time bound. When one is
// not, why names it, with its line and the instance it belongs to. A file that cannot be read is
// left to the reader.
bool cad_step_numbers_finite(std::string_view text, std::string& why);
bool cad_step_file_numbers_finite(const char* name, std::string& why);
// Whether xyz lies on face within tol: on its surface, inside its loops or on them.
bool cad_point_on_face(ego face, const double* xyz, double tol);
// Why the last failed load in context failed, in a few words ("" if it did not).
const char* cad_read_failure(ego context);
}  // namespace dravik::detail
#endif
