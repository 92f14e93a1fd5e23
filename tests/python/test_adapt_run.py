# adapt_mesh end to end on the cube: the adapted mesh is valid and fits its metric, a solution
# comes back interpolated, and the run leaves the working folder and the streams as it found
# them.
import contextlib
import ctypes
import io
import itertools
import os
import re
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import pykro
from conftest import DATA, check_valid, hold_lines, run_python, tet_volumes


# Capacities for a small mesh: the default ones fit the host's memory and slow every pass.
SMALL = "-imem 1"


def adapt(mesh, options):
    return pykro.adapt_mesh(mesh, dict({"options": SMALL}, **options))


@pytest.fixture
def cube(data):
    m = pykro.read_mesh(str(data / "cube.mesh"))
    m["metric"] = pykro.read_sol(str(data / "cube.sol"))
    return m


def metric_lengths(r):
    """Length of every tetrahedron edge in the result's metric, the mean of both ends'."""
    t = r["Tetrahedra"][:, :4] - 1
    pairs = np.unique(np.sort(np.vstack([t[:, [i, j]] for i, j in
                                         itertools.combinations(range(4), 2)]), axis=1), axis=0)
    m = r["metric"]  # file order 11 21 22 31 32 33
    full = np.empty((len(m), 3, 3))
    idx = [(0, 0), (1, 0), (1, 1), (2, 0), (2, 1), (2, 2)]
    for k, (i, j) in enumerate(idx):
        full[:, i, j] = full[:, j, i] = m[:, k]
    e = r["xyz"][pairs[:, 1]] - r["xyz"][pairs[:, 0]]
    la = np.sqrt(np.einsum("ni,nij,nj->n", e, full[pairs[:, 0]], e))
    lb = np.sqrt(np.einsum("ni,nij,nj->n", e, full[pairs[:, 1]], e))
    return 0.5 * (la + lb)


def test_cube_adapted_to_its_metric(workdir, cube):
    r = adapt(cube, {"gradation": 1.5})
    assert r["xyz"].dtype == np.float64 and r["xyz"].shape[1] == 3
    assert r["Tetrahedra"].dtype == np.int32 and r["Tetrahedra"].shape[1] == 5
    assert r["Triangles"].shape[1] == 4 and r["metric"].shape == (len(r["xyz"]), 6)
    vol = tet_volumes(r)
    assert vol.min() > 0
    assert abs(vol.sum() - 1.0) < 1e-9
    lengths = metric_lengths(r)
    assert np.mean((lengths >= 0.7) & (lengths <= 1.4)) >= 0.9
    # The six faces keep their references, the cube's corners stay corners.
    assert sorted(set(r["Triangles"][:, 3])) == [1, 2, 3, 4, 5, 6]
    assert len(r["Corners"]) == 8
    assert os.listdir(workdir) == []


def test_global_surface_road_reaches_the_engine(workdir, cube):
    # "-snew": the line and global surface road, then the volume stage.
    r = pykro.adapt_mesh(cube, {"options": SMALL + " -snew"})
    vol = tet_volumes(r)
    assert vol.min() > 0
    assert abs(vol.sum() - 1.0) < 1e-12
    xyz = r["xyz"][r["Triangles"][:, :3] - 1]
    on_side = np.any(np.all(np.minimum(np.abs(xyz), np.abs(xyz - 1)) <= 1e-12, axis=1), axis=1)
    assert on_side.all()
    assert sorted(set(r["Triangles"][:, 3])) == [1, 2, 3, 4, 5, 6]


def test_line_road_alone_puts_the_cube_edges_at_every_tenth(workdir, cube):
    """-snew -line-only in the metric 100 I: a valid mesh, the cube edges cut at every tenth."""
    n = len(cube["xyz"])
    cube["metric"] = np.tile([100.0, 0, 100.0, 0, 0, 100.0], (n, 1))
    r = adapt(cube, {"options": SMALL + " -snew -line-only"})
    check_valid(r)
    vol = tet_volumes(r)
    assert vol.min() > 0 and abs(vol.sum() - 1.0) < 1e-9
    x = r["xyz"][np.unique(r["Triangles"][:, :3]) - 1]
    on = (x == 0.0) | (x == 1.0)
    tenths = np.arange(11) / 10
    for free in range(3):
        others = [a for a in range(3) if a != free]
        edge = x[on[:, others].all(axis=1)]
        for ya in (0.0, 1.0):
            for yb in (0.0, 1.0):
                at = edge[(edge[:, others[0]] == ya) & (edge[:, others[1]] == yb)][:, free]
                np.testing.assert_allclose(np.sort(at), tenths, rtol=0, atol=1e-12)
    assert os.listdir(workdir) == []


def test_solution_comes_back_at_the_new_vertices(workdir, cube):
    x = cube["xyz"]
    cube["solution"] = np.column_stack([x[:, 0], x[:, 1] + 2 * x[:, 2]])
    r = adapt(cube, {})
    y = r["xyz"]
    np.testing.assert_allclose(r["solution"], np.column_stack([y[:, 0], y[:, 1] + 2 * y[:, 2]]),
                               rtol=0, atol=1e-9)
    cube["solution"] = x[:, 2].copy()  # one field as a one-dimensional array
    r = adapt(cube, {})
    assert r["solution"].shape == (len(r["xyz"]), 1)
    np.testing.assert_allclose(r["solution"][:, 0], r["xyz"][:, 2], rtol=0, atol=1e-9)
    assert os.listdir(workdir) == []


def test_logfile_takes_the_run_and_gives_the_stream_back(workdir, capfd, cube):
    adapt(cube, {"logfile": "run.log"})
    os.write(1, b"after the call\n")
    out = capfd.readouterr().out
    log = open("run.log").read()
    assert "dravik_Python2Mesh : leaving with 141 ver. 254 tri. 48 edg." in log
    assert "after the call" in out and "after the call" not in log
    assert "dravik_Python2Mesh" not in out
    assert os.listdir(workdir) == ["run.log"]


def test_report_goes_where_python_streams_go(workdir, capfd, cube):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        adapt(cube, {})
        with pytest.raises(pykro.Error):
            pykro.adapt_mesh(cube, {"options": "-hmaxx 0.1"})
        with pytest.raises(TypeError):
            pykro.adapt_mesh([1], {})
    report = out.getvalue().splitlines()
    assert len(report) > 100
    assert " dravik_Python2Mesh : leaving with 141 ver. 254 tri. 48 edg. " in report
    # Error lines, the module's own among them, go where errors go.
    errors = err.getvalue().splitlines()
    assert "  ** error : pykro: Please provide a dictionary on input to adapt the mesh " in errors
    assert "  ## ERROR: DRAVIK: UNKNOWN OPTION -hmaxx (DID YOU MEAN -hmax ?) " in errors
    assert not [line for line in report if "** error" in line or "## ERROR" in line]
    # Nothing went past Python to the process's own descriptors.
    assert capfd.readouterr() == ("", "")


