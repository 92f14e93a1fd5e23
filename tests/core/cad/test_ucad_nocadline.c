/* A user CAD library of the tests that lacks its cadline entry point. */
int cadsurf(int isurf, double xyz[3], double nor[3], double xyzn[3], double norn[3]) {
  (void)isurf, (void)xyz, (void)nor, (void)xyzn, (void)norn;
  return 1;
}
