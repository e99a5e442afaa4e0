# The kit's image functions beside memcpy of the same bytes and cairo's own scaled paint.
add_executable(bench_kit_images ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/kit_images.cpp)
target_link_libraries(bench_kit_images PRIVATE kit_utils benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_kit_images PRIVATE cairo)
pelloc_warnings(bench_kit_images)
