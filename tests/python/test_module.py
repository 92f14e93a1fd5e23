# The module itself: its names, its build (no libpython, libkro found beside it), and its
# refusal to load against a numpy whose interface it was not built for.
import pathlib
import re
import subprocess
import textwrap

import pykro

from conftest import run_python


def test_module_names_itself_pykro_and_lists_its_methods():
    assert pykro.__name__ == "PyKRO"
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
