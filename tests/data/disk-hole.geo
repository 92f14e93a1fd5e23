// The unit square minus a disk of radius 0.2 at (0.3, 0.5), triangles of size 0.05.
SetFactory("OpenCASCADE");
Rectangle(1) = {0, 0, 0, 1, 1};
Disk(2) = {0.3, 0.5, 0, 0.2};
BooleanDifference(3) = {Surface{1}; Delete;}{Surface{2}; Delete;};
Mesh.MeshSizeMin = 0.05;
Mesh.MeshSizeMax = 0.05;
