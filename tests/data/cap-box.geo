// A box 1 x 1 x 0.4 whose floor carries a spherical cap 0.1 high (a ball of radius 0.4 centred
// 0.3 below the floor, taken out): floor 5, cap 7, the sides 1 to 4 and the top 6 plain.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 0.4};
Sphere(2) = {0.5, 0.5, -0.3, 0.4};
BooleanDifference(3) = { Volume{1}; Delete; }{ Volume{2}; Delete; };
Mesh.MeshSizeMax = 0.1;
Mesh.MeshSizeMin = 0.1;
