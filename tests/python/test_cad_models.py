# Meshing CAD models written by another tool (Gmsh's OpenCASCADE kernel, tests/data/occ-*): each
# model at each size gives a closed surface on the true shape, checked against the analytic
# shape by brute force (the distance of every triangle's centroid to the exact surface, the
# area against the exact area).
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import pykro
from conftest import run_python

PI = np.pi


def _rect(axis, off, lo, hi, holes=()):
    """A planar face normal to axis at off, the rectangle lo..hi in the two other coordinates,
    minus disks (centre (a, b), radius)."""
    o = [k for k in range(3) if k != axis]

    def dist(p):
        n = p[:, axis] - off
        q = p[:, o]
        lo_, hi_ = np.array(lo), np.array(hi)
        d = np.maximum(np.maximum(lo_ - q, q - hi_), 0)
        out_rect = np.hypot(d[:, 0], d[:, 1])
        # distance to the rectangle's border (for points inside it but in a hole)
        border = np.min(np.stack([q[:, 0] - lo_[0], hi_[0] - q[:, 0], q[:, 1] - lo_[1],
                                  hi_[1] - q[:, 1]]), axis=0)
        d2 = out_rect
        for (ca, cb, r) in holes:
            rho = np.hypot(q[:, 0] - ca, q[:, 1] - cb)
            inside = (rho < r) & (out_rect == 0)
            d2 = np.where(inside, np.minimum(r - rho, np.abs(border)), d2)
        return np.sqrt(n * n + d2 * d2)

    area = (hi[0] - lo[0]) * (hi[1] - lo[1]) - sum(PI * r * r for _, _, r in holes)
    return dist, area


def _lateral(cx, cy, r, z0, z1):
    def dist(p):
        rho = np.hypot(p[:, 0] - cx, p[:, 1] - cy)
        dz = np.maximum(np.maximum(z0 - p[:, 2], p[:, 2] - z1), 0)
        return np.hypot(rho - r, dz)
    return dist, 2 * PI * r * (z1 - z0)


def _annulus(cx, cy, z, r0, r1):
    def dist(p):
        rho = np.hypot(p[:, 0] - cx, p[:, 1] - cy)
        d = np.maximum(np.maximum(r0 - rho, rho - r1), 0)
        return np.hypot(p[:, 2] - z, d)
    return dist, PI * (r1 * r1 - r0 * r0)


def _patches(*ps):
    def dist(p):
        return np.min(np.stack([f(p) for f, _ in ps]), axis=0)
    return dist, sum(a for _, a in ps)


def _box_faces(dx, dy, dz, top_holes=(), bottom_holes=()):
    return [
        _rect(0, 0, (0, 0), (dy, dz)), _rect(0, dx, (0, 0), (dy, dz)),
        _rect(1, 0, (0, 0), (dx, dz)), _rect(1, dy, (0, 0), (dx, dz)),
        _rect(2, 0, (0, 0), (dx, dy), bottom_holes), _rect(2, dz, (0, 0), (dx, dy), top_holes)]


def _rounded_cube(side, r):
    c = side / 2

    def dist(p):
        q = np.abs(p - c) - (c - r)
        outside = np.linalg.norm(np.maximum(q, 0), axis=1)
        inside = np.minimum(q.max(axis=1), 0)
        return np.abs(outside + inside - r)
    f = side - 2 * r
    return dist, 6 * f * f + 12 * (PI * r / 2) * f + 4 * PI * r * r


def _torus(R, r):
    def dist(p):
        return np.abs(np.hypot(np.hypot(p[:, 0], p[:, 1]) - R, p[:, 2]) - r)
    return dist, 4 * PI * PI * R * r


