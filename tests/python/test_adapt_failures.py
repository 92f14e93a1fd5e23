# adapt_mesh when it cannot adapt: each failure raises (never a result that looks like one),
# prints its lines, restores the standard streams, leaves no file behind, and the next call
# works.
import os
import re

import numpy as np
import pytest

import pykro
from conftest import DATA


@pytest.fixture
def cube(data):
    return pykro.read_mesh(str(data / "cube.mesh"))


def beyond_32_bits(triangles):
    wide = triangles.astype(np.int64)
    wide[0, 0] += 2**32  # its low 32 bits name another vertex
    return wide


def with_metric(row, values):
    """The cube's metric file with one vertex's row replaced."""
    metric = pykro.read_sol(str(DATA / "cube.sol"))
    metric[row] = values
    return dict(metric=metric)


def from_zero(elements):
    """Elements with their vertex numbers counted from 0 (the reference column kept)."""
    e = elements.copy()
    e[:, :-1] -= 1
    return e


def with_row(a, row, values):
    a = a.copy()
    a[row] = values
    return a


def sizes(nv, row, h):
    """Isotropic sizes 0.2, one vertex's h instead."""
    s = np.full(nv, 0.2)
    s[row] = h
    return dict(metric=s)


SQUARE = {"xy": np.array([[0.0, 0], [1, 0], [1, 1], [0, 1]]),
          "Triangles": np.array([[1, 2, 3, 1], [1, 3, 4, 1]], dtype=np.int32)}

