// A channel [0, 3] x [0, 1] x [0, 1] with a bump on its floor: the cap of a ball of radius 0.5
// at (1.2, 0.5, -0.4), 0.1 high and 0.3 in radius (OpenCASCADE; size s, s/3 on the bump).
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.2 ];
Box(1) = {0, 0, 0, 3, 1, 1};
Sphere(2) = {1.2, 0.5, -0.4, 0.5};
Box(3) = {-1, -1, 0, 5, 3, 3};
BooleanIntersection(4) = {Volume{2}; Delete;}{Volume{3}; Delete;};
BooleanDifference(5) = {Volume{1}; Delete;}{Volume{4}; Delete;};
Mesh.MeshSizeMax = s;
MeshSize{PointsOf{Surface{7};}} = s / 3;
