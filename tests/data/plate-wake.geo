// A 4 x 2 plate with holes of radius 0.3 at (0.8, 1), 0.12 at (2, 1.05) and 0.2 at (3, 0.95),
// under a wake along y = 1 (OpenCASCADE; size s, s/4 on the holes' circles).
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.25, f = 0.25 ];
Rectangle(1) = {0, 0, 0, 4, 2};
Disk(2) = {0.8, 1, 0, 0.3};
Disk(3) = {2, 1.05, 0, 0.12};
Disk(4) = {3, 0.95, 0, 0.2};
BooleanDifference(5) = {Surface{1}; Delete;}{Surface{2, 3, 4}; Delete;};
Mesh.MeshSizeMax = s;
MeshSize{PointsOf{Curve{5, 6, 7};}} = s * f;