# The models of tests/data/*.geo: (distance to the surface, area).
SHAPES = {
    "box": _patches(*_box_faces(2, 1, 1)),
    "hole": _patches(*_box_faces(2, 1, 1, [(1, 0.5, 0.3)], [(1, 0.5, 0.3)]),
                     _lateral(1, 0.5, 0.3, 0, 1)),
    "blind": _patches(*_box_faces(2, 1, 1, [(1, 0.5, 0.3)]), _lateral(1, 0.5, 0.3, 0.5, 1),
                      _annulus(1, 0.5, 0.5, 0, 0.3)),
    "tube": _patches(_annulus(0, 0, 0, 0.25, 0.5), _annulus(0, 0, 1, 0.25, 0.5),
                     _lateral(0, 0, 0.5, 0, 1), _lateral(0, 0, 0.25, 0, 1)),
    "cyl": _patches(_annulus(0, 0, 0, 0, 0.5), _annulus(0, 0, 1, 0, 0.5),
                    _lateral(0, 0, 0.5, 0, 1)),
    "fillet": _rounded_cube(1.0, 0.15),
    "torus": _torus(1.0, 0.3),
}


def _faults(shape, xyz, tri, h):
    """Faults of the surface (xyz, 1-based tri) against shape at size h: none when every edge is
    in two triangles, every centroid within h/5 of the shape and the area within 2 %."""
    dist, area = SHAPES[shape]
    faults = []
    t = np.asarray(tri)[:, :3] - 1
    if len(t) == 0:
        return ["no triangle"]
    e = np.sort(np.vstack([t[:, [0, 1]], t[:, [1, 2]], t[:, [2, 0]]]), axis=1)
    _, counts = np.unique(e, axis=0, return_counts=True)
    bad = int((counts != 2).sum())
    if bad:
        faults.append(f"{bad} edges not in two triangles")
    a, b, c = (xyz[t[:, k]] for k in range(3))
    d = dist((a + b + c) / 3).max()
    if d > h / 5:
        faults.append(f"a centroid {d:.3g} from the shape")
    s = 0.5 * np.linalg.norm(np.cross(b - a, c - a), axis=1).sum()
    if abs(s / area - 1) > 0.02:
        faults.append(f"area {s:.5g} for {area:.5g}")
    return faults


def test_the_checker_sees_an_open_or_misplaced_surface():
    """The checker itself: the unit cube's twelve triangles pass as "box" scaled to 2 x 1 x 1; one
    triangle less is open, a moved vertex leaves the shape."""
    xyz = np.array([[x, y, z] for x in (0, 2) for y in (0, 1) for z in (0, 1)], float)
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    tri = np.array([t for a, b, c, d in quads for t in ((a, b, c), (a, c, d))]) + 1
    assert _faults("box", xyz, tri, 0.2) == []
    assert _faults("box", xyz, tri[1:], 0.2)[0] == "3 edges not in two triangles"
    moved = xyz.copy()
    moved[7] += 0.3
    assert any(f.startswith("a centroid") for f in _faults("box", moved, tri, 0.2))


CASES = [(m, "brep") for m in ("box", "hole", "blind", "tube", "fillet", "cyl", "torus")] + [
    ("box", "step"), ("hole", "step")]


@pytest.mark.parametrize("model,fmt", CASES)
def test_a_model_of_another_tool_meshes_into_a_closed_surface_on_its_shape(workdir, data, model,
                                                                        fmt):
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    name = f"occ-{model}.{fmt}"
    shutil.copy(data / name, name)
    # Under the sanitizers, whose runs cost five times as much, the middle size stands for the
    # three: it is the one the plain box failed at, and the other models failed at every size.
    sizes = (0.1,) if os.environ.get("DRAVIK_TEST_SANITIZED") else (0.2, 0.1, 0.05)
    for h in sizes:
        run = subprocess.run([host, "-cad", name, "-hmax", str(h), "-imem", "1", "-out", "s"],
                             capture_output=True, text=True, timeout=600)
        assert run.returncode == 0, f"{name} at {h}: " + run.stdout[-3000:] + run.stderr
        m = pykro.read_mesh("s.meshb")
        assert _faults(model, m["xyz"], m["Triangles"], h) == [], f"{name} at {h}"


SEAM = "\n1 6.2831853071795862 -6.2831853071795862 0 1 \n"
TORUS = "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 0.29999999999999999\n"


