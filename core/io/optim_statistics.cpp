#include "core/io/optim_statistics.h"

#include <cstdio>

#include "core/foundation/timer.h"
#include "core/io/writer_frame.h"
#include "core/mesh/mesh_record.h"

using dravik::detail::WriterName;

extern "C" int dravik_voloptimnoreg(int64_t* izor, const char* name, int64_t* cpu,
                                    const int* nstat_qua, const double* stat_qua,
                                    const int* nstat_len, const double* stat_len, int len) {
  if (izor == nullptr || dravik_zor2Mesh(izor) == nullptr) return DRAVIK_WRITE_OK;
  // Fewer statistics than the row shows read as zeros rather than past the caller's arrays.
  auto qua = [&](int i) { return i < *nstat_qua ? stat_qua[i] : 0.0; };
  auto lng = [&](int i) { return i < *nstat_len ? stat_len[i] : 0.0; };
  char tim[DRAVIK_SPRINTSEC_SIZE] = " none ";
  if (cpu != nullptr && *cpu != 0)
    sprintsec(tim, reinterpret_cast<mytime*>(static_cast<intptr_t>(*cpu))->gDiff);
  // The first len characters of the name, up to a NUL within them.
  const WriterName nam(name == nullptr ? "" : name, name == nullptr ? 0 : len);
  FILE* out = std::fopen("dravik_optim_noreg.txt", "w");
  if (out == nullptr) return DRAVIK_WRITE_NOT_CREATED;
  std::fprintf(out,
               "%s & %s & %10.4lf & %8.2e & %5.2f \\%% & %8.2e & %8.2e & %8.2e & %8.2e & %5.2f "
               "\\%% & %5.2f \\%% & ",
               nam.c_str(), tim, qua(0), qua(1), qua(2), qua(3), qua(4), lng(0), lng(1), lng(2),
               lng(3));
  std::fprintf(out, " {\\color{blue} %d }\\\\\n", 0);
  std::fprintf(out, "\\hline\n");
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) return DRAVIK_WRITE_FAILED;
  return DRAVIK_WRITE_OK;
}
