# Ribbon brush engine: meshing a stroke beside cairo stroking it, and the per-sample input filtering beside
# copying the same arrays.
add_executable(bench_brushengine engine/brushengine_mesh.cpp)
target_link_libraries(bench_brushengine PRIVATE engine_brushengine benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_brushengine PRIVATE cairo)
pelloc_warnings(bench_brushengine)