@pytest.mark.parametrize("model,old,new,why", [
    ("sphere.brep", SEAM, "\n1 123456789. -6.2831853071795862 0 1 \n",
     "BODY 1, FACE 1: ITS U PARAMETERS RUN FROM 0 TO 123456789, FAR OUTSIDE"),
    ("occ-torus.brep", TORUS, "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 0.5\n",
     "BODY 1, FACE 1: ITS SURFACE PASSES 0.2 FROM ITS EDGE 1"),
    ("sphere.brep", SEAM, "\n1 6.2831853071795862 -6.2831853071795862 0 x \n",
     "ITS BREP TEXT HOLDS 'x' ON LINE 7 WHERE A NUMBER BELONGS"),
    ("occ-torus.brep", "3  3 4CN 1 0 0 6.28318530717959", "3  3 4CN 1 0 0 3.14159265358979",
     "BODY 1, FACE 1: ITS EDGE 2 RUNS FROM 0 TO 3.14159265 ON THE FACE AND FROM 0 TO 6.28318531"),
    ("occ-sphere.step", "#23,1.);", "#23,1.6);",
     "ITS FACE #17 IS BOUNDED BY ITS VERTEX #20 ALONE, WHICH LIES 0.6 FROM THE FACE'S SURFACE"),
])
def test_a_model_whose_faces_leave_their_edges_ends_with_the_file_code(workdir, data, model, old,
                                                                       new, why):
    """One number changed in a model: the sphere's seam curve far round the closed direction (the
    call never ended), the torus's radius under its edges (a mesh of neither came back), a word
    where the seam's direction belongs and the torus's seam curve over half its range (the face
    mesher failed), a STEP sphere's radius apart from the vertex its face is bounded by (a sphere
    of radius 1.6 came back). Meshed alone or followed by an input mesh, the call raises the file
    code naming the damage."""
    text = (data / model).read_text()
    assert text.count(old) == 1
    bad = "bad" + os.path.splitext(model)[1]
    (workdir / bad).write_text(text.replace(old, new))
    run = run_python(
        "import pykro\n"
        f"sphere = pykro.read_mesh({str(data / 'sphere.mesh')!r})\n"
        "for mesh in ({}, sphere):\n"
        "    try:\n"
        f"        pykro.adapt_mesh(mesh, {{'options': '-imem 1 -cad {bad} -hmax 0.3'}})\n"
        "    except pykro.Error as e:\n"
        "        print('code', e.code)\n", workdir)
    assert run.returncode == 0, run.stdout[-2000:] + run.stderr
    assert run.stdout.count("code 14") == 2, run.stdout[-2000:]
    # Each said once, where errors go.
    assert run.stderr.count(f"CAD_MESHMODEL: {bad}: " + why) == 1, run.stderr
    assert bad + ": " + why not in run.stdout
    assert f"THE CAD MODEL {bad} CANNOT BE USED: " + why in run.stderr
    assert sorted(os.listdir(workdir)) == [bad]


# The tube of radius 0.15 at -hmax 0.2: its chords fall 4 % inside.
@pytest.mark.parametrize("model,every,ids,area,tol", [
    ("occ-revolve.brep", "1-6", "1-5", 10.676909529801124, 0.01),
    ("occ-pipe.step", "1-4", "1-3", 1.6742100008655185, 0.05)])
def test_a_face_left_over_from_building_a_solid_is_left_out_on_arrays_as_on_the_host(
        workdir, data, capfd, model, every, ids, area, tol):
    """The host's solid of revolution and sweep, each with the face it was built from kept as a
    free face lying on it: on arrays too the free face is left out with the warning on standard
    error, and the solid comes back closed, its area the kernel's; named, the free face is
    refused with the file code and nothing is written."""
    shutil.copy(data / model, model)
    r = pykro.adapt_mesh({}, {"options": f"-imem 1 -cad {model} -hmax 0.2"})
    assert f"{model}: FACES THAT BELONG TO NO SOLID END ON ITS FACES" in capfd.readouterr().err
    ver = np.asarray(r["xyz"])[:, :3]
    tri = np.asarray(r["Triangles"])[:, :3] - 1
    e = np.sort(np.vstack([tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [2, 0]]]), axis=1)
    _, counts = np.unique(e, axis=0, return_counts=True)
    assert len(tri) > 100 and (counts == 2).all()
    a, b, c = ver[tri[:, 0]], ver[tri[:, 1]], ver[tri[:, 2]]
    assert abs(0.5 * np.linalg.norm(np.cross(b - a, c - a), axis=1).sum() - area) < tol * area
    for f in os.listdir(workdir):
        if f != model:
            os.remove(f)
    with pytest.raises(pykro.Error) as e:
        pykro.adapt_mesh({}, {"options": f"-imem 1 -cad {model} -hmax 0.2 -adap-surf-ids {every}"})
    assert e.value.code == 14
    assert f"{model}: FACES END ON OTHER FACES WITHOUT SHARING THEIR EDGES" in str(e.value)
    assert f"-adap-surf-ids {ids})" in str(e.value)
    assert sorted(os.listdir(workdir)) == [model]


