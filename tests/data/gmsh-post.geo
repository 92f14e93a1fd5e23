// The unit box with a post standing on its floor against the face x = 0: a square post
// [-0.15, 0.15] x [0.35, 0.65], 0.4 high, halved by the symmetry plane x = 0. References: 1 the
// floor (z = 0), 2 the post's sides and top, 3 the face x = 0, 4 x = 1, 5 y = 0, 6 y = 1, 7 the
// top (z = 1). The floor meets the post along three concave edges.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {0, 0.35, 0, 0.15, 0.3, 0.4};
BooleanDifference(3) = { Volume{1}; Delete; }{ Volume{2}; Delete; };
e = 1e-6;
Physical Surface(1) = Surface In BoundingBox{-e, -e, -e, 1 + e, 1 + e, e};
Physical Surface(2) = Surface In BoundingBox{-e, 0.35 - e, -e, 0.15 + e, 0.65 + e, 0.4 + e};
Physical Surface(3) = Surface In BoundingBox{-e, -e, -e, e, 1 + e, 1 + e};
Physical Surface(4) = Surface In BoundingBox{1 - e, -e, -e, 1 + e, 1 + e, 1 + e};
Physical Surface(5) = Surface In BoundingBox{-e, -e, -e, 1 + e, e, 1 + e};
Physical Surface(6) = Surface In BoundingBox{-e, 1 - e, -e, 1 + e, 1 + e, 1 + e};
Physical Surface(7) = Surface In BoundingBox{-e, -e, 1 - e, 1 + e, 1 + e, 1 + e};
Physical Volume(1) = {3};
Mesh.CharacteristicLengthMax = 0.2;
Mesh.SaveElementTagType = 2;
