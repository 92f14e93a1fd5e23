#include "core/kernel/services/metric_algebra/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/tet_kernels.h"
#include "mesh_fixtures.h"

namespace {

const double kUnitTet[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(Measures, TripleProductAndDualVolumes) {
  int ndimn = 3, nnode = 4, npoin = 5, nelem = 2;
  int tet[8] = {1, 2, 3, 4, 0, 2, 3, 4};  // the second slot is deleted
  EXPECT_DOUBLE_EQ(fvoltet(&ndimn, &npoin, kUnitTet, tet), 1.0);
  int swapped[4] = {1, 3, 2, 4};
  EXPECT_DOUBLE_EQ(fvoltet(&ndimn, &npoin, kUnitTet, swapped), -1.0);
  EXPECT_DOUBLE_EQ(fvoltet(&ndimn, &npoin, kUnitTet, tet + 4), 0.0);

  double crd[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5};
  std::vector<double> d0dep(5, 7.0);
  kr_fvvolcell(&ndimn, &nnode, &npoin, &nelem, crd, tet, d0dep.data());
  for (int ip = 0; ip < 4; ++ip) EXPECT_DOUBLE_EQ(d0dep[ip], 1.0 / 24.0);
  EXPECT_EQ(d0dep[4], 0.0);
}

TEST(Measures, BoxOfTheLiveMeshOnly) {
  // Vertex 5 (far away) is used only by a deleted tetrahedron and a deleted face.
  double crd[15] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, -9, 9, 99};
  int intmat[8] = {1, 2, 3, 4, -1, 5, 3, 4};
  int bface[8] = {1, 2, 3, 1, 0, 5, 2, 0};
  int ndimn = 3, npoin = 5, nface = 2, nelem = 2, mark = 10;
  std::vector<int> pmark(5, 0);
  double bb[6];
  getbbcon(&ndimn, &npoin, &nface, &nelem, crd, bface, intmat, &mark, pmark.data(), bb);
  const double want[6] = {0, 2, 0, 3, 0, 4};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(bb[k], want[k]) << k;
  EXPECT_EQ(mark, 11);
  EXPECT_EQ(pmark[4], 0);

  // Only faces, no tetrahedra: the box of the face vertices.
  nelem = 0;
  getbbcon(&ndimn, &npoin, &nface, &nelem, crd, bface, intmat, &mark, pmark.data(), bb);
  EXPECT_EQ(bb[5], 0.0);
  EXPECT_EQ(bb[3], 3.0);
  npoin = 0;
  getbbcon(&ndimn, &npoin, &nface, &nelem, crd, bface, intmat, &mark, pmark.data(), bb);
  for (double b : bb) EXPECT_EQ(b, 0.0);
}

TEST(Measures, UnitFaceNormalsKeepANullFaceNull) {
  // Vertex 4 on the line of 1 and 2: the face (1, 2, 4) opposite vertex 3 is null.
  double crd[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0};
  int is[4] = {1, 2, 3, 4}, npoin = 4;
  double ledge[18], lnorm[12];
  gettetedg(ledge, is, &npoin, crd);
  gettetnrmunit(lnorm, ledge);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(lnorm[6 + k], 0.0);
  for (int f : {0, 1, 3}) {
    const double* n = lnorm + 3 * f;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-14) << f;
  }
}

TEST(Measures, MappedTetrahedronTurnsGradientsOntoTheFirstOne) {
  double crd[12];
  for (int k = 0; k < 12; ++k) crd[k] = kUnitTet[k];
  // Gradients: along z at vertex 1, along x at 2, null at 3, nearly along -z at 4.
  double grads[12] = {0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 1e-9, -1};
  int is[4] = {1, 2, 3, 4}, iploc = 1, npoin = 4;
  double ledge[18], gsol[12];
  gettetedgmap(&iploc, ledge, is, &npoin, crd, grads, gsol);
  // Vertex 2 turned a quarter turn about -y: its gradient now points along z.
  EXPECT_NEAR(gsol[3], 0.0, 1e-12);
  EXPECT_NEAR(gsol[5], 3.0, 1e-12);
  // Its edge keeps its length and now runs along z (x becomes z under the same turn).
  EXPECT_NEAR(ledge[0], 0.0, 1e-12);
  EXPECT_NEAR(ledge[2], 1.0, 1e-12);
  // Null gradient: the vertex stays, its gradient is copied.
  EXPECT_EQ(gsol[6], 0.0);
  EXPECT_NEAR(ledge[3], 0.0, 1e-12);
  EXPECT_NEAR(ledge[4], 1.0, 1e-12);

  // A null gradient at the local vertex: the plain edges, gsol untouched.
  double zero[12] = {0}, g2[12] = {7};
  gettetedgmap(&iploc, ledge, is, &npoin, crd, zero, g2);
  EXPECT_EQ(g2[0], 7.0);
  EXPECT_EQ(ledge[0], 1.0);
}

