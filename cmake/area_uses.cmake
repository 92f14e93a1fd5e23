# The areas each folder uses directly (its #includes and calls), from the bottom up. The graph
# runs one way: configuring fails on a cycle, and the layering test fails when a folder
# includes from an area it does not declare here.
set(DRAVIK_USES_core/foundation "")
set(DRAVIK_USES_trellio "")
set(DRAVIK_USES_kovala core/foundation)
set(DRAVIK_USES_ocrel core/foundation)
set(DRAVIK_USES_utils core/foundation)
# The mesh and option records with the hashes the kernel reaches through the record handle.
set(DRAVIK_USES_core/mesh core/foundation trellio utils)
# The CAD layer over the geometry kernel (cmake/cad_kernel.cmake links it).
set(DRAVIK_USES_core/cad/model "")
# CAD model access at the level of the record.
set(DRAVIK_USES_core/cad core/foundation core/mesh trellio core/cad/model
    core/kernel/highorder ruzarezo/element_kernel)
# Kernel-side file readers and writers.
set(DRAVIK_USES_core/io core/foundation core/cad core/mesh trellio)
# The numeric kernel, its shared state first.
set(DRAVIK_USES_core/kernel/common core/foundation)
set(DRAVIK_USES_core/kernel/options core/foundation)
# Element measures (volumes, heights, qualities given the metric values): no metric routine,
# so that the metric algebra can measure with them.
set(DRAVIK_USES_core/kernel/quality core/foundation core/kernel/common)
set(DRAVIK_USES_core/kernel/highorder core/foundation)
# Reference node sets of Lagrange elements of the metric tool's element kernel.
set(DRAVIK_USES_ruzarezo/element_kernel core/kernel/highorder)
set(DRAVIK_USES_core/kernel/metric core/foundation core/mesh kovala core/kernel/common
    core/kernel/local core/kernel/quality)
# Measures of the boundary surface that walk the database (dual areas, efficiency index).
set(DRAVIK_USES_core/kernel/surface_measures core/foundation core/kernel/common
    core/kernel/meshdb core/kernel/metric core/kernel/topology)
set(DRAVIK_USES_core/kernel/search core/foundation core/kernel/common ocrel)
set(DRAVIK_USES_core/kernel/volume core/foundation core/kernel/cavity core/kernel/common
    core/kernel/meshdb core/kernel/metric core/kernel/quality core/kernel/search
    core/kernel/sources core/kernel/topology)
# The volume operators: short-edge collapse and Delaunay point insertion, above the cavity
# operator, the walks and the volume services.
set(DRAVIK_USES_core/kernel/volume_remesh core/foundation core/io core/mesh
    core/kernel/background core/kernel/cavity core/kernel/common core/kernel/meshdb
    core/kernel/metric core/kernel/ridge core/kernel/sources core/kernel/topology
    core/kernel/volume core/kernel/volume_cavities)
set(DRAVIK_USES_core/kernel/background core/foundation core/mesh core/io core/kernel/common
    core/kernel/meshdb core/kernel/quality core/kernel/search core/kernel/topology)
set(DRAVIK_USES_core/kernel/cavity core/foundation core/mesh core/io core/kernel/common
    core/kernel/local core/kernel/meshdb core/kernel/quality core/kernel/ridge core/kernel/topology)
# Mesh generation from a bounding box (sliver flags, quadrilateral recombination so far).
set(DRAVIK_USES_core/kernel/generation core/foundation core/kernel/common core/kernel/quality
    core/kernel/metric core/kernel/cavity core/kernel/search)
# Edge and face swaps: ring triangulations, candidate scores, the swap sweeps.
set(DRAVIK_USES_core/kernel/swap core/foundation core/mesh core/kernel/common core/kernel/quality
    core/kernel/search core/kernel/local core/kernel/cavity core/kernel/meshdb core/kernel/volume
    core/kernel/generation)
# Cavity lists of surface changes: edge shells and balls below the surface, surface balls,
# growth of a surface cavity around a new point.
set(DRAVIK_USES_core/kernel/surface_cavities core/foundation core/kernel/cavity
    core/kernel/common core/kernel/meshdb core/kernel/ridge core/kernel/topology)
set(DRAVIK_USES_core/kernel/local core/foundation core/io core/kernel/common)
# Vertex relocation under metric and quality control.
set(DRAVIK_USES_core/kernel/relocation core/foundation core/kernel/local core/kernel/meshdb
    core/kernel/metric core/kernel/quality core/kernel/topology)
# Volume cavities of point insertion and removal: initial cavities, extensions, hulls.
set(DRAVIK_USES_core/kernel/volume_cavities core/foundation core/io core/kernel/common
    core/kernel/topology)
