# Pen, pencil, marker and ribbon-brush strokes on the GPU beside the full-surface blit and cairo stroking the same
# path on the CPU.
add_executable(bench_strokes engine/strokes_pen.cpp engine/strokes_media.cpp engine/strokes_brushes.cpp engine/renderer_blit.cpp)
target_link_libraries(bench_strokes PRIVATE engine_operators engine_renderer benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_strokes PRIVATE cairo)
target_compile_definitions(bench_strokes PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_strokes)
