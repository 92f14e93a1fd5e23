# Brute-force measures of curved (degree k) triangles, independent of the engine: the Lagrange
# map built from its equispaced nodes by a Vandermonde solve, its Jacobian sampled on a fine
# lattice, and the quality of a P2 triangle in a metric interpolated log-Euclidean between the
# node metrics (1 for an equilateral triangle of the metric, larger is worse). Also readers of
# the curved mesh files (ASCII .mesh/.sol and binary .meshb).
#
# Run as a script it prints, for each curved mesh file given, the worst quality, the share
# above 2 and above 10 (P2 files with their .sol) and the folded-face count.
import struct
import sys

import numpy as np

SQ3 = np.sqrt(3.0)


def node_order(k):
    """(a, b, c) of the nodes of the degree-k triangle in file order: the vertices, the inner
    nodes of edges (1,2), (2,3), (3,1) from their first vertex, then the same one level in."""
    out = []
    m, o = k, 0
    while m >= 0:
        if m == 0:
            out.append((o, o, o))
            break
        out += [(m + o, o, o), (o, m + o, o), (o, o, m + o)]
        out += [(m - s + o, s + o, o) for s in range(1, m)]
        out += [(o, m - s + o, s + o) for s in range(1, m)]
        out += [(s + o, o, m - s + o) for s in range(1, m)]
        m, o = m - 3, o + 1
    return np.array(out, dtype=float)


def _monomials(k, u, v):
    """Monomials u^i v^j (i + j <= k) and their u and v derivatives at the points (u, v)."""
    pw = [(i, j) for i in range(k + 1) for j in range(k + 1 - i)]
    u, v = np.asarray(u, float), np.asarray(v, float)
    val = np.stack([u**i * v**j for i, j in pw], -1)
    du = np.stack([i * u ** max(i - 1, 0) * v**j if i else 0 * u for i, j in pw], -1)
    dv = np.stack([j * u**i * v ** max(j - 1, 0) if j else 0 * u for i, j in pw], -1)
    return val, du, dv


def shape_derivatives(k, u, v):
    """d/du and d/dv of the k-degree Lagrange shape functions (u the weight of vertex 1, v of
    vertex 2) at the points (u, v): arrays [npoint, nnode]."""
    nodes = node_order(k) / k
    vand, _, _ = _monomials(k, nodes[:, 0], nodes[:, 1])
    coef = np.linalg.inv(vand)  # column n: the monomial coefficients of shape function n
    _, du, dv = _monomials(k, u, v)
    return du @ coef, dv @ coef


def lattice(n):
    pts = [(i / n, j / n) for i in range(n + 1) for j in range(n + 1 - i)]
    return np.array(pts)


def jacobians(k, x, n=None):
    """Signed Jacobians of the curved triangles x [nface, nnode, 3] on the lattice of step
    1/n, against the normal of each face's straight triangle: [nface, npoint]."""
    pts = lattice(n or 4 * k)
    du, dv = shape_derivatives(k, pts[:, 0], pts[:, 1])
    xu = np.einsum("pn,fnc->fpc", du, x)
    xv = np.einsum("pn,fnc->fpc", dv, x)
    nrm = np.cross(x[:, 0] - x[:, 2], x[:, 1] - x[:, 2])
    nrm /= np.linalg.norm(nrm, axis=1)[:, None]
    return np.einsum("fpc,fc->fp", np.cross(xu, xv), nrm)


def fold_ratios(k, x):
    """min J / max J of every face: negative for a folded one."""
    j = jacobians(k, x)
    return j.min(axis=1) / j.max(axis=1)


def _sym2(m):
    return np.array([[m[0], m[1]], [m[1], m[2]]])


def _logm(m):
    w, q = np.linalg.eigh(_sym2(m))
    return q @ np.diag(np.log(w)) @ q.T


def _expm(l):
    w, q = np.linalg.eigh(l)
    return q @ np.diag(np.exp(w)) @ q.T


