// A pipe tee: the pipe of radius 0.5 along x from -2 to 2 and the branch of radius 0.3 along
// z from the axis to z = 2. Surface 1 is the pipe's wall, 2 the branch's, 3 and 4 the pipe's
// ends (x = -2, x = 2), 5 the branch's end (z = 2).
SetFactory("OpenCASCADE");
Cylinder(1) = {-2, 0, 0, 4, 0, 0, 0.5};
Cylinder(2) = {0, 0, 0, 0, 0, 2, 0.3};
BooleanUnion(3) = { Volume{1}; Delete; }{ Volume{2}; Delete; };
Mesh.CharacteristicLengthMax = 0.3;
