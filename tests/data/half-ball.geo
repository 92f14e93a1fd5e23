// The half ball of radius 1 above the plane z = 0: the dome is surface 1, the disk z = 0
// surface 2.
SetFactory("OpenCASCADE");
Sphere(1) = {0, 0, 0, 1, 0, Pi/2};
Mesh.CharacteristicLengthMax = 0.3;
