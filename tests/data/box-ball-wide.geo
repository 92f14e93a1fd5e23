// A box 2 x 1 x 1 minus a ball of radius 0.22 at (1, 0.5, 0.5) (OpenCASCADE; size s, s/3 on
// the sphere).
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.2 ];
Box(1) = {0, 0, 0, 2, 1, 1};
Sphere(2) = {1, 0.5, 0.5, 0.22};
BooleanDifference(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
Mesh.MeshSizeMax = s;
MeshSize{PointsOf{Surface{7};}} = s / 3;
