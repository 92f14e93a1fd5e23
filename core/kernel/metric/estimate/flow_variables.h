/* The scalar adaptation variable of a flow solution (Mach number, pressure, entropy, ...),
   selected by a variable code. Kernel routines: every argument by address, arrays 1-based and
   column-major: unkno(netot, npoin), untur(nttur, npoin), curlp(ndimn, npoin), ucomp(npoin).

   Compressible solutions (ntype 3 to 6) hold density, momentum (2-4), internal energy per unit
   volume (5), pressure (9), inverse density (10) and the ratio of specific heats (11);
   incompressible ones (ntype 2) pressure, velocity (2-4) and temperature (5); untur holds k
   and epsilon. An unknown solution kind or variable, a variable not available for the kind,
   and a solution with fewer components than the variable reads end the run with the usage
   exit (15). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* iaref = level * 100 + variable: level 0 the variable, 1 minus its mean, 2 minus its mean
   divided by the magnitude of the mean. Reports the range (and the mean). conin and neqns are
   not read; idiag >= 1 reports the selection, >= 2 also writes the variable to a file. */
void kr_seleun(const int* ndimn, const int* iaref, const int* ntype, const int* neqns,
               const int* netot, const int* nttur, const int* npoin, const double* conin,
               const double* unkno, const double* untur, double* curlp, double* ucomp,
               const int* idiag);
/* Variable iuref (1 to 13) of a compressible solution; 2 also writes the velocity in curlp. */
void kr_compunk(const int* ndimn, const int* neqns, const int* netot, const int* nttur,
                const int* iuref, const int* npoin, const double* conin, const double* unkno,
                const double* untur, double* curlp, double* ucomp, const int* idiag);
/* Variable iuref (1 to 12) of an incompressible solution; 2 also writes the velocity in
   curlp. Prints and writes nothing. */
void kr_incounk(const int* ndimn, const int* neqns, const int* netot, const int* nttur,
                const int* iuref, const int* npoin, const double* unkno, const double* untur,
                double* curlp, double* ucomp, const int* idiag);

#ifdef __cplusplus
}

namespace dravik::detail {
// Ends the run with the usage exit, after a line naming routine and variable code, when the
// variable reads flow component `need` of a solution of netot, or turbulence component `turb`
// of nttur.
void require_components(const char* routine, int code, int need, int netot, int turb, int nttur);
}  // namespace dravik::detail
#endif
