// An open cup: the side and bottom of a cylinder of radius 0.5 and height 1 on the z axis from
// the origin, open at the top; its bottom ridge and its rim, circles of 32 segments, are listed
// under Edges (OpenCASCADE, size 0.1).
SetFactory("OpenCASCADE");
Cylinder(1) = {0, 0, 0, 0, 0, 1, 0.5};
Physical Surface(1) = {1};
Physical Surface(2) = {3};
Physical Curve(1) = {1};
Physical Curve(2) = {3};
Mesh.MeshSizeMin = 0.1;
Mesh.MeshSizeMax = 0.1;
Transfinite Curve{1, 3} = 33;
