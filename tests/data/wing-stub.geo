// A NACA 0012 wing stub of chord 1 (closed trailing edge at (1, 0)) standing 0.3 high on the
// floor z = 0 of the box [-0.5, 1.7] x [-0.6, 0.6] x [0, 0.6]: size 0.2, 0.06 on the profile.
// Surfaces: the box x = -0.5, y = -0.6, z = 0.6, y = 0.6, z = 0 (the floor), x = 1.7 as 1 to
// 6; the wing's upper and lower sides 7 and 8, its tip 9.
SetFactory("OpenCASCADE");
hw = 0.06;
Point(1) = {1.00000000, -0.00000000, 0, hw};
Point(2) = {0.98296291, 0.00244925, 0, hw};
Point(3) = {0.93301270, 0.00933151, 0, hw};
Point(4) = {0.85355339, 0.01943848, 0, hw};
Point(5) = {0.75000000, 0.03120439, 0, hw};
Point(6) = {0.62940952, 0.04294928, 0, hw};
Point(7) = {0.50000000, 0.05286150, 0, hw};
Point(8) = {0.37059048, 0.05896483, 0, hw};
Point(9) = {0.25000000, 0.05940750, 0, hw};
Point(10) = {0.14644661, 0.05308265, 0, hw};
Point(11) = {0.06698730, 0.04014517, 0, hw};
Point(12) = {0.01703709, 0.02190354, 0, hw};
Point(13) = {0.00000000, 0.00000000, 0, hw};
Point(14) = {0.01703709, -0.02190354, 0, hw};
Point(15) = {0.06698730, -0.04014517, 0, hw};
Point(16) = {0.14644661, -0.05308265, 0, hw};
Point(17) = {0.25000000, -0.05940750, 0, hw};
Point(18) = {0.37059048, -0.05896483, 0, hw};
Point(19) = {0.50000000, -0.05286150, 0, hw};
Point(20) = {0.62940952, -0.04294928, 0, hw};
Point(21) = {0.75000000, -0.03120439, 0, hw};
Point(22) = {0.85355339, -0.01943848, 0, hw};
Point(23) = {0.93301270, -0.00933151, 0, hw};
Point(24) = {0.98296291, -0.00244925, 0, hw};
Spline(1) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
Spline(2) = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 1};
Curve Loop(1) = {1, 2};
Plane Surface(1) = {1};
wing[] = Extrude {0, 0, 0.3} { Surface{1}; };
Box(10) = {-0.5, -0.6, 0, 2.2, 1.2, 0.6};
BooleanDifference(11) = { Volume{10}; Delete; }{ Volume{wing[1]}; Delete; };
Mesh.MeshSizeMax = 0.2;
MeshSize{ Point In BoundingBox{-0.01, -0.1, -0.01, 1.01, 0.1, 0.31} } = hw;
