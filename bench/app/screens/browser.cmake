# The file browser's search as the user types, and a page into the time collation, against a substring scan of
# names folded beforehand.
add_executable(bench_browser_search ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/browser_search.cpp)
target_link_libraries(bench_browser_search PRIVATE ui_assets_files model_assets_testing model_network_testing
                                                   platform_foundation_testing)
target_compile_definitions(bench_browser_search PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_browser_search)
# The file grid of 1,000 files with cached thumbnails scrolled a screen a step, against the same grid with plain
# file cells.
add_executable(bench_file_grid_scroll ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/file_grid_scroll.cpp)
target_link_libraries(bench_file_grid_scroll PRIVATE ui_assets_files model_assets_testing model_network_testing
                                                     platform_foundation_testing platform_ui_testing)
target_compile_definitions(bench_file_grid_scroll PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_file_grid_scroll)
