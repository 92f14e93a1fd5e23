#!/usr/bin/python3
"""Writes the damaged CAD models of tests/data from the clean ones beside them, each by one edit
of the file's text (run from tests/data; see README.md)."""
import re


def read(name):
    with open(name) as f:
        return f.read()


def write(name, text):
    with open(name, "w") as f:
        f.write(text)


def once(text, old, new):
    assert text.count(old) == 1, old
    return text.replace(old, new)


def step_radius(text, entity, radius):
    """The radius of the STEP surface #entity (cylinder, cone) set to radius."""
    m = re.search(r"^#%d = (CYLINDRICAL|CONICAL)_SURFACE\('',#\d+,([^,)]+)" % entity, text, re.M)
    assert m, entity
    return text[:m.start(2)] + radius + text[m.end(2):]


def step_twin_edge(text, entity):
    """EDGE_CURVE #entity written twice: the second ORIENTED_EDGE that names it names the copy, so
    its two faces no longer share one edge."""
    m = re.search(r"^#%d = (EDGE_CURVE\(.*\);)$" % entity, text, re.M)
    assert m, entity
    copy = max(int(k) for k in re.findall(r"^#(\d+) = ", text, re.M)) + 1
    uses = list(re.finditer(r"ORIENTED_EDGE\('',\*,\*,#%d," % entity, text))
    assert len(uses) == 2, entity
    u = uses[1]
    text = text[:u.start()] + "ORIENTED_EDGE('',*,*,#%d," % copy + text[u.end():]
    return once(text, m.group(0), m.group(0) + "\n#%d = %s" % (copy, m.group(1)))


def brep_twin_edge(text, which):
    """The which-th edge of a BRep text copied right after itself (the shapes renumbered), the
    second wire that uses it taking the copy."""
    head, rest = text.split("\nTShapes ", 1)
    count, rest = rest.split("\n", 1)
    n = int(count)
    parts = rest.split("*\n")
    blocks, tail = parts[:n], "*\n".join(parts[n:])
    at = [p for p, b in enumerate(blocks) if b.startswith("Ed\n")][which]
    # A shape at position p (from 0) is numbered n - p; those before the copy move up by one.
    renumber = {n - p: n + 1 - (p if p <= at else p + 1) for p in range(n)}

    def refs(line):
        return re.sub(r"([+-])(\d+) (\d+)",
                      lambda m: "%s%d %s" % (m.group(1), renumber[int(m.group(2))], m.group(3)),
                      line)

    out = []
    for p, b in enumerate(blocks):
        lines = b.split("\n")
        lines[-1] = refs(lines[-1])
        out.append("\n".join(lines))
        if p == at:
            out.append(out[-1])
    edge, twin = renumber[n - at], n - at
    uses = 0
    for p, b in enumerate(out):
        lines = b.split("\n")
        if not b.startswith("Wi\n") or not re.search(r"[+-]%d 0" % edge, lines[-1]):
            continue
        uses += 1
        if uses == 2:
            lines[-1] = re.sub(r"([+-])%d 0" % edge, r"\g<1>%d 0" % twin, lines[-1], count=1)
            out[p] = "\n".join(lines)
    assert uses == 2
    tail = "\n".join(refs(l) if re.match(r"\s*[+-]\d+ \d+\s*$", l) else l for l in tail.split("\n"))
    return head + "\nTShapes %d\n" % (n + 1) + "*\n".join(out) + "*\n" + tail


box, hole, cone, tee = (read(f) for f in ("occ-box.step", "occ-hole.step", "occ-cone.step",
                                          "occ-tee.step"))
# A radius 1.6 times the edges': the cone's 0.8 and the tee's main pipe 0.3.
write("occ-cone-radius.step", step_radius(cone, 31, "1.28"))
write("occ-tee-radius.step", step_radius(tee, 32, "0.48"))
# A radius of 1e300: the cone's, the hole's cylinder.
write("occ-cone-far.step", step_radius(cone, 31, "1.E+300"))
write("occ-hole-far.step", step_radius(hole, 282, "1.E+300"))
# A coordinate beyond the range of a double: the box's point (0, 0, 1) at z = 1.E+400.
write("occ-box-huge.step", once(box, "#25 = CARTESIAN_POINT('',(0.,0.,1.));",
                                "#25 = CARTESIAN_POINT('',(0.,0.,1.E+400));"))
# One EDGE_CURVE written twice: a side of the box, a circle of the hole.
write("occ-box-twin-edge.step", step_twin_edge(box, 21))
write("occ-hole-twin-edge.step", step_twin_edge(hole, 265))
# The BRep box: its node (0, 0, 1) moved 0.3 up, off the box; its first edge copied.
write("occ-box-node.brep", once(read("occ-box.brep"), "Ve\n1e-07\n0 0 1\n", "Ve\n1e-07\n0 0 1.3\n"))
write("occ-box-twin-edge.brep", brep_twin_edge(read("occ-box.brep"), 0))