def test_other_threads_writes_stay_out_of_the_calls_text(workdir, capfd, cube):
    # While a call runs, what other threads write on descriptors 1 and 2, or print through the C
    # library's streams, is theirs: it reaches the descriptors, never the call's text.
    libc = ctypes.CDLL(None)
    started, done = threading.Event(), threading.Event()

    def other():
        while not done.is_set():
            os.write(1, b"OTHER ON 1\n")
            os.write(2, b"OTHER ON 2\n")
            libc.puts(b"OTHER PRINTED")
            started.set()
            time.sleep(0.001)

    out, err = io.StringIO(), io.StringIO()
    writer = threading.Thread(target=other)
    writer.start()
    try:
        started.wait()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            r = adapt(cube, {})
            with pytest.raises(pykro.Error):
                pykro.adapt_mesh(cube, {"options": "-hmaxx 0.1"})
    finally:
        done.set()
        writer.join()
    libc.fflush(None)
    assert "OTHER" not in out.getvalue() + err.getvalue()
    assert " dravik_Python2Mesh : leaving with 141 ver. 254 tri. 48 edg. " in out.getvalue()
    assert "UNKNOWN OPTION -hmaxx" in err.getvalue()
    said = capfd.readouterr()
    assert said.out.count("OTHER ON 1") > 10 and said.err.count("OTHER ON 2") > 10
    assert said.out.count("OTHER PRINTED") == said.out.count("OTHER ON 1")
    assert "dravik_Python2Mesh" not in said.out and "## ERROR" not in said.err
    assert tet_volumes(r).min() > 0


def test_streams_set_to_none_take_nothing(workdir, capfd, cube, monkeypatch):
    monkeypatch.setattr(sys, "stdout", None)
    monkeypatch.setattr(sys, "stderr", None)
    r = adapt(cube, {})
    with pytest.raises(pykro.Error):
        pykro.adapt_mesh(cube, {"options": "-hmaxx 0.1"})
    monkeypatch.undo()
    assert capfd.readouterr() == ("", "")
    assert tet_volumes(r).min() > 0


def test_report_on_the_process_streams_keeps_its_place_among_prints(workdir):
    # sys.stdout is the process's descriptor 1 (a pipe here): the report goes straight there,
    # after what Python printed before the call and before what it prints after.
    code = """if True:
        import pykro
        m = pykro.read_mesh(%r)
        print("BEFORE")
        pykro.adapt_mesh(m, {"options": "-imem 1"})
        print("AFTER")
        try:
            pykro.adapt_mesh(m, {"options": "-hmaxx 0.1"})
        except pykro.Error:
            pass
    """ % str(DATA / "cube.mesh")
    done = run_python(code, workdir)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    report = lines.index(" dravik_Python2Mesh : leaving with 141 ver. 254 tri. 48 edg. ")
    assert lines.index("BEFORE") < report < lines.index("AFTER")
    assert "UNKNOWN OPTION -hmaxx" in done.stderr


def test_a_failed_call_leaves_the_next_one_whole(workdir, cube):
    # The engine ends the run on the metric: its jump, not a refusal at the door.
    broken = dict(cube, metric=np.zeros((len(cube["xyz"]), 6)))
    with pytest.raises(pykro.Error):
        pykro.adapt_mesh(broken, {"options": SMALL})
    r = adapt(cube, {"gradation": 1.5})
    assert tet_volumes(r).min() > 0


def test_corner_numbers_are_checked(workdir, capfd, cube):
    # Refused at the door as every other vertex number outside the mesh: not dropped.
    cube["Corners"] = np.array([1, 9999], dtype=np.int32)
    with pytest.raises(pykro.InputError) as e:
        adapt(cube, {})
    assert e.value.key == "Corners" and e.value.code == 8
    assert '"Corners" row 2 names vertex 9999, not in [1, 141]' in str(e.value)
    cube["Corners"] = np.array([1, 141], dtype=np.int32)
    assert tet_volumes(adapt(cube, {})).min() > 0


def test_sensor_drives_the_metric(workdir, cube):
    del cube["metric"]
    x = cube["xyz"]
    cube["sensor"] = np.column_stack([np.tanh(10 * (x[:, 0] - 0.5))])
    r = adapt(cube, {"Lp": 2, "target": 2000, "gradation": 1.5})
    assert tet_volumes(r).min() > 0
    assert abs(tet_volumes(r).sum() - 1.0) < 1e-9


def test_sensor_on_a_thin_part_drives_the_metric(workdir, data):
    """slab.mesh is one tetrahedron through with one vertex inside: the front of the sensor is
    followed as on the host, nine vertices in ten within 0.1 of it."""
    slab = pykro.read_mesh(str(data / "slab.mesh"))
    slab.pop("metric", None)
    slab["sensor"] = np.column_stack([np.tanh(40 * (slab["xyz"][:, 0] - 0.263))])
    r = adapt(slab, {"options": "-imem 1", "Lp": 2, "target": 300})
    x = r["xyz"]
    assert np.mean(np.abs(x[:, 0] - 0.263) < 0.1) > 0.7, len(x)


def test_solve_adapt_cycles_on_a_sensor_settle(workdir, data):
    """Four runs, each on the last one's mesh with the same front sampled at its vertices: the
    count stays near the fresh run's and the inside is kept, as on the host."""
    mesh = pykro.read_mesh(str(data / "gmsh-box.mesh"))
    runs = []
    for _ in range(4):
        x = mesh["xyz"]
        mesh = {k: mesh[k] for k in ("xyz", "Triangles", "Tetrahedra")}
        mesh["sensor"] = np.column_stack([np.tanh(25 * (x[:, 0] + 0.3 * x[:, 1] - 0.6)) +
                                          0.1 * x[:, 1]])
        mesh = adapt(mesh, {"options": "-imem 1", "Lp": 2, "target": 400})
        nv = len(mesh["xyz"])
        walls = np.unique(mesh["Triangles"][:, :3])
        runs.append((nv, 1 - len(walls) / nv))
    assert runs[-1][0] < 1.5 * runs[0][0], runs
    assert runs[-1][1] > 0.6 * runs[0][1], runs


def test_solve_adapt_cycles_on_a_duct_read_its_wall_not_its_triangles(workdir, capfd, data):
    """Three cycles of a front across the straight duct duct.mesh, through "sensor": the thin
    triangles and the faceting each cycle leaves on the curved wall are not read as its shape,
    so no fold of it is taken for a ridge after the first run, its corners stay, and the vertices
    grow only as the front sharpens, as on the host (read off the triangles, the third run took
    488 folds for ridges, or ran out of room)."""
    mesh = pykro.read_mesh(str(data / "duct.mesh"))
    counts, corners = [], []
    for k in range(3):
        x = mesh["xyz"]
        given = {key: mesh[key] for key in ("xyz", "Triangles", "Tetrahedra", "Edges", "Corners")
                 if key in mesh}
        given["sensor"] = np.column_stack([np.tanh(30 * (x[:, 0] - 1))])
        capfd.readouterr()
        mesh = adapt(given, {"Lp": 2, "target": 600})
        said = capfd.readouterr().out
        if k > 0:
            assert re.search(r"^  0 edges added$", said, re.M), said[-2000:]
        counts.append(len(mesh["xyz"]))
        corners.append(len(mesh.get("Corners", [])))
    assert corners[2] == corners[0], corners
    assert counts[2] < 3 * counts[0], counts


