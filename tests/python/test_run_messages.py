# What adapt_mesh says when it will not or cannot adapt, as the host says it: a word it cannot
# use is refused before any work, a sensor needs its target as a solution file does, and the
# exception of a failed run carries the engine's cause with its advice, not the consequence.
import contextlib
import io
import os

import numpy as np
import pytest

import pykro


@pytest.fixture
def cube(data):
    return pykro.read_mesh(str(data / "cube.mesh"))


def sensor(cube):
    x = cube["xyz"]
    return dict(cube, sensor=np.column_stack([np.tanh(10 * (x[:, 0] - 0.5))]))


CASES = {
    # The file would be opened and left unread, with an error line on a run that ends well.
    "-in among the words": (lambda m: m, {"options": "-imem 1 -hmax 0.5 -in cube.mesh"},
                            pykro.InputError, 15, "the word -in names an input file"),
    # The host refuses -sol with -p and no -c or -err.
    "Lp without target": (sensor, {"options": "-imem 1", "Lp": 2}, pykro.Error, 15,
                          "A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE"),
    "sensor alone": (sensor, {"options": "-imem 1"}, pykro.Error, 15,
                     "A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE"),
    # Words that would change nothing are refused as on the host.
    "-geodev without its surfaces": (lambda m: m, {"options": "-imem 1 -hmax 0.5 -geodev 1 "
                                                   "-no-geoapp-surf"},
                                     pykro.Error, 15, "-geodev BOUNDS THE ANGLE"),
    "-discard-hessian-domn-ids of no domain": (
        sensor, {"options": "-imem 1 -discard-hessian-domn-ids 7", "Lp": 2, "target": 300},
        pykro.Error, 15, "NAMES DOMAIN 7, WHICH NO TETRAHEDRON OF THE MESH CARRIES"),
    "-yplus without a field": (
        lambda m: m, {"options": "-imem 1 -hmax 0.5 -bl-surf-ids 1 -yplus 1e-4"}, pykro.Error,
        15, "-yplus ACTS ON THE HESSIANS OF A SOLUTION FIELD, AND THIS RUN HAS NONE"),
    "-rmax-fields without a field": (
        lambda m: m, {"options": "-imem 1 -hmax 0.5 -rmax-fields 3"}, pykro.Error, 15,
        "-rmax-fields BOUNDS THE SIZE RATIO OF THE METRIC OF EACH SOLUTION FIELD, AND THIS RUN "
        "HAS NONE"),
    "-yplus without a wall": (
        sensor, {"options": "-imem 1 -yplus 1e-3 -discard-hessian-yplus 50", "Lp": 2,
                 "target": 300}, pykro.Error, 15,
        "-yplus LEAVES OUT THE HESSIANS IN A BAND ALONG THE WALLS, AND THIS RUN NAMES NONE"),
    "-yplus without its depth": (
        sensor, {"options": "-imem 1 -bl-surf-ids 1 -yplus 1e-3", "Lp": 2, "target": 300},
        pykro.Error, 15, "-yplus IS THE HEIGHT OF y+ = 1 IN WHICH -discard-hessian-yplus"),
    "-keep-surf-ids of no surface": (
        lambda m: m, {"options": "-imem 1 -hmax 0.5 -keep-surf-ids 77"}, pykro.Error, 15,
        "-keep-surf-ids NAMES SURFACE 77, WHICH NO BOUNDARY TRIANGLE OF THE MESH CARRIES"),
    "-blend-domn-ids of no domain": (
        lambda m: m, {"options": "-imem 1 -hmax 0.5 -blend-domn-ids 7"}, pykro.Error, 15,
        "-blend-domn-ids NAMES DOMAIN 7, WHICH NO TETRAHEDRON OF THE MESH CARRIES"),
    "-fullpk on a mesh": (
        lambda m: m, {"options": "-imem 1 -hmax 0.5 -fullpk"}, pykro.Error, 15,
        "-fullpk CURVES THE TESSELLATION OF A CAD MODEL"),
    # The cause names the layer and what to change; the line after it only that it failed.
    "layer that does not fit": (lambda m: m, {
        "options": "-imem 1 -hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.4 "
                   "-bl-grow-factor 2 -bl-max-layer 5"}, pykro.Error, 4,
        "DOES NOT FIT:"),
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_refusals_and_failures_say_why(workdir, cube, name):
    change, options, error, code, says = CASES[name]
    with open("cube.mesh", "w") as f:
        f.write("not read")
    with pytest.raises(error) as e:
        pykro.adapt_mesh(change(cube), options)
    assert e.value.code == code, str(e.value)
    assert says in str(e.value), str(e.value)
    assert sorted(os.listdir(workdir)) == ["cube.mesh"]


@pytest.mark.parametrize("words", ["", "-bl-surf-ids 1 -bl-hessian-correction",
                                   "-rmax-fields 3",
                                   "-bl-surf-ids 1 -yplus 1e-3 -discard-hessian-yplus 50"])
def test_a_sensor_with_its_target_runs(workdir, cube, words):
    r = pykro.adapt_mesh(sensor(cube),
                         {"options": "-imem 1 -hmax 0.5 " + words, "Lp": 2, "target": 300})
    assert len(r["Tetrahedra"]) > 0
    assert os.listdir(workdir) == []


# The engine says why among its report, on sys.stdout; a failure also says it where errors go,
# as the host's standard error has it: the cause, then how the run ended, which goes there only.
# A cause the engine printed there itself is not repeated.
@pytest.mark.parametrize("change, words, code, said", [
    (sensor, "", 15, ["  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE ",
                      "  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP "]),
    (lambda m: dict(m, metric=np.full(len(m["xyz"]), 1e-4)), "", 5,
     ["  ## ERROR: KR_LPADAP: THE METRIC ASKS FOR ABOUT 1.41e+12 VERTICES, THE MESH CAN HOLD "
      "100000 ",
      "  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY OR ALLOCATION FAILURE EXCEPTIONS "]),
    (lambda m: m, "-hmaxx 1", 15, ["  ## ERROR: DRAVIK: UNKNOWN OPTION -hmaxx (DID YOU MEAN -hmax ?) ",
                                   "  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP "]),
])
def test_the_cause_of_a_failure_goes_where_errors_go(workdir, cube, change, words, code, said):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        with pytest.raises(pykro.Error) as e:
            pykro.adapt_mesh(change(cube), {"options": "-imem 1 " + words})
    assert e.value.code == code
    assert [line for line in err.getvalue().splitlines() if "ERROR" in line] == said
    assert said[0] in out.getvalue().splitlines() or said[0] in err.getvalue()


def test_only_a_surface_in_space_says_it_has_no_tetrahedron(workdir, capfd, data, cube):
    """A plane mesh has no tetrahedron by nature: the square, as xyz or xy, runs without
    "NO TETRAHEDRON"; the cube's triangles alone still say it."""
    square = pykro.read_mesh(str(data / "square.mesh"))
    flat = {k: v for k, v in square.items() if k != "xyz"}
    surface = {k: v for k, v in cube.items() if k != "Tetrahedra"}
    for m, said in [(square, False), (dict(flat, xy=square["xyz"][:, :2].copy()), False),
                    (surface, True)]:
        pykro.adapt_mesh(m, {"options": "-imem 1 -hmax 0.3"})
        assert ("NO TETRAHEDRON" in capfd.readouterr().err) == said
