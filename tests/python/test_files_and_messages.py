# Files as meshio writes them, the dumps of a run on arrays, and what pykro says where: every
# section of a repeated keyword is read, a run names no file of its own, errors go where errors
# go, once, and a refusal names the entry at fault.
import contextlib
import io
import os
import re

import numpy as np
import pytest

import pykro


def sections(path, keyword, width):
    """The rows of every section of `keyword` in a text mesh, joined in file order."""
    words = open(path).read().split()
    rows = []
    for i, w in enumerate(words):
        if w == keyword:
            n = int(words[i + 1])
            values = words[i + 2:i + 2 + n * width]
            rows += [list(map(int, values[k * width:(k + 1) * width])) for k in range(n)]
    return np.array(rows, dtype=np.int32)


@pytest.mark.parametrize("ext", [".mesh", ".meshb"])
def test_read_mesh_takes_every_section_of_a_meshio_file(data, ext):
    m = pykro.read_mesh(str(data / ("meshio-boxes" + ext)))
    text = str(data / "meshio-boxes.mesh")
    assert m["xyz"].shape == (419, 3)
    for key, width in (("Edges", 3), ("Triangles", 4), ("Tetrahedra", 5)):
        assert np.array_equal(m[key], sections(text, key, width)), key
    assert sorted(set(m["Triangles"][:, 3])) == list(range(1, 12))
    assert sorted(set(m["Tetrahedra"][:, 4])) == [1, 2]


def test_a_meshio_file_adapts_whole(data, workdir):
    m = pykro.read_mesh(str(data / "meshio-boxes.mesh"))
    r = pykro.adapt_mesh(m, {"hmax": 0.4, "options": "-imem 1"})
    assert sorted(set(r["Triangles"][:, 3])) == list(range(1, 12))
    x = r["xyz"]
    t = r["Tetrahedra"][:, :4] - 1
    a, b, c, d = (x[t[:, k]] for k in range(4))
    assert abs(np.einsum("ij,ij->i", np.cross(b - a, c - a), d - a).sum() / 6 - 2.0) < 1e-9
    assert os.listdir(workdir) == []


def test_repeated_sections_that_cannot_be_joined_are_refused(data, workdir):
    text = open(data / "cube.mesh").read()
    at = text.rindex("End")
    flows = "ByteFlow\n2\n4\n1684234849\n" * 2
    open("flows.mesh", "w").write(text[:at] + flows + text[at:])
    with pytest.raises(OSError, match="flows.mesh"):
        pykro.read_mesh("flows.mesh")


def test_a_verbose_run_on_arrays_writes_no_file(data, workdir):
    """The host names its dumps after its output; a run on arrays has none and writes none,
    and says so once where warnings go."""
    m = pykro.read_mesh(str(data / "cube.mesh"))
    m["metric"] = pykro.read_sol(str(data / "cube.sol"))
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        pykro.adapt_mesh(m, {"options": "-imem 1 -v 2"})
    assert os.listdir(workdir) == []
    note = "DIAGNOSTIC DUMPS ARE NOT WRITTEN"
    assert err.getvalue().count(note) == 1, err.getvalue()
    assert note not in out.getvalue()


def test_the_end_of_a_failed_run_goes_where_errors_go(data, workdir):
    m = pykro.read_mesh(str(data / "cube.mesh"))
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        with pytest.raises(pykro.Error) as e:
            pykro.adapt_mesh(m, {"options": "-imem 1 -hmax 0.5 -met nofile"})
    assert e.value.code == 14
    banner = "  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND "
    assert err.getvalue().count(banner) == 1, err.getvalue()
    assert "FATAL ERROR" not in out.getvalue()


MISSING = ("  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n"
           "                            OR CONTAINS INVALID DATA \n")
INVALID = "  ## FATAL ERROR: DRAVIK: AN INPUT FILE CONTAINS INVALID DATA \n"


@pytest.mark.parametrize("alone,words,line,banner", [
    (False, "-met nofile", "METRIC FILE nofile.sol[b] NOT FOUND", MISSING),
    (True, "-cad bad.step", "CAD_MESHMODEL: bad.step: THE STEP READER REPORTS FAILURES", INVALID),
    (False, "-cad bad.step", "THE CAD MODEL bad.step CANNOT BE USED: THE STEP READER", INVALID),
])
def test_a_file_that_was_read_is_not_called_missing(data, workdir, alone, words, line, banner):
    """As on the host: a model that was opened and read but holds what the run cannot use ends
    with what is wrong in it, and a closing line that calls no file missing; a file that is not
    there keeps the closing line of a missing file."""
    text = (data / "occ-box.step").read_text()
    (workdir / "bad.step").write_text(text.replace("#245 = VECTOR('',#246", "#245 = VEC7OR('',#246"))
    m = {} if alone else pykro.read_mesh(str(data / "cube.mesh"))
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        with pytest.raises(pykro.Error) as e:
            pykro.adapt_mesh(m, {"options": "-imem 1 -hmax 0.5 " + words})
    assert e.value.code == 14
    said = err.getvalue()
    assert said.count(line) == 1 and said.index(line) < said.index(banner), said
    assert said.endswith(banner) and said.count("FATAL ERROR") == 1, said
    assert line not in out.getvalue()
    if banner == INVALID:
        assert "NOT FOUND" not in said and "CANNOT OPEN FILE" not in said + out.getvalue()


def test_a_short_xyz_is_named(data, workdir):
    m = pykro.read_mesh(str(data / "cube.mesh"))
    m["xyz"] = m["xyz"][:-5]
    with pytest.raises(pykro.InputError, match='"xyz" holds 136 vertices') as e:
        pykro.adapt_mesh(m, {"hmax": 0.5, "options": "-imem 1"})
    assert e.value.key == "xyz"


def test_coordinates_out_of_range_are_named(data, workdir):
    m = pykro.read_mesh(str(data / "cube.mesh"))
    m["xyz"][4, 0] = 1e200
    err = io.StringIO()
    with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
        with pytest.raises(pykro.Error) as e:
            pykro.adapt_mesh(m, {"hmax": 0.5, "options": "-imem 1"})
    assert e.value.code == 14
    assert "OUT OF RANGE" in err.getvalue() and "FLAT" not in err.getvalue(), err.getvalue()


@pytest.mark.parametrize("first", [False, True])
def test_an_unused_vertex_far_away_leaves_the_mesh_as_it_is(data, workdir, first):
    """A vertex no element uses is dropped, before or after the others: far outside the domain
    it stretched the box that orders the vertices, and the mesh came out another."""
    m = pykro.read_mesh(str(data / "cube.mesh"))
    far = {k: v.copy() for k, v in m.items()}
    point, ref = np.array([[5.0, 5.0, 5.0]]), np.zeros(1, dtype=m["VertexReferences"].dtype)
    if first:
        far["xyz"] = np.vstack([point, m["xyz"]])
        far["VertexReferences"] = np.concatenate([ref, m["VertexReferences"]])
        for key, n in (("Tetrahedra", 4), ("Triangles", 3), ("Edges", 2)):
            far[key][:, :n] += 1
    else:
        far["xyz"] = np.vstack([m["xyz"], point])
        far["VertexReferences"] = np.concatenate([m["VertexReferences"], ref])
    options = {"hmax": 0.3, "options": "-imem 1"}
    with contextlib.redirect_stdout(io.StringIO()):
        alone, with_far = pykro.adapt_mesh(m, options), pykro.adapt_mesh(far, options)
    for key in ("xyz", "Tetrahedra", "Triangles", "Edges"):
        assert np.array_equal(with_far[key], alone[key]), key
