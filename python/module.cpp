// The module object, its method table, its initialisation and the engine's jump buffer.
#define PYKRO_IMPORTS_NUMPY
#include <csetjmp>

#include "pykro.h"

// The engine ends every fatal error with a longjmp on this buffer; libkro only refers to it
// and finds it here when the module loads it. Only adapt_mesh sets it.
extern "C" {
__attribute__((visibility("default"))) jmp_buf ex_buf__;
}

namespace {

const char help_pykro[] =
    "pykro: two- and three-dimensional anisotropic mesh adaptation of meshes held as\n"
    "dictionaries of numpy arrays, with built-in error estimates and solution interpolation.\n"
    "Methods: read_mesh, write_mesh, read_sol, adapt_mesh. Engine failures raise pykro.Error\n"
    "(a RuntimeError) whose attribute `code` is the engine's exit code; pykro.InputError, also\n"
    "a ValueError, names in `key` the dictionary entry that caused it; pykro.MissingFileError,\n"
    "also a FileNotFoundError, names in `filename` a file the options name that is not there.\n"
    "__version__ is the version of the engine library.\n\n"
    "Output: the engine's report (some 340 lines for a small run) goes to sys.stdout; what\n"
    "the host prints on standard error (the engine's error lines and its warnings there) and\n"
    "the module's error and warning lines go to sys.stderr, a failed run's cause and end\n"
    "among them, so that contextlib.redirect_stdout, notebooks and test\n"
    "captures take them. While sys.stdout (sys.stderr) is the process's own standard output\n"
    "(error), a terminal or a pipe, the lines appear as the run goes; any other stream receives\n"
    "them when the call returns; a stream set to None drops them. What other threads print\n"
    "meanwhile stays theirs. The option \"logfile\" sends a run's lines to that file instead.";

const char help_read_mesh[] =
    "read_mesh(name) -> dict\n\n"
    "Reads an ASCII (.mesh) or binary (.meshb) mesh file into a dictionary: \"xy\" or \"xyz\"\n"
    "(float64 [n, 2 or 3]) with \"VertexReferences\" (int32 [n]), and when the file holds them\n"
    "\"Triangles\" [n, 4], \"Tetrahedra\" [n, 5], \"Edges\" [n, 3] (int32, vertices from 1,\n"
    "reference last), \"Corners\" [n], and the second-order \"TrianglesP2\" [n, 7] (three\n"
    "vertices, the nodes of edges 12, 23, 31, reference) and \"EdgesP2\" [n, 4] (two ends, the\n"
    "node, reference), and the curved \"TrianglesP3\" [n, 11], \"EdgesP3\" [n, 5],\n"
    "\"TrianglesP4\" [n, 16], \"EdgesP4\" [n, 6] of -pk 3 and 4 (the edge nodes from each\n"
    "edge's first vertex, then the inner ones). Every other element kind of the file comes\n"
    "under its keyword, its rows as the file holds them (\"Quadrilaterals\" [n, 5],\n"
    "\"Prisms\" [n, 7], \"Pyramids\" [n, 6], \"Hexahedra\" [n, 9], \"TetrahedraP2\" [n, 11],\n"
    "...), and so do the lists \"RequiredVertices\" [n] (vertices), \"Ridges\" [n] and\n"
    "\"RequiredEdges\" [n] (entries of \"Edges\", from 1); a file holding Polygons or Polyhedra\n"
    "raises pykro.InputError naming the keyword. Any other keyword of the file (normals,\n"
    "solutions, ...) is left out, each named in a warning line. write_mesh writes the same\n"
    "file back. A missing file raises FileNotFoundError.\n\n"
    "    m = pykro.read_mesh(\"cube.meshb\")";

const char help_write_mesh[] =
    "write_mesh(mesh, name) -> None\n\n"
    "Writes an ASCII (.mesh) or binary (.meshb) mesh file from a dictionary of the mesh's\n"
    "arrays (keys as read_mesh returns them; vertex references 0 without\n"
    "\"VertexReferences\"); a \"metric\" goes to the .sol or .solb file\n"
    "beside it. Both files take the version the host writes for a mesh of that size (2, or 3\n"
    "beyond some 1.5 GB). \"solution\" and \"sensor\" are not written; any other key, or an\n"
    "array of a shape or a vertex number the file cannot hold, or a coordinate that is not\n"
    "finite, raises pykro.InputError naming it, before any file is touched. File names other\n"
    "than .mesh and .meshb raise OSError.\n\n"
    "    pykro.write_mesh(m, \"cube.o.meshb\")  # and cube.o.solb when m has \"metric\"";

const char help_read_sol[] =
    "read_sol(name) -> numpy.ndarray\n\n"
    "Reads the vertex solutions of an ASCII (.sol) or binary (.solb) file as one float64\n"
    "array [n, reals per line], the fields side by side in file order.\n\n"
    "    met = pykro.read_sol(\"cube.solb\")";

const char help_adap_mesh[] =
    "adapt_mesh(mesh, options) -> dict\n\n"
    "Adapts the mesh dictionary (\"xy\" or \"xyz\", \"VertexReferences\", \"Triangles\",\n"
    "\"Tetrahedra\", \"Edges\", \"Corners\", \"RequiredVertices\", which the run keeps where\n"
    "they are; \"Ridges\" and \"RequiredEdges\" are taken as the host takes them from a file:\n"
    "every edge of \"Edges\" is a ridge line already, and no edge is held as it is) to the\n"
    "metric given by its key \"metric\" (a\n"
    "positive size [n], or a tensor [n, 3] in 2D or [n, 6] in 3D in file order, positive\n"
    "definite) or derived from its key \"sensor\" (solution fields). A \"solution\" given at the\n"
    "input vertices comes back interpolated at the new ones.\n\n"
    "Options: \"hmin\", \"hmax\", \"Lp\", \"target\", \"nproc\" (no effect: one thread) take\n"
    "what -hmin, -hmax, -p, -c, -nproc take, and \"gradation\" (the largest size ratio between\n"
    "neighbours, 1.01 when below) what -hgrad takes: a value out of its option's range is refused\n"
    "as the word would be (a size of at least 1e-30, hmin not above hmax, Lp and gradation at\n"
    "least 1, target above 0, nproc at least 0; True and False raise TypeError); \"logfile\"\n"
    "a file that takes the run's output; \"options\" command-line words (-wucad and -in refused, "
    "and -out but "
    "for\n"
    "a CAD model meshed from {}); \"gen2d\" and\n"
    "\"meshallsubdomains\" act by their presence (True; they have no off: leave the key out,\n"
    "since a false value raises TypeError). Numbers given as keys are read in single\n"
    "precision, as the module has always read them: {\"hmax\": 0.2} runs with 0.2000000030,\n"
    "where \"-hmax 0.2\" in \"options\" runs with the double 0.2, and the two meshes may\n"
    "differ by a vertex; give a value in \"options\" to have it exactly.\n\n"
    "Returns the adapted mesh with its \"metric\", \"VertexReferences\" and, when it has any,\n"
    "\"RequiredVertices\"; a curved run (\"-pk 2\" in \"options\") returns its second-order\n"
    "\"TrianglesP2\" and \"EdgesP2\" as read_mesh reads them. An unknown key, an element kind\n"
    "the run does not adapt (\"Quadrilaterals\", ...), an array of a shape the run cannot use,\n"
    "a vertex number outside the vertices (vertices are numbered from 1), a coordinate that\n"
    "is not finite, a negative triangle reference, an empty coordinate array or a value it\n"
    "would misread raises pykro.InputError (a ValueError) or TypeError naming the key, before\n"
    "any work; an engine failure raises pykro.Error with the exit code, its meaning and the\n"
    "engine's last error line. Ctrl-C stops the run and raises KeyboardInterrupt (on any\n"
    "thread; the main thread gets the signal as Python gives it). The run holds\n"
    "no interpreter lock; runs of several threads take turns. Its report goes to sys.stdout\n"
    "(see the module's documentation).\n\n"
    "An empty mesh {} with \"-cad model\" in \"options\" meshes the CAD model instead: the\n"
    "surface mesh comes back, and is written as the host writes it (the model's name, or -out);\n"
    "with \"-pk k\" (2 to 4) its curved surface comes back as the curved file beside it holds\n"
    "it, \"TrianglesPk\" and \"EdgesPk\" in place of \"Triangles\" and \"Edges\". The\n"
    "domains that \"-hybrid-domn-ids\" keeps apart are those of a mesh file: the word is\n"
    "refused here (code 15).\n\n"
    "    sq = {\"xy\": numpy.array([[0., 0.], [1., 0.], [1., 1.], [0., 1.]]),\n"
    "          \"Triangles\": numpy.array([[1, 2, 3, 1], [1, 3, 4, 1]], dtype=numpy.int32)}\n"
    "    r = pykro.adapt_mesh(sq, {\"hmax\": 0.1})";

PyMethodDef PyKroMethods[] = {{"read_mesh", pykro_ReadMesh, METH_VARARGS, help_read_mesh},
                              {"write_mesh", pykro_WriteMesh, METH_VARARGS, help_write_mesh},
                              {"read_sol", pykro_ReadSol, METH_VARARGS, help_read_sol},
                              {"adapt_mesh", pykro_AdapMesh, METH_VARARGS, help_adap_mesh},
                              {nullptr, nullptr, 0, nullptr}};

// Named as it is imported, so that its functions pickle (multiprocessing) and it reloads.
PyModuleDef pykromodule = {PyModuleDef_HEAD_INIT,
                           "pykro",
                           help_pykro,
                           -1,
                           PyKroMethods,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr};

// The exception class `type` named name, of the two bases, unless made before; false with the
// error set when it cannot be made.
bool new_error(PyObject*& type, const char* name, const char* doc, PyObject* first,
               PyObject* second) {
  if (type != nullptr) return true;
  PyObject* bases = PyTuple_Pack(2, first, second);
  if (bases == nullptr) return false;
  type = PyErr_NewExceptionWithDoc(name, doc, bases, nullptr);
  Py_DECREF(bases);
  return type != nullptr;
}

}  // namespace

