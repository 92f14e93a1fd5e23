/* Names of the slots of the kernel option block. The numbers are the interface: hosts, option
   files and every kernel pass address iopt(k) and dopt(k) by k, 1-based, so a slot never moves.
   Read a slot as iopt[DRAVIK_IOPT_... - 1] in C, or through a 1-based view in C++. */
#pragma once

/* Integer slots, iopt. */
enum DravikIoptSlot {
  DRAVIK_IOPT_SURFACE_MESH = 1, /* surface-mesh flag of the run (the record's Surf) */
  DRAVIK_IOPT_EXIT_SOURCE = 2,  /* 1 with -exit-source */

  DRAVIK_IOPT_METRIC_FROM_FIELDS = 10, /* lpmet: >= 1 the metric comes from fields or a file */
  DRAVIK_IOPT_ANISOTROPIC = 11,        /* 0 turns the initial metric isotropic */

  DRAVIK_IOPT_GRADATION_SWEEPS = 20, /* nitegrad: most gradation sweeps */
  DRAVIK_IOPT_GRADATION_LAW = 21,    /* lawgrad */
  DRAVIK_IOPT_GRADATION_MAPPED = 22, /* 1: mapped gradation along the direction field */
  DRAVIK_IOPT_INTERFACE_REF = 25,    /* surface frozen between sub-domains; < 1 none */
  DRAVIK_IOPT_THREADS = 26,          /* thread count of the parallel loops; < 1 all cores */

  DRAVIK_IOPT_BDYHESS = 30,              /* bdyhess of the adaptation option file */
  DRAVIK_IOPT_HESSIAN_METHOD = 31,       /* imet: 1 L2 projection, 2 Green, 3 least squares, 4 ZZ */
  DRAVIK_IOPT_ANALYTIC_FUNCTION = 32,    /* analytic test function; <= 0 none */
  DRAVIK_IOPT_EXACT_GRADIENT = 33,       /* 1: gradients from the analytic function */
  DRAVIK_IOPT_EXACT_HESSIAN = 34,        /* 1: Hessians from the analytic function */
  DRAVIK_IOPT_BOUNDARY_HESSIAN = 35,     /* 1: boundary Hessians recovered apart */
  DRAVIK_IOPT_BOUNDARY_HESSIAN_MAP = 36, /* boundary Hessians: 1 mapped, else averaged */
  DRAVIK_IOPT_HESSIAN_MAP = 37,          /* 1: Hessians recomputed from the curvature */

  DRAVIK_IOPT_BL_KIND = 40,         /* blmet: boundary-layer request; > 0 on, 3 from the run */
  DRAVIK_IOPT_BL_LAYERS = 41,       /* number of layers, 1..100 */
  DRAVIK_IOPT_BL_MAX_COLOUR = 42,   /* largest layer colour a tetrahedron may carry */
  DRAVIK_IOPT_BL_INSERTION = 43,    /* 0 recovery, 1 global, 2 global with layer */
  DRAVIK_IOPT_BL_FILE_EXTRA = 44,   /* boundary-layer value of the option files */
  DRAVIK_IOPT_BL_FIXED_LAYERS = 46, /* layers of constant height */

  DRAVIK_IOPT_INSERT = 50,               /* lpins: 1 splits long edges */
  DRAVIK_IOPT_COLLAPSE = 51,             /* lprem: 1 collapses short edges */
  DRAVIK_IOPT_SWAP_STAGE = 52,           /* lpswap: 1 runs the swap stage */
  DRAVIK_IOPT_SMOOTH_STAGE = 53,         /* lpsmooth: 1 runs the smoothing stage */
  DRAVIK_IOPT_STEPS = 54,                /* lpnstep */
  DRAVIK_IOPT_QUALITY_CRITERION = 55,    /* lpcrit */
  DRAVIK_IOPT_HEIGHT_CONTROL = 56,       /* < 1 none, 1 target from the metric, 2 from dopt */
  DRAVIK_IOPT_REPORT_DISTANCE_LAW = 57,  /* edge-length law of the mapped length report */
  DRAVIK_IOPT_FACE_QUALITY_VARIANT = 58, /* variant of the boundary-face quality */

