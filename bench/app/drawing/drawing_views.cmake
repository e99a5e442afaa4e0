# The page container's pan frame over placed images beside a bare layout pass of the same view tree.
add_executable(bench_drawing_views ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/drawing_views.cpp)
target_link_libraries(bench_drawing_views PRIVATE app_drawing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_drawing_views PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_drawing_views)
