# The areas each folder uses directly (its #includes), floor by floor from the bottom up.
# Every area stands on one floor of DRAVIK_FLOORS and uses only areas of its own floor or
# below; on a floor of DRAVIK_PEER_FLOORS (the passes) no area uses another of its floor.
# Configuring fails on a cycle or on a use that runs up a floor or across a peer floor, and the
# layering test (cmake/check_layering.cmake) fails on an #include that does either or that
# names an area the folder does not declare here.
set(DRAVIK_FLOORS base libraries records services operators meshing passes driver entry)
set(DRAVIK_PEER_FLOORS passes)

# Floor "base": the foundation, and the libraries that stand on nothing of the engine.
set(DRAVIK_FLOOR_base core/foundation trellio core/cad_model)
set(DRAVIK_USES_core/foundation trellio)
set(DRAVIK_USES_trellio "")
# The CAD layer over the geometry kernel (cmake/cad_kernel.cmake links it).
set(DRAVIK_USES_core/cad_model core/foundation)

# Floor "libraries": libraries over the foundation; the kernel's shared state and option block.
set(DRAVIK_FLOOR_libraries kovala ocrel pintaro utils core/partition core/kernel/base/common core/kernel/base/options
    core/kernel/base/highorder utils/nub_interface ruzarezo/element_kernel ruzarezo/analytic
    core/kernel/layers/normal_links core/kernel/base/minimise core/kit_layer ruzarezo/log_simplex
    ruzarezo/metric_study)
set(DRAVIK_USES_kovala core/foundation)
set(DRAVIK_USES_ocrel core/foundation)
# The partitioning library: its timers and its partition mesh files.
set(DRAVIK_USES_pintaro core/foundation trellio)
set(DRAVIK_USES_utils core/foundation)
# The interface zone of a remeshed sub-domain (process-parallel runs).
set(DRAVIK_USES_core/partition core/foundation)
# The kernel's shared state, numbering, range checks and array routines.
set(DRAVIK_USES_core/kernel/base/common core/foundation)
set(DRAVIK_USES_core/kernel/base/options core/foundation)
set(DRAVIK_USES_core/kernel/base/highorder core/foundation)
# The viewer-format mesh object: entity type codes and node orderings, mesh and solution files,
# the conversion of high-order solutions to the uniform node basis, queries and writers.
set(DRAVIK_USES_utils/nub_interface core/foundation trellio utils core/kernel/base/highorder)
# The boundary-layer builder's record layout, the law of its layer heights, and the chains of its
# normals (the layer dumps read them).
set(DRAVIK_USES_core/kernel/layers/normal_links core/foundation)
# Our boundary-layer kit: its parameters, wall normals, kept layers and their merge.
set(DRAVIK_USES_core/kit_layer core/kernel/layers/normal_links)
# The minimisers (L-BFGS, nonlinear conjugate gradients) and the simplex solver: no mesh state.
set(DRAVIK_USES_core/kernel/base/minimise core/foundation)
# The metric tool's element kernel: reference node sets of Lagrange elements, polynomials through
# nodal values, quadrature rules.
set(DRAVIK_USES_ruzarezo/element_kernel core/foundation core/kernel/base/highorder utils/nub_interface
    ruzarezo/log_simplex)
# The numeric core of the high-order metric tool: polynomials, the small linear programs and
# the log-simplex metric and its variants, polynomial factorisation, metric intersection in the
# plane and in space, Newton searches, the vertex-element table; trellio for the viewer meshes.
set(DRAVIK_USES_ruzarezo/log_simplex core/foundation trellio)
# Routines for studying metrics by hand, over the log-simplex core and the quadrature rules.
set(DRAVIK_USES_ruzarezo/metric_study core/foundation ruzarezo/log_simplex ruzarezo/element_kernel)
# Analytic test functions of the metric tool (one of them a point of a CAD face).
set(DRAVIK_USES_ruzarezo/analytic core/foundation core/cad_model ruzarezo/log_simplex
    ruzarezo/element_kernel)

# Floor "records": the records, the files and the diagnostic dumps.
set(DRAVIK_FLOOR_records core/mesh core/cad core/io core/dumps)
# The mesh and option records with the hashes the kernel reaches through the record handle.
set(DRAVIK_USES_core/mesh core/foundation trellio utils)
# CAD model access at the level of the record.
set(DRAVIK_USES_core/cad core/foundation trellio core/cad_model core/kernel/base/highorder
    ruzarezo/log_simplex
    ruzarezo/element_kernel core/mesh)
# Kernel-side file readers and writers.
# The flow-solver files read the process count and index of the kernel state.
set(DRAVIK_USES_core/io core/foundation core/kernel/base/options trellio core/mesh
    core/kernel/base/common)
# Diagnostic dumps, written only when the verbosity or a debug option asks.
set(DRAVIK_USES_core/dumps core/foundation trellio core/kernel/base/common core/mesh core/io)