  DRAVIK_IOPT_BODY_ONLY = 60,    /* body_only */
  DRAVIK_IOPT_USE_MNOR = 61,     /* use_mnor */
  DRAVIK_IOPT_FORCE_HMAX = 62,   /* force_hmax */
  DRAVIK_IOPT_BL_CHECK = 63,     /* blchk */
  DRAVIK_IOPT_BODY_FILL = 64,    /* connex: 1 flood-fills the body surfaces */
  DRAVIK_IOPT_DISTANCE_LAW = 65, /* idist: edge-length law; 0 logarithmic */
  DRAVIK_IOPT_BL_SIZES = 66,     /* 1 when boundary-layer sizes are given */
  DRAVIK_IOPT_BL_PREPRO = 67,    /* layers of the boundary-layer preprocessing */

  /* Slots 60 to 64 as the passes of the boundary-layer region read them. */
  DRAVIK_IOPT_BL_REGION_SPLIT = 60,    /* doins: 1 counts edges above 1.41 as split candidates */
  DRAVIK_IOPT_BL_REGION_COLLAPSE = 61, /* dorem: 1 counts edges below 0.71 as collapse ones */
  DRAVIK_IOPT_BL_REGION_SWAP = 62,     /* doswp: > 0 counts swaps or high-quality elements */
  DRAVIK_IOPT_BL_REGION_MOVE = 63,     /* dosmo: > 0 counts the movable points */
  DRAVIK_IOPT_BL_REGION_STEPS = 64,    /* nstep: pass limit */

  DRAVIK_IOPT_CURVED_ORDER = 70,             /* bystep: curved order >= 2; 1 pauses between steps */
  DRAVIK_IOPT_VERBOSITY = 71,                /* output: verbosity of the kernel */
  DRAVIK_IOPT_BACKUP = 72,                   /* backup: >= 1 only initialises the mesh */
  DRAVIK_IOPT_METRIC_INPUT = 73,             /* inputfile: where a non-given metric is read from */
  DRAVIK_IOPT_BACKGROUND_METRIC = 74,        /* backmet: 1 intersects with the background metric */
  DRAVIK_IOPT_PREPROCESSING = 75,            /* one-shot preprocessing mode */
  DRAVIK_IOPT_DOMAIN_FILE = 76,              /* 1 with -domn */
  DRAVIK_IOPT_RUN_NUMBER = 77,               /* run number naming the domain file */
  DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC = 78, /* >= 1 extends the surface metric into the volume */

  DRAVIK_IOPT_ADAPT_SURFACE = 80,       /* isurf: > 0 or -7 adapts the surface */
  DRAVIK_IOPT_SURFACE_METRIC_TYPE = 81, /* ityp */
  DRAVIK_IOPT_SURFACE_METRIC_MODE = 82, /* 1 surface error estimate, 2 surface recovery */
  DRAVIK_IOPT_SURFACE_FILE_EXTRA = 83,  /* surface value of the adaptation option file */
  DRAVIK_IOPT_OPTIMISE_ONLY = 84,       /* 1: optimisation only, no remeshing */
  DRAVIK_IOPT_STEINER = 85,             /* Steiner-point switch */
  DRAVIK_IOPT_STEINER_STRICT = 86,      /* second Steiner-point switch (hStrict) */
  DRAVIK_IOPT_ADAPT_LINE = 87,          /* >= 1 adapts the ridge lines */
  DRAVIK_IOPT_SURFACE_METHOD = 88,      /* 0 edge-based surface passes, else line and global */
  DRAVIK_IOPT_LINE_ONLY = 89,           /* 1: only faces touching a ridge or corner */

