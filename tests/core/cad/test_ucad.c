/* A user CAD library of the tests. */
int cadsurf(int isurf, double xyz[3], double nor[3], double xyzn[3], double norn[3]) {
  (void)nor;
  if (isurf != 1) return 2;
  xyzn[0] = xyz[0];
  xyzn[1] = xyz[1];
  xyzn[2] = 0;
  norn[0] = norn[1] = 0;
  norn[2] = 1;
  return 1;
}

int cadline(int iline, double xyz[3], double nor[3], double xyzn[3], double norn[3]) {
  (void)iline, (void)xyz, (void)nor, (void)xyzn, (void)norn;
  return 0;
}