TEST(Measures, SurfaceDensityAndTangentRenormalisation) {
  // Eigenvectors n = z, t1, t2 in the plane: sizes 0.5 and 0.25 in the plane, 2 across.
  const double met[6] = {4, 0, 0, 16, 0, 0.25};
  const double nor[3] = {0, 0, 1}, air = 3.0;
  int nd = 3, nn = 4, nnmet = 6, npoin = 1;
  EXPECT_NEAR(metdenscad(&nd, &nn, &nnmet, &npoin, nullptr, met, nor, &air), 3.0 * 8.0, 1e-12);
  const double none = 0.0;
  EXPECT_EQ(metdenscad(&nd, &nn, &nnmet, &npoin, nullptr, met, nor, &none), 0.0);

  int nconi = 6, nconr = 5, nboun = 2, bconi[12] = {1, 0, 0, 2, 0, 0, 2, 0, 0, 1, 0, 0};
  double bconr[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (double alpha : {1.0, 3.0}) {
    double m[12] = {4, 0, 0, 16, 0, 0.25, 1, 0, 0, 1, 0, 1};
    npoin = 2;
    nrmdenssurf(&nd, &nn, &nnmet, &nconi, &nconr, &npoin, &nboun, nullptr, nullptr, bconi, bconr, m,
                nullptr, nullptr, nullptr, nullptr, &alpha);
    const double want[6] = {4 * alpha, 0, 0, 16 * alpha, 0, 0.25};
    for (int s = 0; s < 6; ++s) EXPECT_NEAR(m[s], want[s], 1e-12) << alpha << " " << s;
    EXPECT_EQ(m[6], 1.0);  // vertex 2 is not a surface point (kind 1)
  }
}

// Profile of the tridiagonal matrix (diag, off) of order n: columns 1 entry, then 2.
std::vector<double> tridiagonal(int n, double diag, double off, std::vector<int>& nz) {
  std::vector<double> a;
  nz.assign(n, 2);
  nz[0] = 1;
  a.push_back(diag);
  for (int j = 2; j <= n; ++j) {
    a.push_back(off);
    a.push_back(diag);
  }
  return a;
}

TEST(Measures, ProfileCholeskySolves) {
  int n = 6, info = -9;
  std::vector<int> nz;
  std::vector<double> a = tridiagonal(n, 2.0, -1.0, nz);
  int nnz = static_cast<int>(a.size());
  dpstrf(&n, &nnz, nz.data(), a.data(), &info);
  ASSERT_EQ(info, 0);
  // Two right-hand sides A x = b with known solutions x = (1..6) and x = 1.
  const int nrhs = 2, ldb = 8;
  std::vector<double> b(ldb * nrhs, 0.0);
  auto apply = [&](const double* x, double* y) {
    for (int i = 0; i < n; ++i)
      y[i] = 2 * x[i] - (i > 0 ? x[i - 1] : 0.0) - (i + 1 < n ? x[i + 1] : 0.0);
  };
  double x1[6], x2[6];
  for (int i = 0; i < n; ++i) x1[i] = i + 1, x2[i] = 1.0;
  apply(x1, b.data());
  apply(x2, b.data() + ldb);
  dpstrs(&n, &nnz, nz.data(), &nrhs, a.data(), b.data(), &ldb, &info);
  ASSERT_EQ(info, 0);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(b[i], x1[i], 1e-12);
    EXPECT_NEAR(b[ldb + i], x2[i], 1e-12);
  }

  // A profile with a gap (column 3 starts at row 1, column 2 only on its diagonal).
  int n3 = 3, nz3[3] = {1, 1, 3}, nnz3 = 5;
  double p[5] = {4, 9, 2, 3, 6};  // A = [[4,0,2],[0,9,3],[2,3,6]]
  dpstrf(&n3, &nnz3, nz3, p, &info);
  ASSERT_EQ(info, 0);
  double rhs[3] = {4 + 2, 9 + 3, 2 + 3 + 6};  // x = 1
  int one = 1;
  dpstrs(&n3, &nnz3, nz3, &one, p, rhs, &n3, &info);
  for (double v : rhs) EXPECT_NEAR(v, 1.0, 1e-12);

  a = tridiagonal(n, 1.0, -1.0, nz);
  dpstrf(&n, &nnz, nz.data(), a.data(), &info);
  EXPECT_EQ(info, 2);
}

TEST(Measures, ProfileCholeskyArgumentErrors) {
  int info = 0, nz[1] = {1}, nrhs = 1, ldb = 1;
  double a[1] = {4}, b[1] = {8};
  const int cases[][4] = {{-1, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, -1, 1}, {2, 1, 1, 1}};
  const int want[] = {-1, -2, -4, -7};
  for (int c = 0; c < 4; ++c) {
    int n = cases[c][0], nnz = cases[c][1];
    nrhs = cases[c][2];
    ldb = cases[c][3];
    dpstrs(&n, &nnz, nz, &nrhs, a, b, &ldb, &info);
    EXPECT_EQ(info, want[c]) << c;
  }
  int n = -1, nnz = 1;
  dpstrf(&n, &nnz, nz, a, &info);
  EXPECT_EQ(info, -1);
  n = 0;
  dpstrf(&n, &nnz, nz, a, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(a[0], 4.0);
}

}  // namespace
