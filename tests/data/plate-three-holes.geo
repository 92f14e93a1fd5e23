// A 2 x 1 plate with three round holes: radius 0.25 at (0.5, 0.5), and radius 0.06 at
// (1.2, 0.3) and at (1.6, 0.7), the small ones drawn with 16 segments (OpenCASCADE, size 0.08).
SetFactory("OpenCASCADE");
Rectangle(1) = {0, 0, 0, 2, 1};
Disk(2) = {0.5, 0.5, 0, 0.25};
Disk(3) = {1.2, 0.3, 0, 0.06};
Disk(4) = {1.6, 0.7, 0, 0.06};
BooleanDifference(5) = {Surface{1}; Delete;}{Surface{2, 3, 4}; Delete;};
Transfinite Curve{5, 7} = 17;
Mesh.MeshSizeMin = 0.08;
Mesh.MeshSizeMax = 0.08;
