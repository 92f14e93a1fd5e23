# The sizes of an adapt_mesh call composed and graded as the host composes them: a border's
# curvature reaches its plane, -hgrad is taken as given, a field with nothing to follow gives
# the uniform mesh of the largest size, and the target is met with the walls' sizes counted in.
import contextlib
import io

import numpy as np
import pytest

import pykro

SMALL = "-imem 1"


def adapt(mesh, options):
    return pykro.adapt_mesh(mesh, dict({"options": SMALL}, **options))


def full(m):
    """The [n, 3, 3] metrics of rows in file order 11 21 22 31 32 33."""
    out = np.empty((len(m), 3, 3))
    for k, (i, j) in enumerate([(0, 0), (1, 0), (1, 1), (2, 0), (2, 1), (2, 2)]):
        out[:, i, j] = out[:, j, i] = m[:, k]
    return out


def triangle_figures(r):
    """Share of the distinct edges of metric length in [0.71, 1.41] (the metric interpolated
    geometrically along each) and the worst mean ratio of the triangles in the mean of their
    vertices' metrics (1 for the equilateral)."""
    x, t, m = r["xyz"], r["Triangles"][:, :3] - 1, full(r["metric"])
    e = np.unique(np.sort(np.vstack([t[:, [0, 1]], t[:, [1, 2]], t[:, [2, 0]]]), axis=1), axis=0)
    d = x[e[:, 1]] - x[e[:, 0]]
    la = np.sqrt(np.einsum("ni,nij,nj->n", d, m[e[:, 0]], d))
    lb = np.sqrt(np.einsum("ni,nij,nj->n", d, m[e[:, 1]], d))
    with np.errstate(divide="ignore", invalid="ignore"):
        length = np.where(np.abs(la - lb) > 1e-12 * la, (la - lb) / np.log(la / lb), la)
    unit = np.mean((length >= 0.71) & (length <= 1.41))
    mm = m[t].mean(axis=1)
    a, b, c = (x[t[:, (k + 1) % 3]] - x[t[:, k]] for k in range(3))
    sq = sum(np.einsum("ni,nij,nj->n", v, mm, v) for v in (a, b, c))
    aa = np.einsum("ni,nij,nj->n", a, mm, a)
    cc = np.einsum("ni,nij,nj->n", c, mm, c)
    ac = np.einsum("ni,nij,nj->n", a, mm, c)
    area = 0.5 * np.sqrt(np.maximum(aa * cc - ac * ac, 0))
    return unit, (4 * np.sqrt(3) * area / sq).min()


def complexity(r):
    """The integral of sqrt det of the result's metric over its tetrahedra, or over its
    triangles (the metric restricted to each one's plane) when it has none."""
    x, m = r["xyz"], full(r["metric"])
    if "Tetrahedra" in r and len(r["Tetrahedra"]):
        t = r["Tetrahedra"][:, :4] - 1
        p = x[t]
        vol = np.abs(np.einsum("ij,ij->i", np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]),
                               p[:, 3] - p[:, 0])) / 6
        s = np.sqrt(np.abs(np.linalg.det(m)))
        return float((vol * s[t].mean(axis=1)).sum())
    t = r["Triangles"][:, :3] - 1
    a, c = x[t[:, 1]] - x[t[:, 0]], x[t[:, 2]] - x[t[:, 0]]
    total = 0.0
    for k in range(3):
        mk = m[t[:, k]]
        aa = np.einsum("ni,nij,nj->n", a, mk, a)
        cc = np.einsum("ni,nij,nj->n", c, mk, c)
        ac = np.einsum("ni,nij,nj->n", a, mk, c)
        total += (0.5 * np.sqrt(np.maximum(aa * cc - ac * ac, 0))).sum() / 3
    return float(total)


@pytest.mark.parametrize("name, words", [("plate-wake", "-hmax 0.5"),
                                         ("plate-hole", "-hmax 0.2 -geotol 0.0001")])
def test_a_curved_borders_sizes_reach_the_plane(workdir, data, name, words):
    """As on the host: the holes' small sizes grade into the plate."""
    r = adapt(pykro.read_mesh(str(data / (name + ".mesh"))), {"options": SMALL + " " + words})
    unit, worst = triangle_figures(r)
    assert unit > 0.88 and worst > 0.2, (unit, worst)


def test_a_field_with_nothing_to_follow_gives_the_uniform_mesh_of_the_largest_size(workdir,
                                                                                   data):
    """A linear sensor: the uniform metric of hmax whatever the gradation and the target."""
    cube = pykro.read_mesh(str(data / "cube.mesh"))
    x = cube["xyz"]
    cube["sensor"] = np.column_stack([x[:, 0] + 2 * x[:, 1] - x[:, 2]])
    counts = set()
    for words in ("", " -hgrad 1.5", " -hgrad 3"):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            r = adapt(cube, {"options": SMALL + " -hmax 0.25" + words, "Lp": 2, "target": 1500})
        expected = np.array([16, 0, 16, 0, 0, 16], float)
        assert np.allclose(r["metric"], expected, rtol=0, atol=1e-8), words
        counts.add(len(r["xyz"]))
    assert len(counts) == 1, counts


def test_a_given_gradation_is_applied_as_given(workdir, data):
    """-hgrad 1.8, the fields' default, gives the default's arrays; -hgrad 3 others."""
    cube = pykro.read_mesh(str(data / "cube.mesh"))
    cube["sensor"] = np.column_stack([np.tanh(100 * (cube["xyz"][:, 0] - 0.5))])
    runs = {w: adapt(cube, {"options": SMALL + w, "Lp": 2, "target": 800})
            for w in ("", " -hgrad 1.8", " -hgrad 3")}

    def same(a, b):
        return a["xyz"].shape == b["xyz"].shape and np.array_equal(a["xyz"], b["xyz"]) and \
            np.array_equal(a["metric"], b["metric"])

    assert same(runs[""], runs[" -hgrad 1.8"])
    assert not same(runs[""], runs[" -hgrad 3"])


def test_the_target_is_met_with_the_walls_sizes_counted_in(workdir, data):
    """The plate with holes under its wake: the field takes what the holes leave of the target."""
    mesh = pykro.read_mesh(str(data / "plate-wake.mesh"))
    mesh["sensor"] = pykro.read_sol(str(data / "plate-wake-front.sol"))
    r = adapt(mesh, {"Lp": 2, "target": 2000})
    assert abs(complexity(r) / 2000 - 1) < 0.05, complexity(r)