PyMODINIT_FUNC PyInit_pykro(void) {
  PyObject* m = PyModule_Create2(&pykromodule, PYTHON_API_VERSION);
  if (m == nullptr) return nullptr;
  // numpy's own import sequence: its ABI and feature checks, its ImportError message.
  if (_import_array() < 0) {
    PyErr_Print();
    PyErr_SetString(PyExc_ImportError, "numpy.core.multiarray failed to import");
    Py_DECREF(m);
    return nullptr;
  }
  if (pykro::Error == nullptr) {
    pykro::Error = PyErr_NewExceptionWithDoc(
        "pykro.Error",
        "The engine ended the call: `code` is its exit code, `meaning` what the code means, "
        "`line` the engine's last \"## ERROR\" line (None when it printed none) and `key` the "
        "dictionary entry blamed (None for an Error that is not an InputError).",
        PyExc_RuntimeError, nullptr);
    if (pykro::Error == nullptr) {
      Py_DECREF(m);
      return nullptr;
    }
  }
  // FileNotFoundError first in its bases: its constructor takes (errno, message, file name).
  if (!new_error(pykro::InputError, "pykro.InputError",
                 "An Error that an entry of the mesh or option dictionary caused, named by `key`; "
                 "also a ValueError.",
                 pykro::Error, PyExc_ValueError) ||
      !new_error(pykro::MissingFileError, "pykro.MissingFileError",
                 "An Error that a file the call names and that is not there caused: also a "
                 "FileNotFoundError, whose `filename` is the file the engine looked for.",
                 PyExc_FileNotFoundError, pykro::Error)) {
    Py_DECREF(m);
    return nullptr;
  }
  if (PyModule_AddObjectRef(m, "Error", pykro::Error) < 0 ||
      PyModule_AddObjectRef(m, "InputError", pykro::InputError) < 0 ||
      PyModule_AddObjectRef(m, "MissingFileError", pykro::MissingFileError) < 0 ||
      PyModule_AddStringConstant(m, "__version__", DRAVIK_VERSION) < 0) {
    Py_DECREF(m);
    return nullptr;
  }
  return m;
}
