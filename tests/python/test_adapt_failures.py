# adapt_mesh when it cannot adapt: each failure raises (never a result that looks like one),
# prints its lines, restores the standard streams, leaves no file behind, and the next call
# works.
import os

import numpy as np
import pytest

import pykro


@pytest.fixture
def cube(data):
    return pykro.read_mesh(str(data / "cube.mesh"))


def beyond_32_bits(triangles):
    wide = triangles.astype(np.int64)
    wide[0, 0] += 2**32  # its low 32 bits name another vertex
    return wide


# Each case: what it changes in the cube's dictionary (nv its vertex count), and the error.
REFUSED = {
    "metric of 4 columns": (lambda m, nv: dict(metric=np.ones((nv, 4))), ValueError),
    "metric of wrong rows": (lambda m, nv: dict(metric=np.ones((nv - 1, 6))), ValueError),
    "sensor of wrong rows": (lambda m, nv: dict(sensor=np.ones((nv + 1, 2))), ValueError),
    "solution of wrong rows": (lambda m, nv: dict(solution=np.ones(nv - 1)), ValueError),
    "triangles beyond 32 bits":
        (lambda m, nv: dict(Triangles=beyond_32_bits(m["Triangles"])), ValueError),
    "triangles of reals": (lambda m, nv: dict(Triangles=m["Triangles"] * 1.0), TypeError),
    "coordinates of strings": (lambda m, nv: dict(xyz=np.array(["a", "b"])), TypeError),
}


@pytest.mark.parametrize("case", list(REFUSED))
def test_refused_mesh_raises_and_the_next_call_works(workdir, cube, sizing, case):
    change, error = REFUSED[case]
    mesh = dict(cube, **change(cube, len(cube["xyz"])))
    with pytest.raises(error):
        pykro.adapt_mesh(mesh, sizing)
    assert os.listdir(workdir) == []
    # The engine is whole again: the same refusal comes the same way.
    with pytest.raises(error):
        pykro.adapt_mesh(mesh, sizing)


def test_no_coordinates_prints_code_14_and_raises(workdir, capfd, cube, sizing):
    del cube["xyz"]
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, sizing)
    assert e.value.code == 14 and isinstance(e.value, RuntimeError)
    out = capfd.readouterr().out
    lines = out.splitlines()
    first = lines.index("  No coordinates in dictionary set keys xy in 2D or xyz in 3D ")
    fatal = lines.index("  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND ")
    assert first < fatal
    assert lines[fatal - 1] == ""
    assert lines[fatal + 1] == "                            OR CONTAINS INVALID DATA "
    assert lines[fatal + 2:fatal + 5] == ["", "  Thank you for using dravik ", ""]
    assert os.listdir(workdir) == []


def test_coordinates_of_wrong_shape_end_with_code_14(workdir, capfd, cube, sizing):
    cube["xyz"] = cube["xyz"][:, :2].copy()
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, sizing)
    assert e.value.code == 14
    assert "  ** warning : Invalid shape for xy array, should [nbv , 3] " in capfd.readouterr().out


@pytest.mark.parametrize("mesh, options, message", [
    ([1, 2], {}, "Please provide a dictionary on input to adapt the mesh"),
    ({}, "-hmax 1", "Please provide a dictionary on input to provide adaptation parameters"),
])
def test_non_dictionary_raises_type_error(capfd, mesh, options, message):
    with pytest.raises(TypeError):
        pykro.adapt_mesh(mesh, options)
    assert message in capfd.readouterr().out


def test_exit_while_parsing_options_returns_the_dictionary(workdir):
    # "-wucad" writes the user CAD template and ends the run normally (code 3), from inside the
    # option parser: the jump point must already be set.
    assert pykro.adapt_mesh({}, {"options": "-wucad"}) == {}
    assert os.listdir(workdir) == ["dravik_ucad.c"]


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


def test_logfile_takes_the_run_and_is_given_back_after_a_failure(workdir, capfd, cube, sizing):
    del cube["xyz"]
    before = os.fstat(1)
    with pytest.raises(pykro.Error):
        pykro.adapt_mesh(cube, dict(sizing, logfile="run.log"))
    os.write(1, b"after the call\n")
    after = os.fstat(1)
    assert (before.st_dev, before.st_ino) == (after.st_dev, after.st_ino)
    log = open("run.log").read()
    assert "No coordinates in dictionary" in log
    assert "A MANDATORY INPUT FILE IS NOT FOUND" in log
    out = capfd.readouterr().out
    assert "after the call" in out and "after the call" not in log
    assert "MANDATORY" not in out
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