# Floor "services": the numeric kernel's services (measures, metric algebra, databases, walks,
# cavities) and the background mesh of a run.
set(DRAVIK_FLOOR_services core/kernel/generation/domain_split core/kernel/services/quality core/kernel/services/local core/kernel/services/search
    core/kernel/services/metric_algebra core/kernel/services/ridge core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/report
    core/kernel/services/mesh_walks core/kernel/volume/cavity core/kernel/services/normals core/kernel/surface/surrogate
    core/kernel/surface/surrogate/projection core/kernel/metric/surface_metric core/kernel/metric/estimate
    core/kernel/metric/sources core/kernel/services/localisation core/kernel/surface/surface_measures
    core/kernel/volume/vertex_degrees core/kernel/layers/forced_layer core/kernel/surface/surface_cavities
    core/kernel/generation/field_features
    core/kernel/volume/volume_cavities core/kernel/volume/volume_services core/background
    core/kernel/services/topology_dumps core/kernel/layers/layer_prisms core/kernel/curved/curved_surface
    ruzarezo/interpolation_error ruzarezo/optimal_metric ruzarezo/tool core/kernel/layers/layer_dumps)
# Diagnostic dumps of the boundary-layer build: layer points and normals, extruded points, split
# prisms, boundary faces kept or removed.
set(DRAVIK_USES_core/kernel/layers/layer_dumps core/foundation trellio core/io core/dumps
    core/kernel/layers/normal_links)
# The split of a mesh into sub-domains of balanced work, their balance and their repair.
# With the frozen metric of a sub-domain's interface and the cavities of its interface zone.
set(DRAVIK_USES_core/kernel/generation/domain_split core/foundation core/kernel/base/common core/kernel/services/search
    core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/volume/volume_services)
# Element measures (volumes, heights, qualities given the metric values): no metric routine,
# so that the metric algebra can measure with them.
set(DRAVIK_USES_core/kernel/services/quality core/foundation core/kernel/base/common)
# Interpolation errors of the metric tool's element kernel against test functions and CAD faces,
# with its diagnostic mesh and solution writers: above the CAD layer, which the kernel serves.
set(DRAVIK_USES_ruzarezo/interpolation_error core/foundation trellio core/cad_model utils/nub_interface
    ruzarezo/log_simplex ruzarezo/element_kernel ruzarezo/analytic)
# The optimal metric of a degree-k solution at every vertex, on a CAD face, and its scaling to
# a complexity: over the log-simplex core, the element kernel and the CAD layer.
set(DRAVIK_USES_ruzarezo/optimal_metric core/foundation core/cad_model ruzarezo/log_simplex
    ruzarezo/element_kernel)
# The metric tool's command layer and its drivers (metric files, error norms, test solutions,
# curved surfaces); the point octree copies a metric onto a second mesh.
set(DRAVIK_USES_ruzarezo/tool core/foundation trellio core/cad_model utils/nub_interface
    core/kernel/services/search ruzarezo/log_simplex ruzarezo/element_kernel ruzarezo/analytic
    ruzarezo/optimal_metric ruzarezo/interpolation_error)
set(DRAVIK_USES_core/kernel/services/local core/foundation core/kernel/base/common core/dumps)
# Adjacency, octrees (those over the background surface too), crossings and closest faces; lines
# against planes, lines and tetrahedra.
set(DRAVIK_USES_core/kernel/services/search core/foundation ocrel core/mesh core/kernel/base/common
    core/kernel/services/local core/kernel/services/metric_algebra)
# The metric algebra, with the writers of fields drawn through it.
set(DRAVIK_USES_core/kernel/services/metric_algebra core/foundation trellio kovala core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/kernel/services/quality core/kernel/services/local)
set(DRAVIK_USES_core/kernel/services/ridge core/foundation core/kernel/base/common core/mesh core/kernel/services/quality
    core/kernel/services/local core/kernel/services/metric_algebra core/kernel/services/search)
# Dumps of a surface neighbourhood found by the topology queries.
set(DRAVIK_USES_core/kernel/services/topology_dumps core/foundation trellio core/io core/kernel/services/topology)
# Neighbours, balls, shells and walks of the volume mesh, and the shell and ball appends of
# cavity lists.
set(DRAVIK_USES_core/kernel/services/topology core/foundation core/kernel/base/common core/kernel/services/metric_algebra
    core/kernel/services/ridge)
# The mesh database; its search for folded surfaces measures triangles with the element geometry.
set(DRAVIK_USES_core/kernel/services/meshdb core/foundation core/kernel/base/common core/kernel/base/options
    core/kernel/base/highorder core/mesh core/kernel/services/local core/kernel/services/search core/kernel/services/ridge
    core/kernel/services/quality)
# The mesh quality report: element measures in the metric, above both; the curved mesh's
# reports measure its curved faces and edges, the latter against a background surface.
set(DRAVIK_USES_core/kernel/services/report core/foundation core/kernel/base/common core/kernel/base/options
    core/kernel/services/quality core/kernel/services/metric_algebra core/kernel/base/highorder core/kernel/services/meshdb
    core/kernel/services/mesh_walks)
# Walks that locate a point in any tetrahedral mesh or on its boundary surface and lines, the
# fields interpolated from where they land, and the wall distance.
set(DRAVIK_USES_core/kernel/services/mesh_walks core/foundation core/kernel/base/common core/mesh core/dumps
    core/kernel/services/quality core/kernel/services/search core/kernel/services/topology core/kernel/services/meshdb)