# Each case: what it changes in the cube's dictionary (nv its vertex count; None removes a key),
# the options, the error, the key it names, and for a refusal of the engine its error line
# (a metric fault names the vertex of the row changed, row + 1).
DOOR = "METRIC OF VERTEX {} IS NOT FINITE AND POSITIVE DEFINITE"
REFUSED = {
    "metric of 4 columns":
        (lambda m, nv: dict(metric=np.ones((nv, 4))), {}, pykro.InputError, "metric", None),
    "metric of wrong rows":
        (lambda m, nv: dict(metric=np.ones((nv - 1, 6))), {}, pykro.InputError, "metric", None),
    "plane metric on a 3-D mesh":
        (lambda m, nv: dict(metric=np.tile([1.0, 0, 1], (nv, 1))), {}, pykro.InputError, "metric",
         None),
    "metric with NaN": (lambda m, nv: with_metric(40, [1, 0, np.nan, 0, 0, 1]), {}, pykro.InputError,
                        "metric", DOOR.format(41)),
    "metric not positive definite": (lambda m, nv: with_metric(40, [1, 2, 1, 0, 0, 1]), {},
                                     pykro.InputError, "metric", DOOR.format(41)),
    "size 0": (lambda m, nv: sizes(nv, 17, 0.0), {}, pykro.InputError, "metric", DOOR.format(18)),
    "size -0.2": (lambda m, nv: sizes(nv, 17, -0.2), {}, pykro.InputError, "metric", DOOR.format(18)),
    "size NaN": (lambda m, nv: sizes(nv, 17, np.nan), {}, pykro.InputError, "metric", DOOR.format(18)),
    "sensor of wrong rows":
        (lambda m, nv: dict(sensor=np.ones((nv + 1, 2))), {}, pykro.InputError, "sensor", None),
    "solution of wrong rows":
        (lambda m, nv: dict(solution=np.ones(nv - 1)), {}, pykro.InputError, "solution", None),
    "triangles beyond 32 bits": (lambda m, nv: dict(Triangles=beyond_32_bits(m["Triangles"])),
                                 {}, pykro.InputError, "Triangles", None),
    "triangles of reals":
        (lambda m, nv: dict(Triangles=m["Triangles"] * 1.0), {}, TypeError, "Triangles", None),
    "triangles of 2 columns": (lambda m, nv: dict(Triangles=m["Triangles"][:, :2].copy()), {},
                               pykro.InputError, "Triangles", None),
    # The mesh files' readers refuse it (code 7): the sign is not dropped.
    "negative triangle reference":
        (lambda m, nv: dict(Triangles=np.vstack([m["Triangles"][:-1], [[1, 2, 3, -4]]])
                            .astype(np.int32)), {}, pykro.InputError, "Triangles", None),
    "corner outside the vertices":
        (lambda m, nv: dict(Corners=np.array([1, nv + 1], dtype=np.int32)), {}, pykro.InputError,
         "Corners", None),
    "no vertex in xyz": (lambda m, nv: dict(xyz=np.zeros((0, 3))), {}, pykro.InputError, "xyz", None),
    # Coordinates no pass can place: refused as the host refuses them in a file, not as the
    # flat tetrahedra they would make.
    "NaN coordinate": (lambda m, nv: dict(xyz=with_row(m["xyz"], 5, [0.5, np.nan, 0.5])), {},
                       pykro.InputError, "xyz", None),
    "infinite coordinate": (lambda m, nv: dict(xyz=with_row(m["xyz"], 0, [np.inf, 0, 0])), {},
                            pykro.InputError, "xyz", None),
    "tetrahedra of 6 columns": (lambda m, nv: dict(Tetrahedra=np.ones((3, 6), dtype=np.int32)),
                                {}, pykro.InputError, "Tetrahedra", None),
    "corners of 2 columns": (lambda m, nv: dict(Corners=np.ones((2, 2), dtype=np.int32)), {},
                             pykro.InputError, "Corners", None),
    "quadrilaterals": (lambda m, nv: dict(Quadrilaterals=np.ones((1, 5), dtype=np.int32)), {},
                       pykro.InputError, "Quadrilaterals", None),
    "coordinates of strings":
        (lambda m, nv: dict(xyz=np.array(["a", "b"])), {}, TypeError, "xyz", None),
    "three columns under xy":
        (lambda m, nv: dict(xy=m["xyz"], xyz=None), {}, pykro.InputError, "xy", None),
    "xy and xyz": (lambda m, nv: dict(xy=m["xyz"][:, :2].copy()), {}, pykro.InputError, "xyz", None),
    "unknown option key": (lambda m, nv: {}, {"hmaxx": 0.1}, pykro.InputError, "hmaxx", None),
    "option of a string": (lambda m, nv: {}, {"hmax": "0.1"}, TypeError, "hmax", None),
    # A truth value would run as the size 1.0 (or 0.0).
    "option of a truth value": (lambda m, nv: {}, {"hmax": True}, TypeError, "hmax", None),
    "option of a numpy truth value":
        (lambda m, nv: {}, {"nproc": np.bool_(True)}, TypeError, "nproc", None),
    "option of NaN": (lambda m, nv: {}, {"hmin": float("nan")}, pykro.InputError, "hmin", None),
    # These keys act by their presence and have no off: a false value would read as on.
    "presence key False": (lambda m, nv: {}, {"gen2d": False}, TypeError, "gen2d", None),
    "presence key 0": (lambda m, nv: {}, {"meshallsubdomains": 0}, TypeError, "meshallsubdomains",
                       None),
    "presence key None": (lambda m, nv: {}, {"MeshAllSubDomains": None}, TypeError,
                          "MeshAllSubDomains", None),
    # A number key is refused as the word it stands for would be: the same range, the engine's
    # line naming the option.
    "gradation -1": (lambda m, nv: {}, {"gradation": -1}, pykro.InputError, "gradation",
                     "-hgrad TAKES A GRADATION >= 1, NOT -1"),
    "gradation 0": (lambda m, nv: {}, {"gradation": 0}, pykro.InputError, "gradation",
                    "-hgrad TAKES A GRADATION >= 1, NOT 0"),
    "gradation 0.5": (lambda m, nv: {}, {"gradation": 0.5}, pykro.InputError, "gradation",
                      "-hgrad TAKES A GRADATION >= 1, NOT 0.5"),
    "hmax -0.1": (lambda m, nv: {}, {"hmax": -0.1}, pykro.InputError, "hmax",
                  "-hmax TAKES A FINITE SIZE >= 1e-30, NOT -0.1"),
    "hmax 1e-300": (lambda m, nv: {}, {"hmax": 1e-300}, pykro.InputError, "hmax",
                    "-hmax TAKES A FINITE SIZE >= 1e-30, NOT 1e-300"),
    "target -5": (lambda m, nv: {}, {"target": -5}, pykro.InputError, "target",
                  "-c TAKES A COMPLEXITY > 0, NOT -5"),
    "Lp 0.5": (lambda m, nv: {}, {"Lp": 0.5}, pykro.InputError, "Lp",
               "-p TAKES A NORM EXPONENT >= 1, NOT 0.5"),
    "nproc -2": (lambda m, nv: {}, {"nproc": -2}, pykro.InputError, "nproc",
                 "-nproc TAKES A THREAD COUNT >= 0, NOT -2"),
    "hmin above hmax": (lambda m, nv: {}, {"hmin": 1, "hmax": 0.1}, pykro.InputError, "hmin",
                        "-hmin 1 IS ABOVE -hmax 0.1"),
    "hmin above the words' hmax": (lambda m, nv: {}, {"options": "-hmax 0.1", "hmin": 1},
                                   pykro.InputError, "hmin", "-hmin 1 IS ABOVE -hmax 0.1"),
    "option words out of range": (lambda m, nv: {}, {"options": "-imem 1 -c -5"}, pykro.InputError,
                                  "options", "-c TAKES A COMPLEXITY > 0, NOT -5"),
    "ratio of a field below 1": (lambda m, nv: {}, {"options": "-imem 1 -rmax-fields 2,0.5"},
                                 pykro.InputError, "options",
                                 "-rmax-fields TAKES A RATIO >= 1 FOR EACH FIELD, NOT 0.5"),
    "option words in the wrong order": (lambda m, nv: {}, {"options": "-hmin 1 -hmax 0.1"},
                                        pykro.InputError, "options", "-hmin 1 IS ABOVE -hmax 0.1"),
    "layer spacing 0": (lambda m, nv: {},
                        {"options": "-bl-surf-ids 1 -bl-initial-spacing 0 -bl-grow-factor 1.2"},
                        pykro.InputError, "options",
                        "-bl-initial-spacing TAKES A FINITE SIZE >= 1e-30, NOT 0"),
    "layer growth 20": (lambda m, nv: {},
                        {"options": "-bl-surf-ids 1 -bl-initial-spacing 0.01 -bl-grow-factor 20"},
                        pykro.InputError, "options",
                        "-bl-grow-factor TAKES A GROWTH FACTOR IN [1, 10], NOT 20"),
    # A list of no domain to keep was taken as none: every domain adapted.
    "kept domains none": (lambda m, nv: {}, {"options": "-imem 1 -hybrid-domn-ids ,"},
                          ValueError, "options", '-hybrid-domn-ids "," NAMES NO DOMAIN'),
    # The words are read as a C string: what follows the NUL would be dropped unseen.
    "option words with a NUL":
        (lambda m, nv: {}, {"options": "-imem 1\0-hmax -1"}, pykro.InputError, "options", None),
    "option words of a list":
        (lambda m, nv: {}, {"options": ["-hmax", "1"]}, TypeError, "options", None),
    "misspelt option word": (lambda m, nv: {}, {"options": "-hmaxx 0.1"}, pykro.InputError, "options",
                             "UNKNOWN OPTION -hmaxx"),
    # The record's "none" given as a value ran the plain run in silence.
    "-discard-hessian-yplus -1": (lambda m, nv: {}, {"options": "-imem 1 -discard-hessian-yplus -1"},
                                  pykro.InputError, "options",
                                  "-discard-hessian-yplus TAKES A DEPTH IN HEIGHTS OF y+ = 1 > 0"),
    "-nunit -1": (lambda m, nv: {}, {"options": "-imem 1 -nunit -1"}, pykro.InputError, "options",
                  "-nunit TAKES AN ITERATION COUNT >= 1, NOT -1"),
    "-itf-ref -1": (lambda m, nv: {}, {"options": "-imem 1 -itf-ref -1"}, pykro.InputError,
                    "options", "-itf-ref TAKES A SURFACE REFERENCE >= 1, NOT -1"),
    "-split-with -1": (lambda m, nv: {}, {"options": "-imem 1 -split-with -1"}, pykro.InputError,
                       "options", "-split-with TAKES A PARTITIONING METHOD"),
    "-error-fields -1": (lambda m, nv: {}, {"options": "-imem 1 -error-fields -1"},
                         pykro.InputError, "options",
                         "-error-fields TAKES AN ERROR LEVEL > 0 FOR EACH FIELD, NOT -1"),
    "input word without its name": (lambda m, nv: {}, {"options": "-imem 1 -insert"},
                                    pykro.InputError, "options",
                                    "NO VALUE GIVEN FOR -insert (A NAME)"),
    # More ratios than the sensor has fields.
    "ratios of fields the run lacks":
        (lambda m, nv: dict(sensor=np.tanh(10 * m["xyz"][:, 0] - 5)),
         {"options": "-imem 1 -p 2 -c 300 -rmax-fields 3,4"}, pykro.InputError, "options",
         "-rmax-fields GIVES 2 VALUES FOR 1 SOLUTION FIELD(S)"),
    # An unclosed quote made one word of the rest of the line.
    "option words with an unclosed quote":
        (lambda m, nv: {}, {"options": "-imem 1 -hmax '0.5"}, pykro.InputError, "options", None),
    # The log opened as a C string: cut at the NUL, it would be another file.
    "log name with a NUL":
        (lambda m, nv: {}, {"logfile": "a\0b"}, pykro.InputError, "logfile", None),
    # The log would replace the file a word names before the run reads it.
    "log over a file the words read":
        (lambda m, nv: {}, {"options": "-imem 1 -met nosuch.sol", "logfile": "./nosuch.sol"},
         pykro.InputError, "logfile", "THE LOG FILE ./nosuch.sol WOULD REPLACE nosuch.sol, THE FILE "
         "-met READS"),
    "log word over a file the words read":
        (lambda m, nv: {}, {"options": "-imem 1 -source s.src -logfile s.src"}, pykro.InputError,
         "options", "THE LOG FILE s.src WOULD REPLACE s.src, THE FILE -source READS"),
    # Words the engine refuses (not the module): the same class and key as the module's refusals.
    "cubic surrogate word": (lambda m, nv: {}, {"options": "-imem 1 -pkgeom"}, pykro.InputError,
                             "options", "-pkgeom WRITES THE CUBIC SURROGATE"),
    "Reeb word": (lambda m, nv: {}, {"options": "-imem 1 -reeb"}, pykro.InputError, "options",
                  "-reeb WRITES THE MESHES OF THE REEB GRAPH"),
    "full curved word": (lambda m, nv: {}, {"options": "-imem 1 -fullpk"}, pykro.InputError,
                         "options", "-fullpk CURVES THE TESSELLATION"),
    "kept domain word": (lambda m, nv: {}, {"options": "-imem 1 -hybrid-domn-ids 3"},
                         pykro.InputError, "options", "-hybrid-domn-ids"),
    "hybrid layer word": (lambda m, nv: {}, {"options": "-imem 1 -bl-hybrid"}, pykro.InputError,
                          "options", None),
    "absent kept surface": (lambda m, nv: {}, {"options": "-imem 1 -keep-surf-ids 99"},
                            pykro.InputError, "options",
                            "-keep-surf-ids NAMES SURFACE 99, WHICH NO BOUNDARY TRIANGLE"),
    # A request among a run's words: no help is printed, and the nearest option was no hint.
    "help word": (lambda m, nv: {}, {"options": "-imem 1 -help"}, pykro.InputError, "options",
                  "-help ASKS FOR THE HELP, WHICH A RUN DOES NOT PRINT: dravik -h PRINTS IT"),
    "version word": (lambda m, nv: {}, {"options": "-imem 1 -version"}, pykro.InputError,
                     "options", "-version ASKS FOR THE VERSION, WHICH A RUN DOES NOT PRINT"),
    # It would write its template into the working folder and adapt nothing.
    "template writer word":
        (lambda m, nv: {}, {"options": "-wucad"}, pykro.InputError, "options", None),
    # Its product is the volume generator's box meshes beside an output file.
    "volume generator word":
        (lambda m, nv: {}, {"options": "-gen3d"}, pykro.InputError, "options", None),
}


