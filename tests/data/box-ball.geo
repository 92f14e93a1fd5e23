// The unit cube minus a ball of radius 0.2 at its centre: tetrahedra of size 0.15, 0.06 on the
// sphere.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Sphere(2) = {0.5, 0.5, 0.5, 0.2};
BooleanDifference(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
Mesh.MeshSizeMax = 0.15;
MeshSize{PointsOf{Surface{7};}} = 0.06;