# The cavity operator every local change goes through.
set(DRAVIK_USES_core/kernel/volume/cavity core/foundation core/kernel/base/common core/mesh core/io core/dumps
    core/kernel/services/quality core/kernel/services/local core/kernel/services/ridge core/kernel/services/topology core/kernel/services/meshdb)
# Normals of the boundary surface, side normals at ridges, line tangents.
set(DRAVIK_USES_core/kernel/services/normals core/foundation utils core/kernel/base/common core/mesh core/io
    core/kernel/services/search core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb)
# The boundary surrogate (cubic or flat Bezier net, its evaluation, Lagrange nodes and the
# files of curved surfaces drawn from the net), which the background reader builds; its
# projection sits above the background's point location.
# The discrete CAD recovered from face references writes its surface and geometry files.
# The quadtree tessellation of a CAD face, its vertices carrying curvature metrics.
set(DRAVIK_USES_core/kernel/surface/surrogate core/foundation trellio utils
    core/kernel/base/common core/io core/kernel/services/ridge core/kernel/services/topology
    core/kernel/services/meshdb core/kernel/services/normals core/dumps core/cad core/cad_model
    core/kernel/metric/surface_metric core/kernel/services/metric_algebra core/mesh)
set(DRAVIK_USES_core/kernel/surface/surrogate/projection core/foundation core/kernel/services/topology
    core/kernel/services/mesh_walks core/kernel/surface/surrogate)
# The surface metric: curvature by local quadric fits, recovery from the triangles, gradation
# and propagation into the volume over the wall distance; the boundary dump of the curved road.
set(DRAVIK_USES_core/kernel/metric/surface_metric core/foundation kovala core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/dumps core/kernel/services/quality core/kernel/services/search core/kernel/services/metric_algebra
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/mesh_walks core/kernel/services/normals)
# Metric from solution fields: gradient and Hessian recovery, the Lp estimate, analytic test
# fields and exact-error norms; the supersonic shadow marking around bodies.
set(DRAVIK_USES_core/kernel/metric/estimate core/foundation core/kernel/base/common core/kernel/base/options
    core/mesh core/io core/kernel/services/quality core/kernel/services/local core/kernel/services/metric_algebra core/kernel/services/topology
    core/kernel/services/meshdb core/kernel/services/mesh_walks core/kernel/services/search)
# User size sources: the source file and its records, applied to the metric of the mesh and of
# new points; distance sources on the background mesh.
set(DRAVIK_USES_core/kernel/metric/sources core/foundation ocrel core/kernel/base/common core/mesh core/io
    core/kernel/services/search core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/services/mesh_walks core/kernel/metric/estimate)
# Localisation in a background and interpolation from it that needs the metric or the files:
# metric input from another mesh (and the full mesh reader it uses), surface metrics,
# located distances to the background, boundary vertices and CAD lines placed on it.
set(DRAVIK_USES_core/kernel/services/localisation core/foundation trellio core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/dumps core/kernel/services/metric_algebra core/kernel/services/ridge
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/mesh_walks)
# Curved (P2) surface meshes of the plane: point location by face inversion and backtracking,
# the curved edge-length cost of a node over a background mesh, the sample tessellation dump;
# the mid-edge nodes of a straight mesh (metric logarithms and exponentials); the star of a
# point over a curved cavity and the upkeep of the mesh's edge hash (the mesh record); the
# bisector's dump of the curved mesh under the kernel debug flag.
set(DRAVIK_USES_core/kernel/curved/curved_surface core/foundation core/io core/dumps core/kernel/base/common
    core/kernel/base/highorder core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/mesh_walks
    core/kernel/services/metric_algebra core/mesh)
# Measures of the boundary surface that walk the database (dual areas, efficiency index).
set(DRAVIK_USES_core/kernel/surface/surface_measures core/foundation core/kernel/base/common core/kernel/services/metric_algebra
    core/kernel/services/topology core/kernel/services/meshdb)
# Vertex degree statistics.
set(DRAVIK_USES_core/kernel/volume/vertex_degrees core/foundation core/kernel/base/common core/kernel/services/topology
    core/kernel/services/meshdb)
# Features of a vertex field on a surface: its critical points and level lines, and the bands
# between levels along a Reeb graph, whose walk locates, checks and inserts points on the surface.
set(DRAVIK_USES_core/kernel/generation/field_features core/foundation core/kernel/base/common core/kernel/base/options
    core/mesh core/io core/kernel/services/topology core/kernel/volume/volume_services core/kernel/services/local
    core/kernel/services/metric_algebra core/kernel/services/meshdb core/kernel/services/ridge core/kernel/services/mesh_walks
    core/kernel/volume/cavity)
# Tests of the boundary layer forced into an existing mesh (its band, the crossings of rays), and
# how far its wall points may move.
set(DRAVIK_USES_core/kernel/layers/forced_layer core/foundation core/kernel/base/common
    core/kernel/services/topology core/kernel/services/local core/kernel/services/metric_algebra
    core/kernel/services/meshdb core/kernel/services/quality core/kernel/services/search)
