// A 2 x 1 plate with two round holes, radius 0.15 at (0.5, 0.5) and radius 0.2 at (1.4, 0.5),
// both drawn with 16 segments that turn by 22.5 degrees (OpenCASCADE, size 0.08).
SetFactory("OpenCASCADE");
Rectangle(1) = {0, 0, 0, 2, 1};
Disk(2) = {0.5, 0.5, 0, 0.15};
Disk(3) = {1.4, 0.5, 0, 0.2};
BooleanDifference(4) = {Surface{1}; Delete;}{Surface{2, 3}; Delete;};
Transfinite Curve{5} = 17;
Mesh.MeshSizeMin = 0.08;
Mesh.MeshSizeMax = 0.08;
