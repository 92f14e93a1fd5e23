// Metrics from the differential geometry of a surface or a curve at one point: principal
// curvatures and directions from first and second derivatives, and the sizes that keep a mesh
// within a chordal tolerance of the geometry. Kernel routines, every argument by address, no
// state kept between calls (the CAD meshers call them from worker threads).
//
// eval(18): X, X_u, X_v, X_uu, X_uv, X_vv of a surface point; X, X', X'' of a curve point.
// curv(8): curvature a, its unit direction, curvature b, its unit direction.
// Metrics packed (m11 m12 m13 m22 m23 m33); eigenvalue 1/h^2 for size h.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Principal curvatures and directions, the one of smaller magnitude in curv(1:4); norcad the
   unit normal X_u x X_v. ierro 1 (null normal), 2 (singular first form) or 3 (eigensolver),
   each after a warning line, curv and norcad then untouched. */
void kr_surfq1curv(const double* eval, double* norcad, double* curv, int* ierro);

/* Metric whose sizes keep the surface within eps times the smaller radius (aniso 1: each
   direction its own chord; otherwise isotropic), clamped to hmin (when > 0) and hmax, the
   ratio of the two tangential sizes at most rmax (when >= 1), the normal size the smaller
   tangential one. Degenerate tangents: warning lines, ierro 1, met = I/hmax^2. */
void kr_surfmetcurv(const int* ipoin, const double* eps, const double* hmin, const double* hmax,
                    const int* aniso, const double* rmax, const double* eval, const double* curv,
                    double* met, double* norcad, int* ierro);

/* Curve metric: the curvature size along curv(2:4), hmax across. ierro 1 on a null binormal
   or direction (met = I/hmax^2). */
void kr_linmetcurv(const int* ipoin, const double* eps, const double* hmin, const double* hmax,
                   const double* eval, const double* curv, double* met, int* ierro);

/* metuv = (su.M.su, su.M.sv, sv.M.sv): met seen in the (u, v) plane of a face. */
void kr_surfmet2uvmet(const double* su, const double* sv, const double* met, double* metuv);

/* Earlier surface metric computing its own curvatures; normal eigenvalue 1/hmax^2. ierro 1, 2
   or 3 as kr_surfq1curv. */
void kr_surfmet(const int* ipoin, const double* eps, const double* hmin, const double* hmax,
                const double* eval, double* met, double* norcad, int* ierro);

/* Earlier surface metric with eps an absolute distance and an angular limit dev (degrees):
   isotropic in the tangent plane. ierro 1, silently, on a null normal. */
void kr_surfmetcurvold(const int* ipoin, const double* eps, const double* dev, const double* hmin,
                       const double* hmax, const double* eval, const double* curv, double* met,
                       double* norcad, int* ierro);

/* Earlier scalar line size: met(1) = 1/h^2 only. */
void kr_linmetcurvold(const int* ipoin, const double* eps, const double* dev, const double* hmin,
                      const double* hmax, const double* eval, const double* curv, double* met,
                      int* ierro);

#ifdef __cplusplus
}
#endif
