SetFactory("OpenCASCADE");
Cylinder(1) = {0,0,0,0,0,1,0.5};
