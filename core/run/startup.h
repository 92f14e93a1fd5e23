// Start-up checks every host runs before entering the engine.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Returns when the kernel's default integer is 4 bytes wide; ends the run with code 16
// otherwise.
void dravik_checkcompil(void);

#ifdef __cplusplus
}
#endif
