# The module itself: its names, its version, its build (no libpython, libkro found beside
# it), its refusal to load against a numpy whose interface it was not built for, and its
# functions as multiprocessing hands them to other processes.
import multiprocessing
import os
import pathlib
import pickle
import re
import subprocess
import textwrap

import numpy as np
import pytest

import pykro

from conftest import DATA, run_python


def test_module_names_itself_pykro_and_lists_its_methods():
    # The name it is imported by: what pickle and importlib look it up by.
    assert pykro.__name__ == "pykro"
    for name in ("read_mesh", "write_mesh", "read_sol", "adapt_mesh"):
        method = getattr(pykro, name)
        assert method.__doc__ and name in method.__doc__
    assert issubclass(pykro.Error, RuntimeError)
    assert issubclass(pykro.InputError, pykro.Error) and issubclass(pykro.InputError, ValueError)
    assert "adaptation" in pykro.__doc__


def test_module_links_libkro_through_origin_and_no_libpython():
    so = pathlib.Path(pykro.__file__)
    dyn = subprocess.run(["readelf", "-d", str(so)], capture_output=True, text=True,
                         check=True).stdout
    assert "libkro.so" in dyn
    assert "libpython" not in dyn
    # Empty entries are the room left for the installed run path.
    runpath = [e for e in re.search(r"Library runpath: \[(.*)\]", dyn).group(1).split(":") if e]
    assert runpath[0] == "$ORIGIN" and all(e.startswith("$ORIGIN") for e in runpath), runpath
    assert (so.parent / "libkro.so.0").exists()


def test_import_fails_against_a_numpy_without_its_interface(tmp_path):
    # A numpy package whose interface table is not a capsule: numpy's own import sequence
    # refuses it and the module raises numpy's ImportError message.
    core = tmp_path / "numpy" / "core"
    core.mkdir(parents=True)
    (tmp_path / "numpy" / "__init__.py").write_text("")
    (core / "__init__.py").write_text("")
    (core / "_multiarray_umath.py").write_text("_ARRAY_API = 'not a capsule'\n")
    code = textwrap.dedent("""
        import sys
        sys.path.insert(0, %r)
        try:
            import pykro
        except ImportError as e:
            print("IMPORT ERROR:", e)
    """ % str(tmp_path))
    r = run_python(code, tmp_path)
    assert "IMPORT ERROR: numpy.core.multiarray failed to import" in r.stdout


def test_version_is_the_version_of_the_library():
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    line = subprocess.run([host, "--version"], capture_output=True, text=True, timeout=60)
    assert pykro.__version__ == line.stdout.strip()
    assert re.fullmatch(r"\d+\.\d+\.\d+", pykro.__version__)


def test_functions_pickle_and_adapt_in_a_process_pool(workdir):
    for f in (pykro.adapt_mesh, pykro.read_mesh, pykro.write_mesh, pykro.read_sol):
        assert pickle.loads(pickle.dumps(f)) is f
    cube = pykro.read_mesh(str(DATA / "cube.mesh"))
    cube["metric"] = pykro.read_sol(str(DATA / "cube.sol"))
    calls = [(cube, {"options": "-imem 1"}), (cube, {"options": "-imem 1", "gradation": 1.5})]
    with multiprocessing.get_context("fork").Pool(2) as pool:
        results = pool.starmap(pykro.adapt_mesh, calls)
    # Each worker's mesh is the one this process makes of the same call.
    for (mesh, options), r in zip(calls, results):
        here = pykro.adapt_mesh(mesh, options)
        for key in ("xyz", "Tetrahedra", "Triangles", "VertexReferences"):
            np.testing.assert_array_equal(r[key], here[key])
