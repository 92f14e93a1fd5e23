// The process-parallel run: the input cut by estimated work into sub-domain files, each
// remeshed in a child process with its cut frozen, the layers along the cuts gathered and cut
// again, until no layer is left; then every piece gathered into the output. The work files
// (split.<d>, interface, domain.<d>.log, the channels) live in a folder of the run's own,
// dravik.para.<random>, made in the working directory and removed at the end (the children's
// logs stay in it when the run fails); prepared pieces (-nosplit) are read, never written.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"
#include "core/run/process_pool.h"
#include "core/run/run_entries.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Room for sub-domain indices: the initial count is cut to it. */
#define DRAVIK_PARA_MAXDOM 2056

/* dravik_runpara, the run itself, is declared with the other run entries
   (core/run/run_entries.h). */

/* The initial split: returns the input's surface count; ndom0 in: requested count (< 1 for
   automatic), out: the count used; idomn(1..ndom0) = 1..ndom0; wrk0 the total density. */
int dravik_splitmesh0(int nbrProc, double phyMem, int mdomn, int* ndom0, int* idomn, int* gidmax,
                      double* wrk0, DravikParser* par);
/* The re-split of par.InpNam into ndomn sub-domains numbered idomn(1..ndomn). Returns 0. */
int dravik_splitmesh(int ndomn, int* idomn, int* gidmax, int itfref, DravikParser* par);
/* Sub-domains needed for nbrProc processes to fit in phyMem gigabytes, doubling from
   nbrProc, never above DRAVIK_PARA_MAXDOM. */
int dravik_npart(int nbrProc, double phyMem, double wrk, int nbrver, int nbrtri, int nbrtet);
/* Colours coltet of msh into ndomn parts of near-equal work (vedge), relabelled by idomn. */
void dravik_splitpintaro(int Mod, int ndomn, int* idomn, DravikMesh* msh, double wrk);
/* Serial split by advancing front into ndomn sub-domains of equal weight, grown over the
   element work in vedge (as the work estimate leaves it): coltet(e) = idomn(colour of e).
   coltet is not read (a record as read holds the element references there). The split's log
   goes to "subdom.log"; ledge and ledg1 are work lists (medge >= npoin and nelem, else code
   5); esup1 is rebuilt and released (null on return). */
void dravik_splitserial(int ndomn, int* idomn, DravikMesh* msh);
/* Sums the counts of the mesh records of sha(2..NbrDom) and prints them. */
void dravik_mergeshared(int NbrDom, DravikSharedMesh* sha);

#ifdef __cplusplus
}

#include <map>
#include <string>

namespace dravik::detail {

// Every piece "<base>.<d>" of list(1..n) holds the tetrahedra written records for d (the
// count its writer wrote): otherwise one line names it and the run ends with code 13.
void check_pieces_are_ours(const std::string& base, int n, const int* list,
                           const std::map<int, int>& written);

// The tetrahedra of a 3-D mesh file whose volume is not positive (or that name a vertex the
// file does not hold); -1 when the file cannot be read.
int64_t unusable_tetrahedra(const std::string& file);

}  // namespace dravik::detail
#endif
