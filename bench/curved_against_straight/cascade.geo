// A cascade of three curved blades (crescents) in a channel [0, 3] x [0, 2], fine at the blades.
SetFactory("OpenCASCADE");
Rectangle(1) = {0, 0, 0, 3, 2};
For i In {0:2}
  Disk(10 + 2 * i) = {1.2, 0.3 + 0.65 * i, 0, 0.28};
  Disk(11 + 2 * i) = {1.29, 0.39 + 0.65 * i, 0, 0.26};
  BooleanDifference(20 + i) = {Surface{10 + 2 * i}; Delete;}{Surface{11 + 2 * i}; Delete;};
EndFor
BooleanDifference(30) = {Surface{1}; Delete;}{Surface{20, 21, 22}; Delete;};
Field[1] = Distance;
Field[1].CurvesList = {5:100};
Field[1].Sampling = 400;
Field[2] = Threshold;
Field[2].InField = 1;
Field[2].SizeMin = 0.005;
Field[2].SizeMax = 0.05;
Field[2].DistMin = 0.01;
Field[2].DistMax = 0.3;
Background Field = 2;
Mesh.MeshSizeExtendFromBoundary = 0;
Mesh.MeshSizeFromPoints = 0;
Mesh.MeshSizeFromCurvature = 0;