# Cavity lists of surface changes: edge shells and balls below the surface, surface balls,
# growth of a surface cavity around a new point.
set(DRAVIK_USES_core/kernel/surface/surface_cavities core/foundation core/kernel/base/common core/kernel/services/ridge
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/volume/cavity)
# Volume cavities of point insertion and removal: initial cavities, extensions, hulls.
set(DRAVIK_USES_core/kernel/volume/volume_cavities core/foundation core/kernel/base/common core/dumps
    core/kernel/services/topology)
# What the volume operators stand on: the Delaunay cavity in the metric, the point filter and
# the acceptance of new points, the background volume, the flags of flat tetrahedra.
set(DRAVIK_USES_core/kernel/volume/volume_services core/foundation core/kernel/base/common core/kernel/services/quality
    core/kernel/services/search core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/volume/cavity core/kernel/metric/sources)
# Boundary-layer prisms over wall faces: their validity, the heights of the layer normals, and
# their split into tetrahedra glued into the mesh.
set(DRAVIK_USES_core/kernel/layers/layer_prisms core/foundation core/kernel/base/common
    core/kernel/services/quality core/kernel/services/search core/kernel/services/topology
    core/kernel/services/meshdb core/kernel/services/local core/dumps core/kernel/layers/layer_dumps)
# The background mesh of a run (record, reading, octrees, boundary localisation).
set(DRAVIK_USES_core/background core/foundation trellio core/mesh core/io core/kernel/services/local
    core/kernel/services/search core/kernel/services/metric_algebra core/kernel/services/ridge core/kernel/services/meshdb
    core/kernel/services/mesh_walks core/kernel/services/normals core/kernel/surface/surrogate core/kernel/metric/surface_metric
    core/kernel/volume/volume_services)

# Floor "operators": the local operators (surface changes, swaps and their sweeps, volume
# collapse and insertion, point removal, relocation, generation).
set(DRAVIK_FLOOR_operators core/kernel/generation/meshers core/kernel/volume/relocation core/kernel/volume/swap
    core/kernel/volume/edge_operators core/kernel/volume/validation core/kernel/volume/point_removal
    core/kernel/volume/volume_operators core/kernel/surface/operators core/kernel/volume/placement
    core/kernel/metric/background_metric core/kernel/layers/layer_body
    core/kernel/layers/layer_insertion core/kernel/layers/layer_normals core/kernel/layers/layer_adaptation
    core/kernel/layers/layer_insertion_mono core/kernel/generation/multilevel core/kernel/surface/lines core/kernel/volume/blobs
    core/kernel/curved/curved_operators core/kernel/curved/flow_export core/kernel/layers/layer_forcing
    core/kernel/layers/layer_columns core/kernel/layers/forced_layer_closing core/kernel/volume/smoothing)
# The earlier layer builder: one layer of prism columns on the wall faces, each cut into three
# tetrahedra, closed, linked, repaired by the 4-4 swap of their side diagonals and linked back
# to the background; then split into sub-layers, smoothed, checked for crossing columns and
# compacted; the edge swaps that judge a ring by the layer band its tetrahedra lie in.
set(DRAVIK_USES_core/kernel/layers/layer_columns core/foundation core/kernel/base/common
    core/kernel/services/quality core/kernel/services/search core/kernel/services/topology
    core/kernel/services/local core/kernel/services/meshdb core/kernel/layers/layer_prisms
    core/kernel/volume/swap core/dumps core/kernel/layers/layer_normals core/mesh
    core/kernel/layers/forced_layer)
# Finishing a boundary layer forced into an existing mesh: the edges that stand in the way of
# its normals, swapped away or split; walks from layer points and the a-priori next layer; the
# edges of the layer surfaces; the layer part written and its border edges recovered; the
# passes that sort and count the edges of the region next to the wall, the scan of the wall's
# colours and the degree and quality report.
set(DRAVIK_USES_core/kernel/layers/forced_layer_closing core/foundation core/kernel/base/common
    core/dumps core/kernel/services/local core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/services/mesh_walks core/kernel/volume/swap core/kernel/volume/edge_operators
    core/kernel/layers/forced_layer core/io core/kernel/base/options
    core/kernel/services/metric_algebra core/kernel/services/quality core/kernel/services/report
    core/kernel/volume/vertex_degrees core/kernel/services/search core/kernel/layers/layer_dumps)
# The boundary tied to the CAD description of the generator input, for a flow solver.
set(DRAVIK_USES_core/kernel/curved/flow_export core/foundation core/kernel/base/common core/kernel/base/options core/mesh core/io
    core/kernel/services/search core/kernel/services/ridge core/kernel/services/normals core/kernel/surface/surrogate)
# Mesh generation from a bounding box: box meshes, insertion order, front meshing, the surface
# cavity operator.
set(DRAVIK_USES_core/kernel/generation/meshers core/foundation trellio core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/dumps core/kernel/services/quality core/kernel/services/search core/kernel/services/metric_algebra
    core/kernel/services/ridge core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/mesh_walks core/kernel/volume/cavity
    core/kernel/surface/surface_cavities core/kernel/volume/volume_services core/kernel/surface/operators core/kernel/services/local
    core/kernel/volume/volume_operators core/kernel/services/report)
