#include "core/kernel/driver/driver_detail.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/io/mesh_writers.h"
#include "core/io/optim_statistics.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/common/array_operations.h"

namespace dravik::detail {

void report_line(const char* label) { (ffmt::List() << label).write(); }
void report_line(const char* label, double v) { (ffmt::List() << label << v).write(); }
void report_line(const char* label, int v) { (ffmt::List() << label << v).write(); }

void cannot_allocate(const char* label) {
  std::printf("  ## ERROR: KR_MAIN: CANNOT ALLOCATE %s \n", label);
  raise_exit(DRAVIK_EXIT_MEMORY);
}

void flush_stdout() {
  const int ichan = 6;
  myflush(&ichan);
}

void check_write(int status) {
  if (status != DRAVIK_WRITE_OK) raise_exit(DRAVIK_EXIT_IO);
}

void dump_metric(const char* fixed, const int* ndimn, const int* npoin, const double* met) {
  const std::string name = dravik::detail::dump_name(fixed);
  if (name.empty()) return;
  check_write(zmfwrtmet(name.c_str(), ndimn, npoin, met, static_cast<int>(name.size())));
}

void dump_solution(const char* fixed, const int* ndimn, const int* netot, const int* npoin,
                   const double* sol) {
  const std::string name = dravik::detail::dump_name(fixed);
  if (name.empty()) return;
  check_write(zmfwrtsol(name.c_str(), ndimn, netot, npoin, sol, static_cast<int>(name.size())));
}

void scale_metric(double* met, int npoin, double s) {
  const long long n = 6LL * npoin;
  for (long long i = 0; i < n; ++i) met[i] *= s;
}

void dump_mesh(int64_t* izor, const char* fixed, bool with_lpoib, const int* ndimn, int* npoin,
               int* nelem, int* nface, double* coord, int* lpoib, int* intmat, int* esuel,
               int* bface, int* fsufa, int* lfasu, const int* nboun, int* bconi, double* bconr) {
  const std::string file = dravik::detail::dump_name(fixed);
  if (file.empty()) return;
  const char* name = file.c_str();
  const int len = static_cast<int>(file.size());
  check_write(with_lpoib
                  ? zmfwrtmshgeo2(izor, name, ndimn, npoin, nelem, nface, coord, lpoib, intmat,
                                  esuel, bface, fsufa, lfasu, nboun, bconi, bconr, len)
                  : zmfwrtmshgeo(izor, name, ndimn, npoin, nelem, nface, coord, intmat, esuel,
                                 bface, fsufa, lfasu, nboun, bconi, bconr, len));
}

void dump_mesh(const MeshView& v, const char* name, bool with_lpoib) {
  dump_mesh(v.opt.izor, name, with_lpoib, &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem, v.mesh.nface,
            v.mesh.coord, v.bnd.lpoib, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa,
            v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr);
}

bool optimisation_row(int64_t* izor, const char* name, int64_t* cpu, const int* nstat_qua,
                      const double* stat_qua, const int* nstat_len, const double* stat_len,
                      int len) {
  return dravik_voloptimnoreg(izor, name, cpu, nstat_qua, stat_qua, nstat_len, stat_len, len) ==
         DRAVIK_WRITE_OK;
}

}  // namespace dravik::detail
