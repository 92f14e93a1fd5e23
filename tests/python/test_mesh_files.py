# read_mesh, read_sol and write_mesh: files to arrays and back, and their refusals.
import os
import struct

import numpy as np
import pytest

import pykro


def small_tet_mesh(int_type=np.int32):
    """One tetrahedron with its four faces, two edges and a corner."""
    return {
        "xyz": np.array([[0.0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]),
        "Tetrahedra": np.array([[1, 2, 3, 4, 7]], dtype=int_type),
        "Triangles": np.array([[1, 3, 2, 1], [1, 2, 4, 2], [2, 3, 4, 3], [1, 4, 3, 4]],
                              dtype=int_type),
        "Edges": np.array([[1, 2, 5], [2, 3, 6]], dtype=int_type),
        "Corners": np.array([1], dtype=int_type),
    }


def test_read_mesh_of_the_cube(data):
    m = pykro.read_mesh(str(data / "cube.mesh"))
    assert list(m) == ["xyz", "VertexReferences", "Triangles", "Tetrahedra", "Edges"]
    assert m["xyz"].shape == (141, 3) and m["xyz"].dtype == np.float64
    for key, shape in (("Triangles", (254, 4)), ("Tetrahedra", (390, 5)), ("Edges", (48, 3))):
        assert m[key].shape == shape and m[key].dtype == np.int32
    assert m["xyz"].min() == 0.0 and m["xyz"].max() == 1.0
    assert sorted(set(m["Triangles"][:, 3])) == [1, 2, 3, 4, 5, 6]
    assert m["Tetrahedra"][:, :4].min() == 1 and m["Tetrahedra"][:, :4].max() == 141
    for a in m.values():
        assert a.flags.c_contiguous and a.flags.writeable and a.flags.owndata


def test_read_sol_of_the_cube_in_file_order(data):
    s = pykro.read_sol(str(data / "cube.sol"))
    assert s.shape == (141, 6) and s.dtype == np.float64
    np.testing.assert_array_equal(s[0], [11.2623703087, 0, 100, 0, 0, 100])


@pytest.mark.parametrize("ext", [".meshb", ".mesh"])
def test_written_mesh_and_metric_read_back_equal(data, workdir, ext):
    m = pykro.read_mesh(str(data / "cube.mesh"))
    met = pykro.read_sol(str(data / "cube.sol"))
    met[:, 1] = np.linspace(-1, 1, len(met))  # off-diagonal terms keep their place
    m["metric"] = met
    pykro.write_mesh(m, "cube.o" + ext)
    back = pykro.read_mesh("cube.o" + ext)
    assert list(back) == ["xyz", "VertexReferences", "Triangles", "Tetrahedra", "Edges"]
    for key in back:
        np.testing.assert_array_equal(back[key], m[key])
    sol = "cube.o" + (".solb" if ext == ".meshb" else ".sol")
    # ASCII reals are printed to the file's precision, binary ones copied.
    np.testing.assert_allclose(pykro.read_sol(sol), met, rtol=0 if ext == ".meshb" else 1e-14)
    assert sorted(os.listdir(workdir)) == sorted(["cube.o" + ext, sol])
    # The version the host writes for a mesh of this size, which the common readers take (they
    # were written as 3).
    for name in ("cube.o" + ext, sol):
        assert file_version(name) == 2, name


def file_version(path):
    """The version of a mesh or solution file, ASCII or binary."""
    with open(path, "rb") as f:
        head = f.read(64)
    if path.endswith("b"):
        return struct.unpack_from("<ii", head, 0)[1]
    words = head.split()
    assert words[0] == b"MeshVersionFormatted"
    return int(words[1])


def vertices_block(path):
    """The Vertices section of an ASCII mesh file, one row of numbers per vertex."""
    words = open(path).read().split()
    at = words.index("Vertices")
    n = int(words[at + 1])
    dim = int(words[words.index("Dimension") + 1])
    return np.array(words[at + 2:at + 2 + n * (dim + 1)], dtype=float).reshape(n, dim + 1)


@pytest.mark.parametrize("ext", [".mesh", ".meshb"])
def test_read_write_round_trip_keeps_vertex_references(data, workdir, ext):
    original = vertices_block(data / "cube.mesh")
    m = pykro.read_mesh(str(data / "cube.mesh"))
    np.testing.assert_array_equal(m["VertexReferences"], original[:, 3])
    assert m["VertexReferences"].dtype == np.int32 and len(set(original[:, 3])) > 1
    pykro.write_mesh(m, "back" + ext)
    if ext == ".mesh":
        np.testing.assert_array_equal(vertices_block("back.mesh"), original)
    back = pykro.read_mesh("back" + ext)
    assert list(back) == list(m)
    for key in m:
        np.testing.assert_array_equal(back[key], m[key])


# What the host reads and writes beside the elements: the vertices it must keep, and the lists of
# edges a file marks (entries of "Edges", from 1).
REQUIRED = {"RequiredVertices": [130, 133, 116], "Ridges": list(range(1, 48, 4)),
            "RequiredEdges": [5, 17]}


@pytest.mark.parametrize("ext", [".mesh", ".meshb"])
def test_required_vertices_ridges_and_required_edges_make_the_round_trip(data, workdir, ext):
    m = pykro.read_mesh(str(data / "cube-required.mesh"))
    for key, values in REQUIRED.items():
        np.testing.assert_array_equal(m[key], values)
        assert m[key].dtype == np.int32 and m[key].ndim == 1
    pykro.write_mesh(m, "back" + ext)
    back = pykro.read_mesh("back" + ext)
    assert list(back) == list(m)
    for key in m:
        np.testing.assert_array_equal(back[key], m[key])


def test_keywords_read_mesh_leaves_out_are_named(workdir, capfd):
    write_text("n.mesh", "MeshVersionFormatted 2\nDimension 3\nVertices\n3\n0 0 0 0\n1 0 0 0\n"
               "0 1 0 0\nTriangles\n1\n1 2 3 1\nNormals\n2\n0 0 1\n0 0 1\n"
               "NormalAtVertices\n2\n1 1\n2 2\nEnd\n")
    m = pykro.read_mesh("n.mesh")
    assert list(m) == ["xyz", "VertexReferences", "Triangles"]
    # On standard error, as the host's warnings about what it leaves out of a file.
    out, err = capfd.readouterr()
    for key in ("Normals", "NormalAtVertices"):
        assert f"  ** warning : pykro: read_mesh leaves out {key} (2 lines) of n.mesh " in err
    assert "** warning" not in out


def header_version(path):
    """The MeshVersionFormatted of a mesh or solution file, ASCII or binary."""
    with open(path, "rb") as f:
        head = f.read(8)
    if path.endswith("b"):
        return struct.unpack("<ii", head)[1]
    words = open(path).read().split()
    return int(words[words.index("MeshVersionFormatted") + 1])


def test_files_take_the_version_the_host_writes(data, workdir):
    """A mesh the size of the cube goes into a version-2 file, as the host writes it: readers
    that stop at version 2 take it (version 3 only widens the positions of big files)."""
    m = pykro.read_mesh(str(data / "cube.mesh"))
    m["metric"] = pykro.read_sol(str(data / "cube.sol"))
    for ext in (".mesh", ".meshb"):
        pykro.write_mesh(m, "w" + ext)
    host = os.environ.get("DRAVIK_HOST")
    expected = {".mesh": 2, ".sol": 2, ".meshb": 2, ".solb": 2}
    if host:
        import shutil
        import subprocess
        shutil.copy(data / "cube.mesh", "cube.mesh")
        for out in ("h.mesh", "h.meshb"):
            run = subprocess.run([host, "-in", "cube", "-hmax", "0.5", "-imem", "1", "-out", out],
                                 capture_output=True, text=True, timeout=120)
            assert run.returncode == 0, run.stderr
        expected = {ext: header_version("h" + ext) for ext in expected}
    assert expected == {".mesh": 2, ".sol": 2, ".meshb": 2, ".solb": 2}
    for ext, version in expected.items():
        assert header_version("w" + ext) == version, ext


def test_vertex_references_of_a_wrong_shape_are_refused(workdir):
    m = small_tet_mesh()
    m["VertexReferences"] = np.array([1, 2, 3], dtype=np.int32)
    with pytest.raises(ValueError, match="VertexReferences"):
        pykro.write_mesh(m, "t.mesh")
    assert os.listdir(workdir) == []


def test_two_dimensional_mesh(workdir):
    xy = np.array([[0.0, 0], [1, 0], [1, 1], [0, 1]])
    tri = np.array([[1, 2, 3, 1], [1, 3, 4, 2]], dtype=np.int32)
    metric = np.tile([4.0, 0.5, 9.0], (4, 1))
    # "xy" decides the dimension, whatever else the dictionary holds.
    pykro.write_mesh({"xy": xy, "xyz": np.zeros((3, 3)), "Triangles": tri, "metric": metric},
                     "sq.meshb")
    back = pykro.read_mesh("sq.meshb")
    assert list(back) == ["xy", "VertexReferences", "Triangles"]
    np.testing.assert_array_equal(back["VertexReferences"], [0, 0, 0, 0])
    np.testing.assert_array_equal(back["xy"], xy)
    np.testing.assert_array_equal(back["Triangles"], tri)
    np.testing.assert_array_equal(pykro.read_sol("sq.solb"), metric)


def test_corners_hexahedra_and_quadrilaterals_are_written(workdir):
    m = small_tet_mesh()
    m["Corners"] = np.array([[2, 99], [4, 99]], dtype=np.int32)  # first column only
    m["Quadrilaterals"] = np.array([[1, 2, 3, 4, 9]], dtype=np.int32)
    m["Hexahedra"] = np.array([[1, 2, 3, 4, 1, 2, 3, 4, 8]], dtype=np.int32)
    pykro.write_mesh(m, "t.mesh")
    text = open("t.mesh").read()
    assert "Quadrilaterals" in text and "Hexahedra" in text
    back = pykro.read_mesh("t.mesh")
    np.testing.assert_array_equal(back["Corners"], [2, 4])
    assert back["Corners"].ndim == 1


def test_second_order_keys_are_written_and_read_back(workdir):
    """The curved road's keys: a P2 triangle of the unit square's lower half, one curved side."""
    m = {
        "xy": np.array([[0.0, 0], [1, 0], [0, 1], [0.5, -0.1], [0.5, 0.5], [0, 0.5]]),
        "TrianglesP2": np.array([[1, 2, 3, 4, 5, 6, 2]], dtype=np.int32),
        "EdgesP2": np.array([[1, 2, 4, 1]], dtype=np.int32),
    }
    pykro.write_mesh(m, "p2.mesh")
    text = open("p2.mesh").read().split()
    assert "TrianglesP2" in text and "EdgesP2" in text
    back = pykro.read_mesh("p2.mesh")
    assert list(back) == ["xy", "VertexReferences", "TrianglesP2", "EdgesP2"]
    for key in ("xy", "TrianglesP2", "EdgesP2"):
        np.testing.assert_array_equal(back[key], m[key])


@pytest.mark.parametrize("k", [3, 4])
def test_curved_cad_output_of_degree_k_reads_and_writes_back_whole(data, workdir, k):
    """The CAD road's degree-3 and -4 surface: its elements come under their keys, equal to
    what an independent reader finds, and the file written back holds them again."""
    import shutil

    import curved_checks as cc
    shutil.copy(data / "sphere.brep", "sphere.brep")
    pykro.adapt_mesh({}, {"options": f"-imem 1 -cad sphere.brep -pk {k} -out c"})
    m = pykro.read_mesh("c.curved.meshb")
    nodes = (k + 1) * (k + 2) // 2
    assert m[f"TrianglesP{k}"].shape[1] == nodes + 1 and m[f"EdgesP{k}"].shape[1] == k + 2
    ver, deg, tri = cc.read_meshb("c.curved.meshb")
    assert deg == k
    np.testing.assert_array_equal(m[f"TrianglesP{k}"][:, :nodes] - 1, tri)
    np.testing.assert_array_equal(m["xyz"], ver)
    pykro.write_mesh(m, "back.meshb")
    back = pykro.read_mesh("back.meshb")
    assert list(back) == list(m)
    for key in m:
        np.testing.assert_array_equal(back[key], m[key])
    assert cc.read_meshb("back.meshb")[1] == k


def test_a_key_write_mesh_does_not_write_is_refused_naming_it(workdir):
    for key in ("Trianglesp2", "Polyhedra"):
        with pytest.raises(pykro.InputError) as e:
            pykro.write_mesh(dict(small_tet_mesh(), **{key: np.ones((1, 6), np.int32)}), "t.meshb")
        assert e.value.key == key and f'unknown mesh key "{key}"' in str(e.value)
    assert os.listdir(workdir) == []
    # The fields of an adaptation are taken and not written.
    m = small_tet_mesh()
    pykro.write_mesh(dict(m, solution=np.ones(4), sensor=np.ones(4)), "t.meshb")
    assert sorted(os.listdir(workdir)) == ["t.meshb"]


def test_int64_arrays_within_32_bits_are_written(workdir):
    pykro.write_mesh(small_tet_mesh(np.int64), "t.meshb")
    back = pykro.read_mesh("t.meshb")
    for key, value in small_tet_mesh().items():
        np.testing.assert_array_equal(back[key], value)


def write_text(name, body):
    with open(name, "w") as f:
        f.write(body)


def test_single_precision_file_widens_to_double(workdir):
    # A binary version-1 file: 4-byte words, reals in single precision.
    words = struct.pack("<5i", 1, 1, 3, 20, 3)                 # byte order, version, Dimension
    words += struct.pack("<3i", 4, 64, 2)                      # Vertices, next keyword, count
    words += struct.pack("<3fi3fi", 0.1, 0.2, 0.3, 0, 1, 2, 3, 0)
    words += struct.pack("<2i", 54, 0)                         # End
    with open("v1.meshb", "wb") as f:
        f.write(words)
    m = pykro.read_mesh("v1.meshb")
    np.testing.assert_array_equal(m["xyz"], np.float32([[0.1, 0.2, 0.3], [1, 2, 3]]))
    assert m["xyz"].dtype == np.float64


def test_version_4_integers(workdir):
    body = ("MeshVersionFormatted 4\nDimension 3\nVertices\n3\n0 0 0 0\n1 0 0 0\n0 1 0 0\n"
            "Triangles\n1\n1 2 3 %d\nEnd\n")
    write_text("v4.mesh", body % 7)
    np.testing.assert_array_equal(pykro.read_mesh("v4.mesh")["Triangles"], [[1, 2, 3, 7]])
    # A 64-bit value is refused, never cut to its low 32 bits.
    write_text("big.mesh", body % (2**32 + 7))
    with pytest.raises(ValueError, match="32-bit"):
        pykro.read_mesh("big.mesh")


def test_read_sol_puts_fields_side_by_side(workdir):
    write_text("f.sol", "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n2\n2 1 2\n"
               "1 2 3 4\n5 6 7 8\nEnd\n")
    np.testing.assert_array_equal(pykro.read_sol("f.sol"), [[1, 2, 3, 4], [5, 6, 7, 8]])


def test_read_sol_of_a_file_without_solution_is_empty(data):
    assert pykro.read_sol(str(data / "cube.mesh")).shape == (0, 0)


@pytest.mark.parametrize("method", [pykro.read_mesh, pykro.read_sol])
def test_missing_file_raises_file_not_found(workdir, capfd, method):
    with pytest.raises(FileNotFoundError):
        method("nowhere.meshb")
    # An error line: where errors go.
    assert "** error : pykro: cannot open" in capfd.readouterr().err


def test_existing_file_of_another_kind_raises_os_error(workdir):
    write_text("case.txt", "hello\n")
    with pytest.raises(OSError):
        pykro.read_mesh("case.txt")


def test_binary_bytes_in_a_text_mesh_are_no_number(data):
    # The z of vertex 5 written as the raw bytes of the integer 6: read as 6, it folded the plane.
    with pytest.raises(OSError, match="cannot read Vertices"):
        pykro.read_mesh(str(data / "square-nul.mesh"))
    assert len(pykro.read_mesh(str(data / "square.mesh"))["xyz"]) == 145


def test_write_mesh_to_another_extension_raises(workdir, capfd):
    with pytest.raises(OSError):
        pykro.write_mesh(small_tet_mesh(), "case.txt")
    err = capfd.readouterr().err
    assert "  ** error : pykro: cannot create file case.txt, valid extensions are .mesh or .meshb" in err
    assert os.listdir(workdir) == []


def test_write_mesh_into_a_missing_folder_raises(workdir):
    with pytest.raises(FileNotFoundError):
        pykro.write_mesh(small_tet_mesh(), "no/such/folder/t.meshb")


def test_write_mesh_refuses_a_non_dictionary(workdir, capfd):
    with pytest.raises(TypeError):
        pykro.write_mesh([1, 2], "t.meshb")
    assert "Please provide a dictionary on input to write a mesh" in capfd.readouterr().err


def bad_dictionaries():
    base = small_tet_mesh()
    cases = {
        "no coordinates": ({k: v for k, v in base.items() if k != "xyz"}, pykro.InputError),
        "narrow coordinates": (dict(base, xyz=np.zeros((4, 2))), pykro.InputError),
        "narrow triangles":
            (dict(base, Triangles=np.ones((4, 3), np.int32)), pykro.InputError),
        "one-dimensional edges": (dict(base, Edges=np.ones(3, np.int32)), pykro.InputError),
        "vertex out of range":
            (dict(base, Edges=np.array([[1, 5, 1]], np.int32)), pykro.InputError),
        "64-bit value":
            (dict(base, Edges=np.array([[1, 2, 2**40]], np.int64)), pykro.InputError),
        "real elements": (dict(base, Tetrahedra=np.ones((1, 5))), TypeError),
        "metric of 3 columns in 3D": (dict(base, metric=np.ones((4, 3))), pykro.InputError),
        "metric of wrong rows": (dict(base, metric=np.ones((5, 6))), pykro.InputError),
        # No reader takes such a file back.
        "NaN coordinate": (dict(base, xyz=base["xyz"] * [1, 1, np.nan]), pykro.InputError),
        "infinite plane coordinate": (dict(xy=np.array([[0.0, 0], [1, 0], [0, np.inf]]),
                                           Triangles=np.array([[1, 2, 3, 1]], np.int32)),
                                      pykro.InputError),
    }
    return [pytest.param(d, e, id=k) for k, (d, e) in cases.items()]


@pytest.mark.parametrize("mesh, error", bad_dictionaries())
def test_write_mesh_refuses_before_writing(workdir, mesh, error):
    with pytest.raises(error):
        pykro.write_mesh(mesh, "t.meshb")
    assert os.listdir(workdir) == []


def test_write_mesh_names_the_coordinate_that_is_not_finite(workdir):
    m = small_tet_mesh()
    m["xyz"][2, 1] = np.nan
    with pytest.raises(pykro.InputError) as e:
        pykro.write_mesh(m, "t.mesh")
    assert e.value.key == "xyz" and "row 3 holds nan; coordinates must be finite" in str(e.value)
    # Finite coordinates beside the ones written (a fourth column) are written as ever.
    m["xyz"] = np.column_stack([small_tet_mesh()["xyz"], np.full(4, np.nan)])
    pykro.write_mesh(m, "t.mesh")
    np.testing.assert_array_equal(pykro.read_mesh("t.mesh")["xyz"], small_tet_mesh()["xyz"])


@pytest.mark.parametrize("key, values, edges, message", [
    ("RequiredVertices", [2, 5], True, "row 2 names vertex 5, not in [1, 4]"),
    ("Ridges", [1, 3], True, "row 2 names edge 3, not in [1, 2]"),
    ("RequiredEdges", [1], False, "row 1 names edge 1, not in [1, 0]"),
])
def test_lists_name_vertices_or_edges_of_the_mesh(workdir, key, values, edges, message):
    """A list of vertices names vertices of "xyz", a list of edges entries of "Edges"."""
    m = small_tet_mesh()
    if not edges:
        del m["Edges"]
    with pytest.raises(pykro.InputError) as e:
        pykro.write_mesh(dict(m, **{key: np.array(values, np.int32)}), "t.meshb")
    assert e.value.key == key and message in str(e.value)
    assert os.listdir(workdir) == []


def test_metric_name_follows_the_first_mesh_extension(workdir, capfd):
    os.mkdir("run.mesh.d")
    m = small_tet_mesh()
    m["metric"] = np.tile([1.0, 0, 1, 0, 0, 1], (4, 1))
    pykro.write_mesh(m, "run.mesh.d/case.meshb")
    # Files, and not a line on either stream.
    assert capfd.readouterr() == ("", "")
    assert os.path.exists("run.solb") and os.path.exists("run.mesh.d/case.meshb")


def test_metric_name_of_any_length(workdir):
    folder = "/".join(["d" * 200] * 3)
    os.makedirs(folder)
    m = small_tet_mesh()
    m["metric"] = np.tile([1.0, 0, 1, 0, 0, 1], (4, 1))
    pykro.write_mesh(m, folder + "/case.mesh")
    np.testing.assert_array_equal(pykro.read_sol(folder + "/case.sol"), m["metric"])


def tree(folder):
    """Every file under folder with its bytes, and every folder."""
    out = {}
    for root, dirs, files in os.walk(folder):
        out.update({os.path.join(root, d): "folder" for d in dirs})
        for f in files:
            with open(os.path.join(root, f), "rb") as fh:
                out[os.path.join(root, f)] = fh.read()
    return out


@pytest.mark.parametrize("earlier", [False, True], ids=["no earlier files", "earlier files"])
def test_mesh_and_metric_are_replaced_together_or_not_at_all(workdir, earlier):
    m = small_tet_mesh()
    m["metric"] = np.tile([1.0, 0, 1, 0, 0, 1], (4, 1))
    if earlier:
        pykro.write_mesh(dict(m, xyz=m["xyz"] * 2, metric=m["metric"] * 3), "t.meshb")
        os.rename("t.solb", "earlier.solb")
    os.mkdir("t.solb")  # the metric's name is taken by a folder
    if earlier:
        os.rename("earlier.solb", "t.solb/earlier.solb")
    before = tree(workdir)
    with pytest.raises(pykro.Error) as e:
        pykro.write_mesh(m, "t.meshb")
    assert e.value.code == 14 and "t.solb" in str(e.value)
    assert isinstance(e.value.__cause__, IsADirectoryError)
    # Neither name changed and no temporary file is left.
    assert tree(workdir) == before
