SetFactory("OpenCASCADE");
Cylinder(1) = {-1,0,0, 2,0,0, 0.3};
Cylinder(2) = {0,0,0, 0,0,1, 0.2};
BooleanUnion(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
