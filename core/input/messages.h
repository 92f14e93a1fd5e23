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

#include <string>

namespace dravik {

// The project's version, as the build gives it (the banner, --version).
const char* version();

// Who prints a fatal banner: the command-line host or the scripting module (a few texts differ).
enum class BannerHost { launch, scripting };

// The banner of an exit code; empty for codes without one (3, 4 and every code outside the
// table). The usage banner sends the reader to the help only when help_shown says the usage
// text was printed. A write failure's banner names the file, once; after an input file refused
// as invalid (raise_invalid_input) the file code's banner says an input holds invalid data.
std::string exit_banner(int code, BannerHost host, bool help_shown = true);
// Prints the banner of an exit code on standard error, where errors go; returns false (printing
// nothing) for codes without one.
bool print_exit_banner(int code, BannerHost host, bool help_shown = true);
// How a run ended on a failure, on standard error, once, in one write: when the run said nothing
// there yet (say_why), first the line in which it said why (when there is one); then its banner,
// or for a code without a banner the code and its meaning (so too after that line for a file it
// names as there but unusable: the generic banner calls it missing).
void print_exit_reason(int code, const std::string& banner, bool say_why,
                       const std::string& line = "");
// The closing line every host prints after a fatal exit.
void print_closing_line();

}  // namespace dravik
#endif