def test_points_on_ridges_inside_a_face_lie_on_the_model(workdir, data):
    """The arrays road of the host's case: at -rdg-tol 170 the sphere's folds are ridges inside
    the model's one face; every surface vertex of the adapted mesh is on the sphere."""
    shutil.copy(data / "sphere.brep", "sphere.brep")
    r = pykro.adapt_mesh(pykro.read_mesh(str(data / "sphere.mesh")),
                         {"options": "-imem 1 -cad sphere.brep -hmax 0.2 -rdg-tol 170"})
    tri = np.asarray(r["Triangles"])[:, :3] - 1
    assert len(tri) > 400
    radius = np.linalg.norm(r["xyz"][np.unique(tri)], axis=1)
    assert np.abs(radius - 1).max() < 1e-9


@pytest.mark.parametrize("model,why", [
    ("occ-cone-radius.step", "BODY 1, FACE 1: ITS SURFACE PASSES 0.429 FROM ITS EDGE 1"),
    ("occ-hole-far.step", "BODY 1, FACE 7: ITS SURFACE PASSES 1e+300 FROM ITS EDGE 10"),
    ("occ-hole-twin-edge.step", "ITS CLOSED SHELL #16 READS BACK OPEN"),
    ("occ-box-node.brep", "BODY 1, NODE 1: IT LIES 0.3 FROM THE END OF ITS EDGE 1"),
    ("occ-box-huge.step", "THE NUMBER 1.E+400 ON LINE 37 (#25) LIES BEYOND THE RANGE OF A DOUBLE"),
])
def test_a_damaged_model_ends_with_the_file_code_at_once(workdir, data, model, why):
    """The host's damaged models through the arrays: a radius 1.6 times its edges', a radius of
    1e300 (the call never ended), an EDGE_CURVE written twice (an open surface came back), a node
    off its edges, a coordinate of 1.E+400. Meshed alone or followed by an input mesh, the call
    raises the file code naming the cause, within a bound; nothing is written."""
    shutil.copy(data / model, model)
    code = ("import pykro\n"
            f"sphere = pykro.read_mesh({str(data / 'sphere.mesh')!r})\n"
            "for mesh in ({}, sphere):\n"
            "    try:\n"
            f"        pykro.adapt_mesh(mesh, {{'options': '-imem 1 -cad {model} -hmax 0.3'}})\n"
            "    except pykro.Error as e:\n"
            "        print('code', e.code)\n")
    # The log goes to a file: a run that floods it is stopped by the bound, not by the memory.
    with open("log", "w") as log:
        run = subprocess.run([sys.executable, "-c", code], cwd=workdir, stdout=log,
                             stderr=subprocess.PIPE, text=True, timeout=60)
    out = (workdir / "log").read_text(errors="replace")
    assert run.returncode == 0, out[-2000:] + run.stderr
    assert out.count("code 14") == 2, out[-2000:]
    # Each said once, where errors go.
    assert run.stderr.count(f"CAD_MESHMODEL: {model}: {why}") == 1, run.stderr
    assert f"{model}: {why}" not in out
    assert f"THE CAD MODEL {model} CANNOT BE USED: {why}" in run.stderr
    assert sorted(os.listdir(workdir)) == sorted([model, "log"])