def p2_quality(x, met, nquad=2):
    """Quality of the P2 triangle with nodes x [6, 2] (vertices, then the nodes of edges
    (1,2), (2,3), (3,1)) in the plane metrics met [6, 3] (m11 m12 m22) of its nodes: the
    largest over the lattice of (|xu|^2 + |xv|^2 + |xu - xv|^2)_M / (2 sqrt 3 sqrt(det M) |J|),
    M the exponential of the node logarithms taken as Bezier coefficients. inf when the
    Jacobian is not positive over the fine lattice."""
    x = np.asarray(x, float)[:, :2]
    x3 = np.hstack([x, np.zeros((6, 1))])
    if jacobians(2, x3[None], 12).min() <= 0 and _area(x) > 0:
        return np.inf
    logs = [_logm(m) for m in met]
    pts = lattice(nquad)
    du, dv = shape_derivatives(2, pts[:, 0], pts[:, 1])
    q = 0.0
    for p, (u, v) in enumerate(pts):
        w = 1 - u - v
        lm = (u * u * logs[0] + v * v * logs[1] + w * w * logs[2] +
              2 * (u * v * logs[3] + v * w * logs[4] + u * w * logs[5]))
        m = _expm(lm)
        xu, xv = du[p] @ x, dv[p] @ x
        jac = xu[0] * xv[1] - xu[1] * xv[0]
        num = xu @ m @ xu + xv @ m @ xv + (xu - xv) @ m @ (xu - xv)
        q = max(q, num / (2 * SQ3 * np.sqrt(np.linalg.det(m)) * abs(jac)))
    return q


def p2_edge_lengths(x, met, ends, nodes=None, nquad=5):
    """Metric lengths of the edges ends [n, 2] (0-based) of the points x [*, 2] in the plane
    metrics met [*, 3] (m11 m12 m22), curved through nodes [n] (None: straight edges, their
    middles taking the log-Euclidean mean of the ends): Gauss-Legendre along the Lagrange curve,
    M the exponential of the three node logarithms taken as Bezier coefficients."""
    x = np.asarray(x, float)[:, :2]
    s, w = np.polynomial.legendre.leggauss(nquad)
    s, w = (s + 1) / 2, w / 2
    out = np.empty(len(ends))
    for e, (a, b) in enumerate(ends):
        la, lb = _logm(met[a]), _logm(met[b])
        if nodes is None:
            xn, ln = (x[a] + x[b]) / 2, (la + lb) / 2
        else:
            xn, ln = x[nodes[e]], _logm(met[nodes[e]])
        total = 0.0
        for u, wq in zip(s, w):
            t = (4 * u - 3) * x[a] + (4 - 8 * u) * xn + (4 * u - 1) * x[b]
            m = _expm((1 - u) ** 2 * la + 2 * u * (1 - u) * ln + u * u * lb)
            total += wq * np.sqrt(t @ m @ t)
        out[e] = total
    return out


def _area(x):
    return 0.5 * ((x[1, 0] - x[0, 0]) * (x[2, 1] - x[0, 1]) - (x[2, 0] - x[0, 0]) * (x[1, 1] - x[0, 1]))


def read_mesh_ascii(path):
    """Vertices [n, 3] and TrianglesP2 [m, 6] (0-based) of an ASCII mesh file; without them,
    the straight Triangles [m, 3]."""
    words = open(path).read().split()
    dim, ver, tri, i = 3, None, None, 0
    while i < len(words):
        w = words[i]
        if w == "Dimension":
            dim, i = int(words[i + 1]), i + 2
        elif w == "Vertices":
            n = int(words[i + 1])
            a = np.array(words[i + 2:i + 2 + n * (dim + 1)], float).reshape(n, dim + 1)
            ver = np.zeros((n, 3))
            ver[:, :dim] = a[:, :dim]
            i += 2 + n * (dim + 1)
        elif w == "TrianglesP2":
            n = int(words[i + 1])
            tri = np.array(words[i + 2:i + 2 + 7 * n], int).reshape(n, 7)[:, :6] - 1
            i += 2 + 7 * n
        elif w == "Triangles" and tri is None:
            n = int(words[i + 1])
            tri = np.array(words[i + 2:i + 2 + 4 * n], int).reshape(n, 4)[:, :3] - 1
            i += 2 + 4 * n
        else:
            i += 1
    return ver, tri


