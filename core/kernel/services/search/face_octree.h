// The face-box octree: faces (triangles, segments, edges) kept by their enlarged boxes in the
// leaves of an octree (quadtree in 2D) over the unit box, each face in every leaf its box
// meets. A full leaf is split only for a face smaller than itself; larger faces pile up in
// chains of continuation octants with the same box.
//
// locta(npoci, mocta): faces (or children) in slots 1..npoci-3, position in the parent, parent
// (or the octant continued), and in slot npoci the face count, -1 for a split octant or -k
// for a full octant continued in k. rocta(npocr, mocta): xmin, xmax, ymin, ymax[, zmin, zmax].
// Every argument by address; ierro 0 on success, 1 on a failure (a capacity reached).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the octree over the faces 1..nface with lactf >= 1 (comin, cosca not read). ierro = 1
   when a face could not be stored everywhere its box reaches, or the octants ran out. */
void ocfapr(const int* ndimn, const int* ndim2, const int* npoci, const int* npocr,
            const int* mocta, const int* mface, int* nocta, const int* nface, int* locta,
            const int* lactf, const double* rfabx, double* rocta, const double* comin,
            const double* cosca, const int* iprin, int* ierro);
/* Inserts face iface (3D, 2D). */
void ocfnw3av(const int* ndimn, const int* ndim2, const int* npoci, const int* npocr,
              const int* mocta, const int* mface, int* nocta, const int* nface, const int* iface,
              int* locta, const double* rfabx, double* rocta, const int* iprin, int* ierro);
void ocfnw2av(const int* ndimn, const int* ndim2, const int* npoci, const int* npocr,
              const int* mocta, const int* mface, int* nocta, const int* nface, const int* iface,
              int* locta, const double* rfabx, double* rocta, const int* iprin, int* ierro);

/* Leaves and chain heads that meet the box [vmins, vmaxs] (closed), breadth first. */
void closoc30(const int* ndimn, const int* npoci, const int* npocr, const int* mcloo, int* ncloo,
              const int* nocta, int* lcloo, const int* locta, const double* rocta,
              const double* vmins, const double* vmaxs, const int* iprin, int* ierro);
void closoc20(const int* ndimn, const int* npoci, const int* npocr, const int* mcloo, int* ncloo,
              const int* nocta, int* lcloo, const int* locta, const double* rocta,
              const double* vmins, const double* vmaxs, const int* iprin, int* ierro);
/* closoc30 with the level lists lochk, loch1 (mochk each) given by the caller. */
void closoc31(const int* ndimn, const int* npoci, const int* npocr, const int* mcloo,
              const int* mochk, int* ncloo, const int* nocta, int* lcloo, int* lochk, int* loch1,
              const int* locta, const double* rocta, const double* vmins, const double* vmaxs,
              const int* iprin, int* ierro);

/* The faces held by the listed octants and their chains, repeats included. */
void transfaoc(const int* npoci, const int* mclof, int* nclof, const int* nocta, const int* ncloo,
               int* lclof, const int* locta, const int* lcloo, int* ierro);
/* Drops repeated faces; lface (nface) is all 0 on entry and again on return. */
void filtddfa(const int* mclof, int* nclof, const int* nface, int* lclof, int* lface);
/* Drops the faces sharing a vertex with iface (iface itself included). */
void filfaneigfa(const int* nnofa, const int* nface, const int* mclof, int* nclof, const int* iface,
                 const int* bface, int* lclof, int* lclf1);
/* Keeps the faces whose box meets [vmins, vmaxs] (closed). */
void filfabbox(const int* ndimn, const int* ndim2, const int* mclof, int* nclof, const int* nface,
               int* lclof, int* lclf1, const double* rfabx, const double* vmins,
               const double* vmaxs);

#ifdef __cplusplus
}

namespace dravik::detail {

// The arguments of ocfapr by value, its tables by address.
struct FaceOctreeBuild {
  int ndimn, ndim2, npoci, npocr, mocta, mface, nface, iprin;
  int* nocta;
  int* locta;
  const int* lactf;
  const double* rfabx;
  double* rocta;
};

// ocfapr's build; loud = false reports nothing and stops at the first failure, for a trial on
// a table that may be too small. 0 on success, 1 on a failure.
int build_face_octree_table(const FaceOctreeBuild& b, bool loud);

}  // namespace dravik::detail
#endif
