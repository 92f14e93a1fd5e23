SetFactory("OpenCASCADE");
Cone(1) = {0,0,0, 0,0,1, 0.8,0.3};