# Multilevel volume point generation: candidates filtered level by level in a coarsened metric,
# and the checks of its point fronts; the insertion and removal of point fronts through the
# cavity operator, and the cavity reduction they run. Beside it the earlier variants: the
# edge-based volume adaptation, sampled edge lengths in a background metric, anisotropic test
# metrics, the vertex move by ball regeneration (its new tetrahedra checked by the local
# checker), the ring edge swap, frontal candidate points and the plane cut.
set(DRAVIK_USES_core/kernel/generation/multilevel core/foundation core/kernel/base/common core/kernel/services/topology
    core/kernel/services/local
    core/kernel/volume/volume_services core/kernel/services/quality core/kernel/services/metric_algebra core/dumps
    core/kernel/services/meshdb core/kernel/services/mesh_walks core/kernel/volume/cavity core/kernel/services/localisation
    core/kernel/volume/volume_cavities core/kernel/volume/volume_operators core/kernel/volume/point_removal
    core/kernel/base/options core/io core/kernel/services/report core/kernel/volume/relocation
    core/kernel/volume/edge_operators core/kernel/volume/swap)
# Vertex relocation under metric and quality control, and the targets of a move.
set(DRAVIK_USES_core/kernel/volume/relocation core/foundation core/kernel/base/common core/kernel/services/quality
    core/kernel/services/local core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb)
# Columns of a layer grown inside an existing mesh along its normals: the drivers, and the
# edges they force by face swaps and edge splits.
set(DRAVIK_USES_core/kernel/layers/layer_forcing core/foundation core/kernel/base/common
    core/kernel/services/topology core/kernel/services/local core/kernel/layers/forced_layer
    core/kernel/volume/swap core/kernel/volume/edge_operators core/kernel/services/meshdb
    core/kernel/services/report core/dumps core/kernel/services/search
    core/kernel/layers/layer_dumps)
# Edge split and edge collapse under metric and quality control.
set(DRAVIK_USES_core/kernel/volume/edge_operators core/foundation core/kernel/base/common
    core/kernel/services/quality core/kernel/services/local core/kernel/services/metric_algebra
    core/kernel/services/topology core/kernel/services/normals core/kernel/volume/cavity
    core/kernel/services/search)
# The stand-alone check of the neighbour database against the cavity operator.
set(DRAVIK_USES_core/kernel/volume/validation core/foundation core/kernel/base/common core/io core/mesh
    core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb core/kernel/volume/cavity)
# Vertex placement by element quality in the metric: the blob cost, ideal-height smoothing,
# conjugate-gradient moves of a ball's vertices located in the background.
set(DRAVIK_USES_core/kernel/volume/placement core/foundation core/kernel/base/common core/kernel/services/quality
    core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/mesh_walks
    core/kernel/base/minimise)
# Blobs of tetrahedra grown by vertex balls, moved together by the L-BFGS minimiser with the
# metric re-read from the background between cycles; the minimiser's option record.
set(DRAVIK_USES_core/kernel/volume/blobs core/foundation core/kernel/base/common core/kernel/services/quality
    core/kernel/services/metric_algebra core/kernel/services/mesh_walks core/kernel/base/minimise core/kernel/volume/placement)
# Edge and face swaps: ring triangulations, candidate scores, the swap sweeps.
set(DRAVIK_USES_core/kernel/volume/swap core/foundation core/kernel/base/common
    core/kernel/base/options core/mesh core/kernel/services/quality core/kernel/services/local
    core/kernel/services/search core/kernel/services/ridge core/kernel/services/meshdb
    core/kernel/services/report core/kernel/volume/cavity core/kernel/volume/volume_services
    core/kernel/services/topology core/dumps)
# Point removal by re-connecting a cavity to its best hull vertex through the cavity operator.
set(DRAVIK_USES_core/kernel/volume/point_removal core/foundation core/kernel/base/common core/kernel/services/quality
    core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb core/kernel/volume/cavity
    core/kernel/volume/volume_cavities core/kernel/volume/volume_services core/kernel/services/report
    core/kernel/services/mesh_walks core/kernel/base/options core/dumps core/io)
# The volume operators: short-edge collapse, Delaunay point insertion and point creation; the
# earlier edge passes swap edge rings and relocate vertices; the earlier candidate filter
# queries the point octree.
set(DRAVIK_USES_core/kernel/volume/volume_operators core/foundation core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/dumps core/kernel/services/metric_algebra
    core/kernel/services/ridge core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/services/mesh_walks core/kernel/volume/cavity core/kernel/metric/sources
    core/kernel/volume/volume_cavities core/kernel/volume/volume_services core/kernel/volume/swap
    core/kernel/volume/relocation core/kernel/services/quality core/kernel/services/search)
