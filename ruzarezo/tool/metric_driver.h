// The metric tool's default mode: a mesh and a degree-k solution (a file or an analytic
// function), or a CAD face, to the optimal vertex metric file; and the reader of such a file.
#pragma once

#include "ruzarezo/tool/command_line.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 once the metric file is written; 1 for a mesh that cannot be opened or has no elements to
   use, or neither a solution nor a function. Other failures end the run: invalid usage (15), a
   metric that is not positive definite (11), a file that cannot be read or written (14). The
   copy onto "currentP1.mesh", when that file exists, goes to "met.p1.sol". */
int gpk_buildpkmet(RuZarezoParser* par);
/* NbrVer scalar or 3D metric records of FilNam (FilNam itself when it ends in .sol or .solb,
   else FilNam.solb, then FilNam.sol) into Met, third and fourth entries exchanged into the
   packed order. Returns 1; a missing or unfit file ends the run (file error). */
int gpk_loadMetTab3(char* FilNam, int NbrVer, double* Met);

#ifdef __cplusplus
}
#endif
