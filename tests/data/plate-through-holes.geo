// A plate 3 x 1 x 0.2 with three round holes through it, radius 0.1 at (0.6, 0.5), 0.15 at
// (1.5, 0.5) and 0.25 at (2.4, 0.5); each hole's wall is a surface of its own (7, 8, 9), its
// rims circles of 16, 24 and 24 segments (OpenCASCADE, sizes 0.04 to 0.2 by curvature).
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 3, 1, 0.2};
Cylinder(2) = {0.6, 0.5, -0.1, 0, 0, 0.4, 0.1};
Cylinder(3) = {1.5, 0.5, -0.1, 0, 0, 0.4, 0.15};
Cylinder(4) = {2.4, 0.5, -0.1, 0, 0, 0.4, 0.25};
BooleanDifference(5) = {Volume{1}; Delete;}{Volume{2, 3, 4}; Delete;};
Mesh.MeshSizeMin = 0.04;
Mesh.MeshSizeMax = 0.2;
Mesh.MeshSizeFromCurvature = 24;
