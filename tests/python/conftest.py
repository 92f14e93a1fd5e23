# Shared fixtures of the pykro tests: the test meshes, a scratch working folder, and a way to
# run code in a fresh interpreter (for what changes a process for good: imports, fd tables).
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

DATA = pathlib.Path(os.environ.get("DRAVIK_TEST_DATA",
                                   pathlib.Path(__file__).resolve().parents[1] / "data"))


# Under the sanitizers a run sized from the host's memory spends tens of seconds writing the
# sanitizer's shadow of its arrays; there, runs whose capacity does not matter take one unit.
SIZING = {"options": "-imem 1"} if os.environ.get("DRAVIK_TEST_SANITIZED") else {}


@pytest.fixture
def sizing():
    """Options for runs whose outcome does not depend on the mesh capacity."""
    return dict(SIZING)


@pytest.fixture
def data():
    return DATA


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """An empty working folder, so that a test sees every file a call leaves behind."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


def run_python(code, cwd, env=None):
    """Runs code in a new interpreter (the one running the tests) and returns the result."""
    full = dict(os.environ)
    full.update(env or {})
    return subprocess.run([sys.executable, "-c", code], cwd=cwd, env=full, text=True,
                          capture_output=True, timeout=120)


def hold_lines(indent):
    """Lines of a child interpreter's code, at `indent` spaces, after which its first adapt_mesh
    call is held inside the engine by the hook library (tests/support/hold_hook.c): a byte on
    arrived_r says it arrived, closing go_w lets it go; cube is the cube mesh. Formatted with the
    rest of the code: %(hook)s the hook library, %(cube)s the cube's file."""
    lines = ('import os, shutil', 'import pykro', 'shutil.copy(%(hook)r, "adap.so")',
             'arrived_r, arrived_w = os.pipe()', 'go_r, go_w = os.pipe()',
             'os.environ["DRAVIK_TEST_HOLD_ARRIVED"] = str(arrived_w)',
             'os.environ["DRAVIK_TEST_HOLD_GO"] = str(go_r)', 'cube = pykro.read_mesh(%(cube)r)')
    return "".join(" " * indent + line + "\n" for line in lines)


def tet_volumes(r):
    x = r["xyz"]
    t = r["Tetrahedra"][:, :4] - 1
    a, b, c, d = (x[t[:, k]] for k in range(4))
    return np.einsum("ij,ij->i", np.cross(b - a, c - a), d - a) / 6.0


def check_valid(r):
    """Positive volumes by their own determinants, and a conforming mesh: every face of a
    tetrahedron is shared by two of them or is one of the boundary triangles."""
    assert tet_volumes(r).min() > 0
    t = r["Tetrahedra"][:, :4]
    faces = np.sort(np.vstack([t[:, [1, 2, 3]], t[:, [0, 2, 3]], t[:, [0, 1, 3]],
                               t[:, [0, 1, 2]]]), axis=1)
    keys, counts = np.unique(faces, axis=0, return_counts=True)
    assert counts.max() == 2
    boundary = {tuple(f) for f in keys[counts == 1]}
    assert boundary == {tuple(f) for f in np.sort(r["Triangles"][:, :3], axis=1)}