def read_sol_ascii(path):
    """The per-vertex symmetric matrices of an ASCII solution file, as plane metrics
    (m11 m12 m22)."""
    words = open(path).read().split()
    dim = int(words[words.index("Dimension") + 1])
    k = words.index("SolAtVertices")
    n, ntyp, typ = int(words[k + 1]), int(words[k + 2]), int(words[k + 3])
    assert ntyp == 1 and typ == 3
    w = (dim * (dim + 1)) // 2
    a = np.array(words[k + 4:k + 4 + n * w], float).reshape(n, w)
    return a[:, :3]


_TRI_KEYWORDS = {24: 2, 90: 3, 91: 4}  # TrianglesP2, TrianglesP3, TrianglesP4


def read_meshb(path):
    """Vertices [n, 3] and the triangles of degree k [m, nnode] (0-based) of a binary mesh
    file: (ver, k, tri)."""
    data = open(path, "rb").read()
    code, version = struct.unpack_from("<ii", data, 0)
    assert code == 1, "big-endian files are not read"
    pos, dim = 8, 3
    ireal = "d" if version >= 2 else "f"
    iint = "q" if version >= 4 else "i"
    ipos = "q" if version >= 3 else "i"
    nint, npos = struct.calcsize(iint), struct.calcsize(ipos)
    ver, deg, tri = None, 0, None
    while pos + 4 <= len(data):
        (kw,) = struct.unpack_from("<i", data, pos)
        pos += 4
        if kw == 54:  # End
            break
        (nxt,) = struct.unpack_from("<" + ipos, data, pos)
        pos += npos
        if kw == 3:
            (dim,) = struct.unpack_from("<i", data, pos)
        elif kw == 4:
            (n,) = struct.unpack_from("<" + iint, data, pos)
            pos += nint
            rec = np.dtype([("x", "<f8", dim), ("r", "<i8" if version >= 4 else "<i4")])
            a = np.frombuffer(data, rec, n, pos)
            ver = np.zeros((n, 3))
            ver[:, :dim] = a["x"]
        elif kw in _TRI_KEYWORDS:
            deg = _TRI_KEYWORDS[kw]
            nn = (deg + 1) * (deg + 2) // 2
            (n,) = struct.unpack_from("<" + iint, data, pos)
            pos += nint
            a = np.frombuffer(data, "<i8" if version >= 4 else "<i4", n * (nn + 1), pos)
            tri = a.reshape(n, nn + 1)[:, :nn].astype(int) - 1
        if nxt == 0:
            break
        pos = nxt
    return ver, deg, tri


def _straight(x, met):
    logs = [_logm(m) for m in met]
    xs = [x[0], x[1], x[2], (x[0] + x[1]) / 2, (x[1] + x[2]) / 2, (x[2] + x[0]) / 2]
    ms = list(met)
    for a, b in ((0, 1), (1, 2), (2, 0)):
        e = _expm((logs[a] + logs[b]) / 2)
        ms.append([e[0, 0], e[0, 1], e[1, 1]])
    return np.array(xs), np.array(ms)


def p2_report(mesh, sol):
    ver, tri = read_mesh_ascii(mesh)
    met = read_sol_ascii(sol)
    if tri.shape[1] == 3:
        # A straight triangle: nodes at the midpoints, metrics at their log-Euclidean means.
        return np.array([p2_quality(*_straight(ver[t], met[t])) for t in tri]), 0
    q = np.array([p2_quality(ver[t], met[t]) for t in tri])
    folded = np.sum(fold_ratios(2, ver[tri]) <= 0)
    return q, folded


def main(args):
    for path in args:
        if path.endswith(".meshb"):
            ver, k, tri = read_meshb(path)
            r = fold_ratios(k, ver[tri])
            print(f"{path}: P{k} faces {len(tri)} folded {np.sum(r <= 0)} worst ratio {r.min():.3g}")
        else:
            q, folded = p2_report(path, path[:-5] + ".sol")
            print(f"{path}: faces {len(q)} worst {q.max():.4g} face {q.argmax() + 1} "
                  f">2 {np.sum(q > 2)} ({100 * np.mean(q > 2):.1f} %) >10 {np.sum(q > 10)} "
                  f"folded {folded}")


if __name__ == "__main__":
    main(sys.argv[1:])
