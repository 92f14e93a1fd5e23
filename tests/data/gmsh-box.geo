// The unit box [0,1]^3 with its six faces as references 1 to 6 (x = 0, x = 1, y = 0, y = 1,
// z = 0, z = 1).
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Mesh.CharacteristicLengthMax = 0.15;
