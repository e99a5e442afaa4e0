# Geometry and curve fitting: stroke fitting, arc length, and flattening against cairo's.
file(GLOB geom_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/geom_*.cpp)
add_executable(bench_geom ${geom_bench_sources})
target_link_libraries(bench_geom PRIVATE engine_geom engine_libs_brspt_src benchmark::benchmark
                      benchmark::benchmark_main)
pelloc_link_pkgs(bench_geom PRIVATE cairo)
pelloc_warnings(bench_geom)
