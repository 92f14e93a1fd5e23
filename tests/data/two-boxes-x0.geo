// Two unit boxes side by side along x, as two-boxes.geo, with the faces of box 1 apart: the
// wall x = 0 is surface 3, the sides y = 0, y = 1, z = 0, z = 1 of box 1 surfaces 4 to 7; the
// outer faces of box 2 stay surface 1, the square between the boxes surface 2.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {1, 0, 0, 1, 1, 1};
BooleanFragments{ Volume{1}; Delete; }{ Volume{2}; Delete; }
Mesh.CharacteristicLengthMax = 0.34;
Mesh.CharacteristicLengthMin = 0.34;
eps = 1e-6;
inner() = Surface In BoundingBox{1 - eps, -eps, -eps, 1 + eps, 1 + eps, 1 + eps};
box2() = Surface In BoundingBox{1 - eps, -eps, -eps, 2 + eps, 1 + eps, 1 + eps};
box2() -= inner();
Physical Surface(1) = {box2()};
Physical Surface(2) = {inner()};
Physical Surface(3) = {Surface In BoundingBox{-eps, -eps, -eps, eps, 1 + eps, 1 + eps}};
Physical Surface(4) = {Surface In BoundingBox{-eps, -eps, -eps, 1 + eps, eps, 1 + eps}};
Physical Surface(5) = {Surface In BoundingBox{-eps, 1 - eps, -eps, 1 + eps, 1 + eps, 1 + eps}};
Physical Surface(6) = {Surface In BoundingBox{-eps, -eps, -eps, 1 + eps, 1 + eps, eps}};
Physical Surface(7) = {Surface In BoundingBox{-eps, -eps, 1 - eps, 1 + eps, 1 + eps, 1 + eps}};
Physical Volume(1) = {1};
Physical Volume(2) = {2};
