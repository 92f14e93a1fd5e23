// The files a run writes, checked before any work on every road, and the input names without
// an extension, which must not resolve to a file the run writes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/mesh/options.h"
#include "trellio/file_names.h"

namespace dravik::detail {

// The files par names for the run to read, each with the word that names it (-in, -met, ...,
// -bl-data, -ucad, and the graph -reeb reads) and what its reader may open for it.
std::vector<std::pair<const char*, InputName>> input_files(const DravikParser& par);

// Before a run that writes par.OutNam (with its extension, as mesh input or the CAD road
// resolved it) and its metric, on every road: a folder that does not exist or cannot be written
// ends the run with code 14, as does a file to write that is a link leading to no file; a name
// that is a folder or no plain file (a device, a pipe, a stream of the process), a file to write
// that is no plain file, and an output that is one of the run's input files end it with code 15.
// An output name that is a link is kept: the mesh is written through it, into the file it
// leads to, and the metric goes beside the name given.
void check_outputs(DravikParser& par);

// A log (log, else par.logFile) that is a file the run par describes reads (a file a word names,
// with the names its reader tries) or writes (its output mesh and the files beside it, the
// interpolated solution): it would replace that file. Said on standard error, DRAVIK_EXIT_USAGE
// then; 0 when there is no log or it is another file. Names are compared as files: links and
// other paths to one file are that file.
int log_refusal(const DravikParser& par, const char* log = nullptr);

// The input names given without an extension, once par.OutNam is the output mesh (or null, on
// the arrays): where both files a reader tries are there, the one it reads is said on standard
// error. A solution name (-met, -dir, -sol, -itp) becomes that file, and a file this run writes
// (the output mesh or its metric) is never the one read while the other is there.
void resolve_bare_inputs(DravikParser& par);

// Where `given`, a name without an extension, finds both given+first and given+second, says on
// standard error which one the run reads (`read`), and why when the other is one of `written`.
void say_bare_read(const char* word, const char* given, const std::string& read, const char* first,
                   const char* second, const std::vector<std::string>& written);

}  // namespace dravik::detail
