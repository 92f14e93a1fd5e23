# A run on arrays judges the boundary it was given as the host does: an open surface closed over
# its border, every loop of a border and every loop where surfaces meet, each part that changed
# named in the one warning.
import re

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
    # The walls left to the fields alone.
    pykro.adapt_mesh(m, {"options": "-imem 1 -no-geoapp-surf", "Lp": 2, "target": 2000})
    err = capfd.readouterr().err
    assert warning in err, err
    for kind, count in parts.items():
        assert err.count("THE " + kind + " THROUGH") == count, err


def rims(m):
    """The closed loops where triangles of two references meet: {(a, b): [(centre, area)]}."""
    tri, xyz = m["Triangles"], m["xyz"]
    faces = {}
    for t in tri:
        for k in range(3):
            faces.setdefault(tuple(sorted((t[k], t[(k + 1) % 3]))), []).append(t[3])
    graph = {}
    for (p, q), refs in faces.items():
        if len(refs) == 2 and refs[0] != refs[1]:
            g = graph.setdefault(tuple(sorted(refs)), {})
            g.setdefault(p, []).append(q)
            g.setdefault(q, []).append(p)
    found = {}
    for refs, g in graph.items():
        seen = set()
        for start in g:
            if start in seen:
                continue
            chain, prev, v, closed = [start], 0, start, True
            seen.add(start)
            while True:
                if len(g[v]) != 2:
                    closed = False
                    break
                w = g[v][0] if g[v][0] != prev else g[v][1]
                if w in seen:
                    break
                seen.add(w)
                chain.append(w)
                prev, v = v, w
            if closed and len(chain) > 2:
                x = xyz[np.array(chain) - 1]
                area = np.linalg.norm(np.cross(x, np.roll(x, -1, axis=0)).sum(axis=0)) / 2
                found.setdefault(refs, []).append((x.mean(axis=0), area))
    return found


def test_every_hole_through_a_plate_is_judged_on_arrays(workdir, data, capfd):
    """The rims of the holes through a plate, where a wall meets a face: each that lost more
    than 3 % of its section is named by its two surfaces with the change the arrays give."""
    m = pykro.read_mesh(str(data / "plate-through-holes.mesh"))
    m["sensor"] = np.column_stack([np.tanh(20 * (m["xyz"][:, 0] - 1.5))])
    given = rims(m)
    out = pykro.adapt_mesh(m, {"options": "-imem 1 -no-geoapp-surf", "Lp": 2, "target": 1500})
    err = capfd.readouterr().err
    now = rims(out)
    named = {(int(a), int(b)): (float(e), float(c)) for a, b, e, c in re.findall(
        r"THE LOOP BETWEEN SURFACES (\d+) AND (\d+) THROUGH \([^)]*\) ENCLOSED (\S+) "
        r"AND CHANGED BY (\S+) %", err)}
    shrunk = 0
    for refs, loops in given.items():
        assert len(loops) == 1 and len(now[refs]) == 1, refs
        was = loops[0][1]
        change = 100 * (now[refs][0][1] - was) / was
        if change < -3:
            shrunk += 1
            assert refs in named, (refs, change, err)
            assert named[refs][0] == pytest.approx(was, rel=0.005)
            assert named[refs][1] == pytest.approx(change, abs=0.01)
        elif change > -1:
            assert refs not in named, (refs, change, err)
    assert shrunk >= 2, err
    assert "THE ADAPTED SURFACE LEFT THE GIVEN ONE" in err, err


def domain_measure(r):
    """The volume of the tetrahedra, or the area of the triangles of a plane mesh."""
    x = r["xyz"]
    if len(r.get("Tetrahedra", [])):
        t = r["Tetrahedra"][:, :4] - 1
        a, b, c, d = (x[t[:, k]] for k in range(4))
        return np.einsum("ij,ij->i", np.cross(b - a, c - a), d - a).sum() / 6
    t = r["Triangles"][:, :3] - 1
    a, b, c = (x[t[:, k]] for k in range(3))
    return np.linalg.norm(np.cross(b - a, c - a), axis=1).sum() / 2


@pytest.mark.parametrize("name, options", [
    ("disk-hole", "-hmax 0.3"),
    ("box-ball", "-hmax 0.5"),
    ("disk-hole", "-target 2000"),
])
def test_curved_walls_keep_their_shape_on_arrays(workdir, data, capfd, name, options):
    """The hole of the unit square or cube (a disk or a ball of radius 0.2, their outer walls
    flat) keeps what it encloses within 3 % by default, where -no-geoapp-surf lets it go."""
    holes = []
    for words in ("", " -no-geoapp-surf"):
        m = pykro.read_mesh(str(data / (name + ".mesh")))
        given = 1 - domain_measure(m)
        run = {"options": "-imem 1" + words}
        if options == "-target 2000":
            m["sensor"] = np.column_stack([np.tanh(20 * (m["xyz"][:, 0] - 0.8))])
            run.update({"Lp": 2, "target": 2000})
        else:
            run["options"] += " " + options
        r = pykro.adapt_mesh(m, run)
        holes.append((1 - domain_measure(r)) / given)
    capfd.readouterr()
    assert holes[0] > 0.97, holes
    if options != "-target 2000":
        assert holes[1] < 0.9, holes


def test_flat_walls_give_the_same_arrays_with_and_without_the_curvature_bound(data):
    """Walls without curvature leave the run as it was, array for array."""
    out = []
    for words in ("", " -no-geoapp-surf"):
        m = pykro.read_mesh(str(data / "cube.mesh"))
        out.append(pykro.adapt_mesh(m, {"options": "-imem 1 -hmax 0.3" + words}))
    for key in ("xyz", "Triangles", "Tetrahedra"):
        assert np.array_equal(out[0][key], out[1][key]), key


@pytest.mark.parametrize("name, options, said", [
    ("box-ball", "-hmax 0.5 -hmin 0.1", 1),
    ("disk-hole", "-hmax 0.3 -hmin 0.1", 1),
    ("box-ball", "-hmax 0.5 -hmin 0.1 -no-geoapp-surf", 0),
])
def test_minimal_size_above_the_curvature_size_is_said_on_arrays(data, capfd, name, options, said):
    """-hmin above the size the curvature of a wall asks for is said once, as the host says it."""
    m = pykro.read_mesh(str(data / (name + ".mesh")))
    capfd.readouterr()
    pykro.adapt_mesh(m, {"options": "-imem 1 " + options})
    assert capfd.readouterr().err.count("-hmin 0.1 HOLDS ") == said
