# The spinner's tinting of its 24 frames at scale 2 beside a plain cairo mask fill of the same frames.
add_executable(bench_imagepanel_spinner ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/imagepanel_spinner.cpp)
target_link_libraries(bench_imagepanel_spinner PRIVATE imagepanel benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_imagepanel_spinner PRIVATE cairo)
target_compile_definitions(bench_imagepanel_spinner PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_imagepanel_spinner)
# A three-entry attributed popup menu made and shown beside a compositor frame of the same tree already shown.
add_executable(bench_imagepanel_popup ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/imagepanel_popup.cpp)
target_link_libraries(bench_imagepanel_popup PRIVATE imagepanel platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_imagepanel_popup PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_imagepanel_popup)
# The eyedropper loupe's first and steady moves beside cairo's padded copy and crop-and-scale of the same pictures.
add_executable(bench_imagepanel_loupe ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/imagepanel_loupe.cpp)
target_link_libraries(bench_imagepanel_loupe PRIVATE imagepanel platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
pelloc_link_pkgs(bench_imagepanel_loupe PRIVATE cairo)
target_compile_definitions(bench_imagepanel_loupe PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_imagepanel_loupe)
# The default shapes table's 200 drawings through its queue, until delivered, beside one thread drawing them with cairo.
add_executable(bench_imagepanel_shapes ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/imagepanel_shapes.cpp)
target_link_libraries(bench_imagepanel_shapes PRIVATE imagepanel platform_ui_testing platform_foundation_testing platform_graphics_testing
                      benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_imagepanel_shapes PRIVATE cairo)
target_compile_definitions(bench_imagepanel_shapes PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_imagepanel_shapes)