@pytest.mark.parametrize("case", list(REFUSED))
def test_refused_dictionary_raises_naming_the_key_and_the_next_call_works(workdir, capfd, cube,
                                                                          sizing, case):
    change, options, error, key, line = REFUSED[case]
    mesh = dict(cube, **change(cube, len(cube["xyz"])))
    mesh = {k: v for k, v in mesh.items() if v is not None}
    options = dict(sizing, **options)
    with pytest.raises(error) as e:
        pykro.adapt_mesh(mesh, options)
    assert f'"{key}"' in str(e.value)
    if isinstance(e.value, pykro.Error):
        assert isinstance(e.value, pykro.InputError) and e.value.key == key
    if line is not None:
        # The engine refused it: its line is carried, and printed as before.
        assert line in e.value.line and line in str(e.value)
        assert line in capfd.readouterr().err
    assert os.listdir(workdir) == []
    # The engine is whole again: the same refusal comes the same way, and a sound run works.
    with pytest.raises(error):
        pykro.adapt_mesh(mesh, options)
    if line is not None:
        square = pykro.adapt_mesh(SQUARE, dict(sizing, hmax=0.5))
        assert len(square["xy"]) > 4
    assert os.listdir(workdir) == []


# Dictionaries that the engine would misread or answer about something else: each refusal
# names the entry and says what to give instead. Each case: the mesh (from the cube's
# dictionary), the options, the error, the key, and words of the fix.
HOSTILE = {
    "empty dictionary": (lambda m: {}, {}, pykro.InputError, "xyz", '"xy" [n, 2]'),
    "no xyz": (lambda m: {k: v for k, v in m.items() if k != "xyz"}, {}, pykro.InputError,
               "xyz", '"xyz" [n, 3]'),
    "boolean tetrahedra": (lambda m: dict(m, Tetrahedra=m["Tetrahedra"] > 0), {}, TypeError,
                           "Tetrahedra", "as integers"),
    "NaN sensor": (lambda m: dict(m, sensor=np.full(len(m["xyz"]), np.nan)), {},
                   pykro.InputError, "sensor", "finite fields"),
    # A solution value that is no number came back spread over the vertices around it.
    "NaN solution": (lambda m: dict(m, solution=with_row(np.ones(len(m["xyz"])), 20, np.nan)), {},
                     pykro.InputError, "solution", "row 21 holds nan; give finite values"),
    "infinite solution":
        (lambda m: dict(m, solution=with_row(np.ones((len(m["xyz"]), 2)), 2, [0, -np.inf])), {},
         pykro.InputError, "solution", "row 3 holds -inf; give finite values"),
    # Tetrahedra over plane coordinates ran as the volume mesh they are not.
    "tetrahedra under xy":
        (lambda m: dict({k: v for k, v in m.items() if k != "xyz"}, xy=m["xyz"][:, :2].copy()),
         {}, pykro.InputError, "Tetrahedra", "a plane mesh has no tetrahedra"),
    "-out in the options": (lambda m: m, {"options": "-out c.meshb"}, pykro.InputError,
                            "options", "pykro.write_mesh"),
    "one tensor for every vertex": (lambda m: dict(m, metric=np.array([1.0, 0, 1, 0, 0, 1])),
                                    {}, pykro.InputError, "metric", "numpy.tile"),
    "one-dimensional xyz": (lambda m: dict(m, xyz=m["xyz"].ravel()), {}, pykro.InputError,
                            "xyz", "reshape(-1, 3)"),
    "short vertex references": (lambda m: dict(m, VertexReferences=m["VertexReferences"][:10]),
                                {}, pykro.InputError, "VertexReferences",
                                "one reference per vertex, [141]"),
    "NaN coordinate": (lambda m: dict(m, xyz=with_row(m["xyz"], 5, [0.5, np.nan, 0.5])), {},
                       pykro.InputError, "xyz", "row 6 holds nan; coordinates must be finite"),
    # Arrays of a language that counts from 0, handed over as they are.
    "tetrahedra numbered from 0": (lambda m: dict(m, Tetrahedra=from_zero(m["Tetrahedra"])), {},
                                   pykro.InputError, "Tetrahedra",
                                   "numbers its vertices from 0 to 140; vertices are numbered "
                                   "from 1 to 141 (add 1)"),
    "every element numbered from 0":
        (lambda m: dict(m, **{k: from_zero(m[k]) for k in ("Triangles", "Tetrahedra", "Edges")}),
         {}, pykro.InputError, "Triangles",
         "row 1 names vertex 0, not in [1, 141]; vertices are numbered from 1"),
    # Element kinds read_mesh carries and the run cannot adapt: not unknown, refused by name.
    "quadrilaterals": (lambda m: dict(m, Quadrilaterals=np.ones((1, 5), dtype=np.int32)), {},
                       pykro.InputError, "Quadrilaterals", "elements that this call does not take"),
    "second-order triangles": (lambda m: dict(m, TrianglesP2=np.ones((1, 7), dtype=np.int32)),
                               {}, pykro.InputError, "TrianglesP2", "elements that this call does not take"),
}


