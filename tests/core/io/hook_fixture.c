/* A user hook library for the tests: "hackmet" doubles the metric it is given, "hackhess"
   adds the vertex count to each first component; no other hook is exported. */
void hackmet(int* npoin, int* nelem, int* nface, double* coord, int* intmat, int* bface, int* lfasu,
             double* met) {
  (void)nelem, (void)nface, (void)coord, (void)intmat, (void)bface, (void)lfasu;
  for (int i = 0; i < 6 * *npoin; ++i) met[i] *= 2.0;
}

void hackhess(int* npoin, int* nelem, int* nface, double* coord, int* intmat, int* bface,
              int* lfasu, double* hess) {
  (void)nelem, (void)nface, (void)coord, (void)intmat, (void)bface, (void)lfasu;
  for (int i = 0; i < *npoin; ++i) hess[6 * i] += *npoin;
}

#ifdef WITH_SURF2
/* Writes into the first metric component what it was handed for vertex 1. */
void hackmetsurf2(int* npoin, int* nelem, int* nface, double* coord, int* intmat, int* bface,
                  int* lfasu, double* met, int* lpoib, int* bconi) {
  (void)npoin, (void)coord, (void)intmat, (void)bface, (void)lfasu;
  met[0] = 1000.0 * *nelem + 100.0 * *nface + 10.0 * lpoib[0] + bconi[0];
}
#endif
