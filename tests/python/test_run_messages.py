# What adapt_mesh says when it will not or cannot adapt, as the host says it: a word it cannot
# use is refused before any work, a sensor needs its target as a solution file does, and the
# exception of a failed run carries the engine's cause with its advice, not the consequence.
import os

import numpy as np
import pytest

import pykro


@pytest.fixture
def cube(data):
    return pykro.read_mesh(str(data / "cube.mesh"))


def sensor(cube):
    x = cube["xyz"]
    return dict(cube, sensor=np.column_stack([np.tanh(10 * (x[:, 0] - 0.5))]))


CASES = {
    # The file would be opened and left unread, with an error line on a run that ends well.
    "-in among the words": (lambda m: m, {"options": "-imem 1 -hmax 0.5 -in cube.mesh"},
                            pykro.InputError, 15, "the word -in names an input file"),
    # The host refuses -sol with -p and no -c or -err.
    "Lp without target": (sensor, {"options": "-imem 1", "Lp": 2}, pykro.Error, 15,
                          "A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE"),
    "sensor alone": (sensor, {"options": "-imem 1"}, pykro.Error, 15,
                     "A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE"),
    # The cause names the layer and what to change; the line after it only that it failed.
    "layer that does not fit": (lambda m: m, {
        "options": "-imem 1 -hmax 0.1 -bl-surf-ids 1-6 -bl-initial-spacing 0.4 "
                   "-bl-grow-factor 2 -bl-max-layer 5"}, pykro.Error, 4,
        "DOES NOT FIT:"),
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_refusals_and_failures_say_why(workdir, cube, name):
    change, options, error, code, says = CASES[name]
    with open("cube.mesh", "w") as f:
        f.write("not read")
    with pytest.raises(error) as e:
        pykro.adapt_mesh(change(cube), options)
    assert e.value.code == code, str(e.value)
    assert says in str(e.value), str(e.value)
    assert sorted(os.listdir(workdir)) == ["cube.mesh"]


def test_a_sensor_with_its_target_runs(workdir, cube):
    r = pykro.adapt_mesh(sensor(cube), {"options": "-imem 1 -hmax 0.5", "Lp": 2, "target": 300})
    assert len(r["Tetrahedra"]) > 0
    assert os.listdir(workdir) == []
