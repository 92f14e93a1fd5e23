// A wedge with an edge of 10 degrees: the triangle (0,0), (1,0), (cos 10, sin 10 degrees)
// extruded along z from 0 to 0.5. The faces are z = 0 (1), y = 0 (11), the end near x = 1 (15),
// the slanted side (19) and z = 0.5 (20); 11 and 19 meet at 10 degrees along the z axis.
a = 10 * Pi / 180;
Point(1) = {0, 0, 0}; Point(2) = {1, 0, 0}; Point(3) = {Cos(a), Sin(a), 0};
Line(1) = {1, 2}; Line(2) = {2, 3}; Line(3) = {3, 1};
Curve Loop(1) = {1, 2, 3}; Plane Surface(1) = {1};
Extrude {0, 0, 0.5} { Surface{1}; }
Mesh.CharacteristicLengthMax = 0.1;
