SetFactory("OpenCASCADE");
Box(1) = {0,0,0,2,1,1};