@pytest.mark.parametrize("case", list(HOSTILE))
def test_misread_dictionary_is_refused_naming_the_key_and_the_fix(workdir, capfd, cube, sizing,
                                                                   case):
    change, options, error, key, fix = HOSTILE[case]
    with pytest.raises(error) as e:
        pykro.adapt_mesh(change(cube), dict(sizing, **options))
    assert f'"{key}"' in str(e.value) and fix in str(e.value), str(e.value)
    if isinstance(e.value, pykro.Error):
        assert e.value.key == key
    # Refused by the module before any work: the engine printed no error of its own.
    assert "## ERROR" not in capfd.readouterr().err
    assert os.listdir(workdir) == []


def test_coordinates_of_wrong_shape_end_with_code_14(workdir, capfd, cube, sizing):
    cube["xyz"] = cube["xyz"][:, :2].copy()
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, sizing)
    assert e.value.code == 14
    # On standard error, as the host's warnings about what it reads.
    out, err = capfd.readouterr()
    assert "  ** warning : Invalid shape for xy array, should [nbv , 3] " in err
    assert "** warning" not in out


@pytest.mark.parametrize("key, vertex", [
    ("Tetrahedra", 142), ("Tetrahedra", 0), ("Triangles", 142), ("Triangles", -3),
    ("Edges", 142), ("Edges", 0),
])
def test_vertex_numbers_outside_the_mesh_are_refused_naming_the_key(workdir, cube, sizing, key,
                                                                    vertex):
    assert len(cube["xyz"]) == 141
    cube[key][2, 1] = vertex
    with pytest.raises(pykro.InputError) as e:
        pykro.adapt_mesh(cube, sizing)
    assert e.value.key == key and e.value.code == 8
    assert f'"{key}" row 3 names vertex {vertex}, not in [1, 141]' in str(e.value)
    assert os.listdir(workdir) == []


