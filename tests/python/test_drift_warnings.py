# A run on arrays judges the boundary it was given as the host does: an open surface closed over
# its border and every loop of a border, each part that changed named in the one warning.
import numpy as np
import pytest

import pykro

CASES = {
    # The unit sphere less a cap: the surface shrinks by a tenth, its rim keeps its place.
    "sphere-hole": (lambda x: np.tanh(10 * (x[:, 0] + x[:, 1] + x[:, 2] - 0.5)),
                    "THE ADAPTED SURFACE LEFT THE GIVEN ONE", {"OPEN PART OF THE SURFACE": 1}),
    # A plate whose three holes all shrink.
    "plate-three-holes": (lambda x: np.tanh(20 * (x[:, 0] - 0.8)),
                          "THE ADAPTED BORDER LEFT THE GIVEN ONE", {"LOOP OF THE BORDER": 3}),
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_open_surfaces_and_every_loop_are_judged_on_arrays(workdir, data, capfd, name):
    field, warning, parts = CASES[name]
    m = pykro.read_mesh(str(data / (name + ".mesh")))
    m["sensor"] = np.column_stack([field(m["xyz"])])
    pykro.adapt_mesh(m, {"options": "-imem 1", "Lp": 2, "target": 2000})
    err = capfd.readouterr().err
    assert warning in err, err
    for kind, count in parts.items():
        assert err.count("THE " + kind + " THROUGH") == count, err
