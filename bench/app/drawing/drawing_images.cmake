# Placed images: colour extraction beside cairo's reduction alone, and an insert beside libpng's encoding alone.
add_executable(bench_drawing_images ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/drawing_images.cpp)
target_link_libraries(bench_drawing_images PRIVATE app_drawing benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_drawing_images PRIVATE cairo libpng)
target_compile_definitions(bench_drawing_images PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_drawing_images)
