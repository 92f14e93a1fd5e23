// An annulus of radii 1 and 0.4 at the origin (OpenCASCADE; size s).
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.08 ];
Disk(1) = {0, 0, 0, 1};
Disk(2) = {0, 0, 0, 0.4};
BooleanDifference(3) = {Surface{1}; Delete;}{Surface{2}; Delete;};
Mesh.MeshSizeMax = s;