# Point removal by re-connecting a cavity to its best hull vertex through the cavity operator.
set(DRAVIK_USES_core/kernel/point_removal core/foundation core/kernel/cavity core/kernel/common
    core/kernel/meshdb core/kernel/metric core/kernel/quality core/kernel/topology
    core/kernel/volume core/kernel/volume_cavities)
# Vertex degree statistics.
set(DRAVIK_USES_core/kernel/vertex_degrees core/foundation core/kernel/common core/kernel/meshdb
    core/kernel/search core/kernel/topology)
set(DRAVIK_USES_core/kernel/ridge core/foundation core/mesh core/kernel/common
    core/kernel/local core/kernel/metric core/kernel/quality)
set(DRAVIK_USES_core/kernel/topology core/foundation core/kernel/common core/kernel/metric
    core/kernel/ridge)
# The mesh quality report: element measures in the metric, above both.
set(DRAVIK_USES_core/kernel/report core/foundation core/kernel/common core/kernel/metric
    core/kernel/options core/kernel/quality)
# Tests of the boundary layer forced into an existing mesh.
set(DRAVIK_USES_core/kernel/forced_layer core/foundation core/kernel/common core/kernel/topology)
set(DRAVIK_USES_core/kernel/meshdb core/foundation core/mesh core/kernel/common
    core/kernel/highorder core/kernel/local core/kernel/options core/kernel/ridge
    core/kernel/search)
set(DRAVIK_USES_core/kernel/surface core/foundation utils core/mesh core/io core/cad
    core/kernel/background core/kernel/cavity core/kernel/common core/kernel/meshdb
    core/kernel/metric core/kernel/normals core/kernel/options core/kernel/quality
    core/kernel/report core/kernel/ridge core/kernel/sources core/kernel/surface_cavities
    core/kernel/surrogate core/kernel/surrogate/projection core/kernel/topology core/kernel/volume)
# The surface passes above the surface operators: edge swap passes, vertex smoothing, frontal
# optimisation, projection onto the geometry, edge-based adaptation and its front ends.
set(DRAVIK_USES_core/kernel/surface_pass core/foundation core/cad core/cad/localisation core/io
    core/kernel/background
    core/kernel/cavity core/kernel/common core/kernel/meshdb core/kernel/metric
    core/kernel/options core/kernel/quality core/kernel/relocation core/kernel/report
    core/kernel/ridge core/kernel/search
    core/kernel/surface core/kernel/surface_cavities core/kernel/surrogate/projection
    core/kernel/topology)
# The final optimisation passes: vertex smoothing kernels, volume reinsertion, swap and
# smoothing passes, surface smoothing and swap passes.
set(DRAVIK_USES_core/kernel/optim core/foundation core/io core/mesh core/kernel/background
    core/kernel/cavity core/kernel/common core/kernel/meshdb core/kernel/metric
    core/kernel/options core/kernel/quality core/kernel/report core/kernel/ridge
    core/kernel/surface core/kernel/surface_pass core/kernel/swap core/kernel/topology
    core/kernel/volume)
# The global volume remeshing pass: collapse, swaps, compaction, point creation and insertion.
set(DRAVIK_USES_core/kernel/volume_pass core/foundation core/io core/kernel/cavity
    core/kernel/common core/kernel/meshdb core/kernel/optim core/kernel/options
    core/kernel/quality core/kernel/ridge core/kernel/volume core/kernel/volume_remesh)
# The boundary-layer driver: option checks, body faces, layer growth, the layered mesh.
set(DRAVIK_USES_core/kernel/boundary_layer core/foundation core/io core/mesh core/kernel/common
    core/kernel/search)
# The adaptation driver: kernel entry, adaptation loop and the pass sequencer.
set(DRAVIK_USES_core/kernel/driver core/foundation core/kernel/boundary_layer core/kernel/cavity
    core/kernel/common core/kernel/generation core/kernel/meshdb core/kernel/report core/kernel/sources
    core/kernel/surface core/kernel/surface_pass core/kernel/volume_pass
    core/io core/mesh core/kernel/background core/kernel/estimate core/kernel/metric
    core/kernel/optim core/kernel/options core/kernel/search core/kernel/surface_metric
    core/kernel/topology core/kernel/volume core/kernel/local)
# Normals of the boundary surface, side normals at ridges, line tangents.
set(DRAVIK_USES_core/kernel/normals core/foundation core/mesh utils core/kernel/common
    core/kernel/meshdb core/kernel/metric core/kernel/search core/kernel/topology)
# The boundary surrogate (cubic or flat Bezier net, its evaluation and Lagrange nodes), which
# the background reader builds; its projection sits above the background's point location.
set(DRAVIK_USES_core/kernel/surrogate core/foundation utils core/kernel/common
    core/kernel/meshdb core/kernel/normals core/kernel/ridge core/kernel/search
    core/kernel/topology)
