# The colour model's conversions beside the same formulas inline (and, with the image colours, its
# extraction beside the placed images' one).
add_executable(bench_color_conversions ${CMAKE_CURRENT_SOURCE_DIR}/color_conversions.cpp)
target_link_libraries(bench_color_conversions PRIVATE color_model benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_color_conversions)
add_executable(bench_color_extraction ${CMAKE_CURRENT_SOURCE_DIR}/color_extraction.cpp)
target_link_libraries(bench_color_extraction PRIVATE color_model app_drawing_tintara benchmark::benchmark
                      benchmark::benchmark_main)
pelloc_warnings(bench_color_extraction)
