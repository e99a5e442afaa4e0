# A frame of the drawing screen during a pen stroke with the tool bar over it, beside the same frame without it.
add_executable(bench_toolbar ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/toolbar_frame.cpp)
target_link_libraries(bench_toolbar PRIVATE app_tools app_drawing platform_ui_testing platform_foundation_testing
                      benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_toolbar PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_toolbar)
# Opening the brush menu on a library of 500 brushes, against libpng reading the thumbnails its first screen shows.
add_executable(bench_brush_menu ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/brush_menu.cpp)
target_link_libraries(bench_brush_menu PRIVATE app_tools app_drawing platform_ui_testing platform_foundation_testing
                      benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_brush_menu PRIVATE libpng)
target_compile_definitions(bench_brush_menu PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_brush_menu)
