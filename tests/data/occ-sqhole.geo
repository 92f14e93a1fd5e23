SetFactory("OpenCASCADE");
Box(1) = {0,0,0,2,1,1}; Box(2) = {0.7,0.2,-0.1,0.6,0.6,1.2};
BooleanDifference(3) = {Volume{1}; Delete;}{Volume{2}; Delete;};
