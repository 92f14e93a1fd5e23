// A channel [0, 4] x [0, 2] with an ellipse of half-axes 0.5 and 0.1 at (1.5, 1)
// (OpenCASCADE; size s, s/4 on the ellipse).
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.2 ];
Rectangle(1) = {0, 0, 0, 4, 2};
Disk(2) = {1.5, 1, 0, 0.5, 0.1};
BooleanDifference(3) = {Surface{1}; Delete;}{Surface{2}; Delete;};
Mesh.MeshSizeMax = s;
MeshSize{PointsOf{Curve{5};}} = s / 4;
