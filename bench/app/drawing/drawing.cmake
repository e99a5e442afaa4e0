# Pen strokes and undo through the drawing commands on the open page, beside the full-surface blit and the
# bare pen stroke.
add_executable(bench_drawing app/drawing/drawing_commands.cpp engine/strokes_pen.cpp engine/renderer_blit.cpp)
target_link_libraries(bench_drawing PRIVATE app_drawing engine_operators engine_renderer benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_drawing PRIVATE cairo)
target_compile_definitions(bench_drawing PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_drawing)
