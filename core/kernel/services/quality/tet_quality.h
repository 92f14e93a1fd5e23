// Quality of tetrahedra in the metric: (sum of the six squared edge lengths)^(3/2) over the
// volume, all in the mean of the four vertex metrics; raw values, 12 sqrt(3) for the regular
// tetrahedron, 1e30 for a non-positive volume. By-products: velem (six times the signed
// volume) and helem (squared smallest height). Validity flag iroff: 0 valid, 1 non-positive
// volume, 2 height below the target htar2. Criterion icrit 1: the shape measure; 2: -cos of
// the largest dihedral angle. Kernel routines: every argument by address, arrays 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void qualtet(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
             const int* nelem, const int* iele0, const int* iele1, const int* intmat,
             const double* coord, const double* metric, double* velem, double* quael, double* helem,
             int* iroff, const int* icrit, const double* htar2);
/* One tetrahedron intmat(1:4); velem, quael, helem scalars; metric(6,*). */
void qualtet0(const int* ndimn, const int* nnode, const int* npoin, const int* intmat,
              const double* coord, const double* metric, double* velem, double* quael,
              double* helem, int* iroff, const int* icrit, const double* htar2);
/* As qualtet with one flag per element, iroff(ie); criterion 1 only. */
void qualtetswap(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                 const int* nelem, const int* iele0, const int* iele1, const int* intmat,
                 const double* coord, const double* metric, double* velem, double* quael,
                 double* helem, int* iroff, const int* icrit, const double* htar2);
/* Validity only under criterion 1 (quael 0 for a valid element); the metric is not read. */
void qualtetcav(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nelem, const int* iele0, const int* iele1, const int* intmat,
                const double* coord, const double* metric, double* velem, double* quael,
                double* helem, int* iroff, const int* icrit, const double* htar2);
/* Element ie, its squared edge lengths cached in the caller's edge table (heads hshhed(2,*),
   links hshedg/hshnxt/hshlen); a full table ends the run with code 2. */
void qualtetlochsh(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                   const int* nelem, const int* ie, const int* intmat, const double* coord,
                   const double* metric, double* velem, double* quael, const int* mhead, int* nhead,
                   int* hshhed, const int* mnext, int* nnext, int* hshedg, int* hshnxt,
                   double* hshlen, const int* idiag, int* iroff);
/* nrmquae = 1/(12 sqrt 3): a raw quality times it scores the regular tetrahedron 1. */
void kr_invquaelem(double* nrmquae);

#ifdef __cplusplus
}
#endif