# The surface operators: collapse, insertion, swaps, projection of boundary points; the
# recombination of a triangulated surface into quadrilaterals.
set(DRAVIK_USES_core/kernel/surface/operators core/foundation ocrel utils core/kernel/base/common core/kernel/base/options
    core/mesh core/cad core/io core/kernel/services/quality core/kernel/services/metric_algebra core/kernel/services/ridge
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/report core/kernel/services/mesh_walks
    core/kernel/volume/cavity core/kernel/services/normals core/kernel/surface/surrogate core/kernel/surface/surrogate/projection
    core/kernel/metric/sources core/kernel/surface/surface_cavities core/kernel/volume/volume_services core/dumps
    core/kernel/services/search)
# Boundary lines remeshed to the metric: curve fits of a line, its metric subdivision, periodic
# images of a master line, the insertion of the new points and collapse of the old ones through
# the cavity operator, and the driver over every line of the mesh.
set(DRAVIK_USES_core/kernel/surface/lines core/foundation core/kernel/base/common core/kernel/base/options core/mesh
    core/cad core/io core/dumps core/kernel/services/quality core/kernel/services/metric_algebra core/kernel/services/ridge
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/report core/kernel/services/mesh_walks
    core/kernel/volume/cavity core/kernel/surface/surface_cavities core/kernel/surface/operators)
# Growth of one boundary layer: insertion of the next layer's points along the front normals
# through the cavity operator, and the upkeep of the interface between layer and free volume.
set(DRAVIK_USES_core/kernel/layers/layer_insertion core/foundation core/kernel/base/common core/kernel/base/options
    core/mesh core/io core/dumps core/kernel/layers/normal_links core/kernel/services/quality core/kernel/services/local
    core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/mesh_walks
    core/kernel/volume/cavity core/kernel/surface/operators)
# Adaptation of a new layer: its cavity tests, interface edge lengths, the layer cavity
# operator, interface splits, collapses and swaps, and swaps between levels.
set(DRAVIK_USES_core/kernel/layers/layer_adaptation core/foundation utils core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/dumps core/kernel/services/quality core/kernel/services/metric_algebra
    core/kernel/services/ridge core/kernel/services/topology core/kernel/volume/cavity core/kernel/volume/volume_services
    core/kernel/layers/layer_insertion core/kernel/services/mesh_walks core/kernel/services/meshdb)
# What a boundary layer grows from: layer heights, the body faces and edges, one direction per
# body point, the earlier multi-normal routines, the wall's tangential metric, distances to lines,
# the layer metric of a background mesh and the forced layer's preparation; the layer front
# that frontal generation grows from.
set(DRAVIK_USES_core/kernel/layers/layer_body core/foundation core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/kernel/services/quality
    core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/services/normals core/kernel/layers/normal_links core/kernel/layers/layer_insertion
    core/kernel/services/search core/kernel/services/mesh_walks core/kernel/metric/estimate
    core/kernel/layers/forced_layer core/kernel/layers/layer_prisms core/kernel/layers/layer_normals
    core/kernel/services/local)
# The second road of layer growth: one normal per point, layer cavities from the balls of
# merged front points.
set(DRAVIK_USES_core/kernel/layers/layer_insertion_mono core/foundation core/kernel/base/common
    core/kernel/services/topology core/kernel/services/quality core/kernel/layers/normal_links core/kernel/layers/layer_body
    core/kernel/layers/layer_insertion core/kernel/services/meshdb core/kernel/services/normals core/kernel/volume/cavity
    core/kernel/surface/operators core/mesh)

# The operators of the curved surface adaptation: swaps, splits of long curved edges and collapses
# of short ones through the curved cavity operator, with the surface operators' point creation,
# closeness filters and line cavities; the diagnostic meshes of the swaps and of the insertion's
# cavities.
set(DRAVIK_USES_core/kernel/curved/curved_operators core/foundation core/kernel/base/common
    core/kernel/base/options core/mesh core/io core/dumps core/kernel/base/highorder
    core/kernel/curved/curved_surface core/kernel/services/meshdb core/kernel/services/ridge core/kernel/services/topology
    core/kernel/services/normals core/kernel/services/metric_algebra core/kernel/metric/sources
    core/kernel/surface/surface_cavities core/kernel/surface/operators)

# Background metrics prepared once and read back: the preprocessing modes and the metric
# interpolation driver of the adaptation.
set(DRAVIK_USES_core/kernel/metric/background_metric core/foundation core/kernel/base/common
    core/kernel/base/options core/io core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/services/mesh_walks core/kernel/metric/surface_metric core/kernel/metric/estimate
    core/kernel/services/localisation)

# Extrusion normals of boundary layers: wall edge tags and boundary conditions of the normals,
# their smoothing, the most visible point of a cavity.
set(DRAVIK_USES_core/kernel/layers/layer_normals core/foundation core/kernel/base/common core/io
    core/dumps core/kernel/layers/normal_links core/kernel/services/quality
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/normals
    core/kernel/services/mesh_walks core/kernel/metric/estimate core/kernel/base/minimise
    core/kernel/services/search core/kernel/layers/layer_dumps)

