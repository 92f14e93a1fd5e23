// A box 2 x 1 x 1 with a through cylinder of radius 0.25 along z at (1, 0.5)
// (OpenCASCADE; size s, s/2 on the cylinder).
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.2 ];
Box(1) = {0, 0, 0, 2, 1, 1};
Cylinder(2) = {1, 0.5, -0.1, 0, 0, 1.2, 0.25};
BooleanDifference(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
Mesh.MeshSizeMax = s;
MeshSize{PointsOf{Surface{7};}} = s / 2;
