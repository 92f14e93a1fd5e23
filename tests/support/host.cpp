#include <csetjmp>

// The engine leaves the jump buffer to its host; test programs are hosts.
extern "C" {
jmp_buf ex_buf__;
}
