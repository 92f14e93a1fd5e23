// A box 1.2 x 1.2 x 0.6 around a torus R 0.3 r 0.1 about the z axis: the flow domain between
// them (OpenCASCADE; size s on the torus, 3 s on the box). The input of bench_curved_walls:
// `gmsh box-torus.geo -3 -format mesh -o box-torus.mesh`.
SetFactory("OpenCASCADE");
DefineConstant[ s = 0.05 ];
Box(1) = {-0.6, -0.6, -0.3, 1.2, 1.2, 0.6};
Torus(2) = {0, 0, 0, 0.3, 0.1};
BooleanDifference(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
Mesh.MeshSizeMax = 3 * s;
MeshSize{PointsOf{Surface{7};}} = s;
