// An L-shaped part: the box [0,2]x[0,1]x[0,0.5] fused with the box [0,1]x[1,2]x[0,0.5],
// tetrahedra of size 0.3.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 2, 1, 0.5};
Box(2) = {0, 1, 0, 1, 1, 0.5};
BooleanUnion{ Volume{1}; Delete; }{ Volume{2}; Delete; }
Mesh.MeshSizeMax = 0.3;
