# Pen, pencil, marker and ribbon-brush strokes on the GPU beside the full-surface blit and cairo stroking the same
# path on the CPU.
add_executable(bench_strokes strokes_pen.cpp strokes_media.cpp strokes_brushes.cpp renderer_blit.cpp)
target_link_libraries(bench_strokes PRIVATE engine_operators engine_renderer benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_strokes PRIVATE cairo)
target_compile_definitions(bench_strokes PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_strokes)
