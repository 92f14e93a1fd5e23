#include "ruzarezo/tool/command_line.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "ruzarezo/tool/driver_common.h"

namespace {

// The solution files the tool reads and writes hold degrees 1 to 10; past that the node count
// of a tetrahedron, (k + 1) (k + 2) (k + 3) / 6, soon leaves the integers.
constexpr int kMaxDegree = 10;
// Past this exponent the p-th powers of the errors leave the doubles (0.001^100 is 1e-300).
constexpr double kMaxNorm = 100.0;

// A value outside what its option takes ends the run as a usage error, before any work.
[[noreturn]] void refuse_value(const char* word, const char* takes, const char* value) {
  dravik::detail::say_error(std::string("  ## ERROR: RUZAREZO: ") + word + " TAKES " + takes +
                            ", NOT " + value + " \n");
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

// The whole word as a finite real in [lo, hi] (lo itself refused when lo_open).
double real_value(const char* word, const char* value, double lo, bool lo_open, double hi,
                  const char* takes) {
  char* end = nullptr;
  const double v = std::strtod(value, &end);
  const bool whole = end != value && *end == '\0';
  if (!whole || !(lo_open ? v > lo : v >= lo) || !(v <= hi)) refuse_value(word, takes, value);
  return v;
}

int degree_value(const char* value) {
  char* end = nullptr;
  const long k = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || k < 1 || k > kMaxDegree)
    refuse_value("-pk", "A DEGREE IN [1, 10]", value);
  return static_cast<int>(k);
}

// The metric always factorises its polynomials at second order: no other mode is built.
constexpr const char* kPolModes = "2 (THE SECOND-ORDER FACTORIZATION, THE ONLY ONE BUILT)";
constexpr const char* kShkModes = "0 (NO SHOCK DETECTION) OR 1 (SHOCK DETECTION)";

int mode_value(const char* word, const char* value, long lo, long hi, const char* takes) {
  char* end = nullptr;
  const long k = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || k < lo || k > hi) refuse_value(word, takes, value);
  return static_cast<int>(k);
}

char* copy_of(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p != nullptr) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

void warn(const char* text) { std::printf("%s\n", text); }

enum class Step { kNext, kStop };

// A name option: the value must be there and must not look like an option. A missing value at
// the end stops the parsing; one that starts with '-' is left to be read as the next option.
Step take_name(int argc, char** argv, int& i, char*& field, const char* atEnd,
               const char* asOption) {
  if (i + 1 >= argc || argv[i + 1] == nullptr) {
    warn(atEnd);
    return Step::kStop;
  }
  if (argv[i + 1][0] == '-') {
    warn(asOption);
    i += 1;
    return Step::kNext;
  }
  field = copy_of(argv[i + 1]);
  i += 2;
  return Step::kNext;
}