# Floor "meshing": meshing of the CAD model with the surface operators.
set(DRAVIK_FLOOR_meshing core/kernel/generation/cad_meshing)
# Quadtree tessellation of CAD faces and the filtering of its points into a face mesh; the cubic
# surrogate shaped by the CAD model; the high-order nodes of a face's triangles placed through
# the CAD face.
set(DRAVIK_USES_core/kernel/generation/cad_meshing core/foundation core/cad_model utils
    core/kernel/surface/lines core/kernel/base/highorder ruzarezo/element_kernel
    core/kernel/services/normals core/kernel/surface/surrogate core/mesh core/cad core/io
    core/kernel/services/metric_algebra core/kernel/services/ridge core/kernel/services/topology
    core/kernel/services/meshdb core/kernel/volume/cavity core/kernel/metric/surface_metric
    core/kernel/volume/volume_services core/kernel/surface/operators)

# Floor "passes": the passes, side by side: none uses another.
set(DRAVIK_FLOOR_passes core/kernel/surface/surface_pass core/kernel/volume/volume_pass core/kernel/volume/optim
    core/kernel/layers/boundary_layer core/kernel/volume/sliver_removal)
# The surface passes: edge swap passes, vertex smoothing, frontal optimisation, projection
# onto the geometry and the localisation of the boundary mesh on the CAD model (faces, edges,
# parameters), edge-based adaptation and its front ends.
set(DRAVIK_USES_core/kernel/surface/surface_pass core/foundation core/kernel/base/common
    core/kernel/base/options core/cad core/io core/dumps core/kernel/services/quality
    core/kernel/services/search core/kernel/services/metric_algebra core/kernel/services/ridge
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/report
    core/kernel/services/mesh_walks core/kernel/volume/cavity
    core/kernel/surface/surrogate/projection core/kernel/surface/surface_cavities
    core/kernel/volume/relocation core/kernel/surface/operators core/kernel/volume/volume_services
    core/cad_model core/mesh core/kernel/surface/surrogate core/kernel/volume/swap
    core/kernel/volume/smoothing)
# The global volume remeshing pass: collapse, swaps, compaction, point creation and insertion.
set(DRAVIK_USES_core/kernel/volume/volume_pass core/foundation core/kernel/base/common core/kernel/base/options
    core/io core/kernel/services/quality core/kernel/services/ridge core/kernel/services/meshdb core/kernel/volume/cavity
    core/kernel/volume/volume_services core/kernel/volume/swap core/kernel/volume/volume_operators)
# The vertex smoothing kernels over records, and what the volume and surface optimisation passes
# share: banners, reports and the ball lists lent to the kernels.
set(DRAVIK_USES_core/kernel/volume/smoothing core/foundation core/dumps core/io
    core/kernel/base/common core/kernel/services/mesh_walks core/kernel/services/meshdb
    core/kernel/services/metric_algebra core/kernel/base/options core/kernel/services/quality
    core/kernel/services/report core/kernel/services/topology core/kernel/volume/relocation
    core/kernel/volume/swap)
# The final volume optimisation passes: volume reinsertion, swap and smoothing passes, worst
# blobs moved by L-BFGS.
set(DRAVIK_USES_core/kernel/volume/optim core/foundation core/kernel/base/common
    core/kernel/base/options core/mesh core/kernel/services/metric_algebra
    core/kernel/services/ridge core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/services/report core/kernel/services/mesh_walks core/kernel/volume/cavity
    core/kernel/volume/volume_services core/kernel/volume/swap core/kernel/volume/blobs
    core/kernel/volume/smoothing)
# Removal of the slivers of a generated mesh by the swap kernel, and the cut of a boundary sliver.
set(DRAVIK_USES_core/kernel/volume/sliver_removal core/foundation core/kernel/base/common core/kernel/base/options
    core/mesh core/io core/kernel/services/quality core/kernel/services/local core/kernel/services/report core/kernel/volume/cavity
    core/kernel/volume/volume_services core/kernel/volume/swap)
# The boundary-layer driver: option checks, body faces, layer growth, the layered mesh; the
# swap kernel re-meshes the thin tetrahedra a layer leaves in the free volume.
set(DRAVIK_USES_core/kernel/layers/boundary_layer core/foundation trellio
    core/kernel/base/common core/kernel/base/options core/mesh core/io core/dumps
    core/kernel/services/quality core/kernel/services/meshdb core/kernel/services/metric_algebra
    core/kernel/services/mesh_walks core/kernel/layers/normal_links
    core/kernel/layers/layer_insertion core/kernel/layers/layer_body
    core/kernel/layers/layer_normals core/kernel/layers/layer_adaptation
    core/kernel/layers/layer_dumps core/kernel/volume/cavity core/kernel/volume/swap)

# Floor "driver": the adaptation driver: kernel entry, adaptation loop and the pass sequencer.
set(DRAVIK_FLOOR_driver core/kernel/driver core/kernel/curved/curved_adaptation)
set(DRAVIK_USES_core/kernel/driver core/foundation trellio core/kernel/base/common core/kernel/base/options core/mesh
    core/io core/kernel/services/local core/kernel/services/metric_algebra core/kernel/services/topology core/kernel/services/meshdb
    core/kernel/services/report core/kernel/services/mesh_walks core/kernel/metric/surface_metric core/kernel/metric/estimate
    core/kernel/metric/sources core/kernel/volume/volume_services core/kernel/surface/operators core/kernel/surface/surface_pass
    core/kernel/volume/volume_pass core/kernel/volume/optim core/kernel/layers/boundary_layer
    core/kernel/metric/background_metric core/kernel/generation/meshers core/kernel/layers/layer_body
    core/kernel/surface/lines core/kernel/services/ridge core/kernel/services/localisation core/kernel/surface/surrogate
    core/kernel/base/highorder core/kernel/curved/curved_surface core/kernel/curved/curved_adaptation
    core/kernel/generation/field_features core/kernel/generation/domain_split)
