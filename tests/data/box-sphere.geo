// The box [-1,1]^3 minus a sphere of radius 0.4 at its centre; the sphere is surface 7.
SetFactory("OpenCASCADE");
Box(1) = {-1, -1, -1, 2, 2, 2};
Sphere(2) = {0, 0, 0, 0.4};
BooleanDifference(3) = { Volume{1}; Delete; }{ Volume{2}; Delete; };
Mesh.CharacteristicLengthMax = 0.4;
MeshSize{ PointsOf{ Surface{7}; } } = 0.12;