@pytest.mark.parametrize("mesh, options, message", [
    ([1, 2], {}, "Please provide a dictionary on input to adapt the mesh"),
    ({}, "-hmax 1", "Please provide a dictionary on input to provide adaptation parameters"),
])
def test_non_dictionary_raises_type_error(capfd, mesh, options, message):
    with pytest.raises(TypeError):
        pykro.adapt_mesh(mesh, options)
    said = capfd.readouterr()
    # An error line: where errors go, and not in the report.
    assert message in said.err and message not in said.out


@pytest.mark.parametrize("words, line", [
    ("-hmaxx 0.1", "  ## ERROR: DRAVIK: UNKNOWN OPTION -hmaxx (DID YOU MEAN -hmax ?) \n"),
    ("-hmax abc", "  ## ERROR: DRAVIK: -hmax TAKES A REAL, NOT abc \n"),
])
def test_refused_option_words_end_with_code_15(workdir, capfd, cube, words, line):
    # Refused before the run: no sizing needed.
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, {"options": words})
    assert e.value.code == 15
    assert capfd.readouterr().err.startswith(line)


# The record's "none" given as a value ran the plain run in silence: each is refused as the
# host refuses it, naming the word, its range and the value.
@pytest.mark.parametrize("word", [
    "-discard-hessian-yplus", "-geoapp", "-geodev", "-hnor", "-nunit", "-steiner",
    "-ridge-tolerance", "-quality-tolqua-smoothing", "-itf-ref", "-nrun", "-fun", "-dirfun",
    "-error-fields", "-split-with"])