# The curved surface adaptation: the pass over the curved operators and its driver.
set(DRAVIK_USES_core/kernel/curved/curved_adaptation core/foundation core/kernel/base/common
    core/kernel/base/options core/io core/kernel/base/highorder core/kernel/services/meshdb
    core/kernel/services/metric_algebra core/kernel/services/localisation
    core/kernel/services/report core/kernel/services/ridge core/kernel/metric/sources
    core/kernel/surface/operators core/kernel/curved/curved_operators
    core/kernel/surface/surface_pass)

# Floor "entry": option parsing and mesh input, the run entry points, the handles.
set(DRAVIK_FLOOR_entry core/input core/run core/handles core/layer_kit_run sulvane)
set(DRAVIK_USES_core/input core/foundation trellio kovala utils core/kernel/base/options core/mesh
    core/cad core/io core/dumps core/kernel/services/quality core/kernel/services/search core/kernel/services/metric_algebra
    core/kernel/services/ridge core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/report
    core/kernel/services/mesh_walks core/kernel/volume/cavity core/kernel/services/normals core/kernel/metric/surface_metric
    core/kernel/metric/estimate core/kernel/metric/sources core/kernel/services/localisation core/background
    core/kernel/surface/operators core/kernel/metric/background_metric
    # The largest count of layers a run grows, which bounds -bl-fixed-layer.
    core/kernel/layers/normal_links)
set(DRAVIK_USES_core/run core/foundation trellio kovala core/partition core/kernel/base/common pintaro
    core/kernel/generation/domain_split
    core/kernel/services/metric_algebra
    core/kernel/base/options core/mesh core/io core/kernel/services/search core/kernel/services/topology
    core/kernel/services/meshdb core/kernel/services/report core/kernel/volume/volume_services core/background
    core/kernel/volume/optim core/kernel/driver core/kernel/layers/boundary_layer core/kernel/generation/meshers
    core/input core/kernel/metric/estimate core/kernel/layers/layer_body core/kernel/services/localisation
    core/kernel/services/metric_algebra core/kernel/services/mesh_walks core/kernel/services/normals
    # Meshing a CAD model without an input mesh: the face tasks run the passes on their meshes.
    kovala core/cad core/cad_model core/kernel/generation/cad_meshing core/kernel/services/ridge
    # Curved face meshes glued: the node order of curved triangles; a record's lines remeshed.
    core/kernel/base/highorder core/kernel/surface/lines
    # The distance of face meshes to their faces: polynomials through the triangles' nodes.
    ruzarezo/element_kernel ruzarezo/log_simplex
    # The surface optimisation of the CAD face tasks.
    core/kernel/surface/surface_pass
    # The CAD faces sized by their curvature at the walls' default tolerance.
    core/kernel/metric/surface_metric)
# The handle interface: a mesh fed and read back vertex by vertex, above the run entries.
set(DRAVIK_USES_core/handles core/foundation core/kernel/base/options core/mesh core/io
    core/dumps core/kernel/services/metric_algebra core/kernel/services/ridge
    core/kernel/services/topology core/kernel/services/meshdb core/kernel/services/report
    core/kernel/services/normals core/kernel/volume/volume_services core/background
    core/kernel/volume/optim core/input core/run core/kernel/surface/surface_pass)

# The kit-driven boundary-layer run: its options and data file, the exchange record, the layer
# loop over the cavity operator.
set(DRAVIK_USES_core/layer_kit_run core/foundation trellio core/kernel/base/common core/kernel/base/options
    core/mesh core/io core/dumps core/kit_layer core/kernel/layers/normal_links
    core/kernel/services/quality core/kernel/services/metric_algebra core/kernel/services/topology
    core/kernel/services/meshdb core/kernel/services/report core/kernel/services/mesh_walks
    core/kernel/services/search
    core/kernel/volume/cavity core/kernel/surface/operators core/background core/input core/run)

# The plasma-device library: a mesh and its field read, critical points and level sets of the
# field gathered into a line mesh, the domain it bounds meshed by the front generator.
set(DRAVIK_USES_sulvane core/foundation core/mesh core/io core/input core/run
    core/kernel/base/common core/kernel/generation/field_features)

# Outside libraries an area calls itself.
set(DRAVIK_LINKS_core/foundation ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_core/kernel/services/metric_algebra ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_core/kernel/metric/surface_metric ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_core/kernel/base/minimise ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_utils/nub_interface ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_ruzarezo/element_kernel ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_core/cad ${CMAKE_DL_LIBS} ${LAPACK_LIBRARIES})
set(DRAVIK_LINKS_core/kernel/metric/sources ${CMAKE_DL_LIBS})
