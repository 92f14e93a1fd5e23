// Two unit boxes side by side along x: box 1 (x from 0 to 1) three layers of prisms, box 2 (x
// from 1 to 2) tetrahedra. The square x = 1 between them is surface 10; box 2's wall x = 2 is 3,
// its sides y = 0, y = 1, z = 0, z = 1 are 4 to 7; box 1's outer faces are 1. Gmsh writes no
// prisms in its .mesh format: prism-box.mesh is its .msh output written by meshio (medit).
h = 0.34;
Point(1) = {1, 0, 0, h}; Point(2) = {1, 1, 0, h}; Point(3) = {1, 1, 1, h}; Point(4) = {1, 0, 1, h};
Line(1) = {1, 2}; Line(2) = {2, 3}; Line(3) = {3, 4}; Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4}; Plane Surface(1) = {1};
a[] = Extrude {-1, 0, 0} { Surface{1}; Layers{3}; Recombine; };
b[] = Extrude {1, 0, 0} { Surface{1}; };
Physical Surface(10) = {1};
Physical Surface(1) = {a[0], a[2], a[3], a[4], a[5]};
Physical Surface(3) = {b[0]};
Physical Surface(6) = {b[2]};
Physical Surface(5) = {b[3]};
Physical Surface(7) = {b[4]};
Physical Surface(4) = {b[5]};
Physical Volume(1) = {a[1]};
Physical Volume(2) = {b[1]};
Mesh.SaveElementTagType = 2;