def test_the_records_none_given_as_a_value_is_refused_naming_the_word(workdir, capfd, cube, word):
    with pytest.raises(pykro.InputError) as e:
        pykro.adapt_mesh(cube, {"options": f"-imem 1 -hmax 0.5 {word} -1"})
    assert e.value.code == 15 and e.value.key == "options"
    assert re.fullmatch(rf"## ERROR: DRAVIK: {re.escape(word)} TAKES .+, NOT -1",
                        e.value.line.strip())
    assert os.listdir(workdir) == []


def test_missing_layer_data_file_ends_with_code_14_naming_it(workdir, capfd, cube, sizing):
    options = dict(sizing, options=sizing.get("options", "") +
                   " -hmax 0.3 -bl-surf-ids 1 -bl-initial-spacing 0.01 -bl-data nosuch.txt")
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, options)
    assert e.value.code == 14
    assert "CANNOT OPEN THE -bl-data FILE nosuch.txt" in e.value.line
    assert os.listdir(workdir) == []


@pytest.mark.parametrize("word", ["-pkgeom", "-reeb"])
def test_modes_that_write_beside_an_output_are_refused_writing_nothing(workdir, cube, word):
    # Their product is files named after an output file, which a call on arrays has not: they
    # adapt nothing, and a user's file of their old fixed names stays as it was.
    mine = ["iso.meshb", "meshp2.meshb", "reeb-graph.meshb"]
    for name in mine:
        with open(name, "w") as f:
            f.write("mine")
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, {"options": "-imem 1 -hmax 0.5 " + word})
    assert e.value.code == 15
    assert f"{word} WRITES THE" in e.value.line and "NOT IN A RUN ON ARRAYS" in e.value.line
    assert sorted(os.listdir(workdir)) == mine
    assert all(open(name).read() == "mine" for name in mine)


