SetFactory("OpenCASCADE");
// A disc of radius 0.15 swept along a B-spline: the solid, and the disc itself, which the
// kernel keeps as a free face lying on the solid's start cap.
Point(1) = {0, 0, 0};
Point(2) = {0.5, 0.3, 0.3};
Point(3) = {1, 0, 0.8};
Point(4) = {1.5, 0.2, 1};
BSpline(1) = {1, 2, 3, 4};
Wire(1) = {1};
Disk(1) = {0, 0, 0, 0.15};
Rotate {{0, 1, 0}, {0, 0, 0}, Pi / 2} { Surface{1}; }
Extrude { Surface{1}; } Using Wire {1}
