/* The solution fields a run adapts to: read from the file par->SolNam (vertex or tetrahedron
   solution) or evaluated from an analytic function (par->Fun >= 10), reduced to one scalar per
   field and vertex (msh->unkno, netot a vertex, vertex-major), with the per-field options of
   the option record attached to the fields. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the solution into msh. A solution without an error target ends the run (code 15 after
   a file, 3 after an analytic function); a file that cannot be read or holds invalid values
   ends it with code 14, a failed allocation with code 5. Null par or msh: nothing. */
void dravik_ReadSol(DravikParser* par, DravikMesh* msh);

/* One solution line dblBuf (NbrTyp fields of kinds TypTab, in dimension ioDim) to one scalar
   per field in scaBuf: the value, or the Euclidean norm of the field's reals (a symmetric
   matrix by its stored entries). */
void convSoltoScalar(int ioDim, int NbrTyp, const int* TypTab, const double* dblBuf,
                     double* scaBuf);

/* The per-field arrays of msh (NbrTyp entries each) with their defaults, then the option
   record's per-field lists whose count is NbrTyp; a list of another count is reported on
   standard error and left out. Null par or msh: nothing. */
void dravik_setsoloptions(int NbrTyp, DravikParser* par, DravikMesh* msh);

#ifdef __cplusplus
}

#include <memory>
#include <string>

namespace dravik::detail {

struct SolFile;

// Opens SolNam as given when it names a solution file (".sol" in it), bin telling the binary
// form; otherwise SolNam.solb, then SolNam.sol. The last name tried is in `name`; the file's
// handle is 0 when none opens.
std::unique_ptr<SolFile> open_solution(const char* SolNam, std::string& name, int* bin);

// A metric made from solution fields needs its norm and its target (complexity or error): a
// run that lacks one ends as a usage error (code 15), saying so.
void error_target_rule(const DravikParser* par);

}  // namespace dravik::detail
#endif