def test_logfile_takes_the_run_and_is_given_back_after_a_failure(workdir, capfd, cube, sizing):
    cube["metric"] = np.zeros((len(cube["xyz"]), 6))
    before = os.fstat(1)
    with pytest.raises(pykro.Error):
        pykro.adapt_mesh(cube, dict(sizing, logfile="run.log"))
    os.write(1, b"after the call\n")
    after = os.fstat(1)
    assert (before.st_dev, before.st_ino) == (after.st_dev, after.st_ino)
    log = open("run.log").read()
    assert "dravik_Python2Mesh" in log
    assert "INVALID METRIC FILE" in log
    out = capfd.readouterr().out
    assert "after the call" in out and "after the call" not in log
    assert "INVALID METRIC FILE" not in out
    assert sorted(os.listdir(workdir)) == ["run.log"]


def test_failed_metric_also_ends_the_log(workdir, capfd, cube, sizing):
    cube["metric"] = np.ones((3, 6))
    with pytest.raises(ValueError):
        pykro.adapt_mesh(cube, dict(sizing, logfile="run.log"))
    os.write(1, b"after the call\n")
    assert "after the call" in capfd.readouterr().out
    assert "invalid shape/size for Metric" in open("run.log").read()


def full_metrics(m):
    """The [n, 3, 3] matrices of a metric array in file order 11 21 22 31 32 33."""
    full = np.empty((len(m), 3, 3))
    for k, (i, j) in enumerate([(0, 0), (1, 0), (1, 1), (2, 0), (2, 1), (2, 2)]):
        full[:, i, j] = full[:, j, i] = m[:, k]
    return full


@pytest.mark.parametrize("row", [
    [0, 0, 0, 0, 0, 0],                 # null
    [1, 1, 1, 0, 0, 1],                 # singular in the xy plane
    [100, 5.66e10, 100, 0, 0, 100],     # one huge entry off the diagonal
    [100, 0, -100, 0, 0, 100],          # a negative eigenvalue
])
def test_metric_not_positive_definite_ends_with_code_11(workdir, capfd, data, sizing, row):
    cube = pykro.read_mesh(str(data / "cube.mesh"))
    metric = pykro.read_sol(str(data / "cube.sol"))
    metric[[57, 23]] = row
    cube["metric"] = metric
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, sizing)
    assert e.value.code == 11
    first = int(np.argmax(np.linalg.eigvalsh(full_metrics(metric))[:, 0] <= 0)) + 1
    assert first == 24
    err = capfd.readouterr().err
    assert (f"  ## ERROR: DRAVIK: METRIC OF VERTEX {first} IS NOT FINITE AND POSITIVE DEFINITE \n"
            in err), err
    assert os.listdir(workdir) == []


def signed_volumes(xyz, tets):
    a, b, c, d = (xyz[tets[:, k] - 1] for k in range(4))
    return np.einsum("ij,ij->i", np.cross(b - a, c - a), d - a) / 6.0


def test_inverted_or_flat_tetrahedra_end_with_code_8(workdir, capfd, data, sizing):
    cube = pykro.read_mesh(str(data / "cube.mesh"))
    tets = cube["Tetrahedra"].copy()
    some = tets.copy()
    some[[200, 31], 0], some[[200, 31], 1] = tets[[200, 31], 1], tets[[200, 31], 0]
    flat = cube["xyz"].copy()
    flat[:, 2] = 0.25
    for what, xyz, t in [("NEGATIVE VOLUME", cube["xyz"], some), ("FLAT", flat, tets)]:
        vol = signed_volumes(xyz, t)
        first = int(np.argmax(vol < 0 if what != "FLAT" else np.abs(vol) < 1e-12)) + 1
        with pytest.raises(pykro.Error) as e:
            pykro.adapt_mesh(dict(cube, xyz=xyz, Tetrahedra=t), sizing)
        assert e.value.code == 8
        err = capfd.readouterr().err
        ending = "HAS A NEGATIVE VOLUME" if what != "FLAT" else "IS FLAT"
        assert f"  ## ERROR: DRAVIK: TETRAHEDRON {first} {ending} \n" in err, err
        assert e.value.line == f"## ERROR: DRAVIK: TETRAHEDRON {first} {ending}"


