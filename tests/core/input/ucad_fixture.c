/* A user CAD library for the -ucad tests: both entry points, or only cadsurf when built with
 * ONLY_SURF. */
int cadsurf(int isurf, double xyz[3], double nor[3], double xyzn[3], double norn[3]) {
  (void)isurf;
  for (int i = 0; i < 3; i++) {
    xyzn[i] = xyz[i];
    norn[i] = nor[i];
  }
  return 1;
}

#ifndef ONLY_SURF
int cadline(int iline, double xyz[3], double nor[3], double xyzn[3], double norn[3]) {
  return cadsurf(iline, xyz, nor, xyzn, norn);
}
#endif