def test_a_ratio_of_one_for_the_sensor_gives_an_isotropic_metric(workdir, cube):
    """-rmax-fields gives each field of the sensor its ratio, as for the fields of a -sol file:
    with 1 the metric is isotropic, at about the vertex count of the anisotropic one."""
    del cube["metric"]
    x = cube["xyz"]
    cube["sensor"] = np.column_stack([np.tanh(10 * (x[:, 0] - 0.5))])

    def anisotropy(words):
        r = adapt(cube, {"options": "-imem 1 " + words, "Lp": 2, "target": 500})
        m = r["metric"]
        d = m[:, [0, 2, 5]].max(axis=1)
        off = np.abs(np.column_stack([m[:, 1], m[:, 3], m[:, 4], m[:, 0] - m[:, 2],
                                      m[:, 2] - m[:, 5], m[:, 0] - m[:, 5]]))
        return (off.max(axis=1) / d).max(), len(r["xyz"])

    free, n_free = anisotropy("")
    iso, n_iso = anisotropy("-rmax-fields 1")
    assert free > 0.5
    assert iso < 1e-6
    assert abs(n_iso / n_free - 1) < 0.15, (n_iso, n_free)


def ring_front(x):
    return np.tanh(20 * (np.hypot(x[:, 0] - 1, x[:, 1] - 1) - 0.4))


def interpolation_error(r, f):
    """The L2 error of the P1 interpolant of f on the tetrahedra of r (four points in each)."""
    t = r["Tetrahedra"][:, :4] - 1
    p = r["xyz"][t]
    v = f(r["xyz"])[t]
    e = p[:, 1:] - p[:, :1]
    vol = np.abs(np.einsum("ij,ij->i", np.cross(e[:, 0], e[:, 1]), e[:, 2])) / 6
    w = np.full((4, 4), 0.1381966011250105) + np.eye(4) * (0.5854101966249685 - 0.1381966011250105)
    sq = 0
    for q in w:
        x = np.einsum("k,tkc->tc", q, p)
        sq = sq + 0.25 * vol * (v @ q - f(x)) ** 2
    return np.sqrt(sq.sum())


def test_a_cycle_on_a_mesh_of_an_earlier_cycle_keeps_the_front(workdir, data):
    """lpart-cycle3.mesh, the third solve-adapt cycle on lpart.mesh: the next cycle keeps the
    front, as on the host; the field's error falls below its input's and nearly all edges stay
    within twice the size of the run's own metric."""
    mesh = pykro.read_mesh(str(data / "lpart-cycle3.mesh"))
    mesh = {k: mesh[k] for k in ("xyz", "Triangles", "Tetrahedra")}
    before = interpolation_error(mesh, ring_front)
    mesh["sensor"] = np.column_stack([ring_front(mesh["xyz"])])
    r = adapt(mesh, {"options": "-imem 1", "Lp": 2, "target": 400})
    assert tet_volumes(r).min() > 0
    assert interpolation_error(r, ring_front) < before
    assert np.mean(metric_lengths(r) > 2) < 0.01


def slanted_front(x):
    return np.tanh(25 * (x[:, 0] + 0.3 * x[:, 1] - 1.5)) + 0.1 * x[:, 1]


def worst_mean_ratio(r):
    """The smallest mean ratio of the result's tetrahedra in the mean of their vertices'
    metrics (1 for the regular tetrahedron)."""
    t = r["Tetrahedra"][:, :4] - 1
    p = r["xyz"][t]
    m = r["metric"][t]
    mm = np.zeros((len(t), 3, 3))
    for k, (i, j) in enumerate([(0, 0), (0, 1), (1, 1), (0, 2), (1, 2), (2, 2)]):
        mm[:, i, j] = mm[:, j, i] = m[:, :, k].mean(axis=1)
    squares = sum(np.einsum("ti,tij,tj->t", p[:, b] - p[:, a], mm, p[:, b] - p[:, a])
                  for a, b in itertools.combinations(range(4), 2))
    e = p[:, 1:] - p[:, :1]
    vol = np.einsum("ij,ij->i", np.cross(e[:, 0], e[:, 1]), e[:, 2]) / 6
    return (12 * (3 * vol * np.sqrt(np.linalg.det(mm))) ** (2 / 3) / squares).min()


def test_a_cycle_on_an_earlier_cycles_mesh_keeps_its_worst_element_in_range(workdir, data):
    """part-cycle2.mesh, the second solve-adapt cycle on part.mesh, through "sensor" with the
    records read from its file: the next cycle's worst element stays in the range of the fresh
    run's and the field's error falls below the fresh run's, as on the host."""
    runs = []
    for name in ("part", "part-cycle2"):
        mesh = pykro.read_mesh(str(data / (name + ".mesh")))
        mesh["sensor"] = np.column_stack([slanted_front(mesh["xyz"])])
        r = adapt(mesh, {"options": "-imem 1", "Lp": 2, "target": 600})
        runs.append((interpolation_error(r, slanted_front), worst_mean_ratio(r)))
    (fresh_error, fresh_worst), (error, worst) = runs
    assert error < fresh_error, runs
    assert worst > 0.3 * fresh_worst, runs


def slab_front(x):
    return np.tanh(25 * (x[:, 0] - 1.7))


def test_a_thin_slabs_cycle_keeps_its_worst_element_in_range(workdir, data):
    """slab-5x1-cycle1.mesh, the first solve-adapt cycle on the thin slab slab-5x1.mesh, through
    "sensor": where the field is flat the sizes still grade, and the next cycle's worst element
    stays in the range of the fresh run's, as on the host."""
    worst = []
    for name in ("slab-5x1", "slab-5x1-cycle1"):
        mesh = pykro.read_mesh(str(data / (name + ".mesh")))
        mesh["sensor"] = np.column_stack([slab_front(mesh["xyz"])])
        worst.append(worst_mean_ratio(adapt(mesh, {"Lp": 2, "target": 400})))
    fresh, cycle = worst
    assert cycle > 0.8 * fresh, worst


def steep_front(x):
    return np.tanh(100 * (x[:, 0] - 0.5))


@pytest.mark.parametrize("words", ["-imem 1", "-imem 1 -rmax 1"])
def test_fresh_runs_on_a_flat_walled_box_keep_their_worst_element(workdir, data, words):
    """A front whose flat tail reaches the cube's walls: the sizes grade across the walls whatever
    Hessians their vertices keep, as on the host."""
    mesh = pykro.read_mesh(str(data / "cube.mesh"))
    mesh["sensor"] = np.column_stack([steep_front(mesh["xyz"])])
    r = adapt(mesh, {"options": words, "Lp": 2, "target": 2000})
    assert worst_mean_ratio(r) > 0.4


def test_a_field_in_any_unit_gives_the_same_mesh(workdir, data):
    """The sensor times 1e-200 ... 1e300 gives the mesh of the sensor itself, within rounding;
    a linear sensor says it has no curvature in any unit, as on the host."""
    cube = pykro.read_mesh(str(data / "cube.mesh"))
    x = cube["xyz"]
    flat = "THE FIELD HAS NO CURVATURE TO FOLLOW"

    def run(sensor, target):
        mesh = dict(cube, sensor=np.column_stack([sensor]))
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            r = adapt(mesh, {"Lp": 2, "target": target})
        return len(r["xyz"]), err.getvalue()

    unit, said = run(steep_front(x), 1000)
    assert flat not in said
    for s in (1e-200, 1e-100, 1e150, 1e300):
        n, said = run(s * steep_front(x), 1000)
        assert abs(n - unit) <= 0.01 * unit and flat not in said, (s, n, unit, said)
    for s in (1e-200, 1e150):
        _, said = run(s * (x[:, 0] + 2 * x[:, 1] - x[:, 2]), 300)
        assert flat in said, s