def test_surface_without_tetrahedra_must_be_manifold(workdir, capfd, data, sizing):
    """The cube's boundary triangles alone are adapted; the same triangles with one listed twice
    or a third triangle on an edge end with code 8 naming the first bad triangle."""
    cube = pykro.read_mesh(str(data / "cube.mesh"))
    surface = {k: v for k, v in cube.items() if k != "Tetrahedra"}
    tri = cube["Triangles"]
    a, b = tri[0, 0], tri[0, 1]
    far = int(np.argmax(np.linalg.norm(cube["xyz"] - cube["xyz"][a - 1], axis=1))) + 1
    twice = np.insert(tri, 8, tri[3], axis=0)
    third = np.insert(tri, 20, [a, b, far, 1], axis=0)
    # Brute force: the first triangle holding an edge that three or more triangles hold.
    def first_on_a_crowded_edge(t):
        for i, row in enumerate(t):
            for j in range(3):
                e = {row[j], row[(j + 1) % 3]}
                if sum(e <= set(s[:3]) for s in t) >= 3:
                    return i + 1
    for t, first, why in [(twice, 9, "REPEATS TRIANGLE 4"),
                          (third, first_on_a_crowded_edge(third), "HAS THREE OR MORE TRIANGLES")]:
        with pytest.raises(pykro.Error) as e:
            pykro.adapt_mesh(dict(surface, Triangles=t), sizing)
        assert e.value.code == 8
        err = capfd.readouterr().err
        assert f"  ## ERROR: DRAVIK: TRIANGLE {first} = [" in err, err
        assert why in err, err
    r = pykro.adapt_mesh(surface, dict(sizing, hmax=0.3))
    assert len(r["Triangles"]) > 12


def test_a_folded_surface_ends_with_code_8(workdir, capfd, data, sizing):
    """square-folded.mesh (the square's corner (0, 0) moved to (0, 6)) turns two triangles over
    onto their neighbours: refused with code 8 given as xyz and as xy, naming two triangles that
    overlap and then those whose signed area changed sign; no file is left. The sound square with
    every third triangle listed the other way round is adapted, and covers the square once."""
    folded = pykro.read_mesh(str(data / "square-folded.mesh"))
    x, t = folded["xyz"], folded["Triangles"][:, :3] - 1
    area = np.cross(x[t[:, 1]] - x[t[:, 0]], x[t[:, 2]] - x[t[:, 0]])[:, 2]
    turned = " ".join(str(i + 1) for i in np.flatnonzero(area < 0))
    assert turned == "187 191"
    flat = {k: v for k, v in folded.items() if k != "xyz"}
    for m in (folded, dict(flat, xy=x[:, :2].copy())):
        with pytest.raises(pykro.Error) as e:
            pykro.adapt_mesh(m, dict(sizing, hmax=0.1))
        assert e.value.code == 8
        assert e.value.line.startswith("## ERROR: DRAVIK: TRIANGLES 187 = ["), e.value.line
        assert " OVERLAP: THE SURFACE FOLDS OVER ITSELF ON THEIR EDGE " in e.value.line
        err = capfd.readouterr().err
        assert f"  2 OF 248 TRIANGLES ARE TURNED OVER ON THEIR NEIGHBOURS: {turned} \n" in err, err
        assert os.listdir(workdir) == []
    square = pykro.read_mesh(str(data / "square.mesh"))
    listed = square["Triangles"].copy()
    listed[::3, [0, 1]] = listed[::3, [1, 0]]
    r = pykro.adapt_mesh(dict(square, Triangles=listed), dict(sizing, hmax=0.05))
    y, s = r["xyz"], r["Triangles"][:, :3] - 1
    a = 0.5 * np.cross(y[s[:, 1]] - y[s[:, 0]], y[s[:, 2]] - y[s[:, 0]])[:, 2]
    assert len(s) > 248
    assert np.abs(a).sum() == pytest.approx(1, abs=1e-12)
    assert abs(a.sum()) == pytest.approx(1, abs=1e-12)


@pytest.mark.parametrize("ids, line", [
    ("1", "-hybrid-domn-ids NAMES DOMAIN 1, WHICH ONLY A MESH READ FROM A FILE KEEPS AS IT IS: "
          "A MESH GIVEN AS ARRAYS IS ADAPTED WHOLE"),
    ("3", "-hybrid-domn-ids NAMES DOMAIN 3, WHICH NO TETRAHEDRON OF THE MESH CARRIES"),
])
def test_kept_domains_are_refused_on_arrays_saying_why(workdir, capfd, data, ids, line):
    """The host keeps the named domains of a file apart and writes them back as they were; the
    arrays have no such road, and the refusal says so rather than deny the domain is there."""
    m = pykro.read_mesh(str(data / "two-boxes.mesh"))
    assert sorted(set(m["Tetrahedra"][:, 4])) == [1, 2]
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(m, {"options": f"-imem 1 -hmax 0.3 -hybrid-domn-ids {ids}"})
    assert e.value.code == 15
    assert line in e.value.line, e.value.line
    assert line in capfd.readouterr().err
    assert os.listdir(workdir) == []
