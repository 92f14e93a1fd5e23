# Files as the module meets them, as the host meets them: a file the options name that is not
# there raises the file-not-found kind; files that are no files are refused before they are
# opened; rows of another dimension than the file says are refused; the metric beside a mesh
# replaces a link at its name; a process ended while write_mesh writes leaves no temporary file;
# a field near the ends of the double range gives the mesh of its unit range.
import os
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import pykro
from conftest import run_python


@pytest.fixture
def cube(data):
    return pykro.read_mesh(str(data / "cube.mesh"))


@pytest.mark.parametrize("words, name", [
    ("-met nosuch.sol", "nosuch.sol"),
    ("-hmax 0.5 -source nosuch.src", "nosuch.src"),
    ("-hmax 0.5 -back nosuch", "nosuch.mesh[b]"),
    ("-hmax 0.5 -ucad nosuch.so", "nosuch.so"),
])
def test_a_missing_file_of_the_options_is_a_file_not_found(workdir, cube, sizing, words, name):
    options = dict(sizing)
    options["options"] = (options.get("options", "") + " " + words).strip()
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(cube, options)
    assert e.value.code == 14
    assert isinstance(e.value, FileNotFoundError) and isinstance(e.value, pykro.MissingFileError)
    assert e.value.filename == name
    assert os.listdir(workdir) == []


def test_files_that_are_no_files_are_refused_before_they_are_opened(workdir, data):
    """A pipe with no writer would hold the call for ever, a device too: each refused at once.
    Run in a child, so that a call that waits ends the test instead of holding it."""
    os.mkfifo("fifo.mesh")
    os.mkfifo("fifo.sol")
    code = f"""
import pykro
def why(call):
    try:
        call()
    except Exception as e:
        return type(e).__name__ + ": " + str(e)
    return "returned"
cube = pykro.read_mesh({str(data / "cube.mesh")!r})
for call in (lambda: pykro.read_mesh("fifo.mesh"), lambda: pykro.read_sol("fifo.sol"),
             lambda: pykro.read_mesh("/dev/zero"),
             lambda: pykro.adapt_mesh(cube, {{"options": "-imem 1 -met fifo.sol"}}),
             lambda: pykro.adapt_mesh(cube, {{"options": "-imem 1 -hmax 0.5 -source /dev/zero"}})):
    print("->", why(call), flush=True)
"""
    r = run_python(code, os.getcwd())
    assert r.returncode == 0, r.stderr
    lines = [line[3:] for line in r.stdout.splitlines() if line.startswith("-> ")]
    assert len(lines) == 5, r.stdout
    assert lines[0].startswith("OSError: cannot read mesh fifo.mesh: it is no plain file")
    assert lines[1].startswith("OSError: cannot read solution fifo.sol: it is no plain file")
    assert lines[2].startswith("OSError: cannot read mesh /dev/zero: it is no plain file")
    assert "-met fifo.sol IS NO PLAIN FILE" in lines[3] and "code 14" in lines[3]
    assert "-source /dev/zero IS NO PLAIN FILE" in lines[4] and "code 14" in lines[4]


def test_rows_of_another_dimension_than_the_file_says_are_refused(workdir, data):
    with open(data / "cube.mesh") as f:
        text = f.read()
    at = text.index("Dimension")
    digit = text.index("3", at)
    with open("flat.mesh", "w") as f:
        f.write(text[:digit] + "2" + text[digit + 1:])
    with pytest.raises(pykro.InputError) as e:
        pykro.read_mesh("flat.mesh")
    assert e.value.key == "Vertices"
    assert "says Dimension 2, but its Vertices row 1 is a row of dimension 3" in str(e.value)


def test_the_metric_beside_the_mesh_replaces_a_link_at_its_name(workdir, cube, data):
    with open("target.txt", "w") as f:
        f.write("a user's file")
    mesh = dict(cube, metric=pykro.read_sol(str(data / "cube.sol")))
    for name, link in (("x.mesh", "target.txt"), ("y.mesh", "nowhere.sol")):
        metric = name.replace(".mesh", ".sol")
        os.symlink(link, metric)
        pykro.write_mesh(mesh, name)
        assert not os.path.islink(metric)
        assert np.array_equal(pykro.read_sol(metric), mesh["metric"])
    assert open("target.txt").read() == "a user's file"
    assert not os.path.exists("nowhere.sol")


def test_a_process_ended_while_write_mesh_writes_leaves_no_temporary_file(workdir):
    """The child writes a large mesh over and over; stopped while its temporary file is there,
    then ended by SIGTERM, it leaves the files it had finished and nothing else."""
    code = """
import numpy as np, pykro
n = 400000
mesh = {"xyz": np.random.default_rng(1).random((n, 3)),
        "Edges": np.column_stack([np.arange(1, n), np.arange(2, n + 1),
                                  np.ones(n - 1)]).astype(np.int32)}
print("ready", flush=True)
while True:
    pykro.write_mesh(mesh, "o.mesh")
"""
    child = subprocess.Popen([sys.executable, "-c", code], cwd=os.getcwd(), text=True,
                             stdout=subprocess.PIPE)
    try:
        assert child.stdout.readline().strip() == "ready"
        deadline = time.monotonic() + 60
        stopped = None
        while stopped is None and time.monotonic() < deadline:
            tmp = [f for f in os.listdir() if f.endswith(".tmp")]
            if tmp:
                os.kill(child.pid, signal.SIGSTOP)
                if os.path.exists(tmp[0]):
                    stopped = tmp[0]
                else:
                    os.kill(child.pid, signal.SIGCONT)
        assert stopped is not None, "no temporary file seen"
        os.kill(child.pid, signal.SIGTERM)
        os.kill(child.pid, signal.SIGCONT)
        assert child.wait(timeout=60) == -signal.SIGTERM
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert not [f for f in os.listdir() if f.endswith(".tmp")], os.listdir()


def test_a_field_near_the_ends_of_the_double_range_gives_the_mesh_of_its_unit_range(
        workdir, cube, sizing):
    """The scales are powers of two: the sensors are the same numbers in another unit, and the
    meshes the same. Its Hessians in its own unit overflowed, and the call raised code 15."""
    field = 4.4 * np.tanh(20 * (cube["xyz"][:, 0] - 0.5))
    meshes = []
    for e in (0, 1020, -1000):
        r = pykro.adapt_mesh(dict(cube, sensor=np.column_stack([np.ldexp(field, e)])),
                             dict(sizing, Lp=2, target=500))
        meshes.append(r)
    for r in meshes[1:]:
        assert np.array_equal(r["xyz"], meshes[0]["xyz"])
        assert np.array_equal(r["Tetrahedra"], meshes[0]["Tetrahedra"])
