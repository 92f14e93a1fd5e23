// A slab 5 x 1 x 0.1, tetrahedra of size 0.15: a thin part a front crosses.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 5, 1, 0.1};
Mesh.MeshSizeMin = 0.15;
Mesh.MeshSizeMax = 0.15;
