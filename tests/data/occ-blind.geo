SetFactory("OpenCASCADE");
Box(1) = {0,0,0,2,1,1}; Cylinder(2) = {1,0.5,0.5,0,0,0.6,0.3};
BooleanDifference(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
