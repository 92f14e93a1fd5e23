// The unit sphere at the origin less its cap above z = 0.6: an open surface whose rim, a circle
// of radius 0.8, is listed under Edges (OpenCASCADE, size 0.25).
SetFactory("OpenCASCADE");
Sphere(1) = {0, 0, 0, 1, -Pi/2, Asin(0.6), 2*Pi};
Physical Surface(1) = {1};
Physical Curve(1) = {1};
Mesh.MeshSizeMin = 0.25;
Mesh.MeshSizeMax = 0.25;
