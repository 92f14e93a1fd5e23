# The curved road (-pk 2) on the unit square: its P2 triangles meet the metric about as well as
# the straight road's, measured by brute force (curved_checks: the Lagrange map's tangents, the
# log-Euclidean metric), no mid-edge node slides along its chord towards a quarter point, and
# the closing report gives the curved qualities on their own scale.
import ctypes
import pathlib
import re

import numpy as np
import pytest

import curved_checks as cc
import pykro


def iso(x):
    return np.tile([400.0, 0.0, 400.0], (len(x), 1))


def graded_x(x):
    hx = 0.02 + 0.1 * np.abs(x[:, 0] - 0.5)
    return np.stack([hx**-2, 0 * hx, np.full(len(x), 0.1**-2)], 1)


def steep_x(x):
    # A front across x = 0.5, 50 times finer across than along: the swap that mends a sliver
    # was once judged on a diagonal folded back through the old edge's middle and never made.
    hx = np.minimum(0.004 + 0.4 * np.abs(x[:, 0] - 0.5), 0.2)
    return np.stack([hx**-2, 0 * hx, np.full(len(x), 0.2**-2)], 1)


def curved_run(data, plane_metric):
    m = pykro.read_mesh(str(data / "square.mesh"))
    p = plane_metric(m["xyz"])
    m["metric"] = np.stack([p[:, 0], p[:, 1], p[:, 2], 0 * p[:, 0], 0 * p[:, 0],
                            np.ones(len(p))], 1)
    return pykro.adapt_mesh(m, {"options": "-imem 1 -pk 2"})


@pytest.mark.parametrize("plane_metric", [iso, graded_x, steep_x])
def test_curved_triangles_meet_the_metric(workdir, capfd, data, plane_metric):
    r = curved_run(data, plane_metric)
    out = capfd.readouterr().out
    x, tri = r["xyz"], r["TrianglesP2"][:, :6] - 1
    met = r["metric"][:, :3]  # file order 11 21 22 31 32 33: the plane part first
    q = np.array([cc.p2_quality(x[t], met[t]) for t in tri])
    assert q.max() <= 10, (q.max(), q.argmax() + 1)
    assert np.mean(q > 2) <= 0.10, np.sum(q > 2)
    # Along its chord a node only reparametrises its edge: it stays at the middle.
    a, b, h = (x[tri[:, [0, 1, 2]]], x[tri[:, [1, 2, 0]]], x[tri[:, [3, 4, 5]]])
    d = b - a
    s = np.einsum("fec,fec->fe", h - a, d) / np.einsum("fec,fec->fe", d, d)
    assert np.abs(s - 0.5).max() < 0.1
    # The closing report rates the faces on the same scale: 1 for the best, the worst as found.
    block = out[out.rindex("-- Surface element quality"):]
    worst = float(re.search(r"Maximum +(\S+)", block).group(1))
    best = float(re.search(r"Minimum +(\S+)", block).group(1))
    assert worst == pytest.approx(q.max(), rel=1e-9)
    assert best == pytest.approx(q.min(), rel=1e-9)


def test_the_brute_force_quality_is_the_library_measure():
    """The oracle and p2_triqualaniso agree on random curved triangles in random metrics."""
    lib = ctypes.CDLL(str(pathlib.Path(pykro.__file__).parent / "libkro.so.0"))
    f = lib.p2_triqualaniso
    f.restype = ctypes.c_double
    rng = np.random.default_rng(7)
    for _ in range(20):
        x = np.zeros((6, 3))
        x[:3, :2] = [[0, 0], [1.2, 0.1], [0.3, 0.9]]
        for e, (i, j) in enumerate(((0, 1), (1, 2), (2, 0))):
            x[3 + e] = (x[i] + x[j]) / 2 + np.r_[rng.uniform(-0.08, 0.08, 2), 0]
        met = np.zeros((6, 6))
        for k in range(6):
            l = rng.uniform(1, 30, 2)
            c, s = np.cos(rng.uniform(0, np.pi)), np.sin(rng.uniform(0, np.pi))
            r = np.array([[c, -s], [s, c]])
            m = r @ np.diag(l) @ r.T
            met[k] = [m[0, 0], m[0, 1], 0, m[1, 1], 0, 1]
        ints = [ctypes.byref(ctypes.c_int(v)) for v in (3, 3, 3, 6, 1)]
        bface = (ctypes.c_int * 3)(1, 2, 3)
        bfaho = (ctypes.c_int * 3)(4, 5, 6)
        crd = np.ascontiguousarray(x).ctypes.data_as(ctypes.POINTER(ctypes.c_double))
        mt = np.ascontiguousarray(met).ctypes.data_as(ctypes.POINTER(ctypes.c_double))
        one, zero, two = (ctypes.byref(ctypes.c_int(v)) for v in (1, 0, 2))
        got = f(*ints, bface, bfaho, crd, mt, ctypes.byref(ctypes.c_int(1)), one, zero, zero,
                zero, two)
        want = cc.p2_quality(x, met[:, [0, 1, 3]])
        assert got == pytest.approx(want, rel=1e-12)