  DRAVIK_IOPT_ADAPT_VOLUME = 90,    /* > 0 adapts the volume */
  DRAVIK_IOPT_ITERATIONS = 91,      /* most adaptation iterations */
  DRAVIK_IOPT_NO_HOPT = 92,         /* 1 with -nohopt */
  DRAVIK_IOPT_USER_CAD = 93,        /* 1: the user CAD library is in use */
  DRAVIK_IOPT_GENERATE_VOLUME = 94, /* 1 volume generator, 2 frontal generator */
  DRAVIK_IOPT_VOLUME_METHOD = 95,   /* 1 current volume adaptation; 0 the retired one */
  DRAVIK_IOPT_CARTESIAN = 96,       /* quasi-Cartesian pattern of the frontal generator */
  DRAVIK_IOPT_EMPTY_MESH = 97,      /* 1: collapse and swap only, no point created */
  DRAVIK_IOPT_SWAP = 98,            /* -1 with -noswap */

  DRAVIK_IOPT_SLOT_100 = 100, /* kernel default 6; no pass names its meaning */
  DRAVIK_IOPT_SLOT_101 = 101, /* kernel default 0; no pass names its meaning */

  DRAVIK_IOPT_KEEP_SUBDOMAINS = 110, /* 1 keeps every sub-domain of a front */
  DRAVIK_IOPT_SET_LINE_REFS = 111,   /* 1: line-reference generation mode */
  DRAVIK_IOPT_PK_GEOMETRY = 115,     /* 1: cubic surrogate geometry mode */
  DRAVIK_IOPT_FULL_PK = 116,         /* 1 with -fullpk */
  DRAVIK_IOPT_REEB = 120,            /* 1: Reeb-graph mode */

  DRAVIK_IOPT_VOL_SWAP = 200,               /* volume swaps on */
  DRAVIK_IOPT_VOL_SWAP_STRATEGY = 201,      /* volume swap strategy */
  DRAVIK_IOPT_BL_DATA_FILE = 204,           /* 1: the per-layer boundary-layer report files */
  DRAVIK_IOPT_VOL_SMOOTH = 210,             /* volume smoothing on */
  DRAVIK_IOPT_VOL_SMOOTH_STRATEGY = 211,    /* volume smoothing strategy */
  DRAVIK_IOPT_SRF_SWAP = 220,               /* surface swaps on */
  DRAVIK_IOPT_SRF_SWAP_STRATEGY = 221,      /* surface swap strategy */
  DRAVIK_IOPT_SRF_ON_CAD = 222,             /* surface work on the CAD */
  DRAVIK_IOPT_SRF_INSERT_GRADATION = 223,   /* grade the metric of new surface points */
  DRAVIK_IOPT_SRF_PRE_CAD_PROJECTION = 224, /* project on the CAD before the surface pass */
  DRAVIK_IOPT_VOL_REINSERT = 225,           /* volume reinsertion; any non-zero value enables it */
  DRAVIK_IOPT_SRF_SMOOTH = 230,             /* surface smoothing on */
  DRAVIK_IOPT_SRF_SMOOTH_STRATEGY = 231,    /* surface smoothing strategy */

  DRAVIK_IOPT_BL_OPTIMISE_INTERFACE = 300, /* optimise the layer interface */
  DRAVIK_IOPT_BL_SWAP = 301,               /* swap normals in the layer */
  DRAVIK_IOPT_BL_FREEZE = 302,             /* colour freeze */
  DRAVIK_IOPT_BL_UPDATE_NORMAL = 303,      /* update the normals */
  DRAVIK_IOPT_BL_REPORT = 304,             /* report the rejected points */
  DRAVIK_IOPT_BL_NORMAL_SMOOTHING = 305,   /* smooth the normals */
  DRAVIK_IOPT_BL_METRIC_FREEZE = 306,      /* metric-length freeze */
  DRAVIK_IOPT_BL_ANGLE_FREEZE = 307        /* angle freeze */
};

/* Real slots, dopt. */
enum DravikDoptSlot {
  DRAVIK_DOPT_HEIGHT_TARGET2 = 1, /* squared tetrahedron height target; <= 0 no control */

  DRAVIK_DOPT_NORM = 10,              /* exponent p of the Lp error norm */
  DRAVIK_DOPT_COMPLEXITY = 11,        /* complexity the metric is scaled to */
  DRAVIK_DOPT_ERROR = 12,             /* error target */
  DRAVIK_DOPT_CORNER_CORRECTION = 13, /* compsurf: > 0 corrects read metrics at corners, ridges */
  DRAVIK_DOPT_MAX_COMPLEXITY = 14,    /* complexity cap */