// The options in order; a value out of its option's range ends the run with code 15.
void parse_words(int argc, char** argv, RuZarezoParser* Opt) {
  const char* noFile = "  ## WARNING: RUZAREZO: PARSER: NO FILE NAME GIVEN ";
  int i = 1;
  while (i < argc) {
    const std::string a = argv[i];
    const bool has = i + 1 < argc && argv[i + 1] != nullptr;
    Step step = Step::kNext;
    if (a == "-in" && Opt->InpNam == nullptr) {
      step = take_name(argc, argv, i, Opt->InpNam,
                       "  ## WARNING : RUZAREZO: PARSER: NO FILE NAME GIVEN ", noFile);
    } else if (a == "-out" && Opt->OutNam == nullptr) {
      // A run that would write under a name it was not given: refused, as the host does.
      if (!has) {
        dravik::detail::say_error("  ## ERROR: RUZAREZO: NO VALUE GIVEN FOR -out (A FILE NAME) \n");
        dravik::raise_exit(DRAVIK_EXIT_USAGE);
      }
      if (argv[i + 1][0] == '-') {
        dravik::detail::say_error(
            std::string("  ## ERROR: RUZAREZO: -out TAKES A FILE NAME, NOT ") + argv[i + 1] +
            " \n");
        dravik::raise_exit(DRAVIK_EXIT_USAGE);
      }
      Opt->OutNam = copy_of(argv[i + 1]);
      i += 2;
    } else if (a == "-fun" && Opt->FunNam == nullptr) {
      const char* m = "  ## WARNING: RUZAREZO: PARSER: NO FUNCTION NAME GIVEN ";
      step = take_name(argc, argv, i, Opt->FunNam, m, m);
    } else if (a == "-sol" && Opt->SolNam == nullptr) {
      if (!has) {
        warn("  ## WARNING: RUZAREZO: PARSER: NO SOLUTION FILE NAME GIVEN ");
        step = Step::kStop;
      } else {
        Opt->SolNam = copy_of(argv[i + 1]);
        i += 2;
      }
    } else if (a == "-lp" || a == "-pk" || a == "-polMod" || a == "-shkMod") {
      if (!has) {
        step = Step::kStop;
      } else {
        if (a == "-lp")
          Opt->nrm =
              real_value("-lp", argv[i + 1], 1.0, false, kMaxNorm, "A NORM EXPONENT IN [1, 100]");
        if (a == "-pk") Opt->pk = degree_value(argv[i + 1]);
        if (a == "-polMod") Opt->polMod = mode_value("-polMod", argv[i + 1], 2, 2, kPolModes);
        if (a == "-shkMod") Opt->shkMod = mode_value("-shkMod", argv[i + 1], 0, 1, kShkModes);
        i += 2;
      }
    } else if (a == "-surf" || a == "-buildSurf") {
      // The mode is set before the name is looked for, as the order of the options decides
      // between an error on a CAD face and a plain error run.
      Opt->srfMod = 1;
      if (a == "-buildSurf")
        Opt->Mod = 5;
      else if (Opt->Mod == 2)
        Opt->Mod = 3;
      if (!has) {
        warn("  ## WARNING: RUZAREZO: PARSER: NO GEOMETRY NAME GIVEN ");
        step = Step::kStop;
      } else {
        std::free(Opt->SrfNam);
        Opt->SrfNam = copy_of(argv[i + 1]);
        i += 2;
      }
    } else if (a == "-par") {
      const char* m = "  ## WARNING: RUZAREZO: PARSER: NO FILE NAME GIVEN FOR PARAMETERS SPACE";
      char* name = nullptr;
      step = take_name(argc, argv, i, name, m, m);
      if (name != nullptr) std::free(Opt->ParNam), Opt->ParNam = name;
    } else if (a == "-body" || a == "-face") {
      if (!has) {
        warn(a == "-body" ? "  ## WARNING: RUZAREZO: PARSER: NO BODY INDEX GIVEN "
                          : "  ## WARNING: RUZAREZO: PARSER: NO FACE INDEX GIVEN ");
        step = Step::kStop;
      } else {
        (a == "-body" ? Opt->body : Opt->face) = static_cast<int>(std::atol(argv[i + 1]));
        i += 2;
      }
    } else if (a == "-c") {
      if (!has) {
        warn("  ## WARNING: RUZAREZO: PARSER: NO COMPLEXITY GIVEN ");
        step = Step::kStop;
      } else {
        Opt->cmp = real_value("-c", argv[i + 1], 0.0, true, DBL_MAX, "A COMPLEXITY > 0");
        i += 2;
      }
    } else if (a == "-errlp") {
      Opt->Mod = 2;
      if (!has) {
        Opt->erp = 2.0;
        step = Step::kStop;
      } else {
        // The error sums whole powers of it: a fraction would be cut, and past kMaxNorm the
        // powers leave the doubles.
        Opt->erp = real_value("-errlp", argv[i + 1], 1.0, false, kMaxNorm,
                              "A WHOLE NORM EXPONENT IN [1, 100]");
        if (Opt->erp != std::floor(Opt->erp))
          refuse_value("-errlp", "A WHOLE NORM EXPONENT IN [1, 100]", argv[i + 1]);
        i += 2;
      }
    } else if (a == "-hmax") {
      if (!has) {
        warn("  ## WARNING: RUZAREZO: PARSER: NO MAXIMUM METRIC LENGTH GIVEN ");
        step = Step::kStop;
      } else {
        Opt->hmax =
            real_value("-hmax", argv[i + 1], 1e-30, false, DBL_MAX, "A FINITE SIZE >= 1e-30");
        i += 2;
      }
    } else if (a == "-solwrite") {
      Opt->Mod = 3;
      i += 1;
    } else if (a == "-pktests") {
      Opt->Mod = 4;
      i += 1;
    } else {
      std::printf("  ## WARNING: RUZAREZO: IGNORING COMMAND LINE ARGUMENT: %s \n", argv[i]);
      i += 1;
    }
    if (step == Step::kStop) break;
  }
  // A face index reaches only the CAD geometry of -surf or -buildSurf.
  if ((Opt->body != 0 || Opt->face != 0) && Opt->srfMod != 1) {
    dravik::detail::say_error(
        "  ## ERROR: RUZAREZO: -body AND -face PICK A FACE OF THE -surf OR -buildSurf GEOMETRY, "
        "WHICH IS NOT GIVEN \n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (Opt->InpNam != nullptr && Opt->OutNam == nullptr)
    Opt->OutNam = copy_of(dravik::detail::default_output_base(Opt->InpNam));
}

}  // namespace

extern "C" {

void gpk_iniparser(RuZarezoParser* Opt) {
  if (Opt == nullptr) return;
  Opt->InpNam = Opt->OutNam = Opt->SolNam = Opt->FunNam = nullptr;
  Opt->HesNam = Opt->SrfNam = Opt->ParNam = nullptr;
  Opt->Mod = 1;
  Opt->pk = 1;
  Opt->polMod = 2;
  Opt->srfMod = 0;
  Opt->body = 0;
  Opt->face = 0;
  Opt->shkMod = 0;
  Opt->cmp = 1.0;
  Opt->cmpMax = -1.0;
  Opt->nrm = 2.0;
  Opt->erp = -1.0;
  Opt->hmax = 100.0;
}

void gpk_parser(int argc, char** argv, RuZarezoParser* Opt) {
  gpk_iniparser(Opt);
  if (Opt == nullptr) return;
  dravik::run_entry([&] { parse_words(argc, argv, Opt); });
}

void gpk_freeparser(RuZarezoParser* Opt) {
  if (Opt == nullptr) return;
  char** names[] = {&Opt->InpNam, &Opt->OutNam, &Opt->SolNam, &Opt->FunNam,
                    &Opt->HesNam, &Opt->SrfNam, &Opt->ParNam};
  for (char** n : names) {
    std::free(*n);
    *n = nullptr;
  }
}

void gpk_commandLine(int argc, char** argv) {
  std::printf("\n  Command line: ");
  for (int i = 0; i < argc; ++i) std::printf(" %s ", argv[i]);
  std::printf("\n\n");
}

void gpk_usage(void) {
  static const char* const lines[] = {
      "\nusage : ruzarezo -in file [options..]",
      "\n** Required input ",
      " -in   file   : name of the input mesh file, format .mesh or .meshb ",
      "\n** Optional ",
      " -out        file        : name of the output mesh file,                           "
      "format .mesh or .meshb ",
      " -sol        file        : name of the input solution file,                        "
      "format .sol  or .solb ",
      " -fun        file        : name of the analytical function                         "
      "                      ",
      " -c          float       : correct input metric complexity to float ",
      " -cmax       float       : correct input metric complexity to float if greather than "
      "float",
      " -lp         int1         : norm L^int1 of the error estimate (if solution given) ",
      " -pk         int1         : choose order of approximation if not provided in solution "
      "file ",
      " -hmax       float       : choose the maximum length of the computed metrics ",
      " -polMod     int1         : the polynomial factorization: 2, a 2nd order factorization "
      "(the only one built; other values are refused)",
      " -shkMod     int1         : shock mod: 0 no shock detection, 1 shock detection",
      " -errlp      int1         : compute the error in L^p norm ",
      " -surf       file        : name of the input surface geometry                      "
      "format .iges ",
      " -body       int1         : index of the body to mesh",
      " -face       int1         : index of the face to mesh",
      " -buildSurf  file        : name of the input parameter mesh                        "
      "format .mesh or .meshb",
  };
  for (const char* l : lines) std::printf("%s\n", l);
  std::fflush(stdout);
}

}  // extern "C"