@pytest.mark.parametrize("model", ["box", "cylinder", "sphere"])
@pytest.mark.parametrize("k", [2, 3, 4])
def test_cad_faces_curved_at_degree_k_fold_nowhere(workdir, data, model, k):
    """The curved surface written beside a CAD model's mesh: every face's Jacobian keeps its
    sign (sampled by the oracle on its own lattice), every node on the sphere's surface."""
    import shutil
    shutil.copy(data / f"{model}.brep", f"{model}.brep")
    pykro.adapt_mesh({}, {"options": f"-imem 1 -cad {model}.brep -pk {k} -out c"})
    ver, deg, tri = cc.read_meshb("c.curved.meshb")
    assert deg == k and len(tri) > 100
    ratio = cc.fold_ratios(k, ver[tri])
    assert ratio.min() > 0, (np.sum(ratio <= 0), ratio.min())
    if model == "sphere":
        assert np.abs(np.linalg.norm(ver, axis=1) - 1).max() < 1e-9


def plate_with_hole(data, h1, h2, degrees):
    """The plate with a hole (tests/data) under one constant metric of sizes h1, h2 turned by
    the angle from the axes."""
    m = pykro.read_mesh(str(data / "plate-hole.mesh"))
    t = np.radians(degrees)
    r = np.array([[np.cos(t), -np.sin(t)], [np.sin(t), np.cos(t)]])
    a = r @ np.diag([h1**-2, h2**-2]) @ r.T
    m["metric"] = np.tile([a[0, 0], a[0, 1], a[1, 1], 0, 0, 1.0], (len(m["xyz"]), 1))
    return m


def test_anisotropic_plate_with_hole_is_curved_and_quiet(workdir, capfd, data):
    """A node whose Newton search starts outside the plate keeps its other candidates instead
    of ending the run; at -v 0 the road prints none of its traces."""
    r = pykro.adapt_mesh(plate_with_hole(data, 0.05, 0.2, 45), {"options": "-imem 1 -pk 2 -v 0"})
    out = capfd.readouterr().out
    x, tri = r["xyz"], r["TrianglesP2"][:, :6] - 1
    assert len(tri) > 300
    ratio = cc.fold_ratios(2, x[tri])
    assert ratio.min() > 0, (np.sum(ratio <= 0), ratio.min())
    for trace in ("this here compression", "post comp", "DEBUG ISTRA", "newton invmat",
                  "input -> hess", "delta step", "Call to p2_adapsurf2d",
                  "surface remeshing cpu time"):
        assert trace not in out, trace


@pytest.mark.parametrize("h", [0.2, 0.3])
def test_the_curved_road_takes_what_the_straight_road_takes(workdir, data, h):
    """The square under the size h: the straight road and the curved road both adapt it, the
    curved faces unfolded and none worse than 10. At 0.3 a face of the square is ideal in the
    metric, and the curved road once took its quality, a rounding below 1, for one never
    computed: it ended with the topology code."""
    m = pykro.read_mesh(str(data / "square.mesh"))
    m["metric"] = np.tile([h**-2, 0, h**-2, 0, 0, 1.0], (len(m["xyz"]), 1))
    straight = pykro.adapt_mesh(dict(m), {"options": "-imem 1 -pk 1"})
    assert len(straight["Triangles"]) > 0
    r = pykro.adapt_mesh(dict(m), {"options": "-imem 1 -pk 2"})
    x, tri = r["xyz"], r["TrianglesP2"][:, :6] - 1
    assert len(tri) > 0.5 / (h * h * np.sqrt(3) / 4)
    assert cc.fold_ratios(2, x[tri]).min() > 0
    q = np.array([cc.p2_quality(x[t], r["metric"][t][:, :3]) for t in tri])
    assert q.max() <= 10, q.max()


