// The unit square around a crescent hole (a disk of radius 0.25 at (0.45, 0.5) less one of
// radius 0.22 at (0.53, 0.53)): the sides y = 0, x = 0, x = 1, y = 1 as 1 to 4, the crescent's
// outer arc 5 and inner arc 6; triangles of size 0.02 at the crescent, up to 0.08 away from it.
// gmsh crescent-hole.geo -2 -format mesh
SetFactory("OpenCASCADE");
Rectangle(1) = {0, 0, 0, 1, 1};
Disk(2) = {0.45, 0.5, 0, 0.25};
Disk(3) = {0.53, 0.53, 0, 0.22};
BooleanDifference(4) = {Surface{2}; Delete;}{Surface{3}; Delete;};
BooleanDifference(5) = {Surface{1}; Delete;}{Surface{4}; Delete;};
Field[1] = Distance;
Field[1].CurvesList = {5, 6};
Field[1].Sampling = 200;
Field[2] = Threshold;
Field[2].InField = 1;
Field[2].SizeMin = 0.02;
Field[2].SizeMax = 0.08;
Field[2].DistMin = 0.02;
Field[2].DistMax = 0.2;
Background Field = 2;
Mesh.MeshSizeExtendFromBoundary = 0;
Mesh.MeshSizeFromPoints = 0;
Mesh.MeshSizeFromCurvature = 0;
