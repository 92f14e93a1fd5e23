// The work-memory form of the volume pass: it owns the cavity operator's work memory for the
// length of one call and lends it to the pass.
#include <array>

#include "core/foundation/exit.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/volume/cavity/work_sizes.h"
#include "core/kernel/volume/volume_pass/volume_pass_view.h"

namespace dravik::detail {
namespace {

// One size unit of the work memory, whatever the mesh.
constexpr int kWorkUnit = 20000;
constexpr int kSizeTable = 16;

}  // namespace

void adapt_volume_locwk(MeshView& v, int* nunit, int* npfro, int* lpfro, const int* mefro,
                        int* nefro, int* lefro, int* imem) {
  const int multsize = kWorkUnit;
  int wksiz = 0, mcsrf = 0, mcnew = 0, mchsh = 0, mhash = 0;
  std::array<int, kSizeTable> sizes{};
  deflocwksize(&wksiz, &mcsrf, &mcnew, &mchsh, &mhash, &multsize, sizes.data());
  // The buffers live inside the guard: an exit raised while they are held unwinds them.
  run_entry([&] {
    // Lazily zeroed pages: the part the cavities never reach costs nothing.
    ZeroedBuffer<int> lcsrf(mcsrf), lcnew(mcnew), lchsh(mchsh), work(wksiz);
    for (int k = 0; k < kSizeTable; ++k) work[k] = sizes[k];
    const LocalWork lw{.mcsrf = mcsrf,
                       .mcnew = mcnew,
                       .lcsrf = lcsrf.data(),
                       .lcnew = lcnew.data(),
                       .mchsh = mchsh,
                       .mhash = mhash,
                       .lchsh = lchsh.data(),
                       .work = work.data(),
                       .wksiz = wksiz};
    adapt_volume(v, nunit, npfro, lpfro, mefro, nefro, lefro, imem, &lw);
  });
}

}  // namespace dravik::detail
