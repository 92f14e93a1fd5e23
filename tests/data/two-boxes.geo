SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {1, 0, 0, 1, 1, 1};
BooleanFragments{ Volume{1}; Delete; }{ Volume{2}; Delete; }
Mesh.CharacteristicLengthMax = 0.34;
Mesh.CharacteristicLengthMin = 0.34;
eps = 1e-6;
inner() = Surface In BoundingBox{1 - eps, -eps, -eps, 1 + eps, 1 + eps, 1 + eps};
all() = Surface{:};
outer() = all();
outer() -= inner();
Physical Surface(1) = {outer()};
Physical Surface(2) = {inner()};
Physical Volume(1) = {1};
Physical Volume(2) = {2};
