# Every element kind of the mesh files comes out of read_mesh under its keyword and goes back
# into a file through write_mesh: hybrid and high-order meshes keep their elements. A file of
# a kind pykro cannot hold as rows is refused naming its keyword.
import numpy as np
import pytest

import pykro


def _tet(k):
    return (k + 1) * (k + 2) * (k + 3) // 6


def _prism(k):
    return (k + 1) * (k + 1) * (k + 2) // 2


def _pyramid(k):
    return (k + 1) * (k + 2) * (2 * k + 3) // 6


# Nodes of one element of each kind, from the element's own geometry: a degree-k quadrilateral
# (hexahedron) holds (k + 1)^2 ((k + 1)^3) nodes, and so on.
NODES = {
    "Quadrilaterals": 4, "Prisms": 6, "Pyramids": 5, "Hexahedra": 8,
    "QuadrilateralsQ2": 9, "QuadrilateralsQ3": 16, "QuadrilateralsQ4": 25,
    "TetrahedraP2": _tet(2), "TetrahedraP3": _tet(3), "TetrahedraP4": _tet(4),
    "PyramidsP2": _pyramid(2), "PyramidsP3": _pyramid(3), "PyramidsP4": _pyramid(4),
    "PrismsP2": _prism(2), "PrismsP3": _prism(3), "PrismsP4": _prism(4),
    "HexahedraQ2": 27, "HexahedraQ3": 64, "HexahedraQ4": 125,
}
NV = 130


def rows_of(kind, n=2):
    """n rows of the kind: its nodes (vertex numbers 1..NV) and a reference."""
    k = NODES[kind]
    return np.array([[(7 * r + 3 * j) % NV + 1 for j in range(k)] + [10 + r] for r in range(n)],
                    dtype=np.int32)


def mesh_text(sections):
    """An ASCII mesh file: NV vertices on a line, then each (keyword, rows) section."""
    out = ["MeshVersionFormatted 2", "Dimension 3", "Vertices", str(NV)]
    out += [f"{0.01 * i} {0.02 * i} {0.03 * i} 0" for i in range(NV)]
    for key, rows in sections:
        out += [key, str(len(rows))] + [" ".join(map(str, r)) for r in rows]
    return "\n".join(out + ["End", ""])


def section_of(path, key, width):
    """The rows of a keyword's section of an ASCII mesh file, read from its words."""
    words = open(path).read().split()
    at = words.index(key)
    n = int(words[at + 1])
    return np.array(words[at + 2:at + 2 + n * width], dtype=np.int64).reshape(n, width)


@pytest.mark.parametrize("kind", sorted(NODES))
def test_each_kind_is_read_and_written_back_under_its_keyword(workdir, kind):
    tri = np.array([[1, 2, 3, 5], [2, 3, 4, 6]], dtype=np.int32)
    rows = rows_of(kind)
    with open("k.mesh", "w") as f:
        f.write(mesh_text([("Triangles", tri), (kind, rows)]))
    m = pykro.read_mesh("k.mesh")
    assert list(m) == ["xyz", "VertexReferences", "Triangles", kind]
    assert m[kind].dtype == np.int32 and m[kind].shape == (2, NODES[kind] + 1)
    np.testing.assert_array_equal(m[kind], rows)
    np.testing.assert_array_equal(m["Triangles"], tri)
    pykro.write_mesh(m, "back.mesh")
    np.testing.assert_array_equal(section_of("back.mesh", kind, NODES[kind] + 1), rows)
    pykro.write_mesh(m, "back.meshb")
    back = pykro.read_mesh("back.meshb")
    assert list(back) == list(m)
    np.testing.assert_array_equal(back[kind], rows)


def test_a_hybrid_mesh_keeps_its_hexahedra_and_quadrilaterals(data, workdir):
    """The eight hexahedra of the 2 x 2 x 2 box and the 24 quadrilaterals of its boundary, as
    the file holds them, and a file written from them holds them again."""
    m = pykro.read_mesh(str(data / "hexes.mesh"))
    for key, n, width in (("Hexahedra", 8, 9), ("Quadrilaterals", 24, 5)):
        assert m[key].shape == (n, width)
        np.testing.assert_array_equal(m[key], section_of(data / "hexes.mesh", key, width))
    # The hexahedra fill the box: each holds the eight corners of a unit cell.
    cells = m["xyz"][m["Hexahedra"][:, :8] - 1]
    np.testing.assert_array_equal(np.ptp(cells, axis=1), np.ones((8, 3)))
    pykro.write_mesh(m, "hexes.o.mesh")
    for key, width in (("Hexahedra", 9), ("Quadrilaterals", 5)):
        np.testing.assert_array_equal(section_of("hexes.o.mesh", key, width), m[key])


@pytest.mark.parametrize("key, text", [
    ("Polyhedra", "Polyhedra\n1\n" + " ".join(["1"] * 33) + "\n"),
    ("Polygons", "Polygons\n" + " ".join(["1"] * 9) + "\n"),
], ids=["Polyhedra", "Polygons"])
def test_a_kind_without_fixed_rows_is_refused_naming_it(workdir, key, text):
    body = mesh_text([("Triangles", [[1, 2, 3, 1]])]).replace("End\n", text + "End\n")
    with open("p.mesh", "w") as f:
        f.write(body)
    with pytest.raises(pykro.InputError) as e:
        pykro.read_mesh("p.mesh")
    assert e.value.key == key and key in str(e.value)
