// A straight duct: cylinder r 0.4 along x, length 2.
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.1 ];
Cylinder(1) = {0, 0, 0, 2, 0, 0, 0.4};
Mesh.MeshSizeMax = s;