def edges_of(tri):
    """The edges of the triangles tri [n, 3] (0-based), each once: ends [m, 2] and, for P2
    triangles [n, 6], the node of each."""
    sides = np.concatenate([tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [2, 0]]])
    nodes = np.concatenate([tri[:, 3], tri[:, 4], tri[:, 5]]) if tri.shape[1] >= 6 else None
    _, first = np.unique(np.sort(sides, axis=1), axis=0, return_index=True)
    return sides[first], None if nodes is None else nodes[first]


def unit_share(r, tri):
    met = r["metric"][:, :3]  # file order 11 21 22 ...: the plane part first
    ends, nodes = edges_of(tri)
    lengths = cc.p2_edge_lengths(r["xyz"], met, ends, nodes)
    return np.mean((lengths > 0.71) & (lengths < 1.41))


def test_a_fine_zone_along_a_curved_hole_coarsens_as_the_straight_road_does(workdir, data, capfd):
    """The square around a crescent hole, 0.02 along its arcs, under -hmax 0.15: the curved
    road takes about the straight road's vertices and unit edges, measured by brute force, and
    each curved border edge keeps its border's reference (the sides y = 0, x = 0, x = 1, y = 1
    as 1 to 4, the crescent's outer arc 5 and inner arc 6). Searches on the background once started at its first face
    and stopped at the hole: the curved mesh kept the fine zone, 44 % of unit edges where the
    straight road made 87 %."""
    m = pykro.read_mesh(str(data / "crescent-hole.mesh"))
    straight = pykro.adapt_mesh(dict(m), {"options": "-imem 1 -hmax 0.15 -pk 1 -v 0"})
    r = pykro.adapt_mesh(dict(m), {"options": "-imem 1 -hmax 0.15 -pk 2 -v 0"})
    assert "DID NOT REACH THE SIZES" not in capfd.readouterr().err
    tri = r["TrianglesP2"][:, :6] - 1
    flat = unit_share(straight, straight["Triangles"][:, :3] - 1)
    curved = unit_share(r, tri)
    assert flat > 0.8, flat
    assert curved > flat - 0.05, (curved, flat)
    assert len(np.unique(tri[:, :3])) < 1.25 * len(straight["xyz"])
    assert cc.fold_ratios(2, r["xyz"][tri]).min() > 0
    xy, e = r["xyz"][:, :2], r["EdgesP2"]
    ends = xy[e[:, :2] - 1]
    side = np.zeros(len(e), int)
    for c, s, ref in ((1, 0.0, 1), (0, 0.0, 2), (0, 1.0, 3), (1, 1.0, 4)):
        side[(np.abs(ends[:, :, c] - s) < 1e-12).all(axis=1)] = ref
    # Border points lie on the input's chords of the arcs: within its sagitta of the circle.
    arcs = [np.abs(np.linalg.norm(ends - centre, axis=2) - radius).max(axis=1) < 1e-3
            for centre, radius in (((0.45, 0.5), 0.25), ((0.53, 0.53), 0.22))]
    side[arcs[0] & ~arcs[1]] = 5
    side[arcs[1] & ~arcs[0]] = 6
    assert (side > 0).all(), e[side == 0]
    assert (e[:, 3] == side).all(), e[e[:, 3] != side]
    # The border edges are split as the metric asks: a point put on the inner (concave) arc
    # lies beyond its edge's chord, outside every face, and such splits were once refused
    # (8 border edges above 1.41, the longest 2.2).
    border = cc.p2_edge_lengths(r["xyz"], r["metric"][:, :3], e[:, :2] - 1, e[:, 2] - 1)
    assert np.sum(border > 1.41) <= 2 and border.max() < 2, np.sort(border)[-8:]


def test_a_curved_run_that_cannot_follow_its_metric_says_so(workdir, data, capfd):
    """The crescent hole with every vertex required: the curved road can remove none, most edges
    stay under half their size, and the run says so on stderr as the host does."""
    m = pykro.read_mesh(str(data / "crescent-hole.mesh"))
    m["RequiredVertices"] = np.arange(1, len(m["xyz"]) + 1, dtype=np.int32)
    r = pykro.adapt_mesh(m, {"options": "-imem 1 -hmax 0.15 -pk 2 -v 0"})
    assert len(r["TrianglesP2"]) > 0
    err = capfd.readouterr().err
    assert "CURVED EDGES ARE SHORTER THAN 0.5 IN THEIR METRIC" in err, err
    assert "THE CURVED ROAD (-pk) DID NOT REACH THE SIZES ASKED" in err, err
