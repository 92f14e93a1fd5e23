# The README's pykro example, run as a user runs it: from a folder holding tests/data, with
# the PYTHONPATH the README sets.
import os
import pathlib
import re

from conftest import DATA, SIZING, run_python

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def readme_example():
    text = README.read_text()
    section = text[text.index("## Using pykro"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_readme_example_runs_and_writes_only_its_files(tmp_path):
    code = readme_example()
    assert 'pykro.adapt_mesh(m, {"gradation": 1.5})' in code
    if SIZING:  # the sanitized build: the same run, sized to one unit
        code = code.replace('{"gradation": 1.5}', '{"gradation": 1.5, "options": "-imem 1"}')
    (tmp_path / "tests").mkdir()
    (tmp_path / "tests" / "data").symlink_to(DATA)
    r = run_python(code, tmp_path)
    assert r.returncode == 0, r.stdout + r.stderr
    assert sorted(os.listdir(tmp_path)) == ["cube.o.meshb", "cube.o.solb", "tests"]
