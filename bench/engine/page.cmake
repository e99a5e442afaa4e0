# The layered page: frames at three kinds of damage and an undo's raster restore, beside the full-surface blit.
add_executable(bench_page engine/page_frame.cpp engine/renderer_blit.cpp)
target_link_libraries(bench_page PRIVATE engine_view_host engine_view engine_operators benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_page PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_page)
