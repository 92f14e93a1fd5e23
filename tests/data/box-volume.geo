// A tetrahedral mesh of box.brep made outside dravik, for the road from a CAD model to a
// volume mesh: gmsh box-volume.geo -3 -format mesh -o box-volume.mesh
Merge "box.brep";
Mesh.CharacteristicLengthMin = 0.6;
Mesh.CharacteristicLengthMax = 0.6;
