# The runs a release is judged by, made with the command-line host as users build it: each ends
# with code 0 and writes a valid mesh of the domain it was given.
import os
import shutil
import subprocess

import pytest

import pykro
from conftest import DATA, check_valid, tet_volumes


@pytest.mark.parametrize("words, mesh", [
    ("-in cube -met cube", "cube"),
    ("-in part -hmax 0.15", "part"),
    ("-in part -hmax 0.15 -back part", "part"),
    ("-in sphere -hmax 0.15", "sphere"),
    ("-in cube -sol cube -p 2 -c 2000", "cube"),
])
def test_reference_run_ends_normally_with_a_valid_mesh(workdir, words, mesh):
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    for f in ("cube.mesh", "cube.sol", "part.mesh", "sphere.mesh"):
        shutil.copy(DATA / f, workdir / f)
    run = subprocess.run([host, *words.split(), "-out", "out", "-imem", "1"],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    r = pykro.read_mesh("out.mesh")
    check_valid(r)
    # The same domain: the volume of the given mesh, up to the curved boundary, which the finer
    # surface follows more closely (the sphere gains 2 %).
    given = tet_volumes(pykro.read_mesh(str(DATA / f"{mesh}.mesh"))).sum()
    assert tet_volumes(r).sum() == pytest.approx(given, rel=0.05)