  DRAVIK_DOPT_HMAX = 20,             /* maximal size */
  DRAVIK_DOPT_HMIN = 21,             /* minimal size */
  DRAVIK_DOPT_GRADATION = 22,        /* gradation; runs when > 1 */
  DRAVIK_DOPT_GRADATION_FACTOR = 23, /* facgrad */
  DRAVIK_DOPT_MAX_RATIO = 27,        /* largest anisotropy ratio */

  DRAVIK_DOPT_BL_SIZE = 40,         /* blsiz */
  DRAVIK_DOPT_BL_GROWTH = 41,       /* blcoef: layer growth rate */
  DRAVIK_DOPT_BL_ACCELERATION = 42, /* acceleration of the growth */
  DRAVIK_DOPT_BL_MAX_GROWTH = 43,   /* largest growth rate */

  DRAVIK_DOPT_TOLERANCE_QUALITY = 50, /* lptolqua */
  DRAVIK_DOPT_MAX_QUALITY = 51,       /* lpmaxqua */
  DRAVIK_DOPT_UNIT_TARGET = 52,       /* lptarget: unit-length share ending the iterations */

  DRAVIK_DOPT_BL_GRADATION = 60,           /* blgra */
  DRAVIK_DOPT_BL_CUTOFF = 61,              /* cut-off size of the layer */
  DRAVIK_DOPT_BL_FIRST_HEIGHT = 62,        /* height of the first layer */
  DRAVIK_DOPT_SLOT_63 = 63,                /* kernel default -1; no pass names its meaning */
  DRAVIK_DOPT_YPLUS = 64,                  /* layer gradation, or the wall distance y+ */
  DRAVIK_DOPT_YPLUS_HESSIAN_DISTANCE = 65, /* Hessians discarded within this many y+ */
  DRAVIK_DOPT_BL_HESSIAN_CORRECTION = 66,  /* normal correction of the wall Hessians */

  /* Slots 60 and 61 as the report of the boundary-layer region reads them. */
  DRAVIK_DOPT_BL_REGION_TOLERANCE = 60,   /* quality tolerance; <= 0 none */
  DRAVIK_DOPT_BL_REGION_MAX_QUALITY = 61, /* maximal quality; 0 the mesh's own, < 0 none */

  DRAVIK_DOPT_SURFACE_TOLERANCE = 80,       /* err: tolerance of the surface remeshing */
  DRAVIK_DOPT_SURFACE_HMAX = 81,            /* surface maximal size, or the normal-size rule */
  DRAVIK_DOPT_SURFACE_HMIN = 82,            /* surface minimal size */
  DRAVIK_DOPT_SURFACE_DEVIATION = 83,       /* geometric deviation (angle, degrees) */
  DRAVIK_DOPT_GEOMETRIC_APPROXIMATION = 84, /* targeo: geometric-approximation target */
  DRAVIK_DOPT_SIZE_FACTOR = 85,             /* isotropic size ratio applied to a given metric */
  DRAVIK_DOPT_ANISO_FACTOR = 86,            /* anisotropic ratio applied to a given metric */

  DRAVIK_DOPT_VOL_SWAP_QUALITY = 200,     /* quality threshold of the volume swaps */
  DRAVIK_DOPT_VOL_SMOOTH_QUALITY = 210,   /* quality threshold of the volume smoothing */
  DRAVIK_DOPT_VOL_SMOOTH_TOLERANCE = 211, /* acceptance tolerance of the volume smoothing */
  DRAVIK_DOPT_SRF_SWAP_QUALITY = 220,     /* quality threshold of the surface swaps */
  DRAVIK_DOPT_SRF_SMOOTH_QUALITY = 230    /* quality threshold of the surface smoothing */
};

/* Progress reports print from verbosity 1, the host's default; at 0 a run prints only its
   results, warnings and errors. */
static inline int dravik_reports_progress(const int* iopt) {
  return iopt != 0 && iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 1;
}
