// Unit box for boundary-layer tests: faces 1 (x = 0) to 6 (z = 1) carry their own reference.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
For i In {1:6}
  Physical Surface(i) = {i};
EndFor
Physical Volume(1) = {1};
Mesh.MeshSizeMin = 0.15;
Mesh.MeshSizeMax = 0.15;
