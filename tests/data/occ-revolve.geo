SetFactory("OpenCASCADE");
// A profile turned a full turn about z: the solid, and the profile itself, which the kernel
// keeps as a free face lying in the solid on its seam half-plane y = 0.
Point(1) = {0.2, 0, 0};
Point(2) = {0.8, 0, 0};
Point(3) = {0.6, 0, 0.5};
Point(4) = {0.9, 0, 1};
Point(5) = {0.2, 0, 1};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 5};
Line(5) = {5, 1};
Curve Loop(1) = {1, 2, 3, 4, 5};
Plane Surface(1) = {1};
Extrude {{0, 0, 1}, {0, 0, 0}, 2 * Pi} { Surface{1}; }