def test_a_run_that_leaves_edges_far_beyond_its_metric_says_so(workdir, data):
    """A face kept as given under a metric ten times finer than its edges: the run says so; with
    the face free it follows the metric and is silent, as on the host."""
    mesh = pykro.read_mesh(str(data / "cube.mesh"))
    h = np.where(mesh["xyz"][:, 0] > 0.99, 0.02, 0.5)
    metric = np.zeros((len(h), 6))
    metric[:, [0, 2, 5]] = (1 / h ** 2)[:, None]
    said = "EDGES OF THE ADAPTED MESH ARE LONGER THAN 10 IN ITS METRIC"
    for words, warned in (("-imem 1 -keep-surf-ids 2", True), ("-imem 1", False)):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            adapt(dict(mesh, metric=metric), {"options": words})
        assert (said in err.getvalue()) == warned, (words, err.getvalue())


def test_a_mesh_that_holds_less_than_its_face_room_is_adapted_to_the_end(workdir, data):
    """naca0012 under a steep front at -imem 1: the surface passes append two triangles for
    every two they delete and fill the 40,000 slots while the mesh holds 25,000. The deleted
    ones are packed out and the run goes on to a whole plane mesh, where it ended with code 5."""
    m = pykro.read_mesh(str(data / "naca0012.mesh"))
    m.pop("metric", None)
    m["sensor"] = np.column_stack([np.tanh(100 * (m["xyz"][:, 0] - 0.5))])

    def areas(mesh):  # in the plane z = 0 of the file
        p = mesh["xyz"][mesh["Triangles"][:, :3] - 1]
        u, v = p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]
        return 0.5 * (u[:, 0] * v[:, 1] - u[:, 1] * v[:, 0])

    r = adapt(m, {"Lp": 2, "target": 10000})
    assert len(r["Triangles"]) > 20000
    assert areas(r).min() > 0
    # The profile is refined onto its curve: the area moves by a few millionths.
    assert abs(areas(r).sum() - areas(m).sum()) < 1e-4 * areas(m).sum()
    assert os.listdir(workdir) == []


def test_two_dimensional_mesh_comes_back_in_two_dimensions(workdir):
    square = {"xy": np.array([[0.0, 0], [1, 0], [1, 1], [0, 1]]),
              "Triangles": np.array([[1, 2, 3, 1], [1, 3, 4, 1]], dtype=np.int32)}
    r = adapt(square, {"hmax": 0.1})
    assert r["xy"].shape[1] == 2 and r["metric"].shape == (len(r["xy"]), 3)
    assert "Tetrahedra" not in r and "xyz" not in r
    assert r["Triangles"].shape[1] == 4
    assert os.listdir(workdir) == []



def test_a_front_of_lines_is_meshed_and_adapted(workdir):
    """gen2d: the unit square's front of 40 points and 40 edges fills with triangles of about
    the size asked (some 1/0.03^2 * 2/sqrt 3 vertices), turned one way, covering the square."""
    n = 40
    t = np.arange(10) / 10
    xy = np.vstack([np.c_[t, 0 * t], np.c_[1 + 0 * t, t], np.c_[1 - t, 1 + 0 * t],
                    np.c_[0 * t, 1 - t]])
    ids = np.arange(1, n + 1)
    front = {"xyz": np.c_[xy, np.zeros(n)],
             "Edges": np.c_[ids, ids % n + 1, np.ones(n)].astype(np.int32)}
    r = adapt(front, {"gen2d": 1, "hmax": 0.03})
    x, tri = r["xyz"], r["Triangles"][:, :3] - 1
    assert 0.7 < len(x) / (2 / np.sqrt(3) / 0.03 ** 2) < 1.5, len(x)
    assert np.all(x[:, 2] == 0) and np.all(np.abs(x[:, :2] - 0.5) <= 0.5 + 1e-12)
    u, v = x[tri[:, 1], :2] - x[tri[:, 0], :2], x[tri[:, 2], :2] - x[tri[:, 0], :2]
    area = 0.5 * (u[:, 0] * v[:, 1] - u[:, 1] * v[:, 0])
    assert area.min() > 0 and abs(area.sum() - 1) < 1e-9
    pairs = np.unique(np.sort(np.vstack([tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [2, 0]]]),
                              axis=1), axis=0)
    lengths = np.linalg.norm(x[pairs[:, 1]] - x[pairs[:, 0]], axis=1) / 0.03
    assert np.mean((lengths >= 2 ** -0.5) & (lengths <= 2 ** 0.5)) > 0.9


def edge_shares(r, h):
    """The shares of edges shorter than 1/sqrt 2 and of unit edges (up to sqrt 2), in the size h."""
    t = r["Tetrahedra"][:, :4] - 1
    pairs = np.unique(np.sort(np.vstack([t[:, [i, j]] for i, j in
                                         itertools.combinations(range(4), 2)]), axis=1), axis=0)
    lengths = np.linalg.norm(r["xyz"][pairs[:, 1]] - r["xyz"][pairs[:, 0]], axis=1) / h
    return np.mean(lengths < 2 ** -0.5), np.mean((lengths >= 2 ** -0.5) & (lengths <= 2 ** 0.5))


def test_a_larger_size_never_gives_a_finer_mesh(workdir, data):
    """The height target does not keep a fine mesh fine: the part coarsens as the size asked
    grows, about as far as without the target, and the cube at 0.9 keeps none of the points of
    its edges."""
    def sized(name, h, extra=""):
        m = pykro.read_mesh(str(data / name))
        r = pykro.adapt_mesh(m, {"options": f"{SMALL} -hmax {h} -hmin {h} {extra}"})
        check_valid(r)
        return r

    sizes = (0.3, 0.4, 0.5, 0.7)
    runs = {h: sized("part.mesh", h) for h in sizes}
    counts = [len(np.unique(runs[h]["Tetrahedra"][:, :4])) for h in sizes]
    assert counts == sorted(counts, reverse=True), counts
    # Short edges are what a stalled coarsening leaves, long ones what a refused refinement
    # leaves: no more of the first and as many unit edges as without the target.
    for h in (0.5, 0.7):
        short, unit = edge_shares(runs[h], h)
        free_short, free_unit = edge_shares(sized("part.mesh", h, "-nohtar"), h)
        assert short <= free_short + 0.01, (h, short, free_short)
        assert unit >= free_unit, (h, unit, free_unit)
    cube = sized("cube.mesh", 0.9)
    x = cube["xyz"][np.unique(cube["Tetrahedra"][:, :4]) - 1]
    on_faces = (np.isclose(x, 0.0) | np.isclose(x, 1.0)).sum(axis=1)
    assert np.count_nonzero(on_faces == 2) == 0
    assert np.count_nonzero(on_faces == 3) == 8


