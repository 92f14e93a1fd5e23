# Installation: libkro (versioned, SONAME libkro.so.<major>), the dravik host, the public C
# headers under include/dravik/ in their source tree, a CMake package (dravik::kro) and a
# pkg-config file. Both package files are relocatable, so any --prefix works.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(kro PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(kro INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/dravik>)

file(RELATIVE_PATH dravik_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(dravik ruzarezo PROPERTIES INSTALL_RPATH "$ORIGIN/${dravik_bin_to_lib}")

install(TARGETS kro EXPORT dravikTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS dravik ruzarezo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The C interface a host needs: exit codes and ex_buf__, the log and signal handling, start-up
# checks and host texts, the parser that builds an option record, the sizing and filling of a
# mesh record from arrays, the run and launch entries, the kroi_ handles, the mesh-file
# library; with the headers they include (the records they take). The rest of the tree is the
# library's own.
set(DRAVIK_PUBLIC_HEADERS core/foundation/exit.h core/foundation/logio.h core/input/messages.h
    core/input/parser.h core/mesh/mesh_sizing.h core/input/mesh_input.h core/run/startup.h
    core/run/run_entries.h core/run/launch.h core/handles/handles.h trellio/trellio.h
    sulvane/sulvane.h utils/nub_interface/nub_interface.h utils/nub_interface/entity_types.h)
install(CODE "set(DRAVIK_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
set(DRAVIK_PUBLIC_HEADERS \"${DRAVIK_PUBLIC_HEADERS}\")
set(DRAVIK_HEADER_STAGE \"${CMAKE_BINARY_DIR}/public_headers\")
set(DRAVIK_HEADER_DEST \"${CMAKE_INSTALL_INCLUDEDIR}/dravik\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_headers.cmake)

set(dravik_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/dravik)
install(EXPORT dravikTargets NAMESPACE dravik:: DESTINATION ${dravik_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/dravikConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/dravikConfig.cmake
                              INSTALL_DESTINATION ${dravik_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/dravikConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/dravikConfig.cmake ${CMAKE_BINARY_DIR}/dravikConfigVersion.cmake
        DESTINATION ${dravik_cmake_dir})

file(RELATIVE_PATH dravik_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" dravik_pc_to_prefix "${dravik_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/dravik.pc.in ${CMAKE_BINARY_DIR}/dravik.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dravik.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