set(DRAVIK_USES_core/kernel/surrogate/projection core/foundation core/kernel/background
    core/kernel/common core/kernel/surrogate core/kernel/topology)
# The surface metric: curvature by local quadric fits, recovery from the triangles, gradation
# and propagation into the volume over the wall distance.
set(DRAVIK_USES_core/kernel/surface_metric core/foundation core/mesh core/io kovala
    core/kernel/background core/kernel/common core/kernel/meshdb core/kernel/metric
    core/kernel/normals core/kernel/options core/kernel/quality core/kernel/search
    core/kernel/topology)
# Metric from solution fields: gradient and Hessian recovery, the Lp estimate, analytic test
# fields and exact-error norms.
set(DRAVIK_USES_core/kernel/estimate core/foundation core/mesh core/io kovala core/kernel/common
    core/kernel/background core/kernel/local core/kernel/meshdb core/kernel/metric
    core/kernel/options core/kernel/quality core/kernel/search core/kernel/topology)
# User size sources: the source file and its records, applied to the metric of the mesh and of
# new points; distance sources on the background mesh.
set(DRAVIK_USES_core/kernel/sources core/foundation core/mesh core/io ocrel core/kernel/background
    core/kernel/common core/kernel/estimate core/kernel/meshdb core/kernel/metric
    core/kernel/search core/kernel/topology)
# Writers of fields drawn from the metric algebra: kept out of core/io, so that the metric code
# can write through core/io.
set(DRAVIK_USES_core/io/metric_fields core/foundation core/io core/kernel/metric trellio)
# Readers and exports that need kernel passes (orientation, neighbours, ridge lines).
set(DRAVIK_USES_core/io/line_fields core/foundation core/io core/mesh core/kernel/background
    core/kernel/meshdb core/kernel/ridge core/kernel/search trellio)
# Localisation in a background and interpolation from it that needs the metric or the files:
# metric input from another mesh, surface metrics, located distances to the background.
set(DRAVIK_USES_core/kernel/localisation core/foundation core/io core/io/line_fields
    core/kernel/background core/kernel/meshdb core/kernel/metric core/kernel/topology)
# The background mesh of a run (record, reading, octrees, boundary localisation): driver side,
# above the kernel passes it calls.
set(DRAVIK_USES_core/background core/foundation core/mesh core/io trellio
    core/kernel/background core/kernel/local core/kernel/meshdb core/kernel/metric
    core/kernel/normals core/kernel/ridge core/kernel/search core/kernel/surface_metric
    core/kernel/surrogate core/kernel/volume)
# Quadtree tessellation of CAD faces and the filtering of its points into a face mesh.
set(DRAVIK_USES_core/cad/tessellation core/foundation core/mesh core/io utils core/cad
    core/cad/model core/kernel/cavity core/kernel/meshdb core/kernel/metric core/kernel/surface
    core/kernel/surface_metric core/kernel/volume)
# Localisation of the boundary mesh on the CAD model (faces, edges, parameters).
set(DRAVIK_USES_core/cad/localisation core/foundation core/mesh core/io core/background
    core/cad core/cad/model core/cad/tessellation core/kernel/background core/kernel/meshdb
    core/kernel/ridge core/kernel/search core/kernel/topology core/kernel/volume)
# Above the kernel: option parsing and mesh input, then the run entry points.
set(DRAVIK_USES_core/input core/foundation core/cad core/mesh kovala utils trellio
    core/kernel/options core/kernel/metric core/io core/kernel/cavity core/kernel/meshdb
    core/kernel/surface core/background core/kernel/background core/kernel/estimate
    core/kernel/localisation core/kernel/normals core/kernel/quality core/kernel/report
    core/kernel/ridge core/kernel/search core/kernel/sources core/kernel/surface_metric
    core/kernel/topology)
# The interface zone of a remeshed sub-domain (process-parallel runs).
set(DRAVIK_USES_core/partition core/foundation)
set(DRAVIK_USES_core/run core/foundation core/mesh core/input core/kernel/options
    core/background core/kernel/common core/kernel/driver core/kernel/meshdb core/kernel/search
    core/kernel/topology core/kernel/volume core/partition trellio)
# The handle interface: a mesh fed and read back vertex by vertex, above the run entries.
set(DRAVIK_USES_core/handles core/foundation core/mesh core/io core/input core/run
    core/background core/kernel/meshdb core/kernel/metric core/kernel/normals
    core/kernel/optim core/kernel/options core/kernel/report core/kernel/ridge
    core/kernel/topology core/kernel/volume)

# Outside libraries an area calls itself.
set(DRAVIK_LINKS_core/kernel/metric ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_core/kernel/surface_metric ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_core/cad ${CMAKE_DL_LIBS})
set(DRAVIK_LINKS_core/kernel/sources ${CMAKE_DL_LIBS})
