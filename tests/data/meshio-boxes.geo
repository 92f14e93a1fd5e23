// Two unit boxes side by side along x, as one model of 11 faces and 2 volumes. Gmsh keeps one
// block of elements per curve, surface and volume in its .msh 4.1 output; meshio writes each
// block as a section of its own, so the .mesh and .meshb made from it repeat Edges (20 times),
// Triangles (11) and Tetrahedra (2).
//   gmsh -3 meshio-boxes.geo -format msh41 -o meshio-boxes.msh
//   python3 -c "import meshio; m = meshio.read('meshio-boxes.msh'); m.point_data = {};
//               meshio.write('meshio-boxes.mesh', m); meshio.write('meshio-boxes.meshb', m)"
// (meshio's medit writer takes no point data of several columns, hence point_data = {}.)
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {1, 0, 0, 1, 1, 1};
BooleanFragments{ Volume{1}; Delete; }{ Volume{2}; Delete; }
Mesh.CharacteristicLengthMax = 0.5;
