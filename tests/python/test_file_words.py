# The words of "options" that name a file: each acts as on the command-line host (the same exit
# code, the same first error line, as many vertices), or is refused with code 15 naming the word
# and the mesh key that carries its data.
import os
import subprocess

import numpy as np
import pytest

import pykro

HOST = "host"
# A metric interpolated from a mesh runs a vertex apart from the host's on the cube.
NEAR = "near the host"
WORDS = {
    "-met cube.sol -hmin 0.25": HOST,
    "-met nosuch.sol": HOST,
    "-sol field.sol -p 2 -c 100": "sensor",
    "-sol nosuch.sol -p 2 -c 100": "sensor",
    "-itp field.sol -hmax 0.5": "solution",
    "-insert points.mesh -hmax 0.5": HOST,
    "-insert nosuch.mesh -hmax 0.5": HOST,
    "-dir cube.sol -hmax 0.5": HOST,
    "-dir nosuch.sol -hmax 0.5": HOST,
    "-back cube -hmin 0.15": NEAR,
    "-back nosuch": HOST,
    "-met-from cube -hmin 0.15": NEAR,
    "-met-from nosuch": HOST,
    "-source sizes.src -hmax 0.5": HOST,
    "-source nosuch.src -hmax 0.5": HOST,
    "-cad nosuch.step -hmax 0.5": HOST,
    "-dist nosuch -hmax 0.5": HOST,
    "-periodic-surf nosuch -hmax 0.5": HOST,
    "-periodic-line nosuch -hmax 0.5": HOST,
    "-bl-data nosuch -hmax 0.5": HOST,
    "-bl-data layers.txt -hmax 0.5": HOST,
    "-ucad nosuch.so -hmax 0.5": HOST,
    "-logfile run.log -hmax 0.5": HOST,
}
SIZING = "-imem 1 -v 0"


@pytest.fixture
def inputs(workdir, data):
    """The cube and the files the words name, in the working folder."""
    m = pykro.read_mesh(str(data / "cube.mesh"))
    pykro.write_mesh(m, "cube.mesh")
    with open(data / "cube.sol") as f, open("cube.sol", "w") as g:
        g.write(f.read())
    x = m["xyz"]
    with open("field.sol", "w") as f:
        f.write(f"MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n{len(x)}\n1 1\n")
        f.writelines(f"{v!r}\n" for v in np.tanh(10 * (x[:, 0] + 0.5 * x[:, 1] - 0.6)))
        f.write("End\n")
    with open("points.mesh", "w") as f:
        f.write("MeshVersionFormatted 2\nDimension 3\nVertices\n3\n"
                "0.31 0.42 0.53 0\n0.62 0.27 0.48 0\n0.45 0.66 0.71 0\nEnd\n")
    with open("sizes.src", "w") as f:
        f.write("surface 1 h 0.2\n")
    with open("layers.txt", "w") as f:
        f.write("numberoflayers 3\n")
    return m


def first_error(text):
    lines = [l for l in text.splitlines() if "## ERROR" in l]
    return lines[0].strip() if lines else ""


@pytest.mark.parametrize("words", list(WORDS))
def test_file_word_acts_as_on_the_host_or_is_refused_naming_its_key(inputs, capfd, words):
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    expected = WORDS[words]
    try:
        r = pykro.adapt_mesh(dict(inputs), {"options": f"{words} {SIZING}"})
        code, nv = 0, len(r["xyz"])
    except pykro.Error as e:
        code, nv, error = e.code, 0, e
    err = capfd.readouterr().err
    if expected not in (HOST, NEAR):
        assert code == 15 and error.key == "options"
        word = words.split()[0]
        assert f"the word {word}" in str(error) and f'"{expected}"' in str(error), str(error)
        return
    run = subprocess.run([host, "-in", "cube", "-out", "line.meshb", *words.split(),
                          *SIZING.split()], capture_output=True, text=True, timeout=300)
    assert code == run.returncode, err + "\nhost: " + run.stderr
    if code != 0:
        # A reason printed among the progress is carried by the error.
        said = first_error(err) or first_error(error.line or "")
        assert said == first_error(run.stderr)
    else:
        slack = 1 if expected == NEAR else 0
        assert abs(nv - len(pykro.read_mesh("line.meshb")["xyz"])) <= slack


# A file word given a folder or an empty file: the run ends with the file code naming the word
# and the file, as on the host; the same word given its file runs.
FOLDER_OR_EMPTY = {
    "-source adir": "IS A FOLDER, NOT A FILE",
    "-source empty.src": "IS AN EMPTY FILE",
    "-dist adir": "IS A FOLDER, NOT A FILE",
    "-periodic-surf adir": "IS A FOLDER, NOT A FILE",
    "-periodic-line empty.src": "IS AN EMPTY FILE",
    "-met-from adir.mesh": "IS A FOLDER, NOT A FILE",
    "-insert empty.mesh": "IS AN EMPTY FILE",
    "-met empty.sol": "IS AN EMPTY FILE",
    "-source sizes.src": None,
}


@pytest.mark.parametrize("words", list(FOLDER_OR_EMPTY))
def test_a_file_word_given_a_folder_or_an_empty_file_ends_with_the_file_code(inputs, capfd, words):
    os.mkdir("adir")
    os.mkdir("adir.mesh")
    for name in ("empty.src", "empty.mesh", "empty.sol"):
        open(name, "w").close()
    why = FOLDER_OR_EMPTY[words]
    options = {"options": f"{words} -hmax 0.5 {SIZING}"}
    if why is None:
        assert len(pykro.adapt_mesh(dict(inputs), options)["xyz"]) > 0
        return
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh(dict(inputs), options)
    assert e.value.code == 14
    assert f"## ERROR: DRAVIK: {words} {why}" in e.value.line
    host = os.environ.get("DRAVIK_HOST")
    if host:
        run = subprocess.run([host, "-in", "cube", "-out", "line.meshb", *words.split(), "-hmax",
                              "0.5", *SIZING.split()], capture_output=True, text=True, timeout=300)
        assert run.returncode == 14 and f"## ERROR: DRAVIK: {words} {why}" in run.stderr
