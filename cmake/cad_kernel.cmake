# The geometry kernel (OpenCASCADE, Debian libocct-*-dev) behind the CAD layer. Only the layer's
# area sees its headers; libkro and the layer's users link its libraries.
find_path(DRAVIK_OCCT_INCLUDE_DIR Standard_Version.hxx PATH_SUFFIXES opencascade REQUIRED)
set(DRAVIK_OCCT_LIBRARIES)
foreach(tk TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim TKShHealing
           TKXSBase TKSTEP TKSTEPBase TKIGES)
  find_library(DRAVIK_OCCT_${tk} ${tk} REQUIRED)
  list(APPEND DRAVIK_OCCT_LIBRARIES ${DRAVIK_OCCT_${tk}})
endforeach()

function(dravik_use_cad_kernel area_target)
  target_include_directories(${area_target} SYSTEM PRIVATE ${DRAVIK_OCCT_INCLUDE_DIR})
  target_link_libraries(${area_target} PRIVATE ${DRAVIK_OCCT_LIBRARIES})
endfunction()
