# Drawing media: stroke samples through the dynamic stroke generator, and stroke triangulation against cairo.
file(GLOB media_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/media_*.cpp)
add_executable(bench_media ${media_bench_sources})
target_link_libraries(bench_media PRIVATE engine_operators benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_media PRIVATE cairo)
pelloc_warnings(bench_media)

# Tile re-rendering on the render thread and the backing store's save, beside a blit and memcpy.
add_executable(bench_renderer_tiles ${CMAKE_CURRENT_SOURCE_DIR}/engine/renderer_tiles.cpp)
target_link_libraries(bench_renderer_tiles PRIVATE engine_operators benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_renderer_tiles PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_renderer_tiles)
