// A channel [0, 4] x [0, 1.6] with a cylinder of radius 0.15 at (0.8, 0.8)
// (OpenCASCADE; size s, s/4 on the circle).
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.15 ];
Rectangle(1) = {0, 0, 0, 4, 1.6};
Disk(2) = {0.8, 0.8, 0, 0.15};
BooleanDifference(3) = {Surface{1}; Delete;}{Surface{2}; Delete;};
Mesh.MeshSizeMax = s;
MeshSize{PointsOf{Curve{5};}} = s / 4;
