// A wedge of 10 degrees: the sector of the unit disk between 0 and 10 degrees, extruded by 0.5
// along z; its acute edge is the z axis (OpenCASCADE, size 0.08: 10 vertices inside).
SetFactory("OpenCASCADE");
a = 10 * Pi / 180;
Point(1) = {0, 0, 0};
Point(2) = {1, 0, 0};
Point(3) = {Cos(a), Sin(a), 0};
Line(1) = {1, 2};
Circle(2) = {2, 1, 3};
Line(3) = {3, 1};
Curve Loop(1) = {1, 2, 3};
Plane Surface(1) = {1};
Extrude {0, 0, 0.5} { Surface{1}; }
Mesh.MeshSizeMin = 0.08;
Mesh.MeshSizeMax = 0.08;
