// The metric tool's builders: an analytic function sampled as a degree-k solution file, curved
// surface meshes of degree 1 to 3 on a CAD face from a parameter mesh, and the self-test that
// measures the P2 triangles of "CarreP2.mesh".
#pragma once

#include "core/cad_model/model.h"
#include "ruzarezo/tool/command_line.h"

#ifdef __cplusplus
extern "C" {
#endif

/* gpk_buildpksol's result. */
int gpk_WriteSol(RuZarezoParser* par);
/* Function FunNam at the degree-pk nodes of every linear element, written as the solution file
   named as the metric file is (OutNam, or OutNam.sol[b]): 0; 1 for an input that cannot be
   opened or used or no function. A solution that cannot be attached ends the run (failed
   operator), a file that cannot be written with code 14. */
int gpk_buildpksol(RuZarezoParser* par);
/* The curved mesh of degree pk (1 to 3) of the parameter mesh InpNam lifted onto face "-face" of
   body "-body" of SrfNam as OutNam.meshb, the curved parameter mesh as ParNam.meshb when asked:
   0; 1 for an input that cannot be opened or is not a plane mesh of triangles. */
int gpk_BuildPkSurf(RuZarezoParser* par);
/* Nodes of the face at the parameters CrdTot (node v at 3v) and the triangles idxTriTot
   (triangle t from t nbrNod) into FilNam.meshb. Returns 1; a face that cannot be evaluated ends
   the run (failed operator), a file that cannot be written with code 14. */
int gpk_writeShape(ego face, int ord, int nbrVer, int nbrTri, double* CrdTot, int* idxTriTot,
                   char* FilNam);
/* The areas of the P2 triangles of "CarreP2.mesh" and their sum; returns 1. A missing fixed file
   ends the run (file error). */
int gpk_tests(int argc, char** argv);

#ifdef __cplusplus
}
#endif
