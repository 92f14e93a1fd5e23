"""The installed pykro as a user meets it: imported from the install prefix, it adapts the unit
cube to its metric. Usage: installed_pykro.py <prefix> <folder holding cube.mesh and cube.sol>.
"""
import os
import sys

import numpy as np

prefix = os.path.realpath(sys.argv[1])
data = sys.argv[2]

import pykro  # noqa: E402  (the path is the caller's PYTHONPATH)


def inside(path):
    return os.path.realpath(path).startswith(prefix + os.sep)


assert inside(pykro.__file__), f"pykro imported from {pykro.__file__}, outside {prefix}"

m = pykro.read_mesh(os.path.join(data, "cube.mesh"))
m["metric"] = pykro.read_sol(os.path.join(data, "cube.sol"))
# A small room: sized from the machine, the record takes most of its memory.
r = pykro.adapt_mesh(m, {"options": "-imem 1"})

# The engine that ran is the installed one, found through the module's run path.
with open("/proc/self/maps") as maps:
    libs = {line.split()[-1] for line in maps if "libkro.so" in line}
assert libs and all(inside(p) for p in libs), f"libkro loaded from {libs}"

xyz, tets = r["xyz"], r["Tetrahedra"]
assert xyz.shape[0] > m["xyz"].shape[0], "nothing was refined"
a, b, c, d = (xyz[tets[:, k] - 1] for k in range(4))
volumes = np.einsum("ij,ij->i", b - a, np.cross(c - a, d - a)) / 6
assert volumes.min() > 0, "an adapted tetrahedron is not positive"
assert abs(volumes.sum() - 1) < 1e-9, f"the adapted mesh holds {volumes.sum()}, not the cube"
print(f"installed pykro: {len(xyz)} vertices, {len(tets)} tetrahedra from {pykro.__file__}")
