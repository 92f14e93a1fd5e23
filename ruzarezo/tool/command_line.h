// The metric tool's command line: its option record, the parser that fills it with defaults
// and warnings, the echo of the line, the usage text and the release of the record.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ruzarezo_parser_t {
  char* InpNam; /* input mesh */
  char* OutNam; /* output base name ("-out", else the input name cut at ".meshb" plus ".o") */
  char* SolNam; /* input solution */
  char* FunNam; /* analytic function name */
  char* HesNam; /* set by no option; released with the others */
  char* SrfNam; /* CAD geometry */
  char* ParNam; /* base name of the parameter-space mesh of the surface builder */
  int dim;      /* not used by the command layer */
  int Mod;      /* 1 metric, 2 Lp error, 3 solution writer (Lp error on a CAD face with
                   srfMod), 4 self-test, 5 curved surface builder */
  int pk;
  int polMod;
  int srfMod;
  int body;
  int face;
  int shkMod;
  double cmp;
  double cmpMax;
  double nrm;
  double erp;
  double hmax;
} RuZarezoParser;

void gpk_iniparser(RuZarezoParser* Opt);
/* Defaults, then argv[1..argc-1]; problems are warnings on standard output, never fatal. */
void gpk_parser(int argc, char** argv, RuZarezoParser* Opt);
void gpk_freeparser(RuZarezoParser* Opt);
void gpk_commandLine(int argc, char** argv);
void gpk_usage(void);

#ifdef __cplusplus
}
#endif
