# The README's pykro example, run as a user runs it: from a folder holding tests/data, with
# the PYTHONPATH the README sets.
import os
import pathlib
import re
import shutil
import subprocess

from conftest import DATA, run_python

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def readme_example():
    text = README.read_text()
    section = text[text.index("## Using pykro"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_readme_example_runs_and_writes_only_its_files(tmp_path):
    """It writes into a folder of its own, never the folder it runs from, and sizes its run
    to one memory unit."""
    code = readme_example()
    assert 'pykro.adapt_mesh(m, {"gradation": 1.5, "options": "-imem 1"})' in code
    (tmp_path / "tests").mkdir()
    (tmp_path / "tests" / "data").symlink_to(DATA)
    r = run_python(code, tmp_path)
    assert r.returncode == 0, r.stdout + r.stderr
    assert sorted(os.listdir(tmp_path)) == ["tests"]
    out = pathlib.Path(r.stdout.strip().splitlines()[-1])
    try:
        assert out.parent != tmp_path and sorted(os.listdir(out.parent)) == ["cube.o.meshb",
                                                                             "cube.o.solb"]
    finally:
        shutil.rmtree(out.parent)


def readme_option_words():
    """The option words of the README's code spans: every word of a dravik command, and the
    first word of a span that starts with an option (`-hmax 0.1`)."""
    words = set()
    for span in re.findall(r"`([^`\n]+)`", README.read_text()):
        tokens = span.split()
        if tokens[0] == "dravik":
            words.update(t for t in tokens[1:] if re.fullmatch(r"-[a-z][a-z0-9-]*", t))
        elif re.fullmatch(r"-[a-z][a-z0-9-]*", tokens[0]):
            words.add(tokens[0])
    return words


def test_readme_names_the_options_a_first_run_needs():
    words = readme_option_words()
    for w in ["-in", "-met", "-sol", "-out", "-imem", "-c", "-p", "-hmax", "-hmin", "-hgrad",
              "-v", "-logfile", "-nproc", "-fit-memory", "-gmem"]:
        assert w in words, w


def test_every_option_word_of_the_readme_is_one_the_host_takes(tmp_path):
    for w in sorted(readme_option_words()):
        r = subprocess.run([os.environ["DRAVIK_HOST"], w], cwd=tmp_path, text=True,
                           capture_output=True, timeout=60)
        assert "UNKNOWN OPTION" not in r.stderr, (w, r.stderr)
    assert os.listdir(tmp_path) == []


def readme_roads():
    """The rows of the README's table of roads: (mode word, command words, code); a last
    column says how the road keeps curved walls."""
    text = README.read_text()
    section = text[text.index("## Roads"):]
    section = section[:section.index("\n## ", 1)]
    rows = []
    for line in section.splitlines():
        m = re.fullmatch(r"\| `([^`]+)`[^|]* \| `dravik ([^`]+)` \| (\d+) \|(?: [^|]+ \|)?",
                         line)
        if m:
            rows.append((m.group(1), m.group(2).split(), int(m.group(3))))
    return rows


def test_every_road_of_the_readme_ends_with_the_code_it_gives(tmp_path):
    rows = readme_roads()
    named = {w for word, _, _ in rows for w in word.split() if w.startswith("-")}
    for w in ["-snew", "-line-only", "-pk", "-cad", "-gen3d", "-gen2d", "-npart", "-parallel",
              "-vold"]:
        assert w in named, w
    for word, args, code in rows:
        run = tmp_path / str(len(list(tmp_path.iterdir())))
        run.mkdir()
        for f in ["cube.mesh", "cube.sol", "square.mesh", "box.brep", "box-volume.mesh",
                  "square-front.mesh", "square-front.sol"]:
            (run / f).symlink_to(DATA / f)
        r = subprocess.run([os.environ["DRAVIK_HOST"], *args], cwd=run, text=True,
                           capture_output=True, timeout=120)
        assert r.returncode == code, (word, args, r.stdout[-2000:], r.stderr)
