# The page's close-save (open in its view) and its recovery save beside the SVG writer alone and a plain copy of
# its files; the autosave monitor's Touched handler beside a bare event dispatch.
add_executable(bench_page_save ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/page_save.cpp)
# Its own main lets the page go before the process exits.
target_link_libraries(bench_page_save PRIVATE app_pagecommands app_drawing platform_foundation_testing benchmark::benchmark)
target_compile_definitions(bench_page_save PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_page_save)

# The rendition's PNG encode beside libpng's own encoder on the same rows.
add_executable(bench_png_encode ${CMAKE_CURRENT_SOURCE_DIR}/platform/png_encode.cpp)
target_link_libraries(bench_png_encode PRIVATE platform_graphics platform_graphics_testing benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_png_encode PRIVATE libpng)
pelloc_warnings(bench_png_encode)
