// A channel [0, 2] x [0, 1] x [0, 1] with a cylinder of radius 0.25, 0.5 high, standing on its
// floor at (0.7, 0.5) (OpenCASCADE; size 0.2, 0.08 on the cylinder). References: 1 the floor,
// 2 the cylinder's side, 3 its top, 4 the channel's other faces.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 2, 1, 1};
Cylinder(2) = {0.7, 0.5, 0, 0, 0, 0.5, 0.25};
BooleanDifference(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
e = 1e-6;
floor() = Surface In BoundingBox{-e, -e, -e, 2 + e, 1 + e, e};
side() = Surface In BoundingBox{0.45 - e, 0.25 - e, -e, 0.95 + e, 0.75 + e, 0.5 + e};
top() = Surface In BoundingBox{0.45 - e, 0.25 - e, 0.5 - e, 0.95 + e, 0.75 + e, 0.5 + e};
side() -= top();
rest() = Surface{:};
rest() -= floor();
rest() -= side();
rest() -= top();
Physical Surface(1) = {floor()};
Physical Surface(2) = {side()};
Physical Surface(3) = {top()};
Physical Surface(4) = {rest()};
Physical Volume(1) = {3};
Mesh.MeshSizeMax = 0.2;
MeshSize{PointsOf{Surface{side()};}} = 0.08;
Mesh.SaveElementTagType = 2;
