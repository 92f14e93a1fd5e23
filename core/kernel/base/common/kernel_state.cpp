#include "core/kernel/base/common/kernel_state.h"

// Zero counts mean "not set yet": the kernel entry turns them into 1.
extern "C" {
MppInfo mpp_info = {0, 0, 0, 0};
int dbugf = 0;
}