@pytest.mark.parametrize("words, keys", [
    ("-hmax 0.2", {}),
    ("-hmax 0.3 -hmin 0.12 -hgrad 1.3 -qno-vol-swap -qreinsert", {}),
    ("-hmax 0.25 -hgrad 1.5", {"hmax": 0.25, "gradation": 1.5}),
    # A key is read in single precision: 0.2 is the float nearest to it.
    ("-hmax 0.20000000298023224", {"hmax": 0.2}),
])
def test_options_act_as_on_the_command_line(workdir, data, words, keys):
    """The same options, as words or as keys, give the mesh the command line gives, vertex
    references included."""
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    m = pykro.read_mesh(str(data / "cube.mesh"))
    # Both roads read the same file, vertex references included.
    pykro.write_mesh(m, "in.mesh")
    run = subprocess.run([host, "-in", "in", "-out", "line", *SMALL.split(), *words.split()],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    line = pykro.read_mesh("line.mesh")
    # In this process, after the other runs: a run depends on its input and options alone.
    opts = dict(keys, options=SMALL if keys else SMALL + " " + words)
    r = pykro.adapt_mesh(pykro.read_mesh("in.mesh"), opts)
    assert r["xyz"].shape == line["xyz"].shape
    np.testing.assert_allclose(r["xyz"], line["xyz"], rtol=0, atol=1e-12)
    np.testing.assert_array_equal(r["Tetrahedra"], line["Tetrahedra"])
    np.testing.assert_array_equal(r["Triangles"], line["Triangles"])
    np.testing.assert_array_equal(r["VertexReferences"], line["VertexReferences"])


@pytest.mark.parametrize("on_thread", [False, True])
def test_ctrl_c_stops_a_long_run_and_the_next_one_works(workdir, on_thread):
    # A run of some 65000 vertices, interrupted once its surface stage has begun; on the main
    # thread, or on another while the main thread waits for it (the interpreter gives the main
    # thread the signal: both raise KeyboardInterrupt).
    code = """if True:
        import os, signal, threading, time
        import numpy, pykro
        m = pykro.read_mesh(%r)
        sent = []
        def in_kernel():
            return os.path.exists("long.log") and "SURFACE MESH" in open("long.log").read()
        def ring():
            while not in_kernel():
                time.sleep(0.05)
            sent.append(time.monotonic())
            os.kill(os.getpid(), signal.SIGINT)
        def call():
            try:
                pykro.adapt_mesh(m, {"hmax": 0.03, "options": "-imem 1", "logfile": "long.log"})
                print("NOT INTERRUPTED")
            except KeyboardInterrupt:
                print("INTERRUPTED AFTER %%.3f" %% (time.monotonic() - sent[0]))
            except Exception as e:
                print("RAISED", repr(e))
        threading.Thread(target=ring, daemon=True).start()
        if %r:
            t = threading.Thread(target=call)
            t.start()
            try:
                t.join()
            except KeyboardInterrupt:
                print("MAIN INTERRUPTED")
                t.join()
        else:
            call()
        sq = {"xy": numpy.array([[0.0, 0], [1, 0], [1, 1], [0, 1]]),
              "Triangles": numpy.array([[1, 2, 3, 1], [1, 3, 4, 1]], dtype=numpy.int32)}
        nxt = pykro.adapt_mesh(sq, {"hmax": 0.2, "options": "-imem 1", "logfile": "next.log"})
        print("NEXT", len(nxt["xy"]))
    """ % (str(DATA / "cube.mesh"), on_thread)
    done = run_python(code, workdir)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.split("\n")
    late = [float(l.split()[-1]) for l in lines if l.startswith("INTERRUPTED AFTER")]
    assert late and late[0] < 5.0, done.stdout  # a generous bound: it takes well under a second
    assert ("MAIN INTERRUPTED" in lines) == on_thread, done.stdout
    assert int(next(l for l in lines if l.startswith("NEXT")).split()[1]) > 20
    log = open("long.log").read()
    assert "  ## ERROR: DRAVIK: INTERRUPTION SIGNAL DETECTED." in log
    assert "Thank you for using dravik" in log


def test_ctrl_c_keeps_the_calls_waiting_their_turn_from_starting(workdir):
    # Three threads call: the first is held inside the engine by the hook library, the two others
    # wait their turn. Ctrl-C stops the first and raises KeyboardInterrupt in every one of them:
    # the waiting calls do not start (their runs would return a mesh). The main thread is told
    # once, as Python tells it of a Ctrl-C.
    hook = os.environ.get("DRAVIK_TEST_HOLD_HOOK")
    futex = {"x86_64": 202, "aarch64": 98}.get(os.uname().machine)
    if hook is None or futex is None:
        pytest.skip("needs the hook library and a known futex call")
    code = ("""if True:
        import signal, threading, time
""" + hold_lines(8) + """        ended = {}
        def call(k):
            try:
                r = pykro.adapt_mesh(cube, {"hmax": 0.3, "options": "-imem 1"})
                ended[k] = "RAN %%d" %% len(r["xyz"])
            except KeyboardInterrupt:
                ended[k] = "INTERRUPTED"
            except pykro.Error as e:
                ended[k] = "ERROR %%d" %% e.code
        def waits_untimed(t):
            # In the futex call with no time limit: the turn's wait (the interpreter's lock waits
            # with one).
            f = open("/proc/self/task/%%d/syscall" %% t.native_id).read().split()
            return f[0] == "%(futex)d" and int(f[4], 16) == 0
        # Daemons: a check that fails ends the process instead of leaving it waiting for them.
        first = threading.Thread(target=call, args=("first",), daemon=True)
        first.start()
        assert os.read(arrived_r, 1)
        waiting = [threading.Thread(target=call, args=(k,), daemon=True)
                   for k in ("second", "third")]
        for t in waiting:
            t.start()
        still = 0
        while still < 20:
            still = still + 1 if all(waits_untimed(t) for t in waiting) else 0
            time.sleep(0.005)
        told = 0
        def rest():
            os.kill(os.getpid(), signal.SIGINT)
            # Before the held call goes on: calls that waited for it would wait for ever (a
            # bound, so that they then end as they do).
            end = time.monotonic() + 20
            for t in waiting:
                t.join(max(0.0, end - time.monotonic()))
            os.close(go_w)
            for t in waiting + [first]:
                t.join()
        try:
            rest()
        except KeyboardInterrupt:
            told += 1
            try:
                os.close(go_w)
            except OSError:
                pass
            for t in waiting + [first]:
                t.join()
        for k in ("first", "second", "third"):
            print(k.upper(), ended.get(k))
        print("MAIN TOLD", told)
    """) % {"hook": hook, "cube": str(DATA / "cube.mesh"), "futex": futex}
    done = run_python(code, workdir)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.split("\n")
    for k in ("FIRST", "SECOND", "THIRD"):
        assert k + " INTERRUPTED" in lines, done.stdout
    assert "MAIN TOLD 1" in lines, done.stdout


def test_runs_leave_the_interpreter_to_other_threads_and_take_turns(workdir, cube):
    results, ticks, running = [None, None], [], [True]

    def tick():
        while running[0]:
            ticks.append(time.monotonic())
            time.sleep(0.001)

    def run(k):
        results[k] = adapt(cube, {"gradation": 1.5})

    clock = threading.Thread(target=tick)
    clock.start()
    runs = [threading.Thread(target=run, args=(k,)) for k in range(2)]
    start = time.monotonic()
    for t in runs:
        t.start()
    for t in runs:
        t.join()
    end = time.monotonic()
    running[0] = False
    clock.join()
    # The clock went on through the runs: no gap near the length of a run.
    during = [start] + [t for t in ticks if start <= t <= end] + [end]
    assert max(np.diff(during)) < 0.25 * (end - start)
    # One after the other, each the run it would be alone.
    np.testing.assert_array_equal(results[0]["xyz"], results[1]["xyz"])
    np.testing.assert_array_equal(results[0]["Tetrahedra"], results[1]["Tetrahedra"])
    assert tet_volumes(results[0]).min() > 0


LAYERS = ("-hmax 0.1 -bl-surf-ids 5 -bl-sym-ids 1-4 -bl-initial-spacing 0.01 "
          "-bl-grow-factor 1.2 -bl-max-layer 3")


def test_boundary_layers_grow_from_the_named_wall(workdir, data):
    """Three layers on the cube's floor (surface 5), the sides symmetry planes. Each layer is a
    domain of its own, numbered above every reference of the input (its domain, its surfaces
    1-6 and its lines 1-12): layer k took k + 1, the reference of a wall."""
    cube = pykro.read_mesh(str(data / "cube.mesh"))
    top = max(int(cube[k][:, -1].max()) for k in ("Tetrahedra", "Triangles", "Edges"))
    assert top == 12
    r = adapt(cube, {"options": SMALL + " " + LAYERS})
    vol = tet_volumes(r)
    assert vol.min() > 0
    assert abs(vol.sum() - 1.0) < 1e-9
    x = r["xyz"]
    floor = x[np.abs(x[:, 2]) < 1e-12]
    assert len(floor) > 0
    heights = np.array([0.0, 0.01, 0.022, 0.0364])  # first height 0.01, growth 1.2
    for h in heights[1:]:
        level = x[np.abs(x[:, 2] - h) < 1e-9]
        # Above every floor vertex, one vertex at each layer height.
        d = np.abs(floor[:, None, :2] - level[None, :, :2]).max(axis=2)
        assert (d.min(axis=1) < 1e-9).all(), h
    # Layer k is domain top + k, its tetrahedra between heights k - 1 and k: prism columns of
    # three tetrahedra on every floor triangle.
    tri = r["Triangles"]
    n_floor = np.sum(np.all(np.abs(x[tri[:, :3] - 1, 2]) < 1e-12, axis=1))
    tets = r["Tetrahedra"]
    assert set(np.unique(tets[:, 4])) == {1, top + 1, top + 2, top + 3}
    for k in (1, 2, 3):
        layer = tets[tets[:, 4] == top + k, :4] - 1
        assert len(layer) == 3 * n_floor, k
        z = x[layer, 2]
        near = (np.abs(z - heights[k - 1]) < 1e-9) | (np.abs(z - heights[k]) < 1e-9)
        assert near.all(), k
    # The layered mesh stays in memory: no file of a made-up input name.
    assert os.listdir(workdir) == []


def test_layer_corners_between_a_symmetry_plane_and_a_plain_side_grow(workdir, data):
    """The Gmsh box's floor between symmetry planes (x = 0, x = 1) and plain sides (y = 0,
    y = 1): the corner columns stopped after the first layer. On the arrays road as on the host,
    every floor vertex has its five layers straight above it, the corners along the line their
    two sides share."""
    r = adapt(pykro.read_mesh(str(data / "gmsh-box.mesh")),
              {"options": SMALL + " -hmax 0.3 -bl-surf-ids 5 -bl-sym-ids 1-2 "
                          "-bl-initial-spacing 0.01 -bl-grow-factor 1.2 -bl-max-layer 5"})
    check_valid(r)
    assert abs(tet_volumes(r).sum() - 1.0) < 1e-9
    x = r["xyz"]
    floor = x[np.abs(x[:, 2]) < 1e-12]
    corners = np.minimum(floor[:, :2], 1 - floor[:, :2]).max(axis=1) < 1e-12
    assert corners.sum() == 4
    for h in np.cumsum(0.01 * 1.2 ** np.arange(5)):
        level = x[np.abs(x[:, 2] - h) < 1e-9]
        d = np.abs(floor[:, None, :2] - level[None, :, :2]).max(axis=2)
        assert (d.min(axis=1) < 1e-9).all(), h
    assert os.listdir(workdir) == []


def test_columns_that_stop_short_are_said_on_arrays_as_on_the_host(workdir, capfd, data):
    """Ten layers on the tee's walls at size 0.25: inside the pipe the walls close in on the
    columns and fewer than 90 % reach the ten layers. The run said nothing; on the arrays road as
    on the host, standard error says how many stop at which layer and the fewer layers that 90 %
    of them reach."""
    r = adapt(pykro.read_mesh(str(data / "gmsh-tee.mesh")),
              {"options": SMALL + " -hmax 0.25 -bl-surf-ids 1-2 -bl-initial-spacing 0.01 "
                          "-bl-grow-factor 1.2 -bl-max-layer 10"})
    check_valid(r)
    err = capfd.readouterr().err
    line = re.search(r"## WARNING: KR_BLPRISM: (\d+) OF (\d+) WALL COLUMNS STOP SHORT OF THE 10 "
                     r"LAYERS ASKED: .*; (\d+) REACH (\d+): GIVE FEWER LAYERS \(-bl-max-layer "
                     r"(\d+)\)", err)
    assert line, err
    stopped, walls, reach, fewer, advised = map(int, line.groups())
    assert stopped > 0.1 * walls
    assert reach >= 0.9 * walls
    assert fewer == advised < 10
    assert os.listdir(workdir) == []


def test_a_wall_no_vertex_of_which_can_grow_ends_with_code_4(workdir, capfd, data):
    """One triangle inside the cube's face x = 0 as the wall: no direction off it keeps its
    vertices in the face. The arrays road refuses it as the host does."""
    mesh = pykro.read_mesh(str(data / "cube.mesh"))
    x, tri = mesh["xyz"], mesh["Triangles"].copy()
    inside = np.all((x[tri[:, :3] - 1, 1:] > 1e-9) & (x[tri[:, :3] - 1, 1:] < 1 - 1e-9),
                    axis=(1, 2))
    tri[np.flatnonzero(inside & (tri[:, 3] == 1))[0], 3] = 7
    mesh["Triangles"] = tri
    with pytest.raises(pykro.Error) as e:
        adapt(mesh, {"options": SMALL + " -hmax 0.2 -bl-surf-ids 7 -bl-initial-spacing 0.01 "
                                        "-bl-grow-factor 1.2 -bl-max-layer 3"})
    assert e.value.code == 4
    said = capfd.readouterr()
    assert "NO WALL VERTEX CAN GROW WITHOUT MOVING THE BOUNDARY" in said.out + said.err
    assert os.listdir(workdir) == []


@pytest.mark.parametrize("words, line", [
    ("-bl-initial-spacing 0.01 -bl-max-layer 3", "WITHOUT ANY WALL SURFACE"),
    ("-bl-surf-ids 8 -bl-initial-spacing 0.01", "-bl-surf-ids NAMES SURFACE 8,"),
    ("-bl-surf-ids 5", "NEED THEIR FIRST HEIGHT: GIVE -bl-initial-spacing"),
    ("-bl-surf-ids 5 -bl-initial-spacing 0.01 -bl-max-layer 5 -bl-fixed-layer 2000000000",
     "-bl-fixed-layer TAKES A LAYER COUNT FROM 0 TO 5 (THE LAYERS -bl-max-layer ASKS), NOT "
     "2000000000"),
])
def test_boundary_layers_without_a_usable_wall_end_with_code_15(workdir, capfd, data, words,
                                                                 line):
    with pytest.raises(pykro.Error) as e:
        adapt(pykro.read_mesh(str(data / "cube.mesh")), {"options": SMALL + " " + words})
    assert e.value.code == 15
    assert line in capfd.readouterr().err
    assert os.listdir(workdir) == []


def test_walls_that_meet_three_at_an_edge_end_with_code_15(workdir, capfd, data):
    """Two boxes, every face a wall, the square between them too: the first layer failed its check
    at any first height, advising a smaller one. The arrays road refuses the walls as the host
    does, before any work, naming them, with no advice on the spacing."""
    with pytest.raises(pykro.Error) as e:
        adapt(pykro.read_mesh(str(data / "two-boxes.mesh")),
              {"options": SMALL + " -hmax 0.06 -bl-surf-ids 1,2 -bl-max-layer 10 "
                                  "-bl-initial-spacing 0.002"})
    assert e.value.code == 15
    said = capfd.readouterr()
    assert ("-bl-surf-ids NAMES WALLS THAT MEET THREE OR MORE AT AN EDGE (SURFACES 1 AND 2, AT"
            in said.err)
    assert "GIVE A SMALLER -bl-initial-spacing" not in said.out + said.err
    assert os.listdir(workdir) == []


def test_a_damaged_step_model_ends_with_the_file_code_and_the_interpreter_lives(workdir, data):
    """A reference to no entity made the STEP transfer follow a null handle, in the caller's
    process: the interpreter died. Now the call raises the file code and writes nothing."""
    text = (data / "occ-box.step").read_text()
    (workdir / "bad.step").write_text(text.replace("#245 = VECTOR('',#246", "#245 = VEC7OR('',#246"))
    run = run_python("import pykro\n"
                     "try:\n"
                     "    pykro.adapt_mesh({}, {'options': '-imem 1 -cad bad.step -hmax 0.5'})\n"
                     "except pykro.Error as e:\n"
                     "    print('code', e.code)\n", workdir)
    assert run.returncode == 0, run.stdout[-2000:] + run.stderr
    assert "code 14" in run.stdout
    # Said once, where errors go; the file was opened and read, so nothing says it cannot be.
    assert run.stderr.count("bad.step: THE STEP READER REPORTS FAILURES") == 1, run.stderr
    assert "bad.step: THE STEP READER REPORTS FAILURES" not in run.stdout
    assert "CANNOT OPEN FILE" not in run.stdout + run.stderr
    assert sorted(os.listdir(workdir)) == ["bad.step"]


def test_a_cad_model_without_a_mesh_is_meshed(workdir, data):
    """An empty mesh and a CAD model: the box comes back as a closed surface, normals outward,
    the files written as the host writes them, and the same mesh the host gives."""
    import shutil
    shutil.copy(data / "box.brep", "box.brep")
    r = pykro.adapt_mesh({}, {"options": SMALL + " -cad box.brep -hmax 0.25"})
    xyz, tri = r["xyz"], r["Triangles"][:, :3]
    assert sorted(set(r["Triangles"][:, 3])) == [1, 2, 3, 4, 5, 6]
    directed = {}
    for t in tri:
        for j in range(3):
            e = (int(t[j]), int(t[(j + 1) % 3]))
            directed[e] = directed.get(e, 0) + 1
    assert all(n == 1 and directed.get((b, a)) == 1 for (a, b), n in directed.items())
    edges = {tuple(sorted(e)) for e in directed}
    assert len(xyz) - len(edges) + len(tri) == 2
    a, b, c = (xyz[tri[:, k] - 1] for k in range(3))
    assert abs(np.einsum("ij,ij->i", a, np.cross(b, c)).sum() / 6 - 1.0) < 1e-12
    assert os.path.exists("box.meshb") and os.path.exists("box.solb")
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    run = subprocess.run([host, "-cad", "box.brep", "-hmax", "0.25", "-out", "line",
                          *SMALL.split()], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    line = pykro.read_mesh("line.meshb")
    np.testing.assert_array_equal(r["xyz"], line["xyz"])
    np.testing.assert_array_equal(r["Triangles"], line["Triangles"])


@pytest.mark.parametrize("k", [2, 3])
def test_a_cad_model_meshed_at_degree_k_returns_its_curved_surface(workdir, data, k):
    """"-pk k" with a CAD model: the curved triangles and lines come back as the curved file
    the host writes holds them, every point a vertex or a node of them, all on the sphere; the
    straight surface is written beside it."""
    import shutil
    shutil.copy(data / "sphere.brep", "sphere.brep")
    r = pykro.adapt_mesh({}, {"options": SMALL + f" -cad sphere.brep -hmax 0.5 -pk {k}"})
    tri, lines = f"TrianglesP{k}", f"EdgesP{k}"
    assert sorted(r) == sorted(["xyz", "VertexReferences", tri, lines, "Corners", "metric"])
    assert sorted(os.listdir(workdir)) == ["sphere.brep", "sphere.curved.meshb", "sphere.meshb",
                                           "sphere.solb"]
    curved = pykro.read_mesh("sphere.curved.meshb")
    for key in ("xyz", tri, lines):
        np.testing.assert_array_equal(r[key], curved[key])
    nodes = (k + 1) * (k + 2) // 2
    assert r[tri].shape[1] == nodes + 1 and r[lines].shape[1] == k + 2
    # Every point belongs to a curved triangle, and there are as many as the straight surface
    # has vertices plus k - 1 nodes a side and (k - 1)(k - 2) / 2 inside a triangle.
    assert np.setdiff1d(np.arange(1, len(r["xyz"]) + 1), r[tri][:, :nodes].ravel()).size == 0
    t = r[tri][:, :3]
    sides = {tuple(sorted((int(a[j]), int(a[(j + 1) % 3])))) for a in t for j in range(3)}
    assert len(r["xyz"]) == (len(np.unique(t)) + (k - 1) * len(sides) +
                             (k - 1) * (k - 2) // 2 * len(t))
    assert np.abs(np.linalg.norm(r["xyz"], axis=1) - 1).max() < 1e-8
    assert len(r["metric"]) == len(r["xyz"])


def p2_jacobian_coefficients(xy, t):
    """Bezier coefficients of the Jacobian of P2 triangles t (vertices, nodes of (1,2), (2,3),
    (3,1)): the values at the vertices and 2 J(mid) - (J(a) + J(b)) / 2 on the edges."""
    x = xy[t[:, :6] - 1]

    def jac(u, v):
        w = 1 - u - v
        du = np.array([4 * u - 1, 0, -(4 * w - 1), 4 * v, -4 * v, 4 * (w - u)])
        dv = np.array([0, 4 * v - 1, -(4 * w - 1), 4 * u, 4 * (w - v), -4 * u])
        xu = np.einsum("k,nkc->nc", du, x)
        xv = np.einsum("k,nkc->nc", dv, x)
        return xu[:, 0] * xv[:, 1] - xv[:, 0] * xu[:, 1]

    j0, j1, j2 = jac(1, 0), jac(0, 1), jac(0, 0)
    return np.stack([j0, j1, j2, 2 * jac(.5, .5) - (j0 + j1) / 2,
                     2 * jac(0, .5) - (j1 + j2) / 2, 2 * jac(.5, 0) - (j2 + j0) / 2], axis=1)


def test_curved_road_returns_p2_triangles_of_the_square(workdir, data):
    m = pykro.read_mesh(str(data / "square.mesh"))
    m["metric"] = np.tile([400.0, 0, 400, 0, 0, 400], (len(m["xyz"]), 1))
    r = pykro.adapt_mesh(m, {"options": SMALL + " -pk 2"})
    t = r["TrianglesP2"]
    xy = r["xyz"][:, :2]
    assert t.shape[1] == 7 and len(t) > 300
    assert "Triangles" not in r
    assert (p2_jacobian_coefficients(xy, t) > 0).all()
    # Every point is a vertex or a node of a curved triangle.
    assert np.setdiff1d(np.arange(1, len(xy) + 1), t[:, :6].ravel()).size == 0
    # Green's formula along the curved sides, exact with three Gauss points.
    g = 0.5 + np.sqrt(0.15) * np.array([-1.0, 0, 1])
    w = np.array([5.0, 8, 5]) / 18
    area = 0.0
    for a, n, b in ((0, 3, 1), (1, 4, 2), (2, 5, 0)):
        pa, pn, pb = xy[t[:, a] - 1], xy[t[:, n] - 1], xy[t[:, b] - 1]
        for u, wq in zip(g, w):
            p = (1 - u) * (1 - 2 * u) * pa + 4 * u * (1 - u) * pn + u * (2 * u - 1) * pb
            d = (4 * u - 3) * pa + (4 - 8 * u) * pn + (4 * u - 1) * pb
            area += wq * 0.5 * np.sum(p[:, 0] * d[:, 1] - p[:, 1] * d[:, 0])
    assert area == pytest.approx(1.0, abs=1e-12)
    e = r["EdgesP2"]
    ends = xy[e[:, :3] - 1]
    # Each on a side, with its side's reference (y = 0, x = 1, y = 1, x = 0: 1 to 4).
    side = np.zeros(len(e), int)
    for c, s, ref in ((1, 0.0, 1), (0, 1.0, 2), (1, 1.0, 3), (0, 0.0, 4)):
        side[(np.abs(ends[:, :, c] - s) < 1e-12).all(axis=1)] = ref
    assert (side > 0).all() and (e[:, 3] == side).all()
    assert np.linalg.norm(ends[:, 1] - ends[:, 0], axis=1).sum() == pytest.approx(4.0, abs=1e-12)
    assert len(r["metric"]) == len(xy)


def warnings_of(text):
    return [l for l in text.splitlines() if "## WARNING: DRAVIK" in l]


@pytest.mark.parametrize("words, metric, warned", [
    ("", False, "NO SIZE GIVEN"),
    ("-hmax 0.3 -npart 2", False, "THIS RUN IS SERIAL"),
    ("-hmax 0.3 -nosplit -pthread -numdom 2 2 -itf-ref 8 -split-with bfs", False,
     "-nosplit -pthread -numdom -split-with -itf-ref: THIS RUN IS SERIAL"),
    ("-hmax 0.3", False, None),
    ("-hmax 0.3 -hmin 0.1", False, "-hmin 0.1 BOUNDS NOTHING"),
    ("-hmax 0.3 -hmin 0.1", True, None),
    ("", True, None),
])
def test_module_warns_where_the_host_warns(workdir, capfd, data, words, metric, warned):
    """The same run through the module and the command line prints the same warnings."""
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    m = pykro.read_mesh(str(data / "cube.mesh"))
    pykro.write_mesh(m, "in.mesh")
    met = ["-met", str(data / "cube.sol")] if metric else []
    run = subprocess.run([host, "-in", "in", "-out", "line", *SMALL.split(), *met, *words.split()],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    if metric:
        m["metric"] = pykro.read_sol(str(data / "cube.sol"))
    capfd.readouterr()
    pykro.adapt_mesh(m, {"options": f"{SMALL} {words}"})
    got = warnings_of(capfd.readouterr().err)
    assert got == warnings_of(run.stderr)
    assert any(warned in l for l in got) if warned else got == []


def test_required_vertices_are_kept_as_the_host_keeps_them(workdir, data):
    """The file's required vertices (two inside the cube, one on a face) reach the run from the
    dictionary as the host reads them from the file: both give the same mesh, which keeps the
    three where they were. Without them the coarsening drops them."""
    host = os.environ.get("DRAVIK_HOST")
    if not host:
        pytest.skip("no command-line host named")
    words = ["-hmax", "0.4", *SMALL.split()]
    run = subprocess.run([host, "-in", str(data / "cube-required.mesh"), "-out", "line.mesh",
                          *words], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    line = pykro.read_mesh("line.mesh")
    m = pykro.read_mesh(str(data / "cube-required.mesh"))
    r = pykro.adapt_mesh(m, {"options": " ".join(words)})
    assert sorted(r) == sorted(list(line) + ["metric"])
    for key in line:
        np.testing.assert_array_equal(r[key], line[key], err_msg=key)
    check_valid(r)
    kept = m["xyz"][m["RequiredVertices"] - 1]
    np.testing.assert_array_equal(np.unique(r["xyz"][r["RequiredVertices"] - 1], axis=0),
                                  np.unique(kept, axis=0))
    # The oracle's other side: the same run without the list keeps none of the three.
    bare = pykro.adapt_mesh({k: v for k, v in m.items() if k != "RequiredVertices"},
                            {"options": " ".join(words)})
    assert "RequiredVertices" not in bare
    assert not any((bare["xyz"] == p).all(axis=1).any() for p in kept)


@pytest.mark.skipif(bool(os.environ.get("DRAVIK_TEST_SANITIZED")),
                    reason="the sanitizer's allocator keeps pages of its own")
def test_runs_after_the_first_keep_only_what_the_mesh_fills(workdir):
    """At -imem 3 the arrays reserve some 280 MB for the 141-vertex cube, of which the mesh
    fills a few: the second and third runs of a process touch no more than the first."""
    code = (
        "import contextlib, io, pykro\n"
        "def kib(key):\n"
        "    for l in open('/proc/self/status'):\n"
        "        if l.startswith(key + ':'):\n"
        "            return int(l.split()[1])\n"
        f"m = pykro.read_mesh({str(DATA / 'cube.mesh')!r})\n"
        f"m['metric'] = pykro.read_sol({str(DATA / 'cube.sol')!r})\n"
        "for i in range(3):\n"
        "    with contextlib.redirect_stdout(io.StringIO()):\n"
        "        pykro.adapt_mesh(m, {'options': '-imem 3'})\n"
        "    print(kib('VmRSS'), kib('VmHWM'))\n")
    run = run_python(code, workdir)
    assert run.returncode == 0, run.stderr
    rss, peak = np.array([l.split() for l in run.stdout.split("\n") if l], dtype=int).T
    # In KiB: the first run's peak and what it leaves, give or take 40 MB.
    assert (peak[1:] < peak[0] + 40000).all(), (rss, peak)
    assert (rss[1:] < rss[0] + 40000).all(), (rss, peak)
