// A slab 6 x 1 x 0.08, tetrahedra of size 0.3: a part one tetrahedron thick.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 6, 1, 0.08};
Mesh.MeshSizeMin = 0.3;
Mesh.MeshSizeMax = 0.3;
