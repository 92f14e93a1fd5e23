// Fixed texts of the hosts: exit-code names, the welcome banner, the fatal banners.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

const char* dravik_error(int code);
void dravik_welcome(void);
/* The banner and the command-line usage text. */
void dravik_help(void);
/* Memory (GiB) of a mesh record sized for melem tetrahedra. */
double dravik_memelem(int melem);
/* Memory (GiB) of a mesh with these counts; kernel-callable (arguments by address). */
double dravik_getmem(int* npoin, int* nelem, int* nface, int* nboun);

#ifdef __cplusplus
}

namespace dravik {

// Who prints a fatal banner: the command-line host or the scripting module (a few texts differ).
enum class BannerHost { launch, scripting };

// Prints the banner of an exit code on stdout; returns false (printing nothing) for codes
// without one (3, 4 and every code outside the table).
bool print_exit_banner(int code, BannerHost host);
// The closing line every host prints after a fatal exit.
void print_closing_line();

}  // namespace dravik
#endif
